/*
 * Runs an operator library in an emulated host at a steady rate and gathers what happened.
 * runPlugin parses the scheduled events, adds the simulated cameras, loads the library, creates
 * the node and sets its parameters; a Runner then cooks from one or more host threads. Before a
 * cook, due events, trigger pulses and, on thread 0, a changed feature table are applied; after
 * it, the cook's report goes into the Shared figures under one lock. Once the threads are joined,
 * the figures are completed around the node's destruction and turned into the JSON summary.
 */
#include "tools/run/Run.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <io.h>
// The Windows C runtime puts an underscore before this POSIX name; the macro lets cookAll ask
// about descriptor 2, standard error, in the same way on both.
#define KESTRIK_ISATTY _isatty
#else
#include <unistd.h>
#define KESTRIK_ISATTY isatty
#endif

#include "ApiLibrary.h"
#include "camera/sim/control/SimRuntime.h"
#include "tools/host/HostEmulator.h"
#include "tools/host/PixelTypes.h"
#include "tools/run/FeatureFile.h"
#include "tools/run/Pictures.h"
#include "tools/run/Schedule.h"
#include "tools/run/SimulatedCameras.h"
#include "tools/run/Summary.h"

namespace kestrik::run {
namespace {

// The value of an info channel the host read, by name.
std::optional<double> channel(const host::NodeInfo& info, const char* name)
{
    // The first channel of that name wins. An absent channel gives nothing rather than 0, so the
    // caller can tell it from a channel whose value is 0.
    for (const host::InfoChannel& c : info.channels) {
        if (c.name == name) {
            return c.value;
        }
    }
    return std::nullopt;
}

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// How often host thread 0 looks whether the file of --features changed.
constexpr long kFeaturePoll = 10;

void printDescription(
    std::ostream& report, const std::string& path, const host::PluginDescription& d)
{
    report << "plug-in: " << path << "\n"
           << "operator: type \"" << d.opType << "\", label \"" << d.opLabel << "\", icon \""
           << d.opIcon << "\", inputs " << d.minInputs << " to " << d.maxInputs << ", author \""
           << d.authorName << "\" <" << d.authorEmail << ">, interface version " << d.apiVersion
           << ", execute mode " << d.executeMode << "\n";
    if (d.listed()) {
        report << "listed: yes\n";
    } else {
        report << "listed: no, the host lists it nowhere and it loads only by hand into a C++ "
                  "TOP, as here:";
        for (const std::string& problem : d.namingProblems) {
            report << " " << problem << ";";
        }
        report << "\n";
    }
    report << std::flush;
}

void printOperator(std::ostream& report, host::HostEmulator& node)
{
    for (const host::Parameter& p : node.parameters()) {
        report << "parameter \"" << p.name << "\": " << host::kindName(p.kind) << ", label \""
               << p.label << "\", page " << (p.hasPage ? "\"" + p.page + "\"" : "none");
        if (p.numericKind()) {
            const OP_NumericParameter& n = p.numeric;
            // Only the first component of each numeric parameter is printed. The clamp part reads
            // "min max" with both ends clamped, "min" or "max" with one, and "none" with neither.
            report << ", default " << n.defaultValues[0] << ", range " << n.minValues[0] << " to "
                   << n.maxValues[0] << ", slider " << n.minSliders[0] << " to " << n.maxSliders[0]
                   << ", clamp " << (n.clampMins[0] ? "min " : "") << (n.clampMaxes[0] ? "max" : "")
                   << ((n.clampMins[0] || n.clampMaxes[0]) ? "" : "none");
        } else {
            report << ", default \"" << p.defaultText << "\"";
        }
        report << "\n";
    }
    for (const host::RefusedParameter& r : node.refusedParameters()) {
        report << "parameter refused: \"" << r.name << "\" (" << r.kind << "): " << r.reason
               << "\n";
    }
    report << std::flush;
}

// Everything the host threads share; guarded by lock.
struct Shared {
    // Not recursive: record must let go of it before it calls checkPicture, which takes it again.
    std::mutex lock;
    std::vector<Event> events;
    RunFigures figures;

