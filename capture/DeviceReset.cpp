// The device reset behind the "Reset" pulse, on a worker of the session's
// own, so that the host's thread never waits for the camera.

#include "CaptureSession.h"
#include "StatusLines.h"

namespace kestrik {

using vmb::FeaturePtr;

void CaptureSession::Reset()
{
    MutexLock lock(captureLock);
    // One reset at a time: a pulse that comes while one runs is ignored.
    if (ended || !capturing || resetting) {
        return;
    }
    JoinResetWorker();
    resetting = true;
    resetCancelled = false;
    try {
        resetInterruption = std::make_shared<Interruption>();
        resetWorker = std::thread([this] { RunReset(); });
    } catch (...) {
        // No worker (out of memory or threads): no reset, capture goes on.
        resetting = false;
    }
}

void CaptureSession::JoinResetWorker()
{
    // A worker clears resetting as its last step under captureLock and
    // takes it no more: joining it here cannot wait for this lock.
    if (resetWorker.joinable()) {
        resetWorker.join();
    }
}

void CaptureSession::CancelReset()
{
    if (!resetting) {
        return;
    }
    resetCancelled = true;
    if (resetInterruption) {
        resetInterruption->Interrupt();
    }
}

void CaptureSession::RunReset()
{
    try {
        ResetSteps();
    } catch (...) {
        // Out of memory or a failure inside the camera API: capture ends as
        // after a failed restart, and the cooks retry while "Active" is on.
        MutexLock lock(captureLock);
        if (resetting) {
            capturing = false;
            Teardown();
            resetting = false;
        }
    }
}

void CaptureSession::ResetSteps()
{
    std::shared_ptr<Interruption> interruption;
    FeaturePtr command;
    {
        MutexLock lock(captureLock);
        interruption = resetInterruption;
        if (resetCancelled || !capturing) {
            resetting = false;
            return;
        }
        const VmbErrorType found
            = SP_ACCESS(camera)->GetFeatureByName(kFeatureDeviceReset, command);
        if (found != VmbErrorSuccess || SP_ISNULL(command)) {
            // Capture still runs; the next cooks deliver again. A frame kept
            // meanwhile could not be taken by a node that takes its frames
            // on a thread of its own: that thread is told it is there.
            resetting = false;
            if (frameSignal) {
                frameSignal->Notify();
            }
            statusLog.Raise(StatusLog::Problem::Reset, status::kResetDevice, found);
            return;
        }
        SP_ACCESS(command)->RunCommand();
        statusLog.Write(status::kResettingDevice);
        statusLog.Resolve(StatusLog::Problem::Reset);
    }

    // Asked at least once, then again after each pause until done or the
    // time limit passes. captureLock is held for each question only, so
    // that cooks on other threads return at once meanwhile.
    const ResetTiming::TimePoint deadline = resetTiming.Now() + kResetCommandTimeout;
    bool done = false;
    for (;;) {
        {
            MutexLock lock(captureLock);
            if (resetCancelled) {
                resetting = false; // whoever cancelled stopped capture
                return;
            }
            bool isDone = false;
            done = SP_ACCESS(command)->IsCommandDone(isDone) == VmbErrorSuccess && isDone;
        }
        if (done || resetTiming.Now() >= deadline) {
            break;
        }
        resetTiming.Pause(kResetPollInterval, *interruption);
    }

    {
        MutexLock lock(captureLock);
        if (resetCancelled) {
            resetting = false;
            return;
        }
        if (done) {
            statusLog.Write(status::kResetDone);
        } else {
            statusLog.Raise(StatusLog::Problem::Capture, status::kResetTimedOut);
        }
        capturing = false;
        // The claim stays while the device reboots: no other node takes the
        // camera meanwhile.
        Teardown(Claim::Keep);
        SP_RESET(command); // a feature of the camera just closed
    }

    resetTiming.Pause(kResetWait, *interruption);

    MutexLock lock(captureLock);
    // Whether or not the device is back: when it is not, capture stays
    // stopped and the cooks retry the start while "Active" is on.
    if (!resetCancelled && active) {
        StartCapture();
    }
    resetting = false;
}

} // namespace kestrik
