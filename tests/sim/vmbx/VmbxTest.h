// What the tests of the simulated runtime's Vimba X face share: a fixture
// that starts each test from a fresh runtime on the manual clock, and an
// observer whose behaviour a test chooses. Built with Vimba X's declarations
// (KESTRIK_CAMERA_API_VMBCPP=1), so the control interface sees VmbC's types.

#ifndef KESTRIK_TESTS_SIM_VMBX_VMBXTEST_H
#define KESTRIK_TESTS_SIM_VMBX_VMBXTEST_H

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SimRuntime.h"
#include "VmbCPP/VmbCPP.h"

namespace kestrik::test {

using sim::Runtime;
using VmbCPP::CameraPtr;
using VmbCPP::CameraPtrVector;
using VmbCPP::FeaturePtr;
using VmbCPP::FramePtr;
using VmbCPP::IFrameObserverPtr;
using VmbCPP::LocalDevicePtr;
using VmbCPP::StreamPtr;
using VmbCPP::StreamPtrVector;
using VmbCPP::VmbSystem;

inline Runtime& runtime() { return Runtime::instance(); }
inline VmbSystem& vmbx() { return VmbSystem::GetInstance(); }

// Runs a function in every notification; keeps the frames it is told to.
class XObserver : public VmbCPP::IFrameObserver {
public:
    using OnFrame = std::function<void(XObserver&, const FramePtr&)>;

    XObserver(CameraPtr camera, OnFrame onFrame)
        : IFrameObserver(std::move(camera))
        , onFrame_(std::move(onFrame))
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        registry().push_back(this);
    }
    ~XObserver() override
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        registry().erase(std::find(registry().begin(), registry().end(), this));
    }

    void FrameReceived(const FramePtr pFrame) override { onFrame_(*this, pFrame); }

    const StreamPtr& stream() const { return m_pStream; }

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
        std::lock_guard<std::mutex> lock(registryMutex());
        for (XObserver* observer : registry()) {
            std::lock_guard<std::mutex> keptLock(observer->mutex_);
            frames.insert(frames.end(), observer->kept_.begin(), observer->kept_.end());
            observer->kept_.clear();
        }
    }

private:
    static std::vector<XObserver*>& registry()
    {
        static std::vector<XObserver*> observers;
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

inline void keepFrame(XObserver& o, const FramePtr& frame) { o.keep(frame); }
inline void giveBack(XObserver& o, const FramePtr& frame) { o.stream()->QueueFrame(frame); }

class VmbxTest : public ::testing::Test {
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
        XObserver::dropAllKept();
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

    static CameraPtr firstCamera()
    {
        EXPECT_EQ(vmbx().Startup(), VmbErrorSuccess);
        CameraPtrVector cameras;
        EXPECT_EQ(vmbx().GetCameras(cameras), VmbErrorSuccess);
        return cameras.empty() ? CameraPtr() : cameras.front();
    }

    static CameraPtr openCamera()
    {
        CameraPtr camera = firstCamera();
        if (camera) {
            EXPECT_EQ(camera->Open(VmbAccessModeFull), VmbErrorSuccess);
        }
        return camera;
    }

    // Starts continuous acquisition with an XObserver; returns it (the API
    // owns it; the fixture drops what it kept at the end).
    static XObserver* start(const CameraPtr& camera, XObserver::OnFrame onFrame, int frames = 3,
        VmbErrorType expected = VmbErrorSuccess)
    {
        auto* observer = new XObserver(camera, std::move(onFrame));
        IFrameObserverPtr owner(observer);
        EXPECT_EQ(camera->StartContinuousImageAcquisition(frames, owner), expected);
        return observer;
    }

    static StreamPtr streamOf(const CameraPtr& camera)
    {
        StreamPtrVector streams;
        EXPECT_EQ(camera->GetStreams(streams), VmbErrorSuccess);
        return streams.empty() ? StreamPtr() : streams.front();
    }

    static LocalDevicePtr localDeviceOf(const CameraPtr& camera)
    {
        LocalDevicePtr local;
        EXPECT_EQ(camera->GetLocalDevice(local), VmbErrorSuccess);
        return local;
    }

    template <class Module> static VmbInt64_t intOf(Module& module, const char* name)
    {
        VmbInt64_t value = -1;
        FeaturePtr found;
        EXPECT_EQ(module.GetFeatureByName(name, found), VmbErrorSuccess) << name;
        if (found) {
            EXPECT_EQ(found->GetValue(value), VmbErrorSuccess) << name;
        }
        return value;
    }

    static bool logged(const std::string& call)
    {
        const std::vector<std::string> calls = runtime().calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

} // namespace kestrik::test

#endif // KESTRIK_TESTS_SIM_VMBX_VMBXTEST_H
