// The globe's own values, made anew at every globe run, and the phases of its frame that share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "globe/debris_lanes.h"
#include "globe/globe.h"
#include "globe/views.h"
#include "platform/platform.h"
#include "state/state.h"

constexpr int kGlobeBodies = 5;       // bodies 0 to 4; index 5 of the arrays is never used

// Everything a globe run keeps between its frames. The switches the globe
// shares with the rest of the program (`EarthRotation`, `CraterMode`,
// `DisplaySpeeds`, `ShowFires`, `UniformColourName`) stay in the shared state.
struct GlobeRun {
    GlobeViewName GlobeView = GlobeViewName::Front;
    bool AirDrag = true;         // drag on the debris, and the atmosphere halo drawn
    bool KeepTrails = false;     // frames not cleared
    bool ImpactReached = false;  // from the first body contact on
    float GlobeStep = 0;         // +1 each frame; 1 in the frame of the first contact
    std::string HeldKey;         // the last one-byte key the row polls of this frame caught
    std::string LastKey;         // key stage 2's copy of the key

    double BodyX[kGlobeBodies + 1] = {}, BodyY[kGlobeBodies + 1] = {}, BodyZ[kGlobeBodies + 1] = {};
    double BodyVX[kGlobeBodies + 1] = {}, BodyVY[kGlobeBodies + 1] = {}, BodyVZ[kGlobeBodies + 1] = {};
    float BodySize[kGlobeBodies + 1] = {};    // km: the contact margin; drawn at twice this radius
    double BodyColour[kGlobeBodies + 1] = {}; // a colour value held as a number

    // Work values of the body or particle in hand, shared by the phases.
    float Dist = 0;   // km from the Earth's centre
    float Speed = 0;  // km/s
    float Acc = 0;    // km/s²
    float BandLow = 0, BandHigh = 0;  // the speed filter's band (km/s)

    // Work values of the drag step.
    float AirDensity = 0, CrossSection = 0, DebrisMass = 0, DragForce = 0, DragDeltaV = 0;
    float FireSize = 0;  // km: the spread of a fire's lines

    int32_t Frame = 0;  // frames begun since entry, for the run's record
};

// What one display pass works with: the display switches as they stand for
// the whole pass (they change only between frames), and the drawing of its
// particles not yet done: points, circles and landing marks, kept in their
// order and drawn together before anything else is drawn, so the screen ends
// as if each had been drawn in its turn. A point, and a mark that would come
// out as one pixel, wait as that pixel, worked out with the screen's own mapping.
struct DisplayPass {
    bool speedCircles = false;   // `DisplaySpeeds` "Yes": circles, coloured by speed in own colours
    bool uniformColour = false;  // `UniformColourName` not "No": everything in `UniformColour`
    Colour uniform = 0;
    bool craters = false;        // `CraterMode` "Both" or "Craters": the marks' crater chains
    bool words = false;          // `CraterMode` "Both" or "Words": labels in a narrow window
    bool labelCircles = false;   // `CraterMode` "Both": labelled marks ringed
    bool dots = false;           // the window is wider than 8000 km: each mark also gets a dot
    bool labels = false;         // `words` and the window narrower than 500 km: marks starting in it are labelled
    bool mapHere = true;         // false: every point and mark waits as its world shapes (tests compare the two)
    PixelMapping map;            // the screen's mapping, as drawing now would take it
    double scale = 0;            // its pixels per km
    bool dotsUnderHalfPixel = false;  // a mark's dot (6 km) under half a pixel
    std::vector<Shape> pending;  // room for a row's drawing; the first `pendingCount` are waiting
    std::size_t pendingCount = 0;
    RowPixels row;               // the row's cells as the lanes work them out
};
DisplayPass StartDisplayPass();
// Takes the screen's mapping (again, after a drawing call that may have changed it).
void TakeScreenMapping(DisplayPass& pass);
constexpr double kMarkDotRadius = 6;  // km: the dot each mark gets in a wide window
void DrawPendingShapes(DisplayPass& pass);
// Adds one shape to the pending drawing, written in place; `joined` for the
// second and later shapes of a mark.
inline void AddPendingShape(DisplayPass& pass, Shape::Kind kind, bool joined, Colour colour, double x, double y,
                            double radius = 0, double x2 = 0, double y2 = 0) {
    if (pass.pendingCount == pass.pending.size()) DrawPendingShapes(pass);
    Shape& shape = pass.pending[pass.pendingCount++];
    shape.kind = kind;
    shape.joined = joined;
    shape.colour = colour;
    shape.x = x;
    shape.y = y;
    shape.x2 = x2;
    shape.y2 = y2;
    shape.radius = radius;
}
// The pixel of a world point (u, v) as `pass.map` gives it, set if it lies in the view port.
inline void AddPendingPixel(DisplayPass& pass, double u, double v, Colour colour) {
    AddPendingShape(pass, Shape::Kind::Pixel, false, colour, pass.map.x(u), pass.map.y(v));
}

