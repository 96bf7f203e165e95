// Camera::LoadCameraSettings: a settings file loaded into an open camera's
// features. The vendor's files are XML of its runtime's own; the simulated
// runtime reads a text format of its own (see SimRuntime.h, "Settings
// files").
//
// Results: an empty name is refused first, with VmbErrorBadParameter, by the
// C++ layer; then as the C layer answers: VmbErrorApiNotStarted without the
// API, VmbErrorBadHandle for a camera not open (the C++ layer passes its
// null handle on) or whose device is gone, VmbErrorInvalidCall inside a
// notification (a feature write). The vendor's loader names no more than
// VmbErrorOther for its own failures, so every one of them is
// VmbErrorOther: a file that cannot be read, a line that is not
// "key = value", a file without the camera's model or naming another
// camera (another model, or another ID where it names one), and a feature
// the camera does not have or still refuses after the passes (a value off
// its range, a feature locked while the device acquires). The file is read
// whole before anything is written; a refused feature does not stop the
// others from being written.
//
// pSettings null: every feature, five passes (a guess at the vendor's
// default). persistType Streamable leaves out the features not marked
// streamable (the transport's: "StreamBytesPerSecond",
// "DeviceLinkThroughputLimitMode", "DeviceLinkThroughputLimit"), NoLUT those
// of the look-up table ("LUT..."); maxIterations 0 counts as 1;
// loggingLevel is ignored.

#include <fstream>
#include <string>

#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureTable.h"
#include "device/Settings.h"

using kestrik::sim::State;

namespace kestrik::sim {

namespace {

constexpr unsigned kDefaultPasses = 5;

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

struct SettingsFile {
    std::string model;
    std::string id;
    FeatureValues values;
};

// False when the file cannot be read or a line is not "key = value".
bool readSettingsFile(const std::string& name, SettingsFile& file)
{
    std::ifstream in(name);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#') {
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos) {
            return false;
        }
        const std::string key = trimmed(text.substr(0, equals));
        const std::string value = trimmed(text.substr(equals + 1));
        if (key.empty()) {
            return false;
        }
        if (key == "model") {
            file.model = value;
        } else if (key == "id") {
            file.id = value;
        } else {
            file.values.emplace_back(key, value);
        }
    }
    return !in.bad();
}

} // namespace

} // namespace kestrik::sim

namespace AVT {
namespace VmbAPI {

VmbErrorType Camera::LoadCameraSettings(
    std::string fileName, VmbFeaturePersistSettings_t* pSettings) const
{
    State& s = *m_pImpl->state;
    Impl& c = *m_pImpl;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log("LoadCameraSettings(" + c.cameraId + ", " + fileName + ")");
    }
    if (fileName.empty()) {
        return VmbErrorBadParameter;
    }
    VmbFeaturePersistSettings_t settings{VmbFeaturePersistAll, kestrik::sim::kDefaultPasses, 0};
    if (pSettings != nullptr) {
        settings = *pSettings;
    }
    kestrik::sim::SettingsFile file;
    const bool readable = kestrik::sim::readSettingsFile(fileName, file);

    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (!c.open || c.stale) {
        return VmbErrorBadHandle;
    }
    if (kestrik::sim::currentNotification != nullptr) {
        return VmbErrorInvalidCall;
    }
    kestrik::sim::Device& device = *c.device;
    if (!readable || file.model != kestrik::sim::modelName(device.spec)
        || (!file.id.empty() && file.id != c.cameraId)) {
        return VmbErrorOther;
    }
    const VmbFeaturePersist_t type = settings.persistType;
    const auto include = [type](const kestrik::sim::FeatureDef& def) {
        if (type == VmbFeaturePersistStreamable) {
            return def.streamable;
        }
        if (type == VmbFeaturePersistNoLUT) {
            return def.name.rfind("LUT", 0) != 0;
        }
        return true;
    };
    const std::vector<std::string> failed
        = kestrik::sim::applySettings(device, file.values, settings.maxIterations, include);
    s.changed.notify_all();
    return failed.empty() ? VmbErrorSuccess : VmbErrorOther;
}

} // namespace VmbAPI
} // namespace AVT
