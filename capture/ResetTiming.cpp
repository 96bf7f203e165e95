#include "ResetTiming.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <thread>
#endif

namespace kestrik {

namespace {

class SystemResetTiming final : public ResetTiming {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }

    void Wait(std::chrono::milliseconds duration) override
    {
#ifdef _WIN32
        ::Sleep(static_cast<DWORD>(duration.count()));
#else
        std::this_thread::sleep_for(duration);
#endif
    }
};

} // namespace

ResetTiming& ResetTiming::System()
{
    static SystemResetTiming timing;
    return timing;
}

} // namespace kestrik
