/*
 * Lets an operator built against interface 11 work on the host's interface 10 stores, and takes in
 * the pictures it uploads. Parameter reads and declarations are forwarded, with records and
 * results converted on the way. Buffers come from a shared BufferPool: the context creates them
 * and takes them back, and the output consumes them on upload. For each execute the output is
 * opened on the executing thread, receives uploads, and is closed; take then collects the results,
 * which has to happen before the next open discards them.
 */
#include "tools/host/Interface11.h"

#include <cstring>
#include <type_traits>

#include "tools/host/PageGuard.h"

namespace kestrik::host {

namespace {

// The node of the innermost scope on this thread, null outside any scope. Being per thread, a
// scope opened on one thread does not show on another.
thread_local const void* hostCallOf = nullptr;

// Both interfaces' declaration records have one layout (pinned by both
// headers); interface 10's store takes interface 11's as they are.
static_assert(sizeof(TD::OP_NumericParameter) == sizeof(::OP_NumericParameter));
static_assert(sizeof(TD::OP_StringParameter) == sizeof(::OP_StringParameter));
// memcpy between the two types is defined only while both are trivially copyable; a member such as
// std::string would stop the build here.
static_assert(std::is_trivially_copyable_v<
                  TD::OP_NumericParameter> && std::is_trivially_copyable_v<::OP_NumericParameter>);
static_assert(std::is_trivially_copyable_v<
                  TD::OP_StringParameter> && std::is_trivially_copyable_v<::OP_StringParameter>);

::OP_NumericParameter to10(const TD::OP_NumericParameter& np)
{
    ::OP_NumericParameter copy;
    // The copy is shallow: its text pointers are still the operator's. That is enough, because the
    // manager copies the texts before it returns.
    std::memcpy(static_cast<void*>(&copy), &np, sizeof copy);
    return copy;
}

::OP_StringParameter to10(const TD::OP_StringParameter& sp)
{
    ::OP_StringParameter copy;
    std::memcpy(static_cast<void*>(&copy), &sp, sizeof copy);
    return copy;
}

// Converts by number, so a result keeps its meaning only while both interfaces number their
// results alike.
TD::OP_ParAppendResult to11(::OP_ParAppendResult result)
{
    return static_cast<TD::OP_ParAppendResult>(static_cast<int32_t>(result));
}

} // namespace

// Remembers the mark it replaces, so scopes can nest, for instance when one node's call leads to a
// call on another. They must end in reverse order, on the thread that opened them.
HostCallScope::HostCallScope(const void* node)
    : previous_(hostCallOf)
{
    hostCallOf = node;
}

HostCallScope::~HostCallScope() { hostCallOf = previous_; }

// Compares with the innermost scope only: with a scope for A and within it one for B, A is not
// inside until B's scope ends. The null test matters because outside any scope the mark is null
// too and would match.
bool HostCallScope::inside(const void* node) { return node != nullptr && hostCallOf == node; }

// The answer comes from HostInputs, unlike the CHOP, object, SOP and TOP getters below, which give
// null whatever the name.
const TD::OP_DATInput* HostInputs11::getParDAT(const char* name) const
{
    return inputs_.dat11(name);
}

// There is no such input to give, but the name still goes to noteRead, so that HostInputs learns
// the operator asked for it.
const TD::OP_CHOPInput* HostInputs11::getParCHOP(const char* name) const
{
    inputs_.noteRead(name);
    return nullptr;
}

const TD::OP_ObjectInput* HostInputs11::getParObject(const char* name) const
{
    inputs_.noteRead(name);
    return nullptr;
}

double HostInputs11::getParDouble(const char* name, int32_t index) const
{
    return inputs_.getParDouble(name, index);
}

void HostInputs11::getParDouble2(const char* name, double& v0, double& v1) const
{
    inputs_.getParDouble2(name, v0, v1);
}

void HostInputs11::getParDouble3(const char* name, double& v0, double& v1, double& v2) const
{
    inputs_.getParDouble3(name, v0, v1, v2);
}

void HostInputs11::getParDouble4(
    const char* name, double& v0, double& v1, double& v2, double& v3) const
{
    inputs_.getParDouble4(name, v0, v1, v2, v3);
}

int32_t HostInputs11::getParInt(const char* name, int32_t index) const
{
    return inputs_.getParInt(name, index);
}

void HostInputs11::getParInt2(const char* name, int32_t& v0, int32_t& v1) const
{
    inputs_.getParInt2(name, v0, v1);
}

void HostInputs11::getParInt3(const char* name, int32_t& v0, int32_t& v1, int32_t& v2) const
{
    inputs_.getParInt3(name, v0, v1, v2);
}

void HostInputs11::getParInt4(
    const char* name, int32_t& v0, int32_t& v1, int32_t& v2, int32_t& v3) const
{
    inputs_.getParInt4(name, v0, v1, v2, v3);
}

const char* HostInputs11::getParString(const char* name) const
{
    return inputs_.getParString(name);
}

const char* HostInputs11::getParFilePath(const char* name) const
{
    return inputs_.getParString(name);
}

// The flag is dropped and no enabled state is kept; the name is noted just as by the getters that
// give null.
void HostInputs11::enablePar(const char* name, bool) const { inputs_.noteRead(name); }

const TD::OP_SOPInput* HostInputs11::getParSOP(const char* name) const
{
    inputs_.noteRead(name);
    return nullptr;
}

void* HostInputs11::getParPython(const char* name) const
{
    inputs_.noteRead(name);
    return nullptr;
}

const TD::OP_TOPInput* HostInputs11::getParTOP(const char* name) const
{
    inputs_.noteRead(name);
    return nullptr;
}

using Kind = Parameter::Kind;

// From here to appendObject each call takes the same path: the record is copied into interface
// 10's type, the method of the same name applies its checks, and its result is converted back.
TD::OP_ParAppendResult HostParameterManager11::appendFloat(
    const TD::OP_NumericParameter& np, int32_t size)
{
    return to11(manager_.appendFloat(to10(np), size));
}

TD::OP_ParAppendResult HostParameterManager11::appendInt(
    const TD::OP_NumericParameter& np, int32_t size)
{
    return to11(manager_.appendInt(to10(np), size));
}

TD::OP_ParAppendResult HostParameterManager11::appendXY(const TD::OP_NumericParameter& np)
{
    return to11(manager_.appendXY(to10(np)));
}

TD::OP_ParAppendResult HostParameterManager11::appendXYZ(const TD::OP_NumericParameter& np)
{
    return to11(manager_.appendXYZ(to10(np)));
}

TD::OP_ParAppendResult HostParameterManager11::appendUV(const TD::OP_NumericParameter& np)
{
    return to11(manager_.appendUV(to10(np)));
}

TD::OP_ParAppendResult HostParameterManager11::appendUVW(const TD::OP_NumericParameter& np)
{
    return to11(manager_.appendUVW(to10(np)));
}

TD::OP_ParAppendResult HostParameterManager11::appendRGB(const TD::OP_NumericParameter& np)
{
    return to11(manager_.appendRGB(to10(np)));
}

TD::OP_ParAppendResult HostParameterManager11::appendRGBA(const TD::OP_NumericParameter& np)
{
    return to11(manager_.appendRGBA(to10(np)));
}

TD::OP_ParAppendResult HostParameterManager11::appendToggle(const TD::OP_NumericParameter& np)
{
    return to11(manager_.appendToggle(to10(np)));
}

TD::OP_ParAppendResult HostParameterManager11::appendPulse(const TD::OP_NumericParameter& np)
{
    return to11(manager_.appendPulse(to10(np)));
}

TD::OP_ParAppendResult HostParameterManager11::appendString(const TD::OP_StringParameter& sp)
{
    return to11(manager_.appendString(to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendFile(const TD::OP_StringParameter& sp)
{
    return to11(manager_.appendFile(to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendFolder(const TD::OP_StringParameter& sp)
{
    return to11(manager_.appendFolder(to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendDAT(const TD::OP_StringParameter& sp)
{
    return to11(manager_.appendDAT(to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendCHOP(const TD::OP_StringParameter& sp)
{
    return to11(manager_.appendCHOP(to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendTOP(const TD::OP_StringParameter& sp)
{
    return to11(manager_.appendTOP(to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendObject(const TD::OP_StringParameter& sp)
{
    return to11(manager_.appendObject(to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendMenu(
    const TD::OP_StringParameter& sp, int32_t nItems, const char** names, const char** labels)
{
    return to11(manager_.items(Kind::Menu, to10(sp), nItems, names, labels));
}

// Differs from appendMenu in the kind alone, which decides what items does with an unlisted
// default: here the text stays as given, while a Menu takes its first item's name. values[0] is 0
// in both cases.
TD::OP_ParAppendResult HostParameterManager11::appendStringMenu(
    const TD::OP_StringParameter& sp, int32_t nItems, const char** names, const char** labels)
{
    return to11(manager_.items(Kind::StringMenu, to10(sp), nItems, names, labels));
}

// Interface 10's manager has no append method for this kind, so text is called directly with it.
// The other kinds below that only interface 11 has go to text or numeric likewise.
TD::OP_ParAppendResult HostParameterManager11::appendSOP(const TD::OP_StringParameter& sp)
{
    return to11(manager_.text(Kind::SOP, to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendPython(const TD::OP_StringParameter& sp)
{
    return to11(manager_.text(Kind::Python, to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendOP(const TD::OP_StringParameter& sp)
{
    return to11(manager_.text(Kind::OP, to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendCOMP(const TD::OP_StringParameter& sp)
{
    return to11(manager_.text(Kind::COMP, to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendMAT(const TD::OP_StringParameter& sp)
{
    return to11(manager_.text(Kind::MAT, to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendPanelCOMP(const TD::OP_StringParameter& sp)
{
    return to11(manager_.text(Kind::PanelCOMP, to10(sp)));
}

TD::OP_ParAppendResult HostParameterManager11::appendHeader(const TD::OP_StringParameter& sp)
{
    return to11(manager_.text(Kind::Header, to10(sp)));
}

// One component, like a pulse, but numeric clears the value for Pulse only, so this one starts at
// its declared default.
TD::OP_ParAppendResult HostParameterManager11::appendMomentary(const TD::OP_NumericParameter& np)
{
    return to11(manager_.numeric(Kind::Momentary, 1, to10(np)));
}

TD::OP_ParAppendResult HostParameterManager11::appendWH(const TD::OP_NumericParameter& np)
{
    return to11(manager_.numeric(Kind::WH, 2, to10(np)));
}

TD::OP_ParAppendResult HostParameterManager11::appendDynamicStringMenu(
    const TD::OP_StringParameter& sp)
{
    return to11(manager_.text(Kind::DynamicStringMenu, to10(sp)));
}

// Declared by a numeric record, so it holds one number and no item names; the entries are gathered
// separately, through MenuRequest.
TD::OP_ParAppendResult HostParameterManager11::appendDynamicMenu(const TD::OP_NumericParameter& np)
{
    return to11(manager_.numeric(Kind::DynamicMenu, 1, to10(np)));
}

TD::OP_SmartRef<TD::TOP_Buffer> HostContext11::createOutputBuffer(
    uint64_t size, TD::TOP_BufferFlags flags, void*)
{
    return buffers_.create(size, flags);
}

// Also tells the pool whether this thread is within a host call on this very node. The scope must
// have been opened with this context's address, or the comparison fails.
void HostContext11::returnBuffer(TD::OP_SmartRef<TD::TOP_Buffer>* buffer)
{
    buffers_.giveBack(buffer, HostCallScope::inside(this));
}

// Binds the output to the calling thread and drops uploads that were not taken. The thread id
// decides who may upload; the tag serves the check of who wrote the buffer.
void HostOutput11::open()
{
    std::lock_guard<std::mutex> lock(lock_);
    open_ = true;
    thread_ = std::this_thread::get_id();
    threadTag_ = pages::threadTag();
    uploads_.clear();
}

// Leaves the uploads in place, so they can still be taken after closing.
void HostOutput11::close()
{
    std::lock_guard<std::mutex> lock(lock_);
    open_ = false;
}

// Moves the list out and leaves an empty one, so a second call without new uploads gives nothing.
std::vector<TakenUpload> HostOutput11::take()
{
    std::lock_guard<std::mutex> lock(lock_);
    return std::exchange(uploads_, {});
}

void HostOutput11::uploadBuffer(
    TD::OP_SmartRef<TD::TOP_Buffer>* buffer, const TD::TOP_UploadInfo& info, void*)
{
    // Started before the lock is taken, so the reported time includes any wait for it.
    const auto start = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(lock_);
    // Both tests are made under the lock, which is held to the end, so close cannot slip in
    // halfway through an upload. A refused call is counted but gets no entry in the list.
    if (!open_ || thread_ != std::this_thread::get_id()) {
        buffers_.countUploadOutsideExecute();
        return; // refused: the reference stays the operator's
    }
    TakenUpload taken;
    const TD::OP_TextureDesc& desc = info.textureDesc;
    // The description is recorded before anything can fail, so a failed upload still reports what
    // the operator sent. The final 0 is bufferSize, filled in once the buffer is known.
    taken.info = {info.bufferOffset, desc.width, desc.height, desc.depth,
        static_cast<int32_t>(desc.texDim), static_cast<int32_t>(desc.pixelFormat),
        static_cast<int32_t>(info.firstPixel), info.colorBufferIndex, 0};
    // Null both for a missing buffer and for one the pool does not know as held; the two get
    // different error texts. In either case the upload is listed with its error, and the
    // operator's reference is left alone.
    HostBuffer* held = buffer != nullptr ? buffers_.held(*buffer) : nullptr;
    if (held == nullptr) {
        taken.error = buffer == nullptr || !*buffer
            ? "uploadBuffer with no buffer"
            : "uploadBuffer with a buffer the operator does not hold from createOutputBuffer";
        uploads_.push_back(std::move(taken));
        return;
    }
    taken.info.bufferSize = held->size;
    // An empty result means no texture could be made, with the reason in taken.error. The upload
    // is listed all the same.
    std::optional<ShownPicture> picture
        = readUpload(static_cast<const uint8_t*>(held->data), held->size, info, taken.error);
    if (picture) {
        // The length is read before the picture is moved from below. It gives the range to check,
        // starting at the upload's offset, so writes elsewhere in the buffer do not count.
        const uint64_t bytes = picture->bytes.size();
        if (held->writtenBy(threadTag_, info.bufferOffset, bytes)) {
            buffers_.countUploadWrittenOnCookThread();
        }
        taken.picture = std::make_shared<ShownPicture>(std::move(*picture));
    }
    // Done whether or not a picture came out, so a buffer with a bad description is taken as well.
    // It comes after the reading and the check, which both need held.
    buffers_.takeUploaded(held, buffer);
    taken.hostTime = std::chrono::steady_clock::now() - start;
    uploads_.push_back(std::move(taken));
}

// Copies both texts, so the operator may free its own afterwards. Empty texts and repeated names
// are accepted; a refused entry leaves the list unchanged.
bool MenuRequest::addMenuEntry(const char* entryName, const char* label)
{
    if (entryName == nullptr || label == nullptr) {
        return false;
    }
    entries.emplace_back(entryName, label);
    return true;
}

} // namespace kestrik::host
