/*
 * Plays the host for one operator node of plug-in interface 10 or 11: makes the instance, collects
 * its parameters, cooks it and keeps the last picture uploaded. The constructor used fixes the
 * interface; later calls branch on it or on which of the two instance pointers is set. A cook
 * takes its inputs and options under lock_ into a slot of the calling thread, calls the operator
 * with the lock free, then locks again to publish counters, picture and info. create() must have
 * succeeded before a cook does anything, and a change made while a cook runs marks the node for
 * another one.
 */
#include "tools/host/HostEmulator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "tools/host/PixelTypes.h"
#include "tools/host/Values11.h"

namespace kestrik::host {

namespace {

// The bytes of a TOP_GeneralInfo as the host hands it over: v10 gives the
// record no defaults, so what the operator does not write is undefined; this
// byte stands for that.
constexpr uint8_t kUndefinedByte = 0xEE;

// Place and width of a field, so that it can be tested as raw bytes; the name is what the report
// lists if the operator left it alone.
struct GeneralField {
    const char* name;
    std::size_t offset;
    std::size_t size;
};

// The fields cook() checks after getGeneralInfo; one without a row here is not reported as unset.
const GeneralField kGeneralFields[] = {
    {"cookEveryFrame", offsetof(TOP_GeneralInfo, cookEveryFrame), sizeof(bool)},
    {"clearBuffers", offsetof(TOP_GeneralInfo, clearBuffers), sizeof(bool)},
    {"mipmapAllTOPs", offsetof(TOP_GeneralInfo, mipmapAllTOPs), sizeof(bool)},
    {"cookEveryFrameIfAsked", offsetof(TOP_GeneralInfo, cookEveryFrameIfAsked), sizeof(bool)},
    {"inputSizeIndex", offsetof(TOP_GeneralInfo, inputSizeIndex), sizeof(int32_t)},
    {"memPixelType", offsetof(TOP_GeneralInfo, memPixelType), sizeof(int32_t)},
};

// One changed byte makes a field written: an int32_t of 0 differs from the fill at its first byte.
// Both values of a bool differ from the fill too, so a bool set to false is not mistaken for an
// unset one.
bool unwritten(const unsigned char* record, const GeneralField& field)
{
    for (std::size_t i = 0; i < field.size; ++i) {
        if (record[field.offset + i] != kUndefinedByte) {
            return false;
        }
    }
    return true;
}

// The output format as the host offers it to getOutputFormat: its own
// choices, which the operator may change.
TOP_OutputFormat offeredFormat(const OutputSize& size)
{
    // Zeroed first, so that a field not set below reaches the operator as zero and not as stack
    // contents.
    TOP_OutputFormat format{};
    format.width = size.width;
    format.height = size.height;
    format.aspectX = static_cast<float>(size.width);
    format.aspectY = static_cast<float>(size.height);
    format.antiAlias = 1;
    format.redChannel = true;
    format.greenChannel = true;
    format.blueChannel = true;
    format.alphaChannel = true;
    format.bitsPerChannel = 8;
    format.floatPrecision = false;
    format.numColorBuffers = 1;
    format.depthBits = 0;
    format.stencilBits = 0;
    return format;
}

// The caller holds lock_, and the pointer is good only until it lets go: adoptParameters() and
// destroy() replace or clear the vector. Of two parameters with one name, the first is found.
Parameter* findParameter(std::vector<Parameter>& parameters, const std::string& name)
{
    for (Parameter& p : parameters) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

} // namespace

// The lambdas hold copies of the function pointers, not the library object, so the library must
// stay loaded for as long as the result is used.
OperatorFunctions exportsOf(const PluginLibrary& library)
{
    const FillTOPPluginInfoFunction fill = library.fill;
    const CreateTOPInstanceFunction create = library.create;
    const DestroyTOPInstanceFunction destroy = library.destroy;
    // The host's OP_NodeInfo and TOP_Context are opaque here: none is passed.
    return OperatorFunctions{[fill](TOP_PluginInfo* info) { fill(info); },
        [create] { return create(nullptr, nullptr); },
        [destroy](TOP_CPlusPlusBase* instance) { destroy(instance, nullptr); }};
}

// Nothing here checks which interface the library speaks. Only fill is called before that is
// known; create11() compares the version it reports before it calls create.
OperatorFunctions11 exportsOf11(const PluginLibrary& library)
{
    // The same symbols, of interface 11's types (through void*: the
    // library's are typed for interface 10).
    using Fill = void (*)(TD::TOP_PluginInfo*);
    using Create = TD::TOP_CPlusPlusBase* (*)(const TD::OP_NodeInfo*, TD::TOP_Context*);
    using Destroy = void (*)(TD::TOP_CPlusPlusBase*, TD::TOP_Context*);
    const auto fill = reinterpret_cast<Fill>(reinterpret_cast<void*>(library.fill));
    const auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(library.create));
    const auto destroy = reinterpret_cast<Destroy>(reinterpret_cast<void*>(library.destroy));
    return OperatorFunctions11{[fill](TD::TOP_PluginInfo* info) { fill(info); },
        [create](const TD::OP_NodeInfo* info, TD::TOP_Context* context) {
            return create(info, context);
        },
        [destroy](TD::TOP_CPlusPlusBase* instance, TD::TOP_Context* context) {
            destroy(instance, context);
        }};
}

// buffers_ and context_ stay null for interface 10, which counters() tests. shown_ starts as an
// empty picture, not null, so its readers need no check.
HostEmulator::HostEmulator(OperatorFunctions functions, HostOptions options)
    : version_(10)
    , functions_(std::move(functions))
    , options_(options)
    , shown_(std::make_shared<const ShownPicture>())
{ }

// The context is built on the pool, so the pool must exist first. C++ initialises members in the
// order the class declares them, whatever the order of this list.
HostEmulator::HostEmulator(OperatorFunctions11 functions, HostOptions options)
    : version_(11)
    , functions11_(std::move(functions))
    , buffers_(std::make_unique<BufferPool>(options.trackWrites, options.grantBuffer))
    , context_(std::make_unique<HostContext11>(*buffers_))
    , options_(options)
    , shown_(std::make_shared<const ShownPicture>())
{
    nodeInfo_.opPath = "/project1/kestrik1";
    nodeInfo_.opId = 1;
    nodeInfo_.pluginPath = "";
    nodeInfo_.context = context_.get();
    // A new node has not cooked. On Windows the window and process handles
    // stay null: this host has neither to give.
    nodeInfo_.cookCount = 0;
}

HostEmulator::~HostEmulator()
{
    // The instance goes while the pool and the context still exist: its destroy call is given the
    // context and may release buffers.
    destroy();
    // The cook slots' outputs refer to the buffers: they go first.
    slots11_.clear();
}

// Asks the plug-in once and keeps the answer for later calls. An operator made in-process has no
// fill function, so it gets a description with the version and execute mode that create()
// requires.
const PluginDescription& HostEmulator::describe()
{
    if (!description_ && version_ == 11) {
        if (functions11_.fill) {
            description_ = describePlugin11(functions11_.fill);
        } else {
            PluginDescription d;
            d.apiVersion = values11::kApiVersion;
            d.executeMode = values11::executeMode::kCPUMem;
            d.namingProblems = {"made in-process: no FillTOPPluginInfo describes it"};
            description_ = d;
        }
    }
    // For interface 11 the description is set by now, so only interface 10 enters this block.
    if (!description_) {
        if (functions_.fill) {
            description_ = describePlugin(functions_.fill);
        } else {
            PluginDescription d;
            d.apiVersion = TOPCPlusPlusAPIVersion;
            d.executeMode = static_cast<int32_t>(TOP_ExecuteMode::CPUMemWriteOnly);
            d.namingProblems = {"made in-process: no FillTOPPluginInfo describes it"};
            description_ = d;
        }
    }
    return *description_;
}

// The checks run before the operator's create function, so a refusal leaves no instance behind;
// the reason is then in error_.
bool HostEmulator::create()
{
    if (hasInstance()) {
        error_ = "the node already has an instance";
        return false;
    }
    if (version_ == 11) {
        return create11();
    }
    const PluginDescription& d = describe();
    // This must come before an instance is made: virtual calls through a class laid out for
    // another interface version would reach the wrong functions.
    if (d.apiVersion != TOPCPlusPlusAPIVersion) {
        error_ = "the plug-in is built for interface version " + std::to_string(d.apiVersion)
            + "; this host speaks version " + std::to_string(TOPCPlusPlusAPIVersion);
        return false;
    }
    if (!cpuExecuteMode(d.executeMode)) {
        error_ = "execute mode " + std::to_string(d.executeMode)
            + " gives no CPU buffers; this host has CPUMemWriteOnly and CPUMemReadWrite only";
        return false;
    }
    instance_ = functions_.create();
    if (instance_ == nullptr) {
        error_ = "CreateTOPInstance returned no instance";
        return false;
    }
    // The operator declares into a local list with lock_ free; other threads see the old list
    // until adoptParameters() swaps in the complete one.
    std::vector<Parameter> declared;
    refused_.clear();
    HostParameterManager manager(declared, refused_);
    instance_->setupParameters(&manager, nullptr);

    adoptParameters(std::move(declared));
    return true;
}

// Starts the node afresh: the info and error of an earlier instance go, and both cook flags are
// set so that the first cook runs. cookEveryFrame_ then holds until that cook stores the
// operator's own answer.
void HostEmulator::adoptParameters(std::vector<Parameter> declared)
{
    std::lock_guard<std::mutex> lock(lock_);
    parameters_ = std::move(declared);
    changed_ = true;
    cookEveryFrame_ = true;
    info_ = NodeInfo();
    error_.clear();
}

bool HostEmulator::create11()
{
    const PluginDescription& d = describe();
    if (d.apiVersion != values11::kApiVersion) {
        error_ = "the plug-in is built for interface version " + std::to_string(d.apiVersion)
            + "; this host speaks version " + std::to_string(values11::kApiVersion);
        return false;
    }
    if (!cpuExecuteMode11(d.executeMode)) {
        error_ = "execute mode " + std::to_string(d.executeMode)
            + " gives no CPU buffers; this host has CPUMem (1) only";
        return false;
    }
    {
        // The inner braces end the scope as the operator returns, so that the host's own work
        // afterwards does not count as part of the call.
        HostCallScope scope(context_.get());
        instance11_ = functions11_.create(&nodeInfo_, context_.get());
    }
    if (instance11_ == nullptr) {
        error_ = "CreateTOPInstance returned no instance";
        return false;
    }
    std::vector<Parameter> declared;
    refused_.clear();
    HostParameterManager manager(declared, refused_);
    HostParameterManager11 manager11(manager);
    {
        HostCallScope scope(context_.get());
        instance11_->setupParameters(&manager11, nullptr);
    }

    adoptParameters(std::move(declared));
    return true;
}

void HostEmulator::destroy11()
{
    TD::TOP_CPlusPlusBase* instance = instance11_;
    // Cleared before the call, so that the node has no instance from here on and a second
    // destroy() does nothing.
    instance11_ = nullptr;
    {
        HostCallScope scope(context_.get());
        functions11_.destroy(instance, context_.get());
    }
    // Counted only after the operator's destroy has returned, since until then it may rightly hold
    // buffers. If it held three and released two, held is 1 and error_ says so.
    const uint64_t held = buffers_->countHeldAfterDestroy();
    if (held > 0) {
        error_ = std::to_string(held)
            + " buffer(s) the node created are still held after DestroyTOPInstance returned";
    }
    // Only the parameters go; the shown picture, the counters and the DATs outlive the instance.
    std::lock_guard<std::mutex> lock(lock_);
    parameters_.clear();
}

// Without an instance this does nothing, which lets the destructor call it after an explicit
// destroy().
void HostEmulator::destroy()
{
    if (instance11_ != nullptr) {
        destroy11();
        return;
    }
    if (instance_ == nullptr) {
        return;
    }
    TOP_CPlusPlusBase* instance = instance_;
    instance_ = nullptr;
    functions_.destroy(instance);
    std::lock_guard<std::mutex> lock(lock_);
    parameters_.clear();
}

std::vector<Parameter> HostEmulator::parameters() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return parameters_;
}

