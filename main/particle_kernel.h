// The vector kernel of the integration pass in the skip and Swift-Tuttle scenes: the particle steps that touch nothing but their own cell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "state/state.h"

// A particle farther than this from the world origin (km) has left for good.
constexpr double kFarCut = 2e10;
// Below this square distance the far cut cannot apply, whatever the rounding
// of the root; only particles beyond it pay for the exact extended root.
constexpr double kFarCutSquareSafe = 3.99e20;

// Bit j % 64 of word j / 64 of a row stands for cell (i, j) of that row; the
// column form holds bit i % 64 of word i / 64 of column j.
constexpr int kCellWords = 5;
using CellBits = uint64_t[kGridCells + 1][kCellWords];

inline bool HasCell(const CellBits& bits, int row, int column) {
    return (bits[row][column / 64] >> (column % 64)) & 1u;
}
inline void AddCell(CellBits& bits, int row, int column) {
    bits[row][column / 64] |= uint64_t{1} << (column % 64);
}

constexpr int kKernelColumns = 304;  // whole groups of four (and of eight) over columns 0 to 303

// What the kernel learns and leaves for one pass.
struct KernelGrid {
    CellBits moving;          // by row: the cells whose particles move on this pass
    CellBits movingByColumn;  // the same cells by column, when the pass visits them so
    CellBits plain;           // by row: moving cells left to the plain step at their turn
    CellBits plainByColumn;   // the same cells by column, when the pass visits them so
    // The plotted positions of the cells the kernel moved, as the plain step would plot them.
    float plottedX[kGridCells + 1][kKernelColumns];
    float plottedY[kGridCells + 1][kKernelColumns];
};

// The values of the pass that the kernel's step reads. One body pulls: in the
// skip scenes the central body, whose distance is measured from its own
// centre; in the Swift-Tuttle scenes the Sun, whose distance is measured from
// the world origin. Planets add pulls only where they reach.
struct KernelInputs {
    double distanceX, distanceY;  // the point the distance d is measured from
    double pullX, pullY;          // the point the body pulls toward
    double lowest;                // the common step needs d above this
    double gmOver1e9;             // the body's GM / 1e9
    double accelStep, timeStep;
    int planetCount;  // planets that may reach: the step is left to the plain one within their reach
    const double* planetX;
    const double* planetY;
    const double* planetReachSquare;
};

// True when the processor runs the kernel (AVX2).
bool ParticleKernelAvailable();
// True when it runs the eight-lane form (AVX-512 F, DQ and VL).
bool WideKernelAvailable();

// The same cells by column.
void ByColumn(const CellBits& byRow, CellBits& byColumn);

// Fills rows firstRow to lastRow of `moving` from the particle states (1 to 3.5
// moves), reading and writing nothing outside them.
void FindMovingRows(KernelGrid& grid, int firstRow, int lastRow);

// The points of the kernel's cells among `bits` (cells (i, w * 64 + k) for
// each bit k, none of them plain), in column order, as the plain step would
// plot them: their plotted positions and their colours (`uniform` when given,
// else each cell's own). Writes whole groups of eight into `out`, which needs
// room for 64 points and 8 more; returns how many points there are. Only
// where WideKernelAvailable.
std::size_t RowWordPoints(const KernelGrid& grid, int i, int w, uint64_t bits, const Colour* uniform, PlotPoint* out);

// Takes the common step of every moving cell not already in `plain`: the
// body's pull, the move and the plotted position, stored as the plain step
// stores them. A cell whose step could go another way (inside the body or its
// capture distance, within a planet's reach, near a float rounding boundary,
// far enough out for the far cut) is left untouched and added to `plain`.
// `wide`: eight cells at a time (only where WideKernelAvailable), else four.
// Works on rows firstRow to lastRow alone: a cell's step reads and writes
// only that cell and its row's bits and plotted positions, so disjoint row
// ranges may run at the same time on other threads.
void RunParticleKernel(const KernelInputs& in, KernelGrid& grid, bool wide, int firstRow, int lastRow);
