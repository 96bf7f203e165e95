/*
 * Counts the joined callers under one mutex, so that Join starts the camera API only when the
 * count is 0 and Leave shuts it down only when the count falls back to 0. StartupFailure touches
 * neither the count nor the lock; it words the result of a failed Join for the user.
 */
#include "ApiUsers.h"

#include <mutex>

#include "ApiNames.h"
#include "ResultNames.h"

namespace kestrik::ApiUsers {

namespace {

std::mutex usersLock;
int users = 0; // guarded by usersLock

} // namespace

VmbErrorType Join(CameraSystem& system)
{
    std::lock_guard<std::mutex> lock(usersLock);
    if (users == 0) {
        const VmbErrorType started = system.Startup();
        if (started != VmbErrorSuccess) {
            return started;
        }
    }
    // Reached only with the API running: a failed Startup leaves the count at 0, so the next Join
    // tries again.
    ++users;
    return VmbErrorSuccess;
}

std::string StartupFailure(VmbErrorType result)
{
    std::string text = "the camera API did not start (";
    if (result == VmbErrorNotFound) {
        text += std::to_string(result) + ", a part of the camera API was not found: reinstall "
            + ApiNames::Runtime();
    } else {
        text += ResultText(result);
        if (ApiNames::NoTransportLayer(result)) {
            text += std::string(": install ") + ApiNames::Runtime()
                + " with its GigE or USB transport layer";
        } else if (ApiNames::StartedElsewhere(result)) {
            // Its shutdown would end the other user's cameras too, and
            // theirs the node's: the node does not share it.
            text += std::string(": another plug-in of this host uses ") + ApiNames::Runtime();
        }
    }
    return text + ")";
}

void Leave(CameraSystem& system)
{
    std::lock_guard<std::mutex> lock(usersLock);
    // With nobody joined the count stays 0 and Shutdown is not called.
    if (users > 0 && --users == 0) {
        system.Shutdown();
    }
}

} // namespace kestrik::ApiUsers
