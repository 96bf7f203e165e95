// A texture-operator library loaded the way the host loads it: by path, with
// the platform's loader, and its three exports looked up by name.

#ifndef KESTRIK_TOOLS_PLUGINLIBRARY_H
#define KESTRIK_TOOLS_PLUGINLIBRARY_H

#include <string>

#include "HostObjects.h"

namespace kestrik::run {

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

    host::FillTOPPluginInfoFunction fill = nullptr;
    host::CreateTOPInstanceFunction create = nullptr;
    host::DestroyTOPInstanceFunction destroy = nullptr;

private:
    void* symbol(const char* name);

    void* handle_ = nullptr;
    std::string error_;
};

// The plug-in library built beside this program.
std::string defaultPluginPath();

} // namespace kestrik::run

#endif // KESTRIK_TOOLS_PLUGINLIBRARY_H
