// The Bayer demosaic of a 1280 x 1024 frame into the host buffer: each form
// in a loop of its own and, when built with it, beside OpenCV's bilinear
// Bayer to RGBA conversion of the same frame into the same buffer, the two
// timed alternately from warm and from cold caches. (Beside memcpy of its
// output, alone and followed by the host's read, it is measured with the
// other copies, in kestrik_bench.)
//
// Run with interleaved repetitions and medians:
//   kestrik_demosaic_bench --benchmark_enable_random_interleaving=true
//       --benchmark_repetitions=15 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Buffer.h"
#include "CacheState.h"
#include "Demosaic.h"
#include "SideBySide.h"

#ifdef KESTRIK_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 1024;
constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;

// One frame, one host buffer and one memcpy source, shared by every
// benchmark and written through before any timing.
struct Buffers {
    Buffers()
        : frame(kPixels)
        , source(kPixels * 4)
        , host(kPixels * 4)
    {
        uint32_t state = 2463534242U;
        for (uint8_t& b : frame) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            b = static_cast<uint8_t>(state >> 24);
        }
        for (std::size_t i = 0; i < source.size(); ++i) {
            source[i] = static_cast<uint8_t>(i * 7);
        }
        std::memset(host.data(), 1, host.size());
    }

    std::vector<uint8_t> frame;
    std::vector<uint8_t> source;
    std::vector<uint8_t> host;
};

Buffers& Shared()
{
    static Buffers buffers;
    return buffers;
}

struct LayoutCase {
    const char* name;
    kestrik::PixelLayout format;
};

const LayoutCase kLayouts[] = {
    {"BayerGR8", kestrik::PixelLayout::BayerGR8},
    {"BayerRG8", kestrik::PixelLayout::BayerRG8},
    {"BayerGB8", kestrik::PixelLayout::BayerGB8},
    {"BayerBG8", kestrik::PixelLayout::BayerBG8},
};

void SetOutputBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 4));
}

// The reference: copying the output's bytes into the same host buffer.
void BM_MemcpyOutputBytes(benchmark::State& state)
{
    Buffers& buffers = Shared();
    for (auto _ : state) {
        std::memcpy(buffers.host.data(), buffers.source.data(), buffers.host.size());
        benchmark::DoNotOptimize(buffers.host.data());
        benchmark::ClobberMemory();
    }
    SetOutputBytes(state);
}
BENCHMARK(BM_MemcpyOutputBytes);

// form: none for DemosaicToHost.
void BM_Demosaic(
    benchmark::State& state, std::optional<kestrik::WriteForm> form, kestrik::PixelLayout format)
{
    Buffers& buffers = Shared();
    const kestrik::CameraImage image{buffers.frame.data(), kWidth, kHeight, format};
    const kestrik::HostImage host{buffers.host.data(), kWidth, kHeight, kestrik::kPixelTypeRGBA8};
    for (auto _ : state) {
        if (form) {
            kestrik::DemosaicToHostAs(*form, image, host);
        } else {
            kestrik::DemosaicToHost(image, host);
        }
        benchmark::DoNotOptimize(buffers.host.data());
        benchmark::ClobberMemory();
    }
    SetOutputBytes(state);
}

#ifdef KESTRIK_BENCH_OPENCV

// OpenCV names a Bayer pattern by the second and third pixels of its second
// row, so the PFNC name with the first row's first two pixels maps to
// another one; Register checks each pairing on a small image.
int OpenCvCode(kestrik::PixelLayout format)
{
    switch (format) {
    case kestrik::PixelLayout::BayerGR8:
        return cv::COLOR_BayerGB2RGBA;
    case kestrik::PixelLayout::BayerRG8:
        return cv::COLOR_BayerBG2RGBA;
    case kestrik::PixelLayout::BayerGB8:
        return cv::COLOR_BayerGR2RGBA;
    case kestrik::PixelLayout::BayerBG8:
        return cv::COLOR_BayerRG2RGBA;
    default:
        return -1;
    }
}

