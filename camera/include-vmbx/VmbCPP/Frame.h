// One buffer of a stream's acquisition and what the runtime wrote about the
// image in it.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_FRAME_H
#define VMBCPP_FRAME_H

#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class Frame {
public:
    // The runtime's own state behind the frame.
    struct Impl;

    // A frame of bufferSize bytes: allocated here (FrameAllocation_AnnounceFrame)
    // or by the transport layer when announced, aligned to bufferAlignment
    // bytes (a stream's "StreamBufferAlignment").
    IMEXPORT explicit Frame(VmbInt64_t bufferSize,
        FrameAllocationMode allocationMode = FrameAllocation_AnnounceFrame,
        VmbUint32_t bufferAlignment = 1);
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    IMEXPORT virtual ~Frame();

    // The buffer, its size, and where the image starts in it; valid while
    // the frame is held and not queued again. The buffer may hold chunk data
    // after the image: the image's bytes are its width × height × the pixel
    // format's bits per pixel / 8, from GetImage. Every getter succeeds and
    // gives what the runtime last wrote, whatever the status.
    IMEXPORT VmbErrorType GetBuffer(VmbUchar_t*& pBuffer);
    IMEXPORT VmbErrorType GetBufferSize(VmbUint32_t& bufferSize) const;
    IMEXPORT VmbErrorType GetImage(VmbUchar_t*& pBuffer);

    // How completely the frame was received.
    IMEXPORT VmbErrorType GetReceiveStatus(VmbFrameStatusType& status) const;

    // What the frame reports of its own image: pixel format, size and
    // offsets (0 for a frame never filled), and the stream's frame counter.
    IMEXPORT VmbErrorType GetPixelFormat(VmbPixelFormatType& pixelFormat) const;
    IMEXPORT VmbErrorType GetWidth(VmbUint32_t& width) const;
    IMEXPORT VmbErrorType GetHeight(VmbUint32_t& height) const;
    IMEXPORT VmbErrorType GetOffsetX(VmbUint32_t& offsetX) const;
    IMEXPORT VmbErrorType GetOffsetY(VmbUint32_t& offsetY) const;
    IMEXPORT VmbErrorType GetFrameID(VmbUint64_t& frameID) const;
    // When the camera exposed the frame, by the camera's own clock (whose
    // rate the local device's "DeviceTimestampFrequency" gives, where it
    // has one).
    IMEXPORT VmbErrorType GetTimestamp(VmbUint64_t& timestamp) const;

    Impl* GetImpl() const { return m_pImpl; }

private:
    Impl* m_pImpl;
};

} // namespace VmbCPP

#endif // VMBCPP_FRAME_H
