// The camera API's C++ layer, namespace AVT::VmbAPI.
// Written by us; the vendor's own headers can take these files' place.

#ifndef AVT_VMBAPI_VIMBACPP_H
#define AVT_VMBAPI_VIMBACPP_H

#include "VimbaCPP/Include/Camera.h"
#include "VimbaCPP/Include/Feature.h"
#include "VimbaCPP/Include/FeatureContainer.h"
#include "VimbaCPP/Include/Frame.h"
#include "VimbaCPP/Include/ICameraListObserver.h"
#include "VimbaCPP/Include/IFrameObserver.h"
#include "VimbaCPP/Include/SharedPointerDefines.h"
#include "VimbaCPP/Include/VimbaCPPCommon.h"
#include "VimbaCPP/Include/VimbaSystem.h"

#endif // AVT_VMBAPI_VIMBACPP_H
