// Whether the camera API's library can be used in this process, asked before
// the first call into it.
//
// On Windows the plug-in delay-loads the camera API's DLL (VimbaCPP.dll):
// the host loads the node where the DLL is missing, and the first call into
// the API loads it. A call made while it cannot be loaded is a fault that
// ends the host, so none is made before Load said yes. Load looks for the
// DLL in the folder of the module that holds this code (the plug-in's,
// where a user puts the runtime beside it), with that folder searched for
// the DLLs it needs in turn, then in the order Windows searches for a DLL by
// name (the host's folder, the system's folders, the PATH, where the
// vendor's installer puts its runtime), which is the order the delay-load
// helper itself uses; a DLL found once stays loaded, and the helper binds to
// it by name. A DLL that loads but lacks a function this module calls in it
// (an older or other build) would fault at that function's first call, so
// Load checks every function the module's delay-import table lists for the
// DLL before it says yes, and frees a DLL that lacks one. Elsewhere the
// library is linked normally: a loader that cannot find it, or a function
// in it, refuses the plug-in and says what is missing, so Load always says
// yes there.
//
// Thread context: any thread; Load may be called at the same time from
// several.

#ifndef KESTRIK_CAPTURE_APILIBRARY_H
#define KESTRIK_CAPTURE_APILIBRARY_H

#include <string>

namespace kestrik::ApiLibrary {

// The camera API's DLL, as the delay-load names it.
inline constexpr char kLibraryName[] = "VimbaCPP.dll";

// True when the camera API can be called. False, with why set to what a
// user can act on, when its library cannot be loaded or lacks a function
// this module calls.
bool Load(std::string& why);

} // namespace kestrik::ApiLibrary

#endif // KESTRIK_CAPTURE_APILIBRARY_H