    // Cooks whose report held a picture that was not poisoned; progress shows this number while
    // the run goes on.
    long delivered = 0;
    long lastCook = -1; // the highest cook number done
    host::CookReport lastReport;
    // The newest camera frame the host showed, with --check-pictures.
    bool anyShown = false;
    // Means something only once anyShown is true, since 0 could also be a frame's number.
    uint32_t newestShown = 0;
    // The node's warning and error as printed last.
    std::string warning;
    std::string error;
};

// Drives one run: it applies the schedule, cooks the node and records each report. Options, report
// stream and node are held by reference, so they must outlive the runner. The thread that calls
// cookAll serves as host thread 0, which alone polls the feature file and draws the progress line.
class Runner {
public:
    // simulated: the simulated camera runtime is loaded, so the camera
    // events can happen.
    Runner(const Options& options, std::ostream& report, host::HostEmulator& node,
        std::vector<Event> events, bool simulated)
        : options_(options)
        , report_(report)
        , node_(node)
        , simulated_(simulated)
    {
        shared_.events = std::move(events);
        if (!options.features.empty()) {
            features_.emplace(options.features);
            // Sets the table before the first cook. No host thread runs yet, and the references
            // this call uses were bound in the initializer list above.
            followFeatures(0);
        }
        if (options.checkPictures) {
            // Capture starts at creation, after the camera was seen idle.
            Phase start;
            start.event = "start";
            start.sawStopped = true;
            shared_.figures.pictures.on = true;
            shared_.figures.pictures.phases.push_back(start);
        }
    }

    // Cooks every cook, spread over the host threads; returns the cooks made.
    long cookAll();
    Shared& shared() { return shared_; }

private:
    void hostThread(int thread);
    void applyEvents(long cook, double elapsed);
    void record(long cook, const host::CookReport& report, bool capturing);
    void checkPicture(long cook, const host::ShownPicture& picture, bool capturing);
    void progress(long cook, bool last);
    // Hands the operator the table of --features again when the file
    // changed; on host thread 0, every kFeaturePoll cooks.
    void followFeatures(long cook);
    std::string pngPath(const std::string& name) const
    {
        return (std::filesystem::path(options_.out) / name).string();
    }

