// What the node asks of its camera: which camera, which pixel format, and
// how its exposure and gain are set. The defaults ask for nothing beyond the
// first free camera in colour, with exposure and gain left as the camera has
// them.

#ifndef KESTRIK_CAPTURE_CAPTURESETTINGS_H
#define KESTRIK_CAPTURE_CAPTURESETTINGS_H

#include <string>

namespace kestrik {

enum class FormatChoice {
    Auto, // "RGB8Packed", else "RGB8", else an 8-bit Bayer format, else "Mono8"
    Bayer, // an 8-bit Bayer format, else as Auto
    Mono, // "Mono8"
};

enum class ExposureMode {
    Camera, // nothing is written
    Manual, // auto modes off, then the exposure time and gain given
    Auto, // both auto modes "Continuous"
};

struct CaptureSettings {
    // The camera's ID or serial number; empty: the first listed camera that
    // no other instance holds.
    std::string camera;
    FormatChoice format = FormatChoice::Auto;
    ExposureMode exposureMode = ExposureMode::Camera;
    double exposureTime = 10000.0; // microseconds
    double gain = 0.0; // dB
    // Each cook shows the newest complete frame; otherwise the first that
    // arrived after the last delivery.
    bool newestFrame = false;

    // Whether any setting differs from the other's.
    bool Differs(const CaptureSettings& other) const
    {
        return camera != other.camera || format != other.format
            || exposureMode != other.exposureMode || exposureTime != other.exposureTime
            || gain != other.gain || newestFrame != other.newestFrame;
    }
    // Whether a running capture must start again to follow the other.
    bool NeedsRestart(const CaptureSettings& other) const
    {
        return camera != other.camera || format != other.format;
    }
    // Whether the exposure and gain written differ from the other's.
    bool ExposureDiffers(const CaptureSettings& other) const
    {
        return exposureMode != other.exposureMode
            || (exposureMode == ExposureMode::Manual
                && (exposureTime != other.exposureTime || gain != other.gain));
    }
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_CAPTURESETTINGS_H
