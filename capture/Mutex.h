// A non-recursive mutex and its scoped lock, as std::mutex and
// std::unique_lock, annotated for Clang's thread-safety analysis (the
// standard library's own are not).

#ifndef KESTRIK_CAPTURE_MUTEX_H
#define KESTRIK_CAPTURE_MUTEX_H

#include <condition_variable>
#include <mutex>

#include "ThreadAnnotations.h"

namespace kestrik {

class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// Holds a Mutex for its scope; Unlock and Lock let it go and take it again
// inside the scope.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex)
        : mutex_(mutex)
    {
        mutex_.lock();
    }
    ~MutexLock() RELEASE()
    {
        if (held_) {
            mutex_.unlock();
        }
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void Unlock() RELEASE()
    {
        mutex_.unlock();
        held_ = false;
    }
    void Lock() ACQUIRE()
    {
        mutex_.lock();
        held_ = true;
    }

    // Waits on condition for at most duration, giving the mutex back
    // meanwhile; the analysis takes the mutex as held throughout.
    template <class Duration, class Predicate>
    bool WaitFor(std::condition_variable_any& condition, Duration duration, Predicate predicate)
    {
        return condition.wait_for(mutex_, duration, predicate);
    }

private:
    Mutex& mutex_;
    bool held_ = true;
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_MUTEX_H
