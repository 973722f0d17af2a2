// The globe's benchmark run: "Saginaw 1" from its entry to the globe to a number of frames after the first contact, each frame timed as it is presented.
//
// The regional scenario's 2-D phase releases the comets' fragments as debris
// into rows 1 to 150 of the grid and then calls the globe; the run times that
// phase as part of the way to the first globe frame. With kRegionalPhaseBuilt
// off, the run starts the globe itself from a prepared grid instead: every
// cell of rows 1 to 150 flying, spread over a patch of sky above the contact
// point with speeds of 1 to 12 km/s.
#include "bench/globe_bench.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "globe/globe.h"
#include "impact_scenarios/impact_scenarios.h"
#include "main/procedures.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "state/scenarios.h"
#include "state/state.h"

namespace {

constexpr bool kRegionalPhaseBuilt = true;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A small generator of the bench's own, so that the shared sequence is left alone.
struct BenchRandom {
    uint32_t state = 12345;
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

// The grid as the regional scenario leaves it for the "Saginaw 1" globe:
// debris 50 to 300 km above the Earth where the comets strike (about 44.0
// degrees north on the side the Front view shows), the entry window, no craters.
void PrepareGlobeEntry() {
    Sim.CentralRadius = 6371;
    Sim.WindowX1 = -14850;
    Sim.WindowY1 = -8355;
    Sim.WindowX2 = 14850;
    Sim.WindowY2 = 8355;
    Sim.CraterCount = 0;
    constexpr double kLatitude = 44.0 * 3.141592653589793 / 180;
    BenchRandom random;
    for (int i = 1; i <= kGridCells; ++i) {
        for (int j = 1; j <= kGridCells; ++j) Sim.ParticleState[i][j] = 0;
    }
    for (int i = 1; i <= 150; ++i) {
        for (int j = 1; j <= kGridCells; ++j) {
            const double r = 6371 + 50 + 250 * random.next();
            const double lat = kLatitude + 0.05 * (random.next() - 0.5);
            const double lon = 3.141592653589793 + 0.05 * (random.next() - 0.5);
            Sim.ParticleX[i][j] = r * std::cos(lat) * std::cos(lon);
            Sim.ParticleY[i][j] = r * std::cos(lat) * std::sin(lon);
            Sim.ParticleZ[i][j] = r * std::sin(lat);
            const double speed = 1 + 11 * random.next();
            const double a = 2 * 3.141592653589793 * random.next();
            const double b = std::acos(2 * random.next() - 1);
            Sim.ParticleVX[i][j] = speed * std::sin(b) * std::cos(a);
            Sim.ParticleVY[i][j] = speed * std::sin(b) * std::sin(a);
            Sim.ParticleVZ[i][j] = speed * std::cos(b);
            Sim.ParticleSize[i][j] = 10 + 240 * random.next();
            Sim.ParticleColour[i][j] = rgb_colour(255, 255, 0);
            Sim.ParticleState[i][j] = 1.2;
        }
    }
}

long FlyingDebris() {
    long n = 0;
    for (int i = 1; i <= 150; ++i)
        for (int j = 1; j <= kGridCells; ++j) n += Sim.ParticleState[i][j] > 1;
    return n;
}

}  // namespace

GlobeBenchFigures RunGlobeBench(int framesAfterContact) {
    GlobeBenchFigures figures;
    HeadlessScript script;
    PlatformHooks hooks = headless_hooks(script);
    std::vector<Clock::time_point> frameTimes;
    const auto presented = hooks.frame_presented;
    // Ends the run once the globe has drawn the frames asked for after the contact.
    hooks.frame_presented = [&](uint64_t number) {
        frameTimes.push_back(Clock::now());
        if (number == 1) figures.debrisAtEntry = FlyingDebris();  // nothing has moved before the impact
        presented(number);
        const GlobeRecord& record = Sim.LastGlobeRun;
        if (record.FirstContactFrame != 0 && record.Frame >= record.FirstContactFrame + framesAfterContact) {
            request_end();
        }
    };
    platform_reset(hooks);
    Clock::time_point start;
    run_program([&] {
        CreateState();
        StartUp();
        Sim.Scenario = ScenarioName(ScenarioId::Saginaw1);
        RestartPoint();
        BuildParticles();
        start = Clock::now();
        if (kRegionalPhaseBuilt) {
            RegionalImpactScenario();
            return;
        }
        PrepareGlobeEntry();
        std::string key;
        GlobeImpactSimulation(key);
    });
    if (frameTimes.size() < 2) return figures;
    const int frames = static_cast<int>(frameTimes.size());
    const int contact = Sim.LastGlobeRun.FirstContactFrame;
    figures.entrySeconds = Seconds(frameTimes[0] - start);
    figures.frames = frames;
    figures.contactFrame = contact;
    const double all = Seconds(frameTimes.back() - frameTimes.front());
    figures.framesPerSecond = (frames - 1) / all;
    figures.frameSeconds = all / (frames - 1);
    // Frame n is presented at frameTimes[n - 1]; frame n's cost is the interval before it.
    if (contact > 1 && contact <= frames) {
        figures.beforeImpactSeconds = Seconds(frameTimes[contact - 2] - frameTimes[0]) / (contact - 2);
        figures.afterImpactSeconds = Seconds(frameTimes.back() - frameTimes[contact - 2]) / (frames - contact + 1);
    }
    return figures;
}
