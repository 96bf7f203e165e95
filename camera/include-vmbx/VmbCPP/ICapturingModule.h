// The capture calls of a module that delivers frames: a stream, and the
// camera, which forwards each of them to its first stream
// (VmbErrorNotAvailable when it has none).
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_ICAPTURINGMODULE_H
#define VMBCPP_ICAPTURINGMODULE_H

#include "VmbCPP/Frame.h"
#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class ICapturingModule {
public:
    ICapturingModule(const ICapturingModule&) = delete;
    ICapturingModule& operator=(const ICapturingModule&) = delete;

    // Hands a frame's buffer to the stream, or takes it back.
    IMEXPORT virtual VmbErrorType AnnounceFrame(const FramePtr& pFrame) = 0;
    IMEXPORT virtual VmbErrorType RevokeFrame(const FramePtr& pFrame) = 0;
    // Gives an announced frame to the stream for filling.
    IMEXPORT virtual VmbErrorType QueueFrame(const FramePtr& pFrame) = 0;
    // Takes every queued frame back unfilled; VmbErrorInUse while capture
    // runs.
    IMEXPORT virtual VmbErrorType FlushQueue() = 0;
    // Starts the stream's capture: VmbErrorInsufficientBufferCount with
    // fewer frames announced than "StreamAnnounceBufferMinimum".
    IMEXPORT virtual VmbErrorType StartCapture() = 0;
    // Ends it; VmbErrorInvalidCall from a frame callback.
    IMEXPORT virtual VmbErrorType EndCapture() = 0;

    // Defined here, so not imported from the API's library.
    virtual ~ICapturingModule() { }

protected:
    ICapturingModule() { }
};

} // namespace VmbCPP

#endif // VMBCPP_ICAPTURINGMODULE_H
