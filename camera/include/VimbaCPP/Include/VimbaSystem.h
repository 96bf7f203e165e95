// The camera API's entry object.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef AVT_VMBAPI_VIMBASYSTEM_H
#define AVT_VMBAPI_VIMBASYSTEM_H

#include "VimbaCPP/Include/Camera.h"
#include "VimbaCPP/Include/ICameraListObserver.h"
#include "VimbaCPP/Include/VimbaCPPCommon.h"

namespace AVT {
namespace VmbAPI {

class VimbaSystem {
public:
    VimbaSystem(const VimbaSystem&) = delete;
    VimbaSystem& operator=(const VimbaSystem&) = delete;

    IMEXPORT static VimbaSystem& GetInstance();

    // Starts the API for the process. Not counted: one Shutdown, whoever
    // calls it, closes every listed camera and ends the API for everyone.
    IMEXPORT VmbErrorType Startup();
    IMEXPORT VmbErrorType Shutdown();

    // The cameras present, in ascending byte order of their IDs. Every caller
    // gets the same camera object for one ID; a device that leaves and comes
    // back gets a new one.
    IMEXPORT VmbErrorType GetCameras(CameraPtrVector& cameras);

    // Adds or removes a receiver of camera-list changes. Registering the same
    // observer twice gives VmbErrorInvalidCall.
    IMEXPORT VmbErrorType RegisterCameraListObserver(const ICameraListObserverPtr& pObserver);
    IMEXPORT VmbErrorType UnregisterCameraListObserver(const ICameraListObserverPtr& pObserver);

private:
    VimbaSystem() = default;
    ~VimbaSystem() = default;
};

} // namespace VmbAPI
} // namespace AVT

#endif // AVT_VMBAPI_VIMBASYSTEM_H
