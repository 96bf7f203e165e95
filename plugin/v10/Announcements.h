// What one node's general-information query announced to each host thread.
// The host sizes a cook's buffers by the pixel type it was told in the same
// cook, which runs on one thread, and may ask several nodes before it
// executes any; another thread may change the camera's format in between.

#ifndef KESTRIK_PLUGIN_ANNOUNCEMENTS_H
#define KESTRIK_PLUGIN_ANNOUNCEMENTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>

#include "Mutex.h"

namespace kestrik {

class Announcements {
public:
    // Records pixelType as announced to the calling thread.
    void Record(int32_t pixelType) EXCLUDES(lock);
    // What was last announced to the calling thread; nothing when it was
    // never told.
    std::optional<int32_t> Find() const EXCLUDES(lock);

private:
    struct Entry {
        std::thread::id thread;
        int32_t pixelType = 0;
    };
    // More host threads than this cook one node only where the host hands a
    // cook from thread to thread; the oldest entry then makes room, and its
    // thread's next cook, which announces again, records it anew.
    static constexpr std::size_t kThreads = 16;

    mutable Mutex lock;
    std::array<Entry, kThreads> entries GUARDED_BY(lock){};
    std::size_t used GUARDED_BY(lock) = 0;
    std::size_t next GUARDED_BY(lock) = 0; // the entry replaced when all are used
};

} // namespace kestrik

#endif // KESTRIK_PLUGIN_ANNOUNCEMENTS_H
