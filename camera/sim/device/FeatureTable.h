// A device's features as its camera declares them, one table a device, built
// from its CameraSpec (at power-up and at every configure()): each feature's
// name, kind and handlers, the rules of its access (locked while the device
// acquires, writable only in some states) and whether user sets and
// settings files hold it.
//
// Each concept (device/ImageFormat.cpp, device/Region.cpp, ...) adds its own
// features with an add...Features function. The table's order is the order
// in which user sets and settings files save and write the features, so a
// feature that another's range depends on comes before it where the camera
// needs that.
//
// Everything here is called with State::mutex held.

#ifndef KESTRIK_SIM_DEVICE_FEATURETABLE_H
#define KESTRIK_SIM_DEVICE_FEATURETABLE_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SimRuntime.h"
#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik::sim {

struct Device;
struct State;

enum class FeatureKind { Enumeration, Integer, Float, Boolean, Command, String };

// The module of Vimba X's that holds a feature: the camera (the remote
// device), its stream, or its local device (the transport layer's side of
// the connection). The Vimba face shows every feature on the camera but
// those only Vimba X has (onVimbaCamera false).
enum class FeatureModule { RemoteDevice, Stream, LocalDevice };

// The range of an integer feature and its increment (at least 1).
using IntLimits = IntRange;

// What a command runs with: the runtime, the Camera object whose handle runs
// it, the lock (held; a command may give it back and take it again), and a
// place for a Camera object to be released once the lock is given back.
struct CommandContext {
    State& state;
    AVT::VmbAPI::Camera::Impl& camera;
    std::unique_lock<std::mutex>& lock;
    AVT::VmbAPI::CameraPtr& left;
};

struct FeatureDef {
    std::string name;
    FeatureKind kind = FeatureKind::Integer;
    FeatureModule module = FeatureModule::RemoteDevice;
    bool onVimbaCamera = true;

    // Access: whether a write is refused while the device acquires, and
    // whether the feature is writable at all in the device's present state
    // (null: always). Both refusals are VmbErrorInvalidAccess, the code of a
    // feature that is not writable now. A feature without a setter is read
    // only: VmbErrorInvalidAccess too.
    std::function<bool(const Device&)> lockedWhileAcquiring;
    std::function<bool(const Device&)> writable;

    // Held by user sets and settings files; `streamable` as GenICam marks
    // features for VmbFeaturePersistStreamable; `selector` names the
    // enumeration this feature acts through (its value is saved for each of
    // the selector's entries).
    bool persisted = false;
    bool streamable = true;
    std::string selector;

    // Enumeration and string features. `entries`: every entry the feature
    // declares; `available`: those the device offers now (null: all).
    std::function<VmbErrorType(const Device&, std::string&)> getText;
    std::function<VmbErrorType(Device&, const std::string&)> setText;
    std::function<std::vector<std::string>(const Device&)> entries;
    std::function<bool(const Device&, const std::string&)> available;

    // Integer features; a write reaches setInt only within intLimits.
    std::function<VmbErrorType(const Device&, int64_t&)> getInt;
    std::function<VmbErrorType(Device&, int64_t)> setInt;
    std::function<IntLimits(const Device&)> intLimits;

    // Float features; setFloat checks the range itself (the exposure
    // features answer their auto mode first).
    std::function<VmbErrorType(const Device&, double&)> getFloat;
    std::function<VmbErrorType(Device&, double)> setFloat;
    std::function<VmbErrorType(const Device&, FloatLimits&)> floatLimits;

    std::function<VmbErrorType(const Device&, bool&)> getBool;
    std::function<VmbErrorType(Device&, bool)> setBool;

    // Commands; isDone null: done as soon as it has run.
    std::function<VmbErrorType(CommandContext&)> run;
    std::function<VmbErrorType(Device&, bool&)> isDone;
};

class FeatureTable {
public:
    FeatureDef& add(std::string name, FeatureKind kind);
    const FeatureDef* find(const std::string& name) const;
    const std::vector<FeatureDef>& all() const { return defs_; }

private:
    std::vector<FeatureDef> defs_;
    std::map<std::string, std::size_t> index_;
};

// The features of a device with this spec.
FeatureTable buildFeatures(const CameraSpec& spec);

// The concepts' contributions, in table order.
void addImageFormatFeatures(FeatureTable& table, const CameraSpec& spec);
void addRegionFeatures(FeatureTable& table, const CameraSpec& spec);
void addExposureFeatures(FeatureTable& table, const CameraSpec& spec);
void addWhiteBalanceFeatures(FeatureTable& table, const CameraSpec& spec);
void addLookUpTableFeatures(FeatureTable& table, const CameraSpec& spec);
void addImageControlFeatures(FeatureTable& table, const CameraSpec& spec);
void addAutoLimitFeatures(FeatureTable& table, const CameraSpec& spec);
void addDeviceControlFeatures(FeatureTable& table, const CameraSpec& spec);
void addTriggerFeatures(FeatureTable& table, const CameraSpec& spec);
void addFrameRateFeatures(FeatureTable& table, const CameraSpec& spec);
void addTransportFeatures(FeatureTable& table, const CameraSpec& spec);
void addAcquisitionFeatures(FeatureTable& table, const CameraSpec& spec);
void addDeviceInfoFeatures(FeatureTable& table, const CameraSpec& spec);
void addUserSetFeatures(FeatureTable& table, const CameraSpec& spec);
void addModuleFeatures(FeatureTable& table, const CameraSpec& spec);

// The model name a device gives ("Simulated Camera" when its spec names none).
std::string modelName(const CameraSpec& spec);

// Reads and writes with the access rules above, after the API's own checks
// (type, notification, handle). A write that succeeds may change what the
// acquisition does; the caller wakes the runtime's waits.
VmbErrorType checkWritable(const Device& device, const FeatureDef& def);
VmbErrorType writeInt(Device& device, const FeatureDef& def, int64_t value);
VmbErrorType writeFloat(Device& device, const FeatureDef& def, double value);
VmbErrorType writeBool(Device& device, const FeatureDef& def, bool value);
VmbErrorType writeText(Device& device, const FeatureDef& def, const std::string& value);

// A feature's value as text ("640", "12.5", "true", "Mono8"), and a write of
// one given as text, for user sets, settings files and Runtime::featureValue.
// Commands have no value: VmbErrorWrongType.
VmbErrorType readAsText(const Device& device, const FeatureDef& def, std::string& value);
VmbErrorType writeAsText(Device& device, const FeatureDef& def, const std::string& value);

// A double as the call log and the text values show it: the shortest
// fixed-point form that reads back as the same value.
std::string readable(double value);

// Whether a value lies on a float feature's grid (any value, without an
// increment), within a millionth of an increment, so that a value computed
// as minimum + n * increment passes although a decimal increment (0.1) has
// no exact binary form.
bool onGrid(double value, const FloatLimits& limits);
// VmbErrorInvalidValue for a value off the range or the grid.
VmbErrorType checkFloat(double value, const FloatLimits& limits);
// The largest value minimum + n * increment not above `at`, but not below
// the minimum.
int64_t floorToGrid(int64_t at, int64_t minimum, int64_t increment);

} // namespace kestrik::sim

#endif // KESTRIK_SIM_DEVICE_FEATURETABLE_H
