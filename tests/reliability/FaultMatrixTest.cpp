// Every fault of the simulated runtime at every moment it can strike: the
// status lines it causes, the state it leaves, and whether frames reach the
// host buffer again once it clears, by the cooks alone or by "Active".

#include <functional>
#include <initializer_list>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using sim::CameraSpec;
using sim::FrameFault;
using sim::PixelFormat;
using sim::StepResult;

enum class Moment { AtCreation, WhileRunning, DuringReset, AtDestruction };

// What shows a fault once it is in place.
enum class Reveal {
    Nothing,
    Frame, // a frame arrives and a cook follows
    Restart, // "Active" off, then on
    Reset, // a "Reset" pulse
};

// Where frames stand once the fault has been revealed.
enum class Outcome {
    Any, // not looked at
    Untouched, // the frame never reached the host: the last cook uploaded nothing
};

// What brings frames back once the fault has cleared.
enum class Recovery {
    Flowing, // nothing: the next frames arrive
    ByCooks, // cooks with "Active" on
    ByActive, // "Active" off and on
    Never, // the operator has to be made anew
    NotAsked, // destruction: nothing follows
};

class FaultMatrixTest;

struct Fault {
    const char* name;
    std::function<void(FaultMatrixTest&)> apply;
    std::function<void(FaultMatrixTest&)> clear;
    Reveal reveal;
};

struct Row {
    const Fault* fault;
    Moment moment;
    Lines lines; // from the strike to the end of the reveal
    bool capturing;
    Outcome outcome;
    Recovery recovery;
    std::string name;
};

class FaultMatrixTest : public PluginTest, public ::testing::WithParamInterface<Row> {
public:
    FrameFault stepFault;

    void configure(const std::function<void(CameraSpec&)>& change)
    {
        simulator().configure(0, change);
    }

protected:
    void reveal(Reveal how)
    {
        switch (how) {
        case Reveal::Nothing:
            break;
        case Reveal::Frame:
            simulator().step(0, stepFault);
            cook(1);
            break;
        case Reveal::Restart:
            cook(0);
            cook(1);
            break;
        case Reveal::Reset:
            resetAndWait();
            break;
        }
    }

    void expectFramesFlow()
    {
        ASSERT_TRUE(top_->capturing());
        const uint64_t next = simulator().counts(0).produced;
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook(1);
        EXPECT_EQ(
            showsFrame(next, top_->pixelType() == 3 ? PixelFormat::Mono8 : PixelFormat::Rgb8Packed),
            "");
    }
};

TEST_P(FaultMatrixTest, StrikeAndRecovery)
{
    const Row& row = GetParam();
    const Fault& fault = *row.fault;
    CameraSpec spec = steppedCamera();
    spec.offlineAfterReset = 1000ms;
    simulator().addCamera(spec);
    simulator().setLogFrameCalls(false);

    switch (row.moment) {
    case Moment::AtCreation:
        fault.apply(*this);
        create(); // a fault of starting shows at once
        if (fault.reveal != Reveal::Restart) {
            reveal(fault.reveal);
        }
        break;
    case Moment::WhileRunning:
        create();
        lines();
        fault.apply(*this);
        reveal(fault.reveal);
        break;
    case Moment::DuringReset:
        create();
        lines();
        timing_.onWait = [this, &fault] { fault.apply(*this); };
        resetAndWait();
        timing_.onWait = nullptr;
        if (fault.reveal == Reveal::Frame) {
            reveal(Reveal::Frame);
        }
        break;
    case Moment::AtDestruction:
        create();
        lines();
        fault.apply(*this);
        if (fault.reveal == Reveal::Frame) {
            simulator().step(0, stepFault); // a faulty frame is in hand at the end
        }
        destroy();
        EXPECT_EQ(lines(), row.lines);
        EXPECT_EQ(simulator().startupCount(), 0);
        EXPECT_FALSE(simulator().isOpen(0));
        EXPECT_FALSE(simulator().isAcquiring(0));
        return; // TearDown checks that no frame or observer is left
    }

    EXPECT_EQ(lines(), row.lines);
    EXPECT_EQ(top_->capturing(), row.capturing);
    EXPECT_FALSE(top_->resetting());
    EXPECT_LE(simulator().framesOutside(0), 1);
    switch (row.outcome) {
    case Outcome::Any:
        break;
    case Outcome::Untouched:
        EXPECT_FALSE(cooked_.uploaded);
        break;
    }

    fault.clear(*this);
    switch (row.recovery) {
    case Recovery::Flowing:
        break;
    case Recovery::ByCooks:
        cook(1);
        cook(1);
        break;
    case Recovery::ByActive:
        cook(0);
        cook(1);
        break;
    case Recovery::Never:
        cook(1);
        cook(1);
        EXPECT_FALSE(top_->capturing());
        return;
    case Recovery::NotAsked:
        return;
    }
    expectFramesFlow();
}

