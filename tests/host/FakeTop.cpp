/*
 * Plays an operator from a script: each host callback logs itself first, then hands over what the
 * script holds or runs the script's function. getGeneralInfo also remembers the pixel type it
 * announced for the calling thread, and the default execute reads it back to size its pixels, so
 * the two must run on the same thread in that order. The script is borrowed, so edits made between
 * calls show in the next one, and it must outlive the instance. One mutex guards the call log and
 * the recorded pulses; the other script fields are read without it.
 */
#include "tests/host/FakeTop.h"

#include <cstring>
#include <utility>

#include "tools/host/PixelTypes.h"

namespace kestrik::test {

namespace {

// Kept per thread, not per instance: two threads may cook the same FakeTop at once, and a plain
// member would let one overwrite the type the other is about to use. A thread that has announced
// nothing reads RGBA8Fixed.
thread_local OP_CPUMemPixelType announced = OP_CPUMemPixelType::RGBA8Fixed;

} // namespace

// Steps of 7 per column, 31 per row and 101 per byte make shifted, flipped or swapped data show
// up. The sum wraps to a byte: x 1, y 2, b 3 gives 7 + 62 + 303 + 1 = 373, stored as 117.
uint8_t pixelPattern(int32_t x, int32_t y, std::size_t b)
{
    return static_cast<uint8_t>(x * 7 + y * 31 + static_cast<int32_t>(b) * 101 + 1);
}

void fillPattern(void* block, int32_t width, int32_t height, std::size_t bpp)
{
    auto* bytes = static_cast<uint8_t*>(block);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            for (std::size_t b = 0; b < bpp; ++b) {
                // Rows are packed without padding. With width 8 and bpp 4, byte 3 of pixel (2, 1)
                // is at (1 * 8 + 2) * 4 + 3 = 43. The casts come first so that the product is not
                // computed in 32 bits.
                bytes[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                          + static_cast<std::size_t>(x))
                        * bpp
                    + b]
                    = pixelPattern(x, y, b);
            }
        }
    }
}

void FakeTop::log(std::string call)
{
    std::lock_guard<std::mutex> lock(lock_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> FakeTop::takeCalls()
{
    std::lock_guard<std::mutex> lock(lock_);
    // Taking and emptying the list under one lock means that a call logged by another thread lands
    // either in this result or in the next, and is never lost.
    return std::exchange(calls_, {});
}

OP_CPUMemPixelType FakeTop::announcedOnThisThread() { return announced; }

void FakeTop::getGeneralInfo(TOP_GeneralInfo* ginfo, const OP_Inputs*, void*)
{
    log("getGeneralInfo");
    // pixelTypeOf is asked once and its answer stored, so the host and execute see the same type
    // even if the function would answer differently next time.
    announced = script_.pixelTypeOf ? script_.pixelTypeOf() : script_.pixelType;
    ginfo->cookEveryFrame = script_.cookEveryFrame;
    ginfo->memPixelType = announced;
    // Without allFields the remaining fields keep whatever the host put in them, which lets a test
    // look at the host's own defaults.
    if (script_.allFields) {
        ginfo->clearBuffers = false;
        ginfo->mipmapAllTOPs = false;
        ginfo->cookEveryFrameIfAsked = script_.cookEveryFrameIfAsked;
        ginfo->inputSizeIndex = 0;
    }
}

bool FakeTop::getOutputFormat(TOP_OutputFormat* format, const OP_Inputs*, void*)
{
    log("getOutputFormat");
    if (script_.asksForSize) {
        format->width = script_.width;
        format->height = script_.height;
    }
    return script_.asksForSize;
}

void FakeTop::execute(TOP_OutputFormatSpecs* output, const OP_Inputs* inputs, TOP_Context*, void*)
{
    log("execute");
    // A scripted execute replaces the default entirely, so it must also name a block itself if it
    // wants a picture uploaded.
    if (script_.execute) {
        script_.execute(output, inputs);
        return;
    }
    fillPattern(
        output->cpuPixelData[0], output->width, output->height, host::bytesPerPixel(announced));
    output->newCPUPixelDataLocation = 0;
}

int32_t FakeTop::getNumInfoCHOPChans(void*)
{
    log("getNumInfoCHOPChans");
    return static_cast<int32_t>(script_.channels.size());
}

void FakeTop::getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void*)
{
    log("getInfoCHOPChan(" + std::to_string(index) + ")");
    // The index must be below the count that getNumInfoCHOPChans returned; it is not checked here.
    chan->name->setString(script_.channels[static_cast<std::size_t>(index)].first.c_str());
    chan->value = script_.channels[static_cast<std::size_t>(index)].second;
}

bool FakeTop::getInfoDATSize(OP_InfoDATSize* infoSize, void*)
{
    log("getInfoDATSize");
    // Tested before table[0] is read below, since an empty table has no first row to take the
    // column count from.
    if (script_.table.empty()) {
        return false;
    }
    infoSize->rows = static_cast<int32_t>(script_.table.size());
    infoSize->cols = static_cast<int32_t>(script_.table[0].size());
    infoSize->byColumn = script_.tableByColumn;
    return true;
}

void FakeTop::getInfoDATEntries(int32_t index, int32_t nEntries, OP_InfoDATEntries* entries, void*)
{
    log("getInfoDATEntries(" + std::to_string(index) + ", " + std::to_string(nEntries) + ")");
    // index is a row, or a column when tableByColumn is set, and e runs along it. By column, index
    // 1 reads table[0][1], table[1][1] and so on; the table itself is stored by rows in both
    // cases.
    for (int32_t e = 0; e < nEntries; ++e) {
        const auto line = static_cast<std::size_t>(index);
        const auto entry = static_cast<std::size_t>(e);
        const std::string& text
            = script_.tableByColumn ? script_.table[entry][line] : script_.table[line][entry];
        entries->values[e]->setString(text.c_str());
    }
}

void FakeTop::getWarningString(OP_String* warning, void*)
{
    log("getWarningString");
    warning->setString(script_.warning.c_str());
}

void FakeTop::getErrorString(OP_String* error, void*)
{
    log("getErrorString");
    error->setString(script_.error.c_str());
}

void FakeTop::getInfoPopupString(OP_String* popup, void*)
{
    log("getInfoPopupString");
    popup->setString(script_.popup.c_str());
}

void FakeTop::setupParameters(OP_ParameterManager* manager, void*)
{
    log("setupParameters");
    if (script_.parameters) {
        script_.parameters(manager);
    }
}

void FakeTop::pulsePressed(const char* name, void*)
{
    log(std::string("pulsePressed(") + name + ")");
    // log() has released this mutex by now. It is not recursive, so calling log() while holding it
    // would deadlock.
    std::lock_guard<std::mutex> lock(lock_);
    script_.pulses.emplace_back(name);
}

// made is filled when the host calls create, not when this returns, so the pointer it names must
// still be valid then. The instance belongs to the node, which gives it back through destroy.
std::unique_ptr<host::HostEmulator> fakeNode(
    FakeScript& script, host::HostOptions options, FakeTop** made)
{
    host::OperatorFunctions functions;
    functions.create = [&script, made]() -> TOP_CPlusPlusBase* {
        auto* top = new FakeTop(script);
        if (made != nullptr) {
            *made = top;
        }
        return top;
    };
    functions.destroy = [](TOP_CPlusPlusBase* instance) { delete instance; };
    return std::make_unique<host::HostEmulator>(std::move(functions), std::move(options));
}

} // namespace kestrik::test
