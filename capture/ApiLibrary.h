// Whether the camera API's library can be used in this process, asked before
// the first call into it.
//
// On Windows the plug-in delay-loads the camera API's DLL (VimbaCPP.dll for
// Vimba, VmbCPP.dll for Vimba X): the host loads the node where the DLL is
// missing, and the first call into the API loads it. A call made while it
// cannot be loaded is a fault that ends the host, so none is made before
// Load said yes. Load looks for the DLL by path in the folders of Folders,
// in their order: the folder of the module that holds this code (the
// plug-in's, where a user puts the runtime beside it), then the SDK's own
// folder where its installer names one in the environment (Vimba X:
// VIMBA_X_HOME); each DLL found by path is loaded with its folder searched
// for the DLLs it needs in turn (VimbaC.dll, VmbC.dll). Then it asks for the
// DLL in the order Windows searches for one by name (the host's folder, the
// system's folders, the PATH, where Vimba's installer puts its runtime),
// which is the order the delay-load helper itself uses. A DLL found once
// stays loaded, and the helper binds to it by name. A DLL that loads but
// lacks a function this module calls in it (an older or other build) would
// fault at that function's first call, so Load checks every function the
// module's delay-import table lists for the DLL before it says yes, and
// frees a DLL that lacks one. Elsewhere the library is linked normally: a
// loader that cannot find it, or a function in it, refuses the plug-in and
// says what is missing, so Load always says yes there.
//
// Thread context: any thread; Load may be called at the same time from
// several. Folders and the texts are pure functions of their arguments.

#ifndef KESTRIK_CAPTURE_APILIBRARY_H
#define KESTRIK_CAPTURE_APILIBRARY_H

#include <string>
#include <vector>

namespace kestrik::ApiLibrary {

// One camera API's library files and how the node names them to a user; one
// table for each SDK (vimbacpp/ApiLibraryFiles.h, vmbcpp/ApiLibraryFiles.h).
struct Files {
    // The DLL the plug-in delay-loads, as its delay-import table names it.
    const char* library;
    // The DLL that one needs in turn, from its own folder.
    const char* dependency;
    // What a user installs where the DLL is not found ("the Vimba runtime").
    const char* runtime;
    // What a user installs where the DLL found lacks a function.
    const char* currentRuntime;
    // The environment variable that names the SDK's folder, or null where
    // the SDK names none; and the DLL's folder below it, '\\'-separated.
    const char* homeVariable;
    const char* homeSubfolder;
};

// A folder Load loads the DLL from by path, with its last separator, and how
// a text names it ("beside the plug-in").
struct Folder {
    std::wstring path;
    std::string where;

    bool operator==(const Folder& other) const
    {
        return path == other.path && where == other.where;
    }
};

// The folders, in Load's order: own (the plug-in's folder, with its last
// separator; skipped when empty), then the folder below the SDK's folder
// that home names (the value of files.homeVariable, null when it is not
// set; skipped when null, empty, or not an absolute path, a drive's "C:\"
// or a share's "\\": a relative one would be resolved against the host's
// current folder, and a DLL planted there loaded). '/' in home is made
// '\', which loading with the DLL's folder searched needs. The value is a
// path only, never parsed further.
std::vector<Folder> Folders(const Files& files, const std::wstring& own, const std::wstring* home);

// The node's texts for a DLL that cannot be used.
// Not found by path nor by Windows' search.
std::string NotFoundText(const Files& files);
// Found by path in folder where, but what it needs cannot be found.
std::string DependencyMissingText(const Files& files, const std::string& where);
// Found, but lacking function (as its export table would name it).
std::string LacksText(const Files& files, const std::string& function);
// Found, but Windows refused it with error (ERROR_BAD_EXE_FORMAT, 193: not
// a 64-bit DLL).
std::string ErrorText(const Files& files, unsigned long error);

// True when the camera API can be called. False, with why set to what a
// user can act on, when its library cannot be loaded or lacks a function
// this module calls.
bool Load(std::string& why);

} // namespace kestrik::ApiLibrary

#endif // KESTRIK_CAPTURE_APILIBRARY_H
