// Comets of a grid flown ahead on helper threads: batches claimed in grid order into a ring of records that the drawing thread empties in order.
#include "impact_scenarios/flight_ahead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/platform.h"

namespace {

// Comets flown side by side on one thread.
constexpr std::size_t kBatch = 4;
// More helpers than this gain little: the drawing of each comet then sets the pace.
constexpr int kMostHelpers = 3;
// How often a waiting drawing thread looks whether the program is to end.
constexpr auto kWaitSlice = std::chrono::milliseconds(2);

std::atomic<int> gHelpers{-1};

int HelperCount() {
    const int chosen = gHelpers.load();
    if (chosen >= 0) return chosen;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, kMostHelpers);
}

}  // namespace

struct FlightsAheadWork {
    FlightRules rules;
    std::vector<CometStart> starts;
    std::size_t window = 0;              // records held at most; a multiple of kBatch
    std::vector<FlightRecord> ring;      // comet n's record in slot n % window
    std::vector<int64_t> holds;          // per slot: the comet whose finished record it holds, or -1
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nextClaim = 0;  // the first comet no thread has taken
    std::size_t consumed = 0;   // comets below this are drawn: their slots may be reused
    bool stopping = false;
    // Waiters, so that a change wakes someone only when someone waits for it.
    int helpersWaiting = 0;
    bool drawerWaiting = false;
    std::atomic<bool> cancel{false};
    std::vector<std::thread> helpers;
};

namespace {

// Takes the next batch when its slots are free; false when there is none.
bool Claim(FlightsAheadWork& w, std::size_t& first, std::size_t& count) {
    if (w.nextClaim >= w.starts.size()) return false;
    first = w.nextClaim;
    count = std::min(kBatch, w.starts.size() - first);
    if (first + count > w.consumed + w.window) return false;
    w.nextClaim = first + count;
    return true;
}

// Batches start at multiples of kBatch, so their slots lie side by side.
bool FlyBatch(FlightsAheadWork& w, std::size_t first, std::size_t count, const std::atomic<bool>* cancel) {
    return FlyComets(w.rules, &w.starts[first], &w.ring[first % w.window], static_cast<int>(count), cancel);
}

void Publish(FlightsAheadWork& w, std::size_t first, std::size_t count) {
    for (std::size_t n = first; n < first + count; ++n) w.holds[n % w.window] = static_cast<int64_t>(n);
    if (w.drawerWaiting) w.changed.notify_all();
}

void HelperLoop(FlightsAheadWork& w) {
    std::unique_lock lock(w.mutex);
    while (!w.stopping) {
        std::size_t first = 0, count = 0;
        if (!Claim(w, first, count)) {
            ++w.helpersWaiting;
            w.changed.wait(lock);
            --w.helpersWaiting;
            continue;
        }
        lock.unlock();
        const bool flown = FlyBatch(w, first, count, &w.cancel);
        lock.lock();
        if (!flown) return;
        Publish(w, first, count);
    }
}

}  // namespace

FlightsAhead::FlightsAhead(const FlightRules& rules, std::vector<CometStart> starts)
    : work(std::make_unique<FlightsAheadWork>()) {
    FlightsAheadWork& w = *work;
    const int helpers = HelperCount();
    w.rules = rules;
    w.starts = std::move(starts);
    w.window = kBatch * 2 * static_cast<std::size_t>(helpers + 1);
    w.ring.resize(w.window);
    w.holds.assign(w.window, -1);
    for (int k = 0; k < helpers; ++k) w.helpers.emplace_back(HelperLoop, std::ref(w));
}

FlightsAhead::~FlightsAhead() {
    FlightsAheadWork& w = *work;
    {
        std::lock_guard lock(w.mutex);
        w.stopping = true;
        w.cancel = true;
    }
    w.changed.notify_all();
    for (std::thread& helper : w.helpers) helper.join();
}

const FlightRecord& AwaitFlight(FlightsAhead& flights, std::size_t n) {
    FlightsAheadWork& w = *flights.work;
    std::unique_lock lock(w.mutex);
    for (;;) {
        if (w.holds[n % w.window] == static_cast<int64_t>(n)) return w.ring[n % w.window];
        std::size_t first = 0, count = 0;
        if (w.nextClaim == n && Claim(w, first, count)) {
            // Nobody has it yet: fly it here, asking the platform whether to go on.
            lock.unlock();
            FlyBatch(w, first, count, nullptr);
            lock.lock();
            Publish(w, first, count);
            continue;
        }
        w.drawerWaiting = true;
        w.changed.wait_for(lock, kWaitSlice);
        w.drawerWaiting = false;
        lock.unlock();
        check_end_request();
        lock.lock();
    }
}

void FinishFlight(FlightsAhead& flights, std::size_t n) {
    FlightsAheadWork& w = *flights.work;
    bool wake = false;
    {
        std::lock_guard lock(w.mutex);
        w.holds[n % w.window] = -1;
        w.consumed = n + 1;
        // A batch can be taken once its last slot is free.
        wake = w.helpersWaiting > 0 && w.nextClaim < w.starts.size() &&
               std::min(w.nextClaim + kBatch, w.starts.size()) <= w.consumed + w.window;
    }
    if (wake) w.changed.notify_all();
}

void SetFlightHelpers(int count) { gHelpers = count; }
