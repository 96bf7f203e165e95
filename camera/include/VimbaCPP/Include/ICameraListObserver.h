// Base of the receivers of camera-list changes (a camera plugged in or out).
// Written by us; a header of the vendor's own can take this file's place.

#ifndef AVT_VMBAPI_ICAMERALISTOBSERVER_H
#define AVT_VMBAPI_ICAMERALISTOBSERVER_H

#include "VimbaCPP/Include/Camera.h"
#include "VimbaCPP/Include/VimbaCPPCommon.h"

namespace AVT {
namespace VmbAPI {

class ICameraListObserver {
public:
    ICameraListObserver(const ICameraListObserver&) = delete;
    ICameraListObserver& operator=(const ICameraListObserver&) = delete;

    // Called on the API's discovery thread, under the observer list's read
    // lock, for each discovery event. pCam is the camera object the event
    // names (for a returning device, a new object).
    IMEXPORT virtual void CameraListChanged(CameraPtr pCam, UpdateTriggerType reason) = 0;

    // Defined here, so not imported from the API's library (a definition
    // marked for import does not build with MinGW).
    virtual ~ICameraListObserver() { }

protected:
    ICameraListObserver() { }
};

} // namespace VmbAPI
} // namespace AVT

#endif // AVT_VMBAPI_ICAMERALISTOBSERVER_H
