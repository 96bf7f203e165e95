// Settings files of Vimba X's modules. The vendor's files are XML of its
// runtime's own; the simulated runtime writes and reads XML of its own:
//
//     <?xml version="1.0" encoding="UTF-8"?>
//     <CameraSettings model="Simulated USB Mono" id="DEV_SIM0">
//       <RemoteDevice>
//         <Feature name="PixelFormat">Mono12</Feature>
//       </RemoteDevice>
//       <LocalDevice>
//         <Feature name="GVCPTimeout">200</Feature>
//       </LocalDevice>
//       <Stream>
//         <Feature name="StreamBytesPerSecond">115000000</Feature>
//       </Stream>
//     </CameraSettings>
//
// "model" is required and must be the camera's (Camera::GetModel's name),
// "id" optional (when given it must match too); the sections the settings'
// modulePersistFlags name are written and read (a stream's or the local
// device's own call: that module's section alone); values are text as user
// sets hold them, with &amp; &lt; &gt; &quot; escaped. Each module's values
// are written in the file's order in passes (maxIterations, 0 counts as 1).
//
// Results, after the C++ layer's checks (a null path, VmbErrorBadParameter):
// an empty path VmbErrorBadParameter; a record of another size
// VmbErrorStructSize; VmbErrorApiNotStarted; VmbErrorBadHandle for a camera
// not open or gone; VmbErrorInvalidCall inside a notification. Loading: a
// file that cannot be read, is not this XML, or is another camera's
// VmbErrorOther; a feature named twice in one section with two values (for
// one entry of its selector, if it acts through one) VmbErrorAmbiguous
// (nothing written); a feature the module lacks
// VmbErrorNotFound; writes still refused after the passes (a value off its
// range, a feature locked while acquiring) VmbErrorRetriesExceeded, the
// others written. Saving: a file that cannot be written VmbErrorOther.
//
// No settings (null): the remote device's features but the look-up tables,
// 5 passes. persistType Streamable keeps the features marked streamable,
// NoLUT leaves out "LUT...". The remote device's section holds the features
// user sets hold; the stream's and local device's their writable ones.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bridge/Refs.h"
#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureTable.h"
#include "device/Settings.h"

namespace kestrik::sim::bridge {

namespace {

constexpr std::size_t kRecordSize = sizeof(PersistSettings);

struct Section {
    const char* tag;
    FeatureModule module;
    uint32_t flag;
};

constexpr Section kSections[] = {
    {"RemoteDevice", FeatureModule::RemoteDevice, kModuleRemoteDevice},
    {"LocalDevice", FeatureModule::LocalDevice, kModuleLocalDevice},
    {"Stream", FeatureModule::Stream, kModuleStreams},
};

std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescaped(const std::string& text)
{
    static const std::pair<const char*, char> kEntities[]
        = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& entity : kEntities) {
                if (text.compare(i, std::char_traits<char>::length(entity.first), entity.first)
                    == 0) {
                    out += entity.second;
                    i += std::char_traits<char>::length(entity.first);
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out += text[i++];
        }
    }
    return out;
}

// The value of attribute `name` in an element's opening tag; false when it
// has none.
bool attribute(const std::string& tag, const std::string& name, std::string& value)
{
    const std::string key = " " + name + "=\"";
    const auto start = tag.find(key);
    if (start == std::string::npos) {
        return false;
    }
    const auto from = start + key.size();
    const auto end = tag.find('"', from);
    if (end == std::string::npos) {
        return false;
    }
    value = unescaped(tag.substr(from, end - from));
    return true;
}

struct SettingsXml {
    std::string model;
    std::string id;
    std::map<std::string, FeatureValues> sections; // by tag
};

// False when the text is not this format.
bool parse(const std::string& text, SettingsXml& xml)
{
    const auto root = text.find("<CameraSettings");
    if (root == std::string::npos) {
        return false;
    }
    const auto rootEnd = text.find('>', root);
    const auto close = text.find("</CameraSettings>");
    if (rootEnd == std::string::npos || close == std::string::npos || close < rootEnd) {
        return false;
    }
    const std::string rootTag = text.substr(root, rootEnd - root);
    if (!attribute(rootTag, "model", xml.model)) {
        return false;
    }
    attribute(rootTag, "id", xml.id);
    for (const Section& section : kSections) {
        const std::string open = "<" + std::string(section.tag) + ">";
        const std::string end = "</" + std::string(section.tag) + ">";
        const auto from = text.find(open, rootEnd);
        if (from == std::string::npos || from > close) {
            continue;
        }
        const auto to = text.find(end, from);
        if (to == std::string::npos || to > close) {
            return false;
        }
        FeatureValues& values = xml.sections[section.tag];
        std::size_t at = from + open.size();
        for (;;) {
            const auto feature = text.find("<Feature ", at);
            if (feature == std::string::npos || feature > to) {
                break;
            }
            const auto tagEnd = text.find('>', feature);
            const auto valueEnd = text.find("</Feature>", feature);
            if (tagEnd == std::string::npos || valueEnd == std::string::npos || valueEnd > to) {
                return false;
            }
            std::string name;
            if (!attribute(text.substr(feature, tagEnd - feature), "name", name)) {
                return false;
            }
            values.emplace_back(name, unescaped(text.substr(tagEnd + 1, valueEnd - tagEnd - 1)));
            at = valueEnd + std::char_traits<char>::length("</Feature>");
        }
    }
    return true;
}

bool isSelector(const FeatureTable& table, const std::string& name)
{
    for (const FeatureDef& def : table.all()) {
        if (def.selector == name) {
            return true;
        }
    }
    return false;
}

bool included(const FeatureDef& def, uint32_t persistType)
{
    if (persistType == kPersistStreamable) {
        return def.streamable;
    }
    if (persistType == kPersistNoLUT) {
        return def.name.rfind("LUT", 0) != 0;
    }
    return true;
}

// Whether a module's section is covered by this call.
bool covers(Module from, const PersistSettings& settings, const Section& section)
{
    switch (from) {
    case Module::Stream:
        return section.module == FeatureModule::Stream;
    case Module::LocalDevice:
        return section.module == FeatureModule::LocalDevice;
    case Module::RemoteDevice:
        break;
    }
    return (settings.modulePersistFlags & section.flag) != 0;
}

// The checks both calls make first, with the lock held.
Result admit(const State& s, const AVT::VmbAPI::Camera::Impl& c, const std::string& path,
    std::size_t structSize)
{
    if (path.empty()) {
        return kBadParameter;
    }
    if (structSize != kRecordSize) {
        return kStructSize;
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    if (!c.open || c.stale) {
        return kBadHandle;
    }
    if (currentNotification != nullptr) {
        return kInvalidCall;
    }
    return kSuccess;
}

} // namespace

Result saveSettings(const CameraRef& camera, Module from, const std::string& path,
    const PersistSettings* settings, std::size_t structSize)
{
    State& s = state();
    AVT::VmbAPI::Camera::Impl& c = *camera.camera->GetImpl();
    const PersistSettings chosen = settings != nullptr ? *settings : PersistSettings();
    std::ostringstream out;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log("SaveSettings(" + c.cameraId + ", " + path + ")");
        if (const Result refused = admit(s, c, path, structSize); refused != kSuccess) {
            return refused;
        }
        Device& device = *c.device;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << "<CameraSettings model=\"" << escaped(modelName(device.spec)) << "\" id=\""
            << escaped(c.cameraId) << "\">\n";
        const FeatureValues remote = captureSettings(device);
        for (const Section& section : kSections) {
            if (!covers(from, chosen, section)) {
                continue;
            }
            out << "  <" << section.tag << ">\n";
            const auto write = [&](const std::string& name, const std::string& value) {
                out << "    <Feature name=\"" << escaped(name) << "\">" << escaped(value)
                    << "</Feature>\n";
            };
            if (section.module == FeatureModule::RemoteDevice) {
                for (const auto& [name, value] : remote) {
                    const FeatureDef* def = device.features.find(name);
                    if (def != nullptr && def->module == FeatureModule::RemoteDevice
                        && included(*def, chosen.persistType)) {
                        write(name, value);
                    }
                }
            } else {
                for (const FeatureDef& def : device.features.all()) {
                    std::string value;
                    if (def.module == section.module
                        && (def.setInt || def.setText || def.setFloat || def.setBool)
                        && included(def, chosen.persistType)
                        && readAsText(device, def, value) == VmbErrorSuccess) {
                        write(def.name, value);
                    }
                }
            }
            out << "  </" << section.tag << ">\n";
        }
        out << "</CameraSettings>\n";
    }
    std::ofstream file(std::filesystem::u8path(path), std::ios::binary);
    file << out.str();
    file.close();
    return file ? kSuccess : kOther;
}

