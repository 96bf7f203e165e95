// Base of the camera API's objects that carry features.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef AVT_VMBAPI_FEATURECONTAINER_H
#define AVT_VMBAPI_FEATURECONTAINER_H

#include "VimbaCPP/Include/Feature.h"
#include "VimbaCPP/Include/VimbaCPPCommon.h"

namespace AVT {
namespace VmbAPI {

class FeatureContainer {
public:
    FeatureContainer() = default;
    FeatureContainer(const FeatureContainer&) = delete;
    FeatureContainer& operator=(const FeatureContainer&) = delete;
    virtual ~FeatureContainer() = default;

    // Looks a feature up by its name; VmbErrorNotFound when there is none.
    IMEXPORT virtual VmbErrorType GetFeatureByName(const char* pName, FeaturePtr& pFeature) = 0;
};

} // namespace VmbAPI
} // namespace AVT

#endif // AVT_VMBAPI_FEATURECONTAINER_H