// ---- The faults ------------------------------------------------------------

void none(FaultMatrixTest&) { }

const Fault kStartupFails{"StartupFails",
    [](FaultMatrixTest&) { simulator().setStartupResult(VmbErrorNoTL); },
    [](FaultMatrixTest&) { simulator().setStartupResult(VmbErrorSuccess); }, Reveal::Nothing};
const Fault kNoCamera{"NoCamera", [](FaultMatrixTest&) { simulator().unplug(0); },
    [](FaultMatrixTest&) { simulator().plug(0); }, Reveal::Restart};
const Fault kListFails{"ListFails",
    [](FaultMatrixTest&) { simulator().setListResult(VmbErrorInternalFault); },
    [](FaultMatrixTest&) { simulator().setListResult(VmbErrorSuccess); }, Reveal::Restart};
const Fault kOpenFails{"OpenFails",
    [](FaultMatrixTest& t) {
        t.configure([](CameraSpec& s) { s.openResult = VmbErrorInvalidAccess; });
    },
    [](FaultMatrixTest& t) { t.configure([](CameraSpec& s) { s.openResult = VmbErrorSuccess; }); },
    Reveal::Restart};
const Fault kRgbRefused{"RgbRefused",
    [](FaultMatrixTest& t) {
        t.configure([](CameraSpec& s) { s.colour = sim::ColourName::None; });
    },
    [](FaultMatrixTest& t) {
        t.configure([](CameraSpec& s) { s.colour = sim::ColourName::Rgb8Packed; });
    },
    Reveal::Restart};
const Fault kStartFails{"AcquisitionStartFails",
    [](FaultMatrixTest& t) {
        t.configure([](CameraSpec& s) { s.startResult = VmbErrorResources; });
    },
    [](FaultMatrixTest& t) { t.configure([](CameraSpec& s) { s.startResult = VmbErrorSuccess; }); },
    Reveal::Restart};
const Fault kIncomplete{"IncompleteFrames",
    [](FaultMatrixTest& t) { t.stepFault.status = VmbFrameStatusIncomplete; },
    [](FaultMatrixTest& t) { t.stepFault = FrameFault(); }, Reveal::Frame};
// Frames that report more pixels than their image holds are given back.
const Fault kOversized{"OversizedFrames",
    [](FaultMatrixTest& t) {
        t.stepFault.width = 1400;
        t.stepFault.height = 1100;
    },
    [](FaultMatrixTest& t) { t.stepFault = FrameFault(); }, Reveal::Frame};
const Fault kNoDeviceReset{"NoDeviceReset",
    [](FaultMatrixTest& t) { t.configure([](CameraSpec& s) { s.hasDeviceReset = false; }); },
    [](FaultMatrixTest& t) { t.configure([](CameraSpec& s) { s.hasDeviceReset = true; }); },
    Reveal::Reset};
const Fault kCommandNeverDone{"CommandNeverDone",
    [](FaultMatrixTest& t) {
        t.configure([](CameraSpec& s) { s.resetBehaviour = sim::ResetBehaviour::NeverDone; });
    },
    [](FaultMatrixTest& t) {
        t.configure([](CameraSpec& s) { s.resetBehaviour = sim::ResetBehaviour::Completes; });
    },
    Reveal::Reset};
