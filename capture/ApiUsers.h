// The instances of the process that use the camera API.
//
// The camera API is one per process and its shutdown is not counted: one
// Shutdown closes every camera of the process, whoever opened it. So the
// instances share one start-up: the first that joins starts the API, the
// last that leaves shuts it down.
//
// Thread context: host threads; the calls are serialised by a lock of their
// own, held across Startup and Shutdown.

#ifndef KESTRIK_CAPTURE_APIUSERS_H
#define KESTRIK_CAPTURE_APIUSERS_H

#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik::ApiUsers {

// Counts the caller in, starting the API when it is the first. False, with
// nothing counted, when the start-up fails.
bool Join(AVT::VmbAPI::VimbaSystem& system);

// Counts a caller that joined out again; the last one shuts the API down.
void Leave(AVT::VmbAPI::VimbaSystem& system);

} // namespace kestrik::ApiUsers

#endif // KESTRIK_CAPTURE_APIUSERS_H
