// "Gamma" (0.4 to 2.4), "BlackLevel" (0 to 127.75 in steps of 0.25),
// "Sharpness" (an integer, -12 to 12) and, on colour cameras, "Hue" (-40 to
// 40 degrees) and "Saturation" (0 to 2). Nothing here is locked while the
// device acquires; every one is held by user sets and settings files.

#include "device/ImageControls.h"

#include "device/Device.h"
#include "device/FeatureTable.h"
#include "device/ImageFormat.h"

namespace kestrik::sim {

namespace {

void addFloat(
    FeatureTable& table, const char* name, FloatLimits limits, double ImageControls::*member)
{
    FeatureDef& def = table.add(name, FeatureKind::Float);
    def.persisted = true;
    def.getFloat = [member](const Device& d, double& value) {
        value = d.imageControls.*member;
        return VmbErrorSuccess;
    };
    def.setFloat = [member, limits](Device& d, double value) {
        if (const VmbErrorType refused = checkFloat(value, limits); refused != VmbErrorSuccess) {
            return refused;
        }
        d.imageControls.*member = value;
        return VmbErrorSuccess;
    };
    def.floatLimits = [limits](const Device&, FloatLimits& out) {
        out = limits;
        return VmbErrorSuccess;
    };
}

} // namespace

void powerUpImageControls(Device& d) { d.imageControls = ImageControls{}; }

void addImageControlFeatures(FeatureTable& table, const CameraSpec& spec)
{
    if (spec.family == FeatureFamily::Basic) {
        return;
    }
    addFloat(table, "Gamma", FloatLimits{0.4, 2.4, 0.0}, &ImageControls::gamma);
    addFloat(table, "BlackLevel", FloatLimits{0.0, 127.75, 0.25}, &ImageControls::blackLevel);
    if (isColour(spec)) {
        addFloat(table, "Hue", FloatLimits{-40.0, 40.0, 0.0}, &ImageControls::hue);
        addFloat(table, "Saturation", FloatLimits{0.0, 2.0, 0.0}, &ImageControls::saturation);
    }
    FeatureDef& sharpness = table.add("Sharpness", FeatureKind::Integer);
    sharpness.persisted = true;
    sharpness.getInt = [](const Device& d, int64_t& value) {
        value = d.imageControls.sharpness;
        return VmbErrorSuccess;
    };
    sharpness.setInt = [](Device& d, int64_t value) {
        d.imageControls.sharpness = value;
        return VmbErrorSuccess;
    };
    sharpness.intLimits = [](const Device&) { return IntLimits{-12, 12, 1}; };
}

} // namespace kestrik::sim
