// Common declarations of Vimba X's C++ layer (VmbCPP), namespace VmbCPP.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_VMBCPPCOMMON_H
#define VMBCPP_VMBCPPCOMMON_H

// The export macro of the C++ layer's library. The macro that marks the
// library's own build (VMBCPP_CPP_EXPORTS) is ours.
#if defined(_WIN32)
#if defined(VMBCPP_CPP_EXPORTS)
#define IMEXPORT __declspec(dllexport)
#else
#define IMEXPORT __declspec(dllimport)
#endif
#else
#define IMEXPORT __attribute__((visibility("default")))
#endif

#include <string>
#include <vector>

#include "VmbC/VmbC.h"
#include "VmbCPP/SharedPointerDefines.h"

namespace VmbCPP {

class Camera;
class Stream;
class LocalDevice;
class Frame;
class Feature;
class EnumEntry;
class IFrameObserver;
class ICameraListObserver;

typedef shared_ptr<Camera> CameraPtr;
typedef shared_ptr<Stream> StreamPtr;
typedef shared_ptr<LocalDevice> LocalDevicePtr;
typedef shared_ptr<Frame> FramePtr;
typedef shared_ptr<Feature> FeaturePtr;
typedef shared_ptr<IFrameObserver> IFrameObserverPtr;
typedef shared_ptr<ICameraListObserver> ICameraListObserverPtr;
typedef std::vector<CameraPtr> CameraPtrVector;
typedef std::vector<StreamPtr> StreamPtrVector;
typedef std::vector<EnumEntry> EnumEntryVector;
typedef std::vector<std::string> StringVector;

// How the frames of a capture get their memory (as in Vimba).
enum FrameAllocationMode {
    FrameAllocation_AnnounceFrame = 0, // the API allocates the frames' buffers
    FrameAllocation_AllocAndAnnounceFrame = 1, // the transport layer allocates them
};

// Why the camera list changed, as told to an ICameraListObserver (as in
// Vimba).
enum UpdateTriggerType {
    UpdateTriggerPluggedIn = 0, // a camera was detected
    UpdateTriggerPluggedOut = 1, // a camera went missing
    UpdateTriggerOpenStateChanged = 3, // any other discovery event
};

} // namespace VmbCPP

#endif // VMBCPP_VMBCPPCOMMON_H
