// The copy into the host buffer (rows reversed, cut and padded) for every
// kind of camera image, each beside memcpy of the host buffer's bytes into
// the same buffer from the same source, and beside libyuv's RGB24ToARGB doing
// the same rows; each form of each copy at the requested size, alone and
// followed by the host's read of the whole block (beside memcpy followed by
// the same read); and each form of the RGB to RGBA expansion in one run
// beside memcpy of its output bytes. Each from warm and from cold caches.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Buffer.h"
#include "CacheState.h"
#include "PixelCopy.h"
#include "RowCopy.h"
#include "SideBySide.h"

#ifdef KESTRIK_BENCH_LIBYUV
#include <libyuv/convert_argb.h>
#endif

namespace {

using kestrik::PixelLayout;
using kestrik::RowOrder;
using kestrik::Stores;
using kestrik::WriteForm;
using kestrik::bench::Buffer;
using kestrik::bench::Caches;
using kestrik::bench::CacheState;
using kestrik::bench::SideBySide;

constexpr Caches kCaches[] = {Caches::kWarm, Caches::kCold};

struct Size {
    uint32_t width;
    uint32_t height;
};

constexpr Size kRequested{1280, 1024};

struct CopyCase {
    Size host;
    Size camera;
};

// The requested size, exact, cut and padded, and a host large enough for
// streaming stores.
constexpr CopyCase kCopyCases[] = {
    {kRequested, kRequested},
    {kRequested, {1936, 1216}},
    {kRequested, {640, 480}},
    {{2560, 2048}, {1936, 1216}},
};

// The kinds of camera image: colour, grey in one byte, grey in two (12 bits,
// shifted by 4; the other depths differ only in the shift), Bayer.
struct FormatCase {
    const char* name;
    PixelLayout format;
};

constexpr FormatCase kFormats[] = {
    {"RGB8", PixelLayout::Rgb8},
    {"Mono8", PixelLayout::Mono8},
    {"Mono12", PixelLayout::Mono12},
    {"BayerRG8", PixelLayout::BayerRG8},
};

int32_t PixelTypeOf(PixelLayout format)
{
    switch (format) {
    case PixelLayout::Mono8:
        return kestrik::kPixelTypeR8;
    case PixelLayout::Mono10:
    case PixelLayout::Mono12:
    case PixelLayout::Mono14:
    case PixelLayout::Mono16:
        return kestrik::kPixelTypeR16;
    default:
        return kestrik::kPixelTypeRGBA8;
    }
}

std::string SizeName(Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// One source large enough for both sides: the camera image for the copy, the
// host buffer's bytes for memcpy; and the buffer the host's upload reads the
// host buffer into.
struct CopyRig {
    CopyRig(PixelLayout format, Size host, Size camera)
        : hostBytes(
            std::size_t{host.width} * host.height * kestrik::HostBytesPerPixel(PixelTypeOf(format)))
        , source(std::max(hostBytes,
              std::size_t{camera.width} * camera.height * kestrik::CameraBytesPerPixel(format)))
        , destination(hostBytes)
        , upload(hostBytes)
        , image{source.bytes(), camera.width, camera.height, format}
        , hostImage{destination.bytes(), host.width, host.height, PixelTypeOf(format)}
    { }

    void memcpyReference()
    {
        std::memcpy(destination.bytes(), source.bytes(), hostBytes);
        benchmark::DoNotOptimize(destination.bytes());
    }
    // The host's upload: one read of the whole block, in memory order.
    void hostRead()
    {
        std::memcpy(upload.bytes(), destination.bytes(), hostBytes);
        benchmark::DoNotOptimize(upload.bytes());
    }

    std::size_t hostBytes;
    Buffer source;
    Buffer destination;
    Buffer upload;
    kestrik::CameraImage image;
    kestrik::HostImage hostImage;
};

void CopyAgainstMemcpy(
    benchmark::State& state, PixelLayout format, CopyCase copyCase, Caches caches)
{
    CopyRig rig(format, copyCase.host, copyCase.camera);
    CacheState cacheState(caches, {rig.source.region(), rig.destination.region()});
    SideBySide(
        state, cacheState,
        [&] {
            kestrik::CopyToHost(rig.image, rig.hostImage);
            benchmark::DoNotOptimize(rig.destination.bytes());
        },
        [&] { rig.memcpyReference(); });
}

// A form of the copy; withRead: each side followed by the host's read of the
// whole block, the upload buffer flushed too when cold.
void FormAgainstMemcpy(benchmark::State& state, PixelLayout format, CopyCase copyCase,
    WriteForm form, Caches caches, bool withRead)
{
    CopyRig rig(format, copyCase.host, copyCase.camera);
    CacheState cacheState = withRead
        ? CacheState(caches, {rig.source.region(), rig.destination.region(), rig.upload.region()})
        : CacheState(caches, {rig.source.region(), rig.destination.region()});
    SideBySide(
        state, cacheState,
        [&] {
            kestrik::CopyToHostAs(form, rig.image, rig.hostImage);
            benchmark::DoNotOptimize(rig.destination.bytes());
            if (withRead) {
                rig.hostRead();
            }
        },
        [&] {
            rig.memcpyReference();
            if (withRead) {
                rig.hostRead();
            }
        });
}

#ifdef KESTRIK_BENCH_LIBYUV
// libyuv's RGB24ToARGB inserts an opaque byte after every three, the same
// byte transformation (libyuv names the orders by little-endian words); a
// negative height writes the rows bottom up, as the copy does.
void CopyAgainstLibyuv(benchmark::State& state, Caches caches)
{
    CopyRig rig(PixelLayout::Rgb8, kRequested, kRequested);
    const int width = static_cast<int>(kRequested.width);
    const int height = static_cast<int>(kRequested.height);
    CacheState cacheState(caches, {rig.source.region(), rig.destination.region()});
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
    CacheState cacheState(caches, {source.region(), destination.region()});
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

// Fewer at the large size, where a pair takes four times as long.
constexpr benchmark::IterationCount kLargePairs = 50;

benchmark::internal::Benchmark* SideBySideSettings(
    benchmark::internal::Benchmark* benchmark, benchmark::IterationCount pairs = kPairs)
{
    return benchmark->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(pairs);
}

// The forms compared: at the requested size, of the fastest instruction
// set, through the caches in both row orders with and without the fetch ahead
// CopyToHost uses, and streaming; and the next set's through the caches with
// that fetch. At the large size the two store kinds CopyToHost chooses
// between. (Other distances of the fetch ahead, the plain loops and slower
// sets are left to the tests.)
std::vector<WriteForm> ComparedForms(PixelLayout format, bool large)
{
    const std::vector<WriteForm> all = kestrik::CopyForms(format);
    const WriteForm chosen = kestrik::ChosenCopyForm(format, 0, kestrik::HostUse::kReadRightAfter);
    const char* fastest = all.back().isa;
    const char* next = nullptr;
    for (const WriteForm& form : all) {
        if (std::strcmp(form.isa, fastest) != 0 && std::strcmp(form.isa, "plain") != 0) {
            next = form.isa;
        }
    }
    std::vector<WriteForm> compared;
    for (const WriteForm& form : all) {
        const bool chosenFetch = form.prefetchRows == chosen.prefetchRows;
        const bool likeChosen
            = form.stores == Stores::kCached && chosenFetch && form.order == RowOrder::kCameraRows;
        const bool streaming = form.stores == Stores::kStreaming;
        if (std::strcmp(form.isa, fastest) == 0) {
            if (large ? likeChosen || streaming : chosenFetch || form.prefetchRows == 0) {
                compared.push_back(form);
            }
        } else if (!large && next != nullptr && std::strcmp(form.isa, next) == 0 && likeChosen) {
            compared.push_back(form);
        }
    }
    return compared;
}

const bool kRegistered = [] {
    for (const Caches caches : kCaches) {
        const std::string cachesName = kestrik::bench::CachesName(caches);
        for (const FormatCase& format : kFormats) {
            // CopyToHost, cutting and padding; its forms at the requested and
            // the large size below.
            for (const CopyCase& copyCase : {kCopyCases[1], kCopyCases[2]}) {
                const std::string name = std::string("CopyToHost/") + format.name + "/host"
                    + SizeName(copyCase.host) + "/camera" + SizeName(copyCase.camera) + "/"
                    + cachesName + "/vs_memcpy";
                SideBySideSettings(benchmark::RegisterBenchmark(
                    name.c_str(), CopyAgainstMemcpy, format.format, copyCase, caches));
            }
            for (const CopyCase& copyCase : {kCopyCases[0], kCopyCases[3]}) {
                const bool large = copyCase.host.width != kRequested.width;
                for (const WriteForm& form : ComparedForms(format.format, large)) {
                    // At the large size, only the figure the choice is made on.
                    const std::vector<bool> reads
                        = large ? std::vector<bool>{true} : std::vector<bool>{false, true};
                    for (const bool withRead : reads) {
                        const std::string name = std::string(withRead ? "EndToEnd/" : "CopyForm/")
                            + format.name + "/" + (large ? "host2560x2048/camera1936x1216/" : "")
                            + kestrik::NameOf(form) + "/" + cachesName
                            + (withRead ? "/vs_memcpy_then_read" : "/vs_memcpy");
                        SideBySideSettings(
                            benchmark::RegisterBenchmark(name.c_str(), FormAgainstMemcpy,
                                format.format, copyCase, form, caches, withRead),
                            large ? kLargePairs : kPairs);
                    }
                }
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
