// The copy into the host buffer (rows reversed, cut and padded) for both
// formats, each beside memcpy of the host buffer's bytes into the same
// buffer from the same source, and beside libyuv's RGB24ToARGB doing the same
// rows; and each form of the RGB to RGBA expansion beside memcpy of its
// output bytes. Each from warm and from cold caches.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "CacheState.h"
#include "PixelCopy.h"
#include "SideBySide.h"

#ifdef KESTRIK_BENCH_LIBYUV
#include <libyuv/convert_argb.h>
#endif

namespace {

using kestrik::bench::Caches;
using kestrik::bench::CacheState;
using kestrik::bench::Region;
using kestrik::bench::SideBySide;

constexpr Caches kCaches[] = {Caches::kWarm, Caches::kCold};

// Page-aligned bytes, every page touched, as a host would hand them over.
class Buffer {
public:
    explicit Buffer(std::size_t size)
        : storage_(size + kPage)
        , bytes_(storage_.data()
              + (kPage - reinterpret_cast<std::uintptr_t>(storage_.data()) % kPage) % kPage)
        , size_(size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            bytes_[i] = static_cast<uint8_t>(i * 7 + i / 4096);
        }
    }
    uint8_t* bytes() { return bytes_; }
    std::size_t size() const { return size_; }
    Region region() { return {bytes_, size_}; }

private:
    static constexpr std::size_t kPage = 4096;
    std::vector<uint8_t> storage_;
    uint8_t* bytes_;
    std::size_t size_;
};

struct Size {
    uint32_t width;
    uint32_t height;
};

struct CopyCase {
    Size host;
    Size camera;
};

// The requested size, exact, cut and padded, and a host large enough for
// streaming stores.
constexpr CopyCase kCopyCases[] = {
    {{1280, 1024}, {1280, 1024}},
    {{1280, 1024}, {1936, 1216}},
    {{1280, 1024}, {640, 480}},
    {{2560, 2048}, {1936, 1216}},
};

std::string SizeName(Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// One source large enough for both sides: the camera image for the copy, the
// host buffer's bytes for memcpy.
struct CopyRig {
    CopyRig(kestrik::PixelLayout format, Size host, Size camera)
        : hostBytes(std::size_t{host.width} * host.height * (format == kestrik::PixelLayout::Rgb8 ? 4 : 1))
        , source(std::max(hostBytes,
              std::size_t{camera.width} * camera.height * (format == kestrik::PixelLayout::Rgb8 ? 3 : 1)))
        , destination(hostBytes)
        , image{source.bytes(), camera.width, camera.height, format}
        , hostImage{destination.bytes(), host.width, host.height,
              format == kestrik::PixelLayout::Rgb8 ? kestrik::kPixelTypeRGBA8 : kestrik::kPixelTypeR8}
    { }

    std::size_t hostBytes;
    Buffer source;
    Buffer destination;
    kestrik::CameraImage image;
    kestrik::HostImage hostImage;
};

void CopyAgainstMemcpy(
    benchmark::State& state, kestrik::PixelLayout format, CopyCase copyCase, Caches caches)
{
    CopyRig rig(format, copyCase.host, copyCase.camera);
    CacheState cacheState(caches, rig.source.region(), rig.destination.region());
    SideBySide(
        state, cacheState,
        [&] {
            kestrik::CopyToHost(rig.image, rig.hostImage);
            benchmark::DoNotOptimize(rig.destination.bytes());
        },
        [&] {
            std::memcpy(rig.destination.bytes(), rig.source.bytes(), rig.hostBytes);
            benchmark::DoNotOptimize(rig.destination.bytes());
        });
}

#ifdef KESTRIK_BENCH_LIBYUV
// libyuv's RGB24ToARGB inserts an opaque byte after every three, the same
// byte transformation (libyuv names the orders by little-endian words); a
// negative height writes the rows bottom up, as the copy does.
void CopyAgainstLibyuv(benchmark::State& state, Caches caches)
{
    constexpr Size kSize{1280, 1024};
    CopyRig rig(kestrik::PixelLayout::Rgb8, kSize, kSize);
    const int width = static_cast<int>(kSize.width);
    const int height = static_cast<int>(kSize.height);
    CacheState cacheState(caches, rig.source.region(), rig.destination.region());
    SideBySide(
        state, cacheState,
        [&] {
            kestrik::CopyToHost(rig.image, rig.hostImage);
            benchmark::DoNotOptimize(rig.destination.bytes());
        },
        [&] {
            libyuv::RGB24ToARGB(
                rig.source.bytes(), 3 * width, rig.destination.bytes(), 4 * width, width, -height);
            benchmark::DoNotOptimize(rig.destination.bytes());
        });
}
#endif

// One 1280 x 1024 image expanded as one run of pixels.
void ExpansionAgainstMemcpy(benchmark::State& state, kestrik::ExpandFunction expand, Caches caches)
{
    constexpr std::size_t kPixels = std::size_t{1280} * 1024;
    Buffer source(4 * kPixels);
    Buffer destination(4 * kPixels);
    CacheState cacheState(caches, source.region(), destination.region());
    SideBySide(
        state, cacheState,
        [&] {
            expand(source.bytes(), destination.bytes(), kPixels);
            benchmark::DoNotOptimize(destination.bytes());
        },
        [&] {
            std::memcpy(destination.bytes(), source.bytes(), 4 * kPixels);
            benchmark::DoNotOptimize(destination.bytes());
        });
}

// A fixed count of pairs a repetition: the medians need no more, and with
// the flushing between calls the search for an iteration count would take
// longer than the runs.
constexpr benchmark::IterationCount kPairs = 100;

benchmark::internal::Benchmark* SideBySideSettings(
    benchmark::internal::Benchmark* benchmark, benchmark::IterationCount pairs = kPairs)
{
    return benchmark->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(pairs);
}

const bool kRegistered = [] {
    for (const Caches caches : kCaches) {
        const std::string cachesName = kestrik::bench::CachesName(caches);
        for (const kestrik::PixelLayout format : {kestrik::PixelLayout::Rgb8, kestrik::PixelLayout::Mono8}) {
            for (const CopyCase& copyCase : kCopyCases) {
                const std::string name = std::string("CopyToHost/")
                    + (format == kestrik::PixelLayout::Rgb8 ? "RGB8" : "Mono8") + "/host"
                    + SizeName(copyCase.host) + "/camera" + SizeName(copyCase.camera) + "/"
                    + cachesName + "/vs_memcpy";
                SideBySideSettings(benchmark::RegisterBenchmark(
                    name.c_str(), CopyAgainstMemcpy, format, copyCase, caches));
            }
        }
#ifdef KESTRIK_BENCH_LIBYUV
        SideBySideSettings(benchmark::RegisterBenchmark(
            ("CopyToHost/RGB8/host1280x1024/camera1280x1024/" + cachesName + "/vs_libyuv").c_str(),
            CopyAgainstLibyuv, caches));
#endif
        for (const kestrik::ExpansionPath& path : kestrik::ExpansionPaths()) {
            const std::string base = std::string("Expansion/") + path.name;
            SideBySideSettings(
                benchmark::RegisterBenchmark((base + "/" + cachesName + "/vs_memcpy").c_str(),
                    ExpansionAgainstMemcpy, path.expand, caches));
            if (path.expandStreaming != path.expand) {
                SideBySideSettings(benchmark::RegisterBenchmark(
                    (base + "_streaming/" + cachesName + "/vs_memcpy").c_str(),
                    ExpansionAgainstMemcpy, path.expandStreaming, caches));
            }
        }
    }
    return true;
}();

} // namespace
