// The operator description as the host takes it: the interface version and
// execute mode it accepts, and the naming rules that decide whether it lists
// the operator (it loads by hand either way).

#include <gtest/gtest.h>

#include "tests/host/FakeTop.h"
#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

// The defaults pass each naming check, so a case that spoils one field can expect exactly one
// problem.
struct Naming {
    std::string opType = "Fakecam";
    std::string opLabel = "FAKE CAMERA";
    std::string opIcon = "FAK";
    std::string authorName = "Kestrik";
    std::string authorEmail = "dev@example.org";
};

// Builds the three functions through which the host reaches the operator. The version, mode and
// naming are copied into fill, so a temporary Naming() will do, but script is held by reference
// and must outlive the node that uses the functions.
host::OperatorFunctions describedFake(
    FakeScript& script, int32_t version, TOP_ExecuteMode mode, const Naming& naming, bool fills)
{
    host::OperatorFunctions functions;
    functions.fill = [version, mode, naming, fills](TOP_PluginInfo* info) {
        // Leaving the record untouched makes the host judge the values it put there itself.
        if (!fills) {
            return;
        }
        info->apiVersion = version;
        info->executeMode = mode;
        info->customOPInfo.opType->setString(naming.opType.c_str());
        info->customOPInfo.opLabel->setString(naming.opLabel.c_str());
        info->customOPInfo.opIcon->setString(naming.opIcon.c_str());
        info->customOPInfo.authorName->setString(naming.authorName.c_str());
        info->customOPInfo.authorEmail->setString(naming.authorEmail.c_str());
    };
    // create and destroy form a pair: the instance made with new here is released with delete
    // there, so a change to one needs the matching change to the other.
    functions.create = [&script]() -> TOP_CPlusPlusBase* { return new FakeTop(script); };
    functions.destroy = [](TOP_CPlusPlusBase* instance) { delete instance; };
    return functions;
}

enum class Fill { Everything, Nothing };

// One record and the host's verdict on it. error is compared only when creates is false, so the
// accepted rows leave it empty.
struct VersionCase {
    const char* name;
    int32_t version;
    TOP_ExecuteMode mode;
    Fill fill;
    bool creates;
    const char* error; // part of the refusal
};

class VersionTest : public ::testing::TestWithParam<VersionCase> { };

// A refusal has to show everywhere at once: create() returns false, there is no instance, the
// error names the offending value, and a later cook does not take place.
TEST_P(VersionTest, HostCreatesOnlyVersion10WithCpuBuffers)
{
    const VersionCase& c = GetParam();
    FakeScript script;
    host::HostEmulator node(
        describedFake(script, c.version, c.mode, Naming(), c.fill == Fill::Everything));
    EXPECT_EQ(node.create(), c.creates);
    EXPECT_EQ(node.instance() != nullptr, c.creates);
    if (c.creates) {
        EXPECT_TRUE(node.cook().executed);
    } else {
        // The text is matched as a part, so the host may word the rest freely; the whole error is
        // printed on a mismatch.
        EXPECT_NE(node.error().find(c.error), std::string::npos) << node.error();
        EXPECT_FALSE(node.cook().cooked);
    }
}

// Versions 9 and 11 sit on either side of the accepted 10, so a host that tested only for "at
// least" or "at most" would fail one row. In the FillsNothing row the 10 never reaches the record,
// because fill returns before writing it.
INSTANTIATE_TEST_SUITE_P(Records, VersionTest,
    ::testing::Values(VersionCase{"Version10WriteOnly", 10, TOP_ExecuteMode::CPUMemWriteOnly,
                          Fill::Everything, true, ""},
        VersionCase{
            "Version10ReadWrite", 10, TOP_ExecuteMode::CPUMemReadWrite, Fill::Everything, true, ""},
        VersionCase{"Version9", 9, TOP_ExecuteMode::CPUMemWriteOnly, Fill::Everything, false,
            "interface version 9"},
        VersionCase{"Version11", 11, TOP_ExecuteMode::CPUMemWriteOnly, Fill::Everything, false,
            "interface version 11"},
        VersionCase{"OpenGLMode", 10, TOP_ExecuteMode::OpenGL_FBO, Fill::Everything, false,
            "execute mode 0"},
        VersionCase{
            "CudaMode", 10, TOP_ExecuteMode::CUDA, Fill::Everything, false, "execute mode 3"},
        // The record starts as version 0 in OpenGL_FBO mode.
        VersionCase{"FillsNothing", 10, TOP_ExecuteMode::CPUMemWriteOnly, Fill::Nothing, false,
            "interface version 0"}),
    CaseName());

