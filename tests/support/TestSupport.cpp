#include "TestSupport.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace kestrik::test {

StatusCapture::StatusCapture()
    : previous_(std::cout.rdbuf(stream_.rdbuf()))
{ }

StatusCapture::~StatusCapture() { std::cout.rdbuf(previous_); }

Lines StatusCapture::take()
{
    const std::string all = stream_.str();
    Lines result;
    std::size_t start = consumed_;
    for (std::size_t end = all.find('\n', start); end != std::string::npos;
         end = all.find('\n', start)) {
        result.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    consumed_ = start;
    return result;
}

ResetTiming::TimePoint FastResetTiming::Now()
{
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += std::chrono::milliseconds(1);
    return now_;
}

void FastResetTiming::Wait(std::chrono::milliseconds duration)
{
    if (onWait) {
        onWait();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    waits.push_back(duration);
    now_ += duration;
    simulator().advanceClock(duration);
}

sim::CameraSpec steppedCamera(bool colour)
{
    sim::CameraSpec spec;
    spec.colour = colour ? sim::ColourName::Rgb8Packed : sim::ColourName::None;
    spec.frameRate = 0.0;
    return spec;
}

std::vector<uint8_t> expectedHostImage(uint64_t frameNumber, uint32_t width, uint32_t height,
    sim::PixelFormat format, int32_t pixelType, uint8_t fill)
{
    const std::size_t pixels = std::size_t{width} * height;
    std::vector<uint8_t> image(pixels * sim::bytesPerPixel(format));
    sim::Runtime::renderFrame(frameNumber, width, height, format, image.data());

    const std::size_t hostPixels = 1280 * 1024;
    const std::size_t copied = std::min(pixels, hostPixels);
    if (pixelType == 3) {
        std::vector<uint8_t> host(hostPixels, fill);
        std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(copied), host.begin());
        return host;
    }
    std::vector<uint8_t> host(hostPixels * 4, fill);
    for (std::size_t i = 0; i < copied; ++i) {
        host[4 * i] = image[3 * i];
        host[4 * i + 1] = image[3 * i + 1];
        host[4 * i + 2] = image[3 * i + 2];
        host[4 * i + 3] = 255;
    }
    return host;
}

uint32_t hostFrameNumber(const std::vector<uint8_t>& host, int32_t pixelType)
{
    // In RGBA the fourth camera byte (pixel 1's red) follows pixel 0's alpha.
    const uint8_t stamp[4] = {host[0], host[1], host[2], pixelType == 3 ? host[3] : host[4]};
    return sim::Runtime::frameNumberOf(stamp);
}

bool untouched(const std::vector<uint8_t>& buffer, uint8_t fill)
{
    // Every byte equals its successor and the first is fill.
    return buffer.empty()
        || (buffer[0] == fill
            && std::memcmp(buffer.data(), buffer.data() + 1, buffer.size() - 1) == 0);
}

} // namespace kestrik::test
