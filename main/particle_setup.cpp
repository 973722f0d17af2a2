// The comet particle disc, the Earth surface particles and the start bookkeeping of a scene.
#include <cmath>

#include "main/procedures.h"
#include "state/scenarios.h"
#include "state/state.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

constexpr int kEarthColumnsBuilt = 7000;
constexpr int kEarthLayersBuilt = 7;

// Red, green and blue of each layer, the surface (layer 1) first, one km deeper per layer.
constexpr int kLayerRgb[kEarthLayersBuilt + 1][3] = {
    {0, 0, 0},       {255, 255, 255}, {250, 255, 255}, {250, 255, 255},
    {200, 200, 155}, {200, 200, 50},  {200, 150, 50},  {200, 150, 20},
};

void BuildDisc() {
    Sim.DiscRadius = static_cast<float>(Sim.CometRadius);
    // The Jupiter scenes and the impact-at-start scene fly a comet of half size.
    if (IsCurrentFamily(ScenarioFamily::Jupiter) || IsCurrentScenario(ScenarioId::ImpactAtStart)) {
        Sim.DiscRadius = Sim.DiscRadius / 2;
    }

    const Colour empty = rgb_colour(0, 0, 0);
    for (Sim.I = 1; Sim.I <= kGridCells; ++Sim.I) {
        for (Sim.J = 1; Sim.J <= kGridCells; ++Sim.J) {
            const int i = Sim.I;
            const int j = Sim.J;
            const double di = i - Sim.NucleusI;
            const double dj = j - Sim.NucleusJ;
            Sim.GridDistance = static_cast<float>(std::sqrt(di * di + dj * dj));
            Sim.ParticleX[i][j] = i;
            Sim.ParticleY[i][j] = j;
            if (Sim.GridDistance <= Sim.DiscRadius) {
                // Green follows the first index, blue the second: a gradient across the disc.
                Sim.ParticleColour[i][j] = rgb_colour(255, std::nearbyint(i / 6.0), std::nearbyint(j / 3.0));
                Sim.ParticleVX[i][j] = Sim.CometVX;
                Sim.ParticleVY[i][j] = Sim.CometVY;
                Sim.ParticleState[i][j] = 1;
                Sim.ParticleX[i][j] = Sim.NucleusI + i;
                Sim.ParticleY[i][j] = Sim.NucleusJ + j;
            } else {
                Sim.ParticleColour[i][j] = empty;
                Sim.ParticleVX[i][j] = Sim.CometVX;
                Sim.ParticleVY[i][j] = Sim.CometVY;
                Sim.ParticleState[i][j] = 0;
            }
        }
    }

    const double startX = Sim.StartX;
    const double startY = Sim.StartY;
    for (Sim.I = 1; Sim.I <= kGridCells; ++Sim.I) {
        for (Sim.J = 1; Sim.J <= kGridCells; ++Sim.J) {
            Sim.ParticleX[Sim.I][Sim.J] += startX;
            Sim.ParticleY[Sim.I][Sim.J] += startY;
        }
    }
}

int NucleusIndex(double index) { return to_i32(index); }

void FindReemitStart() {
    const int ni = NucleusIndex(Sim.NucleusI);
    const int nj = NucleusIndex(Sim.NucleusJ);
    Sim.CentreVX0 = Sim.ParticleVX[ni][nj];
    Sim.CentreVY0 = Sim.ParticleVY[ni][nj];
    Sim.ReachTimeX = static_cast<float>(Sim.CentreVX0 > 0 ? 1500 / Sim.CentreVX0 : 1500.0);
    Sim.ReachTimeY = static_cast<float>(std::fabs(Sim.CentreVY0) > 0 ? 1500 / Sim.CentreVY0 : 1500.0);
    Sim.ReemitStart = Sim.ReachTimeX > Sim.ReachTimeY ? Sim.ReachTimeX : Sim.ReachTimeY;
    if (Sim.ReemitStart < 300) Sim.ReemitStart = 300;
}

// The Swift-Tuttle scenes start from the nucleus alone; outgassing fills the grid later.
void KeepNucleusOnly() {
    for (Sim.I = 1; Sim.I <= kGridCells; ++Sim.I) {
        for (Sim.J = 1; Sim.J <= kGridCells; ++Sim.J) Sim.ParticleState[Sim.I][Sim.J] = 0;
    }
    Sim.ParticleState[150][150] = 1;
}

// One particle per km of x along the upper right quarter of the body's
// circle, layer l lying l - 1 km deep; beyond the rim they lie on y = CentralY.
void BuildEarthSurface() {
    Colour layerColours[kEarthLayersBuilt + 1];
    for (int l = 1; l <= kEarthLayersBuilt; ++l) {
        layerColours[l] = rgb_colour(kLayerRgb[l][0], kLayerRgb[l][1], kLayerRgb[l][2]);
    }
    for (Sim.LoopK = 1; Sim.LoopK <= kEarthColumnsBuilt; Sim.LoopK += 1) {
        const int k = static_cast<int>(Sim.LoopK);
        for (Sim.LoopL = 1; Sim.LoopL <= kEarthLayersBuilt; Sim.LoopL += 1) {
            const int l = static_cast<int>(Sim.LoopL);
            Sim.EarthPartX[k][l] = Sim.CentralX + Sim.LoopK;
            const double layerRadius = Sim.CentralRadius - Sim.LoopL + 1;
            const double dx = Sim.CentralX - Sim.EarthPartX[k][l];
            Sim.SurfaceDY = layerRadius * layerRadius - dx * dx;
            if (Sim.SurfaceDY < 0) Sim.SurfaceDY = 0;
            Sim.SurfaceDY = std::sqrt(Sim.SurfaceDY);
            Sim.EarthPartY[k][l] = Sim.CentralY + Sim.SurfaceDY;
            Sim.EarthPartColour[k][l] = layerColours[l];
            Sim.EarthPartVX[k][l] = 0;
            Sim.EarthPartVY[k][l] = 0;
        }
    }
}

}  // namespace

void BuildParticles() {
    BuildDisc();
    FindReemitStart();
    if (Sim.Outgassing == "Yes" && Sim.SwiftTuttleScene == "Yes") KeepNucleusOnly();
    BuildEarthSurface();

    Sim.StepCount = 0;
    Sim.ContactStep = 0;
    Sim.ExitStep = 0;
    Sim.PathStartX = Sim.ParticleX[150][150];
    Sim.PathStartY = Sim.ParticleY[150][150];
    Sim.PathStartVX = Sim.ParticleVX[150][150];
    Sim.PathStartVY = Sim.ParticleVY[150][150];

    if (Sim.ImpactAtStart == "Yes") SeedOutgassingCloud();

    // A key typed while the scene was being set up stays queued: the first
    // pass of the main loop reads and dispatches it like any other key,
    // instead of taking it as a reason to end the program.
    Sim.KeyPress = "";
}
