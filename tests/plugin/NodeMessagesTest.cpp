// What the node shows where the host's users look: the warning while a
// problem of its own stands, the error while the camera API cannot start,
// and the info popup and the "status" row with its last status lines. Every
// text is read as the host reads it after a cook.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using sim::CameraSpec;
using sim::Sensor;
using sim::StepResult;

// The popup's lines.
Lines popupLines(const host::NodeInfo& info)
{
    Lines lines;
    std::istringstream in(info.popup);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A clock the test sets: the reset timing the node's lines are stamped by.
class SetClock final : public ResetTiming {
public:
    TimePoint Now() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }
    bool Pause(std::chrono::milliseconds duration, Interruption& interruption) override
    {
        advance(duration);
        return interruption.Interrupted();
    }
    void advance(std::chrono::milliseconds duration)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ += duration;
    }

private:
    std::mutex mutex_;
    TimePoint now_{};
};

class NodeMessagesTest : public PluginTest {
protected:
    void TearDown() override
    {
        PluginTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const host::NodeInfo& info() const { return cooked_.info; }

    // A settings file in the simulated runtime's format.
    std::string settingsFile(const std::vector<std::string>& lines)
    {
        std::filesystem::create_directories(folder_);
        const std::filesystem::path path = folder_ / "settings.txt";
        return writeSettingsFile(path.string(), lines);
    }

    SetClock clock_; // outlives the node, which TearDown destroys
    const std::filesystem::path folder_ = std::filesystem::temp_directory_path()
        / ("kestrik-node-messages-" + std::to_string(::getpid()));
};

CameraSpec testCamera(CameraSpec spec)
{
    spec.frameRate = 0.0; // stepped
    spec.offlineAfterReset = 50ms;
    spec.model = "Test Camera";
    return spec;
}

class StandingProblemTest;

// A standing problem: how it comes about, the warning it shows, whether
// frames still reach the host meanwhile, and what resolves it.
struct ProblemCase {
    const char* name;
    std::function<void()> camera; // adds the camera(s), before the node is made
    std::function<void(StandingProblemTest&)> cause; // after the first cook
    const char* warning;
    bool framesFlow; // while it stands
    std::function<void(StandingProblemTest&)> resolve;
};

class StandingProblemTest : public NodeMessagesTest,
                            public ::testing::WithParamInterface<ProblemCase> {
public:
    // What the cases do, as a user and the host do it.
    void cookOnce(int active = 1) { cook(active); }
    void cookTwice()
    {
        cook();
        cook();
    }
    void set(const char* name, const std::string& value) { host_->setParameter(name, value); }
    void pressReset() { resetAndWait(); }
    std::string file(const std::vector<std::string>& lines) { return settingsFile(lines); }
    std::string warning() const { return cooked_.info.warning; }
};

TEST_P(StandingProblemTest, WarnsWhileItStandsAndClearsWhenResolved)
{
    const ProblemCase& c = GetParam();
    c.camera();
    create();
    cook();
    if (top_->capturing()) {
        EXPECT_EQ(info().warning, "") << "a warning before any problem";
    }
    c.cause(*this);
    EXPECT_EQ(info().warning, c.warning);
    EXPECT_EQ(info().error, "");
    EXPECT_EQ(top_->capturing(), c.framesFlow);
    if (c.framesFlow) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
        EXPECT_TRUE(cooked_.uploaded) << "no frame shown while the problem stands";
        EXPECT_EQ(info().warning, c.warning) << "the warning went with the frame";
    }
    cook();
    EXPECT_EQ(info().warning, c.warning) << "the warning did not stand";

    c.resolve(*this);
    EXPECT_EQ(info().warning, "") << "the warning outlived the problem";
    ASSERT_TRUE(top_->capturing());
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded);
    EXPECT_EQ(info().warning, "");
}

const auto kOneCamera = [] { simulator().addCamera(testCamera(steppedCamera())); };

