// A file path as Vimba X takes it: VmbFilePathChar_t, UTF-16 code units on
// Windows (wchar_t), the bytes as they are elsewhere. The node's parameters
// hold UTF-8.

#ifndef KESTRIK_CAPTURE_VMBCPP_FILEPATH_H
#define KESTRIK_CAPTURE_VMBCPP_FILEPATH_H

#include <string>
#include <string_view>

#include "CameraApi.h"

namespace kestrik {

// The UTF-16 code units of a UTF-8 text. A byte that starts no valid
// sequence (a stray continuation byte, a sequence cut short, an overlong
// form, a surrogate's code or one beyond U+10FFFF) becomes U+FFFD, and the
// text goes on at the next byte.
std::u16string Utf16FromUtf8(std::string_view text);

// The path in the API's path characters.
std::basic_string<VmbFilePathChar_t> ApiFilePath(const std::string& utf8Path);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_VMBCPP_FILEPATH_H
