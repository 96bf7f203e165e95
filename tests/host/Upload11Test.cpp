// Interface 11's cook as the host makes it: the call order, the general
// information's defaults, and each upload read as its TOP_UploadInfo says
// (offset, size, format, first row), shown in the same form as an
// interface-10 picture; an upload the host makes no texture of is an error
// on the node, and the last texture stays.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/host/FakeTop.h"
#include "tests/host/FakeTop11.h"
#include "tests/support/PluginTest.h"
#include "tools/host/Values11.h"

namespace kestrik::test {
namespace {

using TD::OP_PixelFormat;
using TD::TOP_FirstPixel;

TEST(Cook11Test, CallsInTheHostsOrderWithTheNodesContext)
{
    FakeScript11 script;
    FakeTop11* top = nullptr;
    // top stays null until create() succeeds in making the instance, hence the check further down
    // before it is used.
    auto node = fakeNode11(script, {}, &top);
    EXPECT_EQ(node->interfaceVersion(), 11);
    ASSERT_TRUE(node->create()) << node->error();
    EXPECT_EQ(node->describe().apiVersion, 11);
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->context(), nullptr);
    EXPECT_EQ(top->context(), node->context11());
    // The context in the node info and the one passed to create must be the same object, seen once
    // as OP_Context and once as TOP_Context.
    EXPECT_EQ(top->infoContext(), top->context());
    // Each interface has its own accessor; the one for interface 10 stays null on a node of
    // interface 11.
    EXPECT_EQ(node->instance(), nullptr);
    EXPECT_EQ(node->instance11(), top);
    // Creating the node declares the parameters and calls nothing else. takeCalls() also empties
    // the log, so the next list holds the calls of the cook alone.
    EXPECT_EQ(top->takeCalls(), (std::vector<std::string>{"setupParameters"}));

