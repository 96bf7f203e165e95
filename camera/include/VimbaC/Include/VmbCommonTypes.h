// Basic types and result codes of the camera API, as the vendor names them.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCOMMONTYPES_H
#define VMBCOMMONTYPES_H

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

// Result of every camera API operation; 0 is success.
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
} VmbErrorType;
typedef VmbInt32_t VmbError_t;

// How completely a frame was received.
typedef enum VmbFrameStatusType {
    VmbFrameStatusComplete = 0,
    VmbFrameStatusIncomplete = -1,
    VmbFrameStatusTooSmall = -2,
    VmbFrameStatusInvalid = -3,
} VmbFrameStatusType;
typedef VmbInt32_t VmbFrameStatus_t;

// Access a camera is opened with.
typedef enum VmbAccessModeType {
    VmbAccessModeNone = 0,
    VmbAccessModeFull = 1,
    VmbAccessModeRead = 2,
    VmbAccessModeConfig = 4,
    VmbAccessModeLite = 8,
} VmbAccessModeType;
typedef VmbUint32_t VmbAccessMode_t;

// Pixel formats of a frame, as GenICam's PFNC codes.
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

// The transport a camera is reached through (VmbCameraInfo_t's interface).
typedef enum VmbInterfaceType {
    VmbInterfaceUnknown = 0,
    VmbInterfaceFirewire = 1,
    VmbInterfaceEthernet = 2, // GigE Vision
    VmbInterfaceUsb = 3, // USB3 Vision
    VmbInterfaceCL = 4, // Camera Link
    VmbInterfaceCSI2 = 5,
} VmbInterfaceType;
typedef VmbUint32_t VmbInterface_t;

// The type of a feature's value (Feature::GetDataType).
typedef enum VmbFeatureDataType {
    VmbFeatureDataUnknown = 0,
    VmbFeatureDataInt = 1,
    VmbFeatureDataFloat = 2,
    VmbFeatureDataEnum = 3,
    VmbFeatureDataString = 4,
    VmbFeatureDataBool = 5,
    VmbFeatureDataCommand = 6,
    VmbFeatureDataRaw = 7,
    VmbFeatureDataNone = 8,
} VmbFeatureDataType;
typedef VmbUint32_t VmbFeatureData_t;

// Which features a settings file's load (or save) covers.
typedef enum VmbFeaturePersistType {
    VmbFeaturePersistAll = 0, // every feature
    VmbFeaturePersistStreamable = 1, // the features marked streamable only
    VmbFeaturePersistNoLUT = 2, // every feature but the look-up tables
} VmbFeaturePersistType;
typedef VmbUint32_t VmbFeaturePersist_t;

// How a settings file is loaded: which features, how many passes over the
// features whose write failed (because another had to be set first), and
// how much the loader logs.
typedef struct {
    VmbFeaturePersist_t persistType;
    VmbUint32_t maxIterations;
    VmbUint32_t loggingLevel;
} VmbFeaturePersistSettings_t;

#endif // VMBCOMMONTYPES_H
