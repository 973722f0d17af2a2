// Speed of the five skip scenes and two solar-system scenes, headless at 1777 x 1000: passes per second, integration steps per second, pass cost against the frame floor.
//
// Run: `make bench`, or `build/quellar-bench [passes]` after a build (300 passes by default);
// `build/quellar-bench demonstration` runs the demonstration's part alone (demonstration_bench.cpp),
// `build/quellar-bench globe` the globe's part alone, against a floor of 300 frames,
// `build/quellar-bench scene K [passes]` the main loop of the K-th scene below alone and
// `build/quellar-bench integration K [passes] [fastest|avx2|plain] [one|all|N]` its integration pass alone
// (for a profiler), on the path named (the fast pass with the fastest kernel the processor has, by default)
// and as the program runs it (one core), on one core, on all (up to four) or on N threads;
// `scene K [passes] [one|all|N]` takes the same choice of cores.
//
// For each scene, three headless runs in this one process:
//   1. the frame floor: clear_screen + display_frame with nothing drawn, and
//      the same with every pixel rewritten (WholeScreenFloor);
//   2. the real main loop (restart point, particle set-up, MainLoop) for the
//      given number of passes, timed from the first pass to the last frame;
//   3. the integration pass alone on the same scene from the same set-up,
//      timed call by call, with the particle steps it made counted: on one
//      core, then shared across all (up to four) cores.
// Targets: a pass costs at most 1.5 x the frame floor, the integration pass
// moves at least 9e7 particle steps per second on one core, peak memory stays under 150 MB.
//
// Then the globe of "Saginaw 1", from the scenario's set-up to 300 frames
// after the first contact, every frame timed as it is presented, against the
// frame floor measured in the same process (see globe_bench.cpp). Target: a
// globe frame costs at most 3 x the frame floor. The globe reads its world
// outline from the current folder: `make bench` runs in the build folder,
// where the build puts a copy.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/globe_bench.h"
#include "bench/demonstration_bench.h"
#include "main/procedures.h"
#include "state/scenarios.h"
#include "state/state.h"
#include "platform/backends.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// The targets hold for the skip scenes; the others are shown for comparison.
const ScenarioId kScenes[] = {
    ScenarioId::Overtaking,     ScenarioId::FromAbove45,   ScenarioId::SwiftTuttleFromAbove,
    ScenarioId::CrossingFromSun, ScenarioId::HeadOn,       ScenarioId::ImpactAtStart,
    ScenarioId::JupiterYearLater,
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Start-up and the set-up of `scene`, as the program does them.
void SetUpScene(const char* scene) {
    CreateState();
    StartUp();
    Sim.Scenario = scene;
    RestartPoint();
    BuildParticles();
}

// Frames presented before a clock starts. The first ends the automatic
// display, whose snapshots would be timed too; the others give every frame
// slot its memory, whose first touch costs page faults that a running program
// has long paid (on this kind of machine they can double the first frames).
constexpr int kWarmUpFrames = 8;
void WarmUpFrameSlots() {
    for (int n = 0; n < kWarmUpFrames; ++n) display_frame();
}

// Seconds per frame of clearing and presenting an empty screen; with
// `everyPixel`, of clearing every pixel of it: the background is then another
// each frame, so no row already holds the picture a clear asks for. A clear
// writes only what was drawn on since the row held its picture, so the first
// floor costs next to nothing; the second is the memory-bound cost of one
// whole screen written, which a pass drawing over the whole screen would meet.
double FrameFloor(int passes, bool everyPixel = false) {
    double seconds = 0;
    HeadlessScript script;
    run_headless(script, [&] {
        CreateState();
        StartUp();
        WarmUpFrameSlots();
        const Colour foreground = foreground_colour();
        const Colour background = background_colour();
        const Clock::time_point start = Clock::now();
        for (int n = 0; n < passes; ++n) {
            // A background of its own for every frame, whichever frame slots the screen's pixels take turns with.
            if (everyPixel) set_colour(foreground, background ^ static_cast<Colour>(n + 1));
            clear_screen();
            display_frame();
        }
        seconds = Seconds(Clock::now() - start);
    });
    return seconds / passes;
}
double WholeScreenFloor(int passes) { return FrameFloor(passes, true); }

// Seconds per pass of the real main loop.
double FullPass(const char* scene, int passes) {
    Clock::time_point start;
    HeadlessScript script;
    // The warm-up frames come first, untimed: a program that has run a while
    // has left the automatic display and given its frame slots their memory.
    script.end_after_frames = static_cast<uint64_t>(passes) + kWarmUpFrames;
    run_headless(script, [&] {
        SetUpScene(scene);
        WarmUpFrameSlots();
        start = Clock::now();
        for (;;) {
            MainLoop();
            RestartPoint();
            BuildParticles();
        }
    });
    return Seconds(Clock::now() - start) / passes;
}

struct IntegrationSpeed {
    double seconds = 0;
    long long particleSteps = 0;
};

// Particles that the integration pass will move: states from 1 to 3.5.
long long ActiveParticles() {
    long long count = 0;
    for (int i = 1; i <= kGridCells; ++i) {
        for (int j = 1; j <= kGridCells; ++j) {
            const double s = Sim.ParticleState[i][j];
            if (s >= 1 && s <= 3.5) ++count;
        }
    }
    return count;
}

IntegrationSpeed IntegrationAlone(const char* scene, int passes) {
    IntegrationSpeed speed;
    HeadlessScript script;
    run_headless(script, [&] {
        SetUpScene(scene);
        WarmUpFrameSlots();
        set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
        for (int n = 0; n < passes; ++n) {
            Sim.StepCount += 1;
            speed.particleSteps += ActiveParticles();
            const Clock::time_point start = Clock::now();
            IntegrateParticles();
            speed.seconds += Seconds(Clock::now() - start);
        }
    });
    return speed;
}

// The globe of "Saginaw 1" against the frame floors measured before it.
void PrintGlobeFigures(double floor, double whole) {
    const GlobeBenchFigures globe = RunGlobeBench(300);
    const double globeRatio = globe.frameSeconds / floor;
    std::printf("\nglobe of \"Saginaw 1\": %ld flying debris at entry, %.3f s to the first globe frame, "
                "first contact in frame %d, %d frames\n",
                globe.debrisAtEntry, globe.entrySeconds, globe.contactFrame, globe.frames);
    std::printf("  %.1f frames/s; frame %.3f ms (before the impact %.3f ms, after it %.3f ms); floor %.3f ms, "
                "whole-screen clear %.3f ms\n",
                globe.framesPerSecond, globe.frameSeconds * 1e3, globe.beforeImpactSeconds * 1e3,
                globe.afterImpactSeconds * 1e3, floor * 1e3, whole * 1e3);
    std::printf("  globe frame / floor: %.2f (before the impact %.2f, after it %.2f)\n", globeRatio,
                globe.beforeImpactSeconds / floor, globe.afterImpactSeconds / floor);
    std::printf("  globe frame / whole-screen clear: %.2f (before the impact %.2f, after it %.2f)\n",
                globe.frameSeconds / whole, globe.beforeImpactSeconds / whole, globe.afterImpactSeconds / whole);
    const bool globeMet = globe.frames > 0 && globeRatio <= 3;
    std::printf("target of the globe (frame <= 3 x floor): %s\n", globeMet ? "met" : "NOT met");
}

// The threads that share the integration pass's kernel: "one", "all" (as many
// as the program would use, parallel_threads()) or a number; as the program
// runs it when not named.
void UseCores(int argc, char** argv, int at) {
    if (argc <= at) return;
    const std::string name = argv[at];
    SetIntegrationThreads(name == "one" ? 1 : name == "all" ? 0 : std::max(1, std::atoi(name.c_str())));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "demonstration") {
        RunDemonstrationBench();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "globe") {
        PrintGlobeFigures(FrameFloor(300), WholeScreenFloor(300));
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "integration") {
        // One scene's integration pass alone, for a profiler: `quellar-bench integration K [passes] [path] [cores]`.
        const int index = std::clamp(std::atoi(argv[2]), 0, static_cast<int>(std::size(kScenes)) - 1);
        const int passes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3000;
        const std::string path = argc > 4 ? argv[4] : "fastest";
        UseCores(argc, argv, 5);
        SetIntegrationPath(path == "plain" ? IntegrationPath::Plain
                           : path == "avx2" ? IntegrationPath::Avx2
                                            : IntegrationPath::Fastest);
        const std::string name(ScenarioName(kScenes[index]));
        const IntegrationSpeed integration = IntegrationAlone(name.c_str(), passes);
        std::printf("%s: %.3g particle steps/s, %.1f particles a pass\n", name.c_str(),
                    integration.particleSteps / integration.seconds,
                    static_cast<double>(integration.particleSteps) / passes);
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "scene") {
        // One scene's main loop alone, for a profiler: `quellar-bench scene K [passes] [cores]`.
        const int index = std::clamp(std::atoi(argv[2]), 0, static_cast<int>(std::size(kScenes)) - 1);
        const int passes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3000;
        UseCores(argc, argv, 4);
        const std::string name(ScenarioName(kScenes[index]));
        const double floor = FrameFloor(passes);
        const double whole = WholeScreenFloor(passes);
        const double pass = FullPass(name.c_str(), passes);
        std::printf("%s: pass %.3f ms, floor %.3f ms, whole-screen clear %.3f ms, pass/floor %.2f, pass/whole %.2f\n",
                    name.c_str(), pass * 1e3, floor * 1e3, whole * 1e3, pass / floor, pass / whole);
        return 0;
    }
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    std::printf("%d passes per scene, 1777 x 1000, headless\n\n", passes);
    std::printf("%-40s %10s %14s %14s %10s %10s %10s %10s\n", "scene", "passes/s", "int. steps/s", "on all cores",
                "floor (ms)", "whole (ms)", "pass/floor", "pass/whole");
    bool met = true;
    bool stepsMet = true;
    bool wholeMet = true;
    for (const ScenarioId scene : kScenes) {
        const double floor = FrameFloor(passes);
        const double whole = WholeScreenFloor(passes);
        const std::string name(ScenarioName(scene));
        const bool skipScene = FamilyOf(scene) == ScenarioFamily::Skip;
        const double pass = FullPass(name.c_str(), passes);
        SetIntegrationThreads(1);
        const IntegrationSpeed integration = IntegrationAlone(name.c_str(), passes);
        SetIntegrationThreads(0);
        const IntegrationSpeed allCores = IntegrationAlone(name.c_str(), passes);
        SetIntegrationThreads(kIntegrationThreads);
        const double stepsPerSecond = integration.particleSteps / integration.seconds;
        const double ratio = pass / floor;
        std::printf("%-40.40s %10.1f %14.3g %14.3g %10.3f %10.3f %10.2f %10.2f%s\n", name.c_str(), 1 / pass,
                    stepsPerSecond, allCores.particleSteps / allCores.seconds, floor * 1e3, whole * 1e3, ratio,
                    pass / whole, skipScene ? "" : "  (for comparison)");
        if (skipScene) {
            met = met && ratio <= 1.5;
            stepsMet = stepsMet && stepsPerSecond >= 9e7;
            wholeMet = wholeMet && pass / whole <= 1.5;
        }
    }
    PrintGlobeFigures(FrameFloor(passes), WholeScreenFloor(passes));

    RunDemonstrationBench();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMegabytes = usage.ru_maxrss / 1024.0;
    std::printf("\npeak RSS: %.1f MB\n", peakMegabytes);
    std::printf("targets of the skip scenes: pass <= 1.5 x floor %s; >= 9e7 steps/s %s; < 150 MB %s\n",
                met ? "met" : "NOT met", stepsMet ? "met" : "NOT met", peakMegabytes < 150 ? "met" : "NOT met");
    std::printf("  (pass <= 1.5 x a whole-screen clear: %s)\n", wholeMet ? "met" : "NOT met");
    return 0;
}