INSTANTIATE_TEST_SUITE_P(Problems, StandingProblemTest,
    ::testing::Values(ProblemCase{"CameraUnpluggedThenPluggedIn", kOneCamera,
                          [](StandingProblemTest& test) {
                              simulator().unplug(0);
                              simulator().waitForListNotifications();
                              test.cookTwice(); // let go, then looked for
                          },
                          "Cannot find cameras!", false,
                          [](StandingProblemTest& test) {
                              simulator().plug(0);
                              test.cookTwice();
                          }},
        ProblemCase{"NoCameraUntilOneIsAdded", [] {},
            [](StandingProblemTest& test) { test.cookTwice(); }, "Cannot find cameras!", false,
            [](StandingProblemTest& test) {
                simulator().addCamera(testCamera(steppedCamera()));
                test.cookTwice();
            }},
        ProblemCase{"FormatRefusedUntilAnotherIsAsked",
            [] {
                CameraSpec spec = testCamera(CameraSpec::gige(Sensor::Mono));
                spec.offersMono8 = false; // "Auto" ends in "Mono8"
                simulator().addCamera(spec);
            },
            [](StandingProblemTest& test) { test.cookTwice(); }, "Cannot set pixel format", false,
            [](StandingProblemTest& test) {
                test.set(kParFormat, std::string("Mono16"));
                test.cookTwice();
            }},
        ProblemCase{"UserSetRefusedUntilNoneIsAsked",
            [] {
                CameraSpec spec = testCamera(CameraSpec::gige(Sensor::Mono));
                spec.hasUserSets = false;
                simulator().addCamera(spec);
            },
            [](StandingProblemTest& test) {
                test.set(kParUserset, std::string("UserSet1"));
                test.cookTwice(); // stopped, then started with it
            },
            "Cannot load user set UserSet1", true,
            [](StandingProblemTest& test) {
                test.set(kParUserset, std::string("Camera"));
                test.cookTwice();
            }},
        ProblemCase{"SettingsFileMissingUntilAGoodOne",
            [] { simulator().addCamera(testCamera(CameraSpec::gige(Sensor::Mono))); },
            [](StandingProblemTest& test) {
                test.set(kParSettingsfile, std::string("/nonexistent/camera.txt"));
                test.cookTwice();
            },
            "Cannot load camera settings: -13", true,
            [](StandingProblemTest& test) {
                test.set(kParSettingsfile, test.file({"model = Test Camera", "Gain = 3"}));
                test.cookTwice();
            }},
        ProblemCase{"ResetCommandMissingUntilCaptureStartsAgain",
            [] {
                CameraSpec spec = testCamera(steppedCamera());
                spec.hasDeviceReset = false;
                simulator().addCamera(spec);
            },
            [](StandingProblemTest& test) {
                test.pressReset();
                test.cookOnce();
            },
            "Reset device: -3", true,
            [](StandingProblemTest& test) {
                test.cookOnce(0);
                test.cookOnce(1);
            }},
        ProblemCase{"ActiveOffEndsWhatStood", [] {},
            [](StandingProblemTest& test) { test.cookTwice(); }, "Cannot find cameras!", false,
            [](StandingProblemTest& test) {
                test.cookOnce(0);
                EXPECT_EQ(test.warning(), "") << "a warning with nothing asked";
                simulator().addCamera(testCamera(steppedCamera()));
                test.cookOnce(1);
            }}),
    CaseName());

// The camera open in another program: the open is refused. The warning names
// the refusal with the camera API's result, the table does not call the
// camera this node's, and the cooks try again until the other program lets
// it go.
TEST_F(NodeMessagesTest, OpenRefusedWarnsWithItsResultAndIsTriedAgain)
{
    CameraSpec spec = testCamera(steppedCamera());
    spec.openInAnotherProgram = true;
    simulator().addCamera(spec);
    SetClock& clock = clock_;
    create(clock);
    const std::string refused = kOpenElsewhereLine;
    EXPECT_EQ(lines(), (Lines{"Vimba Startup!", refused}));
    for (int i = 0; i < 3; ++i) {
        cook();
        EXPECT_EQ(info().warning, refused);
        EXPECT_FALSE(cooked_.uploaded);
    }
    EXPECT_EQ(lines(), (Lines(3, refused)));
    EXPECT_EQ(callsNamed("Open").size(), 4U) << "the open was not tried again at each cook";
    EXPECT_FALSE(simulator().isOpen(0));
    EXPECT_EQ(info().table[0], (std::vector<std::string>{"status", refused}));
    EXPECT_EQ(info().table.back(),
        (std::vector<std::string>{"camera:DEV_SIM0", "SIM0, Test Camera, free"}));
    EXPECT_EQ(popupLines(info()),
        (Lines{"0.0 s ago: Vimba Startup!", "0.0 s ago: " + refused + " (4 times)"}));

    simulator().configure(0, [](CameraSpec& s) { s.openInAnotherProgram = false; });
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    EXPECT_EQ(info().warning, "");
    EXPECT_EQ(info().table.back(),
        (std::vector<std::string>{"camera:DEV_SIM0", "SIM0, Test Camera, this node"}));
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded);
}

// A reset whose command never reports done: "Reset timed out" stands while
// the node waits for the device, and ends with the restart.
TEST_F(NodeMessagesTest, ResetTimedOutStandsUntilTheRestart)
{
    CameraSpec spec = testCamera(steppedCamera());
    spec.resetBehaviour = sim::ResetBehaviour::NeverDone;
    simulator().addCamera(spec);
    create();
    cook();
    ResetHold hold(timing_, kResetWait);
    ASSERT_TRUE(host_->pulse(kParReset));
    hold.waitUntilHeld();
    cook();
    EXPECT_EQ(info().warning, "Reset timed out");
    EXPECT_FALSE(cooked_.uploaded);
    hold.release();
    awaitReset();
    cook();
    EXPECT_EQ(info().warning, "");
    EXPECT_TRUE(top_->capturing());
}

