/*
 * Turns checked options into the set-up of the shared simulated runtime and one camera spec per
 * requested camera. Choices common to the run are settled first; the loop then builds a fresh spec
 * each time, so the cameras of one run differ only in their seed.
 */
#include "tools/run/SimulatedCameras.h"

#include <vector>

#include "camera/sim/control/SimRuntime.h"

namespace kestrik::run {

void addSimulatedCameras(const Options& options)
{
    sim::Runtime& simulator = sim::Runtime::instance();
    simulator.setLogFrameCalls(false);
    simulator.setStartupResult(options.noTransportLayer ? VmbErrorNoTL : VmbErrorSuccess);
    // Dereferenced without a test: the size text must have been found parsable before this call.
    const host::OutputSize size = *parseSize(options.size);
    // Any text but the two tested below leaves resets completing.
    sim::ResetBehaviour behaviour = sim::ResetBehaviour::Completes;
    if (options.resetBehaviour == "never-done") {
        behaviour = sim::ResetBehaviour::NeverDone;
    } else if (options.resetBehaviour == "errors") {
        behaviour = sim::ResetBehaviour::Errors;
    }
    // Stays empty when no known pattern is named, which keeps the colour format chosen by family.
    std::vector<sim::PixelFormat> bayer;
    if (options.bayer == "rg") {
        bayer.push_back(sim::PixelFormat::BayerRG8);
    } else if (options.bayer == "gr") {
        bayer.push_back(sim::PixelFormat::BayerGR8);
    } else if (options.bayer == "gb") {
        bayer.push_back(sim::PixelFormat::BayerGB8);
    } else if (options.bayer == "bg") {
        bayer.push_back(sim::PixelFormat::BayerBG8);
    }
    const sim::Sensor sensor = options.mono ? sim::Sensor::Mono : sim::Sensor::Colour;
    for (int i = 0; i < options.cameras; ++i) {
        sim::CameraSpec spec;
        if (options.family == "gige") {
            spec = sim::CameraSpec::gige(sensor);
        } else if (options.family == "usb") {
            spec = sim::CameraSpec::usb(sensor);
        } else if (!options.mono) {
            // Other families keep the default spec and set only its colour format.
            spec.colour = sim::ColourName::Rgb8Packed;
        } else {
            spec.colour = sim::ColourName::None;
        }
        spec.width = static_cast<uint32_t>(size.width);
        spec.height = static_cast<uint32_t>(size.height);
        // Must follow the family choice, because it replaces that colour format: with "rg" and no
        // family, Rgb8Packed gives way to None and BayerRG8.
        if (!bayer.empty()) {
            spec.colour = sim::ColourName::None;
            spec.bayerFormats = bayer;
        }
        spec.hasDeviceReset = !options.noDeviceReset;
        spec.frameRate = options.cameraFps;
        spec.faultRates.incomplete = options.incomplete;
        // Seeds run 1, 2, 3 and so on, distinct per camera and the same in every run.
        spec.seed = static_cast<uint32_t>(i + 1);
        spec.resetBehaviour = behaviour;
        spec.offlineAfterReset = std::chrono::milliseconds(options.offlineMs);
        spec.openResult = options.openFails ? VmbErrorInvalidAccess : VmbErrorSuccess;
        simulator.addCamera(spec);
    }
}

} // namespace kestrik::run
