// Landing marks: each landed particle drawn where it came down, as a line back along its last two steps with a chain of craters and, close up, its speed, size and angle of arrival.
#include <algorithm>
#include <cmath>
#include <string>

#include "globe/globe_run.h"
#include "globe/views.h"
#include "key_commands/key_commands.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

constexpr int kDegreeSign = 167;          // the degree mark of the built-in font

// Where a world point of the current window falls on the screen, in pixels
// from its top-left corner, whatever the screen's size. Points outside the
// window fall outside the screen, where their texts are clipped.
struct LabelPlace {
    float x, y;
};
LabelPlace LabelPlaceOf(float u, float v) {
    const ImageHandle screen = screen_image();
    const float width = static_cast<float>(image_width(screen));
    const float height = static_cast<float>(image_height(screen));
    return {width * ((u - Sim.WindowX1) / (Sim.WindowX2 - Sim.WindowX1)),
            height * ((Sim.WindowY2 - v) / (Sim.WindowY2 - Sim.WindowY1))};
}

// "12.3 km/s"; below 1 km/s to the thousandth, with its zero: "0.25 km/s".
std::string SpeedLabel(float speed) {
    const float tenths = floor_single(10 * speed) / 10;
    if (tenths < 1) return "0" + trim_leading_spaces(single_to_string(floor_single(1000 * speed) / 1000)) + " km/s";
    return trim_leading_spaces(single_to_string(tenths)) + " km/s";
}

// The angle above the horizon (degrees) of an arrival from Q, two steps
// back, at the landing point X: 90 when the last two steps are too short to
// tell, or point straight at the centre.
float ArrivalAngle(double qx, double qy, double qz, double x, double y, double z) {
    const double dx = x - qx, dy = y - qy, dz = z - qz;
    const float numerator = static_cast<float>(qx * dx + qy * dy + qz * dz);
    const float denominator =
        static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz) * std::sqrt(x * x + y * y + z * z));
    float q = 1;
    if (std::fabs(denominator) > 1e-7) q = numerator / denominator;
    if (std::fabs(q) > 1) q = 1;
    const float degreesTimesPi = 180 * ArcCos(q);
    return static_cast<float>(degreesTimesPi / Sim.Pi - 90);
}

// The three labels of a mark whose start point lies in a narrow window: the
// speed at the start point, the size below it (the reference block only) and
// the angle at the landing point, never less than 15 pixels below the speed.
// They take the particle's own colour (pure blue lightened) on black, and the
// screen is presented with them.
void LabelMark(float x1, float x2, float y1, float y2, int i, int j, float r, bool craters) {
    const double px = Sim.ParticleX[i][j], py = Sim.ParticleY[i][j], pz = Sim.ParticleZ[i][j];
    const double qx = Sim.ParticlePrev2X[i][j], qy = Sim.ParticlePrev2Y[i][j], qz = Sim.ParticlePrev2Z[i][j];
    if (craters) draw_circle(x1, y1, r, rgb_colour(255, 255, 255));
    const double dx = px - qx, dy = py - qy, dz = pz - qz;
    const float speed = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz) / 2);  // km/s over two 1-s steps
    if (craters) draw_circle(x2, y2, 0.5f * r, rgb_colour(255, 255, 0));
    const LabelPlace at = LabelPlaceOf(x1, y1);
    const Colour own = Sim.ParticleColour[i][j];
    set_colour(own == rgb_colour(0, 0, 255) ? rgb_colour(150, 150, 255) : own, rgb_colour(0, 0, 0));
    print_text_at(at.x, at.y, SpeedLabel(speed));
    if (i < 6 && j < 6) {
        const double size = floor_double(10 * Sim.ParticleSize[i][j]) / 10;
        print_text_at(at.x, at.y + 30, trim_leading_spaces(double_to_string(size)) + " m");
    }
    const float angle = ArrivalAngle(qx, qy, qz, px, py, pz);
    LabelPlace angleAt = LabelPlaceOf(x2, y2);
    if (angleAt.y < at.y + 15) angleAt.y = at.y + 15;
    print_text_at(angleAt.x, angleAt.y, single_to_string(floor_single(10 * angle) / 10) + char_string(kDegreeSign));
    display_frame();
}

// A mark of more than one shape whose circles all stay under half a pixel
// and whose line ends fall on one pixel or on two neighbouring ones: added as
// the pixels draw_shapes would set for it. Such a group is one colour, so only
// which pixels it sets counts: the line's two end pixels (a line between
// neighbouring pixels is just its ends) and the pixels of the craters between
// them. The crater centres x1 + s·(x2 − x1) (s ≤ 0.75, in single precision)
// never leave the line's box, nor their pixels the box of its end pixels: on
// one pixel, or one row or column of two, the ends cover them. False, with
// nothing added, for any other mark.
bool AddMarkAsPixels(DisplayPass& pass, bool dot, float x1, float x2, float y1, float y2, float r, Colour colour) {
    constexpr double kNear = 1e6;  // pixels: far inside the range in which lines are drawn exactly
    if (dot && !pass.dotsUnderHalfPixel) return false;
    if (pass.craters) {
        // The largest of the five crater radii; a radius that is no number fails the test.
        if (!std::isfinite(r)) return false;
        const float largest = std::max({std::fabs(2 * r), std::fabs(3 * r), std::fabs(3.3f * r),
                                        std::fabs(2.5f * r), std::fabs(1.8f * r)});
        if (!(static_cast<double>(largest) * pass.scale < 0.5)) return false;
    }
    const PixelMapping& m = pass.map;
    const double ax = m.x(x1), ay = m.y(y1), bx = m.x(x2), by = m.y(y2);
    if (!(std::fabs(ax) <= kNear && std::fabs(ay) <= kNear && std::fabs(bx) <= kNear && std::fabs(by) <= kNear)) {
        return false;
    }
    const double across = std::fabs(bx - ax), down = std::fabs(by - ay);
    if (across > 1 || down > 1) return false;
    AddPendingShape(pass, Shape::Kind::Pixel, false, colour, ax, ay);
    if (across == 0 && down == 0) return true;
    AddPendingShape(pass, Shape::Kind::Pixel, false, colour, bx, by);
    if (across == 0 || down == 0 || !pass.craters) return true;
    AddDiagonalCraterPixels(pass, x1, x2, y1, y2, ax, ay, bx, by, colour);
    return true;
}

