// The base of Vimba X's frame observers, counted for the control interface's
// liveObservers(): it holds the stream it observes (m_pStream), the camera's
// first one when made from the camera alone (none while it is closed).

#include <utility>

#include "vmbx/Impl.h"

namespace vmbx = kestrik::sim::vmbx;

namespace VmbCPP {

IFrameObserver::IFrameObserver(
    CameraPtr pCamera) // NOLINT(performance-unnecessary-value-param): the vendor's signature
    : m_pStream(SP_ISNULL(pCamera) ? StreamPtr() : vmbx::firstStream(*pCamera))
{
    vmbx::bridge::observerMade();
}

IFrameObserver::IFrameObserver(CameraPtr /*pCamera*/, StreamPtr pStream)
    : m_pStream(std::move(pStream))
{
    vmbx::bridge::observerMade();
}

IFrameObserver::~IFrameObserver() { vmbx::bridge::observerGone(); }

} // namespace VmbCPP
