// Vimba X's entry object.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_VMBSYSTEM_H
#define VMBCPP_VMBSYSTEM_H

#include <cstddef>

#include "VmbCPP/Camera.h"
#include "VmbCPP/ICameraListObserver.h"
#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class VmbSystem {
public:
    VmbSystem(const VmbSystem&) = delete;
    VmbSystem& operator=(const VmbSystem&) = delete;

    IMEXPORT static VmbSystem& GetInstance() noexcept;

    // Starts the API for the process with the default transport layers, or
    // with those pathConfiguration lists (';'-separated .cti folders or
    // files on Windows; null: the default). A second Startup without
    // Shutdown gives VmbErrorAlready; Shutdown from a callback is ignored.
    IMEXPORT VmbErrorType Startup();
    IMEXPORT VmbErrorType Startup(const VmbFilePathChar_t* pathConfiguration);
    IMEXPORT VmbErrorType Shutdown();

    // The cameras present; one camera by its ID, and one opened in the
    // access mode given. A null literal for the ID does not compile.
    IMEXPORT VmbErrorType GetCameras(CameraPtrVector& cameras);
    IMEXPORT VmbErrorType GetCameraByID(const char* pID, CameraPtr& pCamera);
    VmbErrorType GetCameraByID(std::nullptr_t, CameraPtr&) = delete;
    IMEXPORT VmbErrorType OpenCameraByID(
        const char* pID, VmbAccessModeType accessMode, CameraPtr& pCamera);
    VmbErrorType OpenCameraByID(std::nullptr_t, VmbAccessModeType, CameraPtr&) = delete;

    // Adds or removes a receiver of camera-list changes.
    IMEXPORT VmbErrorType RegisterCameraListObserver(const ICameraListObserverPtr& pObserver);
    IMEXPORT VmbErrorType UnregisterCameraListObserver(const ICameraListObserverPtr& pObserver);

private:
    VmbSystem() = default;
    ~VmbSystem() = default;
};

} // namespace VmbCPP

#endif // VMBCPP_VMBSYSTEM_H
