#include "PixelCopy.h"

#include <algorithm>
#include <cstring>

#include "Demosaic.h"
#include "RowCopy.h"

namespace kestrik {

std::size_t HostBytesPerPixel(int32_t pixelType)
{
    switch (pixelType) {
    case kPixelTypeBGRA8:
    case kPixelTypeRGBA8:
        return 4;
    case kPixelTypeR8:
        return 1;
    case kPixelTypeR16:
        return 2;
    default:
        return 0;
    }
}

std::size_t CameraBytesPerPixel(PixelLayout format)
{
    switch (format) {
    case PixelLayout::Rgb8:
        return 3;
    case PixelLayout::Mono8:
    case PixelLayout::BayerGR8:
    case PixelLayout::BayerRG8:
    case PixelLayout::BayerGB8:
    case PixelLayout::BayerBG8:
        return 1;
    case PixelLayout::Mono10:
    case PixelLayout::Mono12:
    case PixelLayout::Mono14:
    case PixelLayout::Mono16:
        return 2;
    }
    return 0;
}

bool Matches(PixelLayout format, int32_t pixelType)
{
    switch (format) {
    case PixelLayout::Rgb8:
    case PixelLayout::BayerGR8:
    case PixelLayout::BayerRG8:
    case PixelLayout::BayerGB8:
    case PixelLayout::BayerBG8:
        return pixelType == kPixelTypeRGBA8 || pixelType == kPixelTypeBGRA8;
    case PixelLayout::Mono8:
        return pixelType == kPixelTypeR8;
    case PixelLayout::Mono10:
    case PixelLayout::Mono12:
    case PixelLayout::Mono14:
    case PixelLayout::Mono16:
        return pixelType == kPixelTypeR16;
    }
    return false;
}

namespace {

// How many host rows ahead a copy through the caches fetches the rows it is
// about to write. From cold caches the copy waits at the start of every host
// row without it (the processor's prefetching does not follow rows written
// downwards); one, two and four rows ahead measured alike for the grey
// copies, four cost the RGBA copy from warm caches.
constexpr uint32_t kPrefetchRows = 2;

// The kernels of every layout the copy writes, made once; "RGB8" in the
// colour order of the pixel type.
const std::vector<RowKernels>& KernelsOf(PixelLayout format, int32_t pixelType)
{
    static const std::vector<RowKernels> rgb = RowKernelsFor(PixelLayout::Rgb8);
    static const std::vector<RowKernels> bgr = RowKernelsFor(PixelLayout::Rgb8, ColourOrder::kBgra);
    static const std::vector<RowKernels> mono8 = RowKernelsFor(PixelLayout::Mono8);
    static const std::vector<RowKernels> mono10 = RowKernelsFor(PixelLayout::Mono10);
    static const std::vector<RowKernels> mono12 = RowKernelsFor(PixelLayout::Mono12);
    static const std::vector<RowKernels> mono14 = RowKernelsFor(PixelLayout::Mono14);
    static const std::vector<RowKernels> mono16 = RowKernelsFor(PixelLayout::Mono16);
    static const std::vector<RowKernels> none;
    switch (format) {
    case PixelLayout::Rgb8:
        return pixelType == kPixelTypeBGRA8 ? bgr : rgb;
    case PixelLayout::Mono8:
        return mono8;
    case PixelLayout::Mono10:
        return mono10;
    case PixelLayout::Mono12:
        return mono12;
    case PixelLayout::Mono14:
        return mono14;
    case PixelLayout::Mono16:
        return mono16;
    default:
        return none;
    }
}

// The layout whose kernels write a host pixel type (its black included).
PixelLayout NativeLayoutOf(int32_t pixelType)
{
    switch (pixelType) {
    case kPixelTypeBGRA8:
    case kPixelTypeRGBA8:
        return PixelLayout::Rgb8;
    case kPixelTypeR8:
        return PixelLayout::Mono8;
    default:
        return PixelLayout::Mono16;
    }
}

// The kernels of the form's instruction set, the plain ones if the layout has
// none of that name.
const RowKernels& KernelsNamed(const std::vector<RowKernels>& kernels, const char* isa)
{
    for (const RowKernels& k : kernels) {
        if (std::strcmp(k.isa, isa) == 0) {
            return k;
        }
    }
    return kernels.front();
}

// The part of the host picture the camera image covers, from its top-left
// corner.
struct Covered {
    std::size_t width;
    std::size_t height;
};

// Bottom row first: camera row y goes to host row hostHeight - 1 - y, each
// host row with its black end; the rows below the picture are one block. In
// camera order the host rows are written downwards and the block follows
// them; through the caches, each row fetches the host row written
// form.prefetchRows rows after it (the processor's own prefetching follows a
// run of lines upwards, past the end of the row, while the next row written
// lies below it). In host order the block comes first and the host rows are
// written upwards; each row fetches the camera row read form.prefetchRows
// rows after it, above its own.
void PlaceBottomFirst(const RowKernels& kernels, const WriteForm& form, const CameraImage& image,
    const HostImage& destination, Covered covered)
{
    const std::size_t stores = StoresIndex(form.stores);
    const RowFunction row = kernels.row[stores];
    const FillFunction fill = kernels.fill[stores];
    const std::size_t hostWidth = destination.width;
    const std::size_t hostPixel = HostBytesPerPixel(destination.pixelType);
    const std::size_t hostRow = hostPixel * hostWidth;
    const std::size_t cameraRow = CameraBytesPerPixel(image.format) * std::size_t{image.width};
    const std::size_t cameraBytes = cameraRow * image.height;
    const std::size_t cameraRead = CameraBytesPerPixel(image.format) * covered.width;
    const std::size_t uncovered = (destination.height - covered.height) * hostWidth;
    const std::size_t rowsAhead = form.prefetchRows;
    const auto writeRow = [&](std::size_t y, Ahead ahead) {
        uint8_t* out = destination.bytes + (destination.height - 1 - y) * hostRow;
        row(image.bytes + y * cameraRow, out, covered.width, ahead);
        if (covered.width < hostWidth) {
            fill(out + hostPixel * covered.width, hostWidth - covered.width, ahead.out);
        }
    };
    if (form.order == RowOrder::kHostRows) {
        fill(destination.bytes, uncovered, 0);
        for (std::size_t y = covered.height; y-- > 0;) {
            Ahead ahead;
            if (rowsAhead != 0 && y >= rowsAhead) {
                ahead.in = -static_cast<std::ptrdiff_t>(rowsAhead * cameraRow);
            }
            writeRow(y, ahead);
        }
    } else {
        const std::size_t hostRowsAhead = form.stores == Stores::kCached ? rowsAhead : 0;
        const std::size_t cameraAhead = static_cast<std::size_t>(kernels.fetchIn);
        for (std::size_t y = 0; y < covered.height; ++y) {
            Ahead ahead;
            if (hostRowsAhead != 0 && y + hostRowsAhead < covered.height) {
                ahead.out = -static_cast<std::ptrdiff_t>(hostRowsAhead * hostRow);
            }
            if (cameraAhead != 0 && y * cameraRow + cameraRead + cameraAhead <= cameraBytes) {
                ahead.in = static_cast<std::ptrdiff_t>(cameraAhead);
            }
            writeRow(y, ahead);
        }
        fill(destination.bytes, uncovered, 0);
    }
}

// Top row first: both images lie in the same order, and every form goes
// through both in memory order (the row order of the form means nothing
// here, and the processor's own prefetching follows both), camera row y into
// host row y with its black end, then the rows below the picture as one
// block. Where neither image has anything between its rows (the host exactly
// as wide as the camera, as interface 11 makes it) the rows are one run, a
// single call of the kernel. The kernels that want the camera bytes fetched
// ahead get them wherever those lie inside the image.
void PlaceTopFirst(const RowKernels& kernels, const WriteForm& form, const CameraImage& image,
    const HostImage& destination, Covered covered)
{
    const std::size_t stores = StoresIndex(form.stores);
    const RowFunction row = kernels.row[stores];
    const FillFunction fill = kernels.fill[stores];
    const std::size_t hostWidth = destination.width;
    const std::size_t hostPixel = HostBytesPerPixel(destination.pixelType);
    const std::size_t hostRow = hostPixel * hostWidth;
    const std::size_t cameraPixel = CameraBytesPerPixel(image.format);
    const std::size_t cameraRow = cameraPixel * std::size_t{image.width};
    const std::size_t cameraBytes = cameraRow * image.height;
    const std::size_t cameraAhead = static_cast<std::size_t>(kernels.fetchIn);
    // A run of pixels from camera byte offset `from`, split where the camera
    // bytes fetched ahead would leave the image.
    const auto run = [&](std::size_t from, uint8_t* out, std::size_t pixels) {
        std::size_t fetched = 0;
        if (cameraAhead != 0 && from + cameraAhead < cameraBytes) {
            fetched = std::min(pixels, (cameraBytes - cameraAhead - from) / cameraPixel);
        }
        if (fetched != 0) {
            row(image.bytes + from, out, fetched,
                Ahead{0, static_cast<std::ptrdiff_t>(cameraAhead)});
        }
        row(image.bytes + from + cameraPixel * fetched, out + hostPixel * fetched, pixels - fetched,
            Ahead{});
    };
    if (covered.width == hostWidth && covered.width == image.width) {
        run(0, destination.bytes, covered.width * covered.height);
    } else {
        for (std::size_t y = 0; y < covered.height; ++y) {
            uint8_t* out = destination.bytes + y * hostRow;
            run(y * cameraRow, out, covered.width);
            fill(out + hostPixel * covered.width, hostWidth - covered.width, 0);
        }
    }
    fill(destination.bytes + covered.height * hostRow,
        (destination.height - covered.height) * hostWidth, 0);
}

// The store fence of a streaming form is here, on the copying thread before
// the copy returns: a release by which the caller then hands the buffer to
// another thread (interface 11's copier to the cook, under the copier's
// lock) need not order non-temporal stores by itself.
void Place(const RowKernels& kernels, const WriteForm& form, const CameraImage& image,
    const HostImage& destination, Covered covered)
{
    if (destination.rows == HostRows::TopFirst) {
        PlaceTopFirst(kernels, form, image, destination, covered);
    } else {
        PlaceBottomFirst(kernels, form, image, destination, covered);
    }
    if (form.stores == Stores::kStreaming) {
        StoreFence();
    }
}

} // namespace

std::vector<WriteForm> CopyForms(PixelLayout format)
{
    if (IsBayer8(format)) {
        return DemosaicForms();
    }
    std::vector<WriteForm> forms;
    for (const RowKernels& kernels : KernelsOf(format, kPixelTypeRGBA8)) {
        if (std::strcmp(kernels.isa, "plain") == 0) {
            forms.push_back({kernels.isa, Stores::kCached, 0});
            continue;
        }
        forms.push_back({kernels.isa, Stores::kCached, 0});
        for (const uint32_t rows : {1U, kPrefetchRows, 4U}) {
            forms.push_back({kernels.isa, Stores::kCached, rows});
        }
        forms.push_back({kernels.isa, Stores::kCached, 0, RowOrder::kHostRows});
        forms.push_back({kernels.isa, Stores::kCached, kPrefetchRows, RowOrder::kHostRows});
        forms.push_back({kernels.isa, Stores::kStreaming, 0});
    }
    return forms;
}

WriteForm ChosenCopyForm(PixelLayout format, std::size_t hostBytes, HostUse use)
{
    if (IsBayer8(format)) {
        return ChosenDemosaicForm(hostBytes);
    }
    const std::vector<RowKernels>& kernels = KernelsOf(format, kPixelTypeRGBA8);
    if (kernels.empty()) {
        return {"plain", Stores::kCached, 0};
    }
    const char* isa = kernels.back().isa;
    if (std::strcmp(isa, "plain") == 0) {
        return {isa, Stores::kCached, 0};
    }
    if (use == HostUse::kHandedOver || hostBytes >= kStreamingBytes) {
        return {isa, Stores::kStreaming, 0};
    }
    return {isa, Stores::kCached, kPrefetchRows};
}

void CopyToHostAs(const WriteForm& form, const CameraImage& image, const HostImage& destination)
{
    if (IsBayer8(image.format)
        && (destination.pixelType == kPixelTypeRGBA8 || destination.pixelType == kPixelTypeBGRA8)) {
        DemosaicToHostAs(form, image, destination);
        return;
    }
    const std::size_t bytes = std::size_t{destination.width} * destination.height
        * HostBytesPerPixel(destination.pixelType);
    if (bytes == 0) {
        return;
    }
    Covered covered{0, 0};
    const bool shown = Matches(image.format, destination.pixelType);
    if (shown) {
        covered.width = std::min(image.width, destination.width);
        covered.height = covered.width == 0 ? 0 : std::min(image.height, destination.height);
    }
    const PixelLayout layout = shown ? image.format : NativeLayoutOf(destination.pixelType);
    Place(KernelsNamed(KernelsOf(layout, destination.pixelType), form.isa), form, image,
        destination, covered);
}

void CopyToHost(const CameraImage& image, const HostImage& destination)
{
    const std::size_t bytes = std::size_t{destination.width} * destination.height
        * HostBytesPerPixel(destination.pixelType);
    CopyToHostAs(ChosenCopyForm(image.format, bytes, destination.use), image, destination);
}

} // namespace kestrik
