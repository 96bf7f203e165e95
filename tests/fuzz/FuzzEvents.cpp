// libFuzzer target: the input is a camera, the ranges its features report, and a sequence of
// host and camera events (create, destroy, cooks, pulses with any name, every parameter with any
// value a host may hand over (camera names, formats, exposure modes, regions, binning, frame
// rates, bandwidths, user sets, settings files, triggers, values that are not numbers), frames
// with any status, size and format (Bayer and the two-byte greys included), unplugs during a
// notification, resets pulsed on a second host thread while the first cooks, and every fault of
// the simulated runtime). The camera is of the basic family or one of the vendor's GigE and USB
// cameras, grey or colour, its integer and float features reporting the presets' ranges or
// ranges and increments at the limits of their types. The operator lives in a node of the host
// emulator. Checked after every event: no cook leaves an error on the node; a picture the host
// shows after an upload holds no byte the cook did not write and is exactly a frame delivered,
// upright, pixel for pixel (a Bayer frame demosaiced, a two-byte grey shifted up to 16 bits);
// a frame the camera delivered whole while capture ran is shown by the cooks that follow; the
// operator holds at most one frame once its reset has ended (and interface 11's copier is done
// with the frames that arrived); once the operator is destroyed no
// frame or observer is alive.
//
// Input: byte 0 the camera (basic, GigE grey, GigE colour, USB grey, USB colour), byte 1 the
// ranges, then the events.

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using namespace kestrik;
using namespace std::chrono_literals;

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

