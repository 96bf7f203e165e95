// Both faces in one process (a host with both libraries loaded): each starts
// and ends the API for itself, over the same devices.

#include "VimbaSide.h"
#include "VmbxTest.h"

namespace kestrik::test {
namespace {

class VmbxBothFacesTest : public VmbxTest {
protected:
    void TearDown() override
    {
        vimba::closeAll();
        VmbxTest::TearDown();
    }
};

TEST_F(VmbxBothFacesTest, EachFaceStartsAndEndsTheApiForItself)
{
    runtime().addCamera(smallCamera());
    runtime().addCamera(smallCamera());
    ASSERT_EQ(vimba::startup(), VmbErrorSuccess);
    ASSERT_EQ(vmbx().Startup(), VmbErrorSuccess); // not Already: Vimba's run is its own
    ASSERT_EQ(vimba::openFirst(), VmbErrorSuccess);
    CameraPtrVector cameras;
    ASSERT_EQ(vmbx().GetCameras(cameras), VmbErrorSuccess);
    ASSERT_EQ(cameras.size(), 2U);
    EXPECT_EQ(cameras[0]->Open(VmbAccessModeFull), VmbErrorInUse); // Vimba's has it
    ASSERT_EQ(cameras[1]->Open(VmbAccessModeFull), VmbErrorSuccess);

    // Vimba's Shutdown closes Vimba's camera only.
    ASSERT_EQ(vimba::shutdown(), VmbErrorSuccess);
    EXPECT_TRUE(runtime().apiStarted());
    EXPECT_FALSE(runtime().isOpen(0));
    EXPECT_TRUE(runtime().isOpen(1));
    EXPECT_EQ(vimba::shutdown(), VmbErrorApiNotStarted);
    FeaturePtr format;
    EXPECT_EQ(cameras[1]->GetFeatureByName("PixelFormat", format), VmbErrorSuccess);
    EXPECT_EQ(cameras[0]->Open(VmbAccessModeFull), VmbErrorSuccess);

    ASSERT_EQ(vmbx().Shutdown(), VmbErrorSuccess);
    EXPECT_FALSE(runtime().apiStarted());
    EXPECT_FALSE(runtime().isOpen(1));
}

TEST_F(VmbxBothFacesTest, VimbaXsShutdownLeavesVimbasCameraOpen)
{
    runtime().addCamera(smallCamera());
    ASSERT_EQ(vmbx().Startup(), VmbErrorSuccess);
    ASSERT_EQ(vimba::startup(), VmbErrorSuccess);
    ASSERT_EQ(vimba::openFirst(), VmbErrorSuccess);
    ASSERT_EQ(vmbx().Shutdown(), VmbErrorSuccess);
    EXPECT_TRUE(runtime().isOpen(0));
    EXPECT_TRUE(vimba::firstIsOpen());
    CameraPtrVector cameras;
    EXPECT_EQ(vmbx().GetCameras(cameras), VmbErrorApiNotStarted);
}

} // namespace
} // namespace kestrik::test
