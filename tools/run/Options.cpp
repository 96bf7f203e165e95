/*
 * Turns the command line into the Options the runner works from. parseOptions declares the options
 * with their bindings, defaults and ranges, lets CLI11 parse, and then applies the rules that span
 * several options or need a size taken apart by parseSize. An empty result means carry on; a
 * number is the exit code to end with at once, and options may then be only partly filled. CLI11
 * writes through references, so options and the two locals bound beside it must live until the
 * parse is done.
 */
#include "tools/run/Options.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace kestrik::run {

std::optional<host::OutputSize> parseSize(const std::string& text)
{
    unsigned width = 0;
    unsigned height = 0;
    char x = 0;
    char rest = 0;
    // Exactly 3 conversions means both numbers and the letter were there and nothing followed:
    // "1280x1024" leaves rest unread, while "1280x1024p" fills all four and is refused. "640*480"
    // also gives 3 but fails on the letter. Each side ends up between 1 and 16384, so the casts
    // below cannot change a value.
    if (std::sscanf(text.c_str(), "%u%c%u%c", &width, &x, &height, &rest) != 3 || x != 'x'
        || width == 0 || height == 0 || width > 16384 || height > 16384) {
        return std::nullopt;
    }
    return host::OutputSize{static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

std::optional<int> parseOptions(int argc, char** argv, Options& options)
{
    CLI::App app{"kestrik-run: loads the Kestrik plug-in as the host does and cooks it on the "
                 "simulated camera."};
    app.add_option(
        "plugin", options.plugin, "plug-in library (default: the one built beside this program)");
    // The default is stored even when the option is absent; the choice of camera API after the
    // parse depends on that.
    app.add_option("--interface", options.interface,
           "the host's plug-in interface: 11 (host builds 2023.10000 and later, the default) or "
           "10 (builds up to 2021.30000); chooses the library built beside this program and how "
           "the host cooks it")
        ->default_val(11)
        ->check(CLI::IsMember({10, 11}));
    // No default is declared because it depends on --interface. Text that is still empty after the
    // parse means the option was not given.
    app.add_option("--camera-api", options.cameraApi,
           "the camera SDK of the library built beside this program: vimbax (Vimba X, the "
           "vendor's current SDK; the default on interface 11) or vimba (Vimba, VimbaCPP 1.9; "
           "the only one on interface 10)")
        ->check(CLI::IsMember({"vimbax", "vimba"}));
    // The flag is worded as a negative, so it lands in a local and is turned round into
    // trackWrites after the parse.
    bool untracked = false;
    app.add_flag("--no-write-tracking", untracked,
        "interface 11: the host does not record which thread first writes each page of its "
        "buffers (that costs a fault a page); for timings");
    app.add_option("--rate", options.rate, "cooks a second")
        ->default_val(60.0)
        ->check(CLI::PositiveNumber);
    // The pointer is kept so that --seconds can exclude this option: a command line with both
    // fails to parse.
    auto* cooks
        = app.add_option("--cooks", options.cooks, "number of cooks")->check(CLI::PositiveNumber);
    app.add_option("--seconds", options.seconds, "run time in seconds (default 5)")
        ->excludes(cooks)
        ->check(CLI::PositiveNumber);
    app.add_option("--host-threads", options.hostThreads,
           "host threads that cook, in turn and at once (1 or 2)")
        ->default_val(1)
        ->check(CLI::Range(1, 2));
    // Held as text, because its form is judged by parseSize after the parse. While it stays empty,
    // options.outputSize is not touched.
    std::string outputSize;
    app.add_option("--output-size", outputSize,
        "the host's output size, WIDTHxHEIGHT, as the user's override of what the operator "
        "asks for");
    app.add_option(
        "--active-off", options.activeOff, "set \"Active\" to 0 at a cook (120) or second (2.5s)");
    app.add_option("--active-on", options.activeOn, "set \"Active\" to 1 at a cook or second");
    app.add_option("--reset", options.resets, "pulse \"Reset\" at a cook or second");
    app.add_option(
        "--unplug", options.unplugs, "pull the first camera's cable at a cook or second");
    app.add_option("--plug", options.plugs, "plug the first camera in again at a cook or second");
    app.add_option("--camera", options.camera, "the operator's \"Camera\": an ID or serial number");
    app.add_option("--format", options.format,
           "the operator's \"Format\": auto, bayer, mono, mono16 (the deepest two-byte grey "
           "the camera offers)")
        ->check(CLI::IsMember({"auto", "bayer", "mono", "mono16"}));
    app.add_option("--exposure", options.exposure,
           "exposure time in microseconds, with the operator's exposure set to Manual")
        ->check(CLI::PositiveNumber);
    app.add_option(
        "--gain", options.gain, "gain in dB, with the operator's exposure set to Manual");
    app.add_flag("--exposure-auto", options.exposureAuto,
        "the operator's exposure set to Auto (both auto modes Continuous)");
    app.add_flag("--newest-frame", options.newestFrame,
        "the operator's \"Newest Frame\" on: each cook shows the newest complete frame");
    app.add_option("--region", options.region,
           "the operator's \"Region\": camera (nothing written), full, custom (--width, "
           "--height, --offset-x, --offset-y)")
        ->check(CLI::IsMember({"camera", "full", "custom"}));
    // The ranges of --width, --height and the two offsets are checked whatever --region says; the
    // parser does not ask for custom.
    app.add_option("--width", options.width, "the operator's \"Width\", with --region custom")
        ->check(CLI::Range(1, 16384));
    app.add_option("--height", options.height, "the operator's \"Height\", with --region custom")
        ->check(CLI::Range(1, 16384));
    // The range starts at -1 and not at 0 to let the centring value through.
    app.add_option("--offset-x", options.offsetX,
           "the operator's \"Offsetx\", with --region custom; -1: centred")
        ->check(CLI::Range(-1, 16384));
    app.add_option("--offset-y", options.offsetY,
           "the operator's \"Offsety\", with --region custom; -1: centred")
        ->check(CLI::Range(-1, 16384));
    app.add_option("--binning", options.binning,
           "the operator's \"Binning\", 1 to 8 in both directions (0: nothing written)")
        ->check(CLI::Range(0, 8));
    // 0 is refused here, unlike for --binning and --bandwidth, where it is a value of its own that
    // stands for writing nothing.
    app.add_option("--frame-rate", options.frameRate,
           "the operator's \"Framerate\" in Hz, with \"Frameratemode\" Fixed")
        ->check(CLI::Range(0.01, 1000.0));
    app.add_option("--bandwidth", options.bandwidth,
           "the operator's \"Bandwidth\" in MB/s (0: nothing written)")
        ->check(CLI::Range(0.0, 1000.0));
    app.add_option("--userset", options.userSet,
           "the operator's \"Userset\", loaded at each open: camera (none), default, userset1 "
           "to userset3")
        ->check(CLI::IsMember({"camera", "default", "userset1", "userset2", "userset3"}));
    app.add_option("--settings-file", options.settingsFile,
        "the operator's \"Settingsfile\", loaded at each open after the user set");
    app.add_option("--features", options.features,
        "the operator's \"Features\": a table DAT of the rows of FILE (a feature's name and "
        "value a line, separated by a tab or a comma), read again when FILE changes");
    app.add_option("--trigger", options.trigger,
           "the operator's \"Trigger\": camera (nothing written), freerun, software, line0 to "
           "line4")
        ->check(CLI::IsMember(
            {"camera", "freerun", "software", "line0", "line1", "line2", "line3", "line4"}));
    app.add_option("--trigger-edge", options.triggerEdge,
           "the operator's \"Triggeredge\", with a line trigger: rising, falling")
        ->check(CLI::IsMember({"rising", "falling"}));
    // 0 passes this check, as it does for --png-every, whereas --cooks and --rate refuse it.
    app.add_option("--soft-trigger-every", options.softTriggerEvery,
           "pulse \"Softtrigger\" every N cooks (with --trigger software)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--white-balance", options.whiteBalance,
           "the operator's \"Whitebalance\": camera (nothing written), continuous, once")
        ->check(CLI::IsMember({"camera", "continuous", "once"}));
    app.add_option("--family", options.family,
           "the cameras' features: basic (format, exposure, gain, reset), gige or usb (the "
           "vendor's GigE and USB cameras: region, binning, frame rate, deeper greys, "
           "transport), colour unless --mono")
        ->default_val("basic")
        ->check(CLI::IsMember({"basic", "gige", "usb"}));
    // 0 is allowed and gives a run with an empty camera list.
    app.add_option("--cameras", options.cameras, "simulated cameras in the list")
        ->default_val(1)
        ->check(CLI::Range(0, 16));
    // Kept for --bayer, which excludes it: a camera is either grey or offers a Bayer format, and
    // giving both fails to parse.
    auto* mono = app.add_flag("--mono", options.mono,
        "grey cameras: \"Mono8\" only (basic), or with the family's deeper greys");
    app.add_option("--bayer", options.bayer,
           "cameras offer no RGB colour format but this 8-bit Bayer format (and \"Mono8\"): "
           "rg, gr, gb, bg")
        ->check(CLI::IsMember({"rg", "gr", "gb", "bg"}))
        ->excludes(mono);
    app.add_option("--camera-fps", options.cameraFps, "camera frame rate")
        ->default_val(30.0)
        ->check(CLI::Range(0.1, 2000.0));
    // Stored as text, with only its default set here; parseSize checks its form after the parse.
    app.add_option("--size", options.size, "camera image size, WIDTHxHEIGHT")
        ->default_val("1280x1024");
    app.add_option(
           "--incomplete", options.incomplete, "share of frames that arrive incomplete (0 to 1)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--reset-behaviour", options.resetBehaviour,
           "what the reset command does: completes, never-done, errors")
        ->default_val("completes")
        ->check(CLI::IsMember({"completes", "never-done", "errors"}));
    app.add_option("--offline-ms", options.offlineMs, "time the device stays away after a reset")
        ->default_val(1000)
        ->check(CLI::Range(0, 600000));
    app.add_flag(
        "--no-device-reset", options.noDeviceReset, "cameras have no \"DeviceReset\" feature");
    app.add_flag("--open-fails", options.openFails, "opening the camera fails");
    app.add_flag("--no-transport-layer", options.noTransportLayer,
        "the camera runtime starts without a transport layer: its start-up fails");
    app.add_option("--out", options.out, "folder for PNG pictures of what the host shows");
    app.add_option("--png-every", options.pngEvery, "also write a picture every K cooks")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--json", options.json,
        "print the summary as one JSON object on standard output; everything else goes "
        "to standard error");
    app.add_flag("--check-pictures", options.checkPictures,
        "compare each picture the host shows with the simulated camera's frame it carries "
        "(whole-sensor RGB or Mono8 cameras), and count the frames shown after each event "
        "and after capture started again");
    // CLI11 reports a request for help through the same exception type as a mistake. exit prints
    // the matching text and gives 0 for help and another number for an error, and main returns
    // that number as it is.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    options.trackWrites = !untracked;
    // The default can be chosen only now that the interface is known: --interface 10 alone gives
    // vimba, and no option at all gives vimbax. The refusal hangs on the else because the default
    // never makes the refused pair. It also needs an empty plugin: with a library path given,
    // interface 10 and vimbax pass, since no library beside the program has to be picked.
    if (options.cameraApi.empty()) {
        options.cameraApi = options.interface == 10 ? "vimba" : "vimbax";
    } else if (options.interface == 10 && options.cameraApi == "vimbax" && options.plugin.empty()) {
        std::fprintf(stderr,
            "kestrik-run: interface 10 has no Vimba X library: use --camera-api vimba, or name "
            "a library\n");
        return 2;
    }
    // The parsed size is dropped and options.size stays text. The call is here so that a bad size
    // ends with code 2 before any run starts.
    if (!parseSize(options.size)) {
        std::fprintf(stderr, "kestrik-run: --size takes WIDTHxHEIGHT, e.g. 1280x1024\n");
        return 2;
    }
    // These settings change the picture's layout, size or depth, so the shown bytes could not be
    // held against the camera's whole frame. --region full passes, and so does --binning 1: an
    // absent binning counts as 0, and the test first holds at 2.
    if (options.checkPictures
        && (!options.bayer.empty() || options.format == "bayer" || options.format == "mono16"
            || options.region == "custom" || options.binning.value_or(0) > 1)) {
        std::fprintf(stderr,
            "kestrik-run: --check-pictures takes whole-sensor RGB or Mono8 pictures: no "
            "--bayer, --format bayer or mono16, --region custom or --binning\n");
        return 2;
    }
    if (!outputSize.empty()) {
        // A text such as "640" gives no size and ends with code 2, so an output size that was
        // asked for is never silently ignored.
        options.outputSize = parseSize(outputSize);
        if (!options.outputSize) {
            std::fprintf(stderr, "kestrik-run: --output-size takes WIDTHxHEIGHT, e.g. 640x480\n");
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace kestrik::run
