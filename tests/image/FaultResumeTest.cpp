// The "RGB8" copy into a host buffer whose pages fault on their first write
// and are made writable by an exception handler that lets the copy go on, as
// the host emulator's write tracking does. A handler need not give back
// every register as it was: Wine's gives back no AVX-512 mask register. On
// Linux the handler here forgets them the same way (the saved mask state is
// marked as never used, so the kernel gives them back all zero); under Wine
// its own handling does it. Every form, both host layouts: every pixel must
// still be the camera's.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PixelCopy.h"

#if defined(__linux__) && defined(__x86_64__)
#define KESTRIK_FAULT_RESUME 1
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#elif defined(_WIN64)
#define KESTRIK_FAULT_RESUME 1
#include <windows.h>
#endif

namespace kestrik::test {
namespace {

#ifdef KESTRIK_FAULT_RESUME

// The buffer the handler serves; one at a time.
struct Guarded {
    uint8_t* base = nullptr;
    std::size_t bytes = 0;
    std::size_t page = 0;
    std::atomic<int> faults{0};
};
Guarded guarded;

uint8_t* PageOf(const void* address)
{
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    return reinterpret_cast<uint8_t*>(a - a % guarded.page);
}

bool Inside(const void* address)
{
    const auto* p = static_cast<const uint8_t*>(address);
    return p >= guarded.base && p < guarded.base + guarded.bytes;
}

#if defined(__linux__)

struct sigaction previousAction;

// The mask registers (k0 to k7) of the interrupted code come back as never
// used, all zero: the saved state's XSAVE header (after the 512 bytes of the
// FXSAVE area) loses its bit for them.
void ForgetMaskRegisters(void* context)
{
    auto* fx = reinterpret_cast<uint8_t*>(static_cast<ucontext_t*>(context)->uc_mcontext.fpregs);
    if (fx == nullptr) {
        return;
    }
    constexpr std::size_t kSoftwareBytes = 464; // where the kernel marks an XSAVE frame
    constexpr uint32_t kXsaveMagic = 0x46505853U;
    uint32_t magic = 0;
    std::memcpy(&magic, fx + kSoftwareBytes, sizeof magic);
    if (magic != kXsaveMagic) {
        return;
    }
    constexpr std::size_t kHeader = 512;
    constexpr uint64_t kMaskState = uint64_t{1} << 5;
    uint64_t present = 0;
    std::memcpy(&present, fx + kHeader, sizeof present);
    present &= ~kMaskState;
    std::memcpy(fx + kHeader, &present, sizeof present);
}

void OnFault(int signal, siginfo_t* info, void* context)
{
    if (!Inside(info->si_addr)) {
        sigaction(signal, &previousAction, nullptr); // the fault comes again, not ours
        return;
    }
    mprotect(PageOf(info->si_addr), guarded.page, PROT_READ | PROT_WRITE);
    guarded.faults.fetch_add(1, std::memory_order_relaxed);
    ForgetMaskRegisters(context);
}

std::size_t PageBytes() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

uint8_t* MapReadOnly(std::size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

void Unmap(uint8_t* p, std::size_t bytes) { munmap(p, bytes); }

struct HandlerScope {
    HandlerScope()
    {
        struct sigaction action { };
        action.sa_sigaction = OnFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGSEGV, &action, &previousAction);
    }
    ~HandlerScope() { sigaction(SIGSEGV, &previousAction, nullptr); }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

#else // Windows

LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const auto* address = reinterpret_cast<const void*>(record->ExceptionInformation[1]);
    if (!Inside(address)) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    DWORD old = 0;
    VirtualProtect(PageOf(address), guarded.page, PAGE_READWRITE, &old);
    guarded.faults.fetch_add(1, std::memory_order_relaxed);
    return EXCEPTION_CONTINUE_EXECUTION;
}

std::size_t PageBytes()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

uint8_t* MapReadOnly(std::size_t bytes)
{
    return static_cast<uint8_t*>(
        VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY));
}

void Unmap(uint8_t* p, std::size_t) { VirtualFree(p, 0, MEM_RELEASE); }

struct HandlerScope {
    HandlerScope()
        : handle(AddVectoredExceptionHandler(1, OnException))
    { }
    ~HandlerScope() { RemoveVectoredExceptionHandler(handle); }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
    void* handle;
};

#endif

struct LayoutCase {
    const char* name;
    int32_t pixelType;
    HostRows rows;
    // Where the host pixels start in the first page: at its start, or on
    // the 4-byte grid off every vector boundary (as a host buffer that ends
    // at a page does), so that the first fault comes before the vector part.
    std::size_t offset;
    // As each interface uses its buffer, which decides CopyToHost's stores.
    HostUse use;
};

class FaultResumeTest : public ::testing::TestWithParam<LayoutCase> { };

// Wider than a page of host bytes and many pages high, so that pages fault
// in the middle of every kernel's run.
constexpr uint32_t kWidth = 1936;
constexpr uint32_t kHeight = 24;

TEST_P(FaultResumeTest, RgbCopyIsWholeAfterEveryPageFaultsOnItsFirstWrite)
{
    const LayoutCase& c = GetParam();
    std::vector<uint8_t> camera(std::size_t{3} * kWidth * kHeight);
    for (std::size_t i = 0; i < camera.size(); ++i) {
        camera[i] = static_cast<uint8_t>(i * 7 + i / 3);
    }
    const bool bgra = c.pixelType == kPixelTypeBGRA8;
    guarded.page = PageBytes();
    const std::size_t bytes = std::size_t{4} * kWidth * kHeight;
    const std::size_t mapped = (c.offset + bytes + guarded.page - 1) / guarded.page * guarded.page;

    std::vector<WriteForm> forms = CopyForms(PixelLayout::Rgb8);
    forms.insert(forms.begin(), ChosenCopyForm(PixelLayout::Rgb8, bytes, c.use));
    for (std::size_t f = 0; f < forms.size(); ++f) {
        const WriteForm& form = forms[f];
        uint8_t* const pages = MapReadOnly(mapped);
        ASSERT_NE(pages, nullptr);
        uint8_t* const host = pages + c.offset;
        guarded.base = pages;
        guarded.bytes = mapped;
        guarded.faults.store(0);
        {
            const HandlerScope handler;
            const CameraImage image{camera.data(), kWidth, kHeight, PixelLayout::Rgb8};
            const HostImage destination{host, kWidth, kHeight, c.pixelType, c.rows, c.use};
            if (f == 0) {
                CopyToHost(image, destination);
            } else {
                CopyToHostAs(form, image, destination);
            }
        }
        const std::string name = (f == 0 ? "CopyToHost, " : "") + NameOf(form);
        EXPECT_EQ(guarded.faults.load(), static_cast<int>(mapped / guarded.page)) << name;
        std::size_t wrong = 0;
        std::string first;
        for (uint32_t y = 0; y < kHeight; ++y) {
            const uint32_t hostY = c.rows == HostRows::TopFirst ? y : kHeight - 1 - y;
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint8_t* in = &camera[3 * (std::size_t{y} * kWidth + x)];
                const uint8_t* out = host + 4 * (std::size_t{hostY} * kWidth + x);
                const uint8_t expected[4]
                    = {in[bgra ? 2 : 0], in[1], in[bgra ? 0 : 2], uint8_t{255}};
                if (std::memcmp(out, expected, 4) != 0) {
                    if (wrong++ == 0) {
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0U) << name << ": first wrong pixel at " << first;
        Unmap(pages, mapped);
        guarded.base = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(HostLayouts, FaultResumeTest,
    ::testing::Values(
        LayoutCase{"BgraTopFirst", kPixelTypeBGRA8, HostRows::TopFirst, 0, HostUse::kHandedOver},
        LayoutCase{"BgraTopFirstOffTheVectorGrid", kPixelTypeBGRA8, HostRows::TopFirst, 36,
            HostUse::kHandedOver},
        LayoutCase{
            "RgbaBottomFirst", kPixelTypeRGBA8, HostRows::BottomFirst, 0, HostUse::kReadRightAfter},
        LayoutCase{"RgbaBottomFirstOffTheVectorGrid", kPixelTypeRGBA8, HostRows::BottomFirst, 36,
            HostUse::kReadRightAfter}),
    [](const ::testing::TestParamInfo<LayoutCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

#endif // KESTRIK_FAULT_RESUME

} // namespace
} // namespace kestrik::test
