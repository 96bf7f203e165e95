// The host, on a machine without it: one operator node of the host's, which
// describes, creates, cooks and destroys an operator the way the host does,
// and keeps what the host would show for it. Every tool and test drives the
// operator through this.
//
// A cook is the host's: getGeneralInfo, getOutputFormat, execute, then the
// info channels, the info table, and the warning, error and popup texts.
// The host chooses the output size (the operator's request, unless the user
// overrides it) and hands execute three CPU blocks of that size times the
// bytes per pixel of the type announced in the same cook, holding the poison
// pattern where the host's bytes are undefined; the record's
// newCPUPixelDataLocation is -1 as execute starts. When execute names block
// 0, 1 or 2, the host takes it (reads it, first row at the bottom, into the
// picture it shows) and puts a fresh block in its place; -1 keeps the last
// picture; any other value is an error on the node.
//
// The same node drives an operator of interface 11 (made with
// OperatorFunctions11): a cook is getGeneralInfo (the record with interface
// 11's defaults: false), execute with an output that exists only during
// that call, then the same info, warning, error and popup calls. The
// operator makes its buffers through the node's context (HostBuffers.h has
// the rules the host holds them to) and uploads them inside execute; the
// host reads an upload as its TOP_UploadInfo says, and shows it in the
// same form as an interface-10 picture (ShownPicture.h). A cook that
// uploads nothing keeps the last texture. The output size options do not
// apply: the upload says the size.
//
// Thread context: cook() may be called from any number of threads at once,
// each with CPU blocks (or an output) and an inputs object of its own;
// setParameter(), pulse() and menuEntries() from any thread, also during
// cooks; what the host shows and counts is read under a lock. create() and
// destroy() must not overlap any other call.

#ifndef KESTRIK_TOOLS_HOST_HOSTEMULATOR_H
#define KESTRIK_TOOLS_HOST_HOSTEMULATOR_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/v10/TOP_CPlusPlusBase.h"
#include "host/v11/TOP_CPlusPlusBase.h"
#include "tools/host/CpuBlocks.h"
#include "tools/host/HostBuffers.h"
#include "tools/host/HostInputs.h"
#include "tools/host/HostParameterManager.h"
#include "tools/host/Interface11.h"
#include "tools/host/NodeInfo.h"
#include "tools/host/Parameter.h"
#include "tools/host/PluginDescription.h"
#include "tools/host/PluginLibrary.h"
#include "tools/host/ShownPicture.h"

namespace kestrik::host {

// How the host reaches an operator: the library's three exports, or
// functions of the same meaning in the calling process.
struct OperatorFunctions {
    // FillTOPPluginInfo; empty for an operator made in-process, which is
    // then taken as interface version 10 in CPUMemWriteOnly mode.
    std::function<void(::TOP_PluginInfo*)> fill;
    // CreateTOPInstance; null when it made none.
    std::function<::TOP_CPlusPlusBase*()> create;
    // DestroyTOPInstance.
    std::function<void(::TOP_CPlusPlusBase*)> destroy;
};

// The library's exports; the library must outlive every use.
OperatorFunctions exportsOf(const PluginLibrary& library);

// How the host reaches an operator of interface 11.
struct OperatorFunctions11 {
    // FillTOPPluginInfo; empty for an operator made in-process, which is
    // then taken as interface version 11 in CPUMem mode.
    std::function<void(TD::TOP_PluginInfo*)> fill;
    // CreateTOPInstance, given the node's information and context (the same
    // context as the information's); null when it made none.
    std::function<TD::TOP_CPlusPlusBase*(const TD::OP_NodeInfo*, TD::TOP_Context*)> create;
    // DestroyTOPInstance.
    std::function<void(TD::TOP_CPlusPlusBase*, TD::TOP_Context*)> destroy;
};

// The exports of a library built for interface 11 (looked up by the same
// names); the library must outlive every use.
OperatorFunctions11 exportsOf11(const PluginLibrary& library);

struct OutputSize {
    int32_t width = 0;
    int32_t height = 0;
};

struct HostOptions {
    // The user's override of the output size: the host chooses it whatever
    // the operator asks for.
    std::optional<OutputSize> outputSize;
    // What the host chooses when the operator asks for no size. The host's
    // real default is not known; a size no operator here asks for is taken.
    OutputSize defaultSize{256, 256};
    // Whether anything uses the node's output, for an operator that asks to
    // cook every frame only then (cookEveryFrameIfAsked).
    bool outputUsed = true;
    // Runs on the cooking thread before each of the cook's calls on the
    // operator ("getGeneralInfo", "getOutputFormat", "execute", "info" for the
    // info, warning, error and popup calls), with no lock of the host's held:
    // where other host threads may do their work in between.
    std::function<void(const char* call)> beforeCall;

