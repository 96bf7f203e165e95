// The camera API's entry object.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef AVT_VMBAPI_VIMBASYSTEM_H
#define AVT_VMBAPI_VIMBASYSTEM_H

#include "VimbaCPP/Include/Camera.h"
#include "VimbaCPP/Include/VimbaCPPCommon.h"

namespace AVT {
namespace VmbAPI {

class VimbaSystem {
public:
    VimbaSystem(const VimbaSystem&) = delete;
    VimbaSystem& operator=(const VimbaSystem&) = delete;

    IMEXPORT static VimbaSystem& GetInstance();

    // Counted: every Startup that succeeded is ended by one Shutdown.
    IMEXPORT VmbErrorType Startup();
    IMEXPORT VmbErrorType Shutdown();

    // The cameras present, in the API's list order.
    IMEXPORT VmbErrorType GetCameras(CameraPtrVector& cameras);

private:
    VimbaSystem() = default;
    ~VimbaSystem() = default;
};

} // namespace VmbAPI
} // namespace AVT

#endif // AVT_VMBAPI_VIMBASYSTEM_H
