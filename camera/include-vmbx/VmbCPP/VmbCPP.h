// Vimba X's C++ layer (VmbCPP, over the C layer VmbC), namespace VmbCPP.
// Written by us; the vendor's own headers can take these files' place.

#ifndef VMBCPP_VMBCPP_H
#define VMBCPP_VMBCPP_H

#include "VmbCPP/Camera.h"
#include "VmbCPP/EnumEntry.h"
#include "VmbCPP/Feature.h"
#include "VmbCPP/FeatureContainer.h"
#include "VmbCPP/Frame.h"
#include "VmbCPP/ICameraListObserver.h"
#include "VmbCPP/ICapturingModule.h"
#include "VmbCPP/IFrameObserver.h"
#include "VmbCPP/LocalDevice.h"
#include "VmbCPP/PersistableFeatureContainer.h"
#include "VmbCPP/SharedPointerDefines.h"
#include "VmbCPP/Stream.h"
#include "VmbCPP/VmbCPPCommon.h"
#include "VmbCPP/VmbSystem.h"

#endif // VMBCPP_VMBCPP_H
