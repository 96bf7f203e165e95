#include "ApiLibrary.h"

#ifdef _WIN32

#include <atomic>
#include <string>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace kestrik::ApiLibrary {

namespace {

// Set once the DLL is loaded; it is never freed.
std::atomic<bool> loaded{false};

// The folder of the module that holds this function, with its last
// separator; empty when it cannot be told.
std::wstring OwnFolder()
{
    HMODULE self = nullptr;
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&OwnFolder), &self)
        == 0) {
        return {};
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // cut short: a longer buffer
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

} // namespace

bool Load(std::string& why)
{
    if (loaded.load(std::memory_order_acquire)) {
        return true;
    }
    const std::wstring name(kLibraryName, kLibraryName + sizeof kLibraryName - 1);
    HMODULE module = nullptr;
    DWORD besideError = ERROR_MOD_NOT_FOUND;
    bool besideThere = false; // a file of that name beside the plug-in
    const std::wstring folder = OwnFolder();
    if (!folder.empty()) {
        besideThere = GetFileAttributesW((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES;
        // Its own dependencies (VimbaC.dll) from the same folder first.
        module = LoadLibraryExW((folder + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        besideError = module == nullptr ? GetLastError() : 0;
    }
    DWORD searchError = 0;
    if (module == nullptr) {
        module = LoadLibraryW(name.c_str());
        searchError = module == nullptr ? GetLastError() : 0;
    }
    if (module != nullptr) {
        loaded.store(true, std::memory_order_release);
        return true;
    }
    // A DLL beside the plug-in that is there but will not load says more
    // than the search that found nothing.
    const DWORD error = besideError != ERROR_MOD_NOT_FOUND ? besideError : searchError;
    if (besideThere && besideError == ERROR_MOD_NOT_FOUND) {
        why = std::string(kLibraryName)
            + " beside the plug-in cannot be loaded: a DLL it needs (VimbaC.dll) is missing";
    } else if (error == ERROR_MOD_NOT_FOUND) {
        why = std::string(kLibraryName)
            + " not found (install the Vimba runtime, or put its VimbaCPP.dll and VimbaC.dll "
              "beside the plug-in)";
    } else if (error == ERROR_BAD_EXE_FORMAT) {
        why = std::string(kLibraryName) + " is not a 64-bit DLL (error 193)";
    } else {
        why = std::string(kLibraryName) + " cannot be loaded (error " + std::to_string(error) + ")";
    }
    return false;
}

} // namespace kestrik::ApiLibrary

#else

namespace kestrik::ApiLibrary {

bool Load(std::string& /*why*/) { return true; }

} // namespace kestrik::ApiLibrary

#endif
