/*
 * Hands out poisoned, page-mapped buffers and follows each one until it is uploaded, given back or
 * let go. A buffer is freed only when it has no references and the host no longer holds it; the
 * host holds recent uploads, to catch late writes, and returned buffers, to reuse them. Page
 * protection turns writes into faults, which record the first thread to write each page or count a
 * write after upload. The pool and its buffers share one core, whose lock guards states and lists.
 * Buffers are deleted after that lock is released.
 */
#include "tools/host/HostBuffers.h"

#include <utility>
#include <vector>

#include "tools/host/Poison.h"
#include "tools/host/Values11.h"

namespace kestrik::host {

namespace {

// Uploaded buffers the host keeps mapped (read-only), newest last: a write
// to one of them is caught and counted; to an older one, it faults.
constexpr std::size_t kKeptUploads = 3;
// Returned buffers kept for reuse.
constexpr std::size_t kSpares = 4;

} // namespace

// What the pool and its buffers share; lives until the pool and the last
// buffer are gone.
struct PoolCore {
    PoolCore(bool track, std::function<BufferGrant(uint64_t)> grantOf)
        : trackWrites(track)
        , grant(std::move(grantOf))
    { }

    const bool trackWrites;
    // May be empty, in which case create gives every buffer in full.
    const std::function<BufferGrant(uint64_t)> grant;

    std::atomic<uint64_t> created{0};
    std::atomic<uint64_t> uploaded{0};
    std::atomic<uint64_t> returned{0};
    std::atomic<uint64_t> released{0};
    // Buffers now in the operator's hands. Create adds one, and one of three ends takes it off:
    // upload, return, or the last reference going while the state is still Operator.
    std::atomic<uint64_t> alive{0};
    std::atomic<uint64_t> refused{0};
    std::atomic<uint64_t> unknownFlags{0};
    std::atomic<uint64_t> uploadsOutsideExecute{0};
    std::atomic<uint64_t> returnsOffCookThread{0};
    std::atomic<uint64_t> writesAfterUpload{0}; // also counted in the fault handler
    std::atomic<uint64_t> uploadsWrittenOnCookThread{0};
    std::atomic<uint64_t> heldAfterDestroy{0};

    std::mutex lock; // guards the buffers' state, hostHolds_, and the lists below
    // Also what held() searches, so a buffer has to leave this set before it is deleted.
    std::set<HostBuffer*> buffers; // every buffer not freed yet
    std::deque<HostBuffer*> kept; // uploaded, newest last
    std::deque<HostBuffer*> spares; // returned, for reuse

    // A buffer no one references and the host does not keep is freed
    // (after the lock is let go: its destructor may end the core).
    void collect(HostBuffer* buffer, std::vector<HostBuffer*>& doomed)
    {
        // Both conditions are needed: a buffer in kept or spares may have no references, and one
        // dropped from those lists may still be referenced. In the second case lastReference
        // collects it later.
        if (buffer->references_.load() == 0 && !buffer->hostHolds_) {
            buffers.erase(buffer);
            doomed.push_back(buffer);
        }
    }

