// Interface 11's buffers as the host holds them: poisoned and guarded,
// counted, uploaded only inside execute on its thread, read-only once
// uploaded, returned only within the host's calls, none held after the
// instance is destroyed; and the write tracking that tells on which thread
// an upload's bytes were written.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "tests/host/FakeTop.h"
#include "tests/host/FakeTop11.h"
#include "tests/support/PluginTest.h"
#include "tools/host/Poison.h"
#include "tools/host/Values11.h"

namespace kestrik::test {
namespace {

using Buffer = TD::OP_SmartRef<TD::TOP_Buffer>;
using TD::OP_PixelFormat;

// Asks for no flags and leaves the last argument null. The result can be empty when the host
// refuses, as under the Empty grant below, so a test that may be refused must check it before
// using data.
Buffer makeBuffer(TD::TOP_Context* context, uint64_t bytes)
{
    return context->createOutputBuffer(bytes, TD::TOP_BufferFlags::None, nullptr);
}

// The buffer must still be held: an accepted upload or a return empties the reference, so filling
// comes before either.
void fill(Buffer& buffer, uint8_t value)
{
    std::memset(buffer->data, value, static_cast<std::size_t>(buffer->size));
}

const TD::TOP_UploadInfo kSmallGrey = uploadInfo(16, 4, OP_PixelFormat::Mono8Fixed);
// Mono8Fixed takes one byte a pixel, so 16 x 4 pixels need 64 bytes. Change this together with the
// size in kSmallGrey, since the tests create buffers of this length for that upload.
constexpr uint64_t kSmallGreyBytes = 16 * 4;

// A node whose execute the test sets cook by cook.
class Buffer11Test : public ::testing::Test {
protected:
    // Installs one execute that looks up step_ at each call, so a single node can cook several
    // times with different steps. The assertion leaves only this method when create fails, not the
    // test that called it.
    void make(host::HostOptions options = {})
    {
        script_.execute
            = [this](TD::TOP_Output* output, const TD::OP_Inputs*, TD::TOP_Context* context) {
                  // step_ is empty until the first call of cook, and calling an empty
                  // std::function would throw.
                  if (step_) {
                      step_(output, context);
                  }
              };
        node_ = fakeNode11(script_, std::move(options), &top_);
        ASSERT_TRUE(node_->create());
    }
    void SetUp() override { make(); }

    // Swaps in the step before cooking. The step stays in step_ afterwards together with whatever
    // it captured by reference, so those locals must outlive any later cook that does not replace
    // it.
    host::CookReport cook(std::function<void(TD::TOP_Output*, TD::TOP_Context*)> step)
    {
        step_ = std::move(step);
        return node_->cook();
    }

    // Members are destroyed in reverse order, so node_ goes first, while the script and the step
    // its execute reaches through this still exist. Keep node_ last.
    FakeScript11 script_;
    FakeTop11* top_ = nullptr;
    std::function<void(TD::TOP_Output*, TD::TOP_Context*)> step_;
    std::unique_ptr<host::HostEmulator> node_;
};

TEST_F(Buffer11Test, FreshBufferHoldsPoisonAndEndsAtItsSize)
{
    Buffer buffer = makeBuffer(top_->context(), 1000);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->size, 1000U);
    EXPECT_EQ(buffer->flags, TD::TOP_BufferFlags::None);
    const auto* data = static_cast<const uint8_t*>(buffer->data);
    // poisonedBytes counts the bytes that still hold the poison, so a result equal to the size
    // means that no byte came zeroed or with older content.
    EXPECT_EQ(host::poisonedBytes(data, 1000), 1000U);
    EXPECT_EQ(node_->counters().buffersCreated, 1U);
    EXPECT_EQ(node_->counters().buffersAlive, 1U);
    buffer.release();
    EXPECT_EQ(node_->counters().buffersReleased, 1U);
    EXPECT_EQ(node_->counters().buffersAlive, 0U);
}

// The flags are judged by their numbers, the host's own: Readable (1) is
// made and carried, a number of no flag gets nothing; a returned buffer is
// reused only for a request of its flags.
TEST_F(Buffer11Test, BufferCarriesTheFlagsAskedAndFlagsOfNoNumberGetNone)
{
    TD::TOP_Context* context = top_->context();
    const auto readableFlag
        = static_cast<TD::TOP_BufferFlags>(host::values11::bufferFlags::kReadable);
    Buffer readable = context->createOutputBuffer(100, readableFlag, nullptr);
    ASSERT_TRUE(readable);
    EXPECT_EQ(static_cast<int32_t>(readable->flags), host::values11::bufferFlags::kReadable);

    // The number 2 raises both the unknown-flags and the refused counter, but not buffersCreated,
    // which is why the total at the end is 3.
    Buffer unknown = context->createOutputBuffer(100, static_cast<TD::TOP_BufferFlags>(2), nullptr);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(node_->counters().unknownBufferFlags, 1U);
    EXPECT_EQ(node_->counters().refusedBuffers, 1U);

    // The address is kept because returnBuffer empties the reference, and it is the only way to
    // recognise the same memory when it is handed out again.
    void* const readableData = readable->data;
    // The return is made inside a cook because one made between the host's calls would be counted
    // as off the cook's thread.
    cook([&readable](TD::TOP_Output*, TD::TOP_Context* c) { c->returnBuffer(&readable); });
    // The size equals that of the returned buffer, so only the differing flags can keep the host
    // from reusing it here.
    Buffer plain = makeBuffer(context, 100);
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->data, readableData);
    EXPECT_EQ(static_cast<int32_t>(plain->flags), host::values11::bufferFlags::kNone);
    Buffer again = context->createOutputBuffer(100, readableFlag, nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data, readableData);
    // The three are readable, plain and again: a reused buffer counts as created once more.
    EXPECT_EQ(node_->counters().buffersCreated, 3U);
}

