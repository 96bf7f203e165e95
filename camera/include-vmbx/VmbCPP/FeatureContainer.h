// Base of Vimba X's objects that carry features: the camera (the remote
// device), its local device and its streams, each with features of its own.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_FEATURECONTAINER_H
#define VMBCPP_FEATURECONTAINER_H

#include <cstddef>

#include "VmbCPP/Feature.h"
#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class FeatureContainer {
public:
    FeatureContainer() = default;
    FeatureContainer(const FeatureContainer&) = delete;
    FeatureContainer& operator=(const FeatureContainer&) = delete;
    virtual ~FeatureContainer() = default;

    // Looks a feature of this module up by its name; VmbErrorNotFound when
    // it has none (a stream's feature is not found on the camera, nor the
    // camera's on a stream). A null literal does not compile.
    IMEXPORT virtual VmbErrorType GetFeatureByName(const char* pName, FeaturePtr& pFeature) = 0;
    VmbErrorType GetFeatureByName(std::nullptr_t, FeaturePtr&) = delete;
};

} // namespace VmbCPP

#endif // VMBCPP_FEATURECONTAINER_H
