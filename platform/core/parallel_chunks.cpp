// Work shared across cores: a small pool of helper threads that take numbered chunks of one call's work.
//
// A call publishes its work in one atomic word (the call's number, how many
// helpers may join, how many chunks there are and which are taken). Each
// thread first takes its own chunks, the same on every call, so that the data
// it worked on last time is still in its cache; then it takes any chunk left.
// A helper that wakes late thus takes fewer, and the caller never waits for
// one that has not started. A helper can take a chunk only while the word
// still names the call it read, so the call's work is in place while it runs.
// Between calls the helpers spin on the word for a short while (a pass calls
// again within a fraction of a millisecond, far sooner than a sleeping thread
// wakes), then sleep on it, so an idle program uses no processor time. The
// helpers are ended and joined at exit.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a helper keeps spinning after its last chunk before it sleeps.
constexpr auto kSpin = std::chrono::microseconds(300);
constexpr int kMaxThreads = 4;

// The work word: call number (32 bits) | helpers that may join (8) | chunks (8) | the chunks taken so far (16 bits).
constexpr int kMaxChunks = 16;
constexpr uint64_t kTakenMask = (uint64_t{1} << kMaxChunks) - 1;
inline uint32_t CallOf(uint64_t word) { return static_cast<uint32_t>(word >> 32); }
inline int HelpersOf(uint64_t word) { return static_cast<int>((word >> 24) & 0xFF); }
inline int ChunksOf(uint64_t word) { return static_cast<int>((word >> kMaxChunks) & 0xFF); }
inline uint64_t TakenOf(uint64_t word) { return word & kTakenMask; }

inline void spin_pause() { __builtin_ia32_pause(); }

struct Pool {
    std::atomic<uint64_t> word{0};
    std::atomic<int> done{0};      // chunks of the current call finished
    std::atomic<int> sleepers{0};  // helpers asleep on `word`, or about to be
    std::atomic<bool> ending{false};
    const std::function<void(int)>* work = nullptr;  // the current call's; read only by a helper holding a chunk
    std::vector<std::thread> helpers;
    std::mutex calling;  // one call at a time

    ~Pool() {
        ending.store(true);
        word.fetch_add(uint64_t{1} << 32);  // a new call number wakes every helper
        word.notify_all();
        for (std::thread& helper : helpers) helper.join();
    }

    // Runs `chunk` of the call `seen` names unless another thread has taken
    // it; false once the call has moved on.
    bool take(uint64_t seen, int chunk) {
        const uint64_t bit = uint64_t{1} << chunk;
        uint64_t w = word.load(std::memory_order_relaxed);
        while (CallOf(w) == CallOf(seen)) {
            if ((TakenOf(w) & bit) != 0) return true;
            if (word.compare_exchange_weak(w, w | bit, std::memory_order_acquire, std::memory_order_relaxed)) {
                (*work)(chunk);
                done.fetch_add(1, std::memory_order_release);
                return true;
            }
        }
        return false;
    }

    // Takes the chunks of the call `seen` that are this thread's own (`own`,
    // `own` + threads, ...: the same rows on every call, which its cache still
    // holds), then any other not yet taken.
    void take_chunks(uint64_t seen, int own) {
        const int threads = HelpersOf(seen) + 1;
        const int chunks = ChunksOf(seen);
        for (int chunk = own; chunk < chunks; chunk += threads) {
            if (!take(seen, chunk)) return;
        }
        for (int chunk = 0; chunk < chunks; ++chunk) {
            if (!take(seen, chunk)) return;
        }
    }

    // `lastCall`: the call before the first this helper is to join.
    void helper_loop(int index, uint32_t lastCall) {
        for (;;) {
            uint64_t w = word.load(std::memory_order_acquire);
            const Clock::time_point spinUntil = Clock::now() + kSpin;
            for (int n = 0; CallOf(w) == lastCall; ++n) {
                if ((n & 63) == 63 && Clock::now() > spinUntil) {
                    sleepers.fetch_add(1);
                    w = word.load();
                    if (CallOf(w) == lastCall) word.wait(w);
                    sleepers.fetch_sub(1);
                } else {
                    spin_pause();
                }
                w = word.load(std::memory_order_acquire);
            }
            if (ending.load()) return;
            lastCall = CallOf(w);
            if (index < HelpersOf(w)) take_chunks(w, index + 1);
        }
    }

    void ensure_helpers(int count) {
        const uint32_t lastCall = CallOf(word.load(std::memory_order_relaxed));
        while (static_cast<int>(helpers.size()) < count) {
            const int index = static_cast<int>(helpers.size());
            helpers.emplace_back([this, index, lastCall] { helper_loop(index, lastCall); });
        }
    }

    void run(int threads, int chunks, const std::function<void(int)>& call) {
        const std::lock_guard<std::mutex> lock(calling);
        const int helperCount = std::min(threads, kMaxThreads) - 1;
        ensure_helpers(helperCount);
        work = &call;
        done.store(0, std::memory_order_relaxed);
        const uint64_t previous = word.load(std::memory_order_relaxed);
        const uint64_t next = (uint64_t{CallOf(previous) + 1} << 32) | (static_cast<uint64_t>(helperCount) << 24) |
                              (static_cast<uint64_t>(chunks) << kMaxChunks);
        word.store(next);
        if (sleepers.load() > 0) word.notify_all();
        take_chunks(next, 0);
        while (done.load(std::memory_order_acquire) < chunks) spin_pause();
    }
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

int parallel_threads() {
    static const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads);
    return threads;
}

void run_chunks(int threads, int chunks, const std::function<void(int)>& work) {
    if (threads <= 1 || chunks <= 1) {
        for (int chunk = 0; chunk < chunks; ++chunk) work(chunk);
        return;
    }
    // More chunks than one word can mark are handed out in turns.
    for (int first = 0; first < chunks; first += kMaxChunks) {
        const int count = std::min(kMaxChunks, chunks - first);
        const std::function<void(int)> part = [&work, first](int chunk) { work(first + chunk); };
        pool().run(threads, count, first == 0 && count == chunks ? work : part);
    }
}
