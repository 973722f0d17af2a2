// The regional impact scenarios ("Carolina Bays", "Saginaw 1", "Saginaw 2"): entry, restart point, the run of five comets with the screens and a key after each, and the hand-over to the globe.
//
// The procedure presents no frame of its own: what it draws is seen only
// while the platform still shows the screen by itself (the run the program
// starts with), and otherwise the next frame shown is the globe's.
#include <cmath>
#include <cstdint>
#include <string>

#include "globe/globe.h"
#include "impact_scenarios/impact_scenarios.h"
#include "impact_scenarios/regional.h"
#include "platform/platform.h"
#include "state/scenarios.h"
#include "state/state.h"

namespace {

bool IsSaginaw() { return IsCurrentScenario(ScenarioId::Saginaw1) || IsCurrentScenario(ScenarioId::Saginaw2); }

float MaxStepsFor(float speed) {
    if (speed < 1.1f) return 200000;
    if (speed <= 10) return 2000000;
    return 800000;
}

// After the fifth comet: the globe on a cleared screen, and its ending key
// handled as a key between comets. The globe hands back only keys on which
// that poll restarts or returns; were one to let the run go on, the globe
// would simply follow again.
AfterKey HandOverToGlobe() {
    for (;;) {
        clear_screen();
        std::string globeReturnKey;
        GlobeImpactSimulation(globeReturnKey);
        Sim.PendingKey = globeReturnKey;
        const AfterKey after = PollKeyBetweenComets(CometLoop::Regional);
        if (after != AfterKey::GoOn) return after;
    }
}

// The five comets, each followed by the table, a key and the layer texts,
// then the globe; until a key restarts the run or makes the procedure return.
AfterKey FlyRegionalRun(RegionalValues& v) {
    for (int n = 0; n < kRegionalComets; ++n) {
        FlyRegionalComet(v, n);
        if (n == kRegionalComets - 1) Sim.LastRegionalRun.RandomStateAfterFlights = random_state();
        DrawRegionalTable(v);
        const AfterKey after = PollKeyBetweenComets(CometLoop::Regional);
        if (after != AfterKey::GoOn) return after;
        DrawRegionalLayer(v);
    }
    return HandOverToGlobe();
}

}  // namespace

void EnterRegionalScenario() {
    Sim.CentralRadius = 6371;
    // The shared indices are the loop's, and are left one past the end.
    for (Sim.I = 1; Sim.I <= kGridCells; ++Sim.I) {
        for (Sim.J = 1; Sim.J <= kGridCells; ++Sim.J) {
            Sim.ParticleVX[Sim.I][Sim.J] = 0;
            Sim.ParticleVY[Sim.I][Sim.J] = 0;
            Sim.ParticleVZ[Sim.I][Sim.J] = 0;
            Sim.ParticleState[Sim.I][Sim.J] = 0;
            Sim.ParticleColour[Sim.I][Sim.J] = rgb_colour(0, 0, 0);
        }
    }
    for (int record = 1; record <= kCraterRecordsLast; ++record) {
        for (int comet = 0; comet <= kCraterCometsLast; ++comet) {
            Sim.CraterX[record][comet] = 0;
            Sim.CraterY[record][comet] = 0;
            Sim.CraterZ[record][comet] = 0;
            Sim.CraterRadius[record][comet] = 0;
        }
    }
    SetStartWindow();
    Sim.LastRegionalRun = RegionalRecord{};
}

void RestartRegionalRun(RegionalValues& v) {
    StartImpactRun();
    v.CometsImpacting = 0;
    v.CometsCalculated = 0;
    v.CaptureBand = 1500;
    v.BandTopY = static_cast<float>(v.CaptureBand * Sim.CometRadius * 2);
    // From the speed before the run settings set the preset velocity: only a
    // digit key changes it, and with it only the step limit.
    v.MaxSteps = MaxStepsFor(std::fabs(Sim.CometVX));
}

void StartRegionalRun(RegionalValues& v) {
    if (!IsSaginaw()) DrawGridStartScreen();
    const RegionalPresets& presets = CurrentRegionalPresets();
    v.PresetStartX = static_cast<float>(presets.StartX);
    Sim.PathStartX = v.PresetStartX;
    Sim.CometVX = presets.VX;
    Sim.CometVY = presets.VY;
    Sim.CometVZ = presets.VZ;
    Sim.CraterCount = 0;

    RegionalRecord& record = Sim.LastRegionalRun;
    record.Ran = true;
    record.Runs += 1;
    record.MaxSteps = v.MaxSteps;
    for (int n = 0; n < kRegionalComets; ++n) {
        record.FirstContactPass[n] = 0;
        record.ImpactPass[n] = 0;
    }
    record.ReleasedCells.clear();
    record.RandomStateAfterRelease.clear();
    record.RandomStateAfterFlights = 0;
}

void DrawRegionalTable(const RegionalValues& v) {
    if (IsSaginaw()) return;
    DrawStatisticsTable(v.CometsCalculated, v.CometsImpacting);
}

void DrawRegionalLayer(const RegionalValues& v) {
    if (IsSaginaw()) return;
    LayerTexts texts;
    texts.Diameter = 2 * Sim.CometRadius;
    // The speed of the preset velocity, not of its x part alone.
    const double vx = Sim.CometVX, vy = Sim.CometVY, vz = Sim.CometVZ;
    texts.Speed = static_cast<float>(std::sqrt(vx * vx + vy * vy + vz * vz));
    texts.ImpactSpeed = v.ImpactSpeed;
    // A regional run has no grid to estimate from: it flies its five comets.
    texts.CometCount = kRegionalComets;
    texts.MarkX = v.Flight.CometX;
    texts.MarkY = v.Flight.CometY;
    texts.ContactRadius = v.ContactRadius;
    texts.ImpactAngle = v.Flight.ImpactAngle;
    texts.Title = " Carolina Bays";
    DrawLayerTexts(texts);
}

void RegionalImpactScenario() {
    RegionalValues v;
    EnterRegionalScenario();
    for (;;) {
        RestartRegionalRun(v);
        StartRegionalRun(v);
        if (FlyRegionalRun(v) == AfterKey::Return) return;
    }
}
