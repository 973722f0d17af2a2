// Speed of the impact-probability demonstration, headless at 1777 x 1000: wall time of a whole grid, flight steps per second, the share spent presenting frames.
//
// Runs, each the real program from its start:
//   1. the default demonstration (Ctrl+A: 5 km/s, radius 30), timed from the
//      frame on which Ctrl+A is read to the last comet's frame;
//   2. the same with every flight on the drawing thread (no helpers);
//   3. the 40 km/s grid (the digit 7 after the first comet), timed from that
//      comet's frame;
// and the flight kernel alone on one core: the first layer of the default
// grid flown side by side, and one comet after another.
// Targets: the default run in at most 2 s, at least 3e7 flight steps per
// second on one core. The last column, the drawing thread's CPU time, holds
// still on a busy machine, where the wall times do not.
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/demonstration_bench.h"
#include "impact_scenarios/demonstration.h"
#include "impact_scenarios/flight_ahead.h"
#include "impact_scenarios/impact_shared.h"
#include "main/main_program.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU time of the calling thread: on a busy machine, what the run cost this
// thread, whatever else ran meanwhile.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct GridRun {
    double seconds = 0;     // from the starting frame to the last comet's
    double cpu = 0;         // of it, the drawing thread's CPU time
    double presenting = 0;  // of it, inside display_frame
    double flightSteps = 0;
    double comets = 0;
    uint64_t frames = 0;
};

// The program from its start with `keys` (frame, name); the grid's time runs
// from the frame `startFrame` to the last frame the grid presents (the end
// of the run waits for a key that never comes).
GridRun RunGrid(const std::vector<std::pair<uint64_t, std::string>>& keys, uint64_t startFrame) {
    HeadlessScript script;
    for (const auto& [frame, name] : keys) script.keys.push_back({frame, *key_from_name(name)});
    PlatformHooks hooks = headless_hooks(script);
    std::vector<Clock::time_point> frameTimes;
    std::vector<double> presentingAt, cpuAt;
    const auto inner = hooks.frame_presented;
    hooks.frame_presented = [&](uint64_t number) {
        inner(number);
        frameTimes.push_back(Clock::now());
        presentingAt.push_back(seconds_presenting());
        cpuAt.push_back(ThreadSeconds());
    };
    platform_reset(hooks);
    for (const auto& k : script.keys)
        if (k.frame == 0) push_key(k.key);
    run_program(MainProgram);

    GridRun run;
    if (frameTimes.size() <= startFrame) return run;
    const size_t first = startFrame - 1, last = frameTimes.size() - 1;
    run.seconds = Seconds(frameTimes[last] - frameTimes[first]);
    run.presenting = presentingAt[last] - presentingAt[first];
    run.cpu = cpuAt[last] - cpuAt[first];
    run.frames = last - first;
    run.flightSteps = Sim.DemoTally.FlightSteps;
    run.comets = Sim.DemoTally.CometsCalculated;
    return run;
}

void PrintRun(const char* name, const GridRun& run) {
    std::printf("%-34s %7.0f %7llu %12.4g %9.3f %12.4g %10.1f%% %9.3f\n", name, run.comets,
                static_cast<unsigned long long>(run.frames), run.flightSteps, run.seconds,
                run.flightSteps / run.seconds, 100 * run.presenting / run.seconds, run.cpu);
}

// The first layer of the default grid: 66 comets, 5 km/s, radius 30, band 262.
std::vector<CometStart> FirstLayerStarts() {
    std::vector<CometStart> starts;
    const double R = 30, bandTop = 262 * R * 2;
    const float z = static_cast<float>(bandTop - 4 * R * 1);
    for (float k = 1; k <= 262; k += 10) starts.push_back({160000, static_cast<float>(bandTop - 4 * R * k), z, -5, 0, 0});
    return starts;
}

FlightRules DefaultRules() { return DemoFlightRules(30, 6371, 6.67408e-11 * 5.972e24, 2000000, 0, -80); }

// Flight steps per second of the kernel on this thread.
double KernelSpeed(bool sideBySide) {
    const std::vector<CometStart> starts = FirstLayerStarts();
    std::vector<FlightRecord> records(starts.size());
    const FlightRules rules = DefaultRules();
    std::atomic<bool> never{false};
    const Clock::time_point start = Clock::now();
    if (sideBySide) {
        FlyComets(rules, starts.data(), records.data(), static_cast<int>(starts.size()), &never);
    } else {
        for (size_t n = 0; n < starts.size(); ++n) FlyComet(rules, starts[n], records[n], &never);
    }
    const double seconds = Seconds(Clock::now() - start);
    double steps = 0;
    for (const FlightRecord& r : records) steps += static_cast<double>(r.Passes);
    return steps / seconds;
}

}  // namespace

bool RunDemonstrationBench() {
    std::printf("\nImpact-probability demonstration, headless, 1777 x 1000\n\n");
    std::printf("%-34s %7s %7s %12s %9s %12s %11s %9s\n", "run", "comets", "frames", "flight steps", "wall (s)",
                "steps/s", "presenting", "cpu (s)");
    // Ctrl+A is queued at the start; the start scenario presents frame 1 and reads it.
    SetFlightHelpers(-1);
    const GridRun standard = RunGrid({{0, "Ctrl+A"}}, 1);
    PrintRun("5 km/s, radius 30", standard);
    SetFlightHelpers(0);
    const GridRun alone = RunGrid({{0, "Ctrl+A"}}, 1);
    PrintRun("5 km/s, radius 30, one thread", alone);
    SetFlightHelpers(-1);
    // The digit is read after the first comet of the 5 km/s grid (frame 3).
    const GridRun fast = RunGrid({{0, "Ctrl+A"}, {3, "7"}}, 3);
    PrintRun("40 km/s, radius 30", fast);

    const double sideBySide = KernelSpeed(true);
    const double oneByOne = KernelSpeed(false);
    std::printf("\nflight kernel on one core: %.3g steps/s side by side, %.3g one comet at a time\n", sideBySide,
                oneByOne);
    const bool met = standard.seconds <= 2 && sideBySide >= 3e7;
    std::printf("targets of the demonstration (default run <= 2 s, >= 3e7 flight steps/s on one core): %s\n",
                met ? "met" : "NOT met");
    return met;
}
