// The commands of a simulated device's acquisition and reset:
// "AcquisitionStart" and "AcquisitionStop" (which the start and stop of
// continuous acquisition run), and "DeviceReset" (unless hasDeviceReset is
// off). "DeviceReset"'s IsCommandDone depends on the handle that ran it, so
// the Feature answers it itself (see Feature.cpp).

#include "device/CameraImpl.h"
#include "device/Device.h"
#include "device/FeatureTable.h"

namespace kestrik::sim {

void addAcquisitionFeatures(FeatureTable& table, const CameraSpec& spec)
{
    table.add("AcquisitionStart", FeatureKind::Command).run = [](CommandContext& context) {
        const auto result = static_cast<VmbErrorType>(context.camera.device->spec.startResult);
        if (result == VmbErrorSuccess) {
            startAcquisition(context.state, context.camera.device);
        }
        return result;
    };
    table.add("AcquisitionStop", FeatureKind::Command).run = [](CommandContext& context) {
        stopAcquisition(context.state, *context.camera.device, context.lock);
        return VmbErrorSuccess;
    };
    if (spec.hasDeviceReset) {
        table.add("DeviceReset", FeatureKind::Command).run = [](CommandContext& context) {
            // The device reboots, and this handle with it.
            context.camera.commandRun = true;
            context.camera.pollsSinceRun = 0;
            context.left = resetDevice(context.state, context.camera.device, context.lock);
            return VmbErrorSuccess;
        };
    }
}

} // namespace kestrik::sim