const Fault kCommandErrors{"CommandAnswersErrors",
    [](FaultMatrixTest& t) {
        t.configure([](CameraSpec& s) { s.resetBehaviour = sim::ResetBehaviour::Errors; });
    },
    [](FaultMatrixTest& t) {
        t.configure([](CameraSpec& s) { s.resetBehaviour = sim::ResetBehaviour::Completes; });
    },
    Reveal::Reset};
const Fault kOfflineLonger{"OfflineLongerThanTheWait",
    [](FaultMatrixTest& t) { t.configure([](CameraSpec& s) { s.offlineAfterReset = 4000ms; }); },
    [](FaultMatrixTest&) { simulator().advanceClock(2000ms); }, Reveal::Reset};
const Fault kOfflineShorter{"OfflineShorterThanTheWait",
    [](FaultMatrixTest& t) { t.configure([](CameraSpec& s) { s.offlineAfterReset = 2000ms; }); },
    none, Reveal::Reset};
const Fault kVanishes{"CameraVanishes",
    [](FaultMatrixTest&) {
        simulator().unplug(0);
        simulator().waitForListNotifications();
    },
    [](FaultMatrixTest&) { simulator().plug(0); }, Reveal::Frame};

// What only a start or a reset reads, refused all at once: destruction reads
// none of it.
const Fault kRefusedAtStartOrReset{"RefusedAtStartOrReset",
    [](FaultMatrixTest& t) {
        simulator().setListResult(VmbErrorInternalFault);
        t.configure([](CameraSpec& s) {
            s.openResult = VmbErrorInvalidAccess;
            s.startResult = VmbErrorResources;
            s.colour = sim::ColourName::None;
            s.hasDeviceReset = false;
            s.resetBehaviour = sim::ResetBehaviour::Errors;
            s.offlineAfterReset = 4000ms;
        });
    },
    none, Reveal::Nothing};
// An incomplete frame, then one that reports more pixels than its image
// holds, in hand at the end.
const Fault kFaultyFrames{"FaultyFrames",
    [](FaultMatrixTest& t) {
        FrameFault incomplete;
        incomplete.status = VmbFrameStatusIncomplete;
        simulator().step(0, incomplete);
        t.stepFault.width = 1400;
        t.stepFault.height = 1100;
    },
    [](FaultMatrixTest& t) { t.stepFault = FrameFault(); }, Reveal::Frame};

// ---- The rows --------------------------------------------------------------

