// The calls that differ between the camera APIs, each on its own API's face
// of the simulated runtime, with the calls the camera sees: one source, with
// an expectation for each API where they differ.

#include <gtest/gtest.h>

#include <string>

#include "ResultNames.h"
#include "tests/support/PluginTest.h"

#if KESTRIK_CAMERA_API_VMBCPP
#include "FilePath.h"
#endif

namespace kestrik::test {
namespace {

// The meanings of the camera API's results that the start-up's error and a
// refused open's warning share: Vimba X's own codes mean something on
// Vimba X only.
struct ResultCase {
    const char* name;
    int result;
    const char* text; // on Vimba
    const char* textVimbaX;
};

class ResultTextTest : public ::testing::TestWithParam<ResultCase> { };

TEST_P(ResultTextTest, CodeAndMeaning)
{
    EXPECT_EQ(ResultText(static_cast<VmbErrorType>(GetParam().result)),
        kCameraApiVmbCpp ? GetParam().textVimbaX : GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Results, ResultTextTest,
    ::testing::Values(ResultCase{"InvalidAccess", -6, "-6, access refused", "-6, access refused"},
        ResultCase{"Timeout", -12, "-12, timed out", "-12, timed out"},
        ResultCase{"Other", -13, "-13", "-13"},
        ResultCase{"IO", -20, "-20, input/output error", "-20, input/output error"},
        ResultCase{"Busy", -24, "-24", "-24, busy"}, ResultCase{"InUse", -27, "-27", "-27, in use"},
        ResultCase{"NotAvailable", -30, "-30", "-30, not available"},
        ResultCase{"Already", -33, "-33", "-33, already started in this process"},
        ResultCase{"TransportLayerNotFound", -37, "-37", "-37, transport layer not found"},
        ResultCase{"NoSuchCode", -38, "-38", "-38"},
        ResultCase{"Ambiguous", -39, "-39", "-39, ambiguous"},
        ResultCase{"RetriesExceeded", -40, "-40", "-40, retries exceeded"},
        ResultCase{"InsufficientBufferCount", -41, "-41", "-41, too few frames announced"}),
    CaseName());

#if KESTRIK_CAMERA_API_VMBCPP
// A settings file's path reaches Vimba X in UTF-16 on Windows; the
// conversion of the node's UTF-8 path, invalid bytes included.
struct Utf16Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class Utf16Test : public ::testing::TestWithParam<Utf16Case> { };

TEST_P(Utf16Test, CodeUnits) { EXPECT_EQ(Utf16FromUtf8(GetParam().utf8), GetParam().utf16); }

INSTANTIATE_TEST_SUITE_P(Texts, Utf16Test,
    ::testing::Values(Utf16Case{"Ascii", "C:/cams/a.xml", u"C:/cams/a.xml"},
        Utf16Case{"TwoBytes", "K\xC3\xA4mera", u"K\u00E4mera"},
        Utf16Case{"ThreeBytes", "\xE6\x97\xA5.xml", u"\u65E5.xml"},
        Utf16Case{"FourBytesIsASurrogatePair", "\xF0\x9F\x93\xB7", u"\U0001F4F7"},
        Utf16Case{"StrayContinuation", "a\x80z", u"a\uFFFDz"},
        Utf16Case{"CutShort", "a\xE6\x97", u"a\uFFFD\uFFFD"},
        Utf16Case{"Overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        Utf16Case{"Surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf16Case{"BeyondUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}),
    CaseName());
#endif

} // namespace
} // namespace kestrik::test
