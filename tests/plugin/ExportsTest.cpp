// The plug-in library as the host sees it: loaded by path, its three exports
// looked up by name, the description read back by byte offset.

#include <dlfcn.h>

#include "PluginTest.h"

namespace kestrik::test {
namespace {

class ExportsTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        library_ = dlopen(KESTRIK_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        fill_ = reinterpret_cast<host::FillTOPPluginInfoFunction>(
            dlsym(library_, "FillTOPPluginInfo"));
        create_ = reinterpret_cast<host::CreateTOPInstanceFunction>(
            dlsym(library_, "CreateTOPInstance"));
        destroy_ = reinterpret_cast<host::DestroyTOPInstanceFunction>(
            dlsym(library_, "DestroyTOPInstance"));
        ASSERT_NE(fill_, nullptr);
        ASSERT_NE(create_, nullptr);
        ASSERT_NE(destroy_, nullptr);
    }

    void TearDown() override
    {
        PluginTest::TearDown();
        if (library_ != nullptr) {
            dlclose(library_);
        }
    }

    void* library_ = nullptr;
    host::FillTOPPluginInfoFunction fill_ = nullptr;
    host::CreateTOPInstanceFunction create_ = nullptr;
    host::DestroyTOPInstanceFunction destroy_ = nullptr;
};

TEST_F(ExportsTest, DescriptionReadByByteOffsetIsTheSameOnEveryCall)
{
    for (int call = 0; call < 2; ++call) {
        const host::PluginDescription d = host::describe(fill_);
        EXPECT_EQ(d.apiVersion, 10);
        EXPECT_EQ(d.executeMode, 1);
        EXPECT_EQ(d.opType, "KESTRIK Cam");
        EXPECT_EQ(d.opLabel, "KESTRIK CAMERA");
        EXPECT_EQ(d.opIcon, "CPM");
        EXPECT_EQ(d.minInputs, 0);
        EXPECT_EQ(d.maxInputs, 1);
        EXPECT_EQ(d.authorName, "Kestrik");
        EXPECT_EQ(d.authorEmail, KESTRIK_EXPECTED_AUTHOR_EMAIL);
    }
    // Describing touches no camera and no API.
    EXPECT_TRUE(simulator().calls().empty());
    EXPECT_TRUE(lines().empty());
}

TEST_F(ExportsTest, DestroyWithNullDoesNothing)
{
    destroy_(nullptr, nullptr);
    EXPECT_TRUE(simulator().calls().empty());
    EXPECT_TRUE(lines().empty());
}

TEST_F(ExportsTest, CreateAndDestroyThroughTheExports)
{
    simulator().addCamera(steppedCamera());
    TOP_CPlusPlusBase* instance = create_(nullptr, nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(lines(), (Lines{"Vimba Startup!", "Camera Found"}));
    EXPECT_TRUE(simulator().isAcquiring(0));

    destroy_(instance, nullptr);
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera", "Vimba shutdown!"}));
    EXPECT_FALSE(simulator().isOpen(0));
    EXPECT_EQ(simulator().startupCount(), 0);
}

} // namespace
} // namespace kestrik::test
