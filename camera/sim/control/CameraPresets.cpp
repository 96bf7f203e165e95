// The CameraSpec presets of the vendor's two camera families.

#include "SimRuntime.h"

namespace kestrik::sim {

// Begins with a default CameraSpec, so what is not set here keeps its default. The colour preset
// sets bayerFormats and leaves greyFormats alone; the mono preset does the reverse.
CameraSpec CameraSpec::gige(Sensor sensor)
{
    CameraSpec spec;
    spec.family = FeatureFamily::GigE;
    spec.transportLayer = TransportLayer::GigE;
    spec.exposureName = ExposureName::ExposureTimeAbs;
    if (sensor == Sensor::Colour) {
        spec.model = "Simulated GigE Colour";
        spec.colour = ColourName::Rgb8Packed;
        spec.bayerFormats = {PixelFormat::BayerRG8};
    } else {
        spec.model = "Simulated GigE Mono";
        spec.colour = ColourName::None;
        spec.greyFormats = {PixelFormat::Mono10, PixelFormat::Mono12, PixelFormat::Mono12Packed,
            PixelFormat::Mono14};
    }
    return spec;
}

// Differs from gige() in more than the transport: the exposure feature is ExposureTime and colour
// is Rgb8, not Rgb8Packed.
CameraSpec CameraSpec::usb(Sensor sensor)
{
    CameraSpec spec;
    spec.family = FeatureFamily::Usb;
    spec.transportLayer = TransportLayer::Usb;
    spec.exposureName = ExposureName::ExposureTime;
    if (sensor == Sensor::Colour) {
        spec.model = "Simulated USB Colour";
        spec.colour = ColourName::Rgb8;
        spec.bayerFormats = {PixelFormat::BayerRG8};
    } else {
        spec.model = "Simulated USB Mono";
        spec.colour = ColourName::None;
        // Mono16 is offered here but not by gige(), and Mono12Packed is offered there but not
        // here. Tests of a format must choose the family accordingly.
        spec.greyFormats
            = {PixelFormat::Mono10, PixelFormat::Mono12, PixelFormat::Mono14, PixelFormat::Mono16};
    }
    return spec;
}

} // namespace kestrik::sim
