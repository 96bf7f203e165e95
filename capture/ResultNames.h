// What the camera API's results mean to a user, in one table that the
// start-up's error and a refused open's warning share: "-37, transport
// layer not found". Each of them adds what it can tell of its own.

#ifndef KESTRIK_CAPTURE_RESULTNAMES_H
#define KESTRIK_CAPTURE_RESULTNAMES_H

#include <string>

#include "CameraApi.h"

namespace kestrik {

// The meaning of a result, or null where the node names none.
const char* ResultMeaning(VmbErrorType result);

// The result's code, then ", " and its meaning where it has one: "-14, not
// enough resources", "-13".
std::string ResultText(VmbErrorType result);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_RESULTNAMES_H
