// kestrik-run's command line.

#ifndef KESTRIK_TOOLS_RUN_OPTIONS_H
#define KESTRIK_TOOLS_RUN_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "tools/host/HostEmulator.h"

namespace kestrik::run {

struct Options {
    std::string plugin; // empty: the one built beside the runner for the interface
    int interface = 11; // the host's interface: 10 (builds up to 2021.30000) or 11
    // The camera SDK the library built beside the runner speaks: "vimbax"
    // (Vimba X) or "vimba" (Vimba); empty: Vimba X on interface 11, Vimba on
    // interface 10, which has no Vimba X library.
    std::string cameraApi;
    bool trackWrites = true; // interface 11: the host records each buffer page's first writer
    double rate = 60.0; // cooks a second
    long cooks = 0; // 0: from seconds
    double seconds = 0.0; // 0: 5 s
    int hostThreads = 1; // host threads the cooks are spread over
    std::optional<host::OutputSize> outputSize; // the user's override in the host
    std::vector<std::string> activeOff;
    std::vector<std::string> activeOn;
    std::vector<std::string> resets;
    std::vector<std::string> unplugs; // the first camera's cable pulled
    std::vector<std::string> plugs; // and plugged in again
    // Operator parameters set after creation; empty or unset: the default.
    std::string camera; // "Camera"
    std::string format; // "Format": auto, bayer, mono, mono16
    std::optional<double> exposure; // "Exposuretime", with "Exposuremode" Manual
    std::optional<double> gain; // "Gain", with "Exposuremode" Manual
    bool exposureAuto = false; // "Exposuremode" Auto
    bool newestFrame = false; // "Newestframe" on
    std::string region; // "Region": camera, full, custom
    std::optional<int> width; // "Width"
    std::optional<int> height; // "Height"
    std::optional<int> offsetX; // "Offsetx"; -1: centred
    std::optional<int> offsetY; // "Offsety"
    std::optional<int> binning; // "Binning"
    std::optional<double> frameRate; // "Framerate", with "Frameratemode" Fixed
    std::optional<double> bandwidth; // "Bandwidth", MB/s
    std::string userSet; // "Userset": camera, default, userset1 to userset3
    std::string settingsFile; // "Settingsfile"
    std::string trigger; // "Trigger": camera, freerun, software, line0 to line4
    std::string triggerEdge; // "Triggeredge": rising, falling
    std::string whiteBalance; // "Whitebalance": camera, continuous, once
    // "Features": a file of rows, a name and a value separated by a tab or a
    // comma, read again whenever it changes while the runner runs.
    std::string features;
    long softTriggerEvery = 0; // pulse "Softtrigger" every N cooks; 0: never
    // The cameras' feature family: basic (the default), gige or usb, the
    // simulated runtime's presets of the vendor's GigE and USB cameras.
    std::string family = "basic";
    int cameras = 1;
    bool mono = false;
    // rg, gr, gb, bg: cameras with no RGB colour format but that 8-bit Bayer
    // format (and "Mono8"); empty: none.
    std::string bayer;
    double cameraFps = 30.0;
    std::string size = "1280x1024"; // the camera's image size
    double incomplete = 0.0;
    std::string resetBehaviour = "completes";
    int offlineMs = 1000;
    bool noDeviceReset = false;
    bool openFails = false;
    bool noTransportLayer = false; // the runtime's start-up gives VmbErrorNoTL
    std::string out;
    long pngEvery = 0;
    bool json = false;
    // Compare every picture the host shows with the camera's frame it
    // carries, and count the frames shown after each scheduled event.
    bool checkPictures = false;
};

// Parses the command line into options. Returns an exit status when the
// runner must end at once (help asked for: 0; a bad command line: 2, with a
// message on standard error), nothing when it goes on.
std::optional<int> parseOptions(int argc, char** argv, Options& options);

// "WIDTHxHEIGHT", each 1 to 16384.
std::optional<host::OutputSize> parseSize(const std::string& text);

} // namespace kestrik::run

#endif // KESTRIK_TOOLS_RUN_OPTIONS_H
