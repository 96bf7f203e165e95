/*
 * Keeps the claimed camera IDs in one set under a mutex, next to a counter that moves only when
 * the set does: a refused Claim or a Release of an unheld ID leaves it alone.
 */
#include "CameraClaims.h"

#include <atomic>
#include <mutex>
#include <set>

namespace kestrik::CameraClaims {

namespace {

std::mutex claimsLock;
std::set<std::string>& claims() // guarded by claimsLock
{
    // Built on first use, so it does not depend on the order of static initialisation.
    static std::set<std::string> held;
    return held;
}

std::atomic<uint64_t> changes{0};

} // namespace

bool Claim(const std::string& cameraId)
{
    std::lock_guard<std::mutex> lock(claimsLock);
    const bool taken = claims().insert(cameraId).second;
    if (taken) {
        changes.fetch_add(1, std::memory_order_relaxed);
    }
    return taken;
}

void Release(const std::string& cameraId)
{
    std::lock_guard<std::mutex> lock(claimsLock);
    if (claims().erase(cameraId) != 0) {
        changes.fetch_add(1, std::memory_order_relaxed);
    }
}

bool Held(const std::string& cameraId)
{
    std::lock_guard<std::mutex> lock(claimsLock);
    return claims().count(cameraId) != 0;
}

// The number orders no other memory; Held gives the state itself, under the lock.
uint64_t Changes() { return changes.load(std::memory_order_relaxed); }

} // namespace kestrik::CameraClaims