// How the frame loop goes on after a key stage.
enum class GlobeNext {
    LoopTest,             // the key stays: a non-empty key goes to key stage 2, else the next frame runs
    ReenterWithClear,     // clear the screen, empty `HeldKey` and the key, then the loop test
    ReenterWithoutClear,  // empty `HeldKey` and the key, then the loop test
    Return,               // the globe returns with the key it holds
};

// Set-up and frame (globe_simulation.cpp).
void SetUpGlobe(GlobeRun& run);
void ApplySpeedFilter(GlobeRun& run);
void SetBodyPresets(GlobeRun& run);
// One frame, frame steps 1 to 14; the key stage follows it in every case.
void RunGlobeFrame(GlobeRun& run, std::string& key);
void StepBodies(GlobeRun& run);

// The Earth disc, and the atmosphere halo when `halo` (earth_disc.cpp): drawn
// once for a view, then put back from a kept copy of their pixels.
void DrawEarthAndHalo(bool halo);
// A cleared frame's start: clear_screen() and DrawEarthAndHalo(halo), from a
// copy of the two that the screen keeps while nothing they depend on changes.
void ClearAndDrawEarthAndHalo(bool halo);
void DrawEarthDisc();
void DrawAtmosphereHalo();
// Drops the kept copy, so that the next frame draws the circles again.
void ForgetEarthDiscPixels();

// The world outline (world_outline.cpp).
void LoadWorldOutline();
void DrawWorldOutline(const GlobeRun& run);

// Debris flight (debris_flight.cpp): one step of every particle of rows 1 to 150.
void FlyDebris(GlobeRun& run);
float AirDensityAt(double altitude);
void ApplyAirDrag(GlobeRun& run, int i, int j);

// Drawing (debris_display.cpp).
void DrawBodies(const GlobeRun& run);
void DrawFlyingDebris(const GlobeRun& run, DisplayPass& pass, int i, int j);
// Each flying particle of row i and then its landing mark, cell by cell, added to the pending drawing.
void DrawDisplayRow(GlobeRun& run, DisplayPass& pass, int i);

// Further phases, each in its own file.
void DrawFire(GlobeRun& run, int i, int j);          // fires.cpp: inside the debris pass, after the move
// landing_marks.cpp: in the display pass, for every cell.
void DrawLandingMark(GlobeRun& run, DisplayPass& pass, int i, int j);
// One landing mark from its start (x1, y1) to its landing point (x2, y2), in
// world coordinates of the view, for the particle in cell (i, j) of rows 1
// to 150, added to the pass's pending drawing. Sets `MarkColour`; a labelled
// mark draws all that is pending, sets the text colours and presents a frame.
void DrawImpactMark(DisplayPass& pass, float x1, float x2, float y1, float y2, int i, int j);
// The craters' pixels of a mark from (x1, y1) to (x2, y2), under half a pixel,
// whose ends fall on the diagonal neighbours (ax, ay) and (bx, by): the other
// two corners, where a crater centre falls on them, one pixel a crater.
void AddDiagonalCraterPixels(DisplayPass& pass, float x1, float x2, float y1, float y2, double ax, double ay,
                             double bx, double by, Colour colour);
void DrawCraters(GlobeRun& run);                     // craters.cpp: after the display pass
void DrawGlobeStatusBars(const GlobeRun& run);       // status_bars.cpp: ends with the frame's display_frame

// The key stages (globe_keys.cpp).
GlobeNext GlobeKeyStage1(GlobeRun& run, std::string& key);
GlobeNext GlobeKeyStage2(GlobeRun& run, std::string& key);
