#include "CameraSetup.h"
#include "FilePath.h"

namespace kestrik {

VmbErrorType LoadSettingsFile(vmb::Camera& camera, const std::string& path)
{
    VmbFeaturePersistSettings_t persistence{};
    persistence.persistType = VmbFeaturePersistNoLUT;
    // A file the vendor's viewer saved from Vimba X may carry the transport
    // and stream features beside the camera's own.
    persistence.modulePersistFlags = VmbModulePersistFlagsRemoteDevice
        | VmbModulePersistFlagsLocalDevice | VmbModulePersistFlagsStreams;
    persistence.maxIterations = kSettingsFilePasses;
    persistence.loggingLevel = 0;
    const std::basic_string<VmbFilePathChar_t> apiPath = ApiFilePath(path);
    return camera.LoadSettings(apiPath.c_str(), &persistence);
}

} // namespace kestrik
