// The camera API's Feature, over the feature table of its camera's device
// (see device/FeatureTable.h and the concepts that fill it).
//
// A call of the wrong type is answered VmbErrorWrongType before anything
// else, as the C++ layer answers it itself; a feature detached by its
// camera's Close answers VmbErrorDeviceNotOpen; one the device no longer
// has (a configure() since the lookup) VmbErrorNotFound. Writes (SetValue,
// RunCommand) fail with VmbErrorInvalidCall inside a notification. Then the
// table's access rules (locked while acquiring, not writable now, read
// only: VmbErrorInvalidAccess) and the value's (VmbErrorInvalidValue).
//
// A float feature without an increment answers GetIncrement with
// VmbErrorNotSupported; the vendor's answer there is not known.

#include <string>

#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureImpl.h"
#include "device/FeatureTable.h"

using kestrik::sim::FeatureDef;
using kestrik::sim::FeatureKind;
using kestrik::sim::State;

namespace AVT {
namespace VmbAPI {

namespace {

// What a call that reaches the device answers before its own work.
VmbErrorType reach(const State& s, const Camera::Impl* camera)
{
    // Tested first because everything below dereferences the camera. A detached feature therefore
    // answers VmbErrorDeviceNotOpen even when the API is no longer started.
    if (camera == nullptr) {
        return VmbErrorDeviceNotOpen;
    }
    if (!s.started) {
        return VmbErrorApiNotStarted;
    }
    // A stale handle is refused here, before the caller looks at the device's table, so it gets
    // VmbErrorBadHandle whether or not the device still has the feature. IsCommandDone does not
    // come through here, since it lets one kind of stale handle pass.
    if (camera->stale) {
        return VmbErrorBadHandle;
    }
    return VmbErrorSuccess;
}

// Puts the notification rule in front of reach(). The null test keeps a detached feature answering
// VmbErrorDeviceNotOpen inside a notification too; for an attached one the notification wins over
// a stopped API or a stale handle.
VmbErrorType reachForWriting(const State& s, const Camera::Impl* camera)
{
    if (camera != nullptr && kestrik::sim::currentNotification != nullptr) {
        return VmbErrorInvalidCall;
    }
    return reach(s, camera);
}

// Both kinds go through the same getText and setText handlers, so the string overloads of GetValue
// and SetValue accept either. GetValues and IsValueAvailable ask for Enumeration alone.
bool isText(FeatureKind kind)
{
    return kind == FeatureKind::Enumeration || kind == FeatureKind::String;
}

// The call's checks in their order: type, handle (for writing: not inside a
// notification), the feature still there. On success `def` is the device's.
VmbErrorType admit(const Feature::Impl& f, bool kindMatches, bool writing, const FeatureDef*& def)
{
    // The caller works this out from the kind kept in Feature::Impl, which is const, so a call of
    // the wrong type can be answered without a camera or a device.
    if (!kindMatches) {
        return VmbErrorWrongType;
    }
    const VmbErrorType refused
        = writing ? reachForWriting(*f.state, f.camera) : reach(*f.state, f.camera);
    if (refused != VmbErrorSuccess) {
        return refused;
    }
    // Looked up by name at each call, because a configure() rebuilds the table and would leave a
    // kept pointer dangling. For the same reason `def` is good only while the caller holds the
    // lock.
    def = f.camera->device->features.find(f.name);
    return def == nullptr ? VmbErrorNotFound : VmbErrorSuccess;
}

// Wakes the runtime's waits after a write the device took (the acquisition
// thread's pacing may have changed).
VmbErrorType wrote(State& s, VmbErrorType result)
{
    // The result passes through unchanged, so callers can return wrote(...) directly. Callers hold
    // the mutex here, so a woken thread goes on only once they give it back, and then sees the
    // finished write.
    if (result == VmbErrorSuccess) {
        s.changed.notify_all();
    }
    return result;
}

} // namespace

Feature::Feature(Impl* pImpl)
    : m_pImpl(pImpl)
{ }

// The Feature owns its Impl, but the state and camera inside are plain pointers and are not
// deleted with it.
Feature::~Feature() { delete m_pImpl; }

VmbErrorType Feature::GetDataType(VmbFeatureDataType& dataType) const
{
    // The mutex lives in the State, so this pointer has to be read before any lock is held. That
    // works only while the State outlives the Feature; the camera pointer, which Close clears,
    // must be read under the lock.
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetDataType(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    // Passing true for the type check lets a feature of any kind be asked; only the handle and the
    // lookup can refuse.
    if (const VmbErrorType refused = admit(*m_pImpl, true, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    // Switches on the kind in the device's present table, not on the one the handle remembers.
    switch (def->kind) {
    case FeatureKind::Enumeration:
        dataType = VmbFeatureDataEnum;
        break;
    case FeatureKind::Integer:
        dataType = VmbFeatureDataInt;
        break;
    case FeatureKind::Float:
        dataType = VmbFeatureDataFloat;
        break;
    case FeatureKind::Boolean:
        dataType = VmbFeatureDataBool;
        break;
    case FeatureKind::Command:
        dataType = VmbFeatureDataCommand;
        break;
    case FeatureKind::String:
        dataType = VmbFeatureDataString;
        break;
    }
    return VmbErrorSuccess;
}

VmbErrorType Feature::IsReadable(bool& isReadable)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("IsReadable(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused = admit(*m_pImpl, true, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    // A command has no value to read; features of the other kinds count as readable in any state
    // of the device.
    isReadable = def->kind != FeatureKind::Command;
    return VmbErrorSuccess;
}

VmbErrorType Feature::IsWritable(bool& isWritable)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("IsWritable(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused = admit(*m_pImpl, true, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    // A feature is read only when it has none of the setters, and a command counts as writable
    // through `run`. This is asked separately because checkWritable looks only at the access rules
    // and knows nothing of setters.
    const bool hasSetter = def->setText || def->setInt || def->setFloat || def->setBool || def->run;
    // A refusal by the access rules becomes false in `isWritable`, while the call itself succeeds.
    // The answer leaves out the notification rule: inside a notification it can be true although
    // SetValue would be refused.
    isWritable = hasSetter
        && kestrik::sim::checkWritable(*m_pImpl->camera->device, *def) == VmbErrorSuccess;
    return VmbErrorSuccess;
}

// Spells out its checks instead of calling admit(), because the null text has its own place in the
// order: type, handle, null pointer, then the lookup of the feature.
VmbErrorType Feature::SetValue(const char* pValue)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    // A std::string must not be built from a null pointer, so null is logged as empty text here
    // and refused further down.
    const std::string value = pValue != nullptr ? pValue : "";
    s.log("SetValue(" + m_pImpl->logName + ", " + value + ")");
    if (!isText(m_pImpl->kind)) {
        return VmbErrorWrongType;
    }
    if (const VmbErrorType refused = reachForWriting(s, m_pImpl->camera);
        refused != VmbErrorSuccess) {
        return refused;
    }
    if (pValue == nullptr) {
        return VmbErrorBadParameter;
    }
    kestrik::sim::Device& device = *m_pImpl->camera->device;
    const FeatureDef* def = device.features.find(m_pImpl->name);
    if (def == nullptr) {
        return VmbErrorNotFound;
    }
    return wrote(s, kestrik::sim::writeText(device, *def, value));
}

VmbErrorType Feature::GetValue(std::string& value) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetValue(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused = admit(*m_pImpl, isText(m_pImpl->kind), false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    return def->getText(*m_pImpl->camera->device, value);
}

VmbErrorType Feature::GetValues(StringVector& values)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetValues(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Enumeration, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    const kestrik::sim::Device& device = *m_pImpl->camera->device;
    // Cleared only after the checks, so a refused call leaves the caller's list as it was, and an
    // accepted one replaces it rather than adding to it.
    values.clear();
    for (const std::string& entry : def->entries(device)) {
        // An empty std::function throws when called, so the missing handler, which means that all
        // entries are offered, has to be tested first.
        if (!def->available || def->available(device, entry)) {
            values.push_back(entry);
        }
    }
    return VmbErrorSuccess;
}

VmbErrorType Feature::IsValueAvailable(const char* pValue, bool& available) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string value = pValue != nullptr ? pValue : "";
    s.log("IsValueAvailable(" + m_pImpl->logName + ", " + value + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Enumeration, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    // Comes after admit(), so a null text on a closed camera answers VmbErrorDeviceNotOpen and not
    // VmbErrorBadParameter.
    if (pValue == nullptr) {
        return VmbErrorBadParameter;
    }
    const kestrik::sim::Device& device = *m_pImpl->camera->device;
    // Tells two cases apart: an entry that is declared but not offered now gives success with
    // `available` false, while a text that is no entry gives an error and leaves `available`
    // untouched.
    for (const std::string& entry : def->entries(device)) {
        if (entry == value) {
            available = !def->available || def->available(device, entry);
            return VmbErrorSuccess;
        }
    }
    return VmbErrorInvalidValue; // not an entry of the feature at all
}

VmbErrorType Feature::GetValue(double& value) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetValue(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Float, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    return def->getFloat(*m_pImpl->camera->device, value);
}

VmbErrorType Feature::SetValue(double value)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    // Logged before any check, so the call log also holds the calls that are refused.
    s.log("SetValue(" + m_pImpl->logName + ", " + kestrik::sim::readable(value) + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Float, true, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    // No range check happens on this path before the feature's own setFloat, which must do it;
    // that lets the exposure features answer for their auto mode first.
    return wrote(s, kestrik::sim::writeFloat(*m_pImpl->camera->device, *def, value));
}

VmbErrorType Feature::GetRange(double& minimum, double& maximum) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetRange(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Float, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    // Read into a local so that the caller's minimum and maximum change only when the device
    // answered.
    kestrik::sim::FloatLimits limits;
    const VmbErrorType result = def->floatLimits(*m_pImpl->camera->device, limits);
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
    s.log("GetIncrement(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Float, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    kestrik::sim::FloatLimits limits;
    const VmbErrorType result = def->floatLimits(*m_pImpl->camera->device, limits);
    if (result != VmbErrorSuccess) {
        return result;
    }
    // Written as "not greater than zero" so that a NaN increment counts as no increment too;
    // onGrid() uses the same test.
    if (!(limits.increment > 0.0)) {
        return VmbErrorNotSupported;
    }
    increment = limits.increment;
    return VmbErrorSuccess;
}

VmbErrorType Feature::GetValue(VmbInt64_t& value) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetValue(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Integer, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    // VmbInt64_t and int64_t may be different types of the same width, in which case a reference
    // to one cannot bind to the other; the local number bridges them.
    int64_t number = 0;
    const VmbErrorType result = def->getInt(*m_pImpl->camera->device, number);
    value = number;
    return result;
}

VmbErrorType Feature::SetValue(VmbInt32_t value)
{
    // Takes no lock and writes no log line of its own: the 64-bit overload does both. Locking here
    // as well would deadlock, since std::mutex is not recursive.
    return SetValue(static_cast<VmbInt64_t>(value));
}

VmbErrorType Feature::SetValue(VmbInt64_t value)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("SetValue(" + m_pImpl->logName + ", " + std::to_string(value) + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Integer, true, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    // writeInt checks the access rules, the range and the increment in that order, so a bad value
    // on a locked feature answers VmbErrorInvalidAccess.
    return wrote(s, kestrik::sim::writeInt(*m_pImpl->camera->device, *def, value));
}

VmbErrorType Feature::GetRange(VmbInt64_t& minimum, VmbInt64_t& maximum) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetRange(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Integer, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    // Unlike floatLimits, intLimits returns the limits themselves and no error code, so nothing
    // can be refused after admit().
    const kestrik::sim::IntLimits limits = def->intLimits(*m_pImpl->camera->device);
    minimum = limits.minimum;
    maximum = limits.maximum;
    return VmbErrorSuccess;
}

VmbErrorType Feature::GetIncrement(VmbInt64_t& increment) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetIncrement(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Integer, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    increment = def->intLimits(*m_pImpl->camera->device).increment;
    return VmbErrorSuccess;
}

VmbErrorType Feature::GetValue(bool& value) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("GetValue(" + m_pImpl->logName + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Boolean, false, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    return def->getBool(*m_pImpl->camera->device, value);
}

VmbErrorType Feature::SetValue(bool value)
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("SetValue(" + m_pImpl->logName + ", " + (value ? "true" : "false") + ")");
    const FeatureDef* def = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Boolean, true, def);
        refused != VmbErrorSuccess) {
        return refused;
    }
    return wrote(s, kestrik::sim::writeBool(*m_pImpl->camera->device, *def, value));
}

VmbErrorType Feature::RunCommand()
{
    State& s = *m_pImpl->state;
    // Declared before the lock, so it is destroyed after it on every way out, exceptions included.
    // Swapping the two lines would let a Camera object be released with the mutex still held.
    CameraPtr left; // released once the lock is given back
    // A unique_lock rather than a lock_guard, because the command receives it through its context
    // and may unlock and relock it.
    std::unique_lock<std::mutex> lock(s.mutex);
    s.log("RunCommand(" + m_pImpl->logName + ")");
    const FeatureDef* found = nullptr;
    if (const VmbErrorType refused
        = admit(*m_pImpl, m_pImpl->kind == FeatureKind::Command, true, found);
        refused != VmbErrorSuccess) {
        return refused;
    }
    Camera::Impl& c = *m_pImpl->camera;
    // The command may rebuild nothing, but it may give the lock back: keep
    // what it runs.
    const FeatureDef def = *found;
    // Commands have no write function in the feature table that would apply the access rules, so
    // they are applied here, before `run`.
    VmbErrorType result = kestrik::sim::checkWritable(*c.device, def);
    if (result == VmbErrorSuccess) {
        // The context holds references to this call's locals, so a command must not keep it beyond
        // its own return.
        kestrik::sim::CommandContext context{s, c, lock, left};
        result = wrote(s, def.run(context));
    }
    // Given back before the copied handlers and `left` are destroyed. A command has to return with
    // the lock held, because unlocking a unique_lock that does not own its mutex throws.
    lock.unlock();
    return result;
}

VmbErrorType Feature::IsCommandDone(bool& isDone) const
{
    State& s = *m_pImpl->state;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log("IsCommandDone(" + m_pImpl->logName + ")");
    // Counts every poll, including those refused below for their type or their handle.
    ++s.commandDonePolls;
    if (m_pImpl->kind != FeatureKind::Command) {
        return VmbErrorWrongType;
    }
    // The same checks in the same order as reach(), written out because the stale test below needs
    // its exception.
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
    // A stale handle passes only if its reset was run and the device still has the appearance the
    // handle was opened on. With 3 on both sides the poll goes on; once the device is at 4, it
    // answers VmbErrorBadHandle.
    if (camera->stale && !(resetAsked && camera->appearance == camera->device->appearance)) {
        return VmbErrorBadHandle;
    }
    if (!resetAsked) {
        const FeatureDef* def = camera->device->features.find(m_pImpl->name);
        // Commands that declare an isDone handler are asked for their progress; one without it was
        // finished when `run` returned, hence the plain true below.
        if (def != nullptr && def->isDone) {
            return def->isDone(*camera->device, isDone);
        }
        isDone = true;
        return VmbErrorSuccess;
    }
    const kestrik::sim::CameraSpec& spec = camera->device->spec;
    switch (spec.resetBehaviour) {
    case kestrik::sim::ResetBehaviour::Completes:
        // The increment comes first, so the present poll counts. With pollsUntilDone at 3, the
        // first two polls give false and the third gives true; with 0 or 1 the first poll already
        // gives true.
        isDone = ++camera->pollsSinceRun >= spec.pollsUntilDone;
        return VmbErrorSuccess;
    case kestrik::sim::ResetBehaviour::NeverDone:
        isDone = false;
        return VmbErrorSuccess;
    case kestrik::sim::ResetBehaviour::Errors:
        break;
    }
    // Reached by ResetBehaviour::Errors through its break; `isDone` is left as the caller had it.
    return VmbErrorIO;
}

} // namespace VmbAPI
} // namespace AVT
