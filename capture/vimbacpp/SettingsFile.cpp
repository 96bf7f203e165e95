/*
 * Loads a settings file through Vimba's camera call, leaving out lookup tables and passing the
 * path on unconverted.
 */
#include "CameraSetup.h"

namespace kestrik {

VmbErrorType LoadSettingsFile(vmb::Camera& camera, const std::string& path)
{
    VmbFeaturePersistSettings_t persistence{};
    persistence.persistType = VmbFeaturePersistNoLUT;
    persistence.maxIterations = kSettingsFilePasses;
    persistence.loggingLevel = 0;
    return camera.LoadCameraSettings(path, &persistence);
}

} // namespace kestrik
