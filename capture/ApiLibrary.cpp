#include "ApiLibrary.h"

#if defined(KESTRIK_CAMERA_API_VMBCPP) && KESTRIK_CAMERA_API_VMBCPP
#include "vmbcpp/ApiLibraryFiles.h"
#else
#include "vimbacpp/ApiLibraryFiles.h"
#endif

#include <string>

namespace kestrik::ApiLibrary {

namespace {

bool Separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool AbsolutePath(const std::wstring& path)
{
    const bool drive = path.size() >= 3
        && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'))
        && path[1] == L':' && Separator(path[2]);
    const bool share = path.size() >= 3 && Separator(path[0]) && Separator(path[1]);
    return drive || share;
}

std::wstring Widen(const char* ascii)
{
    return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

} // namespace

std::vector<Folder> Folders(const Files& files, const std::wstring& own, const std::wstring* home)
{
    std::vector<Folder> folders;
    if (!own.empty()) {
        folders.push_back({own, "beside the plug-in"});
    }
    if (files.homeVariable != nullptr && home != nullptr && AbsolutePath(*home)) {
        std::wstring path = *home;
        for (wchar_t& c : path) {
            if (c == L'/') {
                c = L'\\';
            }
        }
        while (!path.empty() && path.back() == L'\\') {
            path.pop_back();
        }
        path += L'\\';
        path += Widen(files.homeSubfolder);
        path += L'\\';
        folders.push_back(
            {path, std::string("in %") + files.homeVariable + "%\\" + files.homeSubfolder});
    }
    return folders;
}

std::string NotFoundText(const Files& files)
{
    return std::string(files.library) + " not found (install " + files.runtime + ", or put its "
        + files.library + " and " + files.dependency + " beside the plug-in)";
}

std::string DependencyMissingText(const Files& files, const std::string& where)
{
    return std::string(files.library) + " " + where + " cannot be loaded: a DLL it needs ("
        + files.dependency + ") is missing";
}

std::string LacksText(const Files& files, const std::string& function)
{
    return std::string(files.library) + " lacks " + function + " (an older or other build: install "
        + files.currentRuntime + ", or put its " + files.library + " and " + files.dependency
        + " beside the plug-in)";
}

std::string ErrorText(const Files& files, unsigned long error)
{
    if (error == 193) {
        return std::string(files.library) + " is not a 64-bit DLL (error 193)";
    }
    return std::string(files.library) + " cannot be loaded (error " + std::to_string(error) + ")";
}

} // namespace kestrik::ApiLibrary

#ifdef _WIN32

#include <atomic>
#include <cstddef>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The MinGW build's delay-import descriptor of the camera API's DLL, named
// by the build (camera/CMakeLists.txt): GNU ld leaves the image's
// delay-import directory empty, so the descriptor that binutils'
// delay-import library brings is reached by its symbol.
#ifdef KESTRIK_DELAY_IMPORT_DESCRIPTOR
extern "C" const IMAGE_DELAYLOAD_DESCRIPTOR KESTRIK_DELAY_IMPORT_DESCRIPTOR;
#endif

namespace kestrik::ApiLibrary {

namespace {

// The build's camera API's files.
#if defined(KESTRIK_CAMERA_API_VMBCPP) && KESTRIK_CAMERA_API_VMBCPP
constexpr const Files& kFiles = kVimbaXFiles;
#else
constexpr const Files& kFiles = kVimbaFiles;
#endif

// Set once the DLL is loaded and has every function this module calls in
// it; it is never freed.
std::atomic<bool> loaded{false};

// The module (the plug-in's DLL, or a program) that holds this code; null
// when it cannot be told.
HMODULE OwnModule()
{
    HMODULE self = nullptr;
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&OwnModule), &self)
        == 0) {
        return nullptr;
    }
    return self;
}

// The folder of a module, with its last separator; empty when it cannot be
// told.
std::wstring FolderOf(HMODULE module)
{
    if (module == nullptr) {
        return {};
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length
            = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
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

// Sets value to an environment variable's; false when it is not set.
bool EnvironmentValue(const char* name, std::wstring& value)
{
    const std::wstring wide = Widen(name);
    value.assign(MAX_PATH, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length
            = GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            value.clear();
            return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        }
        if (length < value.size()) {
            value.resize(length);
            return true;
        }
        value.resize(length); // too short: the length asked for, with its end
    }
}

const char* AtRva(HMODULE module, DWORD rva) { return reinterpret_cast<const char*>(module) + rva; }

bool SameAsciiName(const char* a, const char* b)
{
    const auto lower
        = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (lower(*a) != lower(*b)) {
            return false;
        }
    }
    return *a == *b;
}