// A false return leaves the parameter and changed_ as they were. The index matters only to numeric
// kinds, and their values are stored as given, not clamped to a range.
bool HostEmulator::setParameter(const std::string& name, double value, int index)
{
    std::lock_guard<std::mutex> lock(lock_);
    Parameter* p = findParameter(parameters_, name);
    if (p == nullptr || p->kind == Parameter::Kind::Pulse) {
        return false;
    }
    if (p->kind == Parameter::Kind::Menu) {
        // Rounds to the nearest item, halves away from zero. In a menu of three, 1.6 gives item 2,
        // the last, while 2.5 gives 3 and is refused; -0.4 gives item 0.
        const long item = std::lround(value);
        if (item < 0 || static_cast<std::size_t>(item) >= p->itemNames.size()) {
            return false;
        }
        p->values[0] = static_cast<double>(item);
        p->text = p->itemNames[static_cast<std::size_t>(item)];
    } else if (p->numericKind()) {
        if (index < 0 || index >= p->size) {
            return false;
        }
        p->values[index] = value;
    } else {
        // %g keeps six significant digits, so 0.1234567 becomes "0.123457" and 1000000 becomes
        // "1e+06". The longest results stay well within 32 characters.
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        p->text = text;
    }
    changed_ = true;
    return true;
}

