// Basic types, result codes, pixel formats and the path character of Vimba
// X's C layer (VmbC), as the vendor names them.
// Written by us; a header of the vendor's own can take this file's place.
// Its names clash with those of Vimba's C layer (camera/include): one
// translation unit sees one of the two.

#ifndef VMBC_VMBCOMMONTYPES_H
#define VMBC_VMBCOMMONTYPES_H

typedef signed char VmbInt8_t;
typedef unsigned char VmbUint8_t;
typedef short VmbInt16_t;
typedef unsigned short VmbUint16_t;
typedef int VmbInt32_t;
typedef unsigned int VmbUint32_t;
typedef long long VmbInt64_t;
typedef unsigned long long VmbUint64_t;
typedef unsigned char VmbUchar_t;
typedef char VmbBool_t;

// The character of file paths (settings files, the start-up configuration):
// UTF-16 on Windows, the platform's narrow encoding elsewhere.
// VMB_FILE_PATH_LITERAL("x") makes a literal of it.
#if defined(_WIN32)
typedef wchar_t VmbFilePathChar_t;
#define VMB_FILE_PATH_LITERAL(value) L##value
#else
typedef char VmbFilePathChar_t;
#define VMB_FILE_PATH_LITERAL(value) value
#endif

// Result of every camera API operation; 0 is success. -1 to -20 mean what
// they meant in Vimba; of -21 to -41 only the codes whose names are known
// to us are declared (there is no -38).
typedef enum VmbErrorType {
    VmbErrorSuccess = 0,
    VmbErrorInternalFault = -1,
    VmbErrorApiNotStarted = -2,
    VmbErrorNotFound = -3,
    VmbErrorBadHandle = -4,
    VmbErrorDeviceNotOpen = -5,
    VmbErrorInvalidAccess = -6,
    VmbErrorBadParameter = -7,
    VmbErrorStructSize = -8,
    VmbErrorMoreData = -9,
    VmbErrorWrongType = -10,
    VmbErrorInvalidValue = -11,
    VmbErrorTimeout = -12,
    VmbErrorOther = -13,
    VmbErrorResources = -14,
    VmbErrorInvalidCall = -15,
    VmbErrorNoTL = -16,
    VmbErrorNotImplemented = -17,
    VmbErrorNotSupported = -18,
    VmbErrorIncomplete = -19,
    VmbErrorIO = -20,
    VmbErrorBusy = -24,
    VmbErrorNoData = -25,
    VmbErrorInUse = -27, // the camera is open already, in this or another process
    VmbErrorUnknown = -28,
    VmbErrorNotAvailable = -30, // e.g. a capture call on a camera without a stream
    VmbErrorNotInitialized = -31,
    VmbErrorAlready = -33, // e.g. a second VmbStartup without VmbShutdown
    VmbErrorTLNotFound = -37,
    VmbErrorAmbiguous = -39,
    VmbErrorRetriesExceeded = -40, // e.g. a settings file's passes ran out
    VmbErrorInsufficientBufferCount = -41, // fewer frames than the stream's minimum
    VmbErrorCustom = 1,
} VmbErrorType;
typedef VmbInt32_t VmbError_t;

// Pixel formats of a frame, as GenICam's PFNC codes (as in Vimba).
typedef enum VmbPixelFormatType {
    VmbPixelFormatMono8 = 0x01080001,
    VmbPixelFormatBayerGR8 = 0x01080008,
    VmbPixelFormatBayerRG8 = 0x01080009,
    VmbPixelFormatBayerGB8 = 0x0108000A,
    VmbPixelFormatBayerBG8 = 0x0108000B,
    VmbPixelFormatMono10 = 0x01100003,
    VmbPixelFormatMono12 = 0x01100005,
    VmbPixelFormatMono12Packed = 0x010C0006,
    VmbPixelFormatMono14 = 0x01100025,
    VmbPixelFormatMono16 = 0x01100007,
    VmbPixelFormatRgb8 = 0x02180014, // "RGB8", called "RGB8Packed" by older cameras
} VmbPixelFormatType;
typedef VmbUint32_t VmbPixelFormat_t;

#endif // VMBC_VMBCOMMONTYPES_H
