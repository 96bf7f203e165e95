// The texture operator: the live picture of the first camera the camera API
// lists, in the host's CPU buffer, with the parameters "Active" and "Reset".
//
// Lifetime: created by CreateTOPInstance and destroyed by DestroyTOPInstance,
// both on the host's thread. Creation starts the camera API and capture;
// destruction stops capture and shuts the API down.

#ifndef KESTRIK_PLUGIN_KESTRIK_TOP_H
#define KESTRIK_PLUGIN_KESTRIK_TOP_H

#include "CaptureControl.h"
#include "ResetTiming.h"
#include "TOP_CPlusPlusBase.h"

inline constexpr char kParActive[] = "Active";
inline constexpr char kParReset[] = "Reset";

class Kestrik_TOP : public TOP_CPlusPlusBase, protected kestrik::CaptureControl {
public:
    // info is not read. timing is borrowed for the instance's life.
    explicit Kestrik_TOP(
        const OP_NodeInfo* info, kestrik::ResetTiming& timing = kestrik::ResetTiming::System());
    ~Kestrik_TOP() override;

    // Asks to be cooked every frame, with the announced pixel type.
    void getGeneralInfo(TOP_GeneralInfo* ginfo, const OP_Inputs* inputs, void* reserved1) override;
    // 1280 x 1024, one colour buffer.
    bool getOutputFormat(
        TOP_OutputFormat* format, const OP_Inputs* inputs, void* reserved1) override;
    // Turns "Active" into starting and stopping capture, and moves the held
    // frame into the first CPU buffer.
    void execute(TOP_OutputFormatSpecs* output, const OP_Inputs* inputs, TOP_Context* context,
        void* reserved1) override;
    int32_t getNumInfoCHOPChans(void* reserved1) override;
    bool getInfoDATSize(OP_InfoDATSize* infoSize, void* reserved1) override;
    // Declares "Active" (toggle) and "Reset" (pulse).
    void setupParameters(OP_ParameterManager* manager, void* reserved1) override;
    // "Reset" runs the device reset; every other name is ignored.
    void pulsePressed(const char* name, void* reserved1) override;
};

#endif // KESTRIK_PLUGIN_KESTRIK_TOP_H