using Buffer11DeathTest = Buffer11Test;

TEST_F(Buffer11DeathTest, WritePastTheEndFaults)
{
    // In this style the child process runs the test again from its start up to the death
    // statement, instead of going on from a bare fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Buffer buffer = makeBuffer(top_->context(), 1000);
    // Volatile keeps the compiler from dropping stores whose values nobody reads; without the
    // store there would be no fault to see.
    auto* data = static_cast<volatile uint8_t*>(buffer->data);
    data[999] = 1; // the last byte is the buffer's
    // Index 1000 is the first byte beyond the 1000 asked for. The empty pattern accepts whatever
    // the dying process prints.
    EXPECT_DEATH(data[1000] = 1, "");
}

// Every buffer ends one way, once: uploaded, returned or released; the
// references are counted however they are copied or moved.
TEST_F(Buffer11Test, EveryBufferIsUploadedReturnedOrReleasedOnce)
{
    cook([](TD::TOP_Output* output, TD::TOP_Context* context) {
        Buffer uploaded = makeBuffer(context, kSmallGreyBytes);
        Buffer returned = makeBuffer(context, kSmallGreyBytes);
        Buffer released = makeBuffer(context, kSmallGreyBytes);
        fill(uploaded, 1);
        Buffer copy = released; // two references, one buffer
        Buffer moved = std::move(copy);
        EXPECT_FALSE(copy); // NOLINT(bugprone-use-after-move): moved from is empty
        output->uploadBuffer(&uploaded, kSmallGrey, nullptr);
        EXPECT_FALSE(uploaded);
        context->returnBuffer(&returned);
        EXPECT_FALSE(returned);
        // This drops one of two references, so the buffer lives on in moved and counts as released
        // only when the lambda ends, once and not twice.
        released.release();
        EXPECT_EQ(moved->size, kSmallGreyBytes); // still alive through the moved reference
    });
    const host::HostCounters c = node_->counters();
    EXPECT_EQ(c.buffersCreated, 3U);
    EXPECT_EQ(c.buffersUploaded, 1U);
    EXPECT_EQ(c.buffersReturned, 1U);
    EXPECT_EQ(c.buffersReleased, 1U);
    EXPECT_EQ(c.buffersAlive, 0U);
    EXPECT_EQ(c.returnsOffCookThread, 0U);
    EXPECT_EQ(c.uploads, 1U);
}

