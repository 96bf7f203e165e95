// The image format of a simulated device: "PixelFormat" and "PayloadSize".
//
// "PixelFormat" accepts the names its camera offers: its RGB colour name
// ("RGB8Packed" or "RGB8"), "Mono8" (every camera), its Bayer and its deeper
// grey formats. It cannot be written while the device acquires (the GenICam
// rule of locked transport-layer parameters; the SDK names no code, so the
// runtime answers VmbErrorInvalidAccess, the code of a feature that is not
// writable now), unless the spec's locks let it; the device keeps acquiring
// after Close, so after a reopen the format stays locked until
// "AcquisitionStop" runs. A name the camera does not offer is refused with
// VmbErrorInvalidValue.
//
// The entries "PixelFormat" declares (GetValues lists those available,
// IsValueAvailable tells one): a Basic camera every name the runtime knows;
// a GigE camera "Mono8" to "Mono14" with "Mono12Packed", "RGB8Packed" and
// the Bayer formats (no "Mono16", no "RGB8"); a Usb camera "Mono8" to
// "Mono16", "RGB8" and the Bayer formats. A name outside them is not an
// entry at all: IsValueAvailable answers VmbErrorInvalidValue there (the
// vendor's code is not known).
//
// Changing the format may change the width's minimum and increment
// (widthStepByFormat); the region is then brought onto the new grid.

#include "device/ImageFormat.h"

#include <algorithm>
#include <iterator>

#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

namespace {

const char* colourName(ColourName name)
{
    switch (name) {
    case ColourName::Rgb8Packed:
        return "RGB8Packed";
    case ColourName::Rgb8:
        return "RGB8";
    case ColourName::None:
        break;
    }
    return nullptr;
}

struct Named {
    PixelFormat layout;
    const char* name;
};

// The layouts "PixelFormat" names by a name of their own (the colour layout
// has two, see colourName).
constexpr Named kNamed[] = {{PixelFormat::Mono8, "Mono8"}, {PixelFormat::Mono10, "Mono10"},
    {PixelFormat::Mono12, "Mono12"}, {PixelFormat::Mono12Packed, "Mono12Packed"},
    {PixelFormat::Mono14, "Mono14"}, {PixelFormat::Mono16, "Mono16"},
    {PixelFormat::BayerGR8, "BayerGR8"}, {PixelFormat::BayerRG8, "BayerRG8"},
    {PixelFormat::BayerGB8, "BayerGB8"}, {PixelFormat::BayerBG8, "BayerBG8"}};

bool isBayer(PixelFormat layout)
{
    return layout == PixelFormat::BayerGR8 || layout == PixelFormat::BayerRG8
        || layout == PixelFormat::BayerGB8 || layout == PixelFormat::BayerBG8;
}

bool contains(const std::vector<PixelFormat>& layouts, PixelFormat layout)
{
    return std::find(layouts.begin(), layouts.end(), layout) != layouts.end();
}

std::vector<std::string> declaredEntries(const CameraSpec& spec)
{
    std::vector<std::string> entries;
    for (const Named& named : kNamed) {
        if ((spec.family == FeatureFamily::GigE && named.layout == PixelFormat::Mono16)
            || (spec.family == FeatureFamily::Usb && named.layout == PixelFormat::Mono12Packed)) {
            continue;
        }
        entries.emplace_back(named.name);
    }
    if (spec.family != FeatureFamily::Usb) {
        entries.emplace_back("RGB8Packed");
    }
    if (spec.family != FeatureFamily::GigE) {
        entries.emplace_back("RGB8");
    }
    return entries;
}

// The layout a name selects on this camera; false when it offers none by it.
bool layoutNamed(const CameraSpec& spec, const std::string& name, PixelFormat& layout)
{
    const char* colour = colourName(spec.colour);
    if (colour != nullptr && name == colour) {
        layout = PixelFormat::Rgb8Packed;
        return true;
    }
    for (const Named& named : kNamed) {
        if (name == named.name && offersLayout(spec, named.layout)) {
            layout = named.layout;
            return true;
        }
    }
    return false;
}

} // namespace

PixelFormat defaultFormat(const CameraSpec& spec)
{
    if (spec.colour != ColourName::None) {
        return PixelFormat::Rgb8Packed;
    }
    for (const PixelFormat bayer : spec.bayerFormats) {
        if (offersLayout(spec, bayer)) {
            return bayer;
        }
    }
    return PixelFormat::Mono8;
}

bool offersLayout(const CameraSpec& spec, PixelFormat layout)
{
    if (layout == PixelFormat::Mono8) {
        return spec.offersMono8;
    }
    if (layout == PixelFormat::Rgb8Packed) {
        return spec.colour != ColourName::None;
    }
    if (isBayer(layout)) {
        return contains(spec.bayerFormats, layout);
    }
    return contains(spec.greyFormats, layout)
        && !(spec.family == FeatureFamily::GigE && layout == PixelFormat::Mono16)
        && !(spec.family == FeatureFamily::Usb && layout == PixelFormat::Mono12Packed);
}

bool isColour(const CameraSpec& spec)
{
    return spec.colour != ColourName::None
        || std::any_of(spec.bayerFormats.begin(), spec.bayerFormats.end(), isBayer);
}

std::string formatName(const Device& device)
{
    // A layout the device was set to before a configure() took its name away
    // keeps its name, so that the name always tells the frames' layout; the
    // colour layout of a camera that has no colour name now reads as its
    // family lists it: "RGB8" on a Usb camera, else "RGB8Packed".
    for (const Named& named : kNamed) {
        if (device.format == named.layout) {
            return named.name;
        }
    }
    if (const char* colour = colourName(device.spec.colour)) {
        return colour;
    }
    return device.spec.family == FeatureFamily::Usb ? "RGB8" : "RGB8Packed";
}

namespace {

// "PixelFormat", on every camera that has the feature.
void addPixelFormat(FeatureTable& table)
{
    FeatureDef& format = table.add("PixelFormat", FeatureKind::Enumeration);
    format.persisted = true;
    format.lockedWhileAcquiring = [](const Device& d) { return d.spec.locks.pixelFormat; };
    format.getText = [](const Device& d, std::string& value) {
        value = formatName(d);
        return VmbErrorSuccess;
    };
    format.setText = [](Device& d, const std::string& value) {
        PixelFormat layout = PixelFormat::Mono8;
        if (!layoutNamed(d.spec, value, layout)) {
            return VmbErrorInvalidValue;
        }
        d.format = layout;
        conformRegion(d);
        relatchAcquisition(d);
        return VmbErrorSuccess;
    };
    format.entries = [](const Device& d) { return declaredEntries(d.spec); };
    format.available = [](const Device& d, const std::string& name) {
        PixelFormat layout = PixelFormat::Mono8;
        return layoutNamed(d.spec, name, layout);
    };
}

} // namespace

void addImageFormatFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (spec.hasPixelFormat) {
        addPixelFormat(table);
    }

    FeatureDef& payload = table.add("PayloadSize", FeatureKind::Integer);
    payload.getInt = [](const Device& d, int64_t& value) {
        value = d.payloadSize();
        return VmbErrorSuccess;
    };
    payload.intLimits = [](const Device& d) {
        const int64_t size = d.payloadSize();
        return IntLimits{size, size, 1};
    };
}

} // namespace kestrik::sim
