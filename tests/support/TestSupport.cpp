/*
 * Supplies controlled surroundings for the operator and the means to judge its output. The fake
 * timing advances its own clock and the simulator's instead of sleeping, and a hold plugs into its
 * pause hook to stop a reset midway. A node's factory callbacks share one atomic pointer to the
 * live instance, which lets the hook before execute settle it first. The picture checks render the
 * camera frame again from its number and return an empty string when the host's picture agrees.
 */
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "tools/host/PixelTypes.h"
#include "tools/run/Pictures.h"

namespace kestrik::test {

// Swapping the buffer returns the old one, kept for the destructor. Captures that overlap have to
// end in reverse order, or std::cout is left with the wrong buffer.
StatusCapture::StatusCapture()
    : previous_(std::cout.rdbuf(stream_.rdbuf()))
{ }

// Runs before stream_ is destroyed, so std::cout does not keep a pointer to a dead buffer.
StatusCapture::~StatusCapture() { std::cout.rdbuf(previous_); }

// Hands out complete lines only. After "ab\ncd" it returns "ab" and leaves consumed_ at 3; "cd"
// comes from a later call, once its newline has been written.
Lines StatusCapture::take()
{
    const std::string all = stream_.str();
    Lines result;
    std::size_t start = consumed_;
    for (std::size_t end = all.find('\n', start); end != std::string::npos;
         end = all.find('\n', start)) {
        result.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    consumed_ = start;
    return result;
}

ResetTiming::TimePoint FastResetTiming::Now()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Moving on before the read means a loop that waits for a deadline on this clock reaches it
    // without sleeping.
    now_ += std::chrono::milliseconds(1);
    return now_;
}

void FastResetTiming::advance(std::chrono::milliseconds by)
{
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += by;
}

bool FastResetTiming::Pause(std::chrono::milliseconds duration, Interruption& interruption)
{
    // Both hooks run before the mutex is taken. A hook may block for long, as ResetHold's does, or
    // call advance(), which locks the same non-recursive mutex and would deadlock. As onPause
    // comes first, a hold on kResetWait also delays onWait.
    if (onPause) {
        onPause(duration, interruption);
    }
    // The duration alone tells the restart wait from a poll's pause.
    const bool restartWait = duration == kResetWait;
    if (restartWait && onWait) {
        onWait();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (restartWait) {
            waits.push_back(duration);
        } else {
            ++pollPauses;
        }
        now_ += duration;
    }
    // The simulator has its own clock, which has to move by the same amount, or a device that is
    // offline after its reset would not come back during the wait.
    simulator().advanceClock(duration);
    // Asked last, so an interruption that arrived while a hook was blocking is still reported.
    return interruption.Interrupted();
}

ResetHold::ResetHold(FastResetTiming& timing, std::chrono::milliseconds at)
    : timing_(timing)
    , at_(at)
{
    // The hook captures this and replaces any onPause set earlier, which is not put back when the
    // hold ends.
    timing_.onPause = [this](std::chrono::milliseconds duration, Interruption& interruption) {
        if (duration != at_) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // held_ is not cleared again, so one object holds one pause. If release() came
            // earlier, the first matching pause still sets held_ but goes straight on.
            if (held_) {
                return; // the first such pause only
            }
            held_ = true;
            changed_.notify_all();
        }
        // Two things can end the hold: released_, guarded by this mutex, and the interruption,
        // which has its own wait. The loop therefore alternates between them every millisecond,
        // with the mutex dropped before waiting so that release() can take it.
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (released_) {
                    return;
                }
            }
            if (interruption.WaitFor(std::chrono::milliseconds(1))) {
                return;
            }
        }
    };
}

ResetHold::~ResetHold()
{
    release();
    timing_.onPause = nullptr;
}

void ResetHold::waitUntilHeld()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate makes this return at once when the hold was reached earlier. There is no time
    // limit, so a reset that makes a pause of this duration has to be under way or about to start.
    changed_.wait(lock, [this] { return held_; });
}

