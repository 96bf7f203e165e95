// The host's objects of interface 11 that an operator calls: the inputs and
// the parameter manager (adapters over interface 10's, so that both
// interfaces share one parameter store and one set of rules), the node's
// context with its buffers, the cook's output, and the request for a
// dynamic menu's entries.

#ifndef KESTRIK_TOOLS_HOST_INTERFACE11_H
#define KESTRIK_TOOLS_HOST_INTERFACE11_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/v11/TOP_CPlusPlusBase.h"
#include "tools/host/HostBuffers.h"
#include "tools/host/HostInputs.h"
#include "tools/host/HostParameterManager.h"
#include "tools/host/ShownPicture.h"
#include "tools/host/Values11.h"

namespace kestrik::host {

// Marks the calling thread as inside a call of the host's on an operator
// of the node whose context is given, for the scope's life.
class HostCallScope {
public:
    explicit HostCallScope(const void* node);
    ~HostCallScope();
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

    static bool inside(const void* node);

private:
    const void* previous_;
};

// OP_Inputs of interface 11 over a HostInputs (borrowed): the same values,
// reads and rules. The getters of other operators give null.
class HostInputs11 final : public TD::OP_Inputs {
public:
    explicit HostInputs11(const HostInputs& inputs)
        : inputs_(inputs)
    { }
    ~HostInputs11() = default;
    HostInputs11(const HostInputs11&) = delete;
    HostInputs11& operator=(const HostInputs11&) = delete;

    int32_t getNumInputs() const override { return 0; }
    const TD::OP_CHOPInput* getInputCHOP(int32_t) const override { return nullptr; }
    const TD::OP_DATInput* getParDAT(const char* name) const override;
    const TD::OP_CHOPInput* getParCHOP(const char* name) const override;
    const TD::OP_ObjectInput* getParObject(const char* name) const override;
    double getParDouble(const char* name, int32_t index) const override;
    void getParDouble2(const char* name, double& v0, double& v1) const override;
    void getParDouble3(const char* name, double& v0, double& v1, double& v2) const override;
    void getParDouble4(
        const char* name, double& v0, double& v1, double& v2, double& v3) const override;
    int32_t getParInt(const char* name, int32_t index) const override;
    void getParInt2(const char* name, int32_t& v0, int32_t& v1) const override;
    void getParInt3(const char* name, int32_t& v0, int32_t& v1, int32_t& v2) const override;
    void getParInt4(
        const char* name, int32_t& v0, int32_t& v1, int32_t& v2, int32_t& v3) const override;
    const char* getParString(const char* name) const override;
    // The text as given: the host has no project folder to resolve it in.
    const char* getParFilePath(const char* name) const override;
    bool getRelativeTransform(const char*, const char*, double[4][4]) const override
    {
        return false;
    }
    void enablePar(const char* name, bool) const override;
    const TD::OP_DATInput* getDAT(const char*) const override { return nullptr; }
    const TD::OP_CHOPInput* getCHOP(const char*) const override { return nullptr; }
    const TD::OP_ObjectInput* getObject(const char*) const override { return nullptr; }
    const TD::OP_SOPInput* getParSOP(const char* name) const override;
    const TD::OP_SOPInput* getInputSOP(int32_t) const override { return nullptr; }
    const TD::OP_SOPInput* getSOP(const char*) const override { return nullptr; }
    const TD::OP_DATInput* getInputDAT(int32_t) const override { return nullptr; }
    void* getParPython(const char* name) const override;
    const TD::OP_TimeInfo* getTimeInfo() const override { return nullptr; }
    const TD::OP_TOPInput* getTOP(const char*) const override { return nullptr; }
    const TD::OP_TOPInput* getInputTOP(int32_t) const override { return nullptr; }
    const TD::OP_TOPInput* getParTOP(const char* name) const override;

private:
    const void* getInputTOPOpenGL(int32_t) const override { return nullptr; }
    const void* getParTOPOpenGL(const char*) const override { return nullptr; }
    const void* getTOPOpenGL(const char*) const override { return nullptr; }
    const void* getTOPDataInCPUMemory(const void*, const void*) const override { return nullptr; }

    const HostInputs& inputs_;
};

// OP_ParameterManager of interface 11 over a HostParameterManager
// (borrowed): the same store and rules; interface 11's further kinds are
// declared as Parameter's kinds of the same names.
class HostParameterManager11 final : public TD::OP_ParameterManager {
public:
    explicit HostParameterManager11(HostParameterManager& manager)
        : manager_(manager)
    { }
    ~HostParameterManager11() = default;
    HostParameterManager11(const HostParameterManager11&) = delete;
    HostParameterManager11& operator=(const HostParameterManager11&) = delete;

