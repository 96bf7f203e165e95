// What the operators of both host interfaces share: one node's capture, the
// turn of its parameters into capture at each cook, its info channels and
// info table, its parameters' declaration and its pulses. Each interface's
// Kestrik_TOP holds one and adds how the frames reach the host.
//
// Lifetime: construction joins the process's users of the camera API (the
// first starts it) and starts capture; destruction stops capture and leaves
// (the last shuts the API down).
//
// Thread context: every operation may be called from any host thread, at
// the same time as the others; none lets an exception out.

#ifndef KESTRIK_PLUGIN_CAMERANODE_H
#define KESTRIK_PLUGIN_CAMERANODE_H

#include <cstdint>
#include <memory>

#include "CaptureSession.h"
#include "FrameSignal.h"
#include "HostInterface.h"
#include "RateMeter.h"
#include "ResetTiming.h"

namespace kestrik {

class CameraNode {
public:
    // timing is borrowed for the node's life. signal, when set, is
    // notified each time the capture keeps a frame for the host.
    explicit CameraNode(ResetTiming& timing, std::shared_ptr<FrameSignal> signal = nullptr);
    ~CameraNode();
    CameraNode(const CameraNode&) = delete;
    CameraNode& operator=(const CameraNode&) = delete;

    // Reads the parameters and follows them: starts and stops capture, and
    // writes what changed to the camera. True when capture runs afterwards
    // and no reset is under way, so that a frame may be shown.
    bool Follow(const hostapi::OP_Inputs& inputs) noexcept;

    // "frames_delivered", "frames_dropped" and "frames_incomplete" since
    // creation, the "frame_id" and "frame_time" (the camera's clock, in
    // seconds) of the frame shown last, "camera_fps" (complete frames a
    // second arriving, over the last second) and "frame_age_ms" (from the
    // shown frame's arrival to the moment it was written for the host), and
    // "frames_refused" (given back and refused by the camera API, each
    // queued again).
    int32_t InfoChannelCount() const;
    void InfoChannel(int32_t index, hostapi::OP_InfoCHOPChan& chan) noexcept;
    // First "status", the status line written last; then a row a setting
    // the camera reads back ("camera_id", "pixel_format",
    // "serial_number", "exposure_time", "gain", the region, "frame_rate",
    // the transport, "user_set", "settings_file", "trigger",
    // "white_balance"), each a name and a value; then one row per camera the
    // camera API lists, "camera:" and its ID, its serial number, model and
    // state; then one row per row of the table of features, "feature:" and
    // its name, and the value the camera reads back.
    void InfoTableSize(hostapi::OP_InfoDATSize& size) noexcept;
    void InfoTableEntries(
        int32_t index, int32_t nEntries, hostapi::OP_InfoDATEntries& entries) noexcept;

    // The host asks these at every cook; none calls the camera API.
    // The line of this node's problem that stands (see StatusLog), while it
    // stands; nothing otherwise.
    void Warning(hostapi::OP_String& warning) noexcept;
    // "No Vimba: " ("No Vimba X: " on Vimba X) and why, while the camera API
    // could not be started for this node; nothing otherwise.
    void Error(hostapi::OP_String& error) noexcept;
    // The node's last StatusLog::kKept status lines, oldest first, a line
    // each: how long ago it was written, and the line ("4.2 s ago: Camera
    // Found"); a line written several times in a row once, with the time of
    // the last and how often ("(12 times)"). Nothing before the first line.
    void Popup(hostapi::OP_String& popup) noexcept;

    // Declares every parameter (see Parameters.h).
    void SetupParameters(hostapi::OP_ParameterManager& manager) noexcept;
    // "Reset" starts the device reset and returns at once; "Softtrigger"
    // fires the camera's software trigger while it waits for one; every
    // other name is ignored.
    void Pulse(const char* name) noexcept;

    CaptureSession& Session() { return session; }
    const CaptureSession& Session() const { return session; }

private:
    CaptureSession session;
    RateMeter cameraRate; // complete frames a second arriving from the camera
};

} // namespace kestrik

#endif // KESTRIK_PLUGIN_CAMERANODE_H
