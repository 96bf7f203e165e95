// Which cameras the instances of the process hold.
//
// The camera API gives every caller the same camera object for one device,
// and opening or closing it acts for all of them. So a camera is held by at
// most one instance: an instance claims a camera's ID before it opens it and
// lets the claim go once it has closed it, except across its own device
// reset, when it keeps the claim until it opens the camera again.
//
// Thread context: host threads; each call takes a lock of its own.

#ifndef KESTRIK_CAPTURE_CAMERACLAIMS_H
#define KESTRIK_CAPTURE_CAMERACLAIMS_H

#include <cstdint>
#include <string>

namespace kestrik::CameraClaims {

// Claims the camera with this ID; false when another instance holds it.
bool Claim(const std::string& cameraId);

// Lets a claim go; claims not held are ignored.
void Release(const std::string& cameraId);

// Whether some instance holds the camera with this ID.
bool Held(const std::string& cameraId);

// Counts the claims taken and let go in the process: a change means some
// instance took or let go of a camera. One relaxed load.
uint64_t Changes();

} // namespace kestrik::CameraClaims

#endif // KESTRIK_CAPTURE_CAMERACLAIMS_H
