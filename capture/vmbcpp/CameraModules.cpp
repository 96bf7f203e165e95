#include "CameraModules.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "CameraFeatures.h"
#include "CaptureSession.h"

namespace kestrik {

namespace {

inline constexpr char kFeatureDeviceTimestampFrequency[] = "DeviceTimestampFrequency";
inline constexpr char kFeatureAnnounceMinimum[] = "StreamAnnounceBufferMinimum";

// The camera's first stream, the one its capture calls use; null when it
// has none (or is not open).
vmb::StreamPtr FirstStream(vmb::Camera& camera)
{
    vmb::StreamPtrVector streams;
    if (camera.GetStreams(streams) != VmbErrorSuccess || streams.empty()) {
        return vmb::StreamPtr();
    }
    return streams.front();
}

CameraModule Held(const vmb::StreamPtr& stream)
{
    if (SP_ISNULL(stream)) {
        return CameraModule{};
    }
    // The stream object outlives the module pointer as long as this copy.
    return CameraModule{
        SP_ACCESS(stream), std::shared_ptr<const void>(nullptr, [stream](const void*) {})};
}

} // namespace

CameraModule StreamModule(vmb::Camera& camera) { return Held(FirstStream(camera)); }

CameraModule BandwidthModule(vmb::Camera& camera, const char* name)
{
    if (HasFeature(camera, name)) {
        return CameraModule{&camera, nullptr};
    }
    CameraModule stream = Held(FirstStream(camera));
    if (stream.module != nullptr && HasFeature(*stream.module, name)) {
        return stream;
    }
    return CameraModule{&camera, nullptr};
}

vmb::FeaturePtr FindModuleFeature(vmb::Camera& camera, const char* name)
{
    vmb::FeaturePtr feature = FindFeature(camera, name);
    if (!SP_ISNULL(feature)) {
        return feature;
    }
    const vmb::StreamPtr stream = FirstStream(camera);
    if (!SP_ISNULL(stream)) {
        // The stream outlives the feature, which it owns: the camera holds
        // its streams while it is open.
        feature = FindFeature(*SP_ACCESS(stream), name);
        if (!SP_ISNULL(feature)) {
            return feature;
        }
    }
    vmb::LocalDevicePtr local;
    if (camera.GetLocalDevice(local) == VmbErrorSuccess && !SP_ISNULL(local)) {
        feature = FindFeature(*SP_ACCESS(local), name);
    }
    return feature;
}

uint64_t TickFrequency(vmb::Camera& camera)
{
    vmb::LocalDevicePtr local;
    if (camera.GetLocalDevice(local) == VmbErrorSuccess && !SP_ISNULL(local)) {
        const std::optional<int64_t> rate
            = ReadInteger(*SP_ACCESS(local), kFeatureDeviceTimestampFrequency);
        if (rate && *rate > 0) {
            return static_cast<uint64_t>(*rate);
        }
    }
    const std::optional<int64_t> ticks = ReadInteger(camera, kFeatureTickFrequency);
    return ticks && *ticks > 0 ? static_cast<uint64_t>(*ticks) : 0;
}

int FramesAnnounced(vmb::Camera& camera, int asked)
{
    const vmb::StreamPtr stream = FirstStream(camera);
    if (SP_ISNULL(stream)) {
        return asked;
    }
    const std::optional<int64_t> minimum = ReadInteger(*SP_ACCESS(stream), kFeatureAnnounceMinimum);
    if (!minimum || *minimum <= asked) {
        return asked;
    }
    // A minimum beyond any sane count is taken as it is, but bounded so that
    // the observer's storage for it stays small.
    return static_cast<int>(std::min<int64_t>(*minimum, 1024));
}

} // namespace kestrik
