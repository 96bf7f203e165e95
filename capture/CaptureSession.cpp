#include "CaptureSession.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "ApiLibrary.h"
#include "ApiNames.h"
#include "ApiUsers.h"
#include "CameraClaims.h"
#include "CameraModules.h"
#include "CameraSetup.h"
#include "Exposure.h"
#include "FrameRate.h"
#include "ImageRegion.h"
#include "ResultNames.h"
#include "StatusLines.h"
#include "Transport.h"
#include "Trigger.h"
#include "WhiteBalance.h"

namespace kestrik {

using vmb::CameraPtr;
using vmb::CameraPtrVector;
using vmb::FeaturePtr;
using vmb::IFrameObserverPtr;

namespace {

// A refused open's result, what it means where the node can tell, and that
// the camera is open elsewhere where the result says so: "-6, access refused
// (the camera is open in another program)".
std::string OpenRefusal(VmbErrorType result)
{
    std::string text = ResultText(result);
    if (ApiNames::OpenElsewhere(result)) {
        text += " (the camera is open in another program)";
    }
    return text;
}

} // namespace

CaptureSession::CaptureSession(ResetTiming& timing, std::shared_ptr<FrameSignal> signal)
    : frameCounts(std::make_shared<FrameCounts>())
    , frameSignal(std::move(signal))
    , cameraList(new CameraListObserver())
    , resetTiming(timing)
    , statusLog(timing)
{ }

CaptureSession::~CaptureSession() { End(); }

bool CaptureSession::Begin()
{
    MutexLock lock(captureLock);
    std::string failure;
    try {
        if (!ApiLibrary::Load(failure)) {
            MutexLock infoHeld(infoLock);
            startupFailure = failure;
            return false;
        }
        system = &CameraSystem::GetInstance();
        const VmbErrorType started = ApiUsers::Join(*system);
        apiStarted = started == VmbErrorSuccess;
        if (apiStarted) {
            // Without the reports (a camera API that has none to give) a
            // camera that leaves is noticed only by "Active" off and on.
            cameraListRegistered
                = system->RegisterCameraListObserver(cameraList) == VmbErrorSuccess;
        } else {
            failure = ApiUsers::StartupFailure(started);
        }
    } catch (...) {
        // As a failed start-up, unless the API started: it is left at End.
        if (!apiStarted) {
            failure = "the camera API did not start";
        }
    }
    if (!apiStarted) {
        MutexLock infoHeld(infoLock);
        startupFailure = failure;
    }
    return apiStarted;
}

void CaptureSession::End()
{
    std::thread worker;
    {
        MutexLock lock(captureLock);
        if (ended) {
            return;
        }
        ended = true;
        CancelReset();
        worker = std::move(resetWorker);
    }
    // The worker stops at its next step: within a poll's pause, or at once
    // in its wait.
    if (worker.joinable()) {
        worker.join();
    }
    MutexLock lock(captureLock);
    capturing = false;
    Teardown();
    if (!apiStarted) {
        return;
    }
    try {
        if (cameraListRegistered) {
            // Waits for a report in progress; none comes afterwards.
            system->UnregisterCameraListObserver(cameraList);
            cameraListRegistered = false;
        }
    } catch (...) {
    }
    try {
        ApiUsers::Leave(*system);
    } catch (...) {
    }
    apiStarted = false;
}

void CaptureSession::Start()
{
    MutexLock lock(captureLock);
    if (ended || resetting) {
        return;
    }
    StartCapture();
}

void CaptureSession::Stop()
{
    MutexLock lock(captureLock);
    CancelReset();
    capturing = false;
    Teardown();
}

bool CaptureSession::Follow(const CaptureSettings& wanted, bool activeNow)
{
    MutexLock lock(captureLock);
    if (ended) {
        return false;
    }
    RefreshCameraList();
    const bool arrivedOrLeft = SP_ACCESS(cameraList)->TakeArrivedOrLeft();
    const bool cameraChanged = wanted.camera != settings.camera;
    if (!activeNow || cameraChanged) {
        // The claim kept across a reset is the node's only while it still
        // wants that camera.
        ReleaseKeptClaim();
    }
    if (!activeNow || cameraChanged || wanted.format != settings.format || arrivedOrLeft) {
        // Another format or camera, or a camera that came or went, is worth
        // a try; so is "Active" off and on.
        formatRefused = false;
    }
    if (wanted.format != settings.format) {
        refusedFormat.clear(); // what they refused is no longer asked for
    }
    if (!activeNow) {
        statusLog.ResolveAll(); // nothing is asked of the camera
    }
    active = activeNow;
    if (wanted.Differs(settings)) {
        settings = wanted;
    }
    const bool restart = settings.NeedsRestart(applied);
    if (resetting) {
        // The cooks show the last picture meanwhile; only "Active" off or
        // another camera or format ends the reset. What else changed is
        // written once capture goes on (applied is left as it was).
        if (!active || restart) {
            CancelReset();
            capturing = false;
            Teardown(active && !cameraChanged ? Claim::Keep : Claim::Release);
        }
        return false;
    }
    if (capturing) {
        // Another camera or format: started on a following cook. A camera
        // reported gone is let go; while "Active" is on, the next cooks look
        // for it again.
        if (!active || restart || CameraGone()) {
            capturing = false;
            Teardown();
            return false;
        }
        if (FramesStalled()) {
            capturing = false;
            if (!CameraListed()) {
                Teardown();
                return false;
            }
            statusLog.Raise(StatusLog::Problem::Frames, status::kFramesStopped);
            Teardown(Claim::Keep);
            StartCapture();
            return capturing;
        }
        // What differs from what the running capture was given, whenever it
        // changed (a cook during a reset that ended without a restart
        // included).
        const bool exposureChanged = settings.ExposureDiffers(applied);
        const bool frameRateChanged = settings.FrameRateDiffers(applied);
        const bool bandwidthChanged = settings.BandwidthDiffers(applied);
        const bool triggerChanged = settings.TriggerDiffers(applied);
        const bool whiteBalanceChanged = settings.whiteBalance != applied.whiteBalance;
        const bool newestChanged = settings.newestFrame != applied.newestFrame;
        std::optional<FeatureTable> featuresBefore;
        if (settings.features != applied.features) {
            featuresBefore = std::move(applied.features);
        }
        applied = settings;
        // A write the camera refuses is tried again at the next start only,
        // with no line.
        if (exposureChanged) {
            SetExposure();
        }
        bool readBack = false;
        if (frameRateChanged) {
            if (WriteFrameRate(*SP_ACCESS(camera), settings) != VmbErrorSuccess) {
                // Refused while streaming: a restart writes it before the
                // acquisition starts.
                capturing = false;
                Teardown();
                return false;
            }
            readBack = true;
        }
        if (triggerChanged) {
            if (WriteTrigger(*SP_ACCESS(camera), settings) != VmbErrorSuccess) {
                capturing = false; // refused while streaming: written at the restart
                Teardown();
                return false;
            }
            readBack = true;
        }
        if (whiteBalanceChanged) {
            WriteWhiteBalance(*SP_ACCESS(camera), settings);
            readBack = true;
        }
        if (bandwidthChanged) {
            WriteBandwidth(*SP_ACCESS(camera), settings);
            readBack = true;
        }
        if (featuresBefore) {
            if (WriteFeatureTable(&*featuresBefore)) {
                capturing = false; // locked while streaming: written at the restart
                Teardown();
                return false;
            }
            readBack = true;
        } else {
            RefreshFeatureReads();
        }
        if (readBack) {
            ReadBackImageAndTiming();
        }
        if (readBack || exposureChanged) {
            WatchFrames(); // a trigger, frame rate or exposure of its own
        }
        if (newestChanged) {
            SP_ACCESS(observer)->SetNewest(settings.newestFrame);
        }
        return true;
    }
    if (active && !formatRefused) {
        StartCapture();
    }
    if (!capturing && active) {
        ShowFeatureTable();
    }
    return capturing;
}

bool CaptureSession::Deliver(const HostImage& destination)
{
    MutexLock lock(captureLock);
    if (!capturing || resetting || SP_ISNULL(observer)) {
        return false;
    }
    return SP_ACCESS(observer)->DeliverFrame(destination);
}

DeliverySource CaptureSession::Source()
{
    MutexLock lock(captureLock);
    if (!capturing || resetting) {
        return DeliverySource{{}, captureNumber};
    }
    return DeliverySource{observer, captureNumber};
}

void CaptureSession::Shown(const DeliveredFrame& frame)
{
    RecordShown(*frameCounts, frame, std::chrono::steady_clock::now());
}

void CaptureSession::Dropped() { frameCounts->dropped.fetch_add(1, std::memory_order_relaxed); }

bool CaptureSession::Capturing()
{
    MutexLock lock(captureLock);
    return capturing;
}

bool CaptureSession::Resetting()
{
    MutexLock lock(captureLock);
    return resetting;
}

vmb::shared_ptr<FrameObserver> CaptureSession::Observer()
{
    MutexLock lock(captureLock);
    return observer;
}

bool CaptureSession::CameraGone()
{
    if (!SP_ACCESS(cameraList)->TakeGone() || SP_ISNULL(camera)) {
        return false;
    }
    CameraPtrVector cameras;
    if (system->GetCameras(cameras) != VmbErrorSuccess) {
        return true; // cannot tell: let it go, and look for it again
    }
    for (const CameraPtr& listed : cameras) {
        if (SP_ACCESS(listed) == SP_ACCESS(camera)) {
            return false;
        }
    }
    return true;
}

void CaptureSession::WatchFrames()
{
    const CaptureInfo shown = Info();
    frameWatch.Start(FramesReceived(*frameCounts), resetTiming.Now(), shown.trigger,
        shown.frameRate, shown.exposureTime);
}

bool CaptureSession::FramesStalled()
{
    const bool stalled = frameWatch.Stalled(FramesReceived(*frameCounts), resetTiming.Now());
    if (frameWatch.TakeArrived()) {
        statusLog.Resolve(StatusLog::Problem::Frames);
    }
    return stalled;
}

bool CaptureSession::CameraListed()
{
    CameraPtrVector cameras;
    if (SP_ISNULL(camera) || system->GetCameras(cameras) != VmbErrorSuccess) {
        return false;
    }
    for (const CameraPtr& listed : cameras) {
        if (SP_ACCESS(listed) == SP_ACCESS(camera)) {
            return true;
        }
    }
    return false;
}

void CaptureSession::StartCapture()
{
    if (capturing) {
        return;
    }
    // Until TakeCamera says otherwise: a claim kept across the reset stays.
    failedStartClaim = keptClaim.empty() ? Claim::Release : Claim::Keep;
    try {
        StartSteps();
    } catch (...) {
        Teardown(failedStartClaim);
        capturing = false;
    }
}

void CaptureSession::StartSteps()
{
    if (!apiStarted) {
        statusLog.Write(status::kNoVimba);
        return;
    }

    CameraPtrVector cameras;
    const bool listed = system->GetCameras(cameras) == VmbErrorSuccess;
    if (listed) {
        TakeCamera(cameras);
        ShowCameraList(cameras);
    }
    if (!listed || SP_ISNULL(camera)) {
        statusLog.Raise(StatusLog::Problem::Capture, status::kCannotFindCameras);
        return;
    }

    const VmbErrorType opened = SP_ACCESS(camera)->Open(VmbAccessModeFull);
    if (opened != VmbErrorSuccess) {
        // Refused (the camera open in another program, say): not opened, so
        // nothing to stop or close; the cooks try again while "Active" is on.
        statusLog.Raise(
            StatusLog::Problem::Capture, status::kCannotOpenCamera, OpenRefusal(opened).c_str());
        LetGo(failedStartClaim);
        ShowCameraList(cameras); // no longer this node's, unless its claim is kept
        return;
    }
    cameraOpen = true;
    statusLog.Write(status::kCameraFound);
    statusLog.Resolve(StatusLog::Problem::Capture);
    statusLog.Resolve(StatusLog::Problem::Reset);

    // What the user set up on the camera first, then the node's own
    // controls, each only where the node is asked for it.
    LoadCameraSetup();
    // The largest packet the link carries, where the camera negotiates it.
    AdjustPacketSize(*SP_ACCESS(camera), resetTiming);
    const char* const format = SetPixelFormat();
    if (format == nullptr) {
        // Frames of a format the node did not set could not be shown: the
        // camera is let go, and passed over while another free camera is
        // there to try; with none, no start until the format asked for
        // changes or "Active" goes off and on.
        statusLog.Raise(StatusLog::Problem::Capture, status::kCannotSetPixelFormat);
        refusedFormat.insert(cameraId);
        formatRefused = !OtherCameraToTry(cameras);
        SP_ACCESS(camera)->Close();
        LetGo();
        return;
    }
    SetImageAndTiming();
    SetExposure();
    WriteWhiteBalance(*SP_ACCESS(camera), settings);
    WriteTrigger(*SP_ACCESS(camera), settings);
    WriteBandwidth(*SP_ACCESS(camera), settings);
    WriteFeatureTable(nullptr);
    ReadBackImageAndTiming();
    tickFrequency = kestrik::TickFrequency(*SP_ACCESS(camera));

    // Room for every frame the start announces, which may be more than
    // asked for.
    observer = vmb::shared_ptr<FrameObserver>(new FrameObserver(camera, frameCounts, frameSignal,
        static_cast<std::size_t>(FramesAnnounced(*SP_ACCESS(camera), kFrameCount))));
    SP_ACCESS(observer)->SetNewest(settings.newestFrame);
    const IFrameObserverPtr observerPtr(observer);
    if (SP_ACCESS(camera)->StartContinuousImageAcquisition(kFrameCount, observerPtr)
        != VmbErrorSuccess) {
        // The camera API undid the start: the camera is closed, quietly, and
        // let go, and the next start begins again from discovery.
        SP_ACCESS(camera)->Close();
        LetGo(failedStartClaim);
        return;
    }

    capturing = true;
    refusedFormat.erase(cameraId);
    ++captureNumber;
    applied = settings;
    CaptureInfo shown = Info();
    shown.cameraId = cameraId;
    shown.pixelFormat = format;
    SP_ACCESS(camera)->GetSerialNumber(shown.serialNumber);
    SetInfo(std::move(shown));
    WatchFrames();
}

void CaptureSession::TakeCamera(const CameraPtrVector& cameras)
{
    if (!keptClaim.empty()) {
        // After the node's own reset: the camera it kept its claim on, once
        // it is listed again.
        for (const CameraPtr& listed : cameras) {
            std::string id;
            if (!SP_ISNULL(listed) && SP_ACCESS(listed)->GetID(id) == VmbErrorSuccess
                && id == keptClaim) {
                camera = listed;
                cameraId = std::move(keptClaim);
                keptClaim.clear();
                failedStartClaim = Claim::Keep;
                SP_ACCESS(cameraList)->Watch(camera, cameraId);
                return;
            }
        }
        if (!settings.camera.empty()) {
            return; // the named camera is waited for
        }
        // Gone once the reset's wait is over: as at creation, the first free
        // camera; the claim stays kept until one is taken, in case it comes
        // back first.
    }
    // A camera another instance holds is never opened here: opening or
    // closing the shared camera object would act on that instance's capture.
    // With "Camera" empty, the cameras that refused the format come last.
    const bool named = !settings.camera.empty();
    for (const bool refusedToo : {false, true}) {
        for (const CameraPtr& listed : cameras) {
            std::string id;
            if (SP_ISNULL(listed) || SP_ACCESS(listed)->GetID(id) != VmbErrorSuccess) {
                continue;
            }
            if (named && id != settings.camera) {
                std::string serial;
                if (SP_ACCESS(listed)->GetSerialNumber(serial) != VmbErrorSuccess
                    || serial != settings.camera) {
                    continue;
                }
            }
            if (!named && (refusedFormat.count(id) != 0) != refusedToo) {
                continue;
            }
            if (CameraClaims::Claim(id)) {
                ReleaseKeptClaim(); // another camera in its place
                cameraId = std::move(id);
                camera = listed;
                failedStartClaim = Claim::Release;
                // Watched from before it is opened, so that no report of its
                // leaving is missed.
                SP_ACCESS(cameraList)->Watch(camera, cameraId);
                return;
            }
            if (named) {
                return; // the named camera is held by another instance
            }
        }
        if (named || refusedFormat.empty()) {
            return;
        }
    }
}

bool CaptureSession::OtherCameraToTry(const CameraPtrVector& cameras)
{
    if (!settings.camera.empty()) {
        return false;
    }
    for (const CameraPtr& listed : cameras) {
        std::string id;
        if (!SP_ISNULL(listed) && SP_ACCESS(listed)->GetID(id) == VmbErrorSuccess
            && refusedFormat.count(id) == 0 && !CameraClaims::Held(id)) {
            return true;
        }
    }
    return false;
}

void CaptureSession::LoadCameraSetup()
{
    vmb::Camera& held = *SP_ACCESS(camera);
    CaptureInfo shown = Info();
    shown.userSet.clear();
    shown.settingsFile.clear();
    if (const char* set = UserSetName(settings.userSet)) {
        if (LoadUserSet(held, settings.userSet, resetTiming)) {
            shown.userSet = set;
            statusLog.Resolve(StatusLog::Problem::UserSet);
        } else {
            statusLog.Raise(StatusLog::Problem::UserSet, status::kCannotLoadUserSet, set);
        }
    } else {
        statusLog.Resolve(StatusLog::Problem::UserSet);
    }
    if (!settings.settingsFile.empty()) {
        const VmbErrorType loaded = LoadSettingsFile(held, settings.settingsFile);
        if (loaded == VmbErrorSuccess) {
            shown.settingsFile = "loaded";
            statusLog.Resolve(StatusLog::Problem::SettingsFile);
        } else {
            shown.settingsFile = std::to_string(loaded);
            statusLog.Raise(
                StatusLog::Problem::SettingsFile, status::kCannotLoadCameraSettings, loaded);
        }
    } else {
        statusLog.Resolve(StatusLog::Problem::SettingsFile);
    }
    SetInfo(std::move(shown));
}

void CaptureSession::SetImageAndTiming()
{
    // Binning changes the region's limits; the frame rate's range depends
    // on the region.
    WriteBinning(*SP_ACCESS(camera), settings);
    WriteRegion(*SP_ACCESS(camera), settings);
    WriteFrameRate(*SP_ACCESS(camera), settings);
}

void CaptureSession::ReadBackImageAndTiming()
{
    vmb::Camera& held = *SP_ACCESS(camera);
    const RegionReadback region = ReadRegion(held);
    CaptureInfo shown = Info();
    shown.width = region.width;
    shown.height = region.height;
    shown.offsetX = region.offsetX;
    shown.offsetY = region.offsetY;
    shown.binning = region.binning;
    shown.frameRate = ReadFrameRate(held);
    shown.packetSize = ReadPacketSize(held);
    shown.bandwidth = ReadBandwidth(held);
    shown.trigger = ReadTrigger(held);
    shown.whiteBalance = ReadWhiteBalance(held);
    SetInfo(std::move(shown));

    // The size of the frames to come, as the camera reads it back.
    const auto size = [](const std::string& text) -> int32_t {
        if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos) {
            return 0;
        }
        return static_cast<int32_t>(std::stol(text));
    };
    const int32_t width = size(region.width);
    const int32_t height = size(region.height);
    const bool sized = width > 0 && height > 0;
    outputWidth = sized ? width : kDefaultOutputWidth;
    outputHeight = sized ? height : kDefaultOutputHeight;
}

