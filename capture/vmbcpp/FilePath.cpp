/*
 * Turns the node's UTF-8 paths into the character type the API takes. ApiFilePath picks a PathIn
 * overload by that type; the wide one decodes through Utf16FromUtf8.
 */
#include "FilePath.h"

#include <cstdint>

namespace kestrik {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

} // namespace

std::u16string Utf16FromUtf8(std::string_view text)
{
    std::u16string units;
    // Enough for any input: no sequence yields more units than it has bytes.
    units.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        uint32_t code = 0;
        uint32_t least = 0;
        if (lead < 0x80) {
            units.push_back(static_cast<char16_t>(lead));
            ++at;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        }
        // A length of 0 marks a byte that can't lead a sequence.
        bool valid = length != 0 && at + length <= text.size();
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // The least value rejects overlong forms: C0 80 decodes to 0, below 0x80.
        valid = valid && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            units.push_back(kReplacement);
            // Only one byte is skipped, so E2 82 41 gives two replacements and then "A".
            ++at;
            continue;
        }
        // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, giving D83D
        // and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        at += length;
    }
    return units;
}

namespace {

// By the API's path character: the bytes as they are, or UTF-16 code units.
[[maybe_unused]] std::string PathIn(const std::string& utf8Path, char) { return utf8Path; }

[[maybe_unused]] std::wstring PathIn(const std::string& utf8Path, wchar_t)
{
    const std::u16string units = Utf16FromUtf8(utf8Path);
    return std::wstring(units.begin(), units.end());
}

} // namespace

std::basic_string<VmbFilePathChar_t> ApiFilePath(const std::string& utf8Path)
{
    // The value is only a tag; its type selects the overload.
    return PathIn(utf8Path, VmbFilePathChar_t{});
}

} // namespace kestrik
