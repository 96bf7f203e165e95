// What the operator tells the host, read back from the host's records by
// byte offset, as the host reads them.

#include <cstring>

#include "tests/support/PluginTest.h"
#include "tools/host/HostInputs.h"

namespace kestrik::test {
namespace {

// Records are filled with this byte before a query, so a byte that still holds it counts as
// untouched. A query that wrote this same value would go unnoticed, so it must differ from what
// the fields are expected to hold.
constexpr unsigned char kUnwritten = 0xEE;

// Copying with memcpy reads a field at any offset without breaking alignment or aliasing rules. T
// must be trivially copyable, and the caller must keep offset plus sizeof(T) within the record, as
// nothing is checked here.
template <class T> T at(const unsigned char* record, std::size_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// Checks that every byte outside the given (offset, size) spans is unwritten.
void expectOnlyWritten(const unsigned char* record, std::size_t size,
    std::initializer_list<std::pair<std::size_t, std::size_t>> written)
{
    // Spans are half open: {12, 4} covers bytes 12 to 15. A byte is exempt if at least one span
    // holds it. That the exempt bytes were really written is not checked here; the callers compare
    // those fields themselves.
    for (std::size_t i = 0; i < size; ++i) {
        bool inside = false;
        for (const auto& [offset, length] : written) {
            inside = inside || (i >= offset && i < offset + length);
        }
        if (!inside) {
            // A non-fatal check, so one run reports every stray byte rather than the first alone.
            EXPECT_EQ(record[i], kUnwritten) << "byte " << i << " was written";
        }
    }
}

class QueriesTest : public PluginTest {
protected:
    host::HostInputs inputs_; // no parameter values: the queries read none
};

TEST_F(QueriesTest, GeneralInformationAsksForEveryFrameWithThePixelType)
{
    // Both camera kinds go through the same checks, and only the pixel type at offset 12 may
    // differ: 1 for colour, 3 for mono.
    for (const bool colour : {true, false}) {
        simulator().reset();
        simulator().addCamera(steppedCamera(colour));
        create();
        // A raw buffer lets every byte start as the fill pattern, padding included, which a
        // constructed struct would not ensure. The alignment is there because the operator writes
        // to it through a struct pointer.
        alignas(8) unsigned char record[88];
        std::memset(record, kUnwritten, sizeof record);
        top_->getGeneralInfo(reinterpret_cast<TOP_GeneralInfo*>(record), &inputs_, nullptr);
        // The host gives the record no defaults: every field the operator
        // relies on is written, each call.
        EXPECT_EQ(record[0], 1); // cook every frame
        EXPECT_EQ(record[1], 0); // clear buffers
        EXPECT_EQ(record[2], 0); // mipmap all TOPs
        EXPECT_EQ(record[3], 0); // cook every frame only if asked
        EXPECT_EQ(at<int32_t>(record, 4), 0); // input size index
        EXPECT_EQ(at<int32_t>(record, 12), colour ? 1 : 3);
        // The first span joins the four flag bytes and the index at 4; the second is the pixel
        // type. Bytes 8 to 11 and 16 to 87 must therefore still hold the fill pattern.
        expectOnlyWritten(record, sizeof record, {{0, 8}, {12, 4}});
        // The operator goes before the next pass resets the simulator and creates another for the
        // mono camera.
        destroy();
    }
}

TEST_F(QueriesTest, OutputFormatIsFixed)
{
    // The fixed size holds for this kind of camera. OutputSizeTest uses the same steppedCamera()
    // for its Basic cases, which keep 1280 x 1024, while its GigE and Usb cases are asked for at
    // the camera's own size. The 640 x 480 set below differs from the default, so a size taken
    // from the camera would show.
    sim::CameraSpec spec = steppedCamera();
    spec.width = 640; // the announced size never follows the camera's
    spec.height = 480;
    simulator().addCamera(spec);
    create();
    alignas(8) unsigned char record[124];
    std::memset(record, kUnwritten, sizeof record);
    EXPECT_TRUE(
        top_->getOutputFormat(reinterpret_cast<TOP_OutputFormat*>(record), &inputs_, nullptr));
    EXPECT_EQ(at<int32_t>(record, 0), 1280);
    EXPECT_EQ(at<int32_t>(record, 4), 1024);
    EXPECT_EQ(at<int32_t>(record, 32), 1);
    // Only the width, the height and the field at 32 may be touched; bytes 8 to 31 and 36 to 123
    // have to keep the fill pattern.
    expectOnlyWritten(record, sizeof record, {{0, 8}, {32, 4}});
}

TEST_F(QueriesTest, InfoChannelsAndTableSize)
{
    // No camera is added and nothing is cooked first, so both sizes must be answered by an
    // operator that has never had a frame.
    create();
    EXPECT_EQ(top_->getNumInfoCHOPChans(nullptr), 8);
    alignas(8) unsigned char record[52];
    std::memset(record, kUnwritten, sizeof record);
    EXPECT_TRUE(top_->getInfoDATSize(reinterpret_cast<OP_InfoDATSize*>(record), nullptr));
    EXPECT_EQ(at<int32_t>(record, 0), 18); // no camera is listed
    EXPECT_EQ(at<int32_t>(record, 4), 2);
    EXPECT_EQ(record[8], 0);
    // The span of nine bytes is the two counts and the single byte at 8; the rest, 9 to 51, stays
    // unwritten.
    expectOnlyWritten(record, sizeof record, {{0, 9}});
}

// Keeps each declaration as the host would: numeric ones as raw bytes, and
// every string copied during the call (menus with their items).
class RawParameterManager final : public OP_ParameterManager {
public:
    // One appended parameter, of either sort. Numeric ones fill bytes and leave defaultText and
    // the item lists empty; strings and menus leave bytes all zero. The members are set by
    // position in both keep() overloads, so their order here must not change alone.
    struct Declaration {
        std::string kind;
        unsigned char bytes[272];
        std::string name;
        std::string label;
        bool pageIsNull;
        std::string page;
        std::string defaultText; // strings and menus
        std::vector<std::string> itemNames; // menus
        std::vector<std::string> itemLabels;
    };

// Each use makes an override that answers InvalidName and records nothing. A parameter declared
// through one of them would leave the list shorter than expected and fail the size check in the
// test.
#define KESTRIK_REFUSE(call)                                                                       \
    OP_ParAppendResult call override { return OP_ParAppendResult::InvalidName; }
    KESTRIK_REFUSE(appendXY(const OP_NumericParameter&))
    KESTRIK_REFUSE(appendXYZ(const OP_NumericParameter&))
    KESTRIK_REFUSE(appendUV(const OP_NumericParameter&))
    KESTRIK_REFUSE(appendUVW(const OP_NumericParameter&))
    KESTRIK_REFUSE(appendRGB(const OP_NumericParameter&))
    KESTRIK_REFUSE(appendRGBA(const OP_NumericParameter&))
    KESTRIK_REFUSE(appendFolder(const OP_StringParameter&))
    KESTRIK_REFUSE(appendCHOP(const OP_StringParameter&))
    KESTRIK_REFUSE(appendTOP(const OP_StringParameter&))
    KESTRIK_REFUSE(appendObject(const OP_StringParameter&))
#undef KESTRIK_REFUSE
    OP_ParAppendResult appendToggle(const OP_NumericParameter& np) override
    {
        return keep("toggle", np);
    }
    OP_ParAppendResult appendPulse(const OP_NumericParameter& np) override
    {
        return keep("pulse", np);
    }
    OP_ParAppendResult appendFloat(const OP_NumericParameter& np, int32_t size) override
    {
        // Only single values are kept. A float declared with size 3, say, gets InvalidSize and is
        // missing from the list.
        return size == 1 ? keep("float", np) : OP_ParAppendResult::InvalidSize;
    }
    OP_ParAppendResult appendInt(const OP_NumericParameter& np, int32_t size) override
    {
        return size == 1 ? keep("int", np) : OP_ParAppendResult::InvalidSize;
    }
    OP_ParAppendResult appendString(const OP_StringParameter& sp) override
    {
        // With zero items the null arrays are never read, and the five arguments select the string
        // overload of keep().
        return keep("string", sp, 0, nullptr, nullptr);
    }
    OP_ParAppendResult appendFile(const OP_StringParameter& sp) override
    {
        return keep("file", sp, 0, nullptr, nullptr);
    }
    OP_ParAppendResult appendDAT(const OP_StringParameter& sp) override
    {
        return keep("dat", sp, 0, nullptr, nullptr);
    }
    OP_ParAppendResult appendMenu(const OP_StringParameter& sp, int32_t nItems, const char** names,
        const char** labels) override
    {
        // Both arrays must hold at least nItems non-null strings, as each entry is copied without
        // a check.
        return keep("menu", sp, nItems, names, labels);
    }

    std::vector<Declaration> declared;

private:
    // Works on the raw copy by offset, as the host would, instead of by member name. Name and
    // label must not be null, since a std::string is built from each; only the page may be.
    OP_ParAppendResult keep(const char* kind, const OP_NumericParameter& np)
    {
        Declaration d{kind, {}, {}, {}, false, {}, {}, {}, {}};
        // Takes 272 bytes whatever the struct's declared size, so OP_NumericParameter must be at
        // least that large.
        std::memcpy(d.bytes, &np, sizeof d.bytes);
        d.name = at<const char*>(d.bytes, 0);
        d.label = at<const char*>(d.bytes, 8);
        d.pageIsNull = at<const char*>(d.bytes, 16) == nullptr;
        // A null page becomes "" so that it compares like the others; pageIsNull keeps the
        // difference from a page that is really empty.
        d.page = d.pageIsNull ? "" : at<const char*>(d.bytes, 16);
        declared.push_back(d);
        return OP_ParAppendResult::Success;
    }
    OP_ParAppendResult keep(const char* kind, const OP_StringParameter& sp, int32_t nItems,
        const char** names, const char** labels)
    {
        // The marker "<null>" keeps a missing default apart from an empty one: "Camera" is
        // expected to give "", so a null default there fails the comparison.
        Declaration d{kind, {}, sp.name != nullptr ? sp.name : "<null>",
            sp.label != nullptr ? sp.label : "<null>", sp.page == nullptr,
            sp.page != nullptr ? sp.page : "",
            sp.defaultValue != nullptr ? sp.defaultValue : "<null>", {}, {}};
        for (int32_t i = 0; i < nItems; ++i) {
            d.itemNames.emplace_back(names[i]);
            d.itemLabels.emplace_back(labels[i]);
        }
        declared.push_back(d);
        return OP_ParAppendResult::Success;
    }
};

TEST_F(QueriesTest, ParametersDeclaredFieldByField)
{
    create();
    RawParameterManager manager;
    // The operator calls the manager's append methods from within this call, and the manager
    // copies what it needs before each one returns, so the checks below do not rely on the
    // operator's strings staying alive.
    top_->setupParameters(&manager, nullptr);

    // Every parameter, in order, with its kind, label, page and default.
    struct Expected {
        const char* kind;
        const char* name;
        const char* label;
        const char* page; // "": none
        double defaultValue; // numeric ones
        const char* defaultText; // strings and menus
        std::vector<std::string> items; // menus: names, which are also the labels
    };
    const std::vector<Expected> expected = {
        {"toggle", "Active", "Active", "", 1.0, nullptr, {}},
        {"pulse", "Reset", "Reset device", "", 0.0, nullptr, {}},
        {"string", "Camera", "Camera", "Camera", 0.0, "", {}},
        {"menu", "Format", "Pixel Format", "Image", 0.0, "Auto",
            {"Auto", "Bayer", "Mono", "Mono16", "Camera"}},
        {"menu", "Exposuremode", "Exposure", "Exposure", 0.0, "Camera",
            {"Camera", "Manual", "Auto"}},
        {"float", "Exposuretime", "Exposure Time (\xC2\xB5s)", "Exposure", 10000.0, nullptr, {}},
        {"float", "Gain", "Gain (dB)", "Exposure", 0.0, nullptr, {}},
        {"toggle", "Newestframe", "Newest Frame", "Timing", 0.0, nullptr, {}},
        {"menu", "Region", "Region", "Image", 0.0, "Camera", {"Camera", "Full", "Custom"}},
        {"int", "Width", "Width", "Image", 1280.0, nullptr, {}},
        {"int", "Height", "Height", "Image", 1024.0, nullptr, {}},
        {"int", "Offsetx", "Offset X", "Image", -1.0, nullptr, {}},
        {"int", "Offsety", "Offset Y", "Image", -1.0, nullptr, {}},
        {"int", "Binning", "Binning", "Image", 0.0, nullptr, {}},
        {"menu", "Frameratemode", "Frame Rate", "Timing", 0.0, "Camera", {"Camera", "Fixed"}},
        {"float", "Framerate", "Frame Rate (Hz)", "Timing", 30.0, nullptr, {}},
        {"float", "Bandwidth", "Bandwidth (MB/s)", "Timing", 0.0, nullptr, {}},
        {"menu", "Userset", "User Set", "Camera", 0.0, "Camera",
            {"Camera", "Default", "UserSet1", "UserSet2", "UserSet3"}},
        {"file", "Settingsfile", "Settings File", "Camera", 0.0, "", {}},
        {"menu", "Trigger", "Trigger", "Timing", 0.0, "Camera",
            {"Camera", "Freerun", "Software", "Line0", "Line1", "Line2", "Line3", "Line4"}},
        {"menu", "Triggeredge", "Trigger Edge", "Timing", 0.0, "Rising", {"Rising", "Falling"}},
        {"pulse", "Softtrigger", "Software Trigger", "Timing", 0.0, nullptr, {}},
        {"menu", "Whitebalance", "White Balance", "Exposure", 0.0, "Camera",
            {"Camera", "Continuous", "Once"}},
        {"dat", "Features", "Features", "Camera", 0.0, "", {}},
    };
    // Equal sizes are needed before indexing, here and in the loop over the first two entries
    // further down.
    ASSERT_EQ(manager.declared.size(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p) {
        const auto& d = manager.declared[p];
        const Expected& e = expected[p];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(d.kind, e.kind);
        EXPECT_EQ(d.name, e.name);
        EXPECT_EQ(d.label, e.label);
        EXPECT_EQ(d.page, e.page);
        // A non-null defaultText marks strings and menus, even when empty. "Camera" with "" takes
        // this branch, while "Gain" with nullptr goes to the other one and compares a number.
        if (e.defaultText != nullptr) {
            EXPECT_EQ(d.defaultText, e.defaultText);
            EXPECT_EQ(d.itemNames, e.items);
            std::vector<std::string> labels = e.items;
            // "Format" is the one menu whose labels are not all its names: item 3 is named
            // "Mono16" but labelled "Mono 16-bit".
            if (std::string(e.name) == "Format") {
                labels[3] = "Mono 16-bit";
            }
            EXPECT_EQ(d.itemLabels, labels);
        } else {
            // Offset 24 is the first component's default. Comparing doubles exactly is fine, as
            // expected values such as 10000.0 and 30.0 have exact representations.
            EXPECT_EQ(at<double>(d.bytes, 24), e.defaultValue);
        }
    }

    // The two switches, field by field: no page name, every component 0 to
    // 1, unclamped, and only the first component given a default.
    for (std::size_t p = 0; p < 2; ++p) {
        const auto& d = manager.declared[p];
        SCOPED_TRACE(expected[p].name);
        // The loop above sees "" for a null page and for an empty one alike, so the null itself is
        // checked here.
        EXPECT_TRUE(d.pageIsNull);
        for (std::size_t i = 0; i < 4; ++i) {
            // Each group holds four doubles, so component i lies 8 * i past the group's start: the
            // last default is at 48 and ends at 56, where the minimums begin. The clamp flags are
            // single bytes, hence the plain 120 + i and 124 + i. For "Active" the defaults must
            // read 1, 0, 0, 0; for "Reset" all are 0.
            EXPECT_EQ(at<double>(d.bytes, 24 + 8 * i), i == 0 ? expected[p].defaultValue : 0.0);
            EXPECT_EQ(at<double>(d.bytes, 56 + 8 * i), 0.0); // minimum
            EXPECT_EQ(at<double>(d.bytes, 88 + 8 * i), 1.0); // maximum
            EXPECT_EQ(d.bytes[120 + i], 0); // clamp minimum
            EXPECT_EQ(d.bytes[124 + i], 0); // clamp maximum
            EXPECT_EQ(at<double>(d.bytes, 128 + 8 * i), 0.0); // slider minimum
            EXPECT_EQ(at<double>(d.bytes, 160 + 8 * i), 1.0); // slider maximum
        }
    }
}

} // namespace
} // namespace kestrik::test
