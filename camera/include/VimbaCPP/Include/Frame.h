// One image buffer of a camera's acquisition.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef AVT_VMBAPI_FRAME_H
#define AVT_VMBAPI_FRAME_H

#include "VimbaCPP/Include/VimbaCPPCommon.h"

namespace AVT {
namespace VmbAPI {

class Frame {
public:
    // The runtime's own state behind the handle.
    struct Impl;
    explicit Frame(Impl* pImpl); // takes ownership; made by the runtime only
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    IMEXPORT virtual ~Frame();

    // The image bytes; valid while the frame is held and not queued again.
    IMEXPORT VmbErrorType GetImage(VmbUchar_t*& pBuffer);

    // The byte size of the image.
    IMEXPORT VmbErrorType GetImageSize(VmbUint32_t& imageSize) const;

    // How completely the frame was received.
    IMEXPORT VmbErrorType GetReceiveStatus(VmbFrameStatusType& status) const;

    // What the frame reports of its own image: pixel format, width and
    // height (0 for a frame never filled), and the camera's frame counter.
    IMEXPORT VmbErrorType GetPixelFormat(VmbPixelFormatType& pixelFormat) const;
    IMEXPORT VmbErrorType GetWidth(VmbUint32_t& width) const;
    IMEXPORT VmbErrorType GetHeight(VmbUint32_t& height) const;
    IMEXPORT VmbErrorType GetFrameID(VmbUint64_t& frameID) const;
    // When the camera exposed the frame, by its own clock: ticks of
    // "GevTimestampTickFrequency" on GigE cameras, nanoseconds on USB ones.
    IMEXPORT VmbErrorType GetTimestamp(VmbUint64_t& timestamp) const;

    Impl* GetImpl() const { return m_pImpl; }

private:
    Impl* m_pImpl;
};

} // namespace VmbAPI
} // namespace AVT

#endif // AVT_VMBAPI_FRAME_H
