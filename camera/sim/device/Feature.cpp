// The camera API's Feature, for the features a simulated device has:
// "PixelFormat" (enumeration), "PayloadSize" (integer, read by the start of
// continuous acquisition), the commands "AcquisitionStart",
// "AcquisitionStop" and "DeviceReset" (unless hasDeviceReset is off), and
// the exposure features its CameraSpec gives (see device/Exposure.h): the
// floats of the exposure time and "Gain", the enumerations "ExposureAuto"
// and "GainAuto".
//
// A call of the wrong type is answered VmbErrorWrongType before anything
// else, as the C++ layer answers it itself; a feature detached by its
// camera's Close answers VmbErrorDeviceNotOpen. Writes (SetValue,
// RunCommand) fail with VmbErrorInvalidCall inside a notification.
//
// "PixelFormat" cannot be written while the device acquires (the GenICam
// rule of locked transport-layer parameters; the SDK names no code, so the
// runtime answers VmbErrorInvalidAccess, the code of a feature that is not
// writable now). The device keeps acquiring after Close, so after a reopen
// the format stays locked until "AcquisitionStop" runs. The exposure
// features are not locked so.
//
// A float feature without an increment answers GetIncrement with
// VmbErrorNotSupported; the vendor's answer there is not known.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureImpl.h"

using kestrik::sim::FeatureKind;
using kestrik::sim::State;

namespace AVT {
namespace VmbAPI {

namespace {

using kestrik::sim::PixelFormat;

const char* colourName(kestrik::sim::ColourName name)
{
    switch (name) {
    case kestrik::sim::ColourName::Rgb8Packed:
        return "RGB8Packed";
    case kestrik::sim::ColourName::Rgb8:
        return "RGB8";
    case kestrik::sim::ColourName::None:
        break;
    }
    return nullptr;
}

const char* bayerName(PixelFormat format)
{
    switch (format) {
    case PixelFormat::BayerGR8:
        return "BayerGR8";
    case PixelFormat::BayerRG8:
        return "BayerRG8";
    case PixelFormat::BayerGB8:
        return "BayerGB8";
    case PixelFormat::BayerBG8:
        return "BayerBG8";
    case PixelFormat::Rgb8Packed:
    case PixelFormat::Mono8:
        break;
    }
    return nullptr;
}

constexpr PixelFormat kBayerFormats[]
    = {PixelFormat::BayerGR8, PixelFormat::BayerRG8, PixelFormat::BayerGB8, PixelFormat::BayerBG8};

// The name "PixelFormat" reads for the device's layout. A layout the device
// was set to before a configure() took its name away keeps its name; the
// colour layout of a camera that has none now reads "Mono8".
const char* formatName(const kestrik::sim::Device& device)
{
    if (const char* bayer = bayerName(device.format)) {
        return bayer;
    }
    const char* colour = colourName(device.spec.colour);
    return device.format == PixelFormat::Mono8 || colour == nullptr ? "Mono8" : colour;
}

// A double as the call log shows it: the shortest fixed-point form that
// reads back as the same value.
std::string readable(double value)
{
    char text[400];
    if (std::isfinite(value)) {
        for (int digits = 0; digits <= 40; ++digits) {
            std::snprintf(text, sizeof text, "%.*f", digits, value);
            if (std::strtod(text, nullptr) == value) {
                return text;
            }
        }
    }
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// What a call that reaches the device answers before its own work.
VmbErrorType reach(const State& s, const Camera::Impl* camera)
{
    if (camera == nullptr) {
        return VmbErrorDeviceNotOpen;
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (camera->stale) {
        return VmbErrorBadHandle;
    }
    return VmbErrorSuccess;
}

VmbErrorType reachForWriting(const State& s, const Camera::Impl* camera)
{
    if (camera != nullptr && kestrik::sim::currentNotification != nullptr) {
        return VmbErrorInvalidCall;
    }
    return reach(s, camera);
}

} // namespace

Feature::Feature(Impl* pImpl)
    : m_pImpl(pImpl)
{ }

Feature::~Feature() { delete m_pImpl; }

VmbErrorType Feature::SetValue(const char* pValue)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string value = pValue != nullptr ? pValue : "";
    s.log("SetValue(" + m_pImpl->name + ", " + value + ")");
    if (m_pImpl->kind != FeatureKind::Enumeration) {
        return VmbErrorWrongType;
    }
    if (const VmbErrorType refused = reachForWriting(s, m_pImpl->camera);
        refused != VmbErrorSuccess) {
        return refused;
    }
    kestrik::sim::Device& device = *m_pImpl->camera->device;
    if (pValue == nullptr) {
        return VmbErrorBadParameter;
    }
    if (m_pImpl->name != "PixelFormat") {
        return kestrik::sim::writeAutoMode(device, m_pImpl->name, value);
    }
    if (device.acquiring) {
        return VmbErrorInvalidAccess;
    }
    const char* colour = colourName(device.spec.colour);
    if (colour != nullptr && value == colour) {
        device.format = PixelFormat::Rgb8Packed;
        return VmbErrorSuccess;
    }
    if (value == "Mono8" && device.spec.offersMono8) {
        device.format = PixelFormat::Mono8;
        return VmbErrorSuccess;
    }
    for (const PixelFormat bayer : kBayerFormats) {
        if (value == bayerName(bayer) && device.offersBayer(bayer)) {
            device.format = bayer;
            return VmbErrorSuccess;
        }
    }
    return VmbErrorInvalidValue;
}

VmbErrorType Feature::GetValue(std::string& value) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetValue(" + m_pImpl->name + ")");
    if (m_pImpl->kind != FeatureKind::Enumeration) {
        return VmbErrorWrongType;
    }
    if (const VmbErrorType refused = reach(s, m_pImpl->camera); refused != VmbErrorSuccess) {
        return refused;
    }
    const kestrik::sim::Device& device = *m_pImpl->camera->device;
    if (m_pImpl->name != "PixelFormat") {
        return kestrik::sim::readAutoMode(device, m_pImpl->name, value);
    }
    value = formatName(device);
    return VmbErrorSuccess;
}

VmbErrorType Feature::GetValue(double& value) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetValue(" + m_pImpl->name + ")");
    if (m_pImpl->kind != FeatureKind::Float) {
        return VmbErrorWrongType;
    }
    if (const VmbErrorType refused = reach(s, m_pImpl->camera); refused != VmbErrorSuccess) {
        return refused;
    }
    return kestrik::sim::readFloat(*m_pImpl->camera->device, m_pImpl->name, value);
}

VmbErrorType Feature::SetValue(double value)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("SetValue(" + m_pImpl->name + ", " + readable(value) + ")");
    if (m_pImpl->kind != FeatureKind::Float) {
        return VmbErrorWrongType;
    }
    if (const VmbErrorType refused = reachForWriting(s, m_pImpl->camera);
        refused != VmbErrorSuccess) {
        return refused;
    }
    return kestrik::sim::writeFloat(*m_pImpl->camera->device, m_pImpl->name, value);
}

