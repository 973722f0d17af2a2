// The globe's entry, set-up and frame loop: the speed filter, the five comet bodies and their first contact, the display pass and its key polls.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "globe/globe.h"
#include "globe/globe_run.h"
#include "platform/platform.h"
#include "state/scenarios.h"
#include "state/state.h"

namespace {

constexpr double kRotationStep = 6.283185308 / 86400;  // rad: the Earth's turn in one one-second step

// The speed filter's bands (km/s) for `SpeedBand` 1 to 9.
struct SpeedFilterBand {
    float low, high;
};
constexpr SpeedFilterBand kSpeedFilterBands[] = {{0, 2}, {2, 3}, {3, 4},  {4, 5},  {5, 6},
                                                 {6, 7}, {7, 8}, {8, 10}, {0, 10}};

void PlaceBody(GlobeRun& run, int b, float size, double x, double y, double z, Colour colour) {
    run.BodySize[b] = size;
    run.BodyX[b] = x;
    run.BodyY[b] = y;
    run.BodyZ[b] = z;
    run.BodyColour[b] = colour;
}

void SetBodyVelocity(GlobeRun& run, int b, double vx, double vy, double vz) {
    run.BodyVX[b] = vx;
    run.BodyVY[b] = vy;
    run.BodyVZ[b] = vz;
}

// What the run's record keeps of this frame, for reading after the run.
void NoteFrame(const GlobeRun& run) {
    GlobeRecord& record = Sim.LastGlobeRun;
    record.Frame = run.Frame;
    record.GlobeStep = run.GlobeStep;
    record.View = GlobeViewText(run.GlobeView);
    for (int b = 0; b < kGlobeBodies; ++b) {
        record.BodyX[b] = run.BodyX[b];
        record.BodyY[b] = run.BodyY[b];
        record.BodyZ[b] = run.BodyZ[b];
    }
}

// The display pass: each flying particle and then its landing mark, row by
// row, with a key poll after every row. False when a poll caught an extended key:
// the rest of the frame is skipped. A key read at the frame's start is the
// first row poll's catch, before it reads the queue: a key pressed after the
// last poll of the frame before is not lost.
bool RunDisplayPass(GlobeRun& run, std::string& key) {
    std::string waiting = std::exchange(key, std::string());
    DisplayPass pass = StartDisplayPass();
    for (int i = 1; i <= kGlobeRowsLast; ++i) {
        DrawDisplayRow(run, pass, i);
        DrawPendingShapes(pass);
        key = waiting.empty() ? read_key() : std::exchange(waiting, std::string());
        if (key.size() > 1) return false;
        if (!key.empty()) run.HeldKey = key;
    }
    return true;
}

}  // namespace

void GlobeImpactSimulation(std::string& key) {
    GlobeRun run;
    key.clear();
    SetUpGlobe(run);
    GlobeNext next = GlobeNext::ReenterWithClear;
    for (;;) {
        switch (next) {
            case GlobeNext::Return: return;
            case GlobeNext::ReenterWithClear: clear_screen(); [[fallthrough]];
            case GlobeNext::ReenterWithoutClear:
                run.HeldKey.clear();
                key.clear();
                break;
            case GlobeNext::LoopTest: break;
        }
        if (!key.empty()) {
            next = GlobeKeyStage2(run, key);
            continue;
        }
        RunGlobeFrame(run, key);
        next = GlobeKeyStage1(run, key);
    }
}

void SetUpGlobe(GlobeRun& run) {
    Sim.LastGlobeRun = GlobeRecord{};
    run.GlobeView = GlobeViewName::Front;
    Sim.CraterMode = "Both";
    run.AirDrag = true;
    Sim.DisplaySpeeds = "No";
    Sim.ShowFires = "No";
    run.KeepTrails = false;
    if (Sim.SpeedBand != 0) ApplySpeedFilter(run);
    if (Sim.CraterCount > kCraterRecordsLast) Sim.CraterCount = kCraterRecordsLast;
    LoadWorldOutline();
    Sim.RotationStep = kRotationStep;
    SetBodyPresets(run);
    run.ImpactReached = false;
    run.GlobeStep = 0;
}