// Pixels, away from the image's edges (OpenCV's own border rule differs),
// where OpenCV's picture and the host buffer differ in any channel.
std::size_t InteriorDifferences(
    const uint8_t* host, const cv::Mat& openCv, uint32_t width, uint32_t height)
{
    std::size_t differences = 0;
    for (uint32_t y = 1; y + 1 < height; ++y) {
        const uint8_t* ours = host + std::size_t{height - 1 - y} * width * 4;
        const uint8_t* theirs = openCv.ptr<uint8_t>(static_cast<int>(y));
        for (uint32_t x = 1; x + 1 < width; ++x) {
            differences += std::memcmp(ours + 4 * x, theirs + 4 * x, 4) != 0;
        }
    }
    return differences;
}

// threads: 1 for one thread like the plug-in's cook; 0 for OpenCV's default.
void BM_OpenCvBayerToRgba(
    benchmark::State& state, kestrik::PixelLayout format, int threads, std::size_t differences)
{
    Buffers& buffers = Shared();
    const int previousThreads = cv::getNumThreads();
    if (threads > 0) {
        cv::setNumThreads(threads);
    }
    const cv::Mat source(kHeight, kWidth, CV_8UC1, buffers.frame.data());
    cv::Mat destination(kHeight, kWidth, CV_8UC4, buffers.host.data());
    const int code = OpenCvCode(format);
    for (auto _ : state) {
        cv::cvtColor(source, destination, code);
        benchmark::DoNotOptimize(buffers.host.data());
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(previousThreads);
    if (destination.data != buffers.host.data()) {
        state.SkipWithError("OpenCV wrote into a buffer of its own");
    }
    SetOutputBytes(state);
    // Interior pixels of the frame where OpenCV's picture differs from ours.
    state.counters["interiorDiffs"] = static_cast<double>(differences);
}

// Checks the PFNC to OpenCV pairing on a 16 x 12 frame: every site's raw
// byte in its own channel in OpenCV's output, and the interior the same as
// ours. Returns what is wrong, or nothing.
std::string CheckOpenCvPairing(kestrik::PixelLayout format)
{
    constexpr uint32_t w = 16;
    constexpr uint32_t h = 12;
    std::vector<uint8_t> frame(Shared().frame.begin(), Shared().frame.begin() + w * h);
    std::vector<uint8_t> ours(w * h * 4);
    kestrik::DemosaicToHostAs(kestrik::DemosaicForms().front(), {frame.data(), w, h, format},
        {ours.data(), w, h, kestrik::kPixelTypeRGBA8});
    cv::Mat theirs;
    cv::cvtColor(cv::Mat(h, w, CV_8UC1, frame.data()), theirs, OpenCvCode(format));
    for (uint32_t y = 1; y + 1 < h; ++y) {
        for (uint32_t x = 1; x + 1 < w; ++x) {
            // Our output at a site is the raw byte in one channel; OpenCV's
            // must hold it in the same one (away from the edges, where
            // OpenCV has a rule of its own).
            const uint8_t raw = frame[y * w + x];
            const uint8_t* mine = &ours[(std::size_t{h - 1 - y} * w + x) * 4];
            const uint8_t* other = theirs.ptr<uint8_t>(static_cast<int>(y)) + 4 * x;
            bool same = false;
            for (int c = 0; c < 3; ++c) {
                same = same || (mine[c] == raw && other[c] == raw);
            }
            if (!same) {
                return "raw byte not kept in its channel";
            }
        }
    }
    if (InteriorDifferences(ours.data(), theirs, w, h) != 0) {
        return "interior differs from OpenCV's bilinear";
    }
    return {};
}

// The same comparison on the whole benchmark frame, made once.
std::size_t WholeFrameInteriorDifferences(kestrik::PixelLayout format)
{
    const Buffers& buffers = Shared();
    std::vector<uint8_t> ours(kPixels * 4);
    kestrik::DemosaicToHost({buffers.frame.data(), kWidth, kHeight, format},
        {ours.data(), kWidth, kHeight, kestrik::kPixelTypeRGBA8});
    cv::Mat theirs;
    cv::cvtColor(cv::Mat(kHeight, kWidth, CV_8UC1, const_cast<uint8_t*>(buffers.frame.data())),
        theirs, OpenCvCode(format));
    return InteriorDifferences(ours.data(), theirs, kWidth, kHeight);
}

// DemosaicToHost beside OpenCV on one thread, alternately, on page-aligned
// buffers of their own, from warm or cold caches.
void DemosaicAgainstOpenCv(
    benchmark::State& state, kestrik::PixelLayout format, kestrik::bench::Caches caches)
{
    kestrik::bench::Buffer frame(kPixels);
    std::memcpy(frame.bytes(), Shared().frame.data(), kPixels);
    kestrik::bench::Buffer host(kPixels * 4);
    kestrik::bench::CacheState cacheState(caches, {frame.region(), host.region()});
    const int previousThreads = cv::getNumThreads();
    cv::setNumThreads(1);
    const cv::Mat source(kHeight, kWidth, CV_8UC1, frame.bytes());
    cv::Mat destination(kHeight, kWidth, CV_8UC4, host.bytes());
    const int code = OpenCvCode(format);
    const kestrik::CameraImage image{frame.bytes(), kWidth, kHeight, format};
    const kestrik::HostImage hostImage{host.bytes(), kWidth, kHeight, kestrik::kPixelTypeRGBA8};
    kestrik::bench::SideBySide(
        state, cacheState,
        [&] {
            kestrik::DemosaicToHost(image, hostImage);
            benchmark::DoNotOptimize(host.bytes());
        },
        [&] {
            cv::cvtColor(source, destination, code);
            benchmark::DoNotOptimize(host.bytes());
        });
    cv::setNumThreads(previousThreads);
    if (destination.data != host.bytes()) {
        state.SkipWithError("OpenCV wrote into a buffer of its own");
    }
}

#endif // KESTRIK_BENCH_OPENCV

bool Register()
{
    for (const kestrik::WriteForm& form : kestrik::DemosaicForms()) {
        benchmark::RegisterBenchmark(
            (std::string("BM_Demosaic/") + kestrik::NameOf(form) + "/BayerRG8").c_str(),
            BM_Demosaic, form, kestrik::PixelLayout::BayerRG8);
    }
    for (const LayoutCase& layout : kLayouts) {
        benchmark::RegisterBenchmark((std::string("BM_DemosaicToHost/") + layout.name).c_str(),
            BM_Demosaic, std::nullopt, layout.format);
    }
#ifdef KESTRIK_BENCH_OPENCV
    for (const LayoutCase& layout : kLayouts) {
        const std::string problem = CheckOpenCvPairing(layout.format);
        const std::string name = std::string("BM_OpenCvBayerToRgba/") + layout.name;
        if (!problem.empty()) {
            benchmark::RegisterBenchmark(name.c_str(), [problem](benchmark::State& state) {
                for (auto _ : state) {
                }
                state.SkipWithError(problem.c_str());
            });
            continue;
        }
        const std::size_t differences = WholeFrameInteriorDifferences(layout.format);
        for (const kestrik::bench::Caches caches :
            {kestrik::bench::Caches::kWarm, kestrik::bench::Caches::kCold}) {
            benchmark::RegisterBenchmark(
                (std::string("DemosaicToHost/") + layout.name + "/"
                    + kestrik::bench::CachesName(caches) + "/vs_opencv_one_thread")
                    .c_str(),
                DemosaicAgainstOpenCv, layout.format, caches)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(100);
        }
        benchmark::RegisterBenchmark(
            (name + "/threads:1").c_str(), BM_OpenCvBayerToRgba, layout.format, 1, differences);
        if (layout.format == kestrik::PixelLayout::BayerRG8) {
            benchmark::RegisterBenchmark((name + "/threads:default").c_str(), BM_OpenCvBayerToRgba,
                layout.format, 0, differences);
        }
    }
#endif
    return true;
}

[[maybe_unused]] const bool registered = Register();

} // namespace
