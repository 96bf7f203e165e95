// A feature container whose features can be saved to and loaded from a
// settings file (XML, the runtime's own format): the camera, its local
// device and its streams.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_PERSISTABLEFEATURECONTAINER_H
#define VMBCPP_PERSISTABLEFEATURECONTAINER_H

#include <cstddef>

#include "VmbCPP/FeatureContainer.h"
#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class PersistableFeatureContainer : public FeatureContainer {
public:
    // Save and load the features the settings name (null: the remote
    // device's features except look-up tables, at most 5 passes, errors
    // logged); the path is in VmbFilePathChar_t (UTF-16 on Windows). Loading
    // may also give VmbErrorAmbiguous, VmbErrorRetriesExceeded or
    // VmbErrorStructSize. A null literal for the path does not compile.
    IMEXPORT virtual VmbErrorType SaveSettings(const VmbFilePathChar_t* filePath,
        VmbFeaturePersistSettings_t* pSettings = nullptr) const = 0;
    IMEXPORT virtual VmbErrorType LoadSettings(const VmbFilePathChar_t* filePath,
        VmbFeaturePersistSettings_t* pSettings = nullptr) const = 0;
    VmbErrorType SaveSettings(
        std::nullptr_t, VmbFeaturePersistSettings_t* = nullptr) const = delete;
    VmbErrorType LoadSettings(
        std::nullptr_t, VmbFeaturePersistSettings_t* = nullptr) const = delete;
};

} // namespace VmbCPP

#endif // VMBCPP_PERSISTABLEFEATURECONTAINER_H
