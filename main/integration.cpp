// The particle integration pass: every active comet particle gets its velocity increment, moves one step and is plotted.
//
// Three speed measures, each keeping the pixels and the physics exactly as a
// plain cell-by-cell pass would leave them:
//   - points are plotted in batches (nothing else draws while the pass runs,
//     so the same points in the same order give the same pixels);
//   - empty cells are passed over four at a time (GroupIsEmpty): only the
//     physics of a moving particle can fill a cell, and none runs meanwhile;
//   - the two velocity increments are read one by one after the physics,
//     which has just stored them one by one, so each load can take its value
//     straight from its store instead of stalling on a wide read.
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdint>

#include "main/procedures.h"
#include "state/state.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

// A particle farther than this from the world origin (km) has left for good.
constexpr double kFarCut = 2e10;
// Below this square distance the far cut cannot apply, whatever the rounding
// of the root; only particles beyond it pay for the exact extended root.
constexpr double kFarCutSquareSafe = 3.99e20;

// Values that stay fixed for the whole pass, and the points plotted so far.
struct PassSettings {
    double timeStep;
    bool uniform;
    Colour uniformColour;
    static constexpr std::size_t kBatch = 512;
    PlotPoint points[kBatch];
    std::size_t count = 0;
};

void FlushPoints(PassSettings& pass) {
    set_pixels(pass.points, pass.count);
    pass.count = 0;
}

constexpr int kGroup = 4;
static_assert(kGridCells % kGroup == 0);

inline uint64_t StateBits(double state) {
    uint64_t bits;
    std::memcpy(&bits, &state, sizeof bits);
    return bits;
}

// Four cells whose states are all exactly 0, in one test of their bit patterns.
inline bool GroupIsEmpty(double a, double b, double c, double d) {
    return (StateBits(a) | StateBits(b) | StateBits(c) | StateBits(d)) == 0;
}

// Particles in states from 1 to 3.5 move; below 1 a cell is empty or idle.
inline bool IsMoving(double state) { return state >= 1 && state <= 3.5; }

// One active particle. The physics reads the shared I and J as the cell it
// works on, and may change this and other cells (its state and velocity
// included); the state read before the call decided that the cell moves.
[[gnu::noinline]] void MoveParticle(int i, int j, PassSettings& pass) {
    Sim.I = static_cast<int16_t>(i);
    Sim.J = static_cast<int16_t>(j);
    ParticleAcceleration(Sim.AccelX, Sim.AccelY);

    double& vx = Sim.ParticleVX[i][j];
    double& vy = Sim.ParticleVY[i][j];
    double& x = Sim.ParticleX[i][j];
    double& y = Sim.ParticleY[i][j];
    vx = vx + static_cast<double>(Sim.AccelX);
    x = x + vx * pass.timeStep;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    vy = vy + static_cast<double>(Sim.AccelY);
    y = y + vy * pass.timeStep;

    // The colour is read after the physics, which may have just recoloured the particle.
    const Colour colour = pass.uniform ? pass.uniformColour : Sim.ParticleColour[i][j];
    // Plotted at the position as 32-bit floats.
    pass.points[pass.count++] = {static_cast<float>(x), static_cast<float>(y), colour};
    if (pass.count == PassSettings::kBatch) FlushPoints(pass);

    if (x * x + y * y >= kFarCutSquareSafe) {
        const long double square = static_cast<long double>(x) * x + static_cast<long double>(y) * y;
        if (std::sqrt(square) > kFarCut) {
            Sim.ParticleState[i][j] = 0;
            vx = 0;
            vy = 0;
        }
    }
}

}  // namespace

void IntegrateParticles() {
    BeginParticlePass();
    PassSettings pass{Sim.TimeStep, Sim.UniformColourName != "No", Sim.UniformColour, {}, 0};
    // Even steps hold the first index fixed in the outer loop, odd steps the
    // second: the physics changes shared state as it goes, so the visiting
    // order is part of the result.
    // Each state is read when its cell comes up: a particle moved earlier in
    // the pass may have changed it.
    auto& state = Sim.ParticleState;
    if (Sim.StepCount % 2 == 0) {
        for (int i = 1; i <= kGridCells; ++i) {
            for (int j = 1; j <= kGridCells; j += kGroup) {
                if (GroupIsEmpty(state[i][j], state[i][j + 1], state[i][j + 2], state[i][j + 3])) continue;
                for (int k = j; k < j + kGroup; ++k) {
                    if (IsMoving(state[i][k])) MoveParticle(i, k, pass);
                }
            }
        }
    } else {
        for (int j = 1; j <= kGridCells; ++j) {
            for (int i = 1; i <= kGridCells; i += kGroup) {
                if (GroupIsEmpty(state[i][j], state[i + 1][j], state[i + 2][j], state[i + 3][j])) continue;
                for (int k = i; k < i + kGroup; ++k) {
                    if (IsMoving(state[k][j])) MoveParticle(k, j, pass);
                }
            }
        }
    }
    FlushPoints(pass);
    // Where the loops leave the shared indices.
    Sim.I = kGridCells + 1;
    Sim.J = kGridCells + 1;
}