    // The operator's last reference went away.
    void lastReference(HostBuffer* buffer)
    {
        std::vector<HostBuffer*> doomed;
        {
            std::lock_guard<std::mutex> guard(lock);
            // An uploaded or returned buffer has already been taken off alive and counted under
            // its own heading, so its last reference must not count it again as released.
            if (buffer->state_ == HostBuffer::State::Operator) {
                ++released;
                --alive;
            }
            collect(buffer, doomed);
        }
        for (HostBuffer* b : doomed) {
            delete b;
        }
    }
};

// The data is placed so that its last byte is the last usable byte of the mapping. With 8192
// usable bytes and a buffer of 5000, it starts at offset 3192. Offsets into the data are therefore
// not offsets into the pages; writtenBy converts them.
HostBuffer::HostBuffer(std::shared_ptr<PoolCore> core, pages::Mapping mapping, uint64_t bytes,
    TD::TOP_BufferFlags asked, bool trackWrites)
    : TD::TOP_Buffer(mapping.base + mapping.usable - bytes, bytes, asked)
    , core_(std::move(core))
    , mapping_(mapping)
    , trackWrites_(trackWrites)
    , firstWriter_(new std::atomic<uintptr_t>[mapping.usable / pages::pageSize()])
{
    // Zero means no writer yet. Set before the region is registered, because from then on a fault
    // can lead to these entries.
    for (std::size_t p = 0; p < pageCount(); ++p) {
        firstWriter_[p].store(0);
    }
    region_ = pages::registerRegion(reinterpret_cast<uintptr_t>(mapping_.base),
        reinterpret_cast<uintptr_t>(mapping_.base + mapping_.usable), this);
    // Comes after registration, since it protects the pages only if region_ is valid.
    makeFresh();
}

HostBuffer::~HostBuffer()
{
    // Unregistered first, so the fault handler cannot be led to a buffer whose pages are already
    // gone.
    pages::unregisterRegion(region_);
    pages::unmap(mapping_);
}

void HostBuffer::makeFresh()
{
    // The order matters. The pages are opened before the poison is written, so the fill causes no
    // faults and is not recorded as a writer. They are closed last, so that the operator's first
    // write to each page faults.
    readOnly_.store(false);
    pages::protect(mapping_.base, mapping_.usable, true);
    fillPoison(static_cast<uint8_t*>(data), static_cast<std::size_t>(size));
    for (std::size_t p = 0; p < pageCount(); ++p) {
        firstWriter_[p].store(0);
    }
    // Without a region the handler cannot let a write through.
    if (trackWrites_ && region_ >= 0) {
        pages::protect(mapping_.base, mapping_.usable, false);
    }
}

void HostBuffer::acquire() { references_.fetch_add(1); }

void HostBuffer::release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference. The buffer may be deleted inside lastReference, so no member is touched
    // afterwards.
    if (references_.fetch_sub(1) == 1) {
        // The core may go with this buffer: held here until the call ends.
        const std::shared_ptr<PoolCore> core = core_;
        core->lastReference(this);
    }
}

// Returns true when the page has been opened and the write can be repeated, false when the fault
// is not one this buffer accounts for.
bool HostBuffer::onWriteFault(uintptr_t address)
{
    // With a base of 0x10000 and pages of 4096 bytes, address 0x12345 is on page 2. An address
    // below the base wraps round to a huge unsigned value and fails the range check.
    const std::size_t page
        = (address - reinterpret_cast<uintptr_t>(mapping_.base)) / pages::pageSize();
    if (page >= pageCount()) {
        return false;
    }
    uint8_t* start = mapping_.base + page * pages::pageSize();
    // Tested before trackWrites_, as a buffer can have both set and a write after upload must not
    // be taken for a normal one. The page is then opened, so further writes to it are not counted:
    // the counter rises per page, not per write.
    if (readOnly_.load()) {
        core_->writesAfterUpload.fetch_add(1);
        pages::protect(start, pages::pageSize(), true);
        return true;
    }
    if (trackWrites_) {
        uintptr_t none = 0;
        // Stores the tag only while the entry is still zero, so when two threads fault on the same
        // page at once, the first one recorded stays.
        firstWriter_[page].compare_exchange_strong(none, pages::threadTag());
        pages::protect(start, pages::pageSize(), true);
        return true;
    }
    return false;
}

// Tells whether the thread was the first to write any page that the range touches. The answer is
// by page, not by byte, and later writers of a page are not known. Without tracking the entries
// stay zero.
bool HostBuffer::writtenBy(uintptr_t thread, uint64_t offset, uint64_t length) const
{
    if (length == 0) {
        return false;
    }
    const auto first = static_cast<uintptr_t>(static_cast<uint8_t*>(data) - mapping_.base)
        + static_cast<uintptr_t>(offset);
    const std::size_t page = pages::pageSize();
    // With 4096-byte pages and data starting at 3192, offset 1000 and length 100 cover bytes 4192
    // to 4291, which is page 1 only. The minus one keeps a range that ends on a page boundary from
    // taking in the next page.
    for (std::size_t p = first / page; p <= (first + length - 1) / page && p < pageCount(); ++p) {
        if (firstWriter_[p].load() == thread) {
            return true;
        }
    }
    return false;
}

