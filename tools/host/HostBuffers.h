// The buffers of interface 11 that the host makes for an operator
// (TOP_Context::createOutputBuffer), held to the interface's rules as
// strictly as interface 10's CPU blocks:
//
// - A buffer's bytes are undefined: a fresh buffer holds the poison
//   pattern. Its last byte ends right at a guard page, so that a write past
//   the end faults. (Its start is therefore aligned only as its size is: a
//   buffer of w * h * 4 bytes starts on four bytes.)
// - Its references are counted (OP_RefCount); the last release by the
//   operator frees it ("released"), unless the host took it by an upload
//   ("uploaded") or a return ("returned"). Each buffer ends one of those
//   three ways, once; a buffer the operator holds is "alive".
// - After an upload the bytes are the host's: the pages are made read-only,
//   and a write to them is counted (writesAfterUpload); the page is then
//   made writable again and the program goes on. The host keeps the last
//   few uploaded buffers mapped so that a late write is caught, not a crash.
// - With write tracking, a fresh buffer is mapped read-only and each page is
//   made writable on its first write, which records the writing thread: an
//   upload whose bytes were first written on the thread that is cooking is
//   counted (uploadsWrittenOnCookThread). Off for benchmarks.
// - A returned buffer is made fresh again (poisoned) and given to a later
//   createOutputBuffer of the same size and flags.
// - A buffer carries the flags it was asked with; a request whose flags are
//   none of the interface's numbers (Values11.h) gets an empty reference and
//   is counted (unknownFlags).
//
// Thread context: create() from any thread, several at once; the
// references are counted from any thread; the rest is called by the host's
// cook, pulse, menu and destroy calls. Every member is thread-safe.

#ifndef KESTRIK_TOOLS_HOST_HOSTBUFFERS_H
#define KESTRIK_TOOLS_HOST_HOSTBUFFERS_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "host/v11/TOP_CPlusPlusBase.h"
#include "tools/host/PageGuard.h"

namespace kestrik::host {

// What the host gives a request for a buffer (the host's choice, for tests):
// the buffer, an empty reference, or a buffer of half the size asked.
enum class BufferGrant { Give, Empty, Smaller };

struct BufferCounters {
    uint64_t created = 0; // buffers handed to the operator (Smaller ones too)
    uint64_t uploaded = 0; // taken by an upload
    uint64_t returned = 0; // taken by returnBuffer
    uint64_t released = 0; // freed by the operator's last release
    uint64_t alive = 0; // held by the operator: none of the three yet
    uint64_t refused = 0; // requests given an empty or a smaller buffer
    uint64_t unknownFlags = 0; // requests with flags none of the interface's (also refused)
    uint64_t uploadsOutsideExecute = 0; // refused: no execute running, or another thread
    uint64_t returnsOffCookThread = 0; // returnBuffer outside a host call on its thread
    uint64_t writesAfterUpload = 0; // faults on an uploaded buffer's pages
    uint64_t uploadsWrittenOnCookThread = 0;
    uint64_t heldAfterDestroy = 0; // alive as DestroyTOPInstance returned
};

class BufferPool;
struct PoolCore;

// One buffer; made only by BufferPool.
class HostBuffer final : public TD::TOP_Buffer, public pages::FaultClient {
public:
    HostBuffer(std::shared_ptr<PoolCore> core, pages::Mapping mapping, uint64_t bytes,
        TD::TOP_BufferFlags asked, bool trackWrites);
    ~HostBuffer() override;
    HostBuffer(const HostBuffer&) = delete;
    HostBuffer& operator=(const HostBuffer&) = delete;

    void acquire() override;
    void release() override;
    bool onWriteFault(uintptr_t address) override;

    // The bytes of [offset, offset + length) whose page was first written on
    // the thread tagged so (write tracking on).
    bool writtenBy(uintptr_t thread, uint64_t offset, uint64_t length) const;

private:
    friend class BufferPool;
    friend struct PoolCore;

    enum class State { Operator, Uploaded, Returned };

    // Poisons the bytes and, tracking writes, maps them read-only again.
    void makeFresh();
    uint8_t* pageStart() const { return mapping_.base; }
    std::size_t pageCount() const { return mapping_.usable / pages::pageSize(); }

    const std::shared_ptr<PoolCore> core_;
    const pages::Mapping mapping_;
    const bool trackWrites_;
    int region_ = -1;
    std::atomic<int64_t> references_{0};
    std::atomic<bool> readOnly_{false}; // uploaded: a write is a fault
    std::unique_ptr<std::atomic<uintptr_t>[]> firstWriter_; // a page each; 0: not written

    // Guarded by the core's lock.
    State state_ = State::Operator;
    bool hostHolds_ = false; // kept by the host (after an upload, or for reuse)
    bool reportedHeld_ = false;
};

class BufferPool {
public:
    BufferPool(bool trackWrites, std::function<BufferGrant(uint64_t size)> grant);
    // Frees every buffer no one references; those the operator still holds
    // live on until it releases them.
    ~BufferPool();
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // createOutputBuffer: any thread, any time.
    TD::OP_SmartRef<TD::TOP_Buffer> create(uint64_t size, TD::TOP_BufferFlags flags);

    // The buffer of a reference, if it is one of this pool's that the
    // operator holds (not uploaded or returned yet); null otherwise.
    HostBuffer* held(const TD::OP_SmartRef<TD::TOP_Buffer>& reference) const;

    // The host takes the buffer (held() must have given it): read-only,
    // kept for a while, the reference emptied.
    void takeUploaded(HostBuffer* buffer, TD::OP_SmartRef<TD::TOP_Buffer>* reference);

    // returnBuffer; inHostCall: on a thread the host called the operator on.
    // A buffer that is not the operator's is ignored (the reference stays).
    void giveBack(TD::OP_SmartRef<TD::TOP_Buffer>* reference, bool inHostCall);

    void countUploadOutsideExecute();
    void countUploadWrittenOnCookThread();
    // Counts the buffers alive now that were not counted before; returns
    // how many.
    uint64_t countHeldAfterDestroy();

    BufferCounters counters() const;

private:
    const std::shared_ptr<PoolCore> core_;
};

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_HOSTBUFFERS_H
