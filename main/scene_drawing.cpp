// The scene of one main-loop pass: the shaded Earth, the Sun, the planets, the direction line and contact bookkeeping.
#include "main/scene_drawing.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "main/earth_disc_cache.h"
#include "main/procedures.h"
#include "state/scenarios.h"
#include "state/state.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

// Grid subscript of the nucleus: NucleusI and NucleusJ are held as floats.
int NucleusIndex(double index) { return checked_subscript(index, 0, kGridLast).value_or(0); }

// Set by ClearForScene when the kept Earth disc is back on the screen; the
// pass's disc drawing takes it and clears it.
bool gKeptDiscPlaced = false;

// The shades of the disc's circle of radius `LoopK`.
void ShadeEarthCircle(double radius) {
    Sim.ShadeBlue = static_cast<float>(255 - 100 * Sim.LoopK / radius);
    Sim.ShadeRedGreen = static_cast<float>(165 - 160 * Sim.LoopK / radius);
}

// The loop's variables as its last turn leaves them, when the kept disc needs
// no circles: while the counter stays below 2^24 every step of 5 is exact, so
// it runs 7, 12, 17, ... and its last value follows from the limit; only the
// last turn's shades survive the loop. Beyond that the turns are counted out.
void EarthDiscLoopVariables(double radius, float last) {
    constexpr float kExactCounter = 16777216.0f - 16;
    if (last >= 7 && last < kExactCounter) {
        const int32_t lastTurn = 7 + 5 * ((static_cast<int32_t>(last) - 7) / 5);
        Sim.LoopK = static_cast<float>(lastTurn);
        ShadeEarthCircle(radius);
        Sim.LoopK = Sim.LoopK + 5;
        return;
    }
    for (Sim.LoopK = 7; Sim.LoopK <= last; Sim.LoopK = Sim.LoopK + 5) ShadeEarthCircle(radius);
}

// The Earth as concentric circles 5 km apart, shading from light blue at the
// centre to dark blue at the rim. The loop counter is the single-precision
// `LoopK`, with its limit taken in the counter's precision. The disc is the
// same picture on every pass until the window or the screen changes, so once
// drawn it is kept and put back with the clear; the loop's variables are
// still left as the loop leaves them.
void DrawEarthDisc() {
    const bool kept = gKeptDiscPlaced;
    gKeptDiscPlaced = false;
    const double radius = Sim.CentralRadius;
    const float last = static_cast<float>(radius);
    if (kept) {
        EarthDiscLoopVariables(radius, last);
        return;
    }
    for (Sim.LoopK = 7; Sim.LoopK <= last; Sim.LoopK = Sim.LoopK + 5) {
        ShadeEarthCircle(radius);
        draw_circle(Sim.CentralX, Sim.CentralY, Sim.LoopK,
                    rgb_colour(Sim.ShadeRedGreen, Sim.ShadeRedGreen, Sim.ShadeBlue));
    }
    CacheEarthDisc();
}

// The tilt figure is the same picture too while the view, the body and the
// tilt stay: its kept pixels are put back at its turn.
void DrawSkipScene() {
    DrawEarthDisc();
    if (Sim.WindowX2 > 380000) DrawMoon();
    if (Sim.LatitudeLines == 1) {
        DrawEarthTiltText();
        DrawKeptEarthTiltFigure();
    }
    DirectionLineAndBookkeeping(500, Sim.CentralX, Sim.CentralY, Sim.CentralRadius);
}

void DrawSwiftTuttleScene() {
    MovePlanetsOrbitView();
    const double radius = Sim.CentralRadius;
    const float last = static_cast<float>(radius / 1.5);
    const float step = static_cast<float>(radius / 40);
    for (Sim.LoopK = 1; Sim.LoopK <= last; Sim.LoopK = Sim.LoopK + step) {
        draw_circle(Sim.CentralX, Sim.CentralY, Sim.LoopK, rgb_colour(255, 255, 0));
    }
    DrawInnerPlanetsInFront();
    DirectionLineAndBookkeeping(500, Sim.CentralX, Sim.CentralY, Sim.CentralRadius);
}

void DrawJupiterScene() {
    // The planet motion runs the direction line and bookkeeping once against
    // the Sun itself; this second run shifts the delay line again.
    MovePlanetsJupiterView();
    DirectionLineAndBookkeeping(100, Sim.SunX, Sim.SunY, Sim.SunRadius);
}

}  // namespace

void ClearForScene() {
    gKeptDiscPlaced = false;
    if (IsCurrentFamily(ScenarioFamily::SwiftTuttle) || IsCurrentFamily(ScenarioFamily::Jupiter)) {
        clear_screen();
        return;
    }
    gKeptDiscPlaced = ClearWithKeptEarthDisc();
    if (!gKeptDiscPlaced) clear_screen();
}

void DrawScene() {
    if (IsCurrentFamily(ScenarioFamily::SwiftTuttle)) {
        DrawSwiftTuttleScene();
    } else if (IsCurrentFamily(ScenarioFamily::Jupiter)) {
        DrawJupiterScene();
    } else {
        DrawSkipScene();
    }
}

void DirectionLineAndBookkeeping(double scale, double bodyX, double bodyY, double bodyRadius) {
    const int ni = NucleusIndex(Sim.NucleusI);
    const int nj = NucleusIndex(Sim.NucleusJ);
    const double xn = Sim.ParticleX[ni][nj];
    const double yn = Sim.ParticleY[ni][nj];

    if (Sim.ShowPaths == 1 && Sim.StepCount > 10) {
        Sim.PathDX = static_cast<float>(scale * (xn - Sim.PathOldX));
        Sim.PathDY = static_cast<float>(scale * (yn - Sim.PathOldY));
        draw_line(xn - Sim.PathDX, yn - Sim.PathDY, xn + Sim.PathDX, yn + Sim.PathDY, rgb_colour(255, 0, 0));
    }

    Sim.PathOldX = Sim.PathMidX;
    Sim.PathOldY = Sim.PathMidY;
    Sim.PathMidX = Sim.PathNewX;
    Sim.PathMidY = Sim.PathNewY;
    Sim.PathNewX = xn;
    Sim.PathNewY = yn;

    Sim.NucleusDist = std::sqrt((xn - bodyX) * (xn - bodyX) + (yn - bodyY) * (yn - bodyY));
    if (Sim.ContactStep == 0 && Sim.NucleusDist - Sim.CometRadius < bodyRadius) Sim.ContactStep = Sim.StepCount;
    if (Sim.ContactStep > 0 && Sim.ExitStep == 0 && Sim.NucleusDist - Sim.CometRadius > bodyRadius) {
        Sim.ExitStep = Sim.StepCount;
    }
}