    const host::CookReport report = node->cook();
    EXPECT_TRUE(report.cooked);
    EXPECT_TRUE(report.executed);
    EXPECT_TRUE(report.uploaded);
    EXPECT_TRUE(report.error.empty()) << report.error;
    // The whole list is compared, so an extra, missing or repeated call fails as well as a changed
    // order. The info, warning, error and popup queries all come after execute.
    EXPECT_EQ(top->takeCalls(),
        (std::vector<std::string>{"getGeneralInfo", "execute", "getNumInfoCHOPChans",
            "getInfoDATSize", "getWarningString", "getErrorString", "getInfoPopupString"}));
}

TEST(Cook11Test, GeneralInformationStartsFalseSoAnUntouchedRecordCooksOnlyOnChange)
{
    FakeScript11 script;
    // Makes the fake leave the record alone, so the flags the node acts on are the ones the host
    // put there.
    script.setsGeneral = false;
    script.parameters = [](TD::OP_ParameterManager* manager) {
        TD::OP_NumericParameter np("Gain");
        manager->appendFloat(np, 1);
    };
    auto node = fakeNode11(script);
    ASSERT_TRUE(node->create());
    // Each of these checks makes a cook of its own. By the second one nothing has changed since
    // the first, so the node does not cook; setting Gain is then the change that makes the third
    // one cook.
    EXPECT_FALSE(node->cook().cooksEveryFrame);
    EXPECT_FALSE(node->cook().cooked);
    ASSERT_TRUE(node->setParameter("Gain", 0.5));
    EXPECT_TRUE(node->cook().cooked);
}

// What the plug-in claims about itself, and a part of the error text the node must then show.
struct RefusalCase {
    const char* name;
    int32_t apiVersion;
    int32_t executeMode;
    const char* because;
};

class Create11RefusalTest : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(Create11RefusalTest, RefusesAnotherVersionOrModeAndCreatesNothing)
{
    const RefusalCase& c = GetParam();
    bool created = false;
    host::OperatorFunctions11 functions;
    // Stands in for the plug-in's own description, which the host reads before it asks for an
    // instance.
    functions.fill = [&c](TD::TOP_PluginInfo* info) {
        info->apiVersion = c.apiVersion;
        info->executeMode = static_cast<TD::TOP_ExecuteMode>(c.executeMode);
    };
    // Returning null would by itself leave the node without an instance, so a false create()
    // proves little; the created flag shows that the host refused before calling this at all.
    functions.create = [&created](const TD::OP_NodeInfo*, TD::TOP_Context*) {
        created = true;
        return static_cast<TD::TOP_CPlusPlusBase*>(nullptr);
    };
    functions.destroy = [](TD::TOP_CPlusPlusBase*, TD::TOP_Context*) {};
    host::HostEmulator node(std::move(functions));
    EXPECT_FALSE(node.create());
    EXPECT_FALSE(created);
    EXPECT_NE(node.error().find(c.because), std::string::npos) << node.error();
}

// Each case has one thing wrong: the first pairs version 10 with the accepted mode 1, the others
// pair the right version 11 with a mode other than CPUMem.
INSTANTIATE_TEST_SUITE_P(Descriptions, Create11RefusalTest,
    ::testing::Values(RefusalCase{"Interface10", 10, 1, "interface version 10"},
        RefusalCase{"Unsupported", 11, 0, "execute mode 0"},
        RefusalCase{"Reserved", 11, 2, "execute mode 2"},
        RefusalCase{"Cuda", 11, 3, "execute mode 3"}),
    CaseName());

// shownAs is the interface-10 code the host must translate format to, and bytes is the size of one
// pixel in both.
struct FormatCase {
    const char* name;
    OP_PixelFormat format;
    TOP_FirstPixel firstPixel;
    OP_CPUMemPixelType shownAs;
    std::size_t bytes;
};

class UploadFormatTest : public ::testing::TestWithParam<FormatCase> { };

// The picture shown is the pattern, upright: memory row r is the top row r
// (TopLeft) or the bottom row r (BottomLeft); BGRA's bytes shown as RGBA.
TEST_P(UploadFormatTest, ShownUprightInInterface10sCodes)
{
    const FormatCase& c = GetParam();
    FakeScript11 script;
    script.format = c.format;
    script.firstPixel = c.firstPixel;
    // With a width of 5 the mono rows are 5 and 10 bytes long, so a host that assumed rows padded
    // to 4 bytes would read the later rows from the wrong place. The odd height of 3 gives the
    // flip a middle row that stays where it is.
    script.width = 5;
    script.height = 3;
    auto node = fakeNode11(script);
    ASSERT_TRUE(node->create());
    const host::CookReport report = node->cook();
    ASSERT_TRUE(report.error.empty()) << report.error;
    ASSERT_TRUE(report.picture);
    ASSERT_TRUE(report.upload);
    // The upload record keeps the numbers the operator sent, before any translation; the report's
    // own pixelType further down is the translated one.
    EXPECT_EQ(report.upload->pixelFormat, static_cast<int32_t>(c.format));
    EXPECT_EQ(report.upload->firstPixel, static_cast<int32_t>(c.firstPixel));
    EXPECT_EQ(report.upload->width, 5U);
    EXPECT_EQ(report.upload->height, 3U);
    // Rows are packed with nothing between them: 60 bytes for the 4-byte formats, 30 for Mono16
    // and 15 for Mono8.
    EXPECT_EQ(report.upload->bufferSize, 5U * 3 * c.bytes);
    EXPECT_EQ(report.width, 5);
    EXPECT_EQ(report.height, 3);
    EXPECT_EQ(report.pixelType, c.shownAs);

    const host::ShownPicture& shown = *node->shown();
    EXPECT_EQ(shown.pixelType, c.shownAs);
    EXPECT_EQ(shown.bytesPerPixel, c.bytes);
    EXPECT_FALSE(shown.poisoned);
    ASSERT_EQ(shown.bytes.size(), 5U * 3 * c.bytes);
    const bool bgra = c.format == OP_PixelFormat::BGRA8Fixed;
    for (int32_t y = 0; y < 3; ++y) {
        // Row 0 of the shown picture is its top. With BottomLeft the top is the last row in
        // memory, so y = 0 reads memory row 2, and y = 2 reads row 0.
        const int32_t memoryRow = c.firstPixel == TOP_FirstPixel::TopLeft ? y : 2 - y;
        for (int32_t x = 0; x < 5; ++x) {
            for (std::size_t b = 0; b < c.bytes; ++b) {
                // Swaps the first and third byte for BGRA: shown bytes 0, 1, 2 come from memory
                // bytes 2, 1, 0, while byte 3, the alpha, stays in place. For the other formats
                // the byte is compared with the one at its own place.
                const std::size_t from = bgra && b < 3 ? 2 - b : b;
                ASSERT_EQ(shown.pixel(x, y)[b], pixelPattern(x, memoryRow, from))
                    << "pixel " << x << ", " << y << " byte " << b;
            }
        }
    }
}

// RGBA8 and BGRA8 share one shown code, so only the byte comparison in the test tells whether the
// swap was made for the right one.
INSTANTIATE_TEST_SUITE_P(Formats, UploadFormatTest,
    ::testing::Values(FormatCase{"BGRA8TopLeft", OP_PixelFormat::BGRA8Fixed,
                          TOP_FirstPixel::TopLeft, OP_CPUMemPixelType::RGBA8Fixed, 4},
        FormatCase{"BGRA8BottomLeft", OP_PixelFormat::BGRA8Fixed, TOP_FirstPixel::BottomLeft,
            OP_CPUMemPixelType::RGBA8Fixed, 4},
        FormatCase{"RGBA8TopLeft", OP_PixelFormat::RGBA8Fixed, TOP_FirstPixel::TopLeft,
            OP_CPUMemPixelType::RGBA8Fixed, 4},
        FormatCase{"Mono8TopLeft", OP_PixelFormat::Mono8Fixed, TOP_FirstPixel::TopLeft,
            OP_CPUMemPixelType::R8Fixed, 1},
        FormatCase{"Mono8BottomLeft", OP_PixelFormat::Mono8Fixed, TOP_FirstPixel::BottomLeft,
            OP_CPUMemPixelType::R8Fixed, 1},
        FormatCase{"Mono16TopLeft", OP_PixelFormat::Mono16Fixed, TOP_FirstPixel::TopLeft,
            OP_CPUMemPixelType::R16Fixed, 2},
        FormatCase{"Mono16BottomLeft", OP_PixelFormat::Mono16Fixed, TOP_FirstPixel::BottomLeft,
            OP_CPUMemPixelType::R16Fixed, 2}),
    CaseName());

TEST(Upload11Test, BufferOffsetIsWhereThePictureStarts)
{
    FakeScript11 script;
    script.execute = [](TD::TOP_Output* output, const TD::OP_Inputs*, TD::TOP_Context* context) {
        TD::TOP_UploadInfo info = uploadInfo(4, 2, OP_PixelFormat::Mono8Fixed);
        // uploadPattern sizes the buffer from this offset, writes 24 zeros and puts the pattern
        // after them.
        info.bufferOffset = 24;
        uploadPattern(output, context, info);
    };
    auto node = fakeNode11(script);
    ASSERT_TRUE(node->create());
    const host::CookReport report = node->cook();
    ASSERT_TRUE(report.picture) << report.error;
    EXPECT_EQ(report.upload->bufferOffset, 24U);
    // The size covers the whole buffer, the offset included: 24 bytes ahead and 4 * 2 * 1 for the
    // picture.
    EXPECT_EQ(report.upload->bufferSize, 24U + 8);
    // The last pixel is byte 24 + 1 * 4 + 3 = 31 of the buffer. A host that ignored the offset
    // would read byte 7, one of the zeros.
    EXPECT_EQ(report.picture->pixel(3, 1)[0], pixelPattern(3, 1, 0));
    EXPECT_FALSE(report.picture->poisoned); // the picture's bytes only are judged
}

// One way to make a good 4 x 3 RGBA8 upload unacceptable: spoil changes its info, or bufferBytes
// its buffer.
struct BadUploadCase {
    const char* name;
    std::function<void(TD::TOP_UploadInfo&)> spoil;
    uint64_t bufferBytes; // 0: what the picture needs
    const char* because;
};

class BadUploadTest : public ::testing::TestWithParam<BadUploadCase> { };

TEST_P(BadUploadTest, IsAnErrorOnTheNodeAndTheLastTextureStays)
{
    const BadUploadCase& c = GetParam();
    FakeScript11 script;
    // Captured by reference, so the same node first makes a good cook and then, once this is set,
    // the bad one. The first gives the texture that has to survive.
    bool spoil = false;
    script.execute
        = [&c, &spoil](TD::TOP_Output* output, const TD::OP_Inputs*, TD::TOP_Context* context) {
              TD::TOP_UploadInfo info = uploadInfo(4, 3, OP_PixelFormat::RGBA8Fixed);
              if (!spoil) {
                  uploadPattern(output, context, info);
                  return;
              }
              c.spoil(info);
              // The room a correct upload needs is 4 * 3 pixels of 4 bytes, 48 in all. It stays 48
              // when spoil moves the offset to 1, so the picture then runs one byte past the end.
              const uint64_t bytes = c.bufferBytes != 0 ? c.bufferBytes : 4 * 3 * 4;
              TD::OP_SmartRef<TD::TOP_Buffer> buffer
                  = context->createOutputBuffer(bytes, TD::TOP_BufferFlags::None, nullptr);
              // Fills every byte, so that unwritten memory plays no part in the result and the
              // spoiled field is the only thing wrong.
              std::memset(buffer->data, 7, bytes);
              output->uploadBuffer(&buffer, info, nullptr);
              // A refused upload still passes ownership to the host. The operator must not count
              // on having the buffer back after an error.
              EXPECT_FALSE(buffer); // the host takes it all the same
          };
    auto node = fakeNode11(script);
    ASSERT_TRUE(node->create());
    // Held as a shared pointer, so the comparison with shown() below is by identity: the very same
    // picture, not an equal one.
    const std::shared_ptr<const host::ShownPicture> first = node->cook().picture;
    ASSERT_TRUE(first);
    spoil = true;
    const host::CookReport report = node->cook();
    EXPECT_NE(report.error.find(c.because), std::string::npos) << report.error;
    EXPECT_FALSE(report.uploaded);
    EXPECT_FALSE(report.picture);
    // The record of what was sent is there even though no picture came of it, which is how a
    // refused upload differs from a cook that uploads nothing.
    ASSERT_TRUE(report.upload);
    EXPECT_EQ(node->shown(), first);
    // In the NoWidth case the info says 0, so a 4 here can only come from the earlier texture.
    EXPECT_EQ(report.width, 4); // what the host shows: the last texture
    const host::HostCounters counters = node->counters();
    EXPECT_EQ(counters.errors, 1U);
    // uploads counts the textures made, which is the first cook only, while buffersUploaded counts
    // the buffers handed over, the refused one too. None alive at the end means that the refused
    // buffer was released as well.
    EXPECT_EQ(counters.uploads, 1U);
    EXPECT_EQ(counters.buffersUploaded, 2U);
    EXPECT_EQ(counters.buffersAlive, 0U);
}

INSTANTIATE_TEST_SUITE_P(Fields, BadUploadTest,
    ::testing::Values(
        BadUploadCase{"PixelFormatNotSet",
            [](TD::TOP_UploadInfo& i) { i.textureDesc.pixelFormat = OP_PixelFormat::Invalid; }, 0,
            "pixelFormat -1"},
        BadUploadCase{"FormatTheHostDoesNotShow",
            [](TD::TOP_UploadInfo& i) {
                // The expected message gives this number a name: the host recognises the format
                // and still makes no texture of it.
                i.textureDesc.pixelFormat = static_cast<OP_PixelFormat>(2);
            },
            0, "pixelFormat 2 (RGBA32Float) is none"},
        BadUploadCase{"NoFormatOfTheInterface",
            [](TD::TOP_UploadInfo& i) {
                // Here the message has no name in brackets, as the number belongs to no format of
                // the interface.
                i.textureDesc.pixelFormat = static_cast<OP_PixelFormat>(7);
            },
            0, "pixelFormat 7 is none"},
        BadUploadCase{"TexDimNotSet",
            [](TD::TOP_UploadInfo& i) {
                // Puts back the value a fresh record starts with, as if the operator had never set
                // the field.
                i.textureDesc.texDim = static_cast<TD::OP_TexDim>(host::values11::texDim::kInvalid);
            },
            0, "texDim -1 (eInvalid) is not e2D (0)"},
        // The number a declaration with e2D 1 sends: the host makes a 2D array.
        BadUploadCase{"TwoDimensionalArray",
            [](TD::TOP_UploadInfo& i) {
                i.textureDesc.texDim = static_cast<TD::OP_TexDim>(host::values11::texDim::k2DArray);
            },
            0, "texDim 1 (e2DArray) is not e2D (0)"},
        BadUploadCase{"Cube",
            [](TD::TOP_UploadInfo& i) {
                i.textureDesc.texDim = static_cast<TD::OP_TexDim>(host::values11::texDim::kCube);
            },
            0, "texDim 3 (eCube)"},
        BadUploadCase{
            "DepthTwo", [](TD::TOP_UploadInfo& i) { i.textureDesc.depth = 2; }, 0, "depth 2"},
        BadUploadCase{
            "NoWidth", [](TD::TOP_UploadInfo& i) { i.textureDesc.width = 0; }, 0, "0 x 3"},
        BadUploadCase{"SecondColourBuffer", [](TD::TOP_UploadInfo& i) { i.colorBufferIndex = 1; },
            0, "colorBufferIndex 1"},
        BadUploadCase{"UnknownFirstPixel",
            [](TD::TOP_UploadInfo& i) { i.firstPixel = static_cast<TOP_FirstPixel>(5); }, 0,
            "firstPixel 5"},
        BadUploadCase{
            "BufferOneByteShort", [](TD::TOP_UploadInfo&) {}, 4 * 3 * 4 - 1, "needs 48 bytes"},
        BadUploadCase{"OffsetPastThePicturesRoom",
            [](TD::TOP_UploadInfo& i) { i.bufferOffset = 1; }, 0, "from offset 1"}),
    CaseName());

TEST(Upload11Test, UploadWithNoBufferIsAnError)
{
    FakeScript11 script;
    script.execute = [](TD::TOP_Output* output, const TD::OP_Inputs*, TD::TOP_Context*) {
        // An empty reference, sent with an otherwise valid info, so the missing buffer is the only
        // possible cause of the error. The host has to notice it before reading any data.
        TD::OP_SmartRef<TD::TOP_Buffer> none;
        output->uploadBuffer(&none, uploadInfo(2, 2, OP_PixelFormat::Mono8Fixed), nullptr);
    };
    auto node = fakeNode11(script);
    ASSERT_TRUE(node->create());
    const host::CookReport report = node->cook();
    EXPECT_NE(report.error.find("no buffer"), std::string::npos) << report.error;
    EXPECT_FALSE(report.uploaded);
}

TEST(Upload11Test, CookWithoutUploadKeepsTheLastTexture)
{
    FakeScript11 script;
    // Lets the same node upload on the first cook and return from execute without uploading on the
    // second.
    bool upload = true;
    script.execute
        = [&upload](TD::TOP_Output* output, const TD::OP_Inputs*, TD::TOP_Context* context) {
              if (upload) {
                  uploadPattern(output, context, uploadInfo(6, 2, OP_PixelFormat::Mono16Fixed));
              }
          };
    auto node = fakeNode11(script);
    ASSERT_TRUE(node->create());
    const host::CookReport first = node->cook();
    ASSERT_TRUE(first.uploaded);
    upload = false;
    const host::CookReport second = node->cook();
    // The script asks to cook every frame by default, so execute runs again though no parameter
    // changed.
    EXPECT_TRUE(second.executed);
    EXPECT_FALSE(second.uploaded);
    // No upload was attempted, so there is no record of one; this is not an error, and the error
    // text stays empty.
    EXPECT_FALSE(second.upload);
    EXPECT_FALSE(second.picture);
    EXPECT_TRUE(second.error.empty());
    EXPECT_EQ(node->shown(), first.picture);
    // Size and pixel type describe what the node still shows, the 6 x 2 Mono16 picture of the
    // first cook, and not what this cook produced.
    EXPECT_EQ(second.width, 6);
    EXPECT_EQ(second.pixelType, OP_CPUMemPixelType::R16Fixed);
    // Both cooks count, but only the first made a texture.
    EXPECT_EQ(node->counters().cooks, 2U);
    EXPECT_EQ(node->counters().uploads, 1U);
}

// The 12 bytes at the end of each row a copy may leave unwritten: caught
// wherever they lie, for either interface.
TEST(Upload11Test, RowEndsLeftUnwrittenAreShownAsPoison)
{
    FakeScript11 script;
    script.execute = [](TD::TOP_Output* output, const TD::OP_Inputs*, TD::TOP_Context* context) {
        // Eight pixels of 4 bytes make rows of 32 bytes, four of them, which is the 128 bytes
        // asked for below.
        const TD::TOP_UploadInfo info = uploadInfo(8, 4, OP_PixelFormat::BGRA8Fixed);
        TD::OP_SmartRef<TD::TOP_Buffer> buffer
            = context->createOutputBuffer(8 * 4 * 4, TD::TOP_BufferFlags::None, nullptr);
        auto* data = static_cast<uint8_t*>(buffer->data);
        for (std::size_t row = 0; row < 4; ++row) {
            // Writes 20 of the 32 bytes in each row. The host fills new buffers with its pattern,
            // so the 12 left over still hold it and can be recognised.
            std::memset(data + row * 32, 0x40, 32 - 12);
        }
        output->uploadBuffer(&buffer, info, nullptr);
    };
    auto node = fakeNode11(script);
    ASSERT_TRUE(node->create());
    const host::CookReport report = node->cook();
    // Unwritten bytes do not make the upload fail: the picture is made and shown, and only marked
    // as poisoned.
    ASSERT_TRUE(report.picture) << report.error;
    EXPECT_TRUE(report.picture->poisoned);
    // The four row ends lie apart, and each run of 12 is counted for itself, 48 bytes together.
    // The written value 0x40 adds nothing to the count.
    EXPECT_EQ(report.picture->poisonedBytes, 4U * 12);
    EXPECT_EQ(node->counters().poisonedUploads, 1U);
}

TEST(Upload10Test, RowEndsLeftUnwrittenAreShownAsPoison)
{
    FakeScript script;
    script.width = 8;
    script.height = 4;
    script.execute = [](TOP_OutputFormatSpecs* output, const OP_Inputs*) {
        // In interface 10 the host provides the pixel memory, where interface 11 has the operator
        // ask for a buffer; the same pattern has to be in it beforehand for this to work.
        auto* data = static_cast<uint8_t*>(output->cpuPixelData[0]);
        for (std::size_t row = 0; row < 4; ++row) {
            std::memset(data + row * 32, 0x40, 32 - 12);
        }
        // Names cpuPixelData[0], the memory just written, as the one holding the new picture.
        output->newCPUPixelDataLocation = 0;
    };
    auto node = fakeNode(script);
    ASSERT_TRUE(node->create());
    const host::CookReport report = node->cook();
    ASSERT_TRUE(report.picture);
    EXPECT_TRUE(report.picture->poisoned);
    // The same 48 bytes as in interface 11's test, since the same row ends were left out.
    EXPECT_EQ(report.picture->poisonedBytes, 4U * 12);
    EXPECT_EQ(node->counters().poisonedUploads, 1U);
}

} // namespace
} // namespace kestrik::test
