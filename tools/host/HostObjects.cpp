/*
 * Plays the host towards a texture operator: holds the parameter values it reads, collects the
 * parameters it declares, offers the buffers it writes and reads back its description. The caller
 * sets these objects up, lets the operator use them through the OP_ and TOP_ interfaces, and
 * inspects them afterwards. Reads and declarations pile up over many calls, while HostOutput is
 * reset by prepare before a cook.
 */
#include "HostObjects.h"

#include <cstring>

namespace kestrik::host {

// A std::string cannot be built from a null pointer, hence the test.
void HostString::setString(const char* val) { value_ = val != nullptr ? val : ""; }

double HostInputs::get(const std::string& name) const
{
    // find, unlike operator[], does not add an unknown name to the map.
    const auto found = values_.find(name);
    return found == values_.end() ? 0.0 : found->second;
}

// A name holds a single double, so the index is ignored and the multi-component getters below give
// that one value to all components. They call this method once, which logs one read.
double HostInputs::getParDouble(const char* name, int32_t /*index*/) const
{
    if (recordReads_) {
        reads_.emplace_back(name);
    }
    return get(name);
}

void HostInputs::getParDouble2(const char* name, double& v0, double& v1) const
{
    v0 = v1 = getParDouble(name, 0);
}

void HostInputs::getParDouble3(const char* name, double& v0, double& v1, double& v2) const
{
    v0 = v1 = v2 = getParDouble(name, 0);
}

void HostInputs::getParDouble4(
    const char* name, double& v0, double& v1, double& v2, double& v3) const
{
    v0 = v1 = v2 = v3 = getParDouble(name, 0);
}

int32_t HostInputs::getParInt(const char* name, int32_t /*index*/) const
{
    if (recordReads_) {
        reads_.emplace_back(name);
    }
    // The cast cuts towards zero: 2.9 gives 2, -2.9 gives -2.
    return static_cast<int32_t>(get(name));
}

const char* kindName(DeclaredParameter::Kind kind)
{
    switch (kind) {
    case DeclaredParameter::Kind::Float:
        return "float";
    case DeclaredParameter::Kind::Int:
        return "int";
    case DeclaredParameter::Kind::XY:
        return "xy";
    case DeclaredParameter::Kind::XYZ:
        return "xyz";
    case DeclaredParameter::Kind::UV:
        return "uv";
    case DeclaredParameter::Kind::UVW:
        return "uvw";
    case DeclaredParameter::Kind::RGB:
        return "rgb";
    case DeclaredParameter::Kind::RGBA:
        return "rgba";
    case DeclaredParameter::Kind::Toggle:
        return "toggle";
    case DeclaredParameter::Kind::Pulse:
        return "pulse";
    }
    return "?";
}

// Tests the name before the size, so an empty name with size 0 gives InvalidName. The null test
// comes first because the duplicate search compares the name with a std::string. A refused
// declaration leaves declared_ unchanged.
OP_ParAppendResult HostParameterManager::append(
    DeclaredParameter::Kind kind, int32_t size, const OP_NumericParameter& np)
{
    if (np.name == nullptr || *np.name == '\0') {
        return OP_ParAppendResult::InvalidName;
    }
    for (const DeclaredParameter& existing : declared_) {
        if (existing.name == np.name) {
            return OP_ParAppendResult::InvalidName;
        }
    }
    if (size < 1 || size > 4) {
        return OP_ParAppendResult::InvalidSize;
    }
    // The initializers follow the member order of DeclaredParameter; hasLabel and hasPage keep a
    // null text apart from an empty one.
    DeclaredParameter declared{kind, size, np.name, np.label != nullptr ? np.label : "",
        np.label != nullptr, np.page != nullptr ? np.page : "", np.page != nullptr, np};
    // These pointers are the caller's and may not outlive the call; the strings above hold the
    // copies.
    declared.record.name = nullptr;
    declared.record.label = nullptr;
    declared.record.page = nullptr;
    declared_.push_back(declared);
    return OP_ParAppendResult::Success;
}

OP_ParAppendResult HostParameterManager::appendFloat(const OP_NumericParameter& np, int32_t size)
{
    return append(DeclaredParameter::Kind::Float, size, np);
}

OP_ParAppendResult HostParameterManager::appendInt(const OP_NumericParameter& np, int32_t size)
{
    return append(DeclaredParameter::Kind::Int, size, np);
}

// From here on the kind fixes the component count, so InvalidSize can come only from appendFloat
// and appendInt.
OP_ParAppendResult HostParameterManager::appendXY(const OP_NumericParameter& np)
{
    return append(DeclaredParameter::Kind::XY, 2, np);
}

OP_ParAppendResult HostParameterManager::appendXYZ(const OP_NumericParameter& np)
{
    return append(DeclaredParameter::Kind::XYZ, 3, np);
}

OP_ParAppendResult HostParameterManager::appendUV(const OP_NumericParameter& np)
{
    return append(DeclaredParameter::Kind::UV, 2, np);
}

OP_ParAppendResult HostParameterManager::appendUVW(const OP_NumericParameter& np)
{
    return append(DeclaredParameter::Kind::UVW, 3, np);
}

OP_ParAppendResult HostParameterManager::appendRGB(const OP_NumericParameter& np)
{
    return append(DeclaredParameter::Kind::RGB, 3, np);
}

OP_ParAppendResult HostParameterManager::appendRGBA(const OP_NumericParameter& np)
{
    return append(DeclaredParameter::Kind::RGBA, 4, np);
}

OP_ParAppendResult HostParameterManager::appendToggle(const OP_NumericParameter& np)
{
    return append(DeclaredParameter::Kind::Toggle, 1, np);
}

OP_ParAppendResult HostParameterManager::appendPulse(const OP_NumericParameter& np)
{
    return append(DeclaredParameter::Kind::Pulse, 1, np);
}

// Channels times bytes per channel: four 8-bit channels make 4, four 32-bit floats 16.
std::size_t bytesPerPixel(OP_CPUMemPixelType type)
{
    switch (type) {
    case OP_CPUMemPixelType::BGRA8Fixed:
    case OP_CPUMemPixelType::RGBA8Fixed:
        return 4;
    case OP_CPUMemPixelType::RGBA32Float:
        return 16;
    case OP_CPUMemPixelType::R8Fixed:
        return 1;
    }
    return 0;
}

HostOutput::HostOutput(int32_t width, int32_t height, OP_CPUMemPixelType type)
    : width_(width)
    , height_(height)
    , type_(type)
{
    // Widened before multiplying, since 65536 x 65536 does not fit int32_t. A 4 x 2 RGBA8Fixed
    // output gets 4 * 2 * 4 = 32 bytes per buffer.
    const std::size_t bytes
        = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel(type);
    for (std::vector<uint8_t>& buffer : buffers_) {
        buffer.assign(bytes, 0);
    }
    // The record keeps raw pointers into the vectors, so they are sized first and must not be
    // resized later, not even through buffer().
    specs_.reset(new TOP_OutputFormatSpecs{
        width, height, {}, {buffers_[0].data(), buffers_[1].data(), buffers_[2].data()}, -1, {}});
}

void HostOutput::prepare(uint8_t fill)
{
    for (std::vector<uint8_t>& buffer : buffers_) {
        std::memset(buffer.data(), fill, buffer.size());
    }
    // Drops the index an earlier cook left, which would otherwise pass for the next one's.
    specs_->newCPUPixelDataLocation = -1;
}

namespace {

template <class T> T readAt(const unsigned char* record, std::size_t offset)
{
    // Copying the bytes puts no demand on the alignment of the offset.
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

} // namespace

PluginDescription describe(FillTOPPluginInfoFunction fill)
{
    HostString opType;
    HostString opLabel;
    HostString opIcon;
    HostString authorName;
    HostString authorEmail;

    // The record as raw bytes: the host's text objects go in at their offsets.
    alignas(8) unsigned char record[sizeof(TOP_PluginInfo)] = {};
    // The offsets lie 8 bytes apart, which presumes 64-bit pointers; the gap at 432 holds the two
    // int32_t input counts read below. The pairs hold OP_String*, so the base-class pointer is
    // what lands in the record.
    const std::pair<std::size_t, OP_String*> texts[] = {
        {408, &opType}, {416, &opLabel}, {424, &opIcon}, {440, &authorName}, {448, &authorEmail}};
    for (const auto& [offset, text] : texts) {
        // The pointer itself goes into the record, as the host puts it there.
        std::memcpy(
            record + offset, &text, sizeof(OP_String*)); // NOLINT(bugprone-sizeof-expression)
    }
    fill(reinterpret_cast<TOP_PluginInfo*>(record));

    // Numbers come out of the record, texts out of the HostString locals that fill reached through
    // the pointers. What fill leaves alone stays 0 or empty.
    return PluginDescription{readAt<int32_t>(record, 0), readAt<int32_t>(record, 4), opType.value(),
        opLabel.value(), opIcon.value(), readAt<int32_t>(record, 432), readAt<int32_t>(record, 436),
        authorName.value(), authorEmail.value()};
}

} // namespace kestrik::host