TEST_F(Buffer11Test, ReturnedBufferIsReusedFresh)
{
    void* first = nullptr;
    cook([&first](TD::TOP_Output*, TD::TOP_Context* context) {
        Buffer buffer = makeBuffer(context, kSmallGreyBytes);
        first = buffer->data;
        // The value 9 marks the old content, so the poison check in the next cook would fail if
        // the bytes were handed over as they were left.
        fill(buffer, 9);
        context->returnBuffer(&buffer);
    });
    cook([&first](TD::TOP_Output* output, TD::TOP_Context* context) {
        Buffer again = makeBuffer(context, kSmallGreyBytes);
        EXPECT_EQ(again->data, first);
        EXPECT_EQ(host::poisonedBytes(static_cast<const uint8_t*>(again->data), kSmallGreyBytes),
            kSmallGreyBytes);
        fill(again, 3);
        output->uploadBuffer(&again, kSmallGrey, nullptr);
    });
    EXPECT_EQ(node_->shown()->bytes, std::vector<uint8_t>(kSmallGreyBytes, 3));
    // Two creations for one block of memory: the count follows what was handed out, not what was
    // allocated.
    EXPECT_EQ(node_->counters().buffersCreated, 2U);
    EXPECT_EQ(node_->counters().buffersAlive, 0U);
}

TEST_F(Buffer11Test, UploadOutsideExecuteIsRefusedAndCounted)
{
    TD::TOP_Output* kept = nullptr;
    Buffer late;
    // Runs after execute has ended, when kept is already set. The test on late makes the upload
    // happen once, even if the hook is called again.
    script_.afterExecute = [&kept, &late](TD::TOP_Context* context) {
        if (kept != nullptr && !late) {
            late = makeBuffer(context, kSmallGreyBytes);
            fill(late, 5);
            kept->uploadBuffer(&late, kSmallGrey, nullptr);
        }
    };
    cook([&kept](TD::TOP_Output* output, TD::TOP_Context*) { kept = output; });
    EXPECT_TRUE(late); // refused: still the operator's
    EXPECT_EQ(node_->counters().uploadsOutsideExecute, 1U);
    EXPECT_EQ(node_->counters().buffersUploaded, 0U);
    // A width of zero means that no picture has been shown, so the refused upload left no trace.
    EXPECT_EQ(node_->shown()->width, 0);

    // Between cooks, from the test's thread.
    kept->uploadBuffer(&late, kSmallGrey, nullptr);
    EXPECT_TRUE(late);
    EXPECT_EQ(node_->counters().uploadsOutsideExecute, 2U);
    // Since both uploads were refused, the reference is still the test's to give up, and the
    // buffer ends as released rather than uploaded.
    late.release();
    EXPECT_EQ(node_->counters().buffersReleased, 1U);
    EXPECT_EQ(node_->counters().buffersAlive, 0U);
}

TEST_F(Buffer11Test, UploadFromAnotherThreadDuringExecuteIsRefused)
{
    const host::CookReport report = cook([](TD::TOP_Output* output, TD::TOP_Context* context) {
        Buffer buffer = makeBuffer(context, kSmallGreyBytes);
        fill(buffer, 1);
        // The upload falls within execute in time, so only the calling thread can be the ground
        // for refusing it. Joining first makes the outcome visible to the check that follows.
        std::thread other([&] { output->uploadBuffer(&buffer, kSmallGrey, nullptr); });
        other.join();
        EXPECT_TRUE(buffer);
    });
    EXPECT_FALSE(report.uploaded);
    EXPECT_EQ(node_->counters().uploadsOutsideExecute, 1U);
    // The refused buffer is still referenced when the lambda ends, and that last reference going
    // away is the one release.
    EXPECT_EQ(node_->counters().buffersReleased, 1U);
}

// The bytes are the host's after the upload: a write is caught and
// counted, the program goes on, and what the host shows stays.
TEST_F(Buffer11Test, WriteAfterUploadIsCountedAndChangesNothingShown)
{
    // A raw pointer is needed because the upload empties the reference, leaving no other way to
    // reach the bytes.
    uint8_t* data = nullptr;
    script_.afterExecute = [&data](TD::TOP_Context*) {
        if (data != nullptr) {
            data[0] = 0xAA;
            data[kSmallGreyBytes - 1] = 0xAA; // the same page: caught once
        }
    };
    cook([&data](TD::TOP_Output* output, TD::TOP_Context* context) {
        Buffer buffer = makeBuffer(context, kSmallGreyBytes);
        fill(buffer, 4);
        data = static_cast<uint8_t*>(buffer->data);
        output->uploadBuffer(&buffer, kSmallGrey, nullptr);
    });
    EXPECT_EQ(node_->counters().writesAfterUpload, 1U);
    EXPECT_EQ(data[0], 0xAA); // the write went through
    EXPECT_EQ(node_->shown()->bytes, std::vector<uint8_t>(kSmallGreyBytes, 4));
}

