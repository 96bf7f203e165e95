// The instances of the process that use the camera API.
//
// The camera API is one per process and its shutdown is not counted: one
// Shutdown closes every camera of the process, whoever opened it. So the
// instances share one start-up: the first that joins starts the API, the
// last that leaves shuts it down. Vimba X refuses a second start-up in the
// process (VmbErrorAlready): one made by other code than the node's (another
// plug-in) is a failed start-up here, as sharing it would let either end the
// other's cameras.
//
// Thread context: host threads; the calls are serialised by a lock of their
// own, held across Startup and Shutdown.

#ifndef KESTRIK_CAPTURE_APIUSERS_H
#define KESTRIK_CAPTURE_APIUSERS_H

#include <string>

#include "CameraApi.h"

namespace kestrik::ApiUsers {

// Counts the caller in, starting the API when it is the first. The
// start-up's result (VmbErrorSuccess for a caller after the first); on a
// failure nothing is counted.
VmbErrorType Join(CameraSystem& system);

// What a failed start-up's result means to a user: the code and its reason,
// and what to install where that helps, as "the camera API did not start
// (-14, not enough resources)".
std::string StartupFailure(VmbErrorType result);

// Counts a caller that joined out again; the last one shuts the API down.
void Leave(CameraSystem& system);

} // namespace kestrik::ApiUsers

#endif // KESTRIK_CAPTURE_APIUSERS_H
