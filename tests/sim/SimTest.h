// What the tests of the simulated runtime share: a fixture that starts each
// test from a fresh runtime on the manual clock, and an observer whose
// behaviour a test chooses.

#ifndef KESTRIK_TESTS_SIM_SIMTEST_H
#define KESTRIK_TESTS_SIM_SIMTEST_H

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SimRuntime.h"
#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik::test {

using AVT::VmbAPI::CameraPtr;
using AVT::VmbAPI::CameraPtrVector;
using AVT::VmbAPI::FeaturePtr;
using AVT::VmbAPI::FramePtr;
using AVT::VmbAPI::ICameraListObserverPtr;
using AVT::VmbAPI::IFrameObserverPtr;
using AVT::VmbAPI::VimbaSystem;
using sim::Runtime;

inline Runtime& runtime() { return Runtime::instance(); }
inline VimbaSystem& vimba() { return VimbaSystem::GetInstance(); }

// Runs a function in every notification; keeps the frames it is told to.
class TestObserver : public AVT::VmbAPI::IFrameObserver {
public:
    using OnFrame = std::function<void(TestObserver&, const FramePtr&)>;

    TestObserver(CameraPtr camera, OnFrame onFrame)
        : IFrameObserver(std::move(camera))
        , onFrame_(std::move(onFrame))
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        registry().insert(this);
    }
    ~TestObserver() override
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        registry().erase(this);
    }

    void FrameReceived(const FramePtr pFrame) override { onFrame_(*this, pFrame); }

    AVT::VmbAPI::Camera& camera() { return *m_pCamera; }

    void keep(const FramePtr& frame)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        kept_.push_back(frame);
    }
    std::vector<FramePtr> kept()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return kept_;
    }
    void dropKept()
    {
        std::vector<FramePtr> frames;
        std::lock_guard<std::mutex> lock(mutex_);
        frames.swap(kept_);
    }

    // A kept frame holds its observer: the two keep each other alive until
    // the frames are dropped. Drops those of every observer alive.
    static void dropAllKept()
    {
        std::vector<FramePtr> frames;
        {
            std::lock_guard<std::mutex> lock(registryMutex());
            for (TestObserver* observer : registry()) {
                std::lock_guard<std::mutex> keptLock(observer->mutex_);
                frames.insert(frames.end(), observer->kept_.begin(), observer->kept_.end());
                observer->kept_.clear();
            }
        }
    }

private:
    static std::set<TestObserver*>& registry()
    {
        static std::set<TestObserver*> observers;
        return observers;
    }
    static std::mutex& registryMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    OnFrame onFrame_;
    std::mutex mutex_;
    std::vector<FramePtr> kept_;
};

// What an observer does with each frame.
inline void keepFrame(TestObserver& o, const FramePtr& frame) { o.keep(frame); }
inline void giveBack(TestObserver& o, const FramePtr& frame) { o.camera().QueueFrame(frame); }

// Typed feature calls on a camera that is open; each returns the
// camera API's result.
inline VmbErrorType setInt(const CameraPtr& camera, const char* name, VmbInt64_t value)
{
    FeaturePtr found;
    const VmbErrorType result = camera->GetFeatureByName(name, found);
    return result != VmbErrorSuccess ? result : found->SetValue(value);
}
inline VmbErrorType setText(const CameraPtr& camera, const char* name, const char* value)
{
    FeaturePtr found;
    const VmbErrorType result = camera->GetFeatureByName(name, found);
    return result != VmbErrorSuccess ? result : found->SetValue(value);
}
inline VmbErrorType setFloat(const CameraPtr& camera, const char* name, double value)
{
    FeaturePtr found;
    const VmbErrorType result = camera->GetFeatureByName(name, found);
    return result != VmbErrorSuccess ? result : found->SetValue(value);
}
inline VmbErrorType setBool(const CameraPtr& camera, const char* name, bool value)
{
    FeaturePtr found;
    const VmbErrorType result = camera->GetFeatureByName(name, found);
    return result != VmbErrorSuccess ? result : found->SetValue(value);
}
inline VmbInt64_t intOf(const CameraPtr& camera, const char* name)
{
    VmbInt64_t value = -1;
    FeaturePtr found;
    EXPECT_EQ(camera->GetFeatureByName(name, found), VmbErrorSuccess) << name;
    if (found) {
        EXPECT_EQ(found->GetValue(value), VmbErrorSuccess) << name;
    }
    return value;
}
inline VmbErrorType run(const CameraPtr& camera, const char* name)
{
    FeaturePtr found;
    const VmbErrorType result = camera->GetFeatureByName(name, found);
    return result != VmbErrorSuccess ? result : found->RunCommand();
}

class SimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime().reset();
        runtime().useManualClock();
    }

    // The test's own pointers are gone by now: whatever is still alive is
    // the runtime's to release.
    void TearDown() override
    {
        TestObserver::dropAllKept();
        runtime().reset();
        EXPECT_EQ(Runtime::liveFrames(), 0);
        EXPECT_EQ(Runtime::liveObservers(), 0);
        EXPECT_EQ(Runtime::liveCameras(), 0);
    }

    // A stepped device, 64 x 48.
    static sim::CameraSpec smallCamera()
    {
        sim::CameraSpec spec;
        spec.width = 64;
        spec.height = 48;
        return spec;
    }

    // Starts the API and returns the first listed camera.
    static CameraPtr firstCamera()
    {
        EXPECT_EQ(vimba().Startup(), VmbErrorSuccess);
        CameraPtrVector cameras;
        EXPECT_EQ(vimba().GetCameras(cameras), VmbErrorSuccess);
        return cameras.empty() ? CameraPtr() : cameras.front();
    }

    // The first camera, opened with full access.
    static CameraPtr openCamera()
    {
        CameraPtr camera = firstCamera();
        if (camera) {
            EXPECT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
        }
        return camera;
    }

    // Starts continuous acquisition with a TestObserver; returns it (the
    // camera API owns it).
    static TestObserver* start(const CameraPtr& camera, TestObserver::OnFrame onFrame,
        int frames = 3, VmbErrorType expected = VmbErrorSuccess)
    {
        auto* observer = new TestObserver(camera, std::move(onFrame));
        IFrameObserverPtr owner(observer);
        EXPECT_EQ(camera->StartContinuousImageAcquisition(frames, owner), expected);
        return observer;
    }

    static FeaturePtr feature(const CameraPtr& camera, const char* name)
    {
        FeaturePtr found;
        EXPECT_EQ(camera->GetFeatureByName(name, found), VmbErrorSuccess) << name;
        return found;
    }

    static std::string idOf(const CameraPtr& camera)
    {
        std::string id;
        EXPECT_EQ(camera->GetID(id), VmbErrorSuccess);
        return id;
    }
};

// Runs a call on a thread of its own and keeps its result.
class CallOnThread {
public:
    explicit CallOnThread(std::function<VmbErrorType()> call)
        : thread_([this, call = std::move(call)] { result_ = call(); })
    { }
    ~CallOnThread()
    {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    CallOnThread(const CallOnThread&) = delete;
    CallOnThread& operator=(const CallOnThread&) = delete;

    VmbErrorType join()
    {
        thread_.join();
        return result_;
    }

private:
    VmbErrorType result_ = VmbErrorInternalFault;
    std::thread thread_;
};

// Names the cases of a parameterised test by their `name` field.
struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

} // namespace kestrik::test

#endif // KESTRIK_TESTS_SIM_SIMTEST_H