    TD::OP_ParAppendResult appendFloat(const TD::OP_NumericParameter& np, int32_t size) override;
    TD::OP_ParAppendResult appendInt(const TD::OP_NumericParameter& np, int32_t size) override;
    TD::OP_ParAppendResult appendXY(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendXYZ(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendUV(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendUVW(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendRGB(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendRGBA(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendToggle(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendPulse(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendString(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendFile(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendFolder(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendDAT(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendCHOP(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendTOP(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendObject(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendMenu(const TD::OP_StringParameter& sp, int32_t nItems,
        const char** names, const char** labels) override;
    TD::OP_ParAppendResult appendStringMenu(const TD::OP_StringParameter& sp, int32_t nItems,
        const char** names, const char** labels) override;
    TD::OP_ParAppendResult appendSOP(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendPython(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendOP(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendCOMP(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendMAT(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendPanelCOMP(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendHeader(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendMomentary(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendWH(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendDynamicStringMenu(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendDynamicMenu(const TD::OP_NumericParameter& np) override;

private:
    HostParameterManager& manager_;
};

// What the host took from one upload, as the operator described it: the
// enumerations as the numbers the operator sent (Values11.h names them).
struct UploadInfoReport {
    uint64_t bufferOffset = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    int32_t texDim = values11::texDim::kInvalid;
    int32_t pixelFormat = -1;
    int32_t firstPixel = values11::firstPixel::kBottomLeft;
    uint32_t colorBufferIndex = 0;
    uint64_t bufferSize = 0; // 0 with no buffer
};

// The node's context: its buffers (createOutputBuffer, returnBuffer). Python
// and CUDA are not there: null and false.
class HostContext11 final : public TD::TOP_Context {
public:
    explicit HostContext11(BufferPool& buffers)
        : buffers_(buffers)
    { }
    ~HostContext11() override = default;

    TD::OP_SmartRef<TD::TOP_Buffer> createOutputBuffer(
        uint64_t size, TD::TOP_BufferFlags flags, void* reserved1) override;
    void returnBuffer(TD::OP_SmartRef<TD::TOP_Buffer>* buffer) override;
    void* createArgumentsTuple(int32_t, void*) override { return nullptr; }
    void* callPythonCallback(const char*, void*, void*, void*) override { return nullptr; }
    bool beginCUDAOperations(void*) override { return false; }
    void endCUDAOperations(void*) override { }

private:
    void reservedFunc0() override { }
    void reservedFunc1() override { }
    void reservedFunc2() override { }
    void reservedFunc3() override { }
    void reservedFunc4() override { }
    void reservedFunc5() override { }
    void reservedFunc6() override { }
    void reservedFunc7() override { }
    void reservedFunc8() override { }
    void reservedFunc9() override { }
    void reservedFunc10() override { }
    void reservedFunc11() override { }
    void reservedFunc12() override { }
    void reservedFunc13() override { }
    void reservedFunc14() override { }
    void reserved0() override { }
    void reserved1() override { }
    void reserved2() override { }
    void reserved3() override { }
    void reserved4() override { }
    void reserved5() override { }
    void reserved6() override { }
    void reserved7() override { }
    void reserved8() override { }
    void reserved9() override { }

    BufferPool& buffers_;
};

// One upload as the host took it.
struct TakenUpload {
    UploadInfoReport info;
    // How long the host's uploadBuffer took: its own reading of the picture,
    // not the operator's work.
    std::chrono::nanoseconds hostTime{0};
    std::shared_ptr<ShownPicture> picture; // null when the host made no texture of it
    std::string error; // why not; empty when it did
};

// The output of the cooks on one thread: open only during execute, on the
// thread executing; an upload at any other time, or from another thread, is
// refused and counted. The object outlives the cook, so that a late call is
// caught rather than a crash.
class HostOutput11 final : public TD::TOP_Output {
public:
    explicit HostOutput11(BufferPool& buffers)
        : buffers_(buffers)
    { }
    ~HostOutput11() override = default;

    // Opens the output for an execute on the calling thread / closes it.
    void open();
    void close();
    // The uploads since open(), in order.
    std::vector<TakenUpload> take();

    void uploadBuffer(TD::OP_SmartRef<TD::TOP_Buffer>* buffer, const TD::TOP_UploadInfo& info,
        void* reserved1) override;

private:
    void* createCUDAArray(const void*, void*) override { return nullptr; }
    void reserved0() override { }
    void reserved1() override { }
    void reserved2() override { }
    void reserved3() override { }
    void reserved4() override { }
    void reserved5() override { }
    void reserved6() override { }
    void reserved7() override { }
    void reserved8() override { }
    void reserved9() override { }

    BufferPool& buffers_;
    std::mutex lock_; // guards everything below
    bool open_ = false;
    std::thread::id thread_;
    uintptr_t threadTag_ = 0;
    std::vector<TakenUpload> uploads_;
};

// The host's request for a dynamic menu's entries.
class MenuRequest final : public TD::OP_BuildDynamicMenuInfo {
public:
    MenuRequest(void* operatorInstance, const char* parameter)
    {
        instance = operatorInstance;
        name = parameter;
    }
    ~MenuRequest() = default;

    // Null texts are refused.
    bool addMenuEntry(const char* entryName, const char* label) override;

    std::vector<std::pair<std::string, std::string>> entries;
};

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_INTERFACE11_H