// change edits a Naming that starts from the valid defaults. It may be null, as in ProperlyNamed,
// and is tested before the call because calling an empty std::function throws.
struct NamingCase {
    const char* name;
    std::function<void(Naming&)> change;
    const char* problem; // "" when the host lists the operator
};

class NamingTest : public ::testing::TestWithParam<NamingCase> { };

TEST_P(NamingTest, ListedOnlyWhenProperlyNamedButLoadsByHandAnyway)
{
    const NamingCase& c = GetParam();
    Naming naming;
    if (c.change) {
        c.change(naming);
    }
    FakeScript script;
    host::HostEmulator node(
        describedFake(script, 10, TOP_ExecuteMode::CPUMemWriteOnly, naming, true));
    // The description is read before create(), so the naming verdict is checked before the test
    // asks for an instance.
    const host::PluginDescription& d = node.describe();
    EXPECT_EQ(d.opType, naming.opType);
    EXPECT_EQ(d.authorEmail, naming.authorEmail);
    if (*c.problem == '\0') {
        EXPECT_TRUE(d.listed());
        EXPECT_TRUE(d.namingProblems.empty());
    } else {
        EXPECT_FALSE(d.listed());
        // This has to be an ASSERT: the next line reads element 0, which an empty list does not
        // have.
        ASSERT_EQ(d.namingProblems.size(), 1U);
        EXPECT_NE(d.namingProblems[0].find(c.problem), std::string::npos) << d.namingProblems[0];
    }
    // Checked for each row, the badly named ones included: a naming problem must not turn into a
    // creation error.
    EXPECT_TRUE(node.create()) << node.error();
}

// Each row alters at most one field. "KESTRIK Cam" breaks the rule with both a space and capitals,
// yet one problem is expected, so problems are counted per field and not per broken character.
INSTANTIATE_TEST_SUITE_P(Descriptions, NamingTest,
    ::testing::Values(NamingCase{"ProperlyNamed", nullptr, ""},
        NamingCase{"TypeWithDigits", [](Naming& n) { n.opType = "Cam2"; }, ""},
        NamingCase{"TypeWithSpaceAndCapitals", [](Naming& n) { n.opType = "KESTRIK Cam"; },
            "opType \"KESTRIK Cam\""},
        NamingCase{"TypeWithCapitalInside", [](Naming& n) { n.opType = "FakeCam"; }, "opType"},
        NamingCase{"TypeLowerCaseFirst", [](Naming& n) { n.opType = "fakecam"; }, "opType"},
        NamingCase{"TypeEmpty", [](Naming& n) { n.opType.clear(); }, "opType is empty"},
        NamingCase{"LabelEmpty", [](Naming& n) { n.opLabel.clear(); }, "opLabel is empty"},
        NamingCase{"IconEmpty", [](Naming& n) { n.opIcon.clear(); }, "opIcon is empty"},
        NamingCase{"AuthorEmpty", [](Naming& n) { n.authorName.clear(); }, "authorName is empty"},
        NamingCase{"EmailEmpty", [](Naming& n) { n.authorEmail.clear(); }, "authorEmail is empty"}),
    CaseName());

} // namespace
} // namespace kestrik::test