class Reader {
public:
    Reader(const uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    { }
    bool done() const { return size_ == 0; }
    uint8_t next()
    {
        if (size_ == 0) {
            return 0;
        }
        --size_;
        return *data_++;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// What a delivered frame holds: its region of the sensor's picture, as the
// runtime draws it, and its layout.
struct Geometry {
    sim::Runtime::Region region;
    sim::PixelFormat format;
};

bool isDeepGrey(sim::PixelFormat format)
{
    return format == sim::PixelFormat::Mono10 || format == sim::PixelFormat::Mono12
        || format == sim::PixelFormat::Mono14 || format == sim::PixelFormat::Mono16;
}

// The channel (0 R, 1 G, 2 B) a Bayer layout has at a site of the frame; the
// name gives the first two pixels of row 0.
int siteColour(sim::PixelFormat format, uint32_t x, uint32_t y)
{
    const bool evenRow = y % 2 == 0;
    const bool evenColumn = x % 2 == 0;
    // The colour at (0, 0) and whether row 0 starts with green.
    switch (format) {
    case sim::PixelFormat::BayerRG8:
        return evenRow ? (evenColumn ? 0 : 1) : (evenColumn ? 1 : 2);
    case sim::PixelFormat::BayerGR8:
        return evenRow ? (evenColumn ? 1 : 0) : (evenColumn ? 2 : 1);
    case sim::PixelFormat::BayerGB8:
        return evenRow ? (evenColumn ? 1 : 2) : (evenColumn ? 0 : 1);
    default: // BayerBG8
        return evenRow ? (evenColumn ? 2 : 1) : (evenColumn ? 1 : 0);
    }
}

// A reference demosaic, one pixel at a time: the pixel's own sample in its
// channel; at a red or blue site green from the four side neighbours and the
// other colour from the four diagonal ones; at a green site its row's colour
// from the left and right neighbours and the other from above and below;
// rounded means, halves up. Neighbours beyond the image are mirrored about
// its outermost row or column, not repeating it; a dimension of one pixel
// has none, and a colour with no sample at all is 0.
std::array<uint8_t, 3> demosaicAt(const std::vector<uint8_t>& raw, uint32_t width, uint32_t height,
    sim::PixelFormat format, uint32_t x, uint32_t y)
{
    const auto mirrored = [](int64_t at, uint32_t size) -> int64_t {
        if (size == 1) {
            return at == 0 ? 0 : -1;
        }
        if (at < 0) {
            return -at;
        }
        if (at >= size) {
            return 2 * (int64_t{size} - 1) - at;
        }
        return at;
    };
    // The samples at the given offsets that exist; their rounded mean.
    const auto mean = [&](std::initializer_list<std::pair<int, int>> offsets) -> uint8_t {
        uint32_t sum = 0;
        uint32_t count = 0;
        for (const auto& [dx, dy] : offsets) {
            const int64_t sx = mirrored(int64_t{x} + dx, width);
            const int64_t sy = mirrored(int64_t{y} + dy, height);
            if (sx < 0 || sy < 0) {
                continue;
            }
            sum += raw[static_cast<std::size_t>(sy) * width + static_cast<std::size_t>(sx)];
            ++count;
        }
        if (count == 0) {
            return 0;
        }
        if (count != 2 && count != 4 && count != 1) {
            fail("the reference demosaic found neither two nor four neighbours");
        }
        return static_cast<uint8_t>((sum + count / 2) / count);
    };
    std::array<uint8_t, 3> rgb{};
    const int own = siteColour(format, x, y);
    rgb[own] = raw[std::size_t{y} * width + x];
    if (own != 1) {
        rgb[1] = mean({{-1, 0}, {1, 0}, {0, -1}, {0, 1}});
        rgb[2 - own] = mean({{-1, -1}, {1, -1}, {-1, 1}, {1, 1}});
    } else {
        const int rowColour = siteColour(format, x + 1, y);
        rgb[rowColour] = mean({{-1, 0}, {1, 0}});
        rgb[2 - rowColour] = mean({{0, -1}, {0, 1}});
    }
    return rgb;
}

// The picture the host should show for a frame: the frame anchored at the
// top-left corner, cut where the host's picture ends, the rest black (alpha
// 255 in RGBA); "RGB8Packed" as R, G, B, 255, a Bayer mosaic demosaiced (RGBA8Fixed),
// "Mono8" as it is (R8Fixed), a two-byte grey of n bits shifted up by 16 - n
// (R16Fixed). Nothing for a layout the node never shows.
std::optional<test::ExpectedPicture> expectedPicture(
    uint64_t number, const Geometry& g, int32_t hostWidth, int32_t hostHeight)
{
    const uint32_t width = g.region.width;
    const uint32_t height = g.region.height;
    std::vector<uint8_t> raw(sim::imageBytes(g.format, width, height));
    sim::Runtime::renderRegion(number, g.region, g.format, raw.data());

    test::ExpectedPicture picture;
    picture.width = hostWidth;
    picture.height = hostHeight;
    std::size_t bpp = 4;
    if (g.format == sim::PixelFormat::Mono8) {
        picture.pixelType = OP_CPUMemPixelType::R8Fixed;
        bpp = 1;
    } else if (isDeepGrey(g.format)) {
        picture.pixelType = OP_CPUMemPixelType::R16Fixed;
        bpp = 2;
    } else if (g.format == sim::PixelFormat::Rgb8Packed || test::isBayer(g.format)) {
        picture.pixelType = OP_CPUMemPixelType::RGBA8Fixed;
    } else {
        return std::nullopt;
    }
    const auto hostW = static_cast<uint32_t>(hostWidth);
    const auto hostH = static_cast<uint32_t>(hostHeight);
    picture.bytes.assign(std::size_t{hostW} * hostH * bpp, 0);
    const unsigned shift = 16 - sim::significantBits(g.format);
    for (uint32_t y = 0; y < hostH; ++y) {
        for (uint32_t x = 0; x < hostW; ++x) {
            uint8_t* out = &picture.bytes[(std::size_t{y} * hostW + x) * bpp];
            if (bpp == 4) {
                out[3] = 255;
            }
            if (x >= width || y >= height) {
                continue;
            }
            const std::size_t at = std::size_t{y} * width + x;
            if (g.format == sim::PixelFormat::Rgb8Packed) {
                std::memcpy(out, &raw[3 * at], 3);
            } else if (g.format == sim::PixelFormat::Mono8) {
                out[0] = raw[at];
            } else if (bpp == 2) {
                const auto value
                    = static_cast<uint16_t>((raw[2 * at] | (raw[2 * at + 1] << 8)) << shift);
                out[0] = static_cast<uint8_t>(value & 0xFF);
                out[1] = static_cast<uint8_t>(value >> 8);
            } else {
                const std::array<uint8_t, 3> rgb = demosaicAt(raw, width, height, g.format, x, y);
                std::memcpy(out, rgb.data(), 3);
            }
        }
    }
    return picture;
}

// The frame number the camera stamped into its image, from what the host
// shows: in the first four bytes of an RGB or Mono8 frame, in the high
// bytes of the first four values of a two-byte grey (the Mono8 picture
// spread over the format's bits, then shifted up). Nothing for a Bayer
// frame, whose stamp the demosaic does not keep. The grey stamps are read
// in memory order, not from the top row alone: interface 11's texture is
// the frame's own size, so a frame narrower than four pixels carries its
// stamp on into its second row (interface 10's picture is the host's, wider
// than four pixels, where the two readings are the same).
std::optional<uint32_t> stampOf(const host::ShownPicture& shown)
{
    if (shown.pixelType == OP_CPUMemPixelType::R16Fixed) {
        if (shown.bytes.size() < 8) {
            return std::nullopt;
        }
        const uint8_t stamp[4] = {shown.bytes[1], shown.bytes[3], shown.bytes[5], shown.bytes[7]};
        return sim::Runtime::frameNumberOf(stamp);
    }
    if (shown.pixelType == OP_CPUMemPixelType::R8Fixed) {
        if (shown.bytes.size() < 4) {
            return std::nullopt;
        }
        return sim::Runtime::frameNumberOf(shown.bytes.data());
    }
    return test::shownFrameNumber(shown);
}

// Ranges at the limits of their types for the features the operator clamps
// its values into: the bandwidth's integers, the binning, and the floats of
// exposure, gain and frame rate. Each keeps its default within it.
void giveExtremeRanges(sim::CameraSpec& c, uint8_t profile)
{
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    static const sim::IntRange kInts[]
        = {{kMin, kMax, 1}, {kMin, kMax, kMax}, {kMax - 10, kMax, 3}, {kMin, kMin + 10, 7},
            {kMin + 1, kMax - 1, kMax / 3}, {0, kMax, kMax}, {kMin, -1, 2}, {1, kMax, kMax - 1}};
    static const sim::FloatLimits kFloats[] = {{-1e308, 1e308, 0.0}, {1e-300, 1e300, 1e-300},
        {-DBL_MAX, DBL_MAX, DBL_MAX}, {0.0, DBL_MAX, 0.5}, {-DBL_MAX, 0.0, 1e-3}};
    switch (profile % 4) {
    case 1: {
        const sim::IntRange& range = kInts[(profile / 4) % 8];
        c.packetSizeRange = range;
        c.streamBytesRange = range;
        c.throughputLimitRange = range;
        c.binningMaximum = (profile & 0x80) != 0 ? kMax : 8;
        break;
    }
    case 2: {
        const sim::FloatLimits& limits = kFloats[(profile / 4) % 5];
        c.exposureLimits = limits;
        c.gainLimits = limits;
        c.frameRateLimits = limits;
        c.balanceRatioLimits = limits;
        break;
    }
    case 3: {
        c.streamBytesRange = kInts[(profile / 4) % 8];
        c.throughputLimitRange = kInts[(profile / 32) % 8];
        c.frameRateLimits = kFloats[(profile / 4) % 5];
        break;
    }
    default:
        break; // the presets' ranges
    }
}

class Session {
public:
    Session(uint8_t camera, uint8_t ranges)
        : node_(test::testableNode(timing_, hostOptions()))
    {
        sim::Runtime& s = sim::Runtime::instance();
        s.reset();
        s.useManualClock();
        s.setLogFrameCalls(false);
        sim::CameraSpec spec;
        switch (camera % 5) {
        case 1:
            spec = sim::CameraSpec::gige(sim::Sensor::Mono);
            break;
        case 2:
            spec = sim::CameraSpec::gige(sim::Sensor::Colour);
            break;
        case 3:
            spec = sim::CameraSpec::usb(sim::Sensor::Mono);
            break;
        case 4:
            spec = sim::CameraSpec::usb(sim::Sensor::Colour);
            break;
        default:
            spec = test::steppedCamera();
            break;
        }
        spec.frameRate = 0.0; // frames come from the events only
        spec.offlineAfterReset = 1000ms;
        spec.width = 64; // small frames keep the runs fast; sizes vary per frame
        spec.height = 48;
        giveExtremeRanges(spec, ranges);
        s.addCamera(spec);
    }

    ~Session()
    {
        destroy();
        sim::Runtime::instance().reset();
    }

    void run(Reader& in)
    {
        while (!in.done()) {
            event(in);
            awaitReset();
            // Interface 11's copier takes a frame out of the observer and
            // gives it back once copied, while the next one may arrive: the
            // count is of the node at rest, the copier done with every frame
            // that has arrived.
            if (test::TestableTop* top = test::testable(*node_); top != nullptr && !top->settle()) {
                fail("the copier did not handle the frames that arrived");
            }
            awaitRefused();
            if (sim::Runtime::instance().framesOutside(0) > 1) {
                fail("the observer holds more than one frame");
            }
        }
    }

private:
    void event(Reader& in)
    {
        sim::Runtime& s = sim::Runtime::instance();
        const uint8_t kind = in.next() % 29;
        if (kind != 2 && kind != 3 && kind != 5) {
            // Anything else may rightly keep the next cook from showing a
            // frame (a restart, a parameter the cook must write first).
            wholeFrameWaiting_ = false;
            missedCooks_ = 0;
        }
        switch (kind) {
        case 0:
            if (!node_->hasInstance() && !node_->create()) {
                fail("the node did not create the operator");
            }
            break;
        case 1:
            destroy();
            break;
        case 2:
            cook(0);
            break;
        case 3:
            cook(1);
            break;
        case 4:
            pulse(in);
            break;
        case 5:
            frame(in);
            break;
        case 6:
            s.setStartupResult(in.next() % 2 != 0 ? VmbErrorNoTL : VmbErrorSuccess);
            break;
        case 7:
            s.setListResult(in.next() % 2 != 0 ? VmbErrorInternalFault : VmbErrorSuccess);
            break;
        case 8: {
            const bool fails = in.next() % 2 != 0;
            s.configure(0, [fails](sim::CameraSpec& c) {
                c.openResult = fails ? VmbErrorInvalidAccess : VmbErrorSuccess;
            });
            break;
        }
        case 9: {
            const bool fails = in.next() % 2 != 0;
            s.configure(0, [fails](sim::CameraSpec& c) {
                c.startResult = fails ? VmbErrorResources : VmbErrorSuccess;
            });
            break;
        }
        case 10:
            if (in.next() % 2 != 0) {
                s.unplug(0);
            } else {
                s.plug(0);
            }
            break;
        case 11: {
            const auto behaviour = static_cast<sim::ResetBehaviour>(in.next() % 3);
            s.configure(0, [behaviour](sim::CameraSpec& c) { c.resetBehaviour = behaviour; });
            break;
        }
        case 12: {
            const auto offline = std::chrono::milliseconds(500 * (in.next() % 10));
            s.configure(0, [offline](sim::CameraSpec& c) { c.offlineAfterReset = offline; });
            break;
        }
        case 13: {
            const bool has = in.next() % 2 != 0;
            s.configure(0, [has](sim::CameraSpec& c) { c.hasDeviceReset = has; });
            break;
        }
        case 14: {
            const bool colour = in.next() % 2 != 0;
            s.configure(0, [colour](sim::CameraSpec& c) {
                c.colour = colour ? sim::ColourName::Rgb8Packed : sim::ColourName::None;
            });
            break;
        }
        case 15:
            s.advanceClock(std::chrono::milliseconds(20 * in.next()));
            break;
        case 16:
            cameraName(in);
            break;
        case 17:
            menu(in, "Format", 5);
            break;
        case 18:
            menu(in, "Exposuremode", 3);
            break;
        case 19:
            number(in, in.next() % 2 != 0 ? "Exposuretime" : "Gain");
            break;
        case 20: {
            // The Bayer layouts the camera also offers (and, with no colour
            // format, starts in).
            const uint8_t which = in.next();
            s.configure(0, [which](sim::CameraSpec& c) {
                c.bayerFormats.clear();
                const sim::PixelFormat layouts[]
                    = {sim::PixelFormat::BayerGR8, sim::PixelFormat::BayerRG8,
                        sim::PixelFormat::BayerGB8, sim::PixelFormat::BayerBG8};
                for (int i = 0; i < 4; ++i) {
                    if ((which >> i) & 1) {
                        c.bayerFormats.push_back(layouts[i]);
                    }
                }
            });
            break;
        }
        case 21:
            unplugDuringANotification();
            break;
        case 22:
            resetOnASecondThread(in);
            break;
        case 24: {
            // The other menus, on a camera that may lack their features.
            static const std::pair<const char*, int> kMenus[]
                = {{"Region", 3}, {"Frameratemode", 2}, {"Userset", 5}, {"Trigger", 8},
                    {"Triggeredge", 2}, {"Whitebalance", 3}};
            const auto& [name, items] = kMenus[in.next() % 6];
            menu(in, name, items);
            break;
        }
        case 25: {
            static const char* const kNumbers[]
                = {"Width", "Height", "Offsetx", "Offsety", "Binning", "Framerate", "Bandwidth"};
            number(in, kNumbers[in.next() % 7]);
            break;
        }
        case 26: {
            const uint8_t which = in.next();
            if (which % 2 == 0) {
                node_->setParameter("Newestframe", (which / 2) % 2);
            } else {
                // Settings files the runtime cannot load: missing, relative,
                // a folder.
                static const char* const kPaths[]
                    = {"", "/nonexistent/camera.xml", "camera.xml", "/"};
                node_->setParameter("Settingsfile", std::string(kPaths[(which / 2) % 4]));
            }
            break;
        }
        case 27:
            softTrigger();
            break;
        case 28:
            features(in);
            break;
        default: {
            // Formats the node cannot take.
            const uint8_t flags = in.next();
            s.configure(0, [flags](sim::CameraSpec& c) {
                c.offersMono8 = (flags & 1) == 0;
                c.hasPixelFormat = (flags & 2) == 0;
            });
            break;
        }
        }
    }

    // A reset runs on the operator's worker; each event ends with it ended,
    // so that a run is the same run every time.
    void awaitReset()
    {
        test::TestableTop* top = test::testable(*node_);
        while (top != nullptr && top->resetting()) {
            std::this_thread::yield();
        }
    }

    void cameraName(Reader& in)
    {
        static const char* const kNames[]
            = {"", "DEV_SIM0", "SIM0", "DEV_SIM1", "DEV_SIM", "DEV_SIM0 ",
                ("a camera name longer than any buffer a small-string optimisation "
                 "keeps in place")};
        node_->setParameter("Camera", std::string(kNames[in.next() % 7]));
    }

    // The table of features: none, a path with no DAT, a DAT that is not a
    // table, or a table of up to four rows of names (of every type the
    // cameras have, missing ones, ones the node's parameters drive, a
    // command, a feature locked while streaming) and values of every form.
    void features(Reader& in)
    {
        static const char* const kNames[] = {"Gamma", "Sharpness", "LUTValue", "LUTSelector",
            "LUTEnable", "DeviceUserID", "SensorShutterMode", "DeviceTemperature", "TimestampReset",
            "GevTimestampControlReset", "GVSPPacketSize", "BlackLevel", "Width", "PixelFormat",
            "ExposureTime", "TriggerMode", "Nonsense", "", "name"};
        static const char* const kValues[]
            = {"", "1", "0x10", "1.8", "-3", "On", "Rolling", "GlobalReset", "true", "abc", "1e308",
                "99999999999999999999", "seventeen letters!", "4093", "Blue", "1500", " 2 "};
        constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];
        constexpr std::size_t kValueCount = sizeof kValues / sizeof kValues[0];
        const uint8_t which = in.next();
        switch (which % 4) {
        case 0:
            node_->setParameter("Features", std::string());
            return;
        case 1:
            node_->setParameter("Features", std::string("/fuzz/missing"));
            return;
        case 2:
            node_->setDAT("/fuzz/text", host::HostDAT{{{"Gamma 1.8"}}, false});
            node_->setParameter("Features", std::string("/fuzz/text"));
            return;
        default:
            break;
        }
        host::HostDAT table;
        const int rows = (which / 4) % 5;
        for (int row = 0; row < rows; ++row) {
            const uint8_t name = in.next();
            const uint8_t value = in.next();
            table.rows.push_back({kNames[name % kNameCount], kValues[value % kValueCount]});
        }
        node_->setDAT("/fuzz/table", std::move(table));
        node_->setParameter("Features", std::string("/fuzz/table"));
    }

    // An item by index (indices out of range the host refuses to set).
    void menu(Reader& in, const char* name, int items)
    {
        node_->setParameter(name, static_cast<int>(in.next() % items));
    }

    void number(Reader& in, const char* name)
    {
        static const double kValues[] = {0.0, 1.0, 10000.0, 12345.6, -5.0, 1e12,
            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), 6.02, 48.0, 1e-300};
        node_->setParameter(name, kValues[in.next() % 12]);
    }

    // A frame given back during its notification and refused is the node's
    // until it is queued again: interface 11's copier does so once the
    // notification is over, interface 10's next cook or frame.
    void awaitRefused()
    {
        test::TestableTop* top = test::testable(*node_);
        if (top == nullptr || test::kInterface < 11) {
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const vmb::shared_ptr<FrameObserver> observer = top->observer();
        while (!SP_ISNULL(observer) && SP_ACCESS(observer)->RefusedWaiting() && top->capturing()
            && !top->resetting()) {
            if (std::chrono::steady_clock::now() > deadline) {
                fail("a refused frame was never queued again");
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    // The cable is pulled while a frame's notification is in progress.
    void unplugDuringANotification()
    {
        sim::Runtime& s = sim::Runtime::instance();
        const uint64_t number = s.counts(0).produced;
        const Geometry g{acquiredRegion(), s.pixelFormat(0)};
        const sim::HeldStep held = s.holdStep(0, sim::HoldPoint::InFrameQuery);
        std::thread unplug([&s] { s.unplug(0); });
        const sim::StepResult result = s.release(held);
        unplug.join();
        if (held.held && result == sim::StepResult::Delivered) {
            geometry_[number] = g;
        }
    }

    // "Softtrigger": a frame the camera may deliver, exposed on the device's
    // thread; waited for, so that it is known and the frames after it are
    // numbered as counted.
    void softTrigger()
    {
        if (!node_->hasInstance()) {
            return;
        }
        sim::Runtime& s = sim::Runtime::instance();
        const uint64_t number = s.counts(0).produced;
        const Geometry g{acquiredRegion(), s.pixelFormat(0)};
        node_->pulse("Softtrigger");
        s.waitForExposures(0);
        if (s.counts(0).produced > number) {
            geometry_[number] = g;
        }
    }

    // A second host thread pulses "Reset" while this one cooks.
    void resetOnASecondThread(Reader& in)
    {
        if (!node_->hasInstance()) {
            return;
        }
        const int cooks = in.next() % 4;
        std::thread other([this] { node_->pulse("Reset"); });
        for (int i = 0; i < cooks; ++i) {
            cook(1);
        }
        other.join();
    }

    void destroy()
    {
        if (!node_->hasInstance()) {
            return;
        }
        node_->destroy();
        if (sim::Runtime::liveFrames() != 0 || sim::Runtime::liveObservers() != 0) {
            fail("a frame or an observer outlived the operator");
        }
    }

    void pulse(Reader& in)
    {
        static const char kLetters[] = {'R', 'e', 's', 't', 'r', 'E', ' ', '2'};
        std::string name;
        const int length = in.next() % 8;
        for (int i = 0; i < length; ++i) {
            name += kLetters[in.next() % sizeof kLetters];
        }
        // The host pulses only a declared pulse; any other name is the
        // operator's own robustness, by a direct call.
        if (node_->hasInstance() && !node_->pulse(name)) {
            test::testable(*node_)->pulsePressed(name.c_str(), nullptr);
        }
    }

    void frame(Reader& in)
    {
        static const VmbFrameStatusType kStatuses[] = {VmbFrameStatusComplete,
            VmbFrameStatusIncomplete, VmbFrameStatusTooSmall, VmbFrameStatusInvalid};
        sim::Runtime& s = sim::Runtime::instance();
        const uint8_t flags = in.next();
        sim::FrameFault fault;
        fault.status = kStatuses[flags % 4];
        fault.incompleteFields
            = (flags & 0x10) != 0 ? sim::IncompleteFields::Garbage : sim::IncompleteFields::Stale;
        switch (in.next() % 4) {
        case 0:
            break; // the camera's own size
        case 1:
        case 2:
            fault.width = 2 + in.next() % 64;
            fault.height = 2 + in.next() % 64;
            break;
        default:
            fault.width = 1400;
            fault.height = 1100;
            break;
        }
        const uint64_t number = s.counts(0).produced;
        Geometry g{acquiredRegion(), s.pixelFormat(0)};
        if (fault.width != 0) {
            g.region
                = sim::Runtime::Region{fault.width, fault.height, 0, 0, fault.width, fault.height};
        }
        test::TestableTop* top = test::testable(*node_);
        const bool capturing = top != nullptr && top->capturing() && !top->resetting();
        if (s.step(0, fault) == sim::StepResult::Delivered) {
            geometry_[number] = g;
            // A whole frame of the acquisition's size, to a capture that runs:
            // the next cook must show it (or a newer one).
            if (capturing && fault.status == VmbFrameStatusComplete && fault.width == 0) {
                wholeFrameWaiting_ = true;
            }
        }
    }

    // The region the device acquires, as its frames carry it: the whole
    // sensor on a basic camera; else "Width", "Height", "OffsetX" and
    // "OffsetY" within the sensor at the binning in force (none of them can
    // change while the device acquires).
    sim::Runtime::Region acquiredRegion() const
    {
        const sim::Runtime& s = sim::Runtime::instance();
        const sim::CameraSpec spec = s.spec(0);
        if (spec.family == sim::FeatureFamily::Basic) {
            return {spec.width, spec.height, 0, 0, spec.width, spec.height};
        }
        const auto value = [&s](const char* name) {
            return static_cast<uint32_t>(std::stoul(s.featureValue(0, name)));
        };
        return {spec.width / value("BinningHorizontal"), spec.height / value("BinningVertical"),
            value("OffsetX"), value("OffsetY"), value("Width"), value("Height")};
    }

    void cook(int active)
    {
        test::TestableTop* top = test::testable(*node_);
        if (top == nullptr) {
            return;
        }
        // A whole frame came to a running capture since the last cook, and
        // "Active" stays on: this cook has a frame to show.
        const bool frameDue = wholeFrameWaiting_ && active == 1 && activeOn_ && top->capturing()
            && !top->resetting();
        wholeFrameWaiting_ = false;
        activeOn_ = active == 1;
        node_->setParameter("Active", active);
        const host::CookReport report = node_->cook();
        if (!report.error.empty()) {
            fail(report.error.c_str());
        }
        if (!report.uploaded) {
            // One such cook may race a notification; two in a row show none.
            if (frameDue && ++missedCooks_ >= 2) {
                fail("the cooks show none of the frames the camera delivered");
            }
            return;
        }
        missedCooks_ = 0;
        const host::ShownPicture& shown = *report.picture;
        if (shown.poisoned) {
            fail("the host shows bytes the cook did not write");
        }
        const std::optional<uint32_t> number = stampOf(shown);
        if (number && geometry_.count(*number) != 0 && !test::isBayer(geometry_[*number].format)) {
            const auto found = geometry_.find(*number);
            const std::optional<test::ExpectedPicture> expected
                = expectedPicture(*number, found->second, shown.width, shown.height);
            if (!expected || !test::pictureDifference(shown, *expected).empty()) {
                fail("the host does not show exactly the frame the cook named");
            }
            geometry_.erase(geometry_.begin(), std::next(found));
            return;
        }
        if (!bayerShown(shown)) {
            fail("the host shows no frame the camera delivered");
        }
    }

    // A Bayer frame carries no readable stamp: the picture is one of the
    // Bayer frames delivered, demosaiced. Frames of one size may look alike
    // (the picture of a small one hardly moves), so the oldest that matches
    // is taken to be the one shown: a newer look-alike may still arrive late
    // and be shown by a later cook.
    bool bayerShown(const host::ShownPicture& shown)
    {
        for (auto it = geometry_.begin(); it != geometry_.end(); ++it) {
            const Geometry& g = it->second;
            if (!test::isBayer(g.format)) {
                continue;
            }
            const std::optional<test::ExpectedPicture> expected
                = expectedPicture(it->first, g, shown.width, shown.height);
            if (expected && test::pictureDifference(shown, *expected).empty()) {
                geometry_.erase(geometry_.begin(), std::next(it));
                return true;
            }
        }
        return false;
    }

    // On interface 10 the host chooses a small picture, not the operator's
    // 1280 x 1024: every run stays fast, and frames both larger and smaller
    // than the picture come.
    static host::HostOptions hostOptions()
    {
        host::HostOptions options;
        options.outputSize = host::OutputSize{96, 72}; // interface 10's
        // Interface 11's textures are the frames' size; the host's watch of
        // which thread writes each page is left to the tests, for speed (a
        // write after an upload is still caught).
        options.trackWrites = false;
        return options;
    }

    test::FastResetTiming timing_;
    std::unique_ptr<host::HostEmulator> node_;
    std::map<uint64_t, Geometry> geometry_;
    bool wholeFrameWaiting_ = false;
    bool activeOn_ = false;
    int missedCooks_ = 0;
};

NullBuffer sink;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::cout.rdbuf(&sink);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    const uint8_t camera = in.next();
    const uint8_t ranges = in.next();
    Session session(camera, ranges);
    session.run(in);
    return 0;
}
