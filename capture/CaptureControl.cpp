#include "CaptureControl.h"

#include <utility>

#include "ApiUsers.h"
#include "CameraClaims.h"
#include "Exposure.h"
#include "StatusLines.h"

namespace kestrik {

using AVT::VmbAPI::CameraPtr;
using AVT::VmbAPI::CameraPtrVector;
using AVT::VmbAPI::FeaturePtr;
using AVT::VmbAPI::IFrameObserverPtr;

CaptureControl::CaptureControl(ResetTiming& timing)
    : system(AVT::VmbAPI::VimbaSystem::GetInstance())
    , frameCounts(std::make_shared<FrameCounts>())
    , cameraList(new CameraListObserver())
    , resetTiming(timing)
{ }

CaptureControl::~CaptureControl() = default;

bool CaptureControl::JoinApi()
{
    apiStarted = ApiUsers::Join(system);
    if (apiStarted) {
        // Without the reports (a camera API that has none to give) a camera
        // that leaves is noticed only by "Active" off and on.
        cameraListRegistered = system.RegisterCameraListObserver(cameraList) == VmbErrorSuccess;
    }
    return apiStarted;
}

void CaptureControl::LeaveApi()
{
    if (!apiStarted) {
        return;
    }
    if (cameraListRegistered) {
        // Waits for a report in progress; none comes afterwards.
        system.UnregisterCameraListObserver(cameraList);
        cameraListRegistered = false;
    }
    ApiUsers::Leave(system);
    apiStarted = false;
}

bool CaptureControl::CameraGone()
{
    if (!SP_ACCESS(cameraList)->TakeGone() || SP_ISNULL(camera)) {
        return false;
    }
    CameraPtrVector cameras;
    if (system.GetCameras(cameras) != VmbErrorSuccess) {
        return true; // cannot tell: let it go, and look for it again
    }
    for (const CameraPtr& listed : cameras) {
        if (SP_ACCESS(listed) == SP_ACCESS(camera)) {
            return false;
        }
    }
    return true;
}

void CaptureControl::StartCapture()
{
    if (capturing) {
        return;
    }
    try {
        StartSteps();
    } catch (...) {
        Teardown();
        capturing = false;
    }
}

void CaptureControl::StartSteps()
{
    if (!apiStarted) {
        status::Write(status::kNoVimba);
        return;
    }

    CameraPtrVector cameras;
    const bool listed = system.GetCameras(cameras) == VmbErrorSuccess;
    if (listed) {
        TakeCamera(cameras);
    }
    if (!listed || SP_ISNULL(camera)) {
        status::Write(status::kCannotFindCameras);
        return;
    }
    status::Write(status::kCameraFound);

    if (SP_ACCESS(camera)->Open(VmbAccessModeFull) != VmbErrorSuccess) {
        LetGo(); // not opened: nothing to stop or close
        return;
    }
    cameraOpen = true;

    const char* const format = SetPixelFormat();
    SetExposure();

    observer = AVT::VmbAPI::shared_ptr<FrameObserver>(new FrameObserver(camera, frameCounts));
    const IFrameObserverPtr observerPtr(observer);
    if (SP_ACCESS(camera)->StartContinuousImageAcquisition(kFrameCount, observerPtr)
        != VmbErrorSuccess) {
        // The camera API undid the start: the camera is closed, quietly, and
        // let go, and the next start begins again from discovery.
        SP_ACCESS(camera)->Close();
        LetGo();
        return;
    }

    capturing = true;
    resetting = false;
    CaptureInfo shown = Info();
    shown.cameraId = cameraId;
    shown.pixelFormat = format;
    SP_ACCESS(camera)->GetSerialNumber(shown.serialNumber);
    SetInfo(std::move(shown));
}

void CaptureControl::TakeCamera(const CameraPtrVector& cameras)
{
    // A camera another instance holds is never opened here: opening or
    // closing the shared camera object would act on that instance's capture.
    for (const CameraPtr& listed : cameras) {
        std::string id;
        if (SP_ISNULL(listed) || SP_ACCESS(listed)->GetID(id) != VmbErrorSuccess) {
            continue;
        }
        if (!settings.camera.empty() && id != settings.camera) {
            std::string serial;
            if (SP_ACCESS(listed)->GetSerialNumber(serial) != VmbErrorSuccess
                || serial != settings.camera) {
                continue;
            }
        }
        if (CameraClaims::Claim(id)) {
            cameraId = std::move(id);
            camera = listed;
            // Watched from before it is opened, so that no report of its
            // leaving is missed.
            SP_ACCESS(cameraList)->Watch(camera, cameraId);
            return;
        }
        if (!settings.camera.empty()) {
            return; // the named camera is held by another instance
        }
    }
}

void CaptureControl::SetExposure()
{
    if (settings.exposureMode == ExposureMode::Camera) {
        return; // the camera's own settings, untouched and unread
    }
    WriteExposure(*SP_ACCESS(camera), settings);
    const ExposureReadback readback = ReadExposure(*SP_ACCESS(camera));
    CaptureInfo shown = Info();
    shown.exposureTime = readback.exposureTime;
    shown.gain = readback.gain;
    SetInfo(std::move(shown));
}

bool CaptureControl::Follow(const CaptureSettings& wanted)
{
    const CaptureSettings previous = settings;
    settings = wanted;
    if (!capturing) {
        return false; // the next start takes them
    }
    if (wanted.NeedsRestart(previous)) {
        capturing = false;
        Teardown();
        return true;
    }
    if (wanted.ExposureDiffers(previous)) {
        // A write the camera refuses is tried again at the next start only.
        SetExposure();
        if (wanted.exposureMode == ExposureMode::Camera) {
            CaptureInfo shown = Info();
            shown.exposureTime.clear();
            shown.gain.clear();
            SetInfo(std::move(shown));
        }
    }
    return false;
}

const char* CaptureControl::SetPixelFormat()
{
    FeaturePtr format;
    if (SP_ACCESS(camera)->GetFeatureByName(kFeaturePixelFormat, format) != VmbErrorSuccess
        || SP_ISNULL(format)) {
        return ""; // the camera keeps the format it has
    }
    const auto set
        = [&](const char* name) { return SP_ACCESS(format)->SetValue(name) == VmbErrorSuccess; };
    const auto setBayer = [&]() -> const char* {
        for (const char* bayer : kPixelFormatsBayer) {
            if (set(bayer)) {
                status::Write(status::kSetPixelFormat, bayer);
                return bayer;
            }
        }
        return nullptr;
    };
    if (settings.format == FormatChoice::Bayer) {
        if (const char* bayer = setBayer()) {
            pixelType = kPixelTypeRGBA8;
            return bayer;
        }
    }
    if (settings.format != FormatChoice::Mono) {
        for (const char* colour : {kPixelFormatRgb, kPixelFormatRgbPfnc}) {
            if (set(colour)) {
                pixelType = kPixelTypeRGBA8;
                return colour;
            }
        }
        if (settings.format == FormatChoice::Auto) {
            if (const char* bayer = setBayer()) {
                pixelType = kPixelTypeRGBA8;
                return bayer;
            }
        }
    }
    set(kPixelFormatMono);
    pixelType = kPixelTypeR8;
    status::Write(status::kSetPixelFormatMono8);
    return kPixelFormatMono;
}

void CaptureControl::StopCapture()
{
    std::lock_guard<std::mutex> lock(captureLock);
    capturing = false;
    Teardown();
}

void CaptureControl::Teardown() noexcept
{
    if (cameraOpen) {
        try {
            // The stop of continuous acquisition runs "AcquisitionStop" on the
            // device; closing alone would leave it streaming. Either may fail
            // on a device that has gone; the camera is let go all the same.
            SP_ACCESS(camera)->StopContinuousImageAcquisition();
            status::Write(status::kEndCapture);
            SP_ACCESS(camera)->Close();
            status::Write(status::kClosedCamera);
        } catch (...) {
        }
    }
    LetGo();
}

void CaptureControl::LetGo() noexcept
{
    cameraOpen = false;
    if (!SP_ISNULL(camera)) {
        SP_RESET(camera);
        CameraClaims::Release(cameraId);
        cameraId.clear();
    }
    if (!SP_ISNULL(observer)) {
        // The camera API no longer calls it: its held frame, which holds the
        // observer in turn, is let go.
        SP_ACCESS(observer)->ReleaseFrames();
        SP_RESET(observer);
    }
    try {
        SP_ACCESS(cameraList)->Watch(camera, cameraId);
        SetInfo(CaptureInfo());
    } catch (...) {
    }
}

void CaptureControl::SetInfo(CaptureInfo captureInfo)
{
    std::lock_guard<std::mutex> lock(infoLock);
    shownInfo = std::move(captureInfo);
}

CaptureInfo CaptureControl::Info() const
{
    std::lock_guard<std::mutex> lock(infoLock);
    return shownInfo;
}

} // namespace kestrik