bool HostEmulator::setParameter(const std::string& name, const std::string& value)
{
    std::lock_guard<std::mutex> lock(lock_);
    Parameter* p = findParameter(parameters_, name);
    if (p == nullptr || p->kind == Parameter::Kind::Pulse) {
        return false;
    }
    if (p->kind == Parameter::Kind::Menu) {
        // Item names must match exactly; the index and the text are then set together, so that
        // both name the same item.
        std::size_t item = 0;
        while (item < p->itemNames.size() && p->itemNames[item] != value) {
            ++item;
        }
        if (item == p->itemNames.size()) {
            return false;
        }
        p->values[0] = static_cast<double>(item);
        p->text = value;
    } else if (p->numericKind()) {
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // The whole text must be a number: "3x" and "3 " are refused because strtod stops early,
        // while leading spaces pass. Empty text needs its own test, since there end equals both
        // the start and the end of the string.
        if (value.empty() || end != value.c_str() + value.size()) {
            return false;
        }
        // Text sets the first component only; the others are reached by the numeric overload's
        // index.
        p->values[0] = number;
    } else {
        p->text = value;
    }
    changed_ = true;
    return true;
}

// lock_ is released before the operator is called: it is not recursive, so a callback that came
// back into this host would deadlock, and other threads would wait for the whole call.
bool HostEmulator::pulse(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        const Parameter* p = findParameter(parameters_, name);
        if (!hasInstance() || p == nullptr || p->kind != Parameter::Kind::Pulse) {
            return false;
        }
        // Set before the operator hears of the pulse, so that the next cook runs even if it does
        // not cook every frame.
        changed_ = true;
    }
    if (instance11_ != nullptr) {
        HostCallScope scope(context_.get());
        instance11_->pulsePressed(name.c_str(), nullptr);
    } else {
        instance_->pulsePressed(name.c_str(), nullptr);
    }
    return true;
}

