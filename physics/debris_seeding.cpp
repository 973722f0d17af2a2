// Debris blocks of the Jupiter scenes: the shedding at each Earth encounter and the break-up at Jupiter.
#include <string>

#include "state/scenarios.h"
#include "state/state.h"
#include "physics/physics.h"
#include "physics/solar_distance.h"
#include "platform/platform.h"

namespace {

// Grid cell [150][150] of the particle arrays holds the nucleus; the debris-orbit diagram reads
// the same cell.
constexpr int kNucleus = 150;

// Magnitude of the nucleus velocity, narrowed to single precision; it scales the random spread of
// every seeded particle.
float NucleusSpeed() {
    return static_cast<float>(ExtendedDistance(Sim.ParticleVX[kNucleus][kNucleus], Sim.ParticleVY[kNucleus][kNucleus]));
}

}  // namespace

void SeedEarthEncounterDebris() {
    SimulationState& s = Sim;
    const double xn = s.ParticleX[kNucleus][kNucleus];
    const double yn = s.ParticleY[kNucleus][kNucleus];
    const double vnx = s.ParticleVX[kNucleus][kNucleus];
    const double vny = s.ParticleVY[kNucleus][kNucleus];
    const double sn = NucleusSpeed();

    // The first encounter (EarthBreakupDone not "Yes") fills rows 120–220 by columns 160–260,
    // 10,201 cells; a later one fills rows and columns 220–290, 5,041 cells. The nucleus cell's
    // column 150 lies left of both blocks.
    const bool first = s.EarthBreakupDone != "Yes";
    const int firstRow = first ? 120 : 220;
    const int lastRow = first ? 220 : 290;
    const int firstColumn = first ? 160 : 220;
    const int lastColumn = first ? 260 : 290;
    const Colour colour = first ? rgb_colour(150, 255, 150) : rgb_colour(150, 150, 255);

    // Indices of its own: the caller is in the middle of the nucleus's step.
    for (int i = firstRow; i <= lastRow; ++i) {
        for (int j = firstColumn; j <= lastColumn; ++j) {
            s.ParticleX[i][j] = xn;
            s.ParticleY[i][j] = yn;
            // Each particle takes twelve draws in a fixed order, and reordering them changes every
            // later random value. Each velocity is a random spread scaled by a quarter of the
            // nucleus speed. To that it adds a tenth of the Earth's velocity and the full nucleus
            // velocity, each times a product of two (r + 0.5) factors. With r5 = r6 = 0.5 the
            // Earth share is exactly 0.1 × EarthPlanetVX.
            const double r1 = random_number();
            const double r2 = random_number();
            s.ParticleVX[i][j] = sn * 0.25 * (r1 - 0.5) * r2;
            const double r3 = random_number();
            const double r4 = random_number();
            s.ParticleVY[i][j] = sn * 0.25 * (r3 - 0.5) * r4;
            const double r5 = random_number();
            const double r6 = random_number();
            s.ParticleVX[i][j] += s.EarthPlanetVX * 0.1 * (r5 + 0.5) * (r6 + 0.5);
            const double r7 = random_number();
            const double r8 = random_number();
            s.ParticleVY[i][j] += s.EarthPlanetVY * 0.1 * (r7 + 0.5) * (r8 + 0.5);
            const double r9 = random_number();
            const double r10 = random_number();
            s.ParticleVX[i][j] += vnx * (r9 + 0.5) * (r10 + 0.5);
            const double r11 = random_number();
            const double r12 = random_number();
            s.ParticleVY[i][j] += vny * (r11 + 0.5) * (r12 + 0.5);
            // State 1.2 is above 1, so AddCometDebris counts these particles among the comet
            // debris orbits.
            s.ParticleState[i][j] = 1.2;
            s.ParticleColour[i][j] = colour;
        }
    }
}