BufferPool::BufferPool(bool trackWrites, std::function<BufferGrant(uint64_t size)> grant)
    : core_(std::make_shared<PoolCore>(trackWrites, std::move(grant)))
{ }

// Gives up the host's hold on both lists. Buffers the operator still references survive the pool,
// and their shared pointer keeps the core alive for their last release.
BufferPool::~BufferPool()
{
    std::vector<HostBuffer*> doomed;
    {
        std::lock_guard<std::mutex> guard(core_->lock);
        for (std::deque<HostBuffer*>* list : {&core_->kept, &core_->spares}) {
            for (HostBuffer* buffer : *list) {
                buffer->hostHolds_ = false;
                core_->collect(buffer, doomed);
            }
            list->clear();
        }
    }
    for (HostBuffer* b : doomed) {
        delete b;
    }
}

TD::OP_SmartRef<TD::TOP_Buffer> BufferPool::create(uint64_t size, TD::TOP_BufferFlags flags)
{
    const auto number = static_cast<int32_t>(flags);
    if (number != values11::bufferFlags::kNone && number != values11::bufferFlags::kReadable) {
        ++core_->unknownFlags;
        ++core_->refused;
        return {};
    }
    // Asked with the full size and without the lock held.
    const BufferGrant grant = core_->grant ? core_->grant(size) : BufferGrant::Give;
    if (grant == BufferGrant::Empty) {
        ++core_->refused;
        return {};
    }
    // A smaller grant counts as refused and, once made, as created too: asking for 4096 bytes
    // gives a buffer of 2048.
    const uint64_t bytes = grant == BufferGrant::Smaller ? size / 2 : size;
    if (grant == BufferGrant::Smaller) {
        ++core_->refused;
    }
    HostBuffer* buffer = nullptr;
    {
        std::lock_guard<std::mutex> guard(core_->lock);
        for (auto it = core_->spares.begin(); it != core_->spares.end(); ++it) {
            // Only an exact match in size and flags is reused. A returned buffer that still has
            // references is passed over, since someone could yet write to it.
            if ((*it)->size == bytes && (*it)->flags == flags && (*it)->references_.load() == 0) {
                buffer = *it;
                core_->spares.erase(it);
                buffer->hostHolds_ = false;
                buffer->state_ = HostBuffer::State::Operator;
                buffer->reportedHeld_ = false;
                break;
            }
        }
    }
    if (buffer != nullptr) {
        // Done outside the lock: the buffer is out of spares by now, so no other create can pick
        // it.
        buffer->makeFresh();
    } else {
        const pages::Mapping mapping = pages::map(static_cast<std::size_t>(bytes));
        if (mapping.base == nullptr) {
            ++core_->refused;
            return {};
        }
        buffer = new HostBuffer(core_, mapping, bytes, flags, core_->trackWrites);
        std::lock_guard<std::mutex> guard(core_->lock);
        core_->buffers.insert(buffer);
    }
    ++core_->created;
    ++core_->alive;
    return TD::OP_SmartRef<TD::TOP_Buffer>(buffer);
}

