#include "ApiUsers.h"

#include <mutex>

namespace kestrik::ApiUsers {

namespace {

std::mutex usersLock;
int users = 0; // guarded by usersLock

} // namespace

VmbErrorType Join(AVT::VmbAPI::VimbaSystem& system)
{
    std::lock_guard<std::mutex> lock(usersLock);
    if (users == 0) {
        const VmbErrorType started = system.Startup();
        if (started != VmbErrorSuccess) {
            return started;
        }
    }
    ++users;
    return VmbErrorSuccess;
}

std::string StartupFailure(VmbErrorType result)
{
    const char* reason = nullptr;
    switch (result) {
    case VmbErrorNoTL:
        reason = "no transport layer is installed: install the Vimba runtime with its GigE or "
                 "USB transport layer";
        break;
    case VmbErrorResources:
        reason = "not enough resources";
        break;
    case VmbErrorInternalFault:
        reason = "internal fault of the camera API";
        break;
    case VmbErrorNotFound:
        reason = "a part of the camera API was not found: reinstall the Vimba runtime";
        break;
    case VmbErrorIO:
        reason = "input/output error";
        break;
    default:
        break;
    }
    std::string text = "the camera API did not start (" + std::to_string(result);
    if (reason != nullptr) {
        text += ", ";
        text += reason;
    }
    return text + ")";
}

void Leave(AVT::VmbAPI::VimbaSystem& system)
{
    std::lock_guard<std::mutex> lock(usersLock);
    if (users > 0 && --users == 0) {
        system.Shutdown();
    }
}

} // namespace kestrik::ApiUsers
