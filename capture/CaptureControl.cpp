#include "CaptureControl.h"

#include "PixelCopy.h"
#include "StatusLines.h"

namespace kestrik {

using AVT::VmbAPI::CameraPtrVector;
using AVT::VmbAPI::FeaturePtr;
using AVT::VmbAPI::IFrameObserverPtr;

CaptureControl::CaptureControl(ResetTiming& timing)
    : system(AVT::VmbAPI::VimbaSystem::GetInstance())
    , resetTiming(timing)
{ }

CaptureControl::~CaptureControl() { SP_RESET(camera); }

void CaptureControl::StartCapture()
{
    if (!apiStarted) {
        status::Write(status::kNoVimba);
        capturing = false;
        return;
    }

    CameraPtrVector cameras;
    if (system.GetCameras(cameras) != VmbErrorSuccess || cameras.empty()) {
        status::Write(status::kCannotFindCameras);
        capturing = false;
        return;
    }
    camera = cameras.front();
    status::Write(status::kCameraFound);

    if (SP_ACCESS(camera)->Open(VmbAccessModeFull) != VmbErrorSuccess) {
        // Not ours to stop or close: it may be open in another instance.
        SP_RESET(camera);
        capturing = false;
        return;
    }

    // Capture is stopped, so no observer is referred to: every running period
    // gets a new one. From here on it is owned by pointers of the camera API.
    observer = new FrameObserver(camera);
    IFrameObserverPtr observerPtr;
    SP_SET(observerPtr, observer);

    // The announced pixel type follows the format this start sets, so that a
    // colour camera found after a "Mono8" one is not shown as grey bytes.
    FeaturePtr format;
    if (SP_ACCESS(camera)->GetFeatureByName(kFeaturePixelFormat, format) == VmbErrorSuccess
        && !SP_ISNULL(format)) {
        if (SP_ACCESS(format)->SetValue(kPixelFormatRgb) == VmbErrorSuccess) {
            pixelType = kPixelTypeRGBA8;
        } else {
            SP_ACCESS(format)->SetValue(kPixelFormatMono);
            pixelType = kPixelTypeR8;
            status::Write(status::kSetPixelFormatMono8);
        }
    }

    const VmbErrorType started
        = SP_ACCESS(camera)->StartContinuousImageAcquisition(kFrameCount, observerPtr);
    SP_RESET(observerPtr);
    if (started != VmbErrorSuccess) {
        // The camera API did not keep the observer: it is gone with our pointer.
        observer = nullptr;
        SP_ACCESS(camera)->Close();
        SP_RESET(camera);
        capturing = false;
        return;
    }

    capturing = true;
    resetting = false;
}

void CaptureControl::StopCapture()
{
    std::lock_guard<std::mutex> lock(captureLock);
    capturing = false;
    if (!SP_ISNULL(camera)) {
        SP_ACCESS(camera)->EndCapture();
        status::Write(status::kEndCapture);
        SP_ACCESS(camera)->FlushQueue();
        SP_ACCESS(camera)->RevokeAllFrames();
        SP_ACCESS(camera)->Close();
        status::Write(status::kClosedCamera);
        // Closed: the next stop leaves it alone, whoever opens it next.
        SP_RESET(camera);
    }
    observer = nullptr;
}

} // namespace kestrik
