// The impact debris release: a comet's parked fragments turned into flying debris in three bands of columns, with positions, velocities, sizes and colours, and the reference block.
//
// Arithmetic widths: the working values (the comet's speed, the row factor,
// the saved component of the turn) are 32-bit; the grid fields and the random
// factors `RandA` .. `RandF` are 64-bit. An expression of 32-bit values
// alone is done in 32 bits (as the parking's sums are), an operation with a
// fractional constant in 64 bits, and an expression with a 64-bit value in it
// in 64 bits throughout, a product of two 32-bit values within it included;
// each result is stored in the width of its field. Every random value is drawn into a named
// variable first, in the order the bands fix, so that no compiler can
// reorder the draws.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "impact_scenarios/regional.h"
#include "physics/physics.h"
#include "platform/platform.h"
#include "state/scenarios.h"
#include "state/state.h"

namespace {

constexpr int kBand1First = 1, kBand2First = 51, kBand3First = 251;
constexpr double kParked = 2;
constexpr double kFlying = 1.2;

// What one call works with, fixed for the call.
struct ReleaseCall {
    int comet;
    float depth, x, y, z, vx, vy, vz;
    float s;         // the comet's speed
    double R, Rc;    // `CometRadius`, `CentralRadius`
    bool saginaw;    // "Saginaw 1" or "Saginaw 2": the turn, and band 3 keeps the comet's y
    bool rotation;   // `EarthRotation` "Yes"
};

enum class Band { One, Two, Three };

// The last column a band visits at this depth: a growing share of the band,
// all of it from a depth of one diameter on. Not rounded: a bound of 62.9
// ends at column 62.
float ColumnBound(const ReleaseCall& c, double firstBefore, double width) {
    return static_cast<float>(firstBefore + std::min(width, width * c.depth / (2 * c.R)));
}

bool EvenColumn(int j) { return j % 2 == 0; }

// Where a released fragment starts: offset from the comet's centre by its
// depth, on the side of its column's parity, then pushed out along its
// direction from the Earth's centre until it clears the Earth.
void PlaceFragment(const ReleaseCall& c, Band band, int i, int j) {
    const double R = c.R;
    const double sign = EvenColumn(j) ? 1 : -1;
    double X, Y, Z;
    if (c.depth < R) {
        X = c.x - c.depth;
        Y = EvenColumn(j) ? c.y + c.depth : c.y - c.depth;
        Z = c.z - c.depth;
    } else {
        X = band == Band::One ? c.x - 2 * R - c.depth : c.x - 2 * R + c.depth;
        Y = c.y + sign * (2 * R - c.depth);
        Z = c.z - 2 * R + c.depth;
    }
    if (band == Band::Three) {
        Y = EvenColumn(j) ? c.y + c.depth : c.y - c.depth;
        if (c.saginaw) Y = c.y;
        // The distance held in 32 bits, each pass 1 % further out.
        float distance = static_cast<float>(std::sqrt(X * X + Y * Y + Z * Z));
        while (distance <= c.Rc) {
            X = X * 1.01;
            Y = Y * 1.01;
            Z = Z * 1.01;
            distance = static_cast<float>(std::sqrt(X * X + Y * Y + Z * Z));
        }
    } else {
        while (std::sqrt(X * X + Y * Y + Z * Z) < c.Rc + R / 2) {
            X = X * 1.001;
            Y = Y * 1.001;
            Z = Z * 1.001;
        }
    }
    Sim.ParticleX[i][j] = X;
    Sim.ParticleY[i][j] = Y;
    Sim.ParticleZ[i][j] = Z;
}

// Bands 2 and 3 of the Saginaw scenarios: the velocity turned about 42
// degrees, with the factor 0.7 where a true turn would take 0.7071, then the
// Earth's turn taken off its y part.
void TurnAndRotate(const ReleaseCall& c, int i, int j) {
    double& VX = Sim.ParticleVX[i][j];
    double& VY = Sim.ParticleVY[i][j];
    double& VZ = Sim.ParticleVZ[i][j];
    if (c.saginaw) {
        float t = static_cast<float>(VX);
        VX = 0.7 * VX - 0.7 * VZ;
        VZ = 0.7 * t + 0.7 * VZ;
        t = static_cast<float>(VY);
        VY = 0.743 * VY - 0.669 * VZ;
        VZ = 0.669 * t + 0.743 * VZ;
        t = static_cast<float>(VX);
        VX = 0.7 * VX + 0.7 * VZ;
        VZ = 0.7 * VZ - 0.7 * t;
    }
    if (c.rotation) VY = VY - 0.5;
}

// The fragment's radius in metres, 10 to 250; a size above the band's limit
// is drawn again from `RandD`.
void SizeFragment(int i, int j, double limit) {
    double size = 10 + 240 * Sim.RandB;
    if (size > limit) size = 250 * Sim.RandD;
    Sim.ParticleSize[i][j] = size;
}

void ReleaseBand1(const ReleaseCall& c, int i, int j, float k) {
    Sim.ParticleColour[i][j] = Sim.NewParticleColour;
    PlaceFragment(c, Band::One, i, j);
    RollLinkedDebrisFactors();
    const SimulationState& s = Sim;
    Sim.ParticleVX[i][j] = s.RandC * k * (s.RandB - 0.5) + 2.5 * c.vx * s.RandC * s.RandE;
    const float r = random_number();
    Sim.ParticleVY[i][j] = 4 * s.RandC * k * (r - 0.5) + 0.94 * c.vy * s.RandE * s.RandD;
    Sim.ParticleVZ[i][j] = s.RandF * k * (s.RandA - 0.5) + 1.25 * c.vz * s.RandB * s.RandC;
    RollLinkedDebrisFactors();
    SizeFragment(i, j, 200);
    Sim.ParticleState[i][j] = kFlying;
}

void ReleaseBand2(const ReleaseCall& c, int i, int j, float k) {
    Sim.ParticleColour[i][j] = Sim.NewParticleColour;
    PlaceFragment(c, Band::Two, i, j);
    RollDebrisFactors();
    const SimulationState& s = Sim;
    Sim.ParticleVY[i][j] = EvenColumn(j) ? 5 * s.RandE * s.RandD : -5 * s.RandE * s.RandD;
    const float r1 = random_number();
    const float r2 = random_number();
    // The 64-bit factors make the whole sum 64-bit: r2 · k is not rounded to 32 bits first.
    Sim.ParticleVZ[i][j] = static_cast<double>(r2) * k * (r1 - 0.5) + 0.2 * c.vz * s.RandB * s.RandC;
    Sim.ParticleVX[i][j] = s.RandF * k * (s.RandA - 0.5) + 0.5 * c.vx * s.RandC * s.RandE;
    TurnAndRotate(c, i, j);
    Sim.ParticleState[i][j] = kFlying;
    RollLinkedDebrisFactors();
    SizeFragment(i, j, 170);
}

// Band 3's y velocity reads `RandD` and `RandE` as the roll before it left
// them: the previous fragment's size roll, or the last roll of the bands
// before (or of an earlier call) for a call's first band-3 fragment.
void ReleaseBand3(const ReleaseCall& c, int i, int j) {
    Sim.ParticleColour[i][j] = Sim.NewParticleColour;
    PlaceFragment(c, Band::Three, i, j);
    const float r1 = random_number();
    const float r2 = random_number();
    Sim.ParticleVX[i][j] = 10 * (r1 - 0.5) * r2;
    const float r3 = random_number();
    const float r4 = random_number();
    Sim.ParticleVZ[i][j] = 10 * (r3 - 0.5) * r4;
    const SimulationState& s = Sim;
    Sim.ParticleVY[i][j] = EvenColumn(j) ? 2 + 3 * (s.RandE - 0.5) * s.RandD : -2 - 3 * (s.RandE - 0.5) * s.RandD;
    TurnAndRotate(c, i, j);
    Sim.ParticleState[i][j] = kFlying;
    RollLinkedDebrisFactors();
    SizeFragment(i, j, 200);
}

// Cells (1..5, 1..5), whatever they held: 25 particles of known sizes
// (0.1 m to 125 m) on one known path, for comparing how the globe flies them.
void ResetReferenceBlock() {
    constexpr double kSizeFactor[6] = {0, 0.1, 0.5, 2, 5, 25};
    const Colour yellow = rgb_colour(255, 255, 0);
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 5; ++j) {
            Sim.ParticleX[i][j] = 10 * j - 500;
            Sim.ParticleY[i][j] = 10000 + 10 * i;
            Sim.ParticleZ[i][j] = 20 * i + 10 * j + 500;
            Sim.ParticleVX[i][j] = 0.4;
            Sim.ParticleVY[i][j] = 0;
            Sim.ParticleVZ[i][j] = -0.4;
            Sim.ParticleSize[i][j] = kSizeFactor[i] * j;
            Sim.ParticleState[i][j] = kFlying;
            Sim.ParticleColour[i][j] = yellow;
        }
    }
}

