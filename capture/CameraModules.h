// Where an open camera's features live. Vimba gives every feature on the
// camera. Vimba X splits them into modules, each a feature container: the
// camera (the remote device), its streams (packet size, buffer alignment
// and minimum) and its local device (transport features, the time stamp
// clock's rate), the last two only while the camera is open. Defined once
// per camera API (vimbacpp/, vmbcpp/).
//
// Thread context: the holder of the camera (the session, under its lock).

#ifndef KESTRIK_CAPTURE_CAMERAMODULES_H
#define KESTRIK_CAPTURE_CAMERAMODULES_H

#include <cstdint>
#include <memory>

#include "CameraApi.h"

namespace kestrik {

// A module of an open camera, kept alive while this lives; module is null
// when there is none.
struct CameraModule {
    vmb::FeatureContainer* module = nullptr;
    std::shared_ptr<const void> keep;
};

// The module that holds the stream's features ("GVSPAdjustPacketSize",
// "GVSPPacketSize"): the camera on Vimba, its first stream on Vimba X.
CameraModule StreamModule(vmb::Camera& camera);

// The module that holds a feature of the link's bandwidth by this name
// ("StreamBytesPerSecond", "DeviceLinkThroughputLimit"): the camera on
// Vimba. On Vimba X, where the feature lives is not established: the camera
// where it has it, else its first stream where that has it; the camera
// where neither has it.
CameraModule BandwidthModule(vmb::Camera& camera, const char* name);

// A feature the table of features names, of whichever module has it: the
// camera's on Vimba; on Vimba X the camera's, else its first stream's, else
// its local device's. Null when none has it.
vmb::FeaturePtr FindModuleFeature(vmb::Camera& camera, const char* name);

// The rate of the camera's time stamp clock in Hz, or 0 where the time
// stamps count nanoseconds: "GevTimestampTickFrequency" of the camera on
// Vimba; on Vimba X "DeviceTimestampFrequency" of the local device, else the
// camera's "GevTimestampTickFrequency".
uint64_t TickFrequency(vmb::Camera& camera);

// How many frames a continuous acquisition asked for `asked` announces:
// `asked` on Vimba; on Vimba X at least the first stream's
// "StreamAnnounceBufferMinimum", to which the API raises the count.
int FramesAnnounced(vmb::Camera& camera, int asked);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_CAMERAMODULES_H