Lines join(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const Lines kStarted = {"Vimba Startup!", "Camera Found"};
const Lines kStopped = {"End capture", "Closed Camera"};
const Lines kDestroyed = {"End capture", "Closed Camera", "Vimba shutdown!"};
const Lines kResetUntilRestart
    = {"Reset pulsed", "Resetting device", "Reset done!", "End capture", "Closed Camera"};
const Lines kTimedOutUntilRestart
    = {"Reset pulsed", "Resetting device", "Reset timed out", "End capture", "Closed Camera"};
const Lines kFound = {"Camera Found"};
const Lines kNotFound = {"Cannot find cameras!"};
const Lines kOpenRefused
    = {"Cannot open camera: -6, access refused (the camera is open in another program)"};
const Lines kMono = {"Camera Found", "Set pixel format Mono8"};

Row row(const Fault& fault, Moment moment, Lines lines, bool capturing, Outcome outcome,
    Recovery recovery)
{
    static const char* const kMoments[]
        = {"AtCreation", "WhileRunning", "DuringReset", "AtDestruction"};
    return Row{&fault, moment, std::move(lines), capturing, outcome, recovery,
        std::string(fault.name) + "_" + kMoments[static_cast<int>(moment)]};
}

Row atDestruction(const Fault& fault)
{
    return row(fault, Moment::AtDestruction, kDestroyed, false, Outcome::Any, Recovery::NotAsked);
}

// A fault in discovery, open or start: capture stays stopped until it clears.
std::vector<Row> startFaultRows(const Fault& fault, const Lines& startLines)
{
    return {row(fault, Moment::AtCreation, join({{"Vimba Startup!"}, startLines}), false,
                Outcome::Any, Recovery::ByCooks),
        row(fault, Moment::WhileRunning, join({kStopped, startLines}), false, Outcome::Any,
            Recovery::ByCooks),
        row(fault, Moment::DuringReset, join({kResetUntilRestart, startLines}), false, Outcome::Any,
            Recovery::ByCooks)};
}

// A fault in one frame: it never reaches the host, and the next frames do.
std::vector<Row> frameFaultRows(const Fault& fault, Outcome outcome)
{
    return {row(fault, Moment::AtCreation, kStarted, true, outcome, Recovery::Flowing),
        row(fault, Moment::WhileRunning, {}, true, outcome, Recovery::Flowing),
        row(fault, Moment::DuringReset, join({kResetUntilRestart, kFound}), true, outcome,
            Recovery::Flowing)};
}

// A fault of the reset itself, shown by a pulse.
std::vector<Row> resetFaultRows(
    const Fault& fault, const Lines& pulseLines, bool capturing, Recovery recovery)
{
    return {row(fault, Moment::AtCreation, join({kStarted, pulseLines}), capturing, Outcome::Any,
                recovery),
        row(fault, Moment::WhileRunning, pulseLines, capturing, Outcome::Any, recovery)};
}

std::vector<Row> allRows()
{
    std::vector<Row> rows = {
        row(kStartupFails, Moment::AtCreation, {}, false, Outcome::Any, Recovery::Never),
        // A camera that refuses "RGB8Packed" runs in "Mono8"; once it accepts
        // colour again, the next start goes back to it.
        row(kRgbRefused, Moment::AtCreation, join({{"Vimba Startup!"}, kMono}), true, Outcome::Any,
            Recovery::ByActive),
        row(kRgbRefused, Moment::WhileRunning, join({kStopped, kMono}), true, Outcome::Any,
            Recovery::ByActive),
        row(kRgbRefused, Moment::DuringReset, join({kResetUntilRestart, kMono}), true, Outcome::Any,
            Recovery::ByActive),
        // The camera API reports the camera gone: the next cook lets it go,
        // and the cooks find it again once it is back.
        row(kVanishes, Moment::WhileRunning, kStopped, false, Outcome::Untouched,
            Recovery::ByCooks),
        // Gone during the wait: the restart and the next cook find no camera.
        row(kVanishes, Moment::DuringReset, join({kResetUntilRestart, kNotFound, kNotFound}), false,
            Outcome::Any, Recovery::ByCooks),
        // Destruction, one row a path: the camera's settings that only a
        // start or a reset reads, all refused at once; the camera gone while
        // it captures; faulty frames just given back.
        atDestruction(kRefusedAtStartOrReset),
        atDestruction(kVanishes),
        atDestruction(kFaultyFrames),
    };
    for (const auto& [fault, lines] : {std::pair<const Fault*, Lines>{&kNoCamera, kNotFound},
             {&kListFails, kNotFound}, {&kOpenFails, kOpenRefused}, {&kStartFails, kFound}}) {
        const std::vector<Row> more = startFaultRows(*fault, lines);
        rows.insert(rows.end(), more.begin(), more.end());
    }
    for (const auto& [fault, outcome] :
        {std::pair<const Fault*, Outcome>{&kIncomplete, Outcome::Untouched},
            {&kOversized, Outcome::Untouched}}) {
        const std::vector<Row> more = frameFaultRows(*fault, outcome);
        rows.insert(rows.end(), more.begin(), more.end());
    }
    for (const std::vector<Row>& more :
        {resetFaultRows(
             kNoDeviceReset, {"Reset pulsed", "Reset device: -3"}, true, Recovery::Flowing),
            resetFaultRows(
                kCommandNeverDone, join({kTimedOutUntilRestart, kFound}), true, Recovery::Flowing),
            resetFaultRows(
                kCommandErrors, join({kTimedOutUntilRestart, kFound}), true, Recovery::Flowing),
            resetFaultRows(
                kOfflineLonger, join({kResetUntilRestart, kNotFound}), false, Recovery::ByCooks),
            resetFaultRows(
                kOfflineShorter, join({kResetUntilRestart, kFound}), true, Recovery::Flowing)}) {
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Matrix, FaultMatrixTest, ::testing::ValuesIn(allRows()), CaseName());

} // namespace
} // namespace kestrik::test
