// The texture operator: the live picture of a camera, in the host's CPU
// buffer. Which camera (by default the first listed that no other instance
// holds) and how it is set up follow the parameters that Parameters.h names
// and DeclareParameters declares: "Active" starts and stops capture, "Reset"
// resets the device, the others choose the camera, its setup, pixel format,
// region, exposure, timing, trigger and white balance.
//
// Lifetime: created by CreateTOPInstance and destroyed by DestroyTOPInstance.
// Creation joins the process's users of the camera API (the first starts it)
// and starts capture; destruction stops capture and leaves (the last shuts
// the API down).
//
// Thread context: the host calls every operation on threads of its own and
// may call from more than one; no exception leaves an operation.

#ifndef KESTRIK_PLUGIN_KESTRIK_TOP_H
#define KESTRIK_PLUGIN_KESTRIK_TOP_H

#include "Announcements.h"
#include "CaptureSession.h"
#include "Parameters.h"
#include "RateMeter.h"
#include "ResetTiming.h"
#include "TOP_CPlusPlusBase.h"

class Kestrik_TOP : public TOP_CPlusPlusBase {
public:
    // info is not read. timing is borrowed for the instance's life.
    explicit Kestrik_TOP(
        const OP_NodeInfo* info, kestrik::ResetTiming& timing = kestrik::ResetTiming::System());
    ~Kestrik_TOP() override;

    // Asks to be cooked every frame, and announces the pixel type of this
    // cook, which the cook on the same thread then writes.
    void getGeneralInfo(TOP_GeneralInfo* ginfo, const OP_Inputs* inputs, void* reserved1) override;
    // Asks for the size of the held camera's frames (1280 x 1024 while none
    // is held), one colour buffer; the cook follows the size the host chose.
    bool getOutputFormat(
        TOP_OutputFormat* format, const OP_Inputs* inputs, void* reserved1) override;
    // Turns "Active" into starting and stopping capture, and writes a new
    // frame, when one is held, into the first CPU buffer and names it; names
    // no buffer otherwise, so that the host keeps the last picture.
    void execute(TOP_OutputFormatSpecs* output, const OP_Inputs* inputs, TOP_Context* context,
        void* reserved1) override;
    // "frames_delivered", "frames_dropped" and "frames_incomplete" since
    // creation, the "frame_id" and "frame_time" (the camera's clock, in
    // seconds) of the frame shown last, "camera_fps" (complete
    // frames a second arriving, over the last second) and "frame_age_ms"
    // (from the shown frame's arrival to the cook that wrote it).
    int32_t getNumInfoCHOPChans(void* reserved1) override;
    void getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void* reserved1) override;
    // Rows "camera_id", "pixel_format", "serial_number", "exposure_time",
    // "gain", "width", "height", "offset_x", "offset_y", "binning",
    // "frame_rate", "packet_size", "bandwidth", "user_set", "settings_file",
    // "trigger" and "white_balance", each a name and a value; then one row
    // per camera the camera API lists, "camera:" and its ID, its serial
    // number, model and state.
    bool getInfoDATSize(OP_InfoDATSize* infoSize, void* reserved1) override;
    void getInfoDATEntries(
        int32_t index, int32_t nEntries, OP_InfoDATEntries* entries, void* reserved1) override;
    // Declares every parameter of the operator, in the order and on the
    // pages that kestrik::DeclareParameters gives them.
    void setupParameters(OP_ParameterManager* manager, void* reserved1) override;
    // "Reset" starts the device reset and returns at once; "Softtrigger"
    // fires the camera's software trigger while it waits for one; every
    // other name is ignored.
    void pulsePressed(const char* name, void* reserved1) override;

protected:
    kestrik::CaptureSession session;

private:
    kestrik::Announcements announcements;
    kestrik::RateMeter cameraRate; // complete frames a second arriving from the camera
};

#endif // KESTRIK_PLUGIN_KESTRIK_TOP_H
