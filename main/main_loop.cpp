// The main loop: one simulation step and one presented frame per pass, with auto zoom and the scenario hand-over.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "impact_scenarios/impact_scenarios.h"
#include "main/procedures.h"
#include "main/scene_drawing.h"
#include "state/scenarios.h"
#include "state/state.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

// The zoom phases end with width : height between these two, single precision.
constexpr float kRatioHigh = 1.77777f;
constexpr float kRatioLow = 1.778f;

float WindowWidth() { return Sim.WindowX2 - Sim.WindowX1; }

// The three auto-zoom phases: in, hold, out, faster out, by step number. Each
// test reads the window as the tests before it left it.
void AutoZoomPass() {
    const double n = Sim.StepCount;
    if (Sim.AutoZoomStep1 < n && n <= Sim.AutoZoomStep2 && WindowWidth() > 15000) {
        float phase = 1;
        ApplyZoomStep(phase);
    }
    if (Sim.AutoZoomStep3 < n && n <= Sim.AutoZoomStep4) {
        float phase = 2;
        ApplyZoomStep(phase);
    }
    if (Sim.AutoZoomStep4 < n && n <= Sim.AutoZoomStep5 && WindowWidth() < 200000) {
        float phase = 3;
        ApplyZoomStep(phase);
    }
}

// Steps 6 to 11 of a pass for the scenes that the main loop draws itself.
void SimulateAndDrawStep() {
    ClearForScene();
    const float step = static_cast<float>(Sim.StepCount);
    if (Sim.ReemitOn == "Yes" && Sim.ReemitStart < step && step < Sim.ReemitStart + 2500 &&
        Sim.StepCount % 2 == 0) {
        ReemitNearNucleus();
    }
    DrawScene();
    if (Sim.PathMode == 1) DrawPredictedPath();
    IntegrateParticles();
    OutgassingRingsAndEjecta();
}

enum class HandOver { Restart, StatusBars, NextPass };

// The demonstration and the regional scenarios run their own loop inside
// this pass and hand back the key that ended it (see key_commands.h): it is
// dispatched here as this pass's key.
HandOver RunScenarioProcedure(ScenarioFamily family) {
    Sim.PendingKey = "";
    if (family == ScenarioFamily::Demonstration) {
        ImpactProbabilityDemo();
    } else {
        RegionalImpactScenario();
    }
    if (Sim.PendingKey.empty()) return HandOver::StatusBars;
    Sim.KeyPress = Sim.PendingKey;
    return DispatchKey() ? HandOver::Restart : HandOver::NextPass;
}

}  // namespace

void MainLoop() {
    // A key typed while the scene was being set up is still queued: the first
    // pass reads and dispatches it like any other key, so a fast second scene
    // key, or an arrow key held through a restart, does not end the program.
    for (;;) {
        Sim.StepCount += 1;
        if (Sim.JupiterBreakup == "Yes") {
            SeedJupiterBreakup();
            Sim.JupiterBreakup = "Done";
        }
        if (Sim.AutoZoom == 1) AutoZoomPass();
        set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);

        const std::optional<ScenarioFamily> family = CurrentFamily();
        if (family == ScenarioFamily::Demonstration || family == ScenarioFamily::Regional) {
            const HandOver next = RunScenarioProcedure(*family);
            if (next == HandOver::Restart) return;
            if (next == HandOver::NextPass) {
                Sim.KeyPress = "";
                continue;
            }
        } else {
            SimulateAndDrawStep();
        }

        StatusBarsAndImageSeries();
        // Set-up leaves a typed key in the queue; should it have taken one
        // already, that key is dispatched here instead of being lost.
        if (Sim.KeyPress.empty()) Sim.KeyPress = read_key();
        if (DispatchKey()) return;
        Sim.KeyPress = "";
    }
}

void ApplyZoomStep(float& phase) {
    const int column = static_cast<int>(std::nearbyint(phase));
    if (column < 0 || column > 4) return;  // the table has phases 0 to 4 only
    Sim.WindowX1 = Sim.WindowX1 + Sim.ZoomDelta[1][column];
    Sim.WindowY1 = Sim.WindowY1 + Sim.ZoomDelta[2][column];
    Sim.WindowX2 = Sim.WindowX2 + Sim.ZoomDelta[3][column];
    Sim.WindowY2 = Sim.WindowY2 + Sim.ZoomDelta[4][column];

    // Only the left edge moves to bring width : height back to 16 : 9. Far
    // out (the Jupiter windows) a 1 km step no longer changes a 32-bit edge,
    // and a window of no height gives no finite ratio: the correction stops
    // there instead of running for ever.
    const float h = Sim.WindowY2 - Sim.WindowY1;
    float r = (Sim.WindowX2 - Sim.WindowX1) / h;
    while (r > kRatioHigh && std::isfinite(r)) {
        const float before = Sim.WindowX1;
        Sim.WindowX1 = Sim.WindowX1 + 1;
        if (Sim.WindowX1 == before) break;
        r = (Sim.WindowX2 - Sim.WindowX1) / h;
    }
    while (r < kRatioLow && std::isfinite(r)) {
        const float before = Sim.WindowX1;
        Sim.WindowX1 = Sim.WindowX1 - 1;
        if (Sim.WindowX1 == before) break;
        r = (Sim.WindowX2 - Sim.WindowX1) / h;
    }
}
