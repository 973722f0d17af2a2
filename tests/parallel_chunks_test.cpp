// Tests of work shared across cores: every chunk runs once, on any number of threads, call after call, awake or after the helpers have slept.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

// Each chunk adds its number + 1 to its own slot; the sums show chunks run
// twice, not at all, or under another number.
void ExpectEveryChunkOnce(int threads, int chunks, int calls) {
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(chunks));
    std::vector<int> plain(static_cast<std::size_t>(chunks), 0);  // written without atomics: a race shows under TSan
    for (int call = 0; call < calls; ++call) {
        run_chunks(threads, chunks, [&](int chunk) {
            runs[static_cast<std::size_t>(chunk)].fetch_add(1, std::memory_order_relaxed);
            plain[static_cast<std::size_t>(chunk)] += chunk + 1;
        });
        // What the chunks wrote is seen whole once the call returns.
        for (int chunk = 0; chunk < chunks; ++chunk) {
            ASSERT_EQ(runs[static_cast<std::size_t>(chunk)].load(), call + 1) << threads << " threads, chunk " << chunk;
            ASSERT_EQ(plain[static_cast<std::size_t>(chunk)], (call + 1) * (chunk + 1)) << chunk;
        }
    }
}

TEST(RunChunks, EveryChunkRunsOnceAndIsSeenWhenTheCallReturns) {
    struct Case {
        int threads, chunks, calls;
    };
    const Case cases[] = {
        {1, 5, 3},       // no helpers
        {4, 0, 3},       // nothing to do
        {4, 1, 3},       // one chunk: run here
        {2, 2, 500},     // one each
        {4, 4, 2000},    // many calls back to back, as passes make them
        {3, 7, 500},     // more chunks than threads
        {4, 3, 500},     // more threads than chunks
        {4, 40, 50},     // more chunks than one call's word can mark: in turns
        {16, 5, 100},    // more threads asked for than the pool keeps
    };
    for (const Case& c : cases) ExpectEveryChunkOnce(c.threads, c.chunks, c.calls);
}

TEST(RunChunks, ChunksRunOnSeveralThreadsAtOnce) {
    // Every chunk waits until all have started: this returns only if the
    // chunks really run side by side (each thread starts with its own).
    std::atomic<int> started{0};
    run_chunks(3, 3, [&started](int) {
        started.fetch_add(1);
        while (started.load() < 3) std::this_thread::yield();
    });
    EXPECT_EQ(started.load(), 3);
}

TEST(RunChunks, HelpersThatHaveGoneToSleepWakeForTheNextCall) {
    for (int round = 0; round < 3; ++round) {
        ExpectEveryChunkOnce(4, 4, 20);
        // Long past the helpers' spin: they sleep until the next call.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::atomic<int> started{0};
    run_chunks(4, 4, [&started](int) {
        started.fetch_add(1);
        while (started.load() < 4) std::this_thread::yield();
    });
    EXPECT_EQ(started.load(), 4);
}

}  // namespace
