// What the node asks of its camera: which camera, a user set and a settings
// file to load, which pixel format, its region, binning and frame rate, how
// its exposure, gain and white balance are set, its trigger, the
// bandwidth it may take, and the table of further features to set by name. The defaults ask for
// nothing beyond the first free camera in colour: every other control is left as the camera has it.

#ifndef KESTRIK_CAPTURE_CAPTURESETTINGS_H
#define KESTRIK_CAPTURE_CAPTURESETTINGS_H

#include <cstdint>
#include <string>

#include "FeatureTable.h"

namespace kestrik {

enum class FormatChoice {
    Auto, // "RGB8Packed", else "RGB8", else an 8-bit Bayer format, else "Mono8"
    Bayer, // an 8-bit Bayer format, else as Auto
    Mono, // "Mono8"
    Mono16, // "Mono16", else "Mono14", "Mono12", "Mono10", else as Mono
    Camera, // the format the camera has, where the node can show it; else as Auto
};

enum class UserSet { Camera, Default, UserSet1, UserSet2, UserSet3 }; // Camera: none loaded

enum class TriggerChoice {
    Camera, // nothing is written
    Freerun, // no trigger
    Software, // "Softtrigger" pulses
    Line0, // an edge on an input line
    Line1,
    Line2,
    Line3,
    Line4,
};

enum class TriggerEdge { Rising, Falling };

enum class WhiteBalance {
    Camera, // nothing is written
    Continuous,
    Once,
};

enum class ExposureMode {
    Camera, // nothing is written
    Manual, // auto modes off, then the exposure time and gain given
    Auto, // both auto modes "Continuous"
};

enum class RegionMode {
    Camera, // nothing is written
    Full, // the whole sensor
    Custom, // the width, height and offsets given
};

enum class FrameRateMode {
    Camera, // nothing is written
    Fixed, // the frame rate given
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
    RegionMode region = RegionMode::Camera;
    int32_t width = 1280;
    int32_t height = 1024;
    int32_t offsetX = -1; // -1: centred
    int32_t offsetY = -1;
    int32_t binning = 0; // 0: nothing is written; otherwise both directions, 1 to 8
    FrameRateMode frameRateMode = FrameRateMode::Camera;
    double frameRate = 30.0; // Hz
    double bandwidth = 0.0; // MB/s; 0: nothing is written
    UserSet userSet = UserSet::Camera;
    std::string settingsFile; // empty: none
    TriggerChoice trigger = TriggerChoice::Camera;
    TriggerEdge triggerEdge = TriggerEdge::Rising;
    WhiteBalance whiteBalance = WhiteBalance::Camera;
    // Written after everything above at each start, and row by row as it
    // changes while capturing; none: nothing is written.
    FeatureTable features;

    // Whether any setting differs from the other's.
    bool Differs(const CaptureSettings& other) const
    {
        return NeedsRestart(other) || exposureMode != other.exposureMode
            || exposureTime != other.exposureTime || gain != other.gain
            || newestFrame != other.newestFrame || FrameRateDiffers(other)
            || BandwidthDiffers(other) || TriggerDiffers(other)
            || whiteBalance != other.whiteBalance || features != other.features;
    }
    // Whether a running capture must start again to follow the other: the
    // camera, what is loaded at each open (user set, settings file), and
    // what cameras lock while they stream (format, region and binning),
    // which is written only between a stop and a start.
    bool NeedsRestart(const CaptureSettings& other) const
    {
        return camera != other.camera || userSet != other.userSet
            || settingsFile != other.settingsFile || format != other.format || RegionDiffers(other)
            || binning != other.binning;
    }
    // The trigger written: a free-running GigE camera's source follows the
    // frame rate mode too.
    bool TriggerDiffers(const CaptureSettings& other) const
    {
        return trigger != other.trigger
            || (trigger == TriggerChoice::Freerun && frameRateMode != other.frameRateMode)
            || (trigger >= TriggerChoice::Line0 && triggerEdge != other.triggerEdge);
    }
    bool RegionDiffers(const CaptureSettings& other) const
    {
        return region != other.region
            || (region == RegionMode::Custom
                && (width != other.width || height != other.height || offsetX != other.offsetX
                    || offsetY != other.offsetY));
    }
    // Whether the exposure and gain written differ from the other's.
    bool ExposureDiffers(const CaptureSettings& other) const
    {
        return exposureMode != other.exposureMode
            || (exposureMode == ExposureMode::Manual
                && (exposureTime != other.exposureTime || gain != other.gain));
    }
    bool FrameRateDiffers(const CaptureSettings& other) const
    {
        return frameRateMode != other.frameRateMode
            || (frameRateMode == FrameRateMode::Fixed && frameRate != other.frameRate);
    }
    bool BandwidthDiffers(const CaptureSettings& other) const
    {
        return bandwidth != other.bandwidth;
    }
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_CAPTURESETTINGS_H
