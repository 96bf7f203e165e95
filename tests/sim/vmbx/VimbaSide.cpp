/*
 * Drives the Vimba API through plain functions, with its result codes passed on as int. After
 * startup(), openFirst() stores the camera in a function-local static, which firstIsOpen() queries
 * and closeAll() closes and releases.
 */
#include "VimbaSide.h"

#include "VimbaCPP/Include/VimbaCPP.h"

namespace kestrik::test::vimba {

namespace {

AVT::VmbAPI::CameraPtr& kept()
{
    static AVT::VmbAPI::CameraPtr camera;
    return camera;
}

} // namespace

int startup() { return AVT::VmbAPI::VimbaSystem::GetInstance().Startup(); }

int shutdown() { return AVT::VmbAPI::VimbaSystem::GetInstance().Shutdown(); }

int openFirst()
{
    AVT::VmbAPI::CameraPtrVector cameras;
    const VmbErrorType listed = AVT::VmbAPI::VimbaSystem::GetInstance().GetCameras(cameras);
    if (listed != VmbErrorSuccess || cameras.empty()) {
        // A failed listing keeps its own code; an empty list becomes VmbErrorNotFound.
        return listed != VmbErrorSuccess ? listed : VmbErrorNotFound;
    }
    kept() = cameras.front();
    return kept()->Open(VmbAccessModeFull);
}

bool firstIsOpen()
{
    AVT::VmbAPI::FeaturePtr feature;
    return !SP_ISNULL(kept())
        && kept()->GetFeatureByName("PixelFormat", feature) == VmbErrorSuccess;
}

void closeAll()
{
    if (!SP_ISNULL(kept())) {
        kept()->Close();
    }
    SP_RESET(kept());
}

} // namespace kestrik::test::vimba
