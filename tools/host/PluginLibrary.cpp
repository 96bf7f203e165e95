#include "tools/host/PluginLibrary.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace kestrik::host {

#ifdef _WIN32

PluginLibrary::PluginLibrary(const std::string& path)
{
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    }
    handle_ = reinterpret_cast<void*>(module);
}

PluginLibrary::~PluginLibrary()
{
    if (handle_ != nullptr) {
        FreeLibrary(reinterpret_cast<HMODULE>(handle_));
    }
}

// Needs a loaded library: the handle is passed on unchecked.
void* PluginLibrary::symbol(const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
}

namespace {

std::string besideThisProgram(const std::string& name)
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string self(path, length);
    const std::size_t slash = self.find_last_of("\\/");
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "\\" + name
        + ".dll";
}

} // namespace

#else

PluginLibrary::PluginLibrary(const std::string& path)
{
    // RTLD_NOW binds the library's undefined functions here, so a missing one fails the load and
    // not a later call. RTLD_LOCAL keeps its symbols from resolving those of libraries loaded
    // afterwards.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror(); // NOLINT(concurrency-mt-unsafe): the host loads on one thread
        error_ = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
    }
}

PluginLibrary::~PluginLibrary()
{
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

void* PluginLibrary::symbol(const char* name) { return dlsym(handle_, name); }

namespace {

std::string besideThisProgram(const std::string& name)
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "";
    const std::size_t slash = self.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + name
        + ".so";
}

} // namespace

#endif

std::string defaultPluginPath() { return besideThisProgram("Kestrik_TOP"); }

std::string defaultPluginPath11() { return besideThisProgram("Kestrik_TOP11"); }

std::string defaultPluginPath11VimbaX() { return besideThisProgram("Kestrik_TOP11_VimbaX"); }

bool PluginLibrary::resolve()
{
    fill = reinterpret_cast<FillTOPPluginInfoFunction>(symbol("FillTOPPluginInfo"));
    create = reinterpret_cast<CreateTOPInstanceFunction>(symbol("CreateTOPInstance"));
    destroy = reinterpret_cast<DestroyTOPInstanceFunction>(symbol("DestroyTOPInstance"));
    // The first missing export, in this order, is the one named in error_; the pointers that were
    // found stay set even when the result is false.
    for (const auto& [pointer, name] :
        {std::pair<void*, const char*>{reinterpret_cast<void*>(fill), "FillTOPPluginInfo"},
            {reinterpret_cast<void*>(create), "CreateTOPInstance"},
            {reinterpret_cast<void*>(destroy), "DestroyTOPInstance"}}) {
        if (pointer == nullptr) {
            error_ = std::string("the library does not export ") + name;
            return false;
        }
    }
    return true;
}

} // namespace kestrik::host
