// What the node tells a user of the camera API it was built for: how it
// names the API and what to install, and the meanings of the results only
// that API has. Defined once per camera API (vimbacpp/, vmbcpp/).

#ifndef KESTRIK_CAPTURE_APINAMES_H
#define KESTRIK_CAPTURE_APINAMES_H

#include "CameraApi.h"

namespace kestrik::ApiNames {

// What the node's error begins with while the API cannot be used: "No
// Vimba", "No Vimba X" (a user may have either installed). The status line
// is "No Vimba" on both.
const char* NoApi();
// What a user installs to have the API: "the Vimba runtime", "Vimba X".
const char* Runtime();
// What a result only this API has means ("transport layer not found"); null
// for the results both APIs share and for those that mean nothing to a user.
const char* OwnResultMeaning(VmbErrorType result);
// Whether a result of the start-up says that no transport layer was found.
bool NoTransportLayer(VmbErrorType result);
// Whether a result of the start-up says that the API was started in this
// process already, by other code than the node's (another plug-in).
bool StartedElsewhere(VmbErrorType result);
// Whether a refused open's result says that the camera is open elsewhere (in
// another program, or another node).
bool OpenElsewhere(VmbErrorType result);

} // namespace kestrik::ApiNames

#endif // KESTRIK_CAPTURE_APINAMES_H
