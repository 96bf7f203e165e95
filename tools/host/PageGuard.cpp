#include "tools/host/PageGuard.h"

#include <atomic>
#include <cerrno>
#include <mutex>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kestrik::host::pages {

namespace {

// The regions the handler knows. A slot is free while its client is null;
// the bounds are written before the client is published.
constexpr int kSlots = 4096;

struct Region {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<FaultClient*> client{nullptr};
    std::atomic<bool> taken{false};
};

Region regions[kSlots];
std::atomic<int> slotsUsed{0}; // slots at or above are never taken

// Whether the handler knows the address, and made the write possible.
bool handled(uintptr_t address)
{
    const int used = slotsUsed.load(std::memory_order_acquire);
    for (int i = 0; i < used; ++i) {
        FaultClient* client = regions[i].client.load(std::memory_order_acquire);
        if (client != nullptr && address >= regions[i].begin.load(std::memory_order_relaxed)
            && address < regions[i].end.load(std::memory_order_relaxed)) {
            return client->onWriteFault(address);
        }
    }
    return false;
}

#ifdef _WIN32

LONG CALLBACK onException(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2
        || record->ExceptionInformation[0] != 1) { // 1: a write
        return EXCEPTION_CONTINUE_SEARCH;
    }
    return handled(static_cast<uintptr_t>(record->ExceptionInformation[1]))
        ? EXCEPTION_CONTINUE_EXECUTION
        : EXCEPTION_CONTINUE_SEARCH;
}

void install() { AddVectoredExceptionHandler(1, onException); }

#else

struct sigaction previous;

void onSegv(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    if (handled(reinterpret_cast<uintptr_t>(info->si_addr))) {
        errno = savedErrno;
        return;
    }
    errno = savedErrno;
    // Someone else's fault: to the handler before ours.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The system's action: returning retries the access, which faults again
    // and ends the process as it would have without us.
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGSEGV, &fallback, nullptr);
}

void install()
{
    struct sigaction action { };
    action.sa_sigaction = onSegv;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previous);
}

#endif

void installOnce()
{
    static std::once_flag once;
    std::call_once(once, install);
}

} // namespace

#ifdef _WIN32

std::size_t pageSize()
{
    static const std::size_t size = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return static_cast<std::size_t>(info.dwPageSize);
    }();
    return size;
}

Mapping map(std::size_t bytes)
{
    const std::size_t page = pageSize();
    Mapping m;
    m.usable = (bytes + page - 1) / page * page;
    if (m.usable == 0) {
        m.usable = page;
    }
    void* base = VirtualAlloc(nullptr, m.usable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (base == nullptr) {
        return {};
    }
    m.base = static_cast<uint8_t*>(base);
    DWORD old = 0;
    VirtualProtect(m.base + m.usable, page, PAGE_NOACCESS, &old);
    return m;
}

void unmap(const Mapping& mapping)
{
    if (mapping.base != nullptr) {
        VirtualFree(mapping.base, 0, MEM_RELEASE);
    }
}

void protect(void* begin, std::size_t length, bool writable)
{
    DWORD old = 0;
    VirtualProtect(begin, length, writable ? PAGE_READWRITE : PAGE_READONLY, &old);
}

uintptr_t threadTag() { return static_cast<uintptr_t>(GetCurrentThreadId()); }

#else

std::size_t pageSize()
{
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

Mapping map(std::size_t bytes)
{
    const std::size_t page = pageSize();
    Mapping m;
    m.usable = (bytes + page - 1) / page * page;
    if (m.usable == 0) {
        m.usable = page;
    }
    void* base = mmap(
        nullptr, m.usable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        return {};
    }
    m.base = static_cast<uint8_t*>(base);
    mprotect(m.base + m.usable, page, PROT_NONE);
    return m;
}

void unmap(const Mapping& mapping)
{
    if (mapping.base != nullptr) {
        munmap(mapping.base, mapping.usable + pageSize());
    }
}

void protect(void* begin, std::size_t length, bool writable)
{
    mprotect(begin, length, writable ? PROT_READ | PROT_WRITE : PROT_READ);
}

uintptr_t threadTag() { return static_cast<uintptr_t>(pthread_self()); }

#endif

int registerRegion(uintptr_t begin, uintptr_t end, FaultClient* client)
{
    installOnce();
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (regions[i].taken.compare_exchange_strong(expected, true)) {
            regions[i].begin.store(begin, std::memory_order_relaxed);
            regions[i].end.store(end, std::memory_order_relaxed);
            regions[i].client.store(client, std::memory_order_release);
            int used = slotsUsed.load();
            while (used < i + 1 && !slotsUsed.compare_exchange_weak(used, i + 1)) {
            }
            return i;
        }
    }
    return -1;
}

void unregisterRegion(int slot)
{
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    regions[slot].client.store(nullptr, std::memory_order_release);
    regions[slot].taken.store(false, std::memory_order_release);
}

} // namespace kestrik::host::pages