    // Interface 11: whether the host records which thread first wrote each
    // page of a buffer (HostBuffers.h), for uploadsWrittenOnCookThread. Each
    // page's first write then costs a fault: off for benchmarks.
    bool trackWrites = true;
    // Interface 11: what the host gives each createOutputBuffer (called on
    // the creating thread); empty: always the buffer asked for.
    std::function<BufferGrant(uint64_t size)> grantBuffer;
};

// One cook, as the host saw it.
struct CookReport {
    // false: the host did not cook, because there is no instance, or the
    // operator asks to cook only on change and nothing changed.
    bool cooked = false;
    bool executed = false; // false when an error stopped the cook before execute
    bool askedForSize = false; // getOutputFormat returned true
    ::TOP_OutputFormat requested{}; // what it asked for, when it did
    // The size the host chose and the type announced this cook; for
    // interface 11, the texture the host shows after the cook (in interface
    // 10's codes, as ShownPicture): 0 x 0 before any.
    int32_t width = 0;
    int32_t height = 0;
    ::OP_CPUMemPixelType pixelType = ::OP_CPUMemPixelType::RGBA8Fixed;
    std::size_t blockBytes = 0;
    // TOP_GeneralInfo fields the operator left as the host found them
    // (undefined bytes, in v10).
    std::vector<std::string> unsetGeneralFields;
    bool cooksEveryFrame = false; // what this cook's general information asked
    int32_t location = -1; // newCPUPixelDataLocation after execute
    // Whether this cook gave the host a new picture (interface 11: an upload
    // the host made a texture of).
    bool uploaded = false;
    // Interface 11: the last upload of this cook, as the operator described
    // it (also one the host made no texture of); none when it uploaded
    // nothing.
    std::optional<UploadInfoReport> upload;
    // The picture this cook made the host show; null when it made none.
    std::shared_ptr<const ShownPicture> picture;
    std::string error; // the host's error on the node from this cook; empty when none
    std::vector<std::string> reads; // parameter names read during the cook's calls
    NodeInfo info; // what the host read after this cook's execute
    std::chrono::nanoseconds executeTime{0};
    // Of executeTime, the time spent in the host's own calls that execute
    // made (interface 11's uploadBuffer, which reads the picture): the
    // operator's share is the difference.
    std::chrono::nanoseconds hostCallTime{0};
};

struct HostCounters {
    uint64_t cooks = 0; // executes
    uint64_t uploads = 0; // pictures the host took
    // Uploads that showed bytes the cook did not write (interface 11: bytes
    // no one wrote since the buffer was made or reused), as Poison.h counts
    // them.
    uint64_t poisonedUploads = 0;
    uint64_t errors = 0; // cooks that left an error on the node
    int32_t lastLocation = -1; // the last cook's newCPUPixelDataLocation

    // Interface 11's buffers (HostBuffers.h).
    uint64_t buffersCreated = 0;
    uint64_t buffersUploaded = 0;
    uint64_t buffersReturned = 0;
    uint64_t buffersReleased = 0;
    uint64_t buffersAlive = 0;
    uint64_t refusedBuffers = 0;
    uint64_t unknownBufferFlags = 0; // of refusedBuffers: flags none of the interface's
    uint64_t uploadsOutsideExecute = 0;
    uint64_t returnsOffCookThread = 0;
    uint64_t writesAfterUpload = 0;
    uint64_t uploadsWrittenOnCookThread = 0;
    uint64_t buffersHeldAfterDestroy = 0;
    // menuEntries() calls that asked the operator (buildDynamicMenu).
    uint64_t menuRequests = 0;
};

class HostEmulator {
public:
    explicit HostEmulator(OperatorFunctions functions, HostOptions options = {});
    explicit HostEmulator(OperatorFunctions11 functions, HostOptions options = {});
    // Destroys the instance, if there is one.
    ~HostEmulator();
    HostEmulator(const HostEmulator&) = delete;
    HostEmulator& operator=(const HostEmulator&) = delete;

    // 10 or 11: the interface of the functions the node was made with.
    int interfaceVersion() const { return version_; }

    // Reads the operator description (FillTOPPluginInfo on a record of the
    // host's) and checks it.
    const PluginDescription& describe();