// Each node warns of its own problems only: of two nodes and one camera,
// the one without it.
TEST_F(NodeMessagesTest, OfTwoNodesOnlyTheOneWithoutACameraWarns)
{
    simulator().addCamera(testCamera(steppedCamera()));
    create();
    std::unique_ptr<host::HostEmulator> second = testableNode(timing_);
    ASSERT_TRUE(second->create()) << second->error();
    second->setParameter(kParActive, 1);
    const host::CookReport secondCooked = second->cook();
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded);
    EXPECT_EQ(info().warning, "");
    EXPECT_EQ(secondCooked.info.warning, "Cannot find cameras!");
    EXPECT_EQ(info().table[0], (std::vector<std::string>{"status", "Camera Found"}));
    EXPECT_EQ(
        secondCooked.info.table[0], (std::vector<std::string>{"status", "Cannot find cameras!"}));
    for (const std::string& line : popupLines(info())) {
        EXPECT_EQ(line.find("Cannot find cameras!"), std::string::npos)
            << "the other node's line in this node's popup: " << line;
    }

    // The camera changes hands: so do the warnings.
    cook(0);
    EXPECT_EQ(info().warning, "");
    const host::CookReport taken = second->cook();
    EXPECT_EQ(taken.info.warning, "");
    cook(1);
    EXPECT_EQ(info().warning, "Cannot find cameras!");
    second->destroy();
}

// The camera API does not start: the error says so with the API's reason,
// for as long as the node lives, and no warning stands beside it. Vimba X's
// error names Vimba X and what to install, and the meanings of VmbC's own
// codes (Vimba gives those codes no meaning).
struct StartupCase {
    const char* name;
    int result;
    const char* error; // on Vimba
    const char* errorVimbaX;
};

class StartupFailureTest : public NodeMessagesTest,
                           public ::testing::WithParamInterface<StartupCase> { };

TEST_P(StartupFailureTest, ErrorSaysNoVimbaAndWhy)
{
    simulator().addCamera(testCamera(steppedCamera()));
    simulator().setStartupResult(static_cast<VmbErrorType>(GetParam().result));
    create();
    const std::string error = kCameraApiVmbCpp ? GetParam().errorVimbaX : GetParam().error;
    for (int i = 0; i < 3; ++i) {
        cook();
        EXPECT_EQ(info().error, error);
        EXPECT_EQ(info().warning, "");
    }
    EXPECT_EQ(lines(), (Lines{"No Vimba", "No Vimba", "No Vimba"})) << "the status lines changed";
    EXPECT_EQ(info().table[0], (std::vector<std::string>{"status", "No Vimba"}));
    EXPECT_EQ(popupLines(info()), (Lines{"0.0 s ago: No Vimba (3 times)"}));
    EXPECT_FALSE(simulator().apiStarted());
    EXPECT_TRUE(callsNamed("GetCameras").empty());
}

INSTANTIATE_TEST_SUITE_P(Results, StartupFailureTest,
    ::testing::Values(StartupCase{"NoTransportLayer", VmbErrorNoTL,
                          "No Vimba: the camera API did not start (-16, no transport layer is "
                          "installed: install the Vimba runtime with its GigE or USB transport "
                          "layer)",
                          "No Vimba X: the camera API did not start (-16, no transport layer is "
                          "installed: install Vimba X with its GigE or USB transport layer)"},
        StartupCase{"Resources", VmbErrorResources,
            "No Vimba: the camera API did not start (-14, not enough resources)",
            "No Vimba X: the camera API did not start (-14, not enough resources)"},
        StartupCase{"PartNotFound", VmbErrorNotFound,
            "No Vimba: the camera API did not start (-3, a part of the camera API was not "
            "found: reinstall the Vimba runtime)",
            "No Vimba X: the camera API did not start (-3, a part of the camera API was not "
            "found: reinstall Vimba X)"},
        StartupCase{"OtherFault", VmbErrorOther, "No Vimba: the camera API did not start (-13)",
            "No Vimba X: the camera API did not start (-13)"},
        StartupCase{"TransportLayerNotFound", -37, "No Vimba: the camera API did not start (-37)",
            "No Vimba X: the camera API did not start (-37, transport layer not found: install "
            "Vimba X with its GigE or USB transport layer)"},
        StartupCase{"AlreadyStarted", -33, "No Vimba: the camera API did not start (-33)",
            "No Vimba X: the camera API did not start (-33, already started in this process: "
            "another plug-in of this host uses Vimba X)"}),
    CaseName());