// Looks the pointer up among the pool's own buffers instead of casting it, so a buffer from
// elsewhere gives null. So does one already uploaded or returned, which keeps giveBack from
// counting the same buffer twice.
HostBuffer* BufferPool::held(const TD::OP_SmartRef<TD::TOP_Buffer>& reference) const
{
    const TD::TOP_Buffer* wanted = reference.get();
    if (wanted == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(core_->lock);
    for (HostBuffer* buffer : core_->buffers) {
        if (static_cast<const TD::TOP_Buffer*>(buffer) == wanted) {
            return buffer->state_ == HostBuffer::State::Operator ? buffer : nullptr;
        }
    }
    return nullptr;
}

// Expects a buffer still in the Operator state, as held() returns it, because alive is lowered
// without a check.
void BufferPool::takeUploaded(HostBuffer* buffer, TD::OP_SmartRef<TD::TOP_Buffer>* reference)
{
    // Set before the pages are closed, so that a fault caused by the closing is already counted as
    // a write after upload.
    buffer->readOnly_.store(true);
    pages::protect(buffer->mapping_.base, buffer->mapping_.usable, false);
    std::vector<HostBuffer*> doomed;
    {
        std::lock_guard<std::mutex> guard(core_->lock);
        buffer->state_ = HostBuffer::State::Uploaded;
        buffer->hostHolds_ = true;
        ++core_->uploaded;
        --core_->alive;
        core_->kept.push_back(buffer);
        // A fourth upload pushes out the first. If that one still has references, it is freed when
        // the last of them goes.
        while (core_->kept.size() > kKeptUploads) {
            HostBuffer* oldest = core_->kept.front();
            core_->kept.pop_front();
            oldest->hostHolds_ = false;
            core_->collect(oldest, doomed);
        }
    }
    for (HostBuffer* b : doomed) {
        delete b;
    }
    // Comes last and outside the lock. If this is the last reference, lastReference takes the same
    // non-recursive mutex, and hostHolds_ is what keeps the buffer from being freed there.
    reference->release();
}

void BufferPool::giveBack(TD::OP_SmartRef<TD::TOP_Buffer>* reference, bool inHostCall)
{
    if (!inHostCall) {
        ++core_->returnsOffCookThread;
    }
    if (reference == nullptr) {
        return;
    }
    // held() takes the lock itself, so it has to be called before the block below locks it.
    HostBuffer* buffer = held(*reference);
    if (buffer == nullptr) {
        return;
    }
    std::vector<HostBuffer*> doomed;
    {
        std::lock_guard<std::mutex> guard(core_->lock);
        buffer->state_ = HostBuffer::State::Returned;
        buffer->hostHolds_ = true;
        ++core_->returned;
        --core_->alive;
        core_->spares.push_back(buffer);
        // A fifth spare pushes out the oldest one.
        while (core_->spares.size() > kSpares) {
            HostBuffer* oldest = core_->spares.front();
            core_->spares.pop_front();
            oldest->hostHolds_ = false;
            core_->collect(oldest, doomed);
        }
    }
    for (HostBuffer* b : doomed) {
        delete b;
    }
    reference->release();
}

void BufferPool::countUploadOutsideExecute() { ++core_->uploadsOutsideExecute; }

void BufferPool::countUploadWrittenOnCookThread() { ++core_->uploadsWrittenOnCookThread; }

// Returns only the buffers not reported before: with two still held, the first call gives 2 and
// the next gives 0. The mark is cleared when create reuses a spare.
uint64_t BufferPool::countHeldAfterDestroy()
{
    uint64_t held = 0;
    std::lock_guard<std::mutex> guard(core_->lock);
    for (HostBuffer* buffer : core_->buffers) {
        if (buffer->state_ == HostBuffer::State::Operator && !buffer->reportedHeld_) {
            buffer->reportedHeld_ = true;
            ++held;
        }
    }
    core_->heldAfterDestroy += held;
    return held;
}

// Each counter is read on its own, so while other threads are working the values may not belong to
// one moment.
BufferCounters BufferPool::counters() const
{
    BufferCounters c;
    c.created = core_->created.load();
    c.unknownFlags = core_->unknownFlags.load();
    c.uploaded = core_->uploaded.load();
    c.returned = core_->returned.load();
    c.released = core_->released.load();
    c.alive = core_->alive.load();
    c.refused = core_->refused.load();
    c.uploadsOutsideExecute = core_->uploadsOutsideExecute.load();
    c.returnsOffCookThread = core_->returnsOffCookThread.load();
    c.writesAfterUpload = core_->writesAfterUpload.load();
    c.uploadsWrittenOnCookThread = core_->uploadsWrittenOnCookThread.load();
    c.heldAfterDestroy = core_->heldAfterDestroy.load();
    return c;
}

} // namespace kestrik::host
