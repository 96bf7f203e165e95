#include "CameraClaims.h"

#include <mutex>
#include <set>

namespace kestrik::CameraClaims {

namespace {

std::mutex claimsLock;
std::set<std::string>& claims() // guarded by claimsLock
{
    static std::set<std::string> held;
    return held;
}

} // namespace

bool Claim(const std::string& cameraId)
{
    std::lock_guard<std::mutex> lock(claimsLock);
    return claims().insert(cameraId).second;
}

void Release(const std::string& cameraId)
{
    std::lock_guard<std::mutex> lock(claimsLock);
    claims().erase(cameraId);
}

} // namespace kestrik::CameraClaims