TEST_F(NodeMessagesTest, NoErrorWhileTheApiRuns)
{
    create();
    cook();
    EXPECT_EQ(info().error, "");
}

TEST_F(NodeMessagesTest, PopupHasTheLinesOldestFirstWithTheirAge)
{
    simulator().addCamera(testCamera(steppedCamera()));
    SetClock& clock = clock_;
    create(clock);
    cook();
    clock.advance(2000ms);
    cook(0);
    clock.advance(1500ms);
    cook(1);
    EXPECT_EQ(info().table[0], (std::vector<std::string>{"status", "Camera Found"}));
    clock.advance(300ms);
    cook(1);
    EXPECT_EQ(popupLines(info()),
        (Lines{"3.8 s ago: Vimba Startup!", "3.8 s ago: Camera Found", "1.8 s ago: End capture",
            "1.8 s ago: Closed Camera", "0.3 s ago: Camera Found"}));

    // Frames keep coming meanwhile (a capture without any for that long
    // is restarted: FrameStallTest).
    clock.advance(71500ms);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook(1);
    EXPECT_EQ(popupLines(info()),
        (Lines{"1 min 15 s ago: Vimba Startup!", "1 min 15 s ago: Camera Found",
            "1 min 13 s ago: End capture", "1 min 13 s ago: Closed Camera",
            "1 min 11 s ago: Camera Found"}));
    clock.advance(2h);
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook(1);
    EXPECT_EQ(popupLines(info()).front(), "2 h 1 min ago: Vimba Startup!");
}

// Ten lines at most, the newest; a line written at every cook is one line,
// counted, so that what came before it stays in view.
TEST_F(NodeMessagesTest, PopupKeepsTheLastTenLinesAndCountsRepeats)
{
    SetClock& clock = clock_;
    create(clock); // no camera
    cook();
    cook();
    EXPECT_EQ(popupLines(info()),
        (Lines{"0.0 s ago: Vimba Startup!", "0.0 s ago: Cannot find cameras! (3 times)"}));

    simulator().addCamera(testCamera(steppedCamera()));
    cook(); // "Camera Found"
    for (int i = 0; i < 3; ++i) {
        clock.advance(1000ms);
        cook(0); // "End capture", "Closed Camera"
        cook(1); // "Camera Found"
    }
    EXPECT_EQ(popupLines(info()),
        (Lines{"3.0 s ago: Camera Found", "2.0 s ago: End capture", "2.0 s ago: Closed Camera",
            "2.0 s ago: Camera Found", "1.0 s ago: End capture", "1.0 s ago: Closed Camera",
            "1.0 s ago: Camera Found", "0.0 s ago: End capture", "0.0 s ago: Closed Camera",
            "0.0 s ago: Camera Found"}));
}

// The status lines on standard output are those of before, whatever the
// node keeps of them.
TEST_F(NodeMessagesTest, StatusLinesOnStandardOutputAsBefore)
{
    create(); // no camera
    cook();
    cook();
    EXPECT_EQ(lines(),
        (Lines{"Vimba Startup!", "Cannot find cameras!", "Cannot find cameras!",
            "Cannot find cameras!"}));
}

// The host asks for the texts at every cook, on any of its threads, while
// the camera comes and goes and a reset runs: no race, and the texts the
// cooks read are whole lines of the node's.
TEST_F(NodeMessagesTest, TextsReadOnHostThreadsWhileTheCameraComesAndGoes)
{
    CameraSpec spec = testCamera(steppedCamera());
    spec.frameRate = 200.0;
    simulator().setLogFrameCalls(false);
    simulator().addCamera(spec);
    create();
    std::atomic<bool> done{false};
    const auto cooks = [&] {
        while (!done.load()) {
            const host::CookReport report = host_->cook();
            const std::string& warning = report.info.warning;
            // A camera pulled between its discovery and its format is a
            // refused format, too, and one pulled before its open is not
            // found by the open.
            EXPECT_TRUE(warning.empty() || warning == "Cannot find cameras!"
                || warning == "Cannot set pixel format" || warning == "Reset timed out"
                || warning.rfind("Reset device: ", 0) == 0
                || warning == "Cannot open camera: -3, not found")
                << warning;
            EXPECT_EQ(report.info.error, "");
            EXPECT_FALSE(report.info.popup.empty());
        }
    };
    std::thread first(cooks);
    std::thread second(cooks);
    for (int i = 0; i < 20; ++i) {
        simulator().unplug(0);
        std::this_thread::sleep_for(2ms);
        simulator().plug(0);
        if (i % 5 == 0) {
            host_->pulse(kParReset);
        }
        std::this_thread::sleep_for(2ms);
    }
    done = true;
    first.join();
    second.join();
    awaitReset();
}

} // namespace
} // namespace kestrik::test
