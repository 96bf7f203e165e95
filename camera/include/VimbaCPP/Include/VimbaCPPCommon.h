// Common declarations of the camera API's C++ layer.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef AVT_VMBAPI_CPP_COMMON_H
#define AVT_VMBAPI_CPP_COMMON_H

#if defined(_WIN32)
#if defined(AVT_VMBAPI_CPP_EXPORTS)
#define IMEXPORT __declspec(dllexport)
#else
#define IMEXPORT __declspec(dllimport)
#endif
#else
#define IMEXPORT __attribute__((visibility("default")))
#endif

#include <string>
#include <vector>

#include "VimbaC/Include/VmbCommonTypes.h"
#include "VimbaCPP/Include/SharedPointerDefines.h"

namespace AVT {
namespace VmbAPI {

class Camera;
class Frame;
class Feature;
class IFrameObserver;
class ICameraListObserver;

typedef shared_ptr<Camera> CameraPtr;
typedef shared_ptr<Frame> FramePtr;
typedef shared_ptr<Feature> FeaturePtr;
typedef shared_ptr<IFrameObserver> IFrameObserverPtr;
typedef shared_ptr<ICameraListObserver> ICameraListObserverPtr;
typedef std::vector<CameraPtr> CameraPtrVector;
typedef std::vector<std::string> StringVector;

// How the frames of a continuous acquisition get their memory.
enum FrameAllocationMode {
    FrameAllocation_AnnounceFrame = 0, // the API allocates the frames' buffers
    FrameAllocation_AllocAndAnnounceFrame = 1, // the transport layer allocates them
};

// Why the camera list changed, as told to an ICameraListObserver.
enum UpdateTriggerType {
    UpdateTriggerPluggedIn = 0, // a camera was detected
    UpdateTriggerPluggedOut = 1, // a camera went missing
    UpdateTriggerOpenStateChanged = 3, // any other discovery event
};

} // namespace VmbAPI
} // namespace AVT

#endif // AVT_VMBAPI_CPP_COMMON_H
