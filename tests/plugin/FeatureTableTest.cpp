// The table of features a user sets by name ("Features"): each type written
// and read back with the calls the camera sees; a change while capturing
// written without a stop, a feature locked while streaming with exactly one
// restart; the order after the user set, the settings file and the node's
// parameters at every start (Active off and on, a reset, the camera
// unplugged and back); each refusal shown and cleared; rows that only read
// refreshed; commands run once per change; no DAT, an empty path, a DAT that
// is not a table.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FeatureWriter.h"
#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using namespace std::chrono_literals;
using sim::CameraSpec;
using sim::Sensor;

// This path joins the two halves of the setup: start() puts it in the "Features" parameter and
// table() files the DAT under it. Until a test calls table(), the parameter names a DAT that does
// not exist, and start() already cooks once in that state.
constexpr char kPath[] = "/project1/features";
using Rows = std::vector<std::vector<std::string>>;

// The spec is taken by value, so the caller's copy keeps its own settings. The model name has to
// stay the same as the "model = Test Camera" line that the start order test writes into its
// settings file.
CameraSpec stepped(CameraSpec spec)
{
    spec.frameRate = 0.0;
    spec.offlineAfterReset = 100ms;
    spec.model = "Test Camera";
    return spec;
}

class FeatureTableTest : public PluginTest {
protected:
    // The base class is torn down first and the folder goes last. The error_code overload keeps a
    // failed removal from throwing, and a folder that was never made, as in tests without a
    // settings file, is not an error.
    void TearDown() override
    {
        PluginTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // A colour USB camera, the node made and capturing, its table at kPath.
    void start(CameraSpec spec = CameraSpec::usb(Sensor::Colour))
    {
        // The camera is listed before create(), so that creation already finds it. The lines and
        // calls of creation and of the first cook are dropped at the end, so a test compares only
        // what its own tables and cooks cause.
        simulator().addCamera(stepped(spec));
        create();
        host_->setParameter(kParFeatures, std::string(kPath));
        cook();
        ASSERT_TRUE(top_->capturing());
        lines();
        simulator().clearCalls();
    }

    // Replaces the whole DAT, so a row left out of the new table is a removed row. A test sees the
    // effect after its next cook.
    void table(const Rows& rows) { host_->setDAT(kPath, host::HostDAT{rows}); }

    // The calls that write or run something, in order, since clearCalls.
    static std::vector<std::string> writes()
    {
        std::vector<std::string> found;
        for (const std::string& call : simulator().calls()) {
            // rfind with position 0 can match only at the start of the call, which makes it a
            // prefix test. Range, type and value reads fall through, so tests can compare the
            // result with an exact list of writes.
            if (call.rfind("SetValue(", 0) == 0 || call.rfind("RunCommand(", 0) == 0
                || call.rfind(kLoadSettingsCall, 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

    // The calls naming a feature, in order, since clearCalls.
    static std::vector<std::string> callsOn(const std::string& feature)
    {
        std::vector<std::string> found;
        for (const std::string& call : simulator().calls()) {
            const std::size_t open = call.find('(');
            if (open == std::string::npos) {
                continue;
            }
            // The name must fill a whole argument. For "Gamma", GetValue(Gamma) matches by the
            // closing bracket, SetValue(Gamma, 1.8) by the comma, and GetFeatureByName(DEV_SIM0,
            // Gamma) as the last argument. Without these delimiters a search for ExposureTime
            // would also take calls on ExposureTimeAbs.
            const std::string args = call.substr(open + 1);
            if (args.rfind(feature + ")", 0) == 0 || args.rfind(feature + ",", 0) == 0
                || call.find(", " + feature + ")") != std::string::npos) {
                found.push_back(call);
            }
        }
        return found;
    }

    // A missing row fails the test here, so an expected "" means that the row is there with an
    // empty cell. To check that a row is absent, use hasInfoRow(), which adds no failure.
    std::string infoRow(const std::string& name)
    {
        for (const std::vector<std::string>& row : host_->info().table) {
            if (row.size() == 2 && row[0] == name) {
                return row[1];
            }
        }
        ADD_FAILURE() << "no row " << name;
        return {};
    }

    bool hasInfoRow(const std::string& name)
    {
        for (const std::vector<std::string>& row : host_->info().table) {
            if (!row.empty() && row[0] == name) {
                return true;
            }
        }
        return false;
    }

    std::string warning() const { return host_->info().warning; }
    // Asks the simulated camera directly, not the node. Comparing it with infoRow() therefore
    // checks the read-back shown to the user against what the device really holds.
    static std::string value(const std::string& feature)
    {
        return simulator().featureValue(0, feature);
    }

    // Making the folder again is harmless when it already exists. The name returned is what the
    // "Settingsfile" parameter is given, and it also appears in the expected load call.
    std::string settingsFile(const std::vector<std::string>& lines)
    {
        std::filesystem::create_directories(folder_);
        const std::filesystem::path path = folder_ / "camera.txt";
        return writeSettingsFile(path.string(), lines);
    }

    // The process id keeps test processes that run at the same time out of each other's folder.
    // Tests within one process share the name, which works because each TearDown() removes it.
    const std::filesystem::path folder_ = std::filesystem::temp_directory_path()
        / ("kestrik-features-" + std::to_string(::getpid()));
};

// ---- every type, written and read back ----

struct TypeCase {
    const char* name;
    const char* feature;
    const char* value; // as the table gives it
    // Compared as a complete ordered list, so an additional query on the feature fails the case
    // just as a missing write does.
    std::vector<std::string> calls; // on the feature, write and read-back
    const char* readBack; // in the info table and on the camera
};

class FeatureTypeTest : public FeatureTableTest, public ::testing::WithParamInterface<TypeCase> { };

TEST_P(FeatureTypeTest, WrittenByItsTypeAndReadBack)
{
    const TypeCase& c = GetParam();
    start();
    // The first row is a header and must be skipped. The feature's row is new to the node, so this
    // single cook both writes it and reads it back.
    table({{"name", "value"}, {c.feature, c.value}});
    cook();
    EXPECT_EQ(callsOn(c.feature), c.calls);
    EXPECT_EQ(value(c.feature), c.readBack);
    EXPECT_EQ(infoRow(std::string("feature:") + c.feature), c.readBack);
    EXPECT_EQ(warning(), "");
    EXPECT_EQ(lines(), Lines{}); // written while capturing, no stop
    EXPECT_TRUE(top_->capturing());
}

const std::vector<std::string> kLookUp = {"GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)"};

// What a feature's kind is told by: Vimba's GetDataType; on Vimba X the
// getters tried in turn until one does not answer VmbErrorWrongType (the
// integer's, the float's, the boolean's, the text's, then the entries, which
// only an enumeration lists).
enum class Kind { Integer, Float, Boolean, Enumeration, String };

// The count comes from the enumerator's position, so the order of Kind must stay the order in
// which the getters are tried. On Vimba X, Integer (0) gives one GetValue, Float (1) two and
// Boolean (2) three. Enumeration (3) gives four, and String (4) would give five but is capped at
// four, as there are only four value getters.
std::vector<std::string> kindCalls(Kind kind)
{
    if (!kCameraApiVmbCpp) {
        return {"GetDataType(%)"};
    }
    const std::size_t getters = static_cast<std::size_t>(kind) + 1;
    std::vector<std::string> calls(std::min<std::size_t>(getters, 4), "GetValue(%)");
    // An enumeration answers the text getter just as a string does, so both need the call for the
    // entries before they can be told apart.
    if (kind == Kind::Enumeration || kind == Kind::String) {
        calls.emplace_back("GetValues(%)");
    }
    return calls;
}

// The calls with '%' replaced by the feature's name, and each
// "GetDataType(%)" by the calls that tell this kind of feature.
std::vector<std::string> named(const char* feature, std::vector<std::string> calls, Kind kind)
{
    // For a Float named Gamma, "GetDataType(%)" becomes one GetDataType(Gamma) with Vimba and two
    // GetValue(Gamma) calls with Vimba X. The other strings pass through one to one, so the same
    // case table serves both libraries.
    std::vector<std::string> out;
    for (const std::string& given : calls) {
        for (std::string call :
            given == "GetDataType(%)" ? kindCalls(kind) : std::vector<std::string>{given}) {
            // Only the first '%' is replaced, and a call without one is kept as it is.
            const std::size_t at = call.find('%');
            if (at != std::string::npos) {
                call.replace(at, 1, feature);
            }
            out.push_back(call);
        }
    }
    return out;
}

// The lists show the path by type. Integers and floats are asked for range and increment before
// the write, while enumerations, booleans and strings are written straight away. The read-back
// looks the feature up and tells its type afresh. Hex text reaches the camera as a number: 0x100
// is 256, which also fits LUTValue's increment of 4. An empty value leaves out the write and only
// reads.
INSTANTIATE_TEST_SUITE_P(Types, FeatureTypeTest,
    ::testing::Values(TypeCase{"IntegerDecimal", "Sharpness", "-5",
                          named("Sharpness",
                              {"GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "GetRange(%)",
                                  "GetIncrement(%)", "SetValue(%, -5)",
                                  "GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "GetValue(%)"},
                              Kind::Integer),
                          "-5"},
        TypeCase{"IntegerHex", "LUTValue", "0x100",
            named("LUTValue",
                {"GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "GetRange(%)",
                    "GetIncrement(%)", "SetValue(%, 256)", "GetFeatureByName(DEV_SIM0, %)",
                    "GetDataType(%)", "GetValue(%)"},
                Kind::Integer),
            "256"},
        TypeCase{"Float", "Gamma", "1.8",
            named("Gamma",
                {"GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "GetRange(%)",
                    "GetIncrement(%)", "SetValue(%, 1.8)", "GetFeatureByName(DEV_SIM0, %)",
                    "GetDataType(%)", "GetValue(%)"},
                Kind::Float),
            "1.8"},
        TypeCase{"Enumeration", "LUTSelector", "Blue",
            named("LUTSelector",
                {"GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "SetValue(%, Blue)",
                    "GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "GetValue(%)"},
                Kind::Enumeration),
            "Blue"},
        TypeCase{"BooleanOnAnyCase", "LUTEnable", "ON",
            named("LUTEnable",
                {"GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "SetValue(%, true)",
                    "GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "GetValue(%)"},
                Kind::Boolean),
            "true"},
        TypeCase{"BooleanOne", "LUTEnable", "1",
            named("LUTEnable",
                {"GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "SetValue(%, true)",
                    "GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "GetValue(%)"},
                Kind::Boolean),
            "true"},
        TypeCase{"String", "DeviceUserID", "left camera",
            named("DeviceUserID",
                {"GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "SetValue(%, left camera)",
                    "GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "GetValue(%)"},
                Kind::String),
            "left camera"},
        TypeCase{"EmptyValueOnlyReads", "Gamma", "",
            named("Gamma",
                {"GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "GetFeatureByName(DEV_SIM0, %)",
                    "GetDataType(%)", "GetValue(%)"},
                Kind::Float),
            "1"}),
    CaseName());

// ---- changes while capturing ----

TEST_F(FeatureTableTest, AChangeWhileCapturingIsWrittenAtOnceWithoutAStop)
{
    start();
    table({{"Gamma", "1.2"}, {"Sharpness", "3"}});
    cook();
    // After a stop and a new start capturing() would be true again, so the observer from before
    // the change is kept to be compared with the one after it.
    const auto observer = top_->observer();
    simulator().clearCalls();

    cook(); // no change: nothing asked of the camera
    // All calls are compared here, not just writes, so an unchanged table must not cause reads
    // either. Both rows carry a value, so neither is due for the periodic refresh.
    EXPECT_EQ(simulator().calls(), std::vector<std::string>{});

    table({{"Gamma", "1.6"}, {"Sharpness", "3"}});
    cook();
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetValue(Gamma, 1.6)"}));
    EXPECT_EQ(callsOn("Sharpness"), std::vector<std::string>{}); // not written, not read
    EXPECT_EQ(lines(), Lines{});
    EXPECT_EQ(top_->observer(), observer); // the same capture
    EXPECT_EQ(value("Gamma"), "1.6");
    EXPECT_EQ(infoRow("feature:Gamma"), "1.6");
    // Sharpness was not read on this cook, so its row shows the value kept from the earlier
    // read-back.
    EXPECT_EQ(infoRow("feature:Sharpness"), "3");
}

TEST_F(FeatureTableTest, ALaterRowForTheSameFeatureWins)
{
    start();
    table({{"Gamma", "1.2"}, {"Sharpness", "3"}, {"Gamma", "2"}});
    cook();
    EXPECT_EQ(writes(),
        (std::vector<std::string>{
            "SetValue(Gamma, 1.2)", "SetValue(Sharpness, 3)", "SetValue(Gamma, 2)"}));
    EXPECT_EQ(value("Gamma"), "2");
    simulator().clearCalls();
    // The first of the two changes: both are written again, in order.
    table({{"Gamma", "1.4"}, {"Sharpness", "3"}, {"Gamma", "2"}});
    cook();
    // Only the first Gamma row changed, from 1.2 to 1.4. Writing that row alone would leave the
    // camera at 1.4 although the later row says 2, so the later row must follow it. Sharpness has
    // no changed row and is left alone.
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetValue(Gamma, 1.4)", "SetValue(Gamma, 2)"}));
    EXPECT_EQ(value("Gamma"), "2");
}

TEST_F(FeatureTableTest, AFeatureLockedWhileStreamingRestartsCaptureOnce)
{
    start();
    table({{"SensorShutterMode", "Rolling"}, {"Gamma", "1.2"}});
    cook();
    EXPECT_EQ(lines(), (Lines{"End capture", "Closed Camera"}));
    // The cook that meets the lock only stops capture. The old value is still in the camera here,
    // and the row is written by the next cook, while it starts capture again.
    EXPECT_EQ(value("SensorShutterMode"), "GlobalReset");
    cook();
    EXPECT_EQ(lines(), (Lines{"Camera Found"}));
    ASSERT_TRUE(top_->capturing());
    EXPECT_EQ(value("SensorShutterMode"), "Rolling");
    EXPECT_EQ(value("Gamma"), "1.2");
    EXPECT_EQ(infoRow("feature:SensorShutterMode"), "Rolling");
    EXPECT_EQ(warning(), "");
    // Further cooks show that the restart does not repeat itself: once the value is written the
    // row counts as done.
    for (int i = 0; i < 3; ++i) {
        cook();
    }
    EXPECT_EQ(lines(), Lines{}); // one restart only
}

// While streaming, a read-only feature looks the same as a locked one, so one restart is spent to
// find out. It is still not writable then, and the row is refused. The later change from 40 to 45
// is refused within one cook and without a stop, so the outcome holds for the feature and not just
// for one value.
TEST_F(FeatureTableTest, AReadOnlyFeatureWithAValueRestartsOnceThenIsRefusedWithoutRestarts)
{
    start();
    table({{"DeviceTemperature", "40"}});
    cook();
    cook();
    EXPECT_EQ(lines(),
        (Lines{"End capture", "Closed Camera", "Camera Found",
            "Cannot set feature DeviceTemperature: not writable"}));
    EXPECT_EQ(warning(), "Cannot set feature DeviceTemperature: not writable");
    table({{"DeviceTemperature", "45"}});
    cook();
    EXPECT_EQ(lines(), (Lines{"Cannot set feature DeviceTemperature: not writable"}));
    EXPECT_TRUE(top_->capturing());
}

TEST_F(FeatureTableTest, PacketSizeRowIsWrittenAfterTheNegotiationAtEachStart)
{
    start(CameraSpec::gige(Sensor::Mono));
    table({{"GVSPPacketSize", "1500"}});
    cook(); // locked while streaming: a restart
    cook();
    ASSERT_TRUE(top_->capturing());
    // The restart's writes: the negotiation, then the row; on Vimba X both
    // on the camera's stream.
    const std::vector<std::string> all = writes();
    // The expected names differ by library, because with Vimba X the packet size calls are
    // recorded with the stream's prefix.
    const std::string stream = kCameraApiVmbCpp ? "Stream." : "";
    // The record goes back to start(), so both searches run from the end to find the last
    // occurrence of each call, which belongs to the restart.
    const auto adjust
        = std::find(all.rbegin(), all.rend(), "RunCommand(" + stream + "GVSPAdjustPacketSize)");
    const auto row
        = std::find(all.rbegin(), all.rend(), "SetValue(" + stream + "GVSPPacketSize, 1500)");
    // A call that was not found would be rend(), which compares greater than every found position.
    // Without this check a missing negotiation would pass the order test below.
    ASSERT_NE(adjust, all.rend());
    ASSERT_NE(row, all.rend());
    // With reverse iterators the greater one is the earlier call. If the record ends with the
    // negotiation and then the row, the row is at rbegin() and the negotiation at rbegin() + 1.
    EXPECT_GT(adjust, row);
    EXPECT_EQ(value("GVSPPacketSize"), "1500");
    EXPECT_EQ(infoRow("packet_size"), "1500");
    EXPECT_EQ(infoRow("feature:GVSPPacketSize"), "1500");
}

// ---- the order at every start ----

TEST_F(FeatureTableTest, RowsFollowUserSetFileAndParametersAtEveryStart)
{
    simulator().addCamera(stepped(CameraSpec::usb(Sensor::Colour)));
    // Each layer gives a different value, so the result names the winner. Gamma is 2.2 in the user
    // set, 2 in the file and 1.5 in the table, and must end at 1.5. Hue is 10 in the file and -5
    // in the table. Sharpness comes only from the user set and Saturation only from the file,
    // which shows that both were really loaded.
    simulator().setUserSet(0, "UserSet1", {{"Gamma", "2.2"}, {"Sharpness", "4"}});
    const std::string file
        = settingsFile({"model = Test Camera", "Gamma = 2", "Hue = 10", "Saturation = 0.5"});
    create();
    host_->setParameter(kParUserset, std::string("UserSet1"));
    host_->setParameter(kParSettingsfile, file);
    host_->setParameter(kParWhitebalance, std::string("Continuous"));
    host_->setParameter(kParFeatures, std::string(kPath));
    table({{"Gamma", "1.5"}, {"Hue", "-5"}});
    cook(); // stops: another user set and file
    // The full sequence of one start, in order. A row written before the settings file was loaded
    // would be overwritten by it, so the table has to come last.
    const std::vector<std::string> expected = {"SetValue(UserSetSelector, UserSet1)",
        "RunCommand(UserSetLoad)", std::string(kLoadSettingsCall) + "DEV_SIM0, " + file + ")",
        "SetValue(PixelFormat, RGB8Packed)", "SetValue(PixelFormat, RGB8)",
        "SetValue(BalanceWhiteAuto, Continuous)", "SetValue(Gamma, 1.5)", "SetValue(Hue, -5)"};
    // An ASSERT that fails in the lambda leaves only the lambda, so the later kinds of start are
    // still tried. SCOPED_TRACE puts the name of the start into each failure message.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(top_->capturing());
        std::vector<std::string> written = writes();
        // Only the start after a reset has this command in its record. Taking it out lets one
        // expected list serve every kind of start, and where it is absent the erase changes
        // nothing.
        written.erase(
            std::remove(written.begin(), written.end(), "RunCommand(DeviceReset)"), written.end());
        EXPECT_EQ(written, expected);
        EXPECT_EQ(value("Gamma"), "1.5");
        EXPECT_EQ(value("Hue"), "-5");
        EXPECT_EQ(value("Sharpness"), "4"); // the user set's, no row for it
        EXPECT_EQ(value("Saturation"), "0.5"); // the file's
        EXPECT_EQ(infoRow("feature:Gamma"), "1.5");
        // The reset step below does not clear the record itself and relies on this line to begin
        // with an empty one.
        simulator().clearCalls();
    };
    // The cook before this one only stopped capture. Clearing here leaves the record to the cook
    // that starts it.
    simulator().clearCalls();
    cook();
    check("first start");

    cook(0);
    simulator().clearCalls();
    cook(1);
    check("Active off and on");

    resetAndWait();
    cook();
    check("after a reset");

    simulator().unplug(0);
    // The change of the camera list is reported by notification. Waiting for it first makes sure
    // that the next cook already knows of the unplugging, so the result does not depend on timing.
    simulator().waitForListNotifications();
    cook();
    EXPECT_FALSE(top_->capturing());
    // The row stays in the table with an empty cell. The last value read is not shown once there
    // is no camera to vouch for it.
    EXPECT_EQ(infoRow("feature:Gamma"), ""); // no camera held
    simulator().plug(0);
    simulator().waitForListNotifications();
    simulator().clearCalls();
    cook();
    check("unplugged and back");
}

// ---- refusals ----

struct RefusalCase {
    const char* name;
    const char* feature;
    const char* value;
    const char* warning; // after "Cannot set feature "
    // The camera is asked (and refuses) only where it alone can judge the
    // value: an entry, a string's length.
    bool cameraAsked = false;
};

class FeatureRefusalTest : public FeatureTableTest,
                           public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(FeatureRefusalTest, ShownInTheWarningWhileOtherRowsAreWrittenThenCleared)
{
    const RefusalCase& c = GetParam();
    start();
    // Kept for the Sharpness cases: a wish of 13 must leave the old value in place and not become
    // 12, the nearest one allowed. For the other features the comparison simply holds.
    const std::string before = simulator().featureValue(0, "Sharpness");
    table({{c.feature, c.value}, {"Gamma", "1.8"}});
    cook();
    const std::string line = std::string("Cannot set feature ") + c.warning;
    EXPECT_EQ(warning(), line);
    EXPECT_EQ(lines(), Lines{line});
    EXPECT_TRUE(top_->capturing());
    EXPECT_EQ(value("Gamma"), "1.8"); // the other row
    EXPECT_EQ(simulator().featureValue(0, "Sharpness"), before); // no clamping
    std::vector<std::string> setValues;
    for (const std::string& call : callsOn(c.feature)) {
        if (call.rfind("SetValue(", 0) == 0) {
            setValues.push_back(call);
        }
    }
    // One attempt is expected where the camera judges the value and none where the node refuses it
    // beforehand. This also shows that a refused write is not tried a second time.
    EXPECT_EQ(setValues.size(), c.cameraAsked ? 1U : 0U);

    // Leaving the refused row out is enough to clear the warning, and clearing it writes no line.
    table({{"Gamma", "1.8"}});
    cook();
    EXPECT_EQ(warning(), "");
    EXPECT_EQ(lines(), Lines{});
}

// The numbers lie just outside what is allowed: 13 is above 12, 4093 is 4 * 1023 + 1, and 4.3 /
// 0.25 is 17.2 steps. The 17 characters of the long string are refused, while the 11 of "left
// camera" are accepted in the type cases. The Driven cases are features that belong to one of the
// node's own parameters, so a row for them is refused by name, without a write.
INSTANTIATE_TEST_SUITE_P(Refusals, FeatureRefusalTest,
    ::testing::Values(
        RefusalCase{"NoSuchFeature", "Brightness", "3", "Brightness: no such feature"},
        RefusalCase{"NotAnInteger", "Sharpness", "3.5", "Sharpness: \"3.5\" is not an integer"},
        RefusalCase{
            "IntegerOutOfRange", "Sharpness", "13", "Sharpness: 13 is out of range -12 to 12"},
        RefusalCase{"IntegerOffTheIncrement", "LUTValue", "4093",
            "LUTValue: 4093 is off the increment 4 from 0"},
        RefusalCase{"NotANumber", "Saturation", "bright", "Saturation: \"bright\" is not a number"},
        RefusalCase{"FloatOutOfRange", "Hue", "41", "Hue: 41 is out of range -40 to 40"},
        RefusalCase{"FloatOffTheIncrement", "BlackLevel", "4.3",
            "BlackLevel: 4.3 is off the increment 0.25 from 0"},
        RefusalCase{"NotAnEntry", "LUTSelector", "Alpha",
            "LUTSelector: \"Alpha\" is not one of Luminance, Red, Green, Blue", true},
        RefusalCase{"NotABoolean", "LUTEnable", "yes", "LUTEnable: \"yes\" is not true or false"},
        RefusalCase{"StringTooLong", "DeviceUserID", "seventeen letters",
            "DeviceUserID: \"seventeen letters\" is longer than the feature holds, or not a "
            "value it takes",
            true},
        RefusalCase{"DrivenRegion", "Width", "640", "Width: set by the \"Region\" parameter"},
        RefusalCase{"DrivenByPrefix", "ExposureTimeAbs", "5000",
            "ExposureTimeAbs: set by the \"Exposure Time (\xC2\xB5s)\" parameter"},
        RefusalCase{
            "DrivenTrigger", "TriggerMode", "On", "TriggerMode: set by the \"Trigger\" parameter"},
        RefusalCase{"DrivenUserSet", "UserSetSelector", "UserSet2",
            "UserSetSelector: set by the \"User Set\" parameter"},
        RefusalCase{"DrivenReset", "DeviceReset", "1",
            "DeviceReset: set by the \"Reset device\" parameter"}),
    CaseName());

TEST_F(FeatureTableTest, EveryRefusedRowIsShownInRowOrder)
{
    start();
    // The accepted Hue row stands between two refused ones, so a refusal must neither end the pass
    // over the table nor leave a gap in the warning.
    table({{"Gamma", "9"}, {"Hue", "5"}, {"Brightness", "1"}});
    cook();
    EXPECT_EQ(warning(),
        "Cannot set feature Gamma: 9 is out of range 0.4 to 2.4\n"
        "Cannot set feature Brightness: no such feature");
    EXPECT_EQ(value("Hue"), "5");
    table({{"Gamma", "2"}, {"Hue", "5"}, {"Brightness", "1"}});
    cook();
    // The Brightness row did not change, yet its message must stay. A refusal lasts as long as its
    // row does, not just for the cook that found it.
    EXPECT_EQ(warning(), "Cannot set feature Brightness: no such feature");
}

// ---- rows that only read, commands ----

TEST_F(FeatureTableTest, RowsThatOnlyReadAreRefreshedOnceASecond)
{
    start();
    table({{"DeviceTemperature", ""}, {"Gamma", "1.2"}});
    cook();
    const std::string first = infoRow("feature:DeviceTemperature");
    EXPECT_FALSE(first.empty());
    simulator().clearCalls();
    cook(); // within the second: no read
    EXPECT_EQ(callsOn("DeviceTemperature"), std::vector<std::string>{});
    // Nothing raises this interruption, so the pause runs its full 1500 ms and passes the one
    // second between refreshes.
    Interruption never;
    timing_.Pause(1500ms, never); // the node's clock and the camera's
    cook();
    EXPECT_EQ(callsOn("DeviceTemperature"),
        named("DeviceTemperature",
            {"GetFeatureByName(DEV_SIM0, %)", "GetDataType(%)", "GetValue(%)"}, Kind::Float));
    EXPECT_EQ(callsOn("Gamma"), std::vector<std::string>{}); // a row with a value is not
    // The simulated temperature moves with time, so a different value proves that the row was read
    // again and not shown from memory.
    EXPECT_NE(infoRow("feature:DeviceTemperature"), first);
    EXPECT_EQ(infoRow("feature:DeviceTemperature"), value("DeviceTemperature"));
}

// The value of a command row serves only as a trigger: its first sight is remembered, and a later
// difference runs the command. If a first sight or a start ran it, loading a project or switching
// "Active" would fire commands that nobody asked for.
TEST_F(FeatureTableTest, ACommandRunsOncePerChangeOfItsValue)
{
    start();
    table({{"TimestampReset", "1"}});
    cook(); // the row appears: not run
    cook();
    EXPECT_EQ(callsNamed("RunCommand"), std::vector<std::string>{});
    table({{"TimestampReset", "2"}});
    cook();
    cook();
    // The record has not been cleared since start(), so a single entry covers the cook that saw
    // the change from 1 to 2 and the one after it.
    EXPECT_EQ(callsNamed("RunCommand"), (std::vector<std::string>{"RunCommand(TimestampReset)"}));
    simulator().clearCalls();
    cook(0);
    cook(1); // a start: not run
    EXPECT_EQ(callsNamed("RunCommand"), std::vector<std::string>{});
    table({{"TimestampReset", "3"}});
    cook();
    EXPECT_EQ(callsNamed("RunCommand"), (std::vector<std::string>{"RunCommand(TimestampReset)"}));
    // A command has no value to read back, so its row is present with an empty cell.
    EXPECT_EQ(infoRow("feature:TimestampReset"), "");
}

// ---- no table ----

TEST_F(FeatureTableTest, NoDATOrAnEmptyPathWritesNothing)
{
    start();
    host_->setParameter(kParFeatures, std::string("/project1/nothing"));
    cook();
    host_->setParameter(kParFeatures, std::string(""));
    // The table does exist this time, but the parameter no longer names it, so its rows must have
    // no effect.
    table({{"Gamma", "1.8"}});
    cook();
    EXPECT_EQ(writes(), std::vector<std::string>{});
    EXPECT_EQ(warning(), "");
    EXPECT_FALSE(hasInfoRow("feature:Gamma"));
}

TEST_F(FeatureTableTest, ADATThatIsNotATableWritesNothingAndWarns)
{
    start();
    // The false marks the DAT as not being a table. Its text looks like a name and a value, which
    // shows that plain text is not split up and taken as a row.
    host_->setDAT("/project1/text1", host::HostDAT{{{"Gamma 1.8"}}, false});
    host_->setParameter(kParFeatures, std::string("/project1/text1"));
    cook();
    EXPECT_EQ(writes(), std::vector<std::string>{});
    EXPECT_EQ(warning(), "Features: \"/project1/text1\" is not a table");
    EXPECT_EQ(lines(), Lines{"Features: \"/project1/text1\" is not a table"});
    // Pointing the parameter at a real table clears the warning on the next cook and writes its
    // rows without a new start.
    host_->setParameter(kParFeatures, std::string(kPath));
    table({{"Gamma", "1.8"}});
    cook();
    EXPECT_EQ(warning(), "");
    EXPECT_EQ(value("Gamma"), "1.8");
}

// ---- the table's form ----

TEST_F(FeatureTableTest, HeaderAndRowsWithoutANameAreSkippedAndCellsTrimmed)
{
    start();
    // The row with the single cell "Hue" counts as one with an empty value: it is read, giving 0,
    // but not written. Names are trimmed before they are used, so the info row is "feature:Gamma"
    // without the spaces.
    table({{"name", "value", "note"}, {"", "5"}, {" Gamma ", " 1.8 ", "ignored"}, {"Hue"}});
    cook();
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetValue(Gamma, 1.8)"}));
    EXPECT_EQ(infoRow("feature:Gamma"), "1.8");
    EXPECT_EQ(infoRow("feature:Hue"), "0");
    EXPECT_FALSE(hasInfoRow("feature:name"));
    EXPECT_FALSE(hasInfoRow("feature:"));
}

struct IntegerCase {
    const char* text;
    bool parsed;
    int64_t value;
};

// Stands apart from PluginTest because the parser is called directly and needs neither a node nor
// a camera.
class IntegerFormTest : public ::testing::TestWithParam<IntegerCase> { };

TEST_P(IntegerFormTest, DecimalOrHexWithinSixtyFourBits)
{
    int64_t value = 0;
    EXPECT_EQ(ParseInteger(GetParam().text, value), GetParam().parsed);
    // The output is compared only after a successful parse, so the 0 in the refused cases is not a
    // promise about what ParseInteger leaves there.
    if (GetParam().parsed) {
        EXPECT_EQ(value, GetParam().value);
    }
}

// Both ends of the 64-bit range must parse. The magnitude of INT64_MIN is one more than INT64_MAX,
// so reading the digits as a signed number and negating afterwards would overflow. The same digits
// without the minus are refused. A sign may stand before the hex prefix, at least one digit must
// follow, and the whole text must be used, so "12a" fails. The leading space in " 1" is refused
// too, as trimming is done on the table's cells.
INSTANTIATE_TEST_SUITE_P(Forms, IntegerFormTest,
    ::testing::Values(IntegerCase{"42", true, 42}, IntegerCase{"-7", true, -7},
        IntegerCase{"+7", true, 7}, IntegerCase{"0x1F", true, 31}, IntegerCase{"0X1f", true, 31},
        IntegerCase{"-0x10", true, -16}, IntegerCase{"9223372036854775807", true, INT64_MAX},
        IntegerCase{"-9223372036854775808", true, INT64_MIN},
        IntegerCase{"9223372036854775808", false, 0}, IntegerCase{"0x", false, 0},
        IntegerCase{"-", false, 0}, IntegerCase{"", false, 0}, IntegerCase{"1.0", false, 0},
        IntegerCase{"12a", false, 0}, IntegerCase{"0x1g", false, 0}, IntegerCase{" 1", false, 0}));

} // namespace
} // namespace kestrik::test
