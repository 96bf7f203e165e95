// The texture operator for host interface 11 (host builds 2023.10000 and
// later): the live picture of the node's camera, uploaded from buffers of
// the host's that a thread of the node's own fills as frames arrive. The
// camera, the parameters, the info and the pulses are the CameraNode's,
// which both interfaces share; "Camera" offers a menu of the cameras there.
//
// Lifetime: created by CreateTOPInstance and destroyed by DestroyTOPInstance
// (see CameraNode); holds no host buffer once destroyed.
//
// Thread context: the host calls every operation on threads of its own and
// may call from more than one; no exception leaves an operation. Uploads
// happen only inside execute, on its thread.

#ifndef KESTRIK_PLUGIN_V11_KESTRIK_TOP_H
#define KESTRIK_PLUGIN_V11_KESTRIK_TOP_H

#include <memory>

#include "CameraNode.h"
#include "FrameCopier.h"
#include "FrameSignal.h"
#include "ResetTiming.h"
#include "TOP_CPlusPlusBase.h"

class Kestrik_TOP : public TD::TOP_CPlusPlusBase {
public:
    // info is not read; context is the host's, kept for the node's life.
    // timing is borrowed for the instance's life.
    Kestrik_TOP(const TD::OP_NodeInfo* info, TD::TOP_Context* context,
        kestrik::ResetTiming& timing = kestrik::ResetTiming::System());
    ~Kestrik_TOP() override;

    // Asks to be cooked every frame.
    void getGeneralInfo(
        TD::TOP_GeneralInfo* ginfo, const TD::OP_Inputs* inputs, void* reserved1) override;
    // Turns the parameters into capture, then uploads the buffer that is
    // ready, when one is; uploads nothing otherwise, so that the host keeps
    // the last picture.
    void execute(TD::TOP_Output* output, const TD::OP_Inputs* inputs, void* reserved1) override;
    int32_t getNumInfoCHOPChans(void* reserved1) override;
    void getInfoCHOPChan(int32_t index, TD::OP_InfoCHOPChan* chan, void* reserved1) override;
    bool getInfoDATSize(TD::OP_InfoDATSize* infoSize, void* reserved1) override;
    void getInfoDATEntries(
        int32_t index, int32_t nEntries, TD::OP_InfoDATEntries* entries, void* reserved1) override;
    void getWarningString(TD::OP_String* warning, void* reserved1) override;
    void getErrorString(TD::OP_String* error, void* reserved1) override;
    void getInfoPopupString(TD::OP_String* popup, void* reserved1) override;
    void setupParameters(TD::OP_ParameterManager* manager, void* reserved1) override;
    void pulsePressed(const char* name, void* reserved1) override;
    // The entries of "Camera": one per camera listed, its ID, with its
    // serial number, model and whether it is free, this node's or another
    // node's. From the list the node keeps: no camera API call.
    void buildDynamicMenu(
        const TD::OP_Inputs* inputs, TD::OP_BuildDynamicMenuInfo* info, void* reserved1) override;

protected:
    const std::shared_ptr<kestrik::FrameSignal> frameSignal;
    kestrik::CameraNode node;

private:
    kestrik::FrameCopier copier; // last: stopped before the node ends
};

#endif // KESTRIK_PLUGIN_V11_KESTRIK_TOP_H
