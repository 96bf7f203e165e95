#include "FrameCopier.h"

#include <algorithm>
#include <utility>

#include "Images.h"
#include "PixelCopy.h"

namespace kestrik {

namespace {

// How a camera format is uploaded: colour and Bayer as the host's
// preferred four-byte order, grey in one or two bytes, rows top first so
// that they go in memory order.
struct Upload {
    int32_t pixelType;
    TD::OP_PixelFormat format;
};

std::optional<Upload> UploadOf(PixelLayout layout)
{
    for (const auto& [pixelType, format] :
        {std::pair{kPixelTypeBGRA8, TD::OP_PixelFormat::BGRA8Fixed},
            std::pair{kPixelTypeR8, TD::OP_PixelFormat::Mono8Fixed},
            std::pair{kPixelTypeR16, TD::OP_PixelFormat::Mono16Fixed}}) {
        if (Matches(layout, pixelType)) {
            return Upload{pixelType, format};
        }
    }
    return std::nullopt;
}

} // namespace

FrameCopier::FrameCopier(
    CaptureSession& captureSession, TD::TOP_Context& hostContext, FrameSignal& frameSignal)
    : session(captureSession)
    , context(hostContext)
    , signal(frameSignal)
    , worker([this] { Run(); })
{ }

FrameCopier::~FrameCopier()
{
    signal.Cancel();
    worker.join();
    // The buffers still held are released with the members.
}

void FrameCopier::SetNewest(bool newest)
{
    if (newestFrame.exchange(newest, std::memory_order_relaxed) != newest) {
        signal.Notify(); // a frame held may now take a waiting one's place
    }
}

void FrameCopier::Run()
{
    // A frame the camera API refused because its notification was still in
    // progress is taken once that notification is over, microseconds later:
    // tried again after a pause that grows while the refusals go on (a stop
    // under way, a camera gone), rather than at the next frame or cook only.
    constexpr std::chrono::microseconds kFirstRetry{50};
    constexpr std::chrono::microseconds kLongestRetry{10000};
    std::chrono::microseconds retry{0};
    while (retry.count() == 0 ? signal.Wait() : signal.WaitFor(retry)) {
        try {
            // A camera as fast as the copy keeps a frame held at every
            // look: the cancellation is looked at between two copies, so
            // that destruction waits for one copy at most.
            while (!signal.Cancelled() && CopyHeld()) {
            }
            const DeliverySource source = session.Source();
            const bool refused
                = !SP_ISNULL(source.observer) && SP_ACCESS(source.observer)->RequeueRefused();
            retry = !refused         ? std::chrono::microseconds{0}
                : retry.count() == 0 ? kFirstRetry
                                     : std::min(retry * 2, kLongestRetry);
        } catch (...) {
            // Out of memory: this frame is not shown; the next one tries
            // again.
        }
    }
}

bool FrameCopier::CopyHeld()
{
    const bool newest = newestFrame.load(std::memory_order_relaxed);
    const DeliverySource source = session.Source();
    if (SP_ISNULL(source.observer)) {
        return false;
    }
    std::chrono::steady_clock::time_point shownSince{};
    {
        MutexLock hold(lock);
        DropUnshowable(source.capture, newest);
        if (!newest && !filled.empty()) {
            // One frame waits: the first after the last upload, which the
            // cook shows; frames arriving meanwhile would not be shown. Once
            // the cook took it, the next frame kept tells us.
            return false;
        }
        shownSince = lastUpload;
    }
    FrameObserver& observer = *SP_ACCESS(source.observer);
    // Taken once, then measured: the buffer is made for this frame, however
    // the frames that arrive meanwhile differ from it.
    FrameObserver::Taken taken = observer.TakeHeld();
    if (!taken) {
        return false;
    }
    const FrameShape shape = taken.Shape();
    if (!newest && shape.arrival <= shownSince) {
        return true; // arrived before the last upload: given back, not shown
    }
    const std::optional<Upload> upload = UploadOf(shape.format);
    if (!upload) {
        return true; // given back unshown
    }
    const uint64_t bytes
        = uint64_t{shape.width} * shape.height * HostBytesPerPixel(upload->pixelType);
    bool kept = false;
    TD::OP_SmartRef<TD::TOP_Buffer> buffer = BufferOf(bytes, kept);
    if (!buffer || buffer->data == nullptr || buffer->size < bytes) {
        // The host gave no buffer, or a smaller one: this frame is not
        // shown (given back as it goes), and the next one tries again.
        if (buffer) {
            MutexLock hold(lock);
            unfit.push_back(std::move(buffer));
        }
        return false;
    }
    const HostImage destination{static_cast<uint8_t*>(buffer->data), shape.width, shape.height,
        upload->pixelType, HostRows::TopFirst,
        kept ? HostUse::kKeptAfterCopy : HostUse::kHandedOver};
    Filled frame;
    if (!observer.DeliverTaken(std::move(taken), destination, &frame.frame)) {
        MutexLock hold(lock);
        spare.push_back(std::move(buffer));
        return true; // of another format: look again
    }
    frame.buffer = std::move(buffer);
    frame.capture = source.capture;
    frame.info.bufferOffset = 0;
    frame.info.textureDesc.width = shape.width;
    frame.info.textureDesc.height = shape.height;
    frame.info.textureDesc.depth = 1;
    frame.info.textureDesc.texDim = TD::OP_TexDim::e2D;
    frame.info.textureDesc.pixelFormat = upload->format;
    frame.info.firstPixel = TD::TOP_FirstPixel::TopLeft;
    frame.info.colorBufferIndex = 0;

    MutexLock hold(lock);
    filled.push_back(std::move(frame));
    if (filled.size() > kWaiting) {
        // Only with the newest frame asked for: the oldest waiting one
        // makes room.
        spare.push_back(std::move(filled.front().buffer));
        filled.pop_front();
        session.Dropped();
    }
    return true;
}

TD::OP_SmartRef<TD::TOP_Buffer> FrameCopier::BufferOf(uint64_t bytes, bool& kept)
{
    kept = false;
    {
        MutexLock hold(lock);
        while (!spare.empty()) {
            TD::OP_SmartRef<TD::TOP_Buffer> reused = std::move(spare.back());
            spare.pop_back();
            if (reused && reused->size == bytes) {
                kept = true;
                return reused;
            }
            if (reused) {
                unfit.push_back(std::move(reused));
            }
        }
    }
    return context.createOutputBuffer(bytes, TD::TOP_BufferFlags::None, nullptr);
}

std::optional<FrameCopier::Filled> FrameCopier::Take()
{
    // The running capture, once a cook: its number tells which buffers are
    // its own, its observer the frame it holds.
    const DeliverySource source = session.Source();
    if (SP_ISNULL(source.observer)) {
        return std::nullopt; // stopped, or a reset began since the cook's start
    }
    // A frame the copy gave back during its notification, refused, goes
    // back now, even when every frame was refused and none arrives to
    // wake the copy.
    SP_ACCESS(source.observer)->RequeueRefused();
    std::optional<Filled> taken;
    std::chrono::steady_clock::time_point uploaded;
    const bool newest = newestFrame.load(std::memory_order_relaxed);
    {
        MutexLock hold(lock);
        DropUnshowable(source.capture, newest);
        if (filled.empty()) {
            return std::nullopt;
        }
        if (newest) {
            taken = std::move(filled.back());
            filled.pop_back();
        } else {
            taken = std::move(filled.front());
            filled.pop_front();
        }
        // The rest arrived before this upload.
        DropWaiting();
        uploaded = std::chrono::steady_clock::now();
        lastUpload = uploaded;
    }
    if (!newest) {
        // A frame the capture holds arrived before this upload too: it goes
        // back, so that the next frame to arrive is kept, which tells the
        // copier (no wake of it from here: the host's thread does not pay
        // for one each cook).
        SP_ACCESS(source.observer)->DropHeldArrivedBy(uploaded);
    }
    return taken;
}

void FrameCopier::Discard()
{
    MutexLock hold(lock);
    DropWaiting();
}

void FrameCopier::DropUnshowable(uint64_t capture, bool newest)
{
    std::deque<Filled> kept;
    for (Filled& frame : filled) {
        // A frame of an earlier capture, or, with the newest frame not asked
        // for, one that arrived before the last upload (copied while it was
        // made), is never shown.
        if (frame.capture == capture && (newest || frame.frame.arrival > lastUpload)) {
            kept.push_back(std::move(frame));
        } else {
            spare.push_back(std::move(frame.buffer));
            session.Dropped();
        }
    }
    filled.swap(kept);
}

void FrameCopier::DropWaiting()
{
    for (Filled& frame : filled) {
        spare.push_back(std::move(frame.buffer));
        session.Dropped();
    }
    filled.clear();
}

void FrameCopier::ReturnUnused()
{
    std::vector<TD::OP_SmartRef<TD::TOP_Buffer>> unused;
    {
        MutexLock hold(lock);
        unused.swap(unfit);
    }
    for (TD::OP_SmartRef<TD::TOP_Buffer>& buffer : unused) {
        context.returnBuffer(&buffer);
    }
}

} // namespace kestrik
