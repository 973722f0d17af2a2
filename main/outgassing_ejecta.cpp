// After the particles: outgassing along the Swift-Tuttle orbit, range rings round the nucleus, and the Earth ejecta.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "main/procedures.h"
#include "main/state.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

constexpr int kNucleus = 150;  // the nucleus cell, in both indices
constexpr int kEjectaColumns = 6300;
constexpr int kEjectaLayers = 7;
constexpr double kEjectaCircleRadius = 10;  // km

bool IsSwiftTuttleScene(const std::string& scenario) {
    return scenario == "SwiftTuttle Impact at Start" || scenario == "SwiftTuttle Orbit, outgassing along the orbit";
}

bool ContainsJupiter(const std::string& scenario) { return scenario.find("Jupiter") != std::string::npos; }

// One empty cell of the outgassing square: a random pick decides whether it
// becomes a yellow debris particle at the nucleus with a small velocity kick.
void OutgasCell(int i, int j, double xn, double yn, double vxn, double vyn) {
    Sim.OutgasPick = floor_single(1800 * random_number());
    if (xn < 100000000) Sim.OutgasPick = floor_single(300 * random_number());
    if (i != Sim.OutgasPick && j != Sim.OutgasPick) return;
    Sim.ParticleX[i][j] = xn;
    Sim.ParticleY[i][j] = yn;
    const double centredX = random_number();
    const double scaleX = random_number();
    Sim.ParticleVX[i][j] = vxn + (centredX - 0.5) * 145 * scaleX;
    const double centredY = random_number();
    const double scaleY = random_number();
    Sim.ParticleVY[i][j] = vyn + (centredY - 0.5) * 145 * scaleY;
    Sim.ParticleState[i][j] = 1.2;
    Sim.ParticleColour[i][j] = rgb_colour(255, 255, 0);
}

// Every 400th step of a Swift-Tuttle scene with outgassing on, empty cells of
// a square round the nucleus may come to life. The square's bounds are
// rounded ties-to-even when the loops start; the shared I and J are the loop
// variables and end one past the upper bound.
void Outgassing() {
    const double xn = Sim.ParticleX[kNucleus][kNucleus];
    if (!(Sim.Outgassing == "Yes" && xn < 1500000000)) return;
    if (Sim.StepCount % 400 != 0) return;
    if (Sim.SwiftTuttleScene != "Yes") return;

    Sim.OutgasLow = static_cast<float>(150 - 1.5 * Sim.CometRadius);
    if (Sim.OutgasLow < 1) Sim.OutgasLow = 1;
    Sim.OutgasHigh = static_cast<float>(150 + 1.5 * Sim.CometRadius);
    if (Sim.OutgasHigh > 300) Sim.OutgasHigh = 300;
    const int16_t low = to_i16(Sim.OutgasLow);
    const int16_t high = to_i16(Sim.OutgasHigh);

    const double yn = Sim.ParticleY[kNucleus][kNucleus];
    const double vxn = Sim.ParticleVX[kNucleus][kNucleus];
    const double vyn = Sim.ParticleVY[kNucleus][kNucleus];
    for (Sim.I = low; Sim.I <= high; ++Sim.I) {
        for (Sim.J = low; Sim.J <= high; ++Sim.J) {
            const int i = Sim.I, j = Sim.J;
            if (Sim.ParticleState[i][j] != 0 || (i == kNucleus && j == kNucleus)) continue;
            OutgasCell(i, j, xn, yn, vxn, vyn);
        }
    }
}