    // Creates the instance (describing first, if not done yet) and has it
    // declare its parameters, which then hold their defaults. Refuses, with
    // error() telling why, an operator built for another interface version
    // (what the host does there is not known; refusing is the stricter
    // choice) or one whose execute mode gives no CPU buffers. An operator
    // that is not listed (see PluginDescription) is still created: it is
    // loaded by hand into a C++ TOP node.
    bool create();
    // Destroys the instance on the calling thread; nothing when there is none.
    // Interface 11: then every buffer the instance made and still holds is
    // counted (buffersHeldAfterDestroy) and error() tells how many.
    void destroy();
    // The instance of interface 10 / 11; null when there is none (or it is
    // of the other interface).
    ::TOP_CPlusPlusBase* instance() const { return instance_; }
    TD::TOP_CPlusPlusBase* instance11() const { return instance11_; }
    bool hasInstance() const { return instance_ != nullptr || instance11_ != nullptr; }
    // Interface 11: the node's context, as CreateTOPInstance got it.
    TD::TOP_Context* context11() const { return context_.get(); }
    const std::string& error() const { return error_; }

    // The declared parameters, with their current values, and the refused
    // declarations.
    std::vector<Parameter> parameters() const;
    const std::vector<RefusedParameter>& refusedParameters() const { return refused_; }

    // Sets a declared parameter, as a user does: component index of a
    // numeric one, a menu's item by index (by name with the text form), a
    // text parameter's text. False, and nothing changed, for a name the node
    // does not have or a menu item it does not list.
    bool setParameter(const std::string& name, double value, int index = 0);
    bool setParameter(const std::string& name, const std::string& value);

    // A DAT of the node's network, at a path a DAT parameter's text may name
    // (it is read as the cooks start, from the next cook on); removeDAT
    // takes it away.
    void setDAT(const std::string& path, HostDAT dat);
    void removeDAT(const std::string& path);

    // Presses a declared pulse parameter: pulsePressed on the calling
    // thread. False, and no call, for any other name.
    bool pulse(const std::string& name);

    // Interface 11: the entries (name, label), in order, that the operator's
    // buildDynamicMenu gives for a parameter declared with
    // appendDynamicStringMenu or appendDynamicMenu, asked on the calling
    // thread (counted in menuRequests). Empty, and nothing asked, for any
    // other name, without an instance, or for interface 10.
    std::vector<std::pair<std::string, std::string>> menuEntries(const std::string& parameter);

    // One cook of the host's, on the calling thread.
    CookReport cook();

    // The user's output size override, from the next cook on.
    void setOutputSize(std::optional<OutputSize> size);

    // What the host shows: never null; width 0 before the first upload.
    std::shared_ptr<const ShownPicture> shown() const;
    HostCounters counters() const;
    // What the last cook read after execute.
    NodeInfo info() const;

private:
    struct CookSlot {
        CpuBlocks blocks;
        HostInputs inputs;
    };

    struct CookSlot11 {
        explicit CookSlot11(BufferPool& buffers)
            : output(buffers)
        { }
        HostInputs inputs;
        HostInputs11 inputs11{inputs};
        HostOutput11 output;
    };

    CookSlot& slotOfThisThread();
    // A new instance's declared parameters, holding their defaults; the node
    // as the host has it before the first cook.
    void adoptParameters(std::vector<Parameter> declared);
    // A cook's start, for either interface: false when the host does not
    // cook (the operator cooks only on change and nothing changed);
    // otherwise loads the parameters into inputs and copies the options.
    bool startCook(HostInputs& inputs, HostOptions& options);
    CookSlot11& slot11OfThisThread();
    void fail(CookReport& report, std::string error);
    bool create11();
    void destroy11();
    CookReport cook11();

    const int version_;
    const OperatorFunctions functions_;
    const OperatorFunctions11 functions11_;
    TD::TOP_CPlusPlusBase* instance11_ = nullptr;
    // Interface 11: the node's buffers and context, made with the node and
    // kept for its life (a late call on them is caught, not a crash).
    std::unique_ptr<BufferPool> buffers_;
    std::unique_ptr<HostContext11> context_;
    TD::OP_NodeInfo nodeInfo_{};
    std::optional<PluginDescription> description_;
    ::TOP_CPlusPlusBase* instance_ = nullptr;
    std::string error_;
    std::vector<RefusedParameter> refused_;

    mutable std::mutex lock_; // guards everything below
    HostOptions options_;
    std::vector<Parameter> parameters_;
    std::map<std::string, HostDAT> dats_;
    bool changed_ = true; // a parameter changed since the last cook
    bool cookEveryFrame_ = true; // what the last cook asked
    std::shared_ptr<const ShownPicture> shown_;
    HostCounters counters_;
    NodeInfo info_;
    std::map<std::thread::id, std::unique_ptr<CookSlot>> slots_;
    std::map<std::thread::id, std::unique_ptr<CookSlot11>> slots11_;
};

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_HOSTEMULATOR_H