VmbErrorType Feature::GetRange(double& minimum, double& maximum) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetRange(" + m_pImpl->name + ")");
    if (m_pImpl->kind != FeatureKind::Float) {
        return VmbErrorWrongType;
    }
    if (const VmbErrorType refused = reach(s, m_pImpl->camera); refused != VmbErrorSuccess) {
        return refused;
    }
    kestrik::sim::FloatLimits limits;
    const VmbErrorType result
        = kestrik::sim::floatLimits(*m_pImpl->camera->device, m_pImpl->name, limits);
    if (result == VmbErrorSuccess) {
        minimum = limits.minimum;
        maximum = limits.maximum;
    }
    return result;
}

VmbErrorType Feature::GetIncrement(double& increment) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetIncrement(" + m_pImpl->name + ")");
    if (m_pImpl->kind != FeatureKind::Float) {
        return VmbErrorWrongType;
    }
    if (const VmbErrorType refused = reach(s, m_pImpl->camera); refused != VmbErrorSuccess) {
        return refused;
    }
    kestrik::sim::FloatLimits limits;
    const VmbErrorType result
        = kestrik::sim::floatLimits(*m_pImpl->camera->device, m_pImpl->name, limits);
    if (result != VmbErrorSuccess) {
        return result;
    }
    if (!(limits.increment > 0.0)) {
        return VmbErrorNotSupported;
    }
    increment = limits.increment;
    return VmbErrorSuccess;
}

VmbErrorType Feature::RunCommand()
{
    State& s = *m_pImpl->state;
    CameraPtr left; // released once the lock is given back
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("RunCommand(" + m_pImpl->name + ")");
    if (m_pImpl->kind != FeatureKind::Command) {
        return VmbErrorWrongType;
    }
    if (const VmbErrorType refused = reachForWriting(s, m_pImpl->camera);
        refused != VmbErrorSuccess) {
        return refused;
    }
    Camera::Impl& c = *m_pImpl->camera;
    VmbErrorType result = VmbErrorSuccess;
    if (m_pImpl->name == "AcquisitionStart") {
        result = c.device->spec.startResult;
        if (result == VmbErrorSuccess) {
            kestrik::sim::startAcquisition(s, c.device);
        }
    } else if (m_pImpl->name == "AcquisitionStop") {
        kestrik::sim::stopAcquisition(s, *c.device, lock);
    } else {
        // "DeviceReset": the device reboots, and this handle with it.
        c.commandRun = true;
        c.pollsSinceRun = 0;
        left = kestrik::sim::resetDevice(s, c.device, lock);
    }
    lock.unlock();
    return result;
}

VmbErrorType Feature::IsCommandDone(bool& isDone) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("IsCommandDone(" + m_pImpl->name + ")");
    ++s.commandDonePolls;
    if (m_pImpl->kind != FeatureKind::Command) {
        return VmbErrorWrongType;
    }
    Camera::Impl* camera = m_pImpl->camera;
    if (camera == nullptr) {
        return VmbErrorDeviceNotOpen;
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    // The reset command, asked through the handle it was run on while the
    // device is away: the answer of its resetBehaviour (the C layer's is
    // not known). Once the device is back, that handle is gone with it.
    const bool resetAsked = m_pImpl->name == "DeviceReset" && camera->commandRun;
    if (camera->stale && !(resetAsked && camera->appearance == camera->device->appearance)) {
        return VmbErrorBadHandle;
    }
    if (!resetAsked) {
        isDone = true;
        return VmbErrorSuccess;
    }
    const kestrik::sim::CameraSpec& spec = camera->device->spec;
    switch (spec.resetBehaviour) {
    case kestrik::sim::ResetBehaviour::Completes:
        isDone = ++camera->pollsSinceRun >= spec.pollsUntilDone;
        return VmbErrorSuccess;
    case kestrik::sim::ResetBehaviour::NeverDone:
        isDone = false;
        return VmbErrorSuccess;
    case kestrik::sim::ResetBehaviour::Errors:
        break;
    }
    return VmbErrorIO;
}

} // namespace VmbAPI
} // namespace AVT