// Gives an empty list under interface 10 and for a parameter that is unknown or has no dynamic
// menu; such requests are not counted.
std::vector<std::pair<std::string, std::string>> HostEmulator::menuEntries(
    const std::string& parameter)
{
    if (instance11_ == nullptr) {
        return {};
    }
    // Inputs of its own, not a cook slot's, so that a menu request does not disturb what a cook is
    // reading. They are loaded with the parameters but no DATs.
    HostInputs inputs;
    {
        std::lock_guard<std::mutex> lock(lock_);
        const Parameter* p = findParameter(parameters_, parameter);
        if (p == nullptr || !p->dynamicMenu()) {
            return {};
        }
        inputs.load(parameters_);
        ++counters_.menuRequests;
    }
    HostInputs11 inputs11(inputs);
    MenuRequest request(instance11_, parameter.c_str());
    {
        HostCallScope scope(context_.get());
        instance11_->buildDynamicMenu(&inputs11, &request, nullptr);
    }
    // A member of a local is not moved by a plain return, so without std::move the entries would
    // be copied.
    return std::move(request.entries);
}

void HostEmulator::setDAT(const std::string& path, HostDAT dat)
{
    std::lock_guard<std::mutex> lock(lock_);
    dats_[path] = std::move(dat);
    changed_ = true;
}