void CaptureSession::SetExposure()
{
    CaptureInfo shown = Info();
    if (settings.exposureMode == ExposureMode::Camera) {
        // The camera's own settings, untouched and unread.
        shown.exposureTime.clear();
        shown.gain.clear();
    } else {
        WriteExposure(*SP_ACCESS(camera), settings);
        const ExposureReadback readback = ReadExposure(*SP_ACCESS(camera));
        shown.exposureTime = readback.exposureTime;
        shown.gain = readback.gain;
    }
    SetInfo(std::move(shown));
}

const char* CaptureSession::SetPixelFormat()
{
    FeaturePtr format;
    if (SP_ACCESS(camera)->GetFeatureByName(kFeaturePixelFormat, format) != VmbErrorSuccess
        || SP_ISNULL(format)) {
        return nullptr;
    }
    if (settings.format == FormatChoice::Camera) {
        if (const char* kept = KeepPixelFormat(format)) {
            return kept;
        }
    }
    const auto set
        = [&](const char* name) { return SP_ACCESS(format)->SetValue(name) == VmbErrorSuccess; };
    const auto setBayer = [&]() -> const char* {
        for (const char* bayer : kPixelFormatsBayer) {
            if (set(bayer)) {
                statusLog.Write(status::kSetPixelFormat, bayer);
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
    if (settings.format == FormatChoice::Mono16) {
        for (const char* grey : kPixelFormatsMono16) {
            if (set(grey)) {
                statusLog.Write(status::kSetPixelFormat, grey);
                pixelType = kPixelTypeR16;
                return grey;
            }
        }
    }
    if (settings.format != FormatChoice::Mono && settings.format != FormatChoice::Mono16) {
        for (const char* colour : {kPixelFormatRgb, kPixelFormatRgbPfnc}) {
            if (set(colour)) {
                pixelType = kPixelTypeRGBA8;
                return colour;
            }
        }
        if (settings.format == FormatChoice::Auto || settings.format == FormatChoice::Camera) {
            if (const char* bayer = setBayer()) {
                pixelType = kPixelTypeRGBA8;
                return bayer;
            }
        }
    }
    if (!set(kPixelFormatMono)) {
        return nullptr;
    }
    pixelType = kPixelTypeR8;
    statusLog.Write(status::kSetPixelFormatMono8);
    return kPixelFormatMono;
}

const char* CaptureSession::KeepPixelFormat(const FeaturePtr& format)
{
    std::string current;
    if (SP_ACCESS(format)->GetValue(current) != VmbErrorSuccess) {
        return nullptr;
    }
    for (const char* colour : {kPixelFormatRgb, kPixelFormatRgbPfnc}) {
        if (current == colour) {
            pixelType = kPixelTypeRGBA8;
            return colour;
        }
    }
    for (const char* bayer : kPixelFormatsBayer) {
        if (current == bayer) {
            statusLog.Write(status::kSetPixelFormat, bayer);
            pixelType = kPixelTypeRGBA8;
            return bayer;
        }
    }
    for (const char* grey : kPixelFormatsMono16) {
        if (current == grey) {
            statusLog.Write(status::kSetPixelFormat, grey);
            pixelType = kPixelTypeR16;
            return grey;
        }
    }
    if (current == kPixelFormatMono) {
        statusLog.Write(status::kSetPixelFormatMono8);
        pixelType = kPixelTypeR8;
        return kPixelFormatMono;
    }
    return nullptr;
}

void CaptureSession::SoftTrigger()
{
    MutexLock lock(captureLock);
    if (!capturing || resetting || settings.trigger != TriggerChoice::Software) {
        return;
    }
    FireSoftwareTrigger(*SP_ACCESS(camera));
}

void CaptureSession::Teardown(Claim claim) noexcept
{
    if (cameraOpen) {
        // The stop of continuous acquisition runs "AcquisitionStop" on the
        // device; closing alone would leave it streaming. Either may fail
        // on a device that has gone, or throw; the camera is closed and let
        // go all the same.
        try {
            SP_ACCESS(camera)->StopContinuousImageAcquisition();
        } catch (...) {
        }
        try {
            statusLog.Write(status::kEndCapture);
            SP_ACCESS(camera)->Close();
            statusLog.Write(status::kClosedCamera);
        } catch (...) {
        }
    }
    LetGo(claim);
}

void CaptureSession::LetGo(Claim claim) noexcept
{
    cameraOpen = false;
    outputWidth = kDefaultOutputWidth;
    outputHeight = kDefaultOutputHeight;
    if (!SP_ISNULL(camera)) {
        SP_RESET(camera);
        if (claim == Claim::Keep) {
            keptClaim = std::move(cameraId);
        } else {
            CameraClaims::Release(cameraId);
        }
        cameraId.clear();
    }
    if (claim == Claim::Release) {
        ReleaseKeptClaim();
    }
    if (!SP_ISNULL(observer)) {
        // The camera API no longer calls it: its held frame, which holds the
        // observer in turn, is let go.
        SP_ACCESS(observer)->ReleaseFrames();
        SP_RESET(observer);
    }
    try {
        SP_ACCESS(cameraList)->Watch(camera, cameraId);
        CaptureInfo none;
        const CaptureInfo was = Info();
        none.cameras = was.cameras; // shown again once the claim's change is seen
        for (const auto& row : was.features) {
            none.features.emplace_back(row.first, std::string()); // unread
        }
        SetInfo(std::move(none));
    } catch (...) {
    }
}

void CaptureSession::ReleaseKeptClaim() noexcept
{
    if (!keptClaim.empty()) {
        CameraClaims::Release(keptClaim);
        keptClaim.clear();
    }
}

void CaptureSession::RefreshCameraList()
{
    const bool listChanged = SP_ACCESS(cameraList)->TakeListChanged();
    if (!apiStarted || (!listChanged && CameraClaims::Changes() == claimsSeen)) {
        return;
    }
    CameraPtrVector cameras;
    if (system->GetCameras(cameras) != VmbErrorSuccess) {
        cameras.clear();
    }
    ShowCameraList(cameras);
}

void CaptureSession::ShowCameraList(const CameraPtrVector& cameras)
{
    claimsSeen = CameraClaims::Changes();
    std::vector<std::pair<std::string, std::string>> rows;
    for (const CameraPtr& listed : cameras) {
        std::string id;
        if (SP_ISNULL(listed) || SP_ACCESS(listed)->GetID(id) != VmbErrorSuccess) {
            continue;
        }
        std::string serial;
        std::string model;
        SP_ACCESS(listed)->GetSerialNumber(serial);
        SP_ACCESS(listed)->GetModel(model);
        const bool mine = (!SP_ISNULL(camera) && id == cameraId) || id == keptClaim;
        const char* state = mine ? "this node" : CameraClaims::Held(id) ? "another node" : "free";
        rows.emplace_back("camera:" + id, serial + ", " + model + ", " + state);
    }
    MutexLock lock(infoLock);
    shownInfo.cameras = std::move(rows);
}

void CaptureSession::SetInfo(CaptureInfo captureInfo)
{
    MutexLock lock(infoLock);
    shownInfo = std::move(captureInfo);
}

std::string CaptureSession::StartupFailure() const
{
    MutexLock lock(infoLock);
    return startupFailure;
}

CaptureInfo CaptureSession::Info() const
{
    MutexLock lock(infoLock);
    return shownInfo;
}

std::vector<std::pair<std::string, std::string>> CaptureSession::Cameras() const
{
    MutexLock lock(infoLock);
    return shownInfo.cameras;
}

} // namespace kestrik
