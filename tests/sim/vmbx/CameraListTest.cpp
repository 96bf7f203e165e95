// Camera-list events on the Vimba X face: every event reaches the observers
// with a null camera, reasons mapped as VmbCPP maps the discovery types; the
// same observer twice, and one never registered.

#include <mutex>

#include "VmbxTest.h"

namespace kestrik::test {
namespace {

using VmbxCameraListTest = VmbxTest;

class RecordingListObserver : public VmbCPP::ICameraListObserver {
public:
    void CameraListChanged(CameraPtr camera, VmbCPP::UpdateTriggerType reason) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.emplace_back(SP_ISNULL(camera), reason);
    }
    std::vector<std::pair<bool, VmbCPP::UpdateTriggerType>> recorded()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

private:
    std::mutex mutex;
    std::vector<std::pair<bool, VmbCPP::UpdateTriggerType>> events;
};

TEST_F(VmbxCameraListTest, EveryEventComesWithoutACamera)
{
    runtime().addCamera(smallCamera());
    ASSERT_EQ(vmbx().Startup(), VmbErrorSuccess);
    CameraPtrVector cameras;
    ASSERT_EQ(vmbx().GetCameras(cameras), VmbErrorSuccess);
    auto* observer = new RecordingListObserver();
    VmbCPP::ICameraListObserverPtr owner(observer);
    ASSERT_EQ(vmbx().RegisterCameraListObserver(owner), VmbErrorSuccess);
    EXPECT_TRUE(runtime().discoveryRunning());

    runtime().unplug(0);
    runtime().plug(0);
    runtime().discoveryEvent(0, 2);
    runtime().waitForListNotifications();
    using VmbCPP::UpdateTriggerType;
    EXPECT_EQ(observer->recorded(),
        (std::vector<std::pair<bool, UpdateTriggerType>>{{true, VmbCPP::UpdateTriggerPluggedOut},
            {true, VmbCPP::UpdateTriggerPluggedIn},
            {true, VmbCPP::UpdateTriggerOpenStateChanged}}));

    // Which camera left and came back is found by listing.
    CameraPtrVector again;
    ASSERT_EQ(vmbx().GetCameras(again), VmbErrorSuccess);
    ASSERT_EQ(again.size(), 1U);
    EXPECT_NE(again.front(), cameras.front());
    ASSERT_EQ(vmbx().UnregisterCameraListObserver(owner), VmbErrorSuccess);
    EXPECT_FALSE(runtime().discoveryRunning());
}

TEST_F(VmbxCameraListTest, SameObserverTwiceAndUnknownObserver)
{
    ASSERT_EQ(vmbx().Startup(), VmbErrorSuccess);
    VmbCPP::ICameraListObserverPtr owner(new RecordingListObserver());
    VmbCPP::ICameraListObserverPtr other(new RecordingListObserver());
    ASSERT_EQ(vmbx().RegisterCameraListObserver(owner), VmbErrorSuccess);
    EXPECT_EQ(vmbx().RegisterCameraListObserver(owner), VmbErrorInvalidCall);
    EXPECT_EQ(runtime().listObservers(), 1);
    EXPECT_EQ(vmbx().UnregisterCameraListObserver(other), VmbErrorNotFound);
    EXPECT_EQ(vmbx().UnregisterCameraListObserver(owner), VmbErrorSuccess);
    EXPECT_EQ(runtime().listObservers(), 0);
    EXPECT_EQ(runtime().calls(),
        (std::vector<std::string>{"Startup()", "RegisterCameraListObserver()",
            "RegisterCameraListObserver()", "UnregisterCameraListObserver()",
            "UnregisterCameraListObserver()"}));
}

} // namespace
} // namespace kestrik::test
