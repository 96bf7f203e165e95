/*
 * On Vimba the camera object itself carries the stream and bandwidth features, so each lookup goes
 * to it and no module needs keeping alive.
 */
#include "CameraModules.h"

#include <optional>

#include "CameraFeatures.h"
#include "CaptureSession.h"

namespace kestrik {

CameraModule StreamModule(vmb::Camera& camera) { return CameraModule{&camera, nullptr}; }

CameraModule BandwidthModule(vmb::Camera& camera, const char*)
{
    return CameraModule{&camera, nullptr};
}

vmb::FeaturePtr FindModuleFeature(vmb::Camera& camera, const char* name)
{
    return FindFeature(camera, name);
}

uint64_t TickFrequency(vmb::Camera& camera)
{
    const std::optional<int64_t> ticks = ReadInteger(camera, kFeatureTickFrequency);
    // 0 stands for no usable frequency: missing, zero or negative.
    return ticks && *ticks > 0 ? static_cast<uint64_t>(*ticks) : 0;
}

int FramesAnnounced(vmb::Camera&, int asked) { return asked; }

} // namespace kestrik
