/*
 * Keeps one pixel type per thread in a fixed table under a mutex: Record updates the calling
 * thread's entry, fills a free one or replaces one in turn, and Find searches by thread id.
 */
#include "Announcements.h"

namespace kestrik {

void Announcements::Record(int32_t pixelType)
{
    const std::thread::id self = std::this_thread::get_id();
    MutexLock hold(lock);
    for (std::size_t i = 0; i < used; ++i) {
        if (entries[i].thread == self) {
            entries[i].pixelType = pixelType;
            return;
        }
    }
    if (used < kThreads) {
        entries[used++] = {self, pixelType};
        return;
    }
    entries[next] = {self, pixelType};
    // Wraps round: after entry 15 comes entry 0.
    next = (next + 1) % kThreads;
}

std::optional<int32_t> Announcements::Find() const
{
    const std::thread::id self = std::this_thread::get_id();
    MutexLock hold(lock);
    for (std::size_t i = 0; i < used; ++i) {
        if (entries[i].thread == self) {
            return entries[i].pixelType;
        }
    }
    return std::nullopt;
}

} // namespace kestrik