void ResetHold::release()
{
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

namespace {

// "key = value" with the spaces around either trimmed; false for a blank
// line or a comment.
bool splitSetting(const std::string& line, std::string& key, std::string& value)
{
    const auto trim = [](std::string text) {
        // The carriage return is trimmed at the end only, for CRLF lines. For a lone "\r", first
        // is 0 and last is npos, so the length npos - 0 + 1 wraps to 0 and the result is empty as
        // well.
        const std::size_t first = text.find_first_not_of(" \t");
        const std::size_t last = text.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    // The first equals sign splits the line, so a value may contain more of them: "A=b=c" gives
    // "A" and "b=c".
    const std::size_t equals = line.find('=');
    if (trim(line).empty() || trim(line)[0] == '#' || equals == std::string::npos) {
        return false;
    }
    key = trim(line.substr(0, equals));
    value = trim(line.substr(equals + 1));
    return true;
}

// Goes over the input once, so the ampersand of an entity just written is not escaped again.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string writeSettingsFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path);
    // The plain format takes the lines as they are, comments and blank ones included; the XML
    // branch below drops whatever splitSetting() rejects.
    if (!kCameraApiVmbCpp) {
        for (const std::string& line : lines) {
            out << line << "\n";
        }
        return path;
    }
    // Collected before anything is written, because model and id belong in the opening element yet
    // may stand on any line. A repeated model or id keeps its last value, while a repeated feature
    // is written each time.
    std::string model;
    std::string id;
    std::string features;
    for (const std::string& line : lines) {
        std::string key;
        std::string value;
        if (!splitSetting(line, key, value)) {
            continue;
        }
        if (key == "model") {
            model = value;
        } else if (key == "id") {
            id = value;
        } else {
            features
                += "    <Feature name=\"" + escaped(key) + "\">" + escaped(value) + "</Feature>\n";
        }
    }
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CameraSettings model=\"" << escaped(model)
        << "\"";
    if (!id.empty()) {
        out << " id=\"" << escaped(id) << "\"";
    }
    out << ">\n  <RemoteDevice>\n" << features << "  </RemoteDevice>\n</CameraSettings>\n";
    return path;
}

sim::CameraSpec steppedCamera(bool colour)
{
    sim::CameraSpec spec;
    spec.colour = colour ? sim::ColourName::Rgb8Packed : sim::ColourName::None;
    spec.frameRate = 0.0;
    // A reset keeps the device away until the reset's wait moves the
    // runtime's clock on: its reset command is answered meanwhile.
    spec.offlineAfterReset = std::chrono::milliseconds(100);
    return spec;
}

bool TestableTop::settle()
{
#if KESTRIK_HOST_INTERFACE >= 11
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Read once before the loop, so notices that arrive during the wait do not prolong it.
    const uint64_t notices = frameSignal->Notices();
    while (!frameSignal->Done(notices)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
#endif
    return true;
}

std::unique_ptr<host::HostEmulator> testableNode(ResetTiming& timing, host::HostOptions options)
{
    // The instance the node made last, while it lives.
    auto made = std::make_shared<std::atomic<TestableTop*>>(nullptr);
    // The caller's hook is moved into the capture before the new lambda is assigned over it, so it
    // survives and runs first. Each lambda holds a share of the pointer cell, which thus lives as
    // long as the last of them.
    options.beforeCall = [made, previous = std::move(options.beforeCall)](const char* call) {
        if (previous) {
            previous(call);
        }
        if (std::strcmp(call, "execute") == 0) {
            // Null before the first creation and after a destruction, when there is nothing to
            // settle.
            if (TestableTop* top = made->load()) {
                top->settle();
            }
        }
    };
#if KESTRIK_HOST_INTERFACE >= 11
    host::OperatorFunctions11 functions;
    functions.create = [&timing, made](const TD::OP_NodeInfo* info,
                           TD::TOP_Context* context) -> TD::TOP_CPlusPlusBase* {
        auto* top = new TestableTop(info, context, timing);
        made->store(top);
        return top;
    };
    functions.destroy = [made](TD::TOP_CPlusPlusBase* instance, TD::TOP_Context*) {
        // Cleared before the delete, so the hook cannot pick up an instance that is being
        // destroyed.
        made->store(nullptr);
        delete instance;
    };
#else
    host::OperatorFunctions functions;
    functions.create = [&timing, made]() -> TOP_CPlusPlusBase* {
        auto* top = new TestableTop(nullptr, timing);
        made->store(top);
        return top;
    };
    functions.destroy = [made](TOP_CPlusPlusBase* instance) {
        made->store(nullptr);
        delete instance;
    };
#endif
    return std::make_unique<host::HostEmulator>(std::move(functions), std::move(options));
}

TestableTop* testable(const host::HostEmulator& node)
{
#if KESTRIK_HOST_INTERFACE >= 11
    // The cast is unchecked: the node has to come from testableNode(), whose factory makes
    // TestableTop objects. A null instance stays null.
    return static_cast<TestableTop*>(node.instance11());
#else
    return static_cast<TestableTop*>(node.instance());
#endif
}

ExpectedPicture expectedPicture(uint64_t frameNumber, uint32_t cameraWidth, uint32_t cameraHeight,
    sim::PixelFormat format, int32_t hostWidth, int32_t hostHeight)
{
    const std::size_t cameraBpp = sim::bytesPerPixel(format);
    std::vector<uint8_t> image(std::size_t{cameraWidth} * cameraHeight * cameraBpp);
    sim::Runtime::renderFrame(frameNumber, cameraWidth, cameraHeight, format, image.data());

    ExpectedPicture picture;
    picture.width = hostWidth;
    picture.height = hostHeight;
    const bool mono = format == sim::PixelFormat::Mono8;
    picture.pixelType = mono ? OP_CPUMemPixelType::R8Fixed : OP_CPUMemPixelType::RGBA8Fixed;
    const std::size_t bpp = mono ? 1 : 4;
    const auto width = static_cast<std::size_t>(hostWidth);
    const auto height = static_cast<std::size_t>(hostHeight);
    // The zero fill is the black padding; for mono nothing more is needed outside the camera's
    // image.
    picture.bytes.assign(width * height * bpp, 0);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            uint8_t* out = &picture.bytes[(y * width + x) * bpp];
            if (!mono) {
                out[3] = 255; // black padding is opaque too
            }
            if (x >= cameraWidth || y >= cameraHeight) {
                continue;
            }
            // Source rows are cameraWidth long, destination rows hostWidth. For RGB pixel (2, 1)
            // of a 1280-wide camera on a 640-wide host, the source offset is (1280 + 2) * 3 = 3846
            // and the destination offset (640 + 2) * 4 = 2568. The copy takes three bytes and
            // leaves the alpha set above.
            const uint8_t* in = &image[(y * cameraWidth + x) * cameraBpp];
            std::memcpy(out, in, cameraBpp);
        }
    }
    return picture;
}

std::string pictureDifference(const host::ShownPicture& shown, const ExpectedPicture& expected)
{
    char text[512];
    // Compared first, since the byte comparison below uses the same offsets in both pictures.
    if (shown.width != expected.width || shown.height != expected.height
        || shown.pixelType != expected.pixelType) {
        std::snprintf(text, sizeof text, "the host shows %d x %d %s, expected %d x %d %s%s",
            shown.width, shown.height, host::pixelTypeName(shown.pixelType), expected.width,
            expected.height, host::pixelTypeName(expected.pixelType),
            shown.width == 0 ? " (nothing was ever uploaded)" : "");
        return text;
    }
    if (shown.bytes == expected.bytes) {
        return "";
    }
    const std::size_t bpp = host::bytesPerPixel(expected.pixelType);
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t p = 0; p * bpp < expected.bytes.size(); ++p) {
        if (std::memcmp(&shown.bytes[p * bpp], &expected.bytes[p * bpp], bpp) != 0) {
            if (differing == 0) {
                first = p;
            }
            ++differing;
        }
    }
    const auto bytesAt = [bpp, first](const std::vector<uint8_t>& bytes) {
        std::string hex;
        for (std::size_t i = 0; i < bpp; ++i) {
            char b[4];
            std::snprintf(b, sizeof b, "%02X", bytes[first * bpp + i]);
            hex += b;
        }
        return hex;
    };
    const auto width = static_cast<std::size_t>(expected.width);
    // The pixel index is turned back into a position: index 1285 at width 1280 is (5, 1).
    std::snprintf(text, sizeof text,
        "%zu of %zu pixels differ; first at (%zu, %zu) from the top left: shown %s, expected %s%s",
        differing, expected.bytes.size() / bpp, first % width, first / width,
        bytesAt(shown.bytes).c_str(), bytesAt(expected.bytes).c_str(),
        shown.poisoned ? "; the host shows bytes the cook did not write" : "");
    return text;
}

