// The six shared debris random factors and the outgassing cloud of an impact at start.
#include <algorithm>
#include <cmath>

#include "state/state.h"
#include "physics/physics.h"
#include "physics/solar_distance.h"
#include "platform/platform.h"

namespace {

// A low first value is drawn again, and a very low second value once more.
double RollFactor() {
    double factor = random_number();
    if (factor < 0.3) factor = random_number();
    if (factor < 0.15) factor = random_number();
    return factor;
}

}  // namespace

void RollDebrisFactors() {
    SimulationState& s = Sim;
    s.RandA = RollFactor();
    s.RandB = RollFactor();
    s.RandC = RollFactor();
    s.RandD = RollFactor();
    s.RandE = RollFactor();
    s.RandF = RollFactor();
}

void RollLinkedDebrisFactors() {
    SimulationState& s = Sim;
    RollDebrisFactors();
    // Each loop runs once, in this order; a later loop never sends an earlier one round again.
    while (s.RandB < s.RandD / 1.5) s.RandB = random_number();
    while (s.RandD < s.RandB / 1.5) s.RandD = random_number();
    while (s.RandE < s.RandC / 1.5) s.RandE = random_number();
    while (s.RandF < s.RandE / 1.5) s.RandF = random_number();
    while (s.RandA < s.RandE / 1.5) s.RandA = random_number();
}

namespace {

constexpr int kNucleus = 150;

// How one band of rows scatters its cells about the nucleus velocity.
struct CloudBand {
    int firstRow, lastRow;
    bool offsetRows;  // k grows with I + 200 instead of I
    float divisor;
    bool linked;      // RollLinkedDebrisFactors instead of RollDebrisFactors
    double (*vx)(double vn, double k);
    double (*vy)(double vn, double k);
};

double SpreadX(double k) { return k * (Sim.RandB - 0.5) * Sim.RandC; }
double SpreadY(double k) { return k * (Sim.RandD - 0.5) * Sim.RandE; }

// Bands in the order they are seeded; rows 50, 90, 200 and 250 lie in two
// bands and are seeded twice, the later band's velocity standing.
const CloudBand kCloudBands[] = {
    {1, 50, true, 1000, false, [](double vn, double k) { return vn - 1.5 * k * (Sim.RandB - 0.5) * Sim.RandC; },
     [](double vn, double k) { return vn - 10 * std::fabs(SpreadY(k)); }},
    {50, 90, true, 1000, true, [](double vn, double k) { return vn + std::fabs(SpreadX(k)); },
     [](double vn, double k) { return vn + std::fabs(SpreadY(k)); }},
    {90, 149, true, 1500, false, [](double vn, double k) { return vn - SpreadX(k); },
     [](double vn, double k) { return vn - SpreadY(k); }},
    {151, 200, false, 3000, false, [](double vn, double k) { return vn - std::fabs(SpreadX(k)); },
     [](double vn, double k) { return vn + SpreadY(k); }},
    {200, 250, false, 1000, true, [](double vn, double k) { return vn - std::fabs(SpreadX(k)); },
     [](double vn, double k) { return vn - std::fabs(SpreadY(k)); }},
    {250, 300, false, 1500, false, [](double vn, double k) { return vn + SpreadX(k); },
     [](double vn, double k) { return vn + SpreadY(k); }},
};

}  // namespace

void SeedOutgassingCloud() {
    SimulationState& s = Sim;
    const double xn = s.ParticleX[kNucleus][kNucleus];
    const double yn = s.ParticleY[kNucleus][kNucleus];
    const double vnx = s.ParticleVX[kNucleus][kNucleus];
    const double vny = s.ParticleVY[kNucleus][kNucleus];
    const float sn = static_cast<float>(ExtendedDistance(vnx, vny));
    // The digit keys give at most 300 columns; the bound keeps the grid safe all the same.
    const int columns = std::min<int>(to_i16(s.DebrisColumns), kGridCells);
    const Colour green = rgb_colour(0, 255, 0);

    // Runs before the first step, so the shared indices are its loop variables.
    for (s.I = 1; s.I <= 300; ++s.I) {
        for (s.J = 1; s.J <= columns; ++s.J) {
            s.ParticleX[s.I][s.J] = xn;
            s.ParticleY[s.I][s.J] = yn;
            s.ParticleColour[s.I][s.J] = green;
            s.ParticleState[s.I][s.J] = 1.2;
        }
    }
    // Row 150 and column 150 keep the comet velocity and travel with the nucleus.
    for (const CloudBand& band : kCloudBands) {
        for (s.I = static_cast<int16_t>(band.firstRow); s.I <= band.lastRow; ++s.I) {
            const float row = static_cast<float>(band.offsetRows ? s.I + 200 : s.I);
            const float k = row * sn / band.divisor;
            for (s.J = 1; s.J <= columns; ++s.J) {
                if (s.J == kNucleus) continue;
                if (band.linked) {
                    RollLinkedDebrisFactors();
                } else {
                    RollDebrisFactors();
                }
                s.ParticleVX[s.I][s.J] = band.vx(vnx, k);
                s.ParticleVY[s.I][s.J] = band.vy(vny, k);
            }
        }
    }
}
