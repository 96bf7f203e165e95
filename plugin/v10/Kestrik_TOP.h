// The texture operator for host interface 10 (host builds up to 2021.30000):
// the live picture of the node's camera in the host's CPU buffer, which the
// cook fills. The camera, the parameters, the info and the pulses are the
// CameraNode's, which both interfaces share.
//
// Lifetime: created by CreateTOPInstance and destroyed by DestroyTOPInstance
// (see CameraNode).
//
// Thread context: the host calls every operation on threads of its own and
// may call from more than one; no exception leaves an operation.

#ifndef KESTRIK_PLUGIN_V10_KESTRIK_TOP_H
#define KESTRIK_PLUGIN_V10_KESTRIK_TOP_H

#include "Announcements.h"
#include "CameraNode.h"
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
    // Turns the parameters into capture, and writes a new frame, when one is
    // held, into the first CPU buffer and names it; names no buffer
    // otherwise, so that the host keeps the last picture.
    void execute(TOP_OutputFormatSpecs* output, const OP_Inputs* inputs, TOP_Context* context,
        void* reserved1) override;
    int32_t getNumInfoCHOPChans(void* reserved1) override;
    void getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void* reserved1) override;
    bool getInfoDATSize(OP_InfoDATSize* infoSize, void* reserved1) override;
    void getInfoDATEntries(
        int32_t index, int32_t nEntries, OP_InfoDATEntries* entries, void* reserved1) override;
    // The node's standing problem, the camera API's failure to start, and
    // its last status lines (see CameraNode).
    void getWarningString(OP_String* warning, void* reserved1) override;
    void getErrorString(OP_String* error, void* reserved1) override;
    void getInfoPopupString(OP_String* popup, void* reserved1) override;
    void setupParameters(OP_ParameterManager* manager, void* reserved1) override;
    void pulsePressed(const char* name, void* reserved1) override;

protected:
    kestrik::CameraNode node;

private:
    kestrik::Announcements announcements;
};

#endif // KESTRIK_PLUGIN_V10_KESTRIK_TOP_H