// The delay-import descriptors of a module: for each DLL it delay-loads,
// the functions it calls in it (its import name table). MSVC's linker
// (/DELAYLOAD) lists them in the image's delay-import directory; the MinGW
// build has the one of its delay-import library.
std::vector<const IMAGE_DELAYLOAD_DESCRIPTOR*> DelayImports(HMODULE module)
{
    std::vector<const IMAGE_DELAYLOAD_DESCRIPTOR*> found;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        AtRva(module, static_cast<DWORD>(dos->e_lfanew)));
    const IMAGE_DATA_DIRECTORY& directory
        = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
    if (directory.VirtualAddress != 0 && directory.Size != 0) {
        // One descriptor a DLL, up to one of zeros.
        for (const auto* descriptor = reinterpret_cast<const IMAGE_DELAYLOAD_DESCRIPTOR*>(
                 AtRva(module, directory.VirtualAddress));
             descriptor->DllNameRVA != 0; ++descriptor) {
            found.push_back(descriptor);
        }
    }
#ifdef KESTRIK_DELAY_IMPORT_DESCRIPTOR
    found.push_back(&KESTRIK_DELAY_IMPORT_DESCRIPTOR);
#endif
    return found;
}

// The first function that module calls in the camera API's DLL through the
// delay-load helper and library lacks, as the DLL's export table would name
// it ("ordinal " and its number when imported by ordinal); empty when
// library has all. The helper looks each up with GetProcAddress at its first
// call, and a failed look-up raises an exception that ends the host; so does
// this, before any call.
//
// The list comes from the module's own delay-import table, so that it is
// what the code calls, whatever the toolchain. The delay-load helpers'
// __HrLoadAllImportsForDll, which binds every import at once, was not
// chosen: MSVC's reports a missing function only by that exception (or a
// failure hook, a const object there and a variable in mingw-w64), and
// mingw-w64's finds the DLL through the delay-import directory, which GNU
// ld leaves empty, so that it binds nothing.
std::string FirstMissing(HMODULE module, HMODULE library)
{
    for (const IMAGE_DELAYLOAD_DESCRIPTOR* descriptor : DelayImports(module)) {
        // Descriptors of addresses, not RVAs, are of 32-bit images only.
        if ((descriptor->Attributes.AllAttributes & 1U) == 0
            || !SameAsciiName(AtRva(module, descriptor->DllNameRVA), kFiles.library)) {
            continue;
        }
        for (const auto* entry = reinterpret_cast<const IMAGE_THUNK_DATA*>(
                 AtRva(module, descriptor->ImportNameTableRVA));
             entry->u1.AddressOfData != 0; ++entry) {
            if (IMAGE_SNAP_BY_ORDINAL(entry->u1.Ordinal)) {
                const WORD ordinal = static_cast<WORD>(IMAGE_ORDINAL(entry->u1.Ordinal));
                if (GetProcAddress(library, MAKEINTRESOURCEA(ordinal)) == nullptr) {
                    return "ordinal " + std::to_string(ordinal);
                }
                continue;
            }
            const char* name = AtRva(module, static_cast<DWORD>(entry->u1.AddressOfData))
                + offsetof(IMAGE_IMPORT_BY_NAME, Name);
            if (GetProcAddress(library, name) == nullptr) {
                return name;
            }
        }
    }
    return {};
}

} // namespace

bool Load(std::string& why)
{
    if (loaded.load(std::memory_order_acquire)) {
        return true;
    }
    const std::wstring name = Widen(kFiles.library);
    const HMODULE self = OwnModule();
    std::wstring home;
    const bool homeSet
        = kFiles.homeVariable != nullptr && EnvironmentValue(kFiles.homeVariable, home);
    HMODULE module = nullptr;
    // Why the first DLL there by path would not load: it says more than a
    // search that found nothing.
    std::string refusal;
    for (const Folder& folder : Folders(kFiles, FolderOf(self), homeSet ? &home : nullptr)) {
        const std::wstring path = folder.path + name;
        const bool there = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        // Its own dependencies (VimbaC.dll, VmbC.dll) from the same folder
        // first.
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module != nullptr) {
            break;
        }
        const DWORD error = GetLastError();
        if (there && refusal.empty()) {
            refusal = error == ERROR_MOD_NOT_FOUND ? DependencyMissingText(kFiles, folder.where)
                                                   : ErrorText(kFiles, error);
        }
    }
    DWORD searchError = 0;
    if (module == nullptr) {
        module = LoadLibraryW(name.c_str());
        searchError = module == nullptr ? GetLastError() : 0;
    }
    if (module != nullptr) {
        // The helper binds to the DLL loaded under that name: this one, or
        // one of the same name loaded into the process before.
        const HMODULE bound = GetModuleHandleW(name.c_str());
        const std::string missing = self == nullptr
            ? std::string()
            : FirstMissing(self, bound != nullptr ? bound : module);
        if (missing.empty()) {
            loaded.store(true, std::memory_order_release);
            return true;
        }
        // Freed, so that a user can replace the file and create the node
        // again.
        FreeLibrary(module);
        why = LacksText(kFiles, missing);
        return false;
    }
    if (!refusal.empty()) {
        why = refusal;
    } else if (searchError == ERROR_MOD_NOT_FOUND) {
        why = NotFoundText(kFiles);
    } else {
        why = ErrorText(kFiles, searchError);
    }
    return false;
}

} // namespace kestrik::ApiLibrary

#else

namespace kestrik::ApiLibrary {

bool Load(std::string& /*why*/) { return true; }

} // namespace kestrik::ApiLibrary

#endif
