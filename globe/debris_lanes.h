// The globe's per-particle arithmetic several cells at a time: the debris step of flying and landed cells, and the pixels of flying points and landing marks, with the results of the plain code bit for bit.
#pragma once

#include <cstdint>

#include "globe/views.h"
#include "platform/platform.h"
#include "state/state.h"

// Which form the debris and display passes take: the widest the processor
// runs, four lanes (AVX2), or always the plain code that the lanes reproduce
// (for the tests that hold them equal).
enum class GlobeLanes { Fastest, Avx2, Plain };
void SetGlobeLanes(GlobeLanes lanes);
// The lanes the passes take now: 8 (AVX-512), 4 (AVX2), or 0 for the plain code.
int GlobeLaneWidth();

// Whole groups of four and of eight from cell 1 on reach cell 304, inside a
// grid row (0 to 305); cells past 300 are never taken.
constexpr int kLaneCells = 304;
// Cells of a row, in order.
struct RowCells {
    int count = 0;
    int16_t cells[kLaneCells];
    void add(int j) { cells[count++] = static_cast<int16_t>(j); }
};

// Air density (kg/m³) below each altitude bound (km); none from 250 km up.
struct DensityBand {
    double below;
    float density;
};
constexpr DensityBand kAirDensity[] = {
    {1, 1.225f},       {2, 1.116f},       {3, 1.006f},        {4, 0.909f},     {5, 0.819f},
    {6, 0.736f},       {7, 0.66f},        {8, 0.59f},         {9, 0.525f},     {10, 0.466f},
    {11, 0.413f},      {12, 0.364f},      {15, 0.2525f},      {18, 0.1575f},   {21, 0.098f},
    {24, 0.0605f},     {27, 0.0375f},     {30, 0.0235f},      {50, 0.0038f},   {75, 0.000177f},
    {100, 0.000004f},  {150, 0.00000038f}, {200, 0.00000000125f}, {250, 0.0000000001f},
};

// What the debris step of a pass without fires reads besides the cells.
struct FlightLaneInputs {
    double gm;              // `CentralGM`
    double centralRadius;   // km
    bool drag;              // air drag on, and past its first steps
    bool turning;           // the Earth turns: landed debris turns with it
    double cosTheta, sinTheta;
    float landingDistance;  // km from the centre
    bool landing;           // past the first steps, a particle may land
    bool removal;           // before the last removal step, a particle far out is removed
};

// The debris step of row i's cells 1 to 300, `width` at a time: flying cells
// whole, landed cells turned. Left to the plain code: in `plain` the cells
// with a state between 0 and 1 (their whole step), in `farLanded` the landed
// cells, already turned, that lie far enough out to need the removal test.
void FlyRowInLanes(const FlightLaneInputs& in, int i, int width, RowCells& plain, RowCells& farLanded);

// What one cell of a display row comes to.
enum class CellDrawing : uint8_t {
    Nothing,     // nothing is drawn
    Plain,       // the plain code draws it
    Point,       // a flying point: the pixel (ax, ay)
    MarkPixel,   // a landing mark on one pixel (ax, ay)
    MarkPixels,  // a landing mark on the two pixels (ax, ay) and (bx, by)
    // A mark with craters whose ends fall on the diagonal neighbours (ax, ay)
    // and (bx, by): the craters between them may set the other two corners.
    // Its view coordinates are (x1, y1) to (x2, y2).
    MarkDiagonal,
};
struct RowPixels {
    CellDrawing kind[kLaneCells + 1];
    double ax[kLaneCells + 1], ay[kLaneCells + 1], bx[kLaneCells + 1], by[kLaneCells + 1];
    float x1[kLaneCells + 1], x2[kLaneCells + 1], y1[kLaneCells + 1], y2[kLaneCells + 1];
};

// What the display pass reads besides the cells.
struct DisplayLaneInputs {
    GlobeViewName view;
    PixelMapping map;
    double scale;          // the mapping's pixels per km
    double centralRadius;  // km
    bool points;           // flying debris waits as pixels of its own or the uniform colour
    bool marks;            // a landing mark may come out as pixels
    bool craters;          // marks have their chains of craters
};

// The drawing of row i's cells 1 to 300, `width` at a time.
void RowPixelsInLanes(const DisplayLaneInputs& in, int i, int width, RowPixels& out);