// Six circles round the nucleus: fixed radii along the Swift-Tuttle orbit; in
// the Jupiter scenes smaller during an Earth encounter and after the break-up.
void RangeRings() {
    const double xn = Sim.ParticleX[kNucleus][kNucleus];
    const double yn = Sim.ParticleY[kNucleus][kNucleus];
    const Colour red = rgb_colour(255, 0, 0);
    const Colour yellow = rgb_colour(255, 255, 0);
    if (Sim.Outgassing == "Yes" || IsSwiftTuttleScene(Sim.Scenario)) {
        for (int k = 1; k <= 5; ++k) draw_circle(xn, yn, 3000000.0 * k, red);
        draw_circle(xn, yn, 18000000, yellow);
    }
    if (ContainsJupiter(Sim.Scenario)) {
        Sim.RingRadius = 1000000;
        if (Sim.EarthNear == "Yes") Sim.RingRadius = static_cast<float>(Sim.RingRadius / 1.3);
        if (Sim.JupiterBreakup == "Done") Sim.RingRadius = static_cast<float>(Sim.RingRadius / 1.3);
        for (int k = 1; k <= 5; ++k) draw_circle(xn, yn, static_cast<float>(k) * Sim.RingRadius, red);
        draw_circle(xn, yn, 6.0f * Sim.RingRadius, yellow);
    }
}

// The circles of a run of Earth particles, drawn together: nothing else
// draws while the ejecta move, so the pixels are those of one call each.
struct EjectaBatch {
    static constexpr std::size_t kSize = 7 * 64;
    PlotPoint centres[kSize];
    std::size_t count = 0;
};

void FlushEjecta(EjectaBatch& batch) {
    draw_circles(batch.centres, batch.count, kEjectaCircleRadius);
    batch.count = 0;
}

// The columns lie a row of the arrays apart; fetch those a few columns ahead.
inline void PrefetchColumn(int k) {
    __builtin_prefetch(&Sim.EarthPartVX[k][1]);
    __builtin_prefetch(&Sim.EarthPartX[k][1]);
    __builtin_prefetch(&Sim.EarthPartY[k][1]);
    __builtin_prefetch(&Sim.EarthPartColour[k][1]);
}

// The Earth surface particles of columns 1..6300: those thrown up move one
// 1-second step under the debris physics, and every one is drawn, the deepest
// layer of a column first. LoopK and LoopL are the loop variables the physics reads.
void EarthEjecta() {
    constexpr int kAhead = 6;
    static EjectaBatch batch;  // scratch space only, empty between calls
    for (Sim.LoopK = 1; Sim.LoopK <= kEjectaColumns; Sim.LoopK = Sim.LoopK + 1) {
        const int k = static_cast<int>(Sim.LoopK);
        if (k + kAhead <= kEjectaColumns) PrefetchColumn(k + kAhead);
        for (Sim.LoopL = kEjectaLayers; Sim.LoopL >= 1; Sim.LoopL = Sim.LoopL - 1) {
            const int l = static_cast<int>(Sim.LoopL);
            if (Sim.EarthPartVX[k][l] != 0) {
                EarthDebrisAcceleration(Sim.LoopK, Sim.LoopL, Sim.AccelX, Sim.AccelY);
                Sim.EarthPartVX[k][l] = Sim.EarthPartVX[k][l] + static_cast<double>(Sim.AccelX);
                Sim.EarthPartVY[k][l] = Sim.EarthPartVY[k][l] + static_cast<double>(Sim.AccelY);
                Sim.EarthPartX[k][l] = Sim.EarthPartX[k][l] + Sim.EarthPartVX[k][l];
                Sim.EarthPartY[k][l] = Sim.EarthPartY[k][l] + Sim.EarthPartVY[k][l];
            }
            batch.centres[batch.count++] = {Sim.EarthPartX[k][l], Sim.EarthPartY[k][l], Sim.EarthPartColour[k][l]};
        }
        if (batch.count == EjectaBatch::kSize) FlushEjecta(batch);
    }
    FlushEjecta(batch);
}

}  // namespace

void OutgassingRingsAndEjecta() {
    Outgassing();
    RangeRings();
    if (!ContainsJupiter(Sim.Scenario) && !IsSwiftTuttleScene(Sim.Scenario)) EarthEjecta();
}
