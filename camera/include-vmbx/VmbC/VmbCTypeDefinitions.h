// The records and enumerations of Vimba X's C layer (VmbC) that its C++
// layer hands out: access modes, transport-layer types, frame statuses and
// the settings of a settings file's load or save.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBC_VMBCTYPEDEFINITIONS_H
#define VMBC_VMBCTYPEDEFINITIONS_H

#include "VmbC/VmbCommonTypes.h"

// Access a camera is opened with. Opening a camera that is open already, in
// this or another process, gives VmbErrorInUse.
typedef enum VmbAccessModeType {
    VmbAccessModeNone = 0,
    VmbAccessModeFull = 1,
    VmbAccessModeRead = 2,
    VmbAccessModeUnknown = 4,
    VmbAccessModeExclusive = 8,
} VmbAccessModeType;
typedef VmbUint32_t VmbAccessMode_t;

// The transport layer a camera is reached through
// (Camera::GetInterfaceType).
typedef enum VmbTransportLayerType {
    VmbTransportLayerTypeGEV = 1, // GigE Vision
    VmbTransportLayerTypeCL = 2, // Camera Link
    VmbTransportLayerTypeIIDC = 3, // IIDC 1394
    VmbTransportLayerTypeUVC = 4, // USB video class
    VmbTransportLayerTypeCXP = 5, // CoaXPress
    VmbTransportLayerTypeCLHS = 6, // Camera Link HS
    VmbTransportLayerTypeU3V = 7, // USB3 Vision
    VmbTransportLayerTypeEthernet = 8,
    VmbTransportLayerTypePCI = 9,
    VmbTransportLayerTypeCustom = 10,
    VmbTransportLayerTypeMixed = 11, // several of the above
} VmbTransportLayerType;
typedef VmbUint32_t VmbTransportLayerType_t;

// How completely a frame was received (as in Vimba).
typedef enum VmbFrameStatusType {
    VmbFrameStatusComplete = 0,
    VmbFrameStatusIncomplete = -1,
    VmbFrameStatusTooSmall = -2,
    VmbFrameStatusInvalid = -3,
} VmbFrameStatusType;
typedef VmbInt32_t VmbFrameStatus_t;

// Which features of a module a settings file's load (or save) covers.
typedef enum VmbFeaturePersistType {
    VmbFeaturePersistAll = 0, // every feature
    VmbFeaturePersistStreamable = 1, // the features marked streamable only
    VmbFeaturePersistNoLUT = 2, // every feature but the look-up tables
} VmbFeaturePersistType;
typedef VmbUint32_t VmbFeaturePersist_t;

// Which modules a settings file's load (or save) covers; flags, or-ed.
typedef enum VmbModulePersistFlagsType {
    VmbModulePersistFlagsNone = 0x00,
    VmbModulePersistFlagsTransportLayer = 0x01,
    VmbModulePersistFlagsInterface = 0x02,
    VmbModulePersistFlagsRemoteDevice = 0x04, // the camera's own features
    VmbModulePersistFlagsLocalDevice = 0x08, // the local device's (transport) features
    VmbModulePersistFlagsStreams = 0x10, // the streams' features
    VmbModulePersistFlagsAll = 0xff,
} VmbModulePersistFlagsType;
typedef VmbUint32_t VmbModulePersistFlags_t;

// How a settings file is loaded or saved: which features, of which modules,
// how many passes over the features whose write failed (because another had
// to be set first), and how much the loader logs. No settings at all (a
// null pointer) mean the remote device's features except look-up tables, at
// most 5 passes, errors logged. The field types are ours: the API passes the
// record with its size, which the runtime checks (VmbErrorStructSize).
typedef struct {
    VmbFeaturePersist_t persistType;
    VmbModulePersistFlags_t modulePersistFlags;
    VmbUint32_t maxIterations;
    VmbUint32_t loggingLevel;
} VmbFeaturePersistSettings_t;

#endif // VMBC_VMBCTYPEDEFINITIONS_H
