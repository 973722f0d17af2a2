// The five comet bodies and the flying debris on the globe, in the current view: a dot in the particle's own or the uniform colour, or a circle coloured by speed.
#include <cmath>
#include <cstddef>
#include <optional>

#include "globe/globe_run.h"
#include "globe/views.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// A row of the pass leaves at most a mark of seven shapes for each of its cells: room enough
// to draw once a row.
constexpr std::size_t kMostPendingPerRow = 7 * kGridCells;

constexpr float kDotAboveWidth = 8000;    // km of window: wider, each mark also gets a dot
constexpr float kLabelsBelowWidth = 500;  // km of window: narrower, labelled marks

// The circle of a particle is 40 times its true radius: metres × 0.04 = km.
constexpr double kCircleKmPerMetre = 0.04;

// The colour of a particle's circle by its speed (km/s, single precision);
// none where the particle is drawn as one pixel in its own colour. Near rest
// the Top, Bottom and Front views show that pixel and the others a circle.
std::optional<Colour> SpeedBandColour(GlobeViewName view, float speed) {
    if (speed <= 0.01f) {
        const bool ownPixel =
            view == GlobeViewName::Top || view == GlobeViewName::Bottom || view == GlobeViewName::Front;
        if (ownPixel) return std::nullopt;
        return rgb_colour(100, 255, 100);
    }
    if (speed <= 2.0f) return rgb_colour(100, 255, 100);
    if (speed <= 3.0f) return rgb_colour(0, 255, 255);
    if (speed <= 5.0f) return rgb_colour(0, 255, 0);
    if (speed <= 7.0f) return rgb_colour(255, 0, 0);
    if (speed <= 9.0f) return rgb_colour(255, 255, 0);
    if (speed <= 11.2f) return rgb_colour(100, 100, 255);
    return rgb_colour(255, 255, 255);
}

}  // namespace

// Every frame, wherever the bodies are: one that has passed into the Earth
// on the viewer's side is drawn over the disc.
void DrawBodies(const GlobeRun& run) {
    for (int b = 0; b < kGlobeBodies; ++b) {
        if (!BodyShown(run.GlobeView, run.BodyX[b], run.BodyY[b], run.BodyZ[b], Sim.CentralRadius)) continue;
        const ViewPoint at = ProjectToView(run.GlobeView, run.BodyX[b], run.BodyY[b], run.BodyZ[b]);
        const float radius = 2.0f * run.BodySize[b];
        draw_circle(at.u, at.v, radius, static_cast<Colour>(std::nearbyint(run.BodyColour[b])));
    }
}

DisplayPass StartDisplayPass() {
    DisplayPass pass;
    pass.speedCircles = Sim.DisplaySpeeds == "Yes";
    pass.uniformColour = Sim.UniformColourName != "No";
    pass.uniform = Sim.UniformColour;
    pass.craters = Sim.CraterMode == "Both" || Sim.CraterMode == "Craters";
    pass.words = Sim.CraterMode == "Both" || Sim.CraterMode == "Words";
    pass.labelCircles = Sim.CraterMode == "Both";
    const float windowWidth = std::fabs(Sim.WindowX1 - Sim.WindowX2);
    pass.dots = windowWidth > kDotAboveWidth;
    pass.labels = pass.words && windowWidth < kLabelsBelowWidth;
    pass.pending.resize(kMostPendingPerRow);
    TakeScreenMapping(pass);
    return pass;
}

void TakeScreenMapping(DisplayPass& pass) {
    pass.map = screen_pixel_mapping();
    pass.scale = pass.map.scale_x();
    pass.dotsUnderHalfPixel = kMarkDotRadius * pass.scale < 0.5;
}

void DrawPendingShapes(DisplayPass& pass) {
    if (pass.pendingCount == 0) return;
    draw_shapes(pass.pending.data(), pass.pendingCount);
    pass.pendingCount = 0;
}

