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
// Thread context: cook() may be called from any number of threads at once,
// each with CPU blocks and an inputs object of its own; setParameter() and
// pulse() from any thread, also during cooks; what the host shows and counts
// is read under a lock. create() and destroy() must not overlap any other
// call.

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
#include "tools/host/CpuBlocks.h"
#include "tools/host/HostInputs.h"
#include "tools/host/HostParameterManager.h"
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
    std::function<void(TOP_PluginInfo*)> fill;
    // CreateTOPInstance; null when it made none.
    std::function<TOP_CPlusPlusBase*()> create;
    // DestroyTOPInstance.
    std::function<void(TOP_CPlusPlusBase*)> destroy;
};

// The library's exports; the library must outlive every use.
OperatorFunctions exportsOf(const PluginLibrary& library);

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
};

// One cook, as the host saw it.
struct CookReport {
    // false: the host did not cook, because there is no instance, or the
    // operator asks to cook only on change and nothing changed.
    bool cooked = false;
    bool executed = false; // false when an error stopped the cook before execute
    bool askedForSize = false; // getOutputFormat returned true
    TOP_OutputFormat requested{}; // what it asked for, when it did
    int32_t width = 0; // the size the host chose
    int32_t height = 0;
    OP_CPUMemPixelType pixelType = OP_CPUMemPixelType::RGBA8Fixed; // announced this cook
    std::size_t blockBytes = 0;
    // TOP_GeneralInfo fields the operator left as the host found them
    // (undefined bytes, in v10).
    std::vector<std::string> unsetGeneralFields;
    bool cooksEveryFrame = false; // what this cook's general information asked
    int32_t location = -1; // newCPUPixelDataLocation after execute
    bool uploaded = false;
    // The picture this cook made the host show; null when it made none.
    std::shared_ptr<const ShownPicture> picture;
    std::string error; // the host's error on the node from this cook; empty when none
    std::vector<std::string> reads; // parameter names read during the cook's calls
    NodeInfo info; // what the host read after this cook's execute
    std::chrono::nanoseconds executeTime{0};
};

struct HostCounters {
    uint64_t cooks = 0; // executes
    uint64_t uploads = 0;
    uint64_t poisonedUploads = 0; // uploads that showed bytes the cook did not write
    uint64_t errors = 0; // cooks that left an error on the node
    int32_t lastLocation = -1; // the last cook's newCPUPixelDataLocation
};

class HostEmulator {
public:
    explicit HostEmulator(OperatorFunctions functions, HostOptions options = {});
    // Destroys the instance, if there is one.
    ~HostEmulator();
    HostEmulator(const HostEmulator&) = delete;
    HostEmulator& operator=(const HostEmulator&) = delete;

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
    void destroy();
    TOP_CPlusPlusBase* instance() const { return instance_; }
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

    // Presses a declared pulse parameter: pulsePressed on the calling
    // thread. False, and no call, for any other name.
    bool pulse(const std::string& name);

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

    CookSlot& slotOfThisThread();
    void fail(CookReport& report, std::string error);

    const OperatorFunctions functions_;
    std::optional<PluginDescription> description_;
    TOP_CPlusPlusBase* instance_ = nullptr;
    std::string error_;
    std::vector<RefusedParameter> refused_;

    mutable std::mutex lock_; // guards everything below
    HostOptions options_;
    std::vector<Parameter> parameters_;
    bool changed_ = true; // a parameter changed since the last cook
    bool cookEveryFrame_ = true; // what the last cook asked
    std::shared_ptr<const ShownPicture> shown_;
    HostCounters counters_;
    NodeInfo info_;
    std::map<std::thread::id, std::unique_ptr<CookSlot>> slots_;
};

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_HOSTEMULATOR_H
