// The particle integration pass: every active comet particle gets its velocity increment, moves one step and is plotted.
//
// Speed measures, each keeping the pixels and the physics exactly as a plain
// cell-by-cell pass would leave them:
//   - points are plotted in batches (nothing else draws while the pass runs,
//     so the same points in the same order give the same pixels);
//   - empty cells are passed over four at a time (GroupIsEmpty): only the
//     physics of a moving particle can fill a cell, and none runs meanwhile;
//   - the two velocity increments are read one by one after the physics,
//     which has just stored them one by one, so each load can take its value
//     straight from its store instead of stalling on a wide read;
//   - in the skip and Swift-Tuttle scenes a vector kernel
//     (main/particle_kernel.cpp) first takes every step that touches nothing
//     but its own cell, in memory order. The pass then sweeps the moving cells
//     in visiting order: it plots the kernel's cells, advances the generator
//     by their two draws each, and runs the plain step for every other cell at
//     its turn, so the generator, the nucleus, the Earth surface columns and
//     the pixels see what the plain pass shows them. In these scenes a step
//     changes no other cell's state, so the moving cells are known when the
//     pass starts. The nucleus's cell (which other steps read, before and
//     after its own; in the Swift-Tuttle scenes its whole row and column) and
//     the last cell (whose step leaves its values in the shared state) always
//     take the plain step. A line's word of cells with no plain cell among
//     them is plotted in one run, with room for all of it made first;
//   - the scan for the moving cells and the kernel can be shared by rows
//     across threads (SetIntegrationThreads): the scan only reads the states,
//     a kernel step reads and writes only its own cell, its row's bits and
//     plotted positions, and the inputs and the cells left to the plain step
//     are fixed before the kernel starts, so no split changes a result. The
//     sweep stays on the calling thread.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdint>

#include "main/procedures.h"
#include "main/particle_kernel.h"
#include "state/state.h"
#include "physics/particle_pass.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

IntegrationPath gPath = IntegrationPath::Fastest;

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

// The plain pass: each cell's state is read when its cell comes up, since a
// particle moved earlier in the pass may have changed it.
void PlainPass(PassSettings& pass) {
    // Even steps hold the first index fixed in the outer loop, odd steps the
    // second: the physics changes shared state as it goes, so the visiting
    // order is part of the result.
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
}

// The Jupiter scenes shed debris into other cells in the middle of a pass,
// so their moving cells are not known when it starts.
bool FastPassApplies(const ParticlePass& physics) {
    if (gPath == IntegrationPath::Plain || physics.jupiter || !ParticleKernelAvailable()) return false;
    return physics.swiftTuttle || physics.nucleusInGrid;
}

// What the kernel's step reads in each family.
KernelInputs Inputs(const ParticlePass& physics, double timeStep) {
    if (physics.swiftTuttle) {
        const double capture = physics.sunCaptures ? std::nextafter(35000000.0f, 0.0f) : 0.0;
        return {0,         0,       physics.sunX,      physics.sunY,      capture,
                physics.sun.gmOver1e9, physics.accelStep, timeStep, physics.planetCount,
                physics.reachX,        physics.reachY,    physics.reachSquareBound};
    }
    return {physics.centreX,           physics.centreY,   physics.centreX, physics.centreY, physics.centreRadius,
            physics.central.gmOver1e9, physics.accelStep, timeStep,        0,               nullptr,
            nullptr,                   nullptr};
}

// The last moving cell in visiting order: the highest bit of the last line
// (row or column, as `order` holds them) that has any.
void MarkLastCellPlain(KernelGrid& grid, const CellBits& order, bool rowsFirst) {
    for (int line = kGridCells; line >= 1; --line) {
        for (int w = kCellWords - 1; w >= 0; --w) {
            if (order[line][w] == 0) continue;
            const int inner = w * 64 + 63 - std::countl_zero(order[line][w]);
            if (rowsFirst) {
                AddCell(grid.plain, line, inner);
            } else {
                AddCell(grid.plain, inner, line);
            }
            return;
        }
    }
}