// A return from the wrong thread is counted but still carried out: the buffer counts as returned,
// and in the end none is alive.
TEST_F(Buffer11Test, ReturnOffTheCooksThreadIsCounted)
{
    Buffer spare;
    cook([&spare](TD::TOP_Output*, TD::TOP_Context* context) {
        Buffer buffer = makeBuffer(context, kSmallGreyBytes);
        std::thread other([&] { context->returnBuffer(&buffer); });
        other.join();
        // Made within the cook but kept beyond it, so that it can be returned when no call of the
        // host is running.
        spare = makeBuffer(context, 32);
    });
    EXPECT_EQ(node_->counters().returnsOffCookThread, 1U);
    EXPECT_EQ(node_->counters().buffersReturned, 1U);
    top_->context()->returnBuffer(&spare); // between the host's calls
    EXPECT_EQ(node_->counters().returnsOffCookThread, 2U);
    EXPECT_EQ(node_->counters().buffersAlive, 0U);
}

// Three buffers are made and one is returned, so two are left in held, which outlives the
// instance. The error text must give that same number.
TEST_F(Buffer11Test, BuffersHeldAfterDestroyAreCountedAndReported)
{
    std::vector<Buffer> held;
    cook([&held](TD::TOP_Output*, TD::TOP_Context* context) {
        held.push_back(makeBuffer(context, kSmallGreyBytes));
        held.push_back(makeBuffer(context, 100));
        Buffer gone = makeBuffer(context, 100);
        context->returnBuffer(&gone);
    });
    node_->destroy();
    EXPECT_EQ(node_->counters().buffersHeldAfterDestroy, 2U);
    EXPECT_NE(node_->error().find("2 buffer(s)"), std::string::npos) << node_->error();
    // References dropped after destroy still reach the counters, so node_ has to exist until held
    // is empty.
    held.clear();
    EXPECT_EQ(node_->counters().buffersReleased, 2U);
    EXPECT_EQ(node_->counters().buffersAlive, 0U);
}

TEST_F(Buffer11Test, InstanceThatLetsGoOfItsBuffersLeavesNoneHeld)
{
    std::vector<Buffer> held;
    // The operator's own destroy hook drops the references, and the host counts what is held only
    // after it has run; compare the test above, where nothing clears them.
    script_.destroy = [&held](TD::TOP_Context*) { held.clear(); };
    cook([&held](TD::TOP_Output*, TD::TOP_Context* context) {
        held.push_back(makeBuffer(context, kSmallGreyBytes));
    });
    node_->destroy();
    EXPECT_EQ(node_->counters().buffersHeldAfterDestroy, 0U);
    EXPECT_TRUE(node_->error().empty()) << node_->error();
}

