// The folders the plug-in loads the camera API's DLL from by path, in their
// order, and the node's texts when it cannot use one, for Vimba's files and
// Vimba X's.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ApiLibrary.h"
#include "vimbacpp/ApiLibraryFiles.h"
#include "vmbcpp/ApiLibraryFiles.h"

namespace kestrik::ApiLibrary {
namespace {

// Ends in a separator, as do the expected paths in the cases below, so an exact comparison fails
// if the separator is lost or doubled.
const std::wstring kPlugins = L"C:\\Host\\Plugins\\";
const Folder kBeside{kPlugins, "beside the plug-in"};
// Expected as the folder's wording in the load order cases and passed to DependencyMissingText in
// the text cases, so both tests hold to the same words.
const char kInHome[] = "in %VIMBA_X_HOME%\\api\\bin";

// One load order case: what goes into Folders and the full list that must come out.
struct FoldersCase {
    // Becomes the last part of the test's name through the lambda at the end of the instantiation.
    // GoogleTest accepts only letters, digits and underscores there, and each name once per suite.
    const char* name;
    const Files* files;
    std::wstring own;
    // Unset and empty are different inputs: nullopt reaches Folders as a null pointer, L"" as a
    // pointer to an empty string. Both must leave the SDK's folder out.
    std::optional<std::wstring> home;
    // Compared as a whole vector, so a missing, extra or swapped folder fails, and so does a right
    // path with the wrong wording.
    std::vector<Folder> expected;
};

class FoldersTest : public testing::TestWithParam<FoldersCase> { };

TEST_P(FoldersTest, InLoadOrder)
{
    const FoldersCase& c = GetParam();
    // The optional is turned into a pointer to the string held in the parameter, which outlives
    // the call.
    EXPECT_EQ(Folders(*c.files, c.own, c.home ? &*c.home : nullptr), c.expected);
}

// The one result expected from several spellings of the same home folder: without a separator at
// the end, with two of them, and with forward slashes.
const std::wstring kVimbaXBin = L"C:\\Program Files\\Allied Vision\\Vimba X\\api\\bin\\";

INSTANTIATE_TEST_SUITE_P(ApiLibrary, FoldersTest,
    testing::Values(
        // Vimba names no folder of its own: only the plug-in's, whatever
        // the environment holds.
        FoldersCase{"VimbaBesideOnly", &kVimbaFiles, kPlugins,
            L"C:\\Program Files\\Allied Vision\\Vimba X", {kBeside}},
        FoldersCase{"VimbaXHomeUnset", &kVimbaXFiles, kPlugins, std::nullopt, {kBeside}},
        FoldersCase{"VimbaXHomeEmpty", &kVimbaXFiles, kPlugins, L"", {kBeside}},
        FoldersCase{"VimbaXHome", &kVimbaXFiles, kPlugins,
            L"C:\\Program Files\\Allied Vision\\Vimba X", {kBeside, {kVimbaXBin, kInHome}}},
        FoldersCase{"VimbaXHomeWithSeparatorAtEnd", &kVimbaXFiles, kPlugins,
            L"C:\\Program Files\\Allied Vision\\Vimba X\\\\", {kBeside, {kVimbaXBin, kInHome}}},
        // Loading with the DLL's folder searched takes '\\' only.
        FoldersCase{"VimbaXHomeWithSlashes", &kVimbaXFiles, kPlugins,
            L"C:/Program Files/Allied Vision/Vimba X/", {kBeside, {kVimbaXBin, kInHome}}},
        FoldersCase{"VimbaXHomeDriveRoot", &kVimbaXFiles, kPlugins, L"d:\\",
            {kBeside, {L"d:\\api\\bin\\", kInHome}}},
        FoldersCase{"VimbaXHomeOnShare", &kVimbaXFiles, kPlugins, L"\\\\server\\sdk\\Vimba X",
            {kBeside, {L"\\\\server\\sdk\\Vimba X\\api\\bin\\", kInHome}}},
        // A path, never a command: what a shell would read is kept as it is.
        FoldersCase{"VimbaXHomeWithShellCharacters", &kVimbaXFiles, kPlugins,
            L"C:\\Vimba X & \"%PATH%\" | x",
            {kBeside, {L"C:\\Vimba X & \"%PATH%\" | x\\api\\bin\\", kInHome}}},
        // Relative to the host's current folder, or its drive's: skipped.
        FoldersCase{"VimbaXHomeRelative", &kVimbaXFiles, kPlugins, L"Vimba X", {kBeside}},
        FoldersCase{"VimbaXHomeDriveRelative", &kVimbaXFiles, kPlugins, L"C:Vimba X", {kBeside}},
        FoldersCase{"VimbaXHomeRootRelative", &kVimbaXFiles, kPlugins, L"\\Vimba X", {kBeside}},
        FoldersCase{"VimbaXHomeDot", &kVimbaXFiles, kPlugins, L".", {kBeside}},
        // The plug-in's folder unknown: the SDK's folder alone.
        FoldersCase{"VimbaXOwnFolderUnknown", &kVimbaXFiles, L"",
            L"C:\\Program Files\\Allied Vision\\Vimba X", {{kVimbaXBin, kInHome}}}),
    [](const testing::TestParamInfo<FoldersCase>& param) { return std::string(param.param.name); });

// One message case. The text is already built when the case is made, so the test body has only to
// compare.
struct TextCase {
    const char* name;
    std::string text;
    // The whole message, word for word: a change to the wording in either Files table or in the
    // functions that build the text has to be made here too.
    std::string expected;
};

class TextTest : public testing::TestWithParam<TextCase> { };

TEST_P(TextTest, NamesTheFilesAndWhatToInstall) { EXPECT_EQ(GetParam().text, GetParam().expected); }

// Each message is checked with both Files tables, so that a name from one SDK cannot slip into the
// other's text. The folder wording and the missing symbol are passed in and must appear unchanged.
// Error 193 has a sentence of its own, while another code, such as 5, is only quoted. Vimba's
// advice differs between a DLL not found ("the Vimba runtime") and one lacking a symbol ("the
// Vimba 6 runtime"), so the two cannot share one phrase.
INSTANTIATE_TEST_SUITE_P(ApiLibrary, TextTest,
    testing::Values(
        // Vimba's, as the node has always said them.
        TextCase{"VimbaNotFound", NotFoundText(kVimbaFiles),
            "VimbaCPP.dll not found (install the Vimba runtime, or put its VimbaCPP.dll and "
            "VimbaC.dll beside the plug-in)"},
        TextCase{"VimbaDependencyMissing", DependencyMissingText(kVimbaFiles, "beside the plug-in"),
            "VimbaCPP.dll beside the plug-in cannot be loaded: a DLL it needs (VimbaC.dll) is "
            "missing"},
        TextCase{"VimbaLacks", LacksText(kVimbaFiles, "_ZN3AVT6VmbAPI11VimbaSystem8ShutdownEv"),
            "VimbaCPP.dll lacks _ZN3AVT6VmbAPI11VimbaSystem8ShutdownEv (an older or other build: "
            "install the Vimba 6 runtime, or put its VimbaCPP.dll and VimbaC.dll beside the "
            "plug-in)"},
        TextCase{"VimbaNot64Bit", ErrorText(kVimbaFiles, 193),
            "VimbaCPP.dll is not a 64-bit DLL (error 193)"},
        TextCase{"VimbaOtherError", ErrorText(kVimbaFiles, 5),
            "VimbaCPP.dll cannot be loaded (error 5)"},
        // Vimba X's, on the same model.
        TextCase{"VimbaXNotFound", NotFoundText(kVimbaXFiles),
            "VmbCPP.dll not found (install Vimba X, or put its VmbCPP.dll and VmbC.dll beside "
            "the plug-in)"},
        TextCase{"VimbaXDependencyMissingBeside",
            DependencyMissingText(kVimbaXFiles, "beside the plug-in"),
            "VmbCPP.dll beside the plug-in cannot be loaded: a DLL it needs (VmbC.dll) is "
            "missing"},
        TextCase{"VimbaXDependencyMissingInHome", DependencyMissingText(kVimbaXFiles, kInHome),
            "VmbCPP.dll in %VIMBA_X_HOME%\\api\\bin cannot be loaded: a DLL it needs (VmbC.dll) "
            "is missing"},
        TextCase{"VimbaXLacks", LacksText(kVimbaXFiles, "_ZN6VmbCPP9VmbSystem8ShutdownEv"),
            "VmbCPP.dll lacks _ZN6VmbCPP9VmbSystem8ShutdownEv (an older or other build: install "
            "Vimba X, or put its VmbCPP.dll and VmbC.dll beside the plug-in)"},
        TextCase{"VimbaXNot64Bit", ErrorText(kVimbaXFiles, 193),
            "VmbCPP.dll is not a 64-bit DLL (error 193)"}),
    [](const testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace kestrik::ApiLibrary