// The moving cells in visiting order: the plain step for the cells in
// `plainOrder`, at their turn; the kernel's cells are plotted and their two
// draws each are made in one call before the next plain step.
template <bool rowsFirst>
void Sweep(const KernelGrid& grid, const CellBits& order, const CellBits& plainOrder, bool wide, PassSettings& pass) {
    const auto point = [&grid, &pass](int line, int inner) {
        const int i = rowsFirst ? line : inner;
        const int j = rowsFirst ? inner : line;
        const Colour colour = pass.uniform ? pass.uniformColour : Sim.ParticleColour[i][j];
        pass.points[pass.count++] = {grid.plottedX[i][j], grid.plottedY[i][j], colour};
    };
    uint64_t draws = 0;  // of the kernel's steps since the last plain one
    for (int line = 1; line <= kGridCells; ++line) {
        for (int w = 0; w < kCellWords; ++w) {
            uint64_t bits = order[line][w];
            if (bits == 0) continue;
            // Room for the whole word, so that no point of it checks.
            if (pass.count > PassSettings::kBatch - 64) FlushPoints(pass);
            const uint64_t plainBits = plainOrder[line][w];
            if (plainBits == 0) {
                if (rowsFirst && wide) {
                    const std::size_t count = RowWordPoints(grid, line, w, bits,
                                                            pass.uniform ? &pass.uniformColour : nullptr,
                                                            pass.points + pass.count);
                    pass.count += count;
                    draws += 2 * count;
                    continue;
                }
                for (; bits != 0; bits &= bits - 1) {
                    draws += 2;
                    point(line, w * 64 + std::countr_zero(bits));
                }
                continue;
            }
            for (; bits != 0; bits &= bits - 1) {
                const int bit = std::countr_zero(bits);
                if ((plainBits >> bit) & 1) {
                    skip_random(draws);
                    draws = 0;
                    const int inner = w * 64 + bit;
                    MoveParticle(rowsFirst ? line : inner, rowsFirst ? inner : line, pass);
                    continue;
                }
                draws += 2;
                point(line, w * 64 + bit);
            }
        }
    }
    skip_random(draws);
}

KernelGrid gGrid;  // scratch space, filled afresh on every fast pass
constexpr int kMiddle = 150;  // the middle row and column of the grid, the nucleus's

// How the scan and the kernel are shared across threads (see SetIntegrationThreads).
struct KernelSplit {
    int threads = kIntegrationThreads;  // 0: parallel_threads()
    int fewestCells = kFewestCellsToSplit;
    // Moving cells of the previous fast pass: whether this pass's scan is worth
    // sharing before its own count is known. It decides only who does the work.
    int lastMoving = 0;
};
constexpr int kMaxSplit = 8;
KernelSplit gSplit;

int ChosenThreads() { return std::min(gSplit.threads > 0 ? gSplit.threads : parallel_threads(), kMaxSplit); }

// Threads that share this pass's scan and kernel: 1 below the threshold.
int SplitThreads(int cells) { return cells < gSplit.fewestCells ? 1 : ChosenThreads(); }

// Rows start[k] to start[k + 1] - 1 are thread k's. Each thread works on the
// same rows pass after pass while the comet keeps its shape, so they stay in
// its cache.
struct RowSplit {
    int threads = 1;
    int start[kMaxSplit + 1] = {};
};

RowSplit EvenRows(int threads) {
    RowSplit split;
    split.threads = threads;
    for (int k = 0; k <= threads; ++k) split.start[k] = 1 + kGridCells * k / threads;
    return split;
}

// Rows split so that each thread gets about as many of `cells` as the others.
RowSplit RowsByCells(int threads, const CellBits& cells, int total) {
    RowSplit split;
    split.threads = threads;
    split.start[0] = 1;
    int k = 1;
    int sum = 0;
    for (int i = 1; i <= kGridCells && k < threads; ++i) {
        for (const uint64_t word : cells[i]) sum += std::popcount(word);
        while (k < threads && static_cast<long>(sum) * threads >= static_cast<long>(total) * k) split.start[k++] = i + 1;
    }
    for (; k <= threads; ++k) split.start[k] = kGridCells + 1;
    return split;
}