    const Options& options_;
    std::ostream& report_;
    host::HostEmulator& node_;
    const bool simulated_;
    std::optional<FeatureFile> features_;
    Shared shared_;
    // This, the period, the start time and showProgress_ are set in cookAll before it starts a
    // thread and only read afterwards, so they need no lock.
    long plannedCooks_ = 0;
    Clock::duration period_{};
    Clock::time_point start_;
    bool showProgress_ = false;
    // Whether a progress line stands on the terminal now. Only the thread that called cookAll
    // touches it, so it needs no lock.
    bool progressShown_ = false;
};

long Runner::cookAll()
{
    const double rate = options_.rate > 0 ? options_.rate : 60.0;
    // A cook count wins over a duration. With neither given, 5 s at 60 cooks a second make 300
    // cooks; a fraction is cut off, so 0.01 s at that rate makes none.
    plannedCooks_ = options_.cooks > 0
        ? options_.cooks
        : static_cast<long>((options_.seconds > 0 ? options_.seconds : 5.0) * rate);
    // The progress line needs a terminal on standard error, no JSON output and a planned run of
    // more than 3 s: 300 cooks at 60 a second last 5 s and show it, 120 cooks last 2 s and do not.
    showProgress_ = !options_.json && KESTRIK_ISATTY(2) != 0
        && static_cast<double>(plannedCooks_) / rate > 3.0;
    period_ = std::chrono::duration_cast<Clock::duration>(Seconds(1.0 / rate));
    start_ = Clock::now();

    std::vector<std::thread> others;
    for (int thread = 1; thread < options_.hostThreads; ++thread) {
        others.emplace_back([this, thread] { hostThread(thread); });
    }
    // Thread 0's share runs on the calling thread, so hostThreads = 1 starts no other thread.
    hostThread(0);
    for (std::thread& t : others) {
        t.join();
    }
    if (showProgress_) {
        // Wipes the progress line left by the last cook.
        progress(plannedCooks_, true);
    }
    shared_.figures.seconds = Seconds(Clock::now() - start_).count();
    return plannedCooks_;
}

// Thread t makes cooks t, t + threads, t + 2 * threads, ... each at its time;
// a thread that fell behind (a reset blocks its thread for seconds) goes on
// at its rate rather than cooking in a burst.
void Runner::hostThread(int thread)
{
    const int threads = options_.hostThreads;
    // The threads start one period apart and then step by threads periods, which together gives
    // the asked rate. At 60 cooks a second with 2 threads, thread 1 cooks first at about 16.7 ms
    // and then every 33.3 ms. The step is also the loop's stride, so hostThreads must be at least
    // 1.
    Clock::time_point next = start_ + period_ * thread;
    for (long cook = thread; cook < plannedCooks_; cook += threads) {
        std::this_thread::sleep_until(next);
        // When the next slot has already passed, the schedule moves up to the present and the
        // missed slots are dropped. The number of cooks stays the same, so the run takes longer
        // instead.
        next = std::max(next + period_ * threads, Clock::now());
        if (thread == 0 && showProgress_) {
            // Takes the progress line away before events or the cook write report lines, which
            // could otherwise end up on the same terminal line; it is drawn again after the cook.
            progress(cook, true);
        }
        applyEvents(cook, Seconds(Clock::now() - start_).count());
        // Thread 0 sees only its own cook numbers. With 4 threads it makes cooks 0, 4, 8 and so
        // on, so this holds at cooks 0, 20 and 40.
        if (thread == 0 && cook % kFeaturePoll == 0) {
            followFeatures(cook);
        }
        // The test is on the overall cook number, so the spacing does not depend on the thread
        // count: with 10, cooks 0, 10 and 20 pulse, whichever thread makes them. The pulse comes
        // before the cook of the same number.
        if (options_.softTriggerEvery > 0 && cook % options_.softTriggerEvery == 0) {
            node_.pulse("Softtrigger");
        }
        // Whether the first camera's capture runs as the cook starts: the
        // picture check counts the frames of a capture started again.
        const bool capturing = options_.checkPictures && sim::Runtime::instance().cameraCount() > 0
            && sim::Runtime::instance().isAcquiring(0);
        const host::CookReport report = node_.cook();
        record(cook, report, capturing);
        if (thread == 0 && showProgress_) {
            progress(cook + 1, false);
        }
    }
}

// Runs in the constructor before any host thread starts, and then on thread 0 only, so features_
// needs no lock.
void Runner::followFeatures(long cook)
{
    if (!features_) {
        return;
    }
    std::optional<host::HostDAT> table = features_->changed();
    if (!table) {
        return;
    }
    // Counted here because the table is moved away on the next line.
    const std::size_t rows = table->rows.size();
    // The table goes in before the parameter that names it, so the name already has a table behind
    // it when it is set.
    node_.setDAT(kFeaturesDAT, std::move(*table));
    node_.setParameter("Features", std::string(kFeaturesDAT));
    report_ << "[cook " << cook << "] features: " << rows << (rows == 1 ? " row" : " rows")
            << " from " << features_->path() << "\n"
            << std::flush;
}

void Runner::applyEvents(long cook, double elapsed)
{
    // Events are claimed under the lock and carried out after it is released. Marking them done
    // while claiming makes each one happen once, on whichever thread first reaches its time, and
    // no other thread waits on the lock while the node or the camera is being told. Events due at
    // the same cook keep the order of the list.
    std::vector<Event::Kind> due;
    {
        std::lock_guard<std::mutex> lock(shared_.lock);
        for (Event& event : shared_.events) {
            if (!event.done && event.at.reached(cook, elapsed)) {
                event.done = true;
                due.push_back(event.kind);
            }
        }
    }
    for (const Event::Kind kind : due) {
        if (options_.checkPictures) {
            // Indexed by the value of the event's kind, so the order must stay that of
            // Event::Kind, and a new kind needs a name here.
            static const char* const kNames[]
                = {"Active = 0", "Active = 1", "Reset", "unplug", "plug"};
            std::lock_guard<std::mutex> lock(shared_.lock);
            PictureCheck& check = shared_.figures.pictures;
            // The phase is opened before the event is carried out. It notes the newest frame shown
            // so far, so that checkPicture can tell frames newer than the event from older ones
            // shown again.
            Phase phase;
            phase.event = kNames[static_cast<int>(kind)];
            phase.cook = cook;
            phase.anyBefore = shared_.anyShown;
            phase.newestBefore = shared_.newestShown;
            check.phases.push_back(phase);
        }
        switch (kind) {
        case Event::Kind::ActiveOff:
            report_ << "[cook " << cook << "] Active = 0\n" << std::flush;
            node_.setParameter("Active", 0.0);
            break;
        case Event::Kind::ActiveOn:
            report_ << "[cook " << cook << "] Active = 1\n" << std::flush;
            node_.setParameter("Active", 1.0);
            break;
        case Event::Kind::Reset:
            report_ << "[cook " << cook << "] pulse Reset\n" << std::flush;
            // Returns at once; the reset runs on the operator's worker.
            node_.pulse("Reset");
            break;
        case Event::Kind::Unplug:
            if (!simulated_) {
                report_ << "[cook " << cook << "] no camera to unplug\n" << std::flush;
                break;
            }
            report_ << "[cook " << cook << "] camera 0 unplugged\n" << std::flush;
            sim::Runtime::instance().unplug(0);
            break;
        case Event::Kind::Plug:
            if (!simulated_) {
                report_ << "[cook " << cook << "] no camera to plug in\n" << std::flush;
                break;
            }
            report_ << "[cook " << cook << "] camera 0 plugged in\n" << std::flush;
            sim::Runtime::instance().plug(0);
            break;
        }
    }
}

void Runner::checkPicture(long cook, const host::ShownPicture& picture, bool capturing)
{
    // Relies on a size that parseSize accepts, as "1280x1024" gives 1280 by 1024; the result is
    // used without a test.
    const host::OutputSize camera = *parseSize(options_.size);
    // Rendering and comparing a whole frame is the slow part, so it is done before the lock is
    // taken and the other threads can go on recording.
    const std::string difference = frameDifference(picture, static_cast<uint32_t>(camera.width),
        static_cast<uint32_t>(camera.height), options_.mono);
    const std::optional<uint32_t> frame = cameraStamp(picture);
    std::lock_guard<std::mutex> lock(shared_.lock);
    PictureCheck& check = shared_.figures.pictures;
    ++check.checked;
    if (!difference.empty()) {
        // Counts every wrong picture but keeps the text of the first one recorded.
        if (check.wrong++ == 0) {
            check.firstWrong = "cook " + std::to_string(cook) + ": " + difference;
        }
        // A wrong picture counts neither as shown in the phase nor towards the newest frame.
        return;
    }
    // There is always a phase here: the constructor opens "start" when pictures are checked. The
    // frame number is present too, because frameDifference returns an empty text only after
    // reading one.
    Phase& phase = check.phases.back();
    ++phase.shown;
    // Counts a frame only if capture was seen stopped in this phase, was running when the cook
    // began, and the frame is newer than the event. If frame 120 was the newest before, 120 shown
    // again does not count and 121 does.
    if (phase.sawStopped && capturing && (!phase.anyBefore || *frame > phase.newestBefore)) {
        ++phase.shownAfterRestart;
    }
    // Threads can get here out of order, so the number only ever rises.
    if (!shared_.anyShown || *frame > shared_.newestShown) {
        shared_.newestShown = *frame;
    }
    shared_.anyShown = true;
}

void Runner::record(long cook, const host::CookReport& report, bool capturing)
{
    if (options_.checkPictures) {
        {
            std::lock_guard<std::mutex> lock(shared_.lock);
            if (!capturing) {
                // One cook that starts without capture is enough. It is noted before the picture
                // is checked and stays set until the next event opens a new phase.
                shared_.figures.pictures.phases.back().sawStopped = true;
            }
        }
        if (report.picture) {
            checkPicture(cook, *report.picture, capturing);
        }
    }
    std::lock_guard<std::mutex> lock(shared_.lock);
    RunFigures& f = shared_.figures;
    // Calls that did not run the operator would only pull the cook times down, so they are left
    // out.
    if (report.executed) {
        f.cookMs.push_back(std::chrono::duration<double, std::milli>(report.executeTime).count());
    }
    // Each error text is kept once, in the order first seen, however many cooks repeat it.
    if (!report.error.empty()
        && std::find(f.errors.begin(), f.errors.end(), report.error) == f.errors.end()) {
        f.errors.push_back(report.error);
    }
    if (report.picture && !report.picture->poisoned) {
        // The operator names a block only for a new frame. From its arrival,
        // as the operator recorded it (a stamp in the picture would not
        // survive a demosaic), to the end of the copy that wrote it.
        ++shared_.delivered;
        // Without this channel the picture still counts as delivered but adds no latency value.
        if (const std::optional<double> age = channel(report.info, "frame_age_ms")) {
            f.latencyMs.push_back(*age);
        }
    }
    // With several threads, reports can come in out of order. If cook 8 is recorded before cook 7,
    // cook 8's report stays the last one.
    if (report.cooked && cook > shared_.lastCook) {
        shared_.lastCook = cook;
        shared_.lastReport = report;
    }
    // What the host shows on the node, whenever it changes, in the order
    // the host read it.
    if (report.cooked) {
        // Each pair ties a label to the text printed last, and now holds this cook's texts in the
        // same order. Only a change is printed: a warning that stays for 100 cooks gives one line
        // when it appears and one when it clears.
        const std::pair<const char*, std::string*> texts[]
            = {{"warning", &shared_.warning}, {"error", &shared_.error}};
        const std::string* now[] = {&report.info.warning, &report.info.error};
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& [what, printed] = texts[i];
            if (*now[i] == *printed) {
                continue;
            }
            *printed = *now[i];
            report_ << "[cook " << cook << "] " << what;
            if (printed->empty()) {
                report_ << " cleared\n";
            } else {
                report_ << ": " << *printed << "\n";
            }
            report_ << std::flush;
        }
    }
    // Counts cooks from 1: with pngEvery 100, cook 99 writes cook-000100.png.
    if (!options_.out.empty() && options_.pngEvery > 0 && (cook + 1) % options_.pngEvery == 0) {
        // Asks the node for what it shows now instead of using the report's picture, so a cook
        // that brought no picture still gets its PNG. The shared pointer keeps the picture alive
        // while it is written.
        const std::shared_ptr<const host::ShownPicture> shown = node_.shown();
        char name[64];
        std::snprintf(name, sizeof name, "cook-%06ld.png", cook + 1);
        if (writePng(pngPath(name), *shown)) {
            f.pngs.push_back(pngPath(name));
        }
    }
}

// With last set, only wipes the line, and does nothing if no line is shown; otherwise draws it
// anew.
void Runner::progress(long cook, bool last)
{
    if (!progressShown_ && last) {
        return;
    }
    long delivered = 0;
    {
        std::lock_guard<std::mutex> lock(shared_.lock);
        delivered = shared_.delivered;
    }
    // Goes back to the start of the line and erases to its end, so a shorter text leaves nothing
    // of a longer one behind.
    std::fprintf(stderr, "\r\033[K");
    if (!last) {
        std::fprintf(
            stderr, "cook %ld/%ld, %ld frame(s) delivered", cook, plannedCooks_, delivered);
    }
    std::fflush(stderr);
    progressShown_ = !last;
}

// The operator parameters the command line sets, as a user sets them on the
// node after creating it.
void setParameters(const Options& options, host::HostEmulator& node)
{
    if (!options.camera.empty()) {
        node.setParameter("Camera", options.camera);
    }
    if (!options.format.empty()) {
        std::string item = options.format;
        // The runner's names are lower case and the menu's begin with a capital: "mono16" becomes
        // "Mono16". The cast to unsigned char is needed because toupper is undefined for negative
        // values.
        item[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
        node.setParameter("Format", item);
    }
    if (options.exposure || options.gain) {
        node.setParameter("Exposuremode", std::string("Manual"));
    }
    // Comes after Manual, so Auto is the mode that stays when an exposure or gain is given as
    // well; their values are still set below.
    if (options.exposureAuto) {
        node.setParameter("Exposuremode", std::string("Auto"));
    }
    if (options.exposure) {
        node.setParameter("Exposuretime", *options.exposure);
    }
    if (options.gain) {
        node.setParameter("Gain", *options.gain);
    }
    if (options.newestFrame) {
        node.setParameter("Newestframe", 1.0);
    }
    if (!options.region.empty()) {
        std::string item = options.region;
        item[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
        node.setParameter("Region", item);
    }
    const std::pair<const char*, const std::optional<int>*> whole[]
        = {{"Width", &options.width}, {"Height", &options.height}, {"Offsetx", &options.offsetX},
            {"Offsety", &options.offsetY}, {"Binning", &options.binning}};
    for (const auto& [name, value] : whole) {
        // Tests whether the option was given, not its value, so an offset of 0 or of -1 is passed
        // on as well.
        if (*value) {
            node.setParameter(name, static_cast<double>(**value));
        }
    }
    if (options.frameRate) {
        // The mode goes first, then the rate that belongs to it.
        node.setParameter("Frameratemode", std::string("Fixed"));
        node.setParameter("Framerate", *options.frameRate);
    }
    if (options.bandwidth) {
        node.setParameter("Bandwidth", *options.bandwidth);
    }
    if (!options.settingsFile.empty()) {
        node.setParameter("Settingsfile", options.settingsFile);
    }
    // Menu items by the runner's lower-case names.
    const std::pair<const char*, const std::string*> menus[]
        = {{"Userset", &options.userSet}, {"Trigger", &options.trigger},
            {"Triggeredge", &options.triggerEdge}, {"Whitebalance", &options.whiteBalance}};
    for (const auto& [name, value] : menus) {
        if (value->empty()) {
            continue;
        }
        std::string item = *value;
        item[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
        // Only the user set names match, once their first letter is a capital; "Camera" or
        // "Software" passes unchanged.
        if (item.rfind("Userset", 0) == 0) {
            item.replace(0, 7, "UserSet"); // "userset1": "UserSet1"
        }
        node.setParameter(name, item);
    }
}

} // namespace

int runPlugin(const Options& options, std::ostream& report, nlohmann::json& summary)
{
    // Parsed first, so a bad event time ends the run before any library is loaded.
    const std::optional<std::vector<Event>> events = parseEvents(EventTimes{
        options.activeOff, options.activeOn, options.resets, options.unplugs, options.plugs});
    if (!events) {
        return kExitUsage;
    }
    // Without the camera runtime (a Windows folder without VimbaCPP.dll)
    // there is no simulated camera, and the plug-in is run all the same.
    std::string missing;
    const bool simulated = ApiLibrary::Load(missing);
    if (simulated) {
        // The cameras are added before the plug-in is loaded and the node created, so they are
        // already there when the operator starts.
        addSimulatedCameras(options);
    } else {
        report << "camera runtime: " << missing << "; no simulated cameras\n" << std::flush;
    }

    // A path given by the user wins. Interface 10 has one default and ignores cameraApi; on
    // interface 11 only "vimba" selects the Vimba library, and an empty value gives the Vimba X
    // one.
    const std::string path = !options.plugin.empty() ? options.plugin
        : options.interface == 10                    ? host::defaultPluginPath()
        : options.cameraApi == "vimba"               ? host::defaultPluginPath11()
                                                     : host::defaultPluginPath11VimbaX();
    // Declared before the node, so it is destroyed after it on every return below, and the exports
    // stay usable for as long as the node exists.
    host::PluginLibrary library(path);
    if (!library.loaded()) {
        std::cerr << "kestrik-run: " << library.error() << "\n";
        return kExitCannotLoad;
    }
    if (!library.resolve()) {
        std::cerr << "kestrik-run: " << path << ": " << library.error() << "\n";
        return kExitMissingExport;
    }

    host::HostOptions hostOptions;
    hostOptions.outputSize = options.outputSize;
    hostOptions.trackWrites = options.trackWrites;
    // The host of the interface asked for: builds up to 2021.30000 speak
    // interface 10, builds 2023.10000 and later interface 11.
    std::unique_ptr<host::HostEmulator> made = options.interface == 10
        ? std::make_unique<host::HostEmulator>(host::exportsOf(library), hostOptions)
        : std::make_unique<host::HostEmulator>(host::exportsOf11(library), hostOptions);
    host::HostEmulator& node = *made;
    const host::PluginDescription& d = node.describe();
    // Printed before the node is created, so the report describes the plug-in even when the host
    // refuses it.
    printDescription(report, path, d);
    if (!node.create()) {
        std::cerr << "kestrik-run: " << node.error() << "\n";
        // Tells a plug-in the host would not accept from one that failed to make an instance. A
        // library that reports interface version 10 in a host of interface 11 counts as refused.
        const bool refused
            = d.apiVersion != options.interface || !host::cpuExecuteMode(d.executeMode);
        return refused ? kExitRefused : kExitNoInstance;
    }
    setParameters(options, node);
    printOperator(report, node);
    if (!options.out.empty()) {
        std::filesystem::create_directories(options.out);
    }

    Runner runner(options, report, node, *events, simulated);
    const long cooks = runner.cookAll();
    // All host threads were joined in cookAll, so the shared figures are read here without the
    // lock.
    Shared& shared = runner.shared();
    RunFigures& f = shared.figures;
    f.interface = options.interface;
    f.cameraApi = options.cameraApi;
    f.cooks = cooks;
    f.hostThreads = options.hostThreads;
    f.framesDelivered = shared.delivered;
    f.host = node.counters();
    f.info = node.info();
    // With no cook recorded as cooked, lastCook is still -1 and the pixel type is given as -1.
    f.pixelType = shared.lastCook >= 0 ? static_cast<int32_t>(shared.lastReport.pixelType) : -1;
    f.output = {shared.lastReport.width, shared.lastReport.height};
    f.listed = d.listed();
    f.namingProblems = d.namingProblems;
    // Written while the node still exists; the info channels above are read before its destruction
    // too.
    if (!options.out.empty()
        && writePng((std::filesystem::path(options.out) / "last.png").string(), *node.shown())) {
        f.pngs.push_back((std::filesystem::path(options.out) / "last.png").string());
    }
    node.destroy();
    f.host = node.counters(); // with what destruction let go
    // Read after the node is destroyed, so that what the operator does to the camera while it
    // shuts down can be counted as well.
    if (simulated && sim::Runtime::instance().cameraCount() > 0) {
        f.camera = sim::Runtime::instance().counts(0);
    }
    summary = summaryJson(f);
    // Operator errors and wrong pictures do not change the exit status; they are left in the
    // figures handed to summaryJson.
    return kExitOk;
}

} // namespace kestrik::run
