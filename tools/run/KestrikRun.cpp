// kestrik-run: the host, on a machine without it. Loads the plug-in library,
// describes, creates and cooks its operator at a fixed rate on the simulated
// camera, changes its parameters on a schedule, writes what the host would
// show as PNG files, and ends with a summary.

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define KESTRIK_ISATTY _isatty
#define KESTRIK_DUP _dup
#define KESTRIK_DUP2 _dup2
#define KESTRIK_FDOPEN _fdopen
#else
#include <unistd.h>
#define KESTRIK_ISATTY isatty
#define KESTRIK_DUP dup
#define KESTRIK_DUP2 dup2
#define KESTRIK_FDOPEN fdopen
#endif

#include "HostObjects.h"
#include "PluginLibrary.h"
#include "SimRuntime.h"

namespace kestrik::run {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

enum ExitCode {
    kExitOk = 0,
    kExitUsage = 2,
    kExitCannotLoad = 3,
    kExitMissingExport = 4,
    kExitWrongVersion = 5,
    kExitNoInstance = 6,
};

// A moment of the run: a cook number, or seconds from the first cook ("2.5s").
struct Moment {
    bool inSeconds = false;
    double value = 0.0;

    static std::optional<Moment> parse(const std::string& text)
    {
        Moment m;
        std::string number = text;
        if (!number.empty() && number.back() == 's') {
            m.inSeconds = true;
            number.pop_back();
        }
        try {
            std::size_t used = 0;
            m.value = std::stod(number, &used);
            if (used != number.size() || m.value < 0) {
                return std::nullopt;
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return m;
    }

    bool reached(long cook, double elapsed) const
    {
        return inSeconds ? elapsed >= value : static_cast<double>(cook) >= value;
    }
};

struct Event {
    enum class Kind { ActiveOff, ActiveOn, Reset };
    Kind kind;
    Moment at;
    bool done = false;
};

struct Options {
    std::string plugin;
    double rate = 60.0;
    long cooks = 0;
    double seconds = 0.0;
    std::vector<std::string> activeOff;
    std::vector<std::string> activeOn;
    std::vector<std::string> resets;
    int cameras = 1;
    bool mono = false;
    double cameraFps = 30.0;
    std::string size = "1280x1024";
    double incomplete = 0.0;
    std::string resetBehaviour = "completes";
    int offlineMs = 1000;
    bool noDeviceReset = false;
    bool openFails = false;
    std::string out;
    long pngEvery = 0;
    bool json = false;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto index
        = static_cast<std::size_t>(std::lround(share * static_cast<double>(values.size() - 1)));
    return values[std::min(index, values.size() - 1)];
}

const char* pixelTypeName(OP_CPUMemPixelType type)
{
    switch (type) {
    case OP_CPUMemPixelType::BGRA8Fixed:
        return "BGRA8Fixed";
    case OP_CPUMemPixelType::RGBA8Fixed:
        return "RGBA8Fixed";
    case OP_CPUMemPixelType::RGBA32Float:
        return "RGBA32Float";
    case OP_CPUMemPixelType::R8Fixed:
        return "R8Fixed";
    }
    return "unknown";
}

// Writes the image of one output buffer: RGBA as colour, one channel as grey.
bool writePng(const std::string& path, const host::HostOutput& output, int index)
{
    const std::size_t bpp = host::bytesPerPixel(output.type());
    if (bpp != 4 && bpp != 1) {
        return false;
    }
    const int components = static_cast<int>(bpp);
    return stbi_write_png(path.c_str(), output.width(), output.height(), components,
               output.buffer(index).data(), output.width() * components)
        != 0;
}

// The host's reports go to `report`; in --json mode that is standard error.
class Runner {
public:
    Runner(const Options& options, std::ostream& report)
        : options_(options)
        , report_(report)
    { }

    int run(nlohmann::json& summary);

private:
    bool configureCameras();
    bool parseEvents();
    void describeOperator(TOP_CPlusPlusBase* instance);
    void applyEvents(TOP_CPlusPlusBase* instance, long cook, double elapsed);
    void progress(long cook, long plannedCooks, bool last);
    std::string pngPath(const std::string& name) const;

    const Options& options_;
    std::ostream& report_;
    std::vector<Event> events_;
    host::HostInputs inputs_;
    bool progressShown_ = false;
    long delivered_ = 0;
};

bool Runner::configureCameras()
{
    sim::Runtime& simulator = sim::Runtime::instance();
    simulator.setLogFrameCalls(false);
    unsigned width = 0;
    unsigned height = 0;
    char x = 0;
    if (std::sscanf(options_.size.c_str(), "%u%c%u", &width, &x, &height) != 3 || x != 'x'
        || width == 0 || height == 0 || width > 16384 || height > 16384) {
        std::cerr << "kestrik-run: --size takes WIDTHxHEIGHT, e.g. 1280x1024\n";
        return false;
    }
    sim::ResetBehaviour behaviour = sim::ResetBehaviour::Completes;
    if (options_.resetBehaviour == "never-done") {
        behaviour = sim::ResetBehaviour::NeverDone;
    } else if (options_.resetBehaviour == "errors") {
        behaviour = sim::ResetBehaviour::Errors;
    } else if (options_.resetBehaviour != "completes") {
        std::cerr << "kestrik-run: --reset-behaviour is completes, never-done or errors\n";
        return false;
    }
    for (int i = 0; i < options_.cameras; ++i) {
        sim::CameraSpec spec;
        spec.width = width;
        spec.height = height;
        spec.colour = options_.mono ? sim::ColourName::None : sim::ColourName::Rgb8Packed;
        spec.hasDeviceReset = !options_.noDeviceReset;
        spec.frameRate = options_.cameraFps;
        spec.faultRates.incomplete = options_.incomplete;
        spec.seed = static_cast<uint32_t>(i + 1);
        spec.resetBehaviour = behaviour;
        spec.offlineAfterReset = std::chrono::milliseconds(options_.offlineMs);
        spec.openResult = options_.openFails ? VmbErrorInvalidAccess : VmbErrorSuccess;
        simulator.addCamera(spec);
    }
    return true;
}

bool Runner::parseEvents()
{
    const std::pair<const std::vector<std::string>*, Event::Kind> lists[]
        = {{&options_.activeOff, Event::Kind::ActiveOff},
            {&options_.activeOn, Event::Kind::ActiveOn}, {&options_.resets, Event::Kind::Reset}};
    for (const auto& [texts, kind] : lists) {
        for (const std::string& text : *texts) {
            const std::optional<Moment> at = Moment::parse(text);
            if (!at) {
                std::cerr << "kestrik-run: '" << text
                          << "' is not a moment: give a cook number (120) or seconds (2.5s)\n";
                return false;
            }
            events_.push_back(Event{kind, *at});
        }
    }
    return true;
}

void Runner::describeOperator(TOP_CPlusPlusBase* instance)
{
    TOP_GeneralInfo general{};
    instance->getGeneralInfo(&general, &inputs_, nullptr);
    TOP_OutputFormat format{};
    const bool hasFormat = instance->getOutputFormat(&format, &inputs_, nullptr);
    host::HostParameterManager parameters;
    instance->setupParameters(&parameters, nullptr);
    OP_InfoDATSize table{};
    const bool hasTable = instance->getInfoDATSize(&table, nullptr);

    report_ << "general: cook every frame " << (general.cookEveryFrame ? "yes" : "no")
            << ", pixel type " << static_cast<int>(general.memPixelType) << " ("
            << pixelTypeName(general.memPixelType) << ")\n";
    if (hasFormat) {
        report_ << "output: " << format.width << " x " << format.height << ", "
                << format.numColorBuffers << " colour buffer(s)\n";
    }
    for (const host::DeclaredParameter& p : parameters.declared()) {
        report_ << "parameter \"" << p.name << "\": " << host::kindName(p.kind) << ", label \""
                << p.label << "\", page " << (p.hasPage ? "\"" + p.page + "\"" : "none")
                << ", default " << p.record.defaultValues[0] << ", range " << p.record.minValues[0]
                << " to " << p.record.maxValues[0] << ", slider " << p.record.minSliders[0]
                << " to " << p.record.maxSliders[0] << ", clamp "
                << (p.record.clampMins[0] ? "min " : "") << (p.record.clampMaxes[0] ? "max" : "")
                << ((p.record.clampMins[0] || p.record.clampMaxes[0]) ? "" : "none") << "\n";
        inputs_.set(p.name, p.record.defaultValues[0]);
    }
    report_ << "info: " << instance->getNumInfoCHOPChans(nullptr) << " channel(s)";
    if (hasTable) {
        report_ << ", table " << table.rows << " x " << table.cols;
    }
    report_ << "\n" << std::flush;
}

void Runner::applyEvents(TOP_CPlusPlusBase* instance, long cook, double elapsed)
{
    for (Event& event : events_) {
        if (event.done || !event.at.reached(cook, elapsed)) {
            continue;
        }
        event.done = true;
        switch (event.kind) {
        case Event::Kind::ActiveOff:
            report_ << "[cook " << cook << "] Active = 0\n" << std::flush;
            inputs_.set("Active", 0);
            break;
        case Event::Kind::ActiveOn:
            report_ << "[cook " << cook << "] Active = 1\n" << std::flush;
            inputs_.set("Active", 1);
            break;
        case Event::Kind::Reset:
            report_ << "[cook " << cook << "] pulse Reset\n" << std::flush;
            instance->pulsePressed("Reset", nullptr);
            break;
        }
    }
}

void Runner::progress(long cook, long plannedCooks, bool last)
{
    if (!progressShown_ && last) {
        return;
    }
    std::fprintf(stderr, "\r\033[K");
    if (!last) {
        std::fprintf(
            stderr, "cook %ld/%ld, %ld frame(s) delivered", cook, plannedCooks, delivered_);
    }
    std::fflush(stderr);
    progressShown_ = !last;
}

std::string Runner::pngPath(const std::string& name) const
{
    return (std::filesystem::path(options_.out) / name).string();
}

int Runner::run(nlohmann::json& summary)
{
    if (!configureCameras() || !parseEvents()) {
        return kExitUsage;
    }

    const std::string path = options_.plugin.empty() ? defaultPluginPath() : options_.plugin;
    PluginLibrary library(path);
    if (!library.loaded()) {
        std::cerr << "kestrik-run: " << library.error() << "\n";
        return kExitCannotLoad;
    }
    if (!library.resolve()) {
        std::cerr << "kestrik-run: " << path << ": " << library.error() << "\n";
        return kExitMissingExport;
    }

    const host::PluginDescription d = host::describe(library.fill);
    report_ << "plug-in: " << path << "\n"
            << "operator: type \"" << d.opType << "\", label \"" << d.opLabel << "\", icon \""
            << d.opIcon << "\", inputs " << d.minInputs << " to " << d.maxInputs << ", author \""
            << d.authorName << "\" <" << d.authorEmail << ">, interface version " << d.apiVersion
            << ", execute mode " << d.executeMode << "\n"
            << std::flush;
    if (d.apiVersion != TOPCPlusPlusAPIVersion) {
        std::cerr << "kestrik-run: the plug-in is built for interface version " << d.apiVersion
                  << "; this host speaks version " << TOPCPlusPlusAPIVersion << "\n";
        return kExitWrongVersion;
    }
    if (!options_.out.empty()) {
        std::filesystem::create_directories(options_.out);
    }

    TOP_CPlusPlusBase* instance = library.create(nullptr, nullptr);
    if (instance == nullptr) {
        std::cerr << "kestrik-run: CreateTOPInstance returned no instance\n";
        return kExitNoInstance;
    }
    describeOperator(instance);

    const double rate = options_.rate > 0 ? options_.rate : 60.0;
    const long plannedCooks = options_.cooks > 0
        ? options_.cooks
        : static_cast<long>((options_.seconds > 0 ? options_.seconds : 5.0) * rate);
    const bool showProgress = !options_.json && KESTRIK_ISATTY(2) != 0
        && static_cast<double>(plannedCooks) / rate > 3.0;
    const auto period = std::chrono::duration_cast<Clock::duration>(Seconds(1.0 / rate));

    std::unique_ptr<host::HostOutput> output;
    std::vector<double> cookMs;
    std::vector<double> latencyMs;
    std::vector<std::string> pngs;
    uint32_t lastStamp = 0xFFFFFFFFU;
    int shownIndex = -1;

    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    long cook = 0;
    for (; cook < plannedCooks; ++cook) {
        std::this_thread::sleep_until(next);
        // A host that fell behind (a reset blocks its thread for seconds)
        // goes on at its rate rather than cooking in a burst.
        next = std::max(next + period, Clock::now());
        if (showProgress) {
            progress(cook, plannedCooks, true);
        }
        applyEvents(instance, cook, Seconds(Clock::now() - start).count());

        TOP_GeneralInfo general{};
        instance->getGeneralInfo(&general, &inputs_, nullptr);
        TOP_OutputFormat format{};
        if (!instance->getOutputFormat(&format, &inputs_, nullptr)) {
            format.width = 1280;
            format.height = 1024;
        }
        if (!output || output->type() != general.memPixelType || output->width() != format.width
            || output->height() != format.height) {
            output = std::make_unique<host::HostOutput>(
                format.width, format.height, general.memPixelType);
            output->prepare(0xFF);
            lastStamp = 0xFFFFFFFFU;
        }
        output->specs()->newCPUPixelDataLocation = -1;

        const Clock::time_point before = Clock::now();
        instance->execute(output->specs(), &inputs_, nullptr, nullptr);
        const Clock::time_point after = Clock::now();
        cookMs.push_back(std::chrono::duration<double, std::milli>(after - before).count());

        const int index = output->specs()->newCPUPixelDataLocation;
        if (index >= 0 && index < 3) {
            shownIndex = index;
            const std::vector<uint8_t>& image = output->buffer(index);
            const bool rgba = host::bytesPerPixel(output->type()) == 4;
            const uint8_t stampBytes[4]
                = {image[0], image[1], image[2], rgba ? image[4] : image[3]};
            const uint32_t stamp = sim::Runtime::frameNumberOf(stampBytes);
            if (stamp != lastStamp) {
                lastStamp = stamp;
                ++delivered_;
                Clock::time_point arrival;
                if (sim::Runtime::instance().arrivalTime(0, stamp, arrival)) {
                    latencyMs.push_back(
                        std::chrono::duration<double, std::milli>(after - arrival).count());
                }
            }
        }
        if (!options_.out.empty() && options_.pngEvery > 0 && shownIndex >= 0
            && (cook + 1) % options_.pngEvery == 0) {
            char name[64];
            std::snprintf(name, sizeof name, "cook-%06ld.png", cook + 1);
            if (writePng(pngPath(name), *output, shownIndex)) {
                pngs.push_back(pngPath(name));
            }
        }
        if (showProgress) {
            progress(cook + 1, plannedCooks, false);
        }
    }
    if (showProgress) {
        progress(cook, plannedCooks, true);
    }
    const double elapsed = Seconds(Clock::now() - start).count();

    if (!options_.out.empty() && output && shownIndex >= 0) {
        if (writePng(pngPath("last.png"), *output, shownIndex)) {
            pngs.push_back(pngPath("last.png"));
        }
    }
    const int32_t pixelType = output ? static_cast<int32_t>(output->type()) : -1;
    library.destroy(instance, nullptr);

    sim::CameraCounts counts;
    if (sim::Runtime::instance().cameraCount() > 0) {
        counts = sim::Runtime::instance().counts(0);
    }
    summary = {
        {"cooks", cook},
        {"seconds", elapsed},
        {"framesDelivered", delivered_},
        {"deliveredFps", elapsed > 0 ? static_cast<double>(delivered_) / elapsed : 0.0},
        {"cookMs", {{"median", percentile(cookMs, 0.5)}, {"p99", percentile(cookMs, 0.99)}}},
        {"camera",
            {{"produced", counts.produced}, {"delivered", counts.delivered},
                {"givenBack", counts.givenBack}, {"dropped", counts.dropped}}},
        {"latencyMs",
            {{"median", percentile(latencyMs, 0.5)}, {"p99", percentile(latencyMs, 0.99)}}},
        {"pixelType", pixelType},
        {"pngs", pngs},
    };
    return kExitOk;
}

void printSummary(std::ostream& out, const nlohmann::json& s)
{
    char line[256];
    out << "--- summary\n";
    std::snprintf(line, sizeof line, "cooks: %ld in %.2f s\n", s["cooks"].get<long>(),
        s["seconds"].get<double>());
    out << line;
    std::snprintf(line, sizeof line, "frames in the host buffer: %ld (%.1f a second)\n",
        s["framesDelivered"].get<long>(), s["deliveredFps"].get<double>());
    out << line;
    std::snprintf(line, sizeof line, "cook time: median %.3f ms, 99th percentile %.3f ms\n",
        s["cookMs"]["median"].get<double>(), s["cookMs"]["p99"].get<double>());
    out << line;
    std::snprintf(line, sizeof line,
        "camera frames: %llu produced, %llu given back, %llu dropped\n",
        s["camera"]["produced"].get<unsigned long long>(),
        s["camera"]["givenBack"].get<unsigned long long>(),
        s["camera"]["dropped"].get<unsigned long long>());
    out << line;
    std::snprintf(line, sizeof line,
        "arrival to delivery: median %.3f ms, 99th percentile %.3f ms\n",
        s["latencyMs"]["median"].get<double>(), s["latencyMs"]["p99"].get<double>());
    out << line;
    for (const auto& png : s["pngs"]) {
        out << "picture: " << png.get<std::string>() << "\n";
    }
    out << std::flush;
}

} // namespace
} // namespace kestrik::run

int main(int argc, char** argv)
{
    using namespace kestrik::run;
    Options options;
    CLI::App app{"kestrik-run: loads the Kestrik plug-in as the host does and cooks it on the "
                 "simulated camera."};
    app.add_option(
        "plugin", options.plugin, "plug-in library (default: the one built beside this program)");
    app.add_option("--rate", options.rate, "cooks a second")
        ->default_val(60.0)
        ->check(CLI::PositiveNumber);
    auto* cooks
        = app.add_option("--cooks", options.cooks, "number of cooks")->check(CLI::PositiveNumber);
    app.add_option("--seconds", options.seconds, "run time in seconds (default 5)")
        ->excludes(cooks)
        ->check(CLI::PositiveNumber);
    app.add_option(
        "--active-off", options.activeOff, "set \"Active\" to 0 at a cook (120) or second (2.5s)");
    app.add_option("--active-on", options.activeOn, "set \"Active\" to 1 at a cook or second");
    app.add_option("--reset", options.resets, "pulse \"Reset\" at a cook or second");
    app.add_option("--cameras", options.cameras, "simulated cameras in the list")
        ->default_val(1)
        ->check(CLI::Range(0, 16));
    app.add_flag("--mono", options.mono, "cameras accept \"Mono8\" only");
    app.add_option("--camera-fps", options.cameraFps, "camera frame rate")
        ->default_val(30.0)
        ->check(CLI::Range(0.1, 2000.0));
    app.add_option("--size", options.size, "camera image size, WIDTHxHEIGHT")
        ->default_val("1280x1024");
    app.add_option(
           "--incomplete", options.incomplete, "share of frames that arrive incomplete (0 to 1)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--reset-behaviour", options.resetBehaviour,
           "what the reset command does: completes, never-done, errors")
        ->default_val("completes");
    app.add_option("--offline-ms", options.offlineMs, "time the device stays away after a reset")
        ->default_val(1000)
        ->check(CLI::Range(0, 600000));
    app.add_flag(
        "--no-device-reset", options.noDeviceReset, "cameras have no \"DeviceReset\" feature");
    app.add_flag("--open-fails", options.openFails, "opening the camera fails");
    app.add_option("--out", options.out, "folder for PNG pictures of what the host shows");
    app.add_option("--png-every", options.pngEvery, "also write a picture every K cooks")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--json", options.json,
        "print the summary as one JSON object on standard output; everything else goes "
        "to standard error");
    CLI11_PARSE(app, argc, argv);

    // In --json mode the plug-in's status lines and the reports share standard
    // error, and standard output carries the JSON alone.
    FILE* jsonOut = stdout;
    if (options.json) {
        std::fflush(stdout);
        const int saved = KESTRIK_DUP(1);
        KESTRIK_DUP2(2, 1);
        jsonOut = KESTRIK_FDOPEN(saved, "w");
    }

    nlohmann::json summary;
    Runner runner(options, std::cout);
    const int code = runner.run(summary);
    if (code == kExitOk) {
        if (options.json) {
            std::fprintf(jsonOut, "%s\n", summary.dump().c_str());
            std::fflush(jsonOut);
        } else {
            printSummary(std::cout, summary);
        }
    }
    kestrik::sim::Runtime::instance().reset();
    return code;
}