namespace {

// Spread and nucleus-share factors of one break-up group.
struct BreakupGroup {
    // cx and cy scale the random spread on each axis; fx and fy multiply the nucleus velocity
    // share.
    double cx, cy, fx, fy;
};

// In a near miss the midpoint group spreads by 5 × Jupiter's speed, and the rest spread by 20 × sn
// in x and 6 × sn in y, with nucleus shares 5 and 1.5. Otherwise the spread is 0.5 or 1.5 × sn
// with shares 1.25; for sn = 10 that gives 5 and 15.
BreakupGroup GroupFactors(bool nearMiss, bool midpointGroup, float sn, float sj) {
    if (nearMiss) {
        if (midpointGroup) {
            const float c = 5 * sj;
            return {c, c, 5, 1.5};
        }
        const float cx = 20 * sn;
        const float cy = 6 * sn;
        return {cx, cy, 5, 1.5};
    }
    const double c = (midpointGroup ? 0.5 : 1.5) * static_cast<double>(sn);
    return {c, c, 1.25, 1.25};
}

}  // namespace

void SeedJupiterBreakup() {
    SimulationState& s = Sim;
    const double xn = s.ParticleX[kNucleus][kNucleus];
    const double yn = s.ParticleY[kNucleus][kNucleus];
    const double vnx = s.ParticleVX[kNucleus][kNucleus];
    const double vny = s.ParticleVY[kNucleus][kNucleus];
    const float sn = NucleusSpeed();
    const float sj = static_cast<float>(ExtendedDistance(s.JupiterVX, s.JupiterVY));
    const bool nearMiss = IsCurrentScenario(ScenarioId::JupiterNearMiss);
    const BreakupGroup midpoint = GroupFactors(nearMiss, true, sn, sj);
    const BreakupGroup atNucleus = GroupFactors(nearMiss, false, sn, sj);
    const Colour green = rgb_colour(0, 255, 0);

    // Runs outside the particle pass, so the shared indices are its loop variables.
    float group = 0;
    for (s.I = 1; s.I <= 70; ++s.I) {
        for (s.J = 1; s.J <= 70; ++s.J) {
            const int i = s.I;
            const int j = s.J;
            // The counter runs on across rows, so every sixth cell in row-major order ([1][1],
            // [1][7] and so on) starts halfway to Jupiter: 817 of 4,900 cells. Row 1 ends at group
            // 4, so [2][1] is group 5.
            group = group + 1;
            if (group > 6) group = 1;
            const bool atMidpoint = group == 1;
            const BreakupGroup& f = atMidpoint ? midpoint : atNucleus;
            if (atMidpoint) {
                s.ParticleX[i][j] = (s.JupiterX + xn) / 2;
                s.ParticleY[i][j] = (s.JupiterY + yn) / 2;
            } else {
                s.ParticleX[i][j] = xn;
                s.ParticleY[i][j] = yn;
            }
            const double r1 = random_number();
            const double r2 = random_number();
            s.ParticleVX[i][j] = f.cx * (r1 - 0.5) * r2;
            const double r3 = random_number();
            const double r4 = random_number();
            s.ParticleVY[i][j] = f.cy * (r3 - 0.5) * r4;
            const double r5 = random_number();
            const double r6 = random_number();
            // Jupiter's velocity enters at half weight, against a tenth for the Earth's at an
            // encounter.
            s.ParticleVX[i][j] += s.JupiterVX * 0.5 * (r5 + 0.5) * (r6 + 0.5);
            const double r7 = random_number();
            const double r8 = random_number();
            s.ParticleVY[i][j] += s.JupiterVY * 0.5 * (r7 + 0.5) * (r8 + 0.5);
            const double r9 = random_number();
            const double r10 = random_number();
            s.ParticleVX[i][j] += vnx * f.fx * (r9 + 0.5) * (r10 + 0.5);
            const double r11 = random_number();
            const double r12 = random_number();
            s.ParticleVY[i][j] += vny * f.fy * (r11 + 0.5) * (r12 + 0.5);
            s.ParticleState[i][j] = 1.2;
            s.ParticleColour[i][j] = green;
        }
    }
}
