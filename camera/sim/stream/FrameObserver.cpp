// The base of frame observers, counted for the control interface's
// liveObservers(). It holds its camera (m_pCamera): a frame, which holds its
// observer, keeps the camera alive through it.

#include "core/State.h"

namespace AVT {
namespace VmbAPI {

IFrameObserver::IFrameObserver(
    CameraPtr pCamera) // NOLINT(performance-unnecessary-value-param): the vendor's signature
    : m_pCamera(pCamera)
{
    ++kestrik::sim::State::liveObservers;
}

IFrameObserver::~IFrameObserver() { --kestrik::sim::State::liveObservers; }

} // namespace VmbAPI
} // namespace AVT
