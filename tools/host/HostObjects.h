// The host's side of the objects a texture operator is handed: text objects,
// the inputs object, the parameter manager and the output record with its CPU
// buffers. Used by the host runner and by the tests, which drive the plug-in
// the way the host does.
//
// Thread context: each object is used by one thread at a time.

#ifndef KESTRIK_TOOLS_HOSTOBJECTS_H
#define KESTRIK_TOOLS_HOSTOBJECTS_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TOP_CPlusPlusBase.h"

namespace kestrik::host {

// A host text object; keeps the last string it was given.
class HostString final : public OP_String {
public:
    HostString() = default;
    ~HostString() override = default;

    void setString(const char* val) override;

    const std::string& value() const { return value_; }

private:
    std::string value_;
};

// Parameter values as the host holds them. Unknown names read as 0.
class HostInputs final : public OP_Inputs {
public:
    void set(const std::string& name, double value) { values_[name] = value; }
    double get(const std::string& name) const;

    // The names read so far, in order, while recording is on (the default).
    const std::vector<std::string>& reads() const { return reads_; }
    void recordReads(bool on) { recordReads_ = on; }
    void clearReads() { reads_.clear(); }

    int32_t getNumInputs() const override { return 0; }
    const OP_TOPInput* getInputTOP(int32_t) const override { return nullptr; }
    const OP_CHOPInput* getInputCHOP(int32_t) const override { return nullptr; }
    const OP_DATInput* getParDAT(const char*) const override { return nullptr; }
    const OP_TOPInput* getParTOP(const char*) const override { return nullptr; }
    const OP_CHOPInput* getParCHOP(const char*) const override { return nullptr; }
    const OP_ObjectInput* getParObject(const char*) const override { return nullptr; }
    double getParDouble(const char* name, int32_t index) const override;
    void getParDouble2(const char* name, double& v0, double& v1) const override;
    void getParDouble3(const char* name, double& v0, double& v1, double& v2) const override;
    void getParDouble4(
        const char* name, double& v0, double& v1, double& v2, double& v3) const override;
    int32_t getParInt(const char* name, int32_t index) const override;

private:
    std::map<std::string, double> values_;
    mutable std::vector<std::string> reads_;
    bool recordReads_ = true;
};

// A parameter as declared through the parameter manager; the strings are
// copied out of the record.
struct DeclaredParameter {
    enum class Kind { Float, Int, XY, XYZ, UV, UVW, RGB, RGBA, Toggle, Pulse };
    Kind kind;
    int32_t size; // components
    std::string name;
    std::string label; // empty when the record had none
    bool hasLabel;
    std::string page;
    bool hasPage;
    OP_NumericParameter record; // as passed, with its string pointers cleared
};

const char* kindName(DeclaredParameter::Kind kind);

class HostParameterManager final : public OP_ParameterManager {
public:
    OP_ParAppendResult appendFloat(const OP_NumericParameter& np, int32_t size) override;
    OP_ParAppendResult appendInt(const OP_NumericParameter& np, int32_t size) override;
    OP_ParAppendResult appendXY(const OP_NumericParameter& np) override;
    OP_ParAppendResult appendXYZ(const OP_NumericParameter& np) override;
    OP_ParAppendResult appendUV(const OP_NumericParameter& np) override;
    OP_ParAppendResult appendUVW(const OP_NumericParameter& np) override;
    OP_ParAppendResult appendRGB(const OP_NumericParameter& np) override;
    OP_ParAppendResult appendRGBA(const OP_NumericParameter& np) override;
    OP_ParAppendResult appendToggle(const OP_NumericParameter& np) override;
    OP_ParAppendResult appendPulse(const OP_NumericParameter& np) override;

    const std::vector<DeclaredParameter>& declared() const { return declared_; }

private:
    OP_ParAppendResult append(
        DeclaredParameter::Kind kind, int32_t size, const OP_NumericParameter& np);

    std::vector<DeclaredParameter> declared_;
};

// Bytes per pixel of a CPU pixel-type code; 0 for codes this host does not
// know.
std::size_t bytesPerPixel(OP_CPUMemPixelType type);

// The output record of a cook and the three CPU buffers it offers, each of
// exactly width * height * bytesPerPixel(type) bytes.
class HostOutput {
public:
    HostOutput(int32_t width, int32_t height, OP_CPUMemPixelType type);

    // Fills every buffer with a byte and sets the image index to -1, as
    // before a cook.
    void prepare(uint8_t fill);

    TOP_OutputFormatSpecs* specs() { return specs_.get(); }
    const TOP_OutputFormatSpecs* specs() const { return specs_.get(); }
    std::vector<uint8_t>& buffer(int index) { return buffers_[static_cast<std::size_t>(index)]; }
    const std::vector<uint8_t>& buffer(int index) const
    {
        return buffers_[static_cast<std::size_t>(index)];
    }
    OP_CPUMemPixelType type() const { return type_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    int32_t width_;
    int32_t height_;
    OP_CPUMemPixelType type_;
    std::vector<uint8_t> buffers_[3];
    std::unique_ptr<TOP_OutputFormatSpecs> specs_;
};

// The operator description, as read back from the plug-in information record
// the way the host reads it.
struct PluginDescription {
    int32_t apiVersion;
    int32_t executeMode;
    std::string opType;
    std::string opLabel;
    std::string opIcon;
    int32_t minInputs;
    int32_t maxInputs;
    std::string authorName;
    std::string authorEmail;
};

using FillTOPPluginInfoFunction = void (*)(TOP_PluginInfo*);
using CreateTOPInstanceFunction = TOP_CPlusPlusBase* (*)(const OP_NodeInfo*, TOP_Context*);
using DestroyTOPInstanceFunction = void (*)(TOP_CPlusPlusBase*, TOP_Context*);

// Calls fill on a zeroed record whose text objects are the host's, and reads
// the fields back by their byte offsets.
PluginDescription describe(FillTOPPluginInfoFunction fill);

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOSTOBJECTS_H
