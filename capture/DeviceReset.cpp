// The device reset behind the "Reset" pulse.

#include "CaptureControl.h"
#include "StatusLines.h"

namespace kestrik {

using AVT::VmbAPI::FeaturePtr;

void CaptureControl::ResetDevice()
{
    try {
        ResetSteps();
    } catch (...) {
        // Out of memory or a failure inside the camera API: capture ends as
        // after a failed restart, and the cooks retry while "Active" is on.
        std::lock_guard<std::mutex> lock(captureLock);
        if (resetting) {
            capturing = false;
            Teardown();
            resetting = false;
        }
    }
}

void CaptureControl::ResetSteps()
{
    {
        std::unique_lock<std::mutex> lock(captureLock);
        // One reset at a time: a pulse that comes while one runs, on another
        // host thread, is ignored.
        if (!capturing || resetting) {
            return;
        }
        resetting = true;

        FeaturePtr command;
        const VmbErrorType found
            = SP_ACCESS(camera)->GetFeatureByName(kFeatureDeviceReset, command);
        if (found != VmbErrorSuccess || SP_ISNULL(command)) {
            // Capture still runs; the next cooks deliver again.
            resetting = false;
            lock.unlock();
            status::Write(status::kResetDevice, found);
            return;
        }

        SP_ACCESS(command)->RunCommand();
        status::Write(status::kResettingDevice);

        // Asked at least once, then again with no pause until done or the
        // time limit passes.
        const ResetTiming::TimePoint deadline = resetTiming.Now() + kResetCommandTimeout;
        bool done = false;
        do {
            bool isDone = false;
            done = SP_ACCESS(command)->IsCommandDone(isDone) == VmbErrorSuccess && isDone;
        } while (!done && resetTiming.Now() < deadline);
        status::Write(done ? status::kResetDone : status::kResetTimedOut);

        // Stopped here, under the same hold as the command, so that no cook
        // or second reset comes between.
        capturing = false;
        Teardown();
    }

    resetTiming.Wait(kResetWait);

    std::lock_guard<std::mutex> lock(captureLock);
    StartCapture();
    // Whether or not the device is back: when it is not, capture stays
    // stopped and the cooks retry the start while "Active" is on.
    resetting = false;
}

} // namespace kestrik
