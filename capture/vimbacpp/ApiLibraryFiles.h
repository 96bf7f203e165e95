// Vimba's (VimbaCPP 1.9) library files for ApiLibrary. Its installer puts
// the runtime on the PATH and names no folder of its own to the node.

#ifndef KESTRIK_CAPTURE_VIMBACPP_APILIBRARYFILES_H
#define KESTRIK_CAPTURE_VIMBACPP_APILIBRARYFILES_H

#include "ApiLibrary.h"

namespace kestrik::ApiLibrary {

inline constexpr Files kVimbaFiles{
    "VimbaCPP.dll", "VimbaC.dll", "the Vimba runtime", "the Vimba 6 runtime", nullptr, nullptr};

} // namespace kestrik::ApiLibrary

#endif // KESTRIK_CAPTURE_VIMBACPP_APILIBRARYFILES_H
