// libFuzzer target: the input is a sequence of host and camera events (create,
// destroy, cooks, pulses with any name, every parameter with any value a
// host may hand over (camera names, formats, exposure modes, regions, frame
// rates, user sets, settings files, triggers, values that are not numbers), frames with any status,
// size and format (Bayer included), unplugs during a notification, resets pulsed on a second host
// thread while the first cooks, and every fault of the simulated runtime). The operator lives in a
// node of the host emulator. Checked after every event: no cook leaves an error on the node; a
// picture the host shows after an upload holds no byte the cook did not write and is exactly a
// frame delivered, upright (for a Bayer frame: every site keeps its raw sample); the operator holds
// at most one frame once its reset has ended; once the operator is destroyed no frame or observer
// is alive.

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

struct Geometry {
    uint32_t width;
    uint32_t height;
    sim::PixelFormat format;
};

class Session {
public:
    Session()
        : node_(test::testableNode(timing_, hostOptions()))
    {
        sim::Runtime& s = sim::Runtime::instance();
        s.reset();
        s.useManualClock();
        s.setLogFrameCalls(false);
        sim::CameraSpec spec = test::steppedCamera();
        spec.offlineAfterReset = 1000ms;
        spec.width = 64; // small frames keep the runs fast; sizes vary per frame
        spec.height = 48;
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
            if (sim::Runtime::instance().framesOutside(0) > 1) {
                fail("the observer holds more than one frame");
            }
        }
    }

private:
    void event(Reader& in)
    {
        sim::Runtime& s = sim::Runtime::instance();
        switch (in.next() % 28) {
        case 0:
            if (node_->instance() == nullptr && !node_->create()) {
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
            if (node_->instance() != nullptr) {
                node_->pulse("Softtrigger");
            }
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

    // The cable is pulled while a frame's notification is in progress.
    void unplugDuringANotification()
    {
        sim::Runtime& s = sim::Runtime::instance();
        const uint64_t number = s.counts(0).produced;
        const sim::CameraSpec spec = s.spec(0);
        const sim::PixelFormat format = s.pixelFormat(0);
        const sim::HeldStep held = s.holdStep(0, sim::HoldPoint::InFrameQuery);
        std::thread unplug([&s] { s.unplug(0); });
        const sim::StepResult result = s.release(held);
        unplug.join();
        if (held.held && result == sim::StepResult::Delivered) {
            geometry_[number] = {spec.width, spec.height, format};
        }
    }

    // A second host thread pulses "Reset" while this one cooks.
    void resetOnASecondThread(Reader& in)
    {
        if (node_->instance() == nullptr) {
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
        if (node_->instance() == nullptr) {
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
        if (node_->instance() != nullptr && !node_->pulse(name)) {
            node_->instance()->pulsePressed(name.c_str(), nullptr);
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
        const sim::CameraSpec spec = s.spec(0);
        const uint64_t number = s.counts(0).produced;
        if (s.step(0, fault) == sim::StepResult::Delivered) {
            geometry_[number] = {fault.width != 0 ? fault.width : spec.width,
                fault.height != 0 ? fault.height : spec.height, s.pixelFormat(0)};
        }
    }

    void cook(int active)
    {
        if (node_->instance() == nullptr) {
            return;
        }
        node_->setParameter("Active", active);
        const host::CookReport report = node_->cook();
        if (!report.error.empty()) {
            fail(report.error.c_str());
        }
        if (!report.uploaded) {
            return;
        }
        const host::ShownPicture& shown = *report.picture;
        if (shown.poisoned) {
            fail("the host shows bytes the cook did not write");
        }
        if (bayerShown(shown)) {
            return;
        }
        const std::optional<uint32_t> number = test::shownFrameNumber(shown);
        const auto found = number ? geometry_.find(*number) : geometry_.end();
        if (found == geometry_.end()) {
            fail("the host shows no frame the camera delivered");
        }
        const Geometry& g = found->second;
        if (!test::pictureDifference(shown,
                test::expectedPicture(
                    *number, g.width, g.height, g.format, shown.width, shown.height))
                 .empty()) {
            fail("the host does not show exactly the frame the cook named");
        }
        geometry_.erase(geometry_.begin(), std::next(found));
    }

    // A Bayer frame carries no readable stamp: the picture is one of the
    // Bayer frames delivered, newest first, each site its raw sample.
    bool bayerShown(const host::ShownPicture& shown)
    {
        for (auto it = geometry_.rbegin(); it != geometry_.rend(); ++it) {
            const Geometry& g = it->second;
            if (!test::isBayer(g.format)) {
                continue;
            }
            if (test::bayerSitesDifference(shown, it->first, g.width, g.height, g.format).empty()) {
                geometry_.erase(geometry_.begin(), it.base());
                return true;
            }
        }
        return false;
    }

    // The host chooses a small picture, not the operator's 1280 x 1024: every
    // run stays fast, and frames both larger and smaller than the picture
    // come.
    static host::HostOptions hostOptions()
    {
        host::HostOptions options;
        options.outputSize = host::OutputSize{96, 72};
        return options;
    }

    test::FastResetTiming timing_;
    std::unique_ptr<host::HostEmulator> node_;
    std::map<uint64_t, Geometry> geometry_;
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
    Session session;
    session.run(in);
    return 0;
}