// The mark of DrawImpactMark, with r = ParticleSize / 250 (single precision) worked out.
void DrawMark(DisplayPass& pass, float x1, float x2, float y1, float y2, int i, int j, float r) {
    Sim.MarkColour = pass.uniformColour ? pass.uniform : Sim.ParticleColour[i][j];
    const Colour colour = Sim.MarkColour;
    const bool dot = pass.dots;
    const bool labelled = pass.labels && Sim.WindowX1 < x1 && x1 < Sim.WindowX2 && Sim.WindowY1 <= y1 &&
                          y1 <= Sim.WindowY2;
    if (pass.mapHere && !labelled && (dot || pass.craters) &&
        AddMarkAsPixels(pass, dot, x1, x2, y1, y2, r, colour)) {
        return;
    }
    if (dot) AddPendingShape(pass, Shape::Kind::Circle, false, colour, x2, y2, kMarkDotRadius);
    const float dx = x2 - x1, dy = y2 - y1;
    AddPendingShape(pass, Shape::Kind::Line, dot, colour, x1, y1, 0, x2, y2);
    if (pass.craters) {
        const auto crater = [&](float x, float y, float radius) {
            AddPendingShape(pass, Shape::Kind::Circle, true, colour, x, y, radius);
        };
        crater(x1, y1, 2 * r);
        crater(x1 + 0.25f * dx, y1 + 0.25f * dy, 3 * r);
        crater(x1 + 0.5f * dx, y1 + 0.5f * dy, 3.3f * r);
        crater(x1 + 0.75f * dx, y1 + 0.75f * dy, 2.5f * r);
        crater(x2, y2, 1.8f * r);
    }
    if (labelled) {
        DrawPendingShapes(pass);
        LabelMark(x1, x2, y1, y2, i, j, r, pass.labelCircles);
        TakeScreenMapping(pass);  // as the marks after it will be drawn
    }
}

}  // namespace

void AddDiagonalCraterPixels(DisplayPass& pass, float x1, float x2, float y1, float y2, double ax, double ay,
                             double bx, double by, Colour colour) {
    const PixelMapping& m = pass.map;
    const float dx = x2 - x1, dy = y2 - y1;
    for (const float share : {0.25f, 0.5f, 0.75f}) {
        const double cx = m.x(x1 + share * dx), cy = m.y(y1 + share * dy);
        if ((cx == ax && cy == ay) || (cx == bx && cy == by)) continue;
        AddPendingShape(pass, Shape::Kind::Pixel, false, colour, cx, cy);
    }
}

// One mark from its start (x1, y1), towards where the particle was two steps
// back, to its landing point (x2, y2), in world coordinates of the view;
// (i, j) the particle's cell, which the display pass's loop keeps within the grid.
// Its dot (in a window wider than 8000 km), line and craters are one group of
// the pass's pending shapes; labels follow in a window narrower than 500 km.
void DrawImpactMark(DisplayPass& pass, float x1, float x2, float y1, float y2, int i, int j) {
    DrawMark(pass, x1, x2, y1, y2, i, j, static_cast<float>(Sim.ParticleSize[i][j] / 250));
}

// For every cell of rows 1 to 150 in the display pass, after its flying-debris
// step. A landed particle facing the viewer gets a mark that reaches back the
// share ParticleSize / 250 of the way to where it was two steps before: the
// whole way for the largest particles.
void DrawLandingMark(GlobeRun& run, DisplayPass& pass, int i, int j) {
    if (Sim.ParticleState[i][j] != 1) return;
    const float share = static_cast<float>(Sim.ParticleSize[i][j] / 250);
    const double px = Sim.ParticleX[i][j], py = Sim.ParticleY[i][j], pz = Sim.ParticleZ[i][j];
    if (!LandingMarkShown(run.GlobeView, px, py, pz)) return;
    const double tx = px + (Sim.ParticlePrev2X[i][j] - px) * share;
    const double ty = py + (Sim.ParticlePrev2Y[i][j] - py) * share;
    const double tz = pz + (Sim.ParticlePrev2Z[i][j] - pz) * share;
    const ViewPoint start = ProjectToView(run.GlobeView, tx, ty, tz);
    const ViewPoint landing = ProjectToView(run.GlobeView, px, py, pz);
    DrawMark(pass, static_cast<float>(start.u), static_cast<float>(landing.u), static_cast<float>(start.v),
             static_cast<float>(landing.v), i, j, share);
}