void HostEmulator::removeDAT(const std::string& path)
{
    std::lock_guard<std::mutex> lock(lock_);
    // An unknown path erases nothing but still marks the node changed.
    dats_.erase(path);
    changed_ = true;
}

void HostEmulator::setOutputSize(std::optional<OutputSize> size)
{
    std::lock_guard<std::mutex> lock(lock_);
    // An empty size hands the choice in an interface 10 cook back to the operator's
    // getOutputFormat, with the default size behind it.
    options_.outputSize = size;
    changed_ = true;
}

// The lock guards the map, not the slot: a slot is used unlocked because only its own thread asks
// for it. Holding it by pointer keeps its address fixed while other threads add theirs.
HostEmulator::CookSlot& HostEmulator::slotOfThisThread()
{
    std::lock_guard<std::mutex> lock(lock_);
    std::unique_ptr<CookSlot>& slot = slots_[std::this_thread::get_id()];
    if (!slot) {
        slot = std::make_unique<CookSlot>();
    }
    return *slot;
}

void HostEmulator::fail(CookReport& report, std::string error)
{
    // The first error is kept and later ones in the same cook are dropped.
    if (report.error.empty()) {
        report.error = std::move(error);
    }
}

HostEmulator::CookSlot11& HostEmulator::slot11OfThisThread()
{
    std::lock_guard<std::mutex> lock(lock_);
    std::unique_ptr<CookSlot11>& slot = slots11_[std::this_thread::get_id()];
    if (!slot) {
        // The slot's output works on the pool, which is why the destructor clears these slots
        // while the pool still exists.
        slot = std::make_unique<CookSlot11>(*buffers_);
    }
    return *slot;
}

// False means nothing is due: no change since the last cook began, and that cook did not ask for
// every frame. The options are copied, so a new output size during a cook applies from the next
// one.
bool HostEmulator::startCook(HostInputs& inputs, HostOptions& options)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!cookEveryFrame_ && !changed_) {
        return false;
    }
    // Cleared at the start, under the lock that also covers the loading. A change that arrives
    // while the operator runs sets it again and is cooked next time; clearing it at the end would
    // lose that change.
    changed_ = false;
    inputs.load(parameters_, dats_);
    options = options_;
    return true;
}

// Without a due cook the report comes back with its defaults, cooked not set. The operator's calls
// all run with lock_ free; the results are published together at the end.
CookReport HostEmulator::cook11()
{
    CookReport report;
    CookSlot11& slot = slot11OfThisThread();
    HostOptions options;
    if (!startCook(slot.inputs, options)) {
        return report;
    }
    report.cooked = true;
    const auto before = [&options](const char* call) {
        if (options.beforeCall) {
            options.beforeCall(call);
        }
    };
    HostCallScope scope(context_.get());

    before("getGeneralInfo");
    TD::TOP_GeneralInfo general; // interface 11's defaults: every flag false
    instance11_->getGeneralInfo(&general, &slot.inputs11, nullptr);
    // An operator that asks only for cookEveryFrameIfAsked cooks each frame while the output is
    // used; with outputUsed false it waits for a change.
    report.cooksEveryFrame
        = general.cookEveryFrame || (general.cookEveryFrameIfAsked && options.outputUsed);

    before("execute");
    // Uploads are accepted only between open() and close(). Opening comes before the clock starts,
    // so executeTime holds the operator's call alone.
    slot.output.open();
    const auto start = std::chrono::steady_clock::now();
    instance11_->execute(&slot.output, &slot.inputs11, nullptr);
    report.executeTime = std::chrono::steady_clock::now() - start;
    slot.inputs.releaseDATs();
    slot.output.close();
    report.executed = true;
    std::shared_ptr<ShownPicture> picture;
    // One execute may upload several times. The info is that of the last upload, the host time is
    // the sum, and the picture is the last good one. With uploads good, bad, good, the third is
    // shown, the second's error is reported and counters_.uploads grows by one.
    for (TakenUpload& taken : slot.output.take()) {
        report.upload = taken.info;
        report.hostCallTime += taken.hostTime;
        if (taken.picture) {
            picture = std::move(taken.picture);
        } else {
            fail(report, std::move(taken.error));
        }
    }

    before("info");
    // This calls the operator, so it must stay ahead of the lock below.
    NodeInfo info = readNodeInfo(*instance11_);
    report.reads = slot.inputs.reads();
    slot.inputs.releaseDATs();

    std::lock_guard<std::mutex> lock(lock_);
    cookEveryFrame_ = report.cooksEveryFrame;
    ++counters_.cooks;
    if (picture) {
        // Numbered after the cook is counted, so the first cook's picture has number 1, and before
        // shown_ makes it visible to other threads as const.
        picture->cook = counters_.cooks;
        ++counters_.uploads;
        if (picture->poisoned) {
            ++counters_.poisonedUploads;
        }
        shown_ = picture;
        report.picture = picture;
        report.uploaded = true;
    }
    // Read after shown_ may have been replaced: a cook without an upload reports the picture still
    // on show, or the empty one before the first upload.
    report.width = shown_->width;
    report.height = shown_->height;
    report.pixelType = shown_->pixelType;
    if (!report.error.empty()) {
        ++counters_.errors;
    }
    // The copy must come before the move, which leaves info without its contents.
    report.info = info;
    info_ = std::move(info);
    return report;
}

