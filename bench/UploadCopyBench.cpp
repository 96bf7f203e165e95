// Interface 11's copies: the host buffer exactly the camera image's size, its
// first row the top of the picture, so that both images are gone through in
// memory order. Each beside memcpy of the same bytes on the same buffers, from
// cold caches (both buffers evicted before every call, as a frame that
// arrived a while ago and a host buffer not touched since its last upload)
// and, for comparison, warm ones:
// - "Mono8": one byte a pixel as it is; memcpy of the image's w * h bytes.
// - "Mono12": two bytes a pixel, shifted up by 4; memcpy of its 2 * w * h.
// - "RGB8" to BGRA: three bytes a pixel read, four written; memcpy of the
//   destination's 4 * w * h bytes (from a source of as many), the bytes the
//   host is handed: the copy reads a quarter less than memcpy does and
//   writes as much. And beside libyuv's RAWToARGB (when its development
//   files are there), the same byte transformation: libyuv's "RAW" is R, G,
//   B in memory, its "ARGB" a little-endian word, B, G, R, A in memory.
// CopyToHost as interface 11's copier calls it: from cold caches into a
// buffer fresh from the host (streaming stores at every size), from warm ones
// into a buffer it kept from its own earlier copy (through the caches below
// 8 MiB); and the forms compared for that choice (the fastest instruction set
// through the caches and with streaming stores).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Buffer.h"
#include "CacheState.h"
#include "PixelCopy.h"
#include "SideBySide.h"

#ifdef KESTRIK_BENCH_LIBYUV
#include <libyuv/convert_argb.h>
#endif

namespace {

using kestrik::HostRows;
using kestrik::PixelLayout;
using kestrik::Stores;
using kestrik::WriteForm;
using kestrik::bench::Buffer;
using kestrik::bench::Caches;
using kestrik::bench::CacheState;
using kestrik::bench::SideBySide;

struct Size {
    uint32_t width;
    uint32_t height;
};

// The output size interface 10 asks for, and a large sensor's full frame.
constexpr Size kSizes[] = {{1280, 1024}, {5120, 5120}};

struct FormatCase {
    const char* name;
    PixelLayout format;
    int32_t pixelType;
};

constexpr FormatCase kFormats[] = {
    {"Mono8", PixelLayout::Mono8, kestrik::kPixelTypeR8},
    {"Mono12", PixelLayout::Mono12, kestrik::kPixelTypeR16},
    {"RGB8_to_BGRA", PixelLayout::Rgb8, kestrik::kPixelTypeBGRA8},
};

// The reference a copy is paired with.
enum class Reference {
    kMemcpy, // of the destination's bytes
    kLibyuv, // RAWToARGB of the same rows into the same buffer ("RGB8" to BGRA only)
};

// form: none for CopyToHost.
void UploadCopyAgainst(benchmark::State& state, FormatCase format, Size size,
    std::optional<WriteForm> form, Caches caches, Reference reference)
{
    const std::size_t pixels = std::size_t{size.width} * size.height;
    const std::size_t hostBytes = pixels * kestrik::HostBytesPerPixel(format.pixelType);
    const std::size_t cameraBytes = pixels * kestrik::CameraBytesPerPixel(format.format);
    Buffer source(std::max(hostBytes, cameraBytes));
    Buffer destination(hostBytes);
    const kestrik::CameraImage image{source.bytes(), size.width, size.height, format.format};
    const kestrik::HostImage host{destination.bytes(), size.width, size.height, format.pixelType,
        HostRows::TopFirst,
        caches == Caches::kCold ? kestrik::HostUse::kHandedOver : kestrik::HostUse::kKeptAfterCopy};
    CacheState cacheState(caches, {source.region(), destination.region()});
    SideBySide(
        state, cacheState,
        [&] {
            if (form) {
                kestrik::CopyToHostAs(*form, image, host);
            } else {
                kestrik::CopyToHost(image, host);
            }
            benchmark::DoNotOptimize(destination.bytes());
        },
        [&] {
#ifdef KESTRIK_BENCH_LIBYUV
            if (reference == Reference::kLibyuv) {
                const int width = static_cast<int>(size.width);
                libyuv::RAWToARGB(source.bytes(), 3 * width, destination.bytes(), 4 * width, width,
                    static_cast<int>(size.height));
                benchmark::DoNotOptimize(destination.bytes());
                return;
            }
#endif
            std::memcpy(destination.bytes(), source.bytes(), hostBytes);
            benchmark::DoNotOptimize(destination.bytes());
        });
    if (reference == Reference::kMemcpy) {
        state.counters["memcpy_bytes"] = static_cast<double>(hostBytes);
    }
}

// The forms compared: the fastest instruction set, through the caches (as
// CopyToHost fetches ahead for a buffer read right after the copy) and with
// streaming stores.
std::vector<WriteForm> ComparedForms(PixelLayout format)
{
    const WriteForm chosenSmall
        = kestrik::ChosenCopyForm(format, 0, kestrik::HostUse::kReadRightAfter);
    std::vector<WriteForm> compared;
    for (const WriteForm& form : kestrik::CopyForms(format)) {
        if (std::strcmp(form.isa, chosenSmall.isa) != 0
            || form.order != kestrik::RowOrder::kCameraRows) {
            continue;
        }
        if ((form.stores == Stores::kCached && form.prefetchRows == chosenSmall.prefetchRows)
            || form.stores == Stores::kStreaming) {
            compared.push_back(form);
        }
    }
    return compared;
}

const bool kRegistered = [] {
    for (const Caches caches : {Caches::kCold, Caches::kWarm}) {
        for (const FormatCase& format : kFormats) {
            for (const Size size : kSizes) {
                const bool large = size.width > 1280;
                const std::string base = std::string("UploadCopy/") + format.name + "/"
                    + std::to_string(size.width) + "x" + std::to_string(size.height) + "/";
                const std::string end = std::string("/") + kestrik::bench::CachesName(caches);
                std::vector<std::pair<std::string, Reference>> references
                    = {{"/vs_memcpy", Reference::kMemcpy}};
#ifdef KESTRIK_BENCH_LIBYUV
                if (format.format == PixelLayout::Rgb8) {
                    references.emplace_back("/vs_libyuv", Reference::kLibyuv);
                }
#endif
                std::vector<std::pair<std::string, std::optional<WriteForm>>> runs
                    = {{"CopyToHost", std::nullopt}};
                for (const WriteForm& form : ComparedForms(format.format)) {
                    runs.emplace_back(kestrik::NameOf(form), form);
                }
                for (const auto& [name, form] : runs) {
                    for (const auto& [referenceName, reference] : references) {
                        benchmark::RegisterBenchmark((base + name + end + referenceName).c_str(),
                            UploadCopyAgainst, format, size, form, caches, reference)
                            ->UseManualTime()
                            ->Unit(benchmark::kMicrosecond)
                            ->Iterations(large ? 30 : 100);
                    }
                }
            }
        }
    }
    return true;
}();

} // namespace
