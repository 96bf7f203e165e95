// What a user set up on the camera itself, loaded at each open before the
// node's own controls: one of the camera's user sets, then a settings file
// that the vendor's viewer saved. Each only where the node is asked for it.

#ifndef KESTRIK_CAPTURE_CAMERASETUP_H
#define KESTRIK_CAPTURE_CAMERASETUP_H

#include <chrono>
#include <string>

#include "CameraApi.h"
#include "CaptureSettings.h"
#include "ResetTiming.h"

namespace kestrik {

inline constexpr char kFeatureUserSetSelector[] = "UserSetSelector";
inline constexpr char kFeatureUserSetLoad[] = "UserSetLoad";
// The longest a start waits for a user set to load.
inline constexpr std::chrono::milliseconds kUserSetLoadTimeout{2000};
// Passes over the features of a settings file whose write failed because
// another was not set yet.
inline constexpr VmbUint32_t kSettingsFilePasses = 5;

// The name of a user set as the camera's "UserSetSelector" lists it; null
// for UserSet::Camera.
const char* UserSetName(UserSet set);

// "UserSetSelector" to the set, then "UserSetLoad", waited for. Nothing for
// UserSet::Camera. False when the camera lacks them, refuses either, or does
// not report the load done in time.
bool LoadUserSet(vmb::Camera& camera, UserSet set, ResetTiming& timing);

// Loads the settings file at path (UTF-8) with the node's own persistence
// settings (every feature but the look-up tables, kSettingsFilePasses
// passes); the camera API's result. The node never opens the file itself.
// Vimba: Camera::LoadCameraSettings, the camera's features. Vimba X:
// Camera::LoadSettings with the path in VmbFilePathChar_t (UTF-16 on
// Windows) and the remote device's, the local device's and the streams'
// features. Defined once per camera API (vimbacpp/, vmbcpp/).
VmbErrorType LoadSettingsFile(vmb::Camera& camera, const std::string& path);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_CAMERASETUP_H
