// Vimba X's (VmbCPP over VmbC) library files for ApiLibrary. The vendor's
// own tools find its folder by VIMBA_X_HOME, and the DLLs in api\bin below
// it.

#ifndef KESTRIK_CAPTURE_VMBCPP_APILIBRARYFILES_H
#define KESTRIK_CAPTURE_VMBCPP_APILIBRARYFILES_H

#include "ApiLibrary.h"

namespace kestrik::ApiLibrary {

inline constexpr Files kVimbaXFiles{
    "VmbCPP.dll", "VmbC.dll", "Vimba X", "Vimba X", "VIMBA_X_HOME", "api\\bin"};

} // namespace kestrik::ApiLibrary

#endif // KESTRIK_CAPTURE_VMBCPP_APILIBRARYFILES_H