// Only particles whose speed lies in the chosen band stay; the filter also
// keeps the trails and stops the Earth's turn, for a picture of where that
// band's debris goes.
void ApplySpeedFilter(GlobeRun& run) {
    Sim.CraterMode = "Both";
    run.AirDrag = true;
    Sim.DisplaySpeeds = "No";
    Sim.ShowFires = "No";
    run.KeepTrails = true;
    Sim.EarthRotation = "No";
    run.BandLow = 0;
    run.BandHigh = 0;
    if (Sim.SpeedBand >= 1 && Sim.SpeedBand <= 9) {
        run.BandLow = kSpeedFilterBands[Sim.SpeedBand - 1].low;
        run.BandHigh = kSpeedFilterBands[Sim.SpeedBand - 1].high;
    }
    for (int i = 1; i <= kGridCells; ++i) {
        for (int j = 1; j <= kGridCells; ++j) {
            const double vx = Sim.ParticleVX[i][j], vy = Sim.ParticleVY[i][j], vz = Sim.ParticleVZ[i][j];
            run.Speed = static_cast<float>(std::sqrt(vx * vx + vy * vy + vz * vz));
            if (run.Speed < run.BandLow || run.Speed > run.BandHigh) Sim.ParticleState[i][j] = 0;
        }
    }
}

// The "Saginaw" bodies fly as one or two groups from one start; the "Carolina
// Bays" bodies (and any other scenario's) each have their own.
void SetBodyPresets(GlobeRun& run) {
    const Colour yellow = rgb_colour(255, 255, 0);
    const Colour green = rgb_colour(0, 255, 0);
    const bool saginaw1 = IsCurrentScenario(ScenarioId::Saginaw1);
    if (saginaw1 || IsCurrentScenario(ScenarioId::Saginaw2)) {
        for (int b = 0; b < kGlobeBodies; ++b) {
            SetBodyVelocity(run, b, -15.9, 30.6, -34);
            if (saginaw1 || b == 0 || b == 4) {
                PlaceBody(run, b, 15, 3621.3, -16197.5, 22169.8, yellow);
            } else {
                PlaceBody(run, b, 15, 3620.7, -15742.3, 22168.1, green);
            }
        }
        return;
    }
    for (int b = 0; b < kGlobeBodies; ++b) SetBodyVelocity(run, b, -25.374, 0, -33.822);
    PlaceBody(run, 0, 25, 8231, 0, 21815, green);
    run.BodyVX[0] = -25.376;
    run.BodyVZ[0] = -33.828;
    PlaceBody(run, 1, 15, 8551, -40, 22200, rgb_colour(255, 0, 0));
    PlaceBody(run, 2, 7, 8551, 30, 22240, rgb_colour(0, 0, 255));
    PlaceBody(run, 3, 6, 8551, -40, 22235, rgb_colour(255, 255, 255));
    PlaceBody(run, 4, 14, 8632, 0, 22240, yellow);
}

void RunGlobeFrame(GlobeRun& run, std::string& key) {
    key = read_key();
    set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
    run.GlobeStep += 1;
    run.Frame += 1;
    if (run.KeepTrails) {
        DrawEarthAndHalo(run.AirDrag);
    } else {
        ClearAndDrawEarthAndHalo(run.AirDrag);
    }
    DrawWorldOutline(run);
    // Drawn and dropped: they move the shared sequence on before the fires draw from it.
    for (int n = 0; n < 5; ++n) random_number();
    StepBodies(run);
    NoteFrame(run);
    if (run.ImpactReached) FlyDebris(run);
    DrawBodies(run);
    if (run.ImpactReached) {
        if (!RunDisplayPass(run, key)) return;
        DrawCraters(run);
    }
    DrawGlobeStatusBars(run);
}

// One step of each body under the Earth's gravity, the velocity first; the
// first body within its margin of the surface (measured before its move)
// starts the impact.
void StepBodies(GlobeRun& run) {
    for (int b = 0; b < kGlobeBodies; ++b) {
        const double x = run.BodyX[b], y = run.BodyY[b], z = run.BodyZ[b];
        run.Dist = static_cast<float>(std::sqrt(x * x + y * y + z * z));
        const double dist = run.Dist;
        run.Acc = static_cast<float>(Sim.CentralGM / (dist * dist) / 1e9);
        const float pull = run.Acc / run.Dist;
        run.BodyVX[b] = run.BodyVX[b] + (0 - x) * pull;
        run.BodyVY[b] = run.BodyVY[b] + (0 - y) * pull;
        run.BodyVZ[b] = run.BodyVZ[b] + (0 - z) * pull;
        run.BodyX[b] = x + run.BodyVX[b];
        run.BodyY[b] = y + run.BodyVY[b];
        run.BodyZ[b] = z + run.BodyVZ[b];
        const float margin = static_cast<float>(run.BodySize[b] + Sim.CentralRadius);
        if (run.Dist < margin && !run.ImpactReached) {
            run.GlobeStep = 1;
            run.ImpactReached = true;
            Sim.LastGlobeRun.FirstContactFrame = run.Frame;
        }
    }
}