// A particle still in flight above the surface; landed ones are the landing marks'.
void DrawFlyingDebris(const GlobeRun& run, DisplayPass& pass, int i, int j) {
    if (!(Sim.ParticleState[i][j] > 1)) return;
    const double x = Sim.ParticleX[i][j], y = Sim.ParticleY[i][j], z = Sim.ParticleZ[i][j];
    const float d = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    if (!(d > static_cast<float>(Sim.CentralRadius))) return;
    if (!BodyShown(run.GlobeView, x, y, z, Sim.CentralRadius)) return;
    const ViewPoint at = ProjectToView(run.GlobeView, x, y, z);
    std::optional<Colour> circle;
    if (pass.speedCircles && pass.uniformColour) {
        circle = pass.uniform;
    } else if (pass.speedCircles) {
        const double vx = Sim.ParticleVX[i][j], vy = Sim.ParticleVY[i][j], vz = Sim.ParticleVZ[i][j];
        circle = SpeedBandColour(run.GlobeView, static_cast<float>(std::sqrt(vx * vx + vy * vy + vz * vz)));
    }
    if (circle) {
        AddPendingShape(pass, Shape::Kind::Circle, false, *circle, at.u, at.v, kCircleKmPerMetre * Sim.ParticleSize[i][j]);
        return;
    }
    const Colour colour = pass.uniformColour ? pass.uniform : Sim.ParticleColour[i][j];
    if (pass.mapHere) {
        AddPendingPixel(pass, at.u, at.v, colour);
        return;
    }
    AddPendingShape(pass, Shape::Kind::Point, false, colour, at.u, at.v);
}

namespace {

void DrawCell(GlobeRun& run, DisplayPass& pass, int i, int j) {
    // A cell is one or the other: flying above state 1, landed at 1.
    const double state = Sim.ParticleState[i][j];
    if (state > 1) DrawFlyingDebris(run, pass, i, j);
    if (state == 1) DrawLandingMark(run, pass, i, j);
}

}  // namespace

void DrawDisplayRow(GlobeRun& run, DisplayPass& pass, int i) {
    const int width = GlobeLaneWidth();
    // A labelled mark draws and may take the mapping anew: such passes are the plain code's.
    const bool points = pass.mapHere && !pass.speedCircles;
    const bool marks = pass.mapHere && (pass.dots || pass.craters) && (!pass.dots || pass.dotsUnderHalfPixel);
    if (width == 0 || pass.labels || !(points || marks)) {
        for (int j = 1; j <= kGridCells; ++j) DrawCell(run, pass, i, j);
        return;
    }
    const DisplayLaneInputs in{run.GlobeView, pass.map, pass.scale, Sim.CentralRadius, points, marks, pass.craters};
    RowPixels& row = pass.row;
    RowPixelsInLanes(in, i, width, row);
    // Pixels are written straight into the pending shapes: two for every
    // cell, of which the count keeps those its drawing has. A row leaves at
    // most kMostPendingPerRow, which the pending shapes hold from empty.
    DrawPendingShapes(pass);
    Shape* const pending = pass.pending.data();
    std::size_t count = 0;
    Colour markColour = Sim.MarkColour;
    for (int j = 1; j <= kGridCells; ++j) {
        const CellDrawing kind = row.kind[j];
        if (kind == CellDrawing::Nothing) continue;
        if (kind == CellDrawing::Plain) {
            pass.pendingCount = count;
            Sim.MarkColour = markColour;
            DrawCell(run, pass, i, j);
            count = pass.pendingCount;
            markColour = Sim.MarkColour;
            continue;
        }
        const Colour colour = pass.uniformColour ? pass.uniform : Sim.ParticleColour[i][j];
        pending[count] = {Shape::Kind::Pixel, false, colour, row.ax[j], row.ay[j], 0, 0, 0};
        pending[count + 1] = {Shape::Kind::Pixel, false, colour, row.bx[j], row.by[j], 0, 0, 0};
        const bool one = kind == CellDrawing::Point || kind == CellDrawing::MarkPixel;
        count += one ? 1 : 2;
        markColour = kind == CellDrawing::Point ? markColour : colour;
        if (kind == CellDrawing::MarkDiagonal) {
            pass.pendingCount = count;
            AddDiagonalCraterPixels(pass, row.x1[j], row.x2[j], row.y1[j], row.y2[j], row.ax[j], row.ay[j],
                                    row.bx[j], row.by[j], colour);
            count = pass.pendingCount;
        }
    }
    pass.pendingCount = count;
    Sim.MarkColour = markColour;
}