// The release colour: the comet's own in "Carolina Bays"; in "Saginaw 2"
// yellow for comets 0 and 4 and green for the others; in "Saginaw 1" yellow.
Colour ReleaseColour(int comet) {
    Colour colour = Sim.NewParticleColour;
    if (comet >= 0 && comet < kRegionalComets) {
        const FragmentRows& rows = kFragmentRows[comet];
        colour = rgb_colour(rows.Red, rows.Green, rows.Blue);
    }
    if (IsCurrentScenario(ScenarioId::Saginaw2)) {
        colour = comet == 0 || comet == 4 ? rgb_colour(255, 255, 0) : rgb_colour(0, 255, 0);
    }
    if (IsCurrentScenario(ScenarioId::Saginaw1)) colour = rgb_colour(255, 255, 0);
    return colour;
}

}  // namespace

int32_t ReleaseImpactDebris(float cometIndex, float depth, float x, float y, float z, float vx, float vy, float vz) {
    ReleaseCall c{};
    c.depth = depth;
    c.x = x;
    c.y = y;
    c.z = z;
    c.vx = vx;
    c.vy = vy;
    c.vz = vz;
    const double vx2 = vx, vy2 = vy, vz2 = vz;
    c.s = static_cast<float>(std::sqrt(vx2 * vx2 + vy2 * vy2 + vz2 * vz2));
    c.R = Sim.CometRadius;
    c.Rc = Sim.CentralRadius;
    c.saginaw = IsCurrentScenario(ScenarioId::Saginaw1) || IsCurrentScenario(ScenarioId::Saginaw2);
    c.rotation = Sim.EarthRotation == "Yes";

    // Another comet index has the row range of row 0 alone, which is never parked.
    int first = 0, last = 0;
    c.comet = -1;
    if (cometIndex >= 0 && cometIndex < kRegionalComets && cometIndex == std::floor(cometIndex)) {
        c.comet = static_cast<int>(cometIndex);
        first = kFragmentRows[c.comet].First;
        last = kFragmentRows[c.comet].Last;
    }
    Sim.NewParticleColour = ReleaseColour(c.comet);

    int32_t released = 0;
    const float bound1 = ColumnBound(c, 0, 50);
    for (int i = first; i <= last; ++i) {
        const float k = static_cast<float>(200 + i) * c.s / 2000;
        for (int j = kBand1First; j <= bound1; ++j) {
            if (Sim.ParticleState[i][j] != kParked) continue;
            ReleaseBand1(c, i, j, k);
            ++released;
        }
    }
    ResetReferenceBlock();
    const float bound2 = ColumnBound(c, 50, 200);
    for (int i = first; i <= last; ++i) {
        const float k = static_cast<float>(200 + i) * c.s / 2000;
        for (int j = kBand2First; j <= bound2; ++j) {
            if (Sim.ParticleState[i][j] != kParked) continue;
            ReleaseBand2(c, i, j, k);
            ++released;
        }
    }
    const float bound3 = ColumnBound(c, 250, 50);
    for (int i = first; i <= last; ++i) {
        for (int j = kBand3First; j <= bound3; ++j) {
            if (Sim.ParticleState[i][j] != kParked) continue;
            ReleaseBand3(c, i, j);
            ++released;
        }
    }
    return released;
}
