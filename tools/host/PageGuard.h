// Memory the host hands out page by page, with a guard page behind it, and
// the process's one handler of write faults on such memory.
//
// A region of pages is registered with a client; a write to a page of the
// region that the page's protection forbids calls the client in the fault
// handler, which may make the page writable and let the write go on. A
// fault anywhere else (the guard page included) goes to the handler that
// was installed before (the sanitizers', or the system's: the process
// dies).
//
// On Linux the handler is a SIGSEGV handler; on Windows a vectored exception
// handler.
//
// Thread context: every function may be called from any thread. A client's
// onWriteFault runs in the fault handler, on the faulting thread: it may use
// only atomics and protect().

#ifndef KESTRIK_TOOLS_HOST_PAGEGUARD_H
#define KESTRIK_TOOLS_HOST_PAGEGUARD_H

#include <cstddef>
#include <cstdint>

namespace kestrik::host::pages {

std::size_t pageSize();

// usable bytes rounded up to whole pages, readable and writable, then one
// page that faults on any access. Null base when the system gives none.
struct Mapping {
    uint8_t* base = nullptr;
    std::size_t usable = 0; // bytes before the guard page
};
Mapping map(std::size_t bytes);
void unmap(const Mapping& mapping);

// Makes whole pages writable (and readable) or read-only.
void protect(void* begin, std::size_t length, bool writable);

class FaultClient {
public:
    // A write to address, in a registered region, faulted. True when the
    // client made it possible (the write is retried); false passes the fault
    // on.
    virtual bool onWriteFault(uintptr_t address) = 0;

protected:
    ~FaultClient() = default;
};

// Registers [begin, end) for client; the slot to unregister with, or -1
// when the table is full (faults there then go on as unknown ones).
int registerRegion(uintptr_t begin, uintptr_t end, FaultClient* client);
void unregisterRegion(int slot);

// The calling thread, as the fault handler records it.
uintptr_t threadTag();

} // namespace kestrik::host::pages

#endif // KESTRIK_TOOLS_HOST_PAGEGUARD_H
