// The debris pass of a globe frame: gravity and air drag on the flying debris, landing, the Earth's turn of landed debris, and removal far out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "globe/debris_lanes.h"
#include "globe/globe_run.h"
#include "globe/views.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

constexpr float kDragStartsAfterStep = 30;
constexpr float kLandingStartsAfterStep = 3;
constexpr float kRemovalEndsAtStep = 3500;
constexpr float kRemovalDistance = 50000;  // km

// What stays fixed for the whole pass.
struct PassSettings {
    bool turning;
    EarthTurn turn;
    float landingDistance;  // km from the centre at which a particle lands
    bool fires;             // `ShowFires` "Yes": without it no fire draws, nor draws a random number
};

// Gravity, drag, the history of positions and the move of one flying particle.
void FlyParticle(GlobeRun& run, int i, int j) {
    const double x = Sim.ParticleX[i][j], y = Sim.ParticleY[i][j], z = Sim.ParticleZ[i][j];
    const double dist = run.Dist;
    run.Acc = static_cast<float>(Sim.CentralGM / (dist * dist) / 1e9);
    const float pull = run.Acc / run.Dist;
    Sim.ParticleVX[i][j] = Sim.ParticleVX[i][j] - x * pull;
    Sim.ParticleVY[i][j] = Sim.ParticleVY[i][j] - y * pull;
    Sim.ParticleVZ[i][j] = Sim.ParticleVZ[i][j] - z * pull;
    if (run.AirDrag) ApplyAirDrag(run, i, j);
    Sim.ParticlePrev2X[i][j] = Sim.ParticlePrevX[i][j];
    Sim.ParticlePrev2Y[i][j] = Sim.ParticlePrevY[i][j];
    Sim.ParticlePrev2Z[i][j] = Sim.ParticlePrevZ[i][j];
    Sim.ParticlePrevX[i][j] = x;
    Sim.ParticlePrevY[i][j] = y;
    Sim.ParticlePrevZ[i][j] = z;
    Sim.ParticleX[i][j] = x + Sim.ParticleVX[i][j];
    Sim.ParticleY[i][j] = y + Sim.ParticleVY[i][j];
    Sim.ParticleZ[i][j] = z + Sim.ParticleVZ[i][j];
}

// The distance and speed of the cell as it stands: the gravity and the drag
// of a flying particle work from them. Other cells take them too, but nothing
// reads them there before they are taken again, so they are left out.
void TakeDistanceAndSpeed(GlobeRun& run, int i, int j) {
    const double x = Sim.ParticleX[i][j], y = Sim.ParticleY[i][j], z = Sim.ParticleZ[i][j];
    const double vx = Sim.ParticleVX[i][j], vy = Sim.ParticleVY[i][j], vz = Sim.ParticleVZ[i][j];
    run.Dist = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    run.Speed = static_cast<float>(std::sqrt(vx * vx + vy * vy + vz * vz));
}

// Below this squared distance (km²) a particle lies well within the removal
// distance, whatever the rounding of its distance.
constexpr double kSurelyWithinRemoval = 2.4e9;  // (48990 km)²

// The removal far out of a landed particle in a pass without fires, once it has turned.
void RemoveFarLanded(const GlobeRun& run, int i, int j) {
    const double nx = Sim.ParticleX[i][j], ny = Sim.ParticleY[i][j], nz = Sim.ParticleZ[i][j];
    const double squared = nx * nx + ny * ny + nz * nz;
    if (squared < kSurelyWithinRemoval) return;
    const float dist = static_cast<float>(std::sqrt(squared));
    if (dist > kRemovalDistance && run.GlobeStep < kRemovalEndsAtStep) Sim.ParticleState[i][j] = 0;
}

// A landed particle in a pass without fires: it turns with the Earth, and
// only its removal far out could change anything; its landing test sets the
// state it has.
void StepLanded(const GlobeRun& run, const PassSettings& pass, int i, int j) {
    if (pass.turning) {
        TurnWithEarth(pass.turn, Sim.ParticlePrev2X[i][j], Sim.ParticlePrev2Y[i][j]);
        TurnWithEarth(pass.turn, Sim.ParticleX[i][j], Sim.ParticleY[i][j]);
    }
    RemoveFarLanded(run, i, j);
}