// createOutputBuffer from any thread, several at once.
TEST_F(Buffer11Test, BuffersFromManyThreadsAtOnceAreAllCounted)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<std::thread> threads;
    std::atomic<int> empty{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &empty] {
            for (int i = 0; i < kEach; ++i) {
                // Sizes run from 64 + t * 8 to 24 more: thread 0 asks for 64 to 88 bytes and
                // thread 1 for 72 to 96. The ranges overlap, so threads may ask for equal sizes at
                // the same time.
                Buffer b = makeBuffer(top_->context(), static_cast<uint64_t>(64 + t * 8 + i));
                if (!b) {
                    // Failures are gathered in an atomic and checked after the join, on the test's
                    // own thread.
                    ++empty;
                    continue;
                }
                // Touches the last byte, the one next to the guard, so a buffer shorter than its
                // stated size would show.
                static_cast<uint8_t*>(b->data)[b->size - 1] = static_cast<uint8_t>(i);
                // The second reference makes each thread count up and down as well. Both go at the
                // end of the pass, which must give one release, so 4 x 25 passes make 100.
                Buffer copy = b;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(empty.load(), 0);
    const host::HostCounters c = node_->counters();
    EXPECT_EQ(c.buffersCreated, static_cast<uint64_t>(kThreads * kEach));
    EXPECT_EQ(c.buffersReleased, static_cast<uint64_t>(kThreads * kEach));
    EXPECT_EQ(c.buffersAlive, 0U);
}

struct GrantCase {
    const char* name;
    host::BufferGrant grant;
    bool given;
    // Compared only when a buffer is given; the 0 of the Empty case is never checked.
    uint64_t size;
};

class BufferGrantTest : public ::testing::TestWithParam<GrantCase> { };

TEST_P(BufferGrantTest, HostGivesWhatTheOptionSays)
{
    const GrantCase& c = GetParam();
    FakeScript11 script;
    host::HostOptions options;
    // The answer ignores the size asked for, so the case alone decides what the host does with the
    // 1000 bytes requested below.
    options.grantBuffer = [&c](uint64_t) { return c.grant; };
    FakeTop11* top = nullptr;
    auto node = fakeNode11(script, options, &top);
    ASSERT_TRUE(node->create());
    Buffer buffer = makeBuffer(top->context(), 1000);
    EXPECT_EQ(static_cast<bool>(buffer), c.given);
    if (buffer) {
        EXPECT_EQ(buffer->size, c.size);
    }
    // Smaller counts as refused although a buffer arrives: 500 of the 1000 bytes are given and the
    // counter still goes to 1. An operator must therefore check the size as well as the reference.
    EXPECT_EQ(node->counters().refusedBuffers, c.grant == host::BufferGrant::Give ? 0U : 1U);
}

INSTANTIATE_TEST_SUITE_P(Grants, BufferGrantTest,
    ::testing::Values(GrantCase{"Give", host::BufferGrant::Give, true, 1000},
        GrantCase{"Empty", host::BufferGrant::Empty, false, 0},
        GrantCase{"Smaller", host::BufferGrant::Smaller, true, 500}),
    CaseName());

// Write tracking: an upload filled on the cook's thread is told apart from
// one filled on a worker, which is how a test shows that execute does not
// copy.
struct WriterCase {
    const char* name;
    bool onWorker;
    bool trackWrites;
    // Counts uploads, not pages or bytes, so a picture of several pages written on the cook's
    // thread still gives 1.
    uint64_t writtenOnCookThread;
};

class WriteTrackingTest : public ::testing::TestWithParam<WriterCase> { };

TEST_P(WriteTrackingTest, UploadsWrittenOnTheCooksThreadAreCounted)
{
    const WriterCase& c = GetParam();
    FakeScript11 script;
    host::HostOptions options;
    options.trackWrites = c.trackWrites;
    // A picture of several pages: every page is judged.
    const TD::TOP_UploadInfo info = uploadInfo(64, 80, OP_PixelFormat::RGBA8Fixed);
    // Four bytes a pixel make 20480 bytes, which is five pages of 4096.
    const uint64_t bytes = 64 * 80 * 4;
    script.execute
        = [&c, &info](TD::TOP_Output* output, const TD::OP_Inputs*, TD::TOP_Context* context) {
              Buffer buffer = makeBuffer(context, bytes);
              const auto write = [&buffer] { fillPattern(buffer->data, 64, 80, 4); };
              if (c.onWorker) {
                  std::thread worker(write);
                  // The worker must have finished before the upload, because the bytes are the
                  // host's from then on.
                  worker.join();
              } else {
                  write();
              }
              output->uploadBuffer(&buffer, info, nullptr);
          };
    auto node = fakeNode11(script, options);
    ASSERT_TRUE(node->create());
    const host::CookReport report = node->cook();
    ASSERT_TRUE(report.picture) << report.error;
    EXPECT_FALSE(report.picture->poisoned);
    // The last byte of the last pixel, at offset (79 * 64 + 63) * 4 + 3 = 20479, shows that the
    // pattern arrived up to the end of the buffer.
    EXPECT_EQ(report.picture->pixel(63, 79)[3], pixelPattern(63, 79, 3));
    EXPECT_EQ(node->counters().uploadsWrittenOnCookThread, c.writtenOnCookThread);
}

// The untracked case writes on the cook's thread and still expects 0, so a zero says something
// about the writer only when trackWrites is on.
INSTANTIATE_TEST_SUITE_P(Writers, WriteTrackingTest,
    ::testing::Values(WriterCase{"CookThread", false, true, 1}, WriterCase{"Worker", true, true, 0},
        WriterCase{"CookThreadUntracked", false, false, 0}),
    CaseName());

} // namespace
} // namespace kestrik::test