std::optional<uint32_t> shownFrameNumber(const host::ShownPicture& shown)
{
    return run::cameraStamp(shown);
}

} // namespace kestrik::test

namespace kestrik::test {

bool isBayer(sim::PixelFormat format)
{
    return format == sim::PixelFormat::BayerGR8 || format == sim::PixelFormat::BayerRG8
        || format == sim::PixelFormat::BayerGB8 || format == sim::PixelFormat::BayerBG8;
}

namespace {

// The channel (0 R, 1 G, 2 B) a Bayer layout puts at a site: the name gives
// the first two pixels of the first row.
int channelAt(sim::PixelFormat format, uint32_t x, uint32_t y)
{
    static const int kRg[2][2] = {{0, 1}, {1, 2}};
    static const int kGr[2][2] = {{1, 0}, {2, 1}};
    static const int kGb[2][2] = {{1, 2}, {0, 1}};
    static const int kBg[2][2] = {{2, 1}, {1, 0}};
    // Needs a Bayer format, as the last branch takes whatever the first three do not. The row's
    // parity picks the pair and the column's parity the entry: BayerRG8 at (3, 2) reads kRg[0][1],
    // which is 1, green.
    const int(*pattern)[2] = format == sim::PixelFormat::BayerRG8 ? kRg
        : format == sim::PixelFormat::BayerGR8                    ? kGr
        : format == sim::PixelFormat::BayerGB8                    ? kGb
                                                                  : kBg;
    return pattern[y % 2][x % 2];
}

} // namespace

std::string bayerSitesDifference(const host::ShownPicture& shown, uint64_t frameNumber,
    uint32_t width, uint32_t height, sim::PixelFormat format)
{
    if (shown.pixelType != OP_CPUMemPixelType::RGBA8Fixed) {
        return "not RGBA";
    }
    std::vector<uint8_t> raw(std::size_t{width} * height);
    sim::Runtime::renderFrame(frameNumber, width, height, format, raw.data());
    // Walks the host's picture and stops at the first mismatch. A picture smaller than the
    // camera's is checked only for the part it shows, so its size is for the caller to check.
    for (int32_t y = 0; y < shown.height; ++y) {
        for (int32_t x = 0; x < shown.width; ++x) {
            const uint8_t* pixel = shown.pixel(x, y);
            const auto cx = static_cast<uint32_t>(x);
            const auto cy = static_cast<uint32_t>(y);
            if (cx < width && cy < height) {
                const int channel = channelAt(format, cx, cy);
                // For BayerGB8 at (1, 0) the channel is 2, so the blue byte has to equal raw[1].
                // The other two channels are interpolated and are not compared.
                if (pixel[channel] != raw[std::size_t{cy} * width + cx] || pixel[3] != 255) {
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y)
                        + ") does not keep its raw sample";
                }
            } else if (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0 || pixel[3] != 255) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is not black";
            }
        }
    }
    return "";
}

} // namespace kestrik::test
