// Base of the receivers of camera-list changes (a camera plugged in or out).
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_ICAMERALISTOBSERVER_H
#define VMBCPP_ICAMERALISTOBSERVER_H

#include "VmbCPP/Camera.h"
#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class ICameraListObserver {
public:
    ICameraListObserver(const ICameraListObserver&) = delete;
    ICameraListObserver& operator=(const ICameraListObserver&) = delete;

    // Called on the API's discovery thread for each discovery event. pCam
    // may be null: a camera already listed that leaves is told as
    // UpdateTriggerPluggedOut with no camera, so which one left is found by
    // listing the cameras again.
    IMEXPORT virtual void CameraListChanged(CameraPtr pCam, UpdateTriggerType reason) = 0;

    // Defined here, so not imported from the API's library (a definition
    // marked for import does not build with MinGW).
    virtual ~ICameraListObserver() { }

protected:
    ICameraListObserver() { }
};

} // namespace VmbCPP

#endif // VMBCPP_ICAMERALISTOBSERVER_H