// An interface 11 instance goes to cook11(); the rest is interface 10, where the host picks the
// size and prepares the memory before execute, and the operator names the block to show.
CookReport HostEmulator::cook()
{
    if (instance11_ != nullptr) {
        return cook11();
    }
    CookReport report;
    if (instance_ == nullptr) {
        return report;
    }
    CookSlot& slot = slotOfThisThread();
    HostOptions options;
    if (!startCook(slot.inputs, options)) {
        return report;
    }
    report.cooked = true;
    const auto before = [&options](const char* call) {
        if (options.beforeCall) {
            options.beforeCall(call);
        }
    };

    before("getGeneralInfo");
    // Raw aligned storage, filled with a known byte in place of a constructed record, so that
    // fields the operator skips can be told from those it set.
    alignas(TOP_GeneralInfo) unsigned char generalBytes[sizeof(TOP_GeneralInfo)];
    std::memset(generalBytes, kUndefinedByte, sizeof generalBytes);
    auto* general = reinterpret_cast<TOP_GeneralInfo*>(generalBytes);
    instance_->getGeneralInfo(general, &slot.inputs, nullptr);
    for (const GeneralField& field : kGeneralFields) {
        if (unwritten(generalBytes, field)) {
            report.unsetGeneralFields.emplace_back(field.name);
        }
    }
    // Read as bytes: a field left undefined is no valid bool.
    const bool everyFrame = generalBytes[offsetof(TOP_GeneralInfo, cookEveryFrame)] == 1;
    // An unset flag still holds the fill byte, which is not 1, and so counts as false.
    const bool everyFrameIfAsked
        = generalBytes[offsetof(TOP_GeneralInfo, cookEveryFrameIfAsked)] == 1;
    report.cooksEveryFrame = everyFrame || (everyFrameIfAsked && options.outputUsed);
    int32_t typeCode = 0;
    // Copied as an integer, so that a value outside the enum can be quoted in the error; a type
    // left unset reads as -286331154.
    std::memcpy(&typeCode, generalBytes + offsetof(TOP_GeneralInfo, memPixelType), sizeof typeCode);
    report.pixelType = static_cast<OP_CPUMemPixelType>(typeCode);

    TOP_OutputFormat format = offeredFormat(options.defaultSize);
    before("getOutputFormat");
    report.askedForSize = instance_->getOutputFormat(&format, &slot.inputs, nullptr);
    report.requested = format;
    // A size set on the host wins, then the operator's answer if it returned true with both sides
    // above zero, then the default. With a default of 1280 by 720, an answer of 0 by 720 keeps the
    // default.
    OutputSize chosen = options.defaultSize;
    if (options.outputSize) {
        chosen = *options.outputSize;
    } else if (report.askedForSize && format.width > 0 && format.height > 0) {
        chosen = {format.width, format.height};
    }
    report.width = chosen.width;
    report.height = chosen.height;

    const std::size_t bpp = bytesPerPixel(report.pixelType);
    std::shared_ptr<ShownPicture> picture;
    NodeInfo info;
    bool haveInfo = false;
    // Without a pixel size no block can be laid out, so execute is skipped. The cook counts as an
    // error but not in counters_.cooks, and the earlier picture and info stay.
    if (bpp == 0) {
        fail(
            report, "memPixelType " + std::to_string(typeCode) + " is no pixel type of the host's");
    } else {
        slot.blocks.prepare(chosen.width, chosen.height, bpp);
        report.blockBytes = slot.blocks.blockBytes();
        TOP_OutputFormatSpecs* specs = slot.blocks.specs();
        before("execute");
        const auto start = std::chrono::steady_clock::now();
        instance_->execute(specs, &slot.inputs, nullptr, nullptr);
        report.executeTime = std::chrono::steady_clock::now() - start;
        slot.inputs.releaseDATs();
        report.executed = true;
        report.location = specs->newCPUPixelDataLocation;
        // Tested before take(), because the operator's number is used as an index. -1 is a valid
        // answer meaning no new picture: no error, and the old one stays on show.
        if (report.location >= 0 && report.location < CpuBlocks::kBlocks) {
            // The block is owned here and freed at the end of this branch, once uploadBlock() has
            // made the picture.
            const std::unique_ptr<std::vector<uint8_t>> taken = slot.blocks.take(report.location);
            picture = std::make_shared<ShownPicture>(
                uploadBlock(*taken, chosen.width, chosen.height, report.pixelType, bpp));
            report.uploaded = true;
        } else if (report.location != -1) {
            fail(report,
                "newCPUPixelDataLocation is " + std::to_string(report.location)
                    + "; the host takes -1, 0, 1 or 2");
        }
        before("info");
        info = readNodeInfo(*instance_);
        haveInfo = true;
    }
    report.reads = slot.inputs.reads();
    slot.inputs.releaseDATs();

    std::lock_guard<std::mutex> lock(lock_);
    cookEveryFrame_ = report.cooksEveryFrame;
    if (report.executed) {
        ++counters_.cooks;
        counters_.lastLocation = report.location;
    }
    if (picture) {
        picture->cook = counters_.cooks;
        ++counters_.uploads;
        if (picture->poisoned) {
            ++counters_.poisonedUploads;
        }
        // Only the pointer changes, so a caller still holding the earlier picture from shown()
        // keeps it intact.
        shown_ = picture;
        report.picture = picture;
    }
    if (!report.error.empty()) {
        ++counters_.errors;
    }
    // A cook that skipped execute leaves info_ as the last executed cook set it.
    if (haveInfo) {
        report.info = info;
        info_ = std::move(info);
    }
    return report;
}

std::shared_ptr<const ShownPicture> HostEmulator::shown() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return shown_;
}

// lock_ is let go before the pool is asked, so the two locks are not nested here; while a cook
// runs, the two sets of numbers may be from slightly different moments.
HostCounters HostEmulator::counters() const
{
    HostCounters c;
    {
        std::lock_guard<std::mutex> lock(lock_);
        c = counters_;
    }
    if (buffers_) {
        const BufferCounters b = buffers_->counters();
        c.buffersCreated = b.created;
        c.buffersUploaded = b.uploaded;
        c.buffersReturned = b.returned;
        c.buffersReleased = b.released;
        c.buffersAlive = b.alive;
        c.refusedBuffers = b.refused;
        c.unknownBufferFlags = b.unknownFlags;
        c.uploadsOutsideExecute = b.uploadsOutsideExecute;
        c.returnsOffCookThread = b.returnsOffCookThread;
        c.writesAfterUpload = b.writesAfterUpload;
        c.uploadsWrittenOnCookThread = b.uploadsWrittenOnCookThread;
        c.buffersHeldAfterDestroy = b.heldAfterDestroy;
    }
    return c;
}

NodeInfo HostEmulator::info() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return info_;
}

} // namespace kestrik::host
