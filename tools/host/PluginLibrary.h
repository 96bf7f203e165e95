// A texture-operator library loaded the way the host loads it: by path, with
// the platform's loader, and its three exports looked up by name. The
// exports are typed for interface 10; exportsOf11 (HostEmulator.h) takes
// them as interface 11's, whose names and C signatures are the same.
//
// Lifetime: the library stays loaded while the object lives; every instance
// made through it must be destroyed before.

#ifndef KESTRIK_TOOLS_HOST_PLUGINLIBRARY_H
#define KESTRIK_TOOLS_HOST_PLUGINLIBRARY_H

#include <string>

#include "host/v10/TOP_CPlusPlusBase.h"

namespace kestrik::host {

using FillTOPPluginInfoFunction = void (*)(::TOP_PluginInfo*);
using CreateTOPInstanceFunction = ::TOP_CPlusPlusBase* (*)(const ::OP_NodeInfo*, ::TOP_Context*);
using DestroyTOPInstanceFunction = void (*)(::TOP_CPlusPlusBase*, ::TOP_Context*);

class PluginLibrary {
public:
    // Loads the library; on failure error() tells why and loaded() is false.
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // Looks the three exports up; false (and error()) when one is missing.
    bool resolve();

    FillTOPPluginInfoFunction fill = nullptr;
    CreateTOPInstanceFunction create = nullptr;
    DestroyTOPInstanceFunction destroy = nullptr;

private:
    void* symbol(const char* name);

    void* handle_ = nullptr;
    std::string error_;
};

// The plug-in library built beside this program: interface 10's
// (Kestrik_TOP), interface 11's on Vimba (Kestrik_TOP11) and on Vimba X
// (Kestrik_TOP11_VimbaX).
std::string defaultPluginPath();
std::string defaultPluginPath11();
std::string defaultPluginPath11VimbaX();

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_PLUGINLIBRARY_H