template <typename Work>
void ForRows(const RowSplit& split, const Work& work) {
    if (split.threads <= 1) {
        work(1, kGridCells);
        return;
    }
    run_chunks(split.threads, split.threads, [&split, &work](int k) {
        if (split.start[k] < split.start[k + 1]) work(split.start[k], split.start[k + 1] - 1);
    });
}

int CountCells(const CellBits& bits) {
    int count = 0;
    for (int i = 1; i <= kGridCells; ++i) {
        for (const uint64_t word : bits[i]) count += std::popcount(word);
    }
    return count;
}

void FastPass(const ParticlePass& physics, PassSettings& pass) {
    KernelGrid& grid = gGrid;
    const bool rowsFirst = Sim.StepCount % 2 == 0;
    ForRows(EvenRows(SplitThreads(gSplit.lastMoving)),
            [&grid](int first, int last) { FindMovingRows(grid, first, last); });
    const int movingCells = ChosenThreads() > 1 ? CountCells(grid.moving) : 0;
    gSplit.lastMoving = movingCells;
    if (!rowsFirst) ByColumn(grid.moving, grid.movingByColumn);
    for (auto& row : grid.plain) {
        for (uint64_t& word : row) word = 0;
    }
    const CellBits& order = rowsFirst ? grid.moving : grid.movingByColumn;
    if (physics.swiftTuttle) {
        // The middle row and column: spared the capture and the planets, the nucleus's record.
        for (int w = 0; w < kCellWords; ++w) grid.plain[kMiddle][w] = grid.moving[kMiddle][w];
        for (int i = 1; i <= kGridCells; ++i) {
            if (HasCell(grid.moving, i, kMiddle)) AddCell(grid.plain, i, kMiddle);
        }
    } else {
        const int ni = physics.nucleusI;
        const int nj = physics.nucleusJ;
        if (ni >= 1 && ni <= kGridCells && nj >= 1 && nj <= kGridCells && HasCell(grid.moving, ni, nj)) {
            AddCell(grid.plain, ni, nj);
        }
    }
    MarkLastCellPlain(grid, order, rowsFirst);
    static const bool wideAvailable = WideKernelAvailable();
    const bool wide = wideAvailable && gPath == IntegrationPath::Fastest;
    const KernelInputs inputs = Inputs(physics, pass.timeStep);
    const int threads = SplitThreads(movingCells);
    const RowSplit rows = threads > 1 ? RowsByCells(threads, grid.moving, movingCells) : RowSplit{};
    ForRows(rows, [&inputs, &grid, wide](int first, int last) {
        RunParticleKernel(inputs, grid, wide, first, last);
    });

    // The plain cells in visiting order too, so that each line's words say which they are.
    if (!rowsFirst) ByColumn(grid.plain, grid.plainByColumn);

    if (rowsFirst) {
        Sweep<true>(grid, grid.moving, grid.plain, wide, pass);
    } else {
        Sweep<false>(grid, grid.movingByColumn, grid.plainByColumn, wide, pass);
    }
}

}  // namespace

void SetIntegrationPath(IntegrationPath path) { gPath = path; }

void SetIntegrationThreads(int threads, int fewestCells) {
    gSplit.threads = threads;
    gSplit.fewestCells = fewestCells;
}

void IntegrateParticles() {
    BeginParticlePass();
    PassSettings pass;  // the points are written before they are read
    pass.timeStep = Sim.TimeStep;
    pass.uniform = Sim.UniformColourName != "No";
    pass.uniformColour = Sim.UniformColour;
    const ParticlePass& physics = CurrentParticlePass();
    if (FastPassApplies(physics)) {
        FastPass(physics, pass);
    } else {
        PlainPass(pass);
    }
    FlushPoints(pass);
    // Where the loops leave the shared indices.
    Sim.I = kGridCells + 1;
    Sim.J = kGridCells + 1;
}
