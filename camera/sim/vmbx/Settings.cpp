// Settings files of Vimba X's modules: the path as the runtime's file system
// takes it (UTF-16 from Windows' VmbFilePathChar_t turned into UTF-8, which
// the runtime opens as a Unicode path; the narrow path elsewhere as it is),
// and the settings record passed with its size, as VmbC passes it.

#include "vmbx/Impl.h"

namespace kestrik::sim::vmbx {

namespace {

[[maybe_unused]] std::string utf8Of(const char* path) { return path; }

// UTF-16 (wchar_t on Windows; UTF-32 where wchar_t is wider) to UTF-8; a lone
// surrogate becomes U+FFFD.
[[maybe_unused]] std::string utf8Of(const wchar_t* path)
{
    std::string out;
    for (const wchar_t* p = path; *p != 0; ++p) {
        auto code = static_cast<uint32_t>(*p);
        if (sizeof(wchar_t) == 2 && code >= 0xD800 && code <= 0xDBFF) {
            const auto low = static_cast<uint32_t>(p[1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++p;
            } else {
                code = 0xFFFD;
            }
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

bool recordOf(const VmbFeaturePersistSettings_t* settings, bridge::PersistSettings& record)
{
    if (settings == nullptr) {
        return false;
    }
    record.persistType = settings->persistType;
    record.modulePersistFlags = settings->modulePersistFlags;
    record.maxIterations = settings->maxIterations;
    record.loggingLevel = settings->loggingLevel;
    return true;
}

} // namespace

VmbErrorType saveSettings(const bridge::CameraRefPtr& camera, bridge::Module module,
    const VmbFilePathChar_t* path, const VmbFeaturePersistSettings_t* settings)
{
    if (path == nullptr) {
        return VmbErrorBadParameter;
    }
    bridge::PersistSettings record;
    const bool given = recordOf(settings, record);
    return result(bridge::saveSettings(*camera, module, utf8Of(path), given ? &record : nullptr,
        sizeof(VmbFeaturePersistSettings_t)));
}

VmbErrorType loadSettings(const bridge::CameraRefPtr& camera, bridge::Module module,
    const VmbFilePathChar_t* path, const VmbFeaturePersistSettings_t* settings)
{
    if (path == nullptr) {
        return VmbErrorBadParameter;
    }
    bridge::PersistSettings record;
    const bool given = recordOf(settings, record);
    return result(bridge::loadSettings(*camera, module, utf8Of(path), given ? &record : nullptr,
        sizeof(VmbFeaturePersistSettings_t)));
}

} // namespace kestrik::sim::vmbx
