// The camera API as capture/ and the operator see it: the SDK's own headers
// and one name for its namespace, vmb, and for its entry object,
// CameraSystem. The build picks the SDK: Vimba X (VmbCPP over VmbC,
// namespace VmbCPP) with KESTRIK_CAMERA_API_VMBCPP=1, Vimba (VimbaCPP 1.9,
// namespace AVT::VmbAPI) without it. The pointer helpers (SP_ISNULL,
// SP_ACCESS, SP_RESET) work on both: macros in Vimba, function templates
// found by argument-dependent lookup in Vimba X; code that needs a cast
// between pointer types does not use them.

#ifndef KESTRIK_CAPTURE_CAMERAAPI_H
#define KESTRIK_CAPTURE_CAMERAAPI_H

#if defined(KESTRIK_CAMERA_API_VMBCPP) && KESTRIK_CAMERA_API_VMBCPP
#include <VmbCPP/VmbCPP.h>

namespace kestrik {
namespace vmb = ::VmbCPP;
using CameraSystem = ::VmbCPP::VmbSystem;
// Whether the build speaks Vimba X.
inline constexpr bool kCameraApiVmbCpp = true;
} // namespace kestrik
#else
#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik {
namespace vmb = ::AVT::VmbAPI;
using CameraSystem = ::AVT::VmbAPI::VimbaSystem;
inline constexpr bool kCameraApiVmbCpp = false;
} // namespace kestrik
#endif

#endif // KESTRIK_CAPTURE_CAMERAAPI_H
