/*
 * Keeps one user count for the process, so that Startup runs only when it is 0 and Shutdown only
 * when it falls from 1 to 0.
 */
#include "ApiUsers.h"

#include <mutex>

namespace kestrik::ApiUsers {

namespace {

std::mutex usersLock;
int users = 0; // guarded by usersLock

} // namespace

bool Join(AVT::VmbAPI::VimbaSystem& system)
{
    std::lock_guard<std::mutex> lock(usersLock);
    if (users == 0 && system.Startup() != VmbErrorSuccess) {
        return false;
    }
    ++users;
    return true;
}

void Leave(AVT::VmbAPI::VimbaSystem& system)
{
    std::lock_guard<std::mutex> lock(usersLock);
    // A surplus call at 0 changes nothing.
    if (users > 0 && --users == 0) {
        system.Shutdown();
    }
}

} // namespace kestrik::ApiUsers