void StepCell(GlobeRun& run, const PassSettings& pass, int i, int j) {
    const double state = Sim.ParticleState[i][j];
    if (state == 1 && !pass.fires) {
        StepLanded(run, pass, i, j);
        return;
    }
    if (state > 1) {
        TakeDistanceAndSpeed(run, i, j);
        FlyParticle(run, i, j);
    }
    if (state == 1 && pass.turning) {
        TurnWithEarth(pass.turn, Sim.ParticlePrev2X[i][j], Sim.ParticlePrev2Y[i][j]);
        TurnWithEarth(pass.turn, Sim.ParticleX[i][j], Sim.ParticleY[i][j]);
    }
    if (!(state > 0)) return;
    const double nx = Sim.ParticleX[i][j], ny = Sim.ParticleY[i][j], nz = Sim.ParticleZ[i][j];
    run.Dist = static_cast<float>(std::sqrt(nx * nx + ny * ny + nz * nz));
    if (pass.fires) DrawFire(run, i, j);
    if (run.Dist <= pass.landingDistance && run.GlobeStep > kLandingStartsAfterStep) Sim.ParticleState[i][j] = 1;
    if (run.Dist > kRemovalDistance && run.GlobeStep < kRemovalEndsAtStep) Sim.ParticleState[i][j] = 0;
}

}  // namespace

// The first band whose bound lies above the altitude: found by halving, as
// the bounds rise. No band for an altitude that is no number.
float AirDensityAt(double altitude) {
    const DensityBand* band = std::upper_bound(std::begin(kAirDensity), std::end(kAirDensity), altitude,
                                               [](double a, const DensityBand& b) { return a < b.below; });
    return band == std::end(kAirDensity) ? 0 : band->density;
}

// The drag equation with a drag coefficient of 1 on a sphere of the
// particle's radius at 1000 kg/m³. The speed is the one taken before this
// step's gravity. A particle at rest has no direction to be slowed in, and a
// decrement larger than the speed stops the particle rather than turning it
// round.
void ApplyAirDrag(GlobeRun& run, int i, int j) {
    run.DragDeltaV = 0;
    run.AirDensity = 0;
    if (!(run.GlobeStep > kDragStartsAfterStep)) return;
    run.AirDensity = AirDensityAt(static_cast<double>(run.Dist) - Sim.CentralRadius);
    const double size = Sim.ParticleSize[i][j];
    run.CrossSection = static_cast<float>(size * size * 3.141592654);
    run.DebrisMass = static_cast<float>(size * size * size * 4188.79);
    const float speedMs = run.Speed * 1000.0f;
    run.DragForce = run.AirDensity * 0.5f * (speedMs * speedMs) * run.CrossSection;
    run.DragDeltaV = run.DragForce / run.DebrisMass / 1000.0f;
    // A fragment drawn at size 0 has neither area nor mass, and 0 / 0 would
    // turn its velocity into NaN. The decrement grows as the radius shrinks,
    // so it is stopped like the smallest fragments are.
    if (run.DebrisMass == 0) run.DragDeltaV = HUGE_VALF;
    if (run.Speed == 0) return;
    if (run.DragDeltaV >= run.Speed) {
        Sim.ParticleVX[i][j] = 0;
        Sim.ParticleVY[i][j] = 0;
        Sim.ParticleVZ[i][j] = 0;
        return;
    }
    const double drag = run.DragDeltaV;
    const double speed = run.Speed;
    Sim.ParticleVX[i][j] = Sim.ParticleVX[i][j] - Sim.ParticleVX[i][j] * drag / speed;
    Sim.ParticleVY[i][j] = Sim.ParticleVY[i][j] - Sim.ParticleVY[i][j] * drag / speed;
    Sim.ParticleVZ[i][j] = Sim.ParticleVZ[i][j] - Sim.ParticleVZ[i][j] * drag / speed;
}

// Every cell of rows 1 to 150, whatever its state, one one-second step each.
void FlyDebris(GlobeRun& run) {
    const PassSettings pass{Sim.EarthRotation == "Yes", EarthTurnBy(Sim.RotationStep),
                            static_cast<float>(Sim.CentralRadius + 2), Sim.ShowFires == "Yes"};
    const int width = pass.fires ? 0 : GlobeLaneWidth();
    if (width == 0) {
        for (int i = 1; i <= kGlobeRowsLast; ++i) {
            for (int j = 1; j <= kGridCells; ++j) StepCell(run, pass, i, j);
        }
        return;
    }
    // Without fires no cell's step reads another's or the shared sequence:
    // the lanes take the common steps, the plain code the rest, cell by cell.
    const FlightLaneInputs in{Sim.CentralGM,
                              Sim.CentralRadius,
                              run.AirDrag && run.GlobeStep > kDragStartsAfterStep,
                              pass.turning,
                              pass.turn.cosTheta,
                              pass.turn.sinTheta,
                              pass.landingDistance,
                              run.GlobeStep > kLandingStartsAfterStep,
                              run.GlobeStep < kRemovalEndsAtStep};
    RowCells plain, farLanded;
    for (int i = 1; i <= kGlobeRowsLast; ++i) {
        FlyRowInLanes(in, i, width, plain, farLanded);
        for (int k = 0; k < plain.count; ++k) StepCell(run, pass, i, plain.cells[k]);
        for (int k = 0; k < farLanded.count; ++k) RemoveFarLanded(run, i, farLanded.cells[k]);
    }
}