Result loadSettings(const CameraRef& camera, Module from, const std::string& path,
    const PersistSettings* settings, std::size_t structSize)
{
    State& s = state();
    AVT::VmbAPI::Camera::Impl& c = *camera.camera->GetImpl();
    const PersistSettings chosen = settings != nullptr ? *settings : PersistSettings();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log("LoadSettings(" + c.cameraId + ", " + path + ")");
        if (path.empty()) {
            return kBadParameter;
        }
    }
    std::string text;
    bool readable = false;
    {
        std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
        if (file) {
            std::ostringstream content;
            content << file.rdbuf();
            text = content.str();
            readable = !file.bad();
        }
    }
    SettingsXml xml;
    const bool parsed = readable && parse(text, xml);

    std::lock_guard<std::mutex> lock(s.mutex);
    if (const Result refused = admit(s, c, path, structSize); refused != kSuccess) {
        return refused;
    }
    Device& device = *c.device;
    if (!parsed || xml.model != modelName(device.spec)
        || (!xml.id.empty() && xml.id != c.cameraId)) {
        return kOther;
    }
    // Every covered section is checked before anything is written.
    for (const Section& section : kSections) {
        const auto values = xml.sections.find(section.tag);
        if (!covers(from, chosen, section) || values == xml.sections.end()) {
            continue;
        }
        // A feature that acts through a selector is named once for each of
        // the selector's entries; a selector itself is moved through them.
        std::map<std::string, std::string> seen;
        std::map<std::string, std::string> selected;
        for (const auto& [name, value] : values->second) {
            const FeatureDef* def = device.features.find(name);
            if (def == nullptr || def->module != section.module) {
                return kNotFound;
            }
            selected[name] = value;
            if (isSelector(device.features, name)) {
                continue;
            }
            const std::string key
                = def->selector.empty() ? name : name + "|" + selected[def->selector];
            const auto [it, fresh] = seen.emplace(key, value);
            if (!fresh && it->second != value) {
                return kAmbiguous;
            }
        }
    }
    bool refused = false;
    for (const Section& section : kSections) {
        const auto values = xml.sections.find(section.tag);
        if (!covers(from, chosen, section) || values == xml.sections.end()) {
            continue;
        }
        const uint32_t type = chosen.persistType;
        const std::vector<std::string> failed = applySettings(device, values->second,
            chosen.maxIterations, [type](const FeatureDef& def) { return included(def, type); });
        refused = refused || !failed.empty();
    }
    s.changed.notify_all();
    return refused ? kRetriesExceeded : kSuccess;
}

} // namespace kestrik::sim::bridge
