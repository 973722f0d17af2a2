// The Moon beside the Earth of the skip scenes, and the Earth-tilt figure with its text.
#include <string>

#include "state/state.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

// --- The Moon ---------------------------------------------------------------

constexpr double kMoonDistance = 384400;  // km to the right of the central body

struct MoonPatch {
    double dx, dy;  // offset from the Moon's centre, km
    int grey;       // the patch is rgb(grey, grey, grey)
    double aspect;
};

// Each group is drawn as concentric outlines 20 km apart up to its limit; at
// every radius its patches are drawn in turn.
struct MoonPatchGroup {
    float lastRadius;
    MoonPatch patches[4];
    int count;
};

constexpr MoonPatchGroup kMoonPatches[] = {
    {760, {{0, 890, 100, 1}}, 1},
    {500, {{-750, 1000, 100, 1.2}, {-900, 650, 100, 1.2}, {-350, -100, 100, 1}}, 3},
    {300, {{850, 650, 80, 1}, {950, 100, 80, 1}}, 2},
    {200, {{1550, 150, 80, 1.5}, {1250, -300, 80, 1.25}, {-350, -900, 255, 1}, {-950, -200, 80, 1}}, 4},
};

// --- The tilt figure ----------------------------------------------------------

// A point of the figure: angle a in degrees clockwise from the top of the disc
// (at tilt 0) and distance rho in km from the centre of the body.
struct FigurePoint {
    double a, rho;
};

struct Point {
    float x, y;
};

// The figure turns counter-clockwise with the tilt. Sine and cosine are taken
// in double precision and kept, like the point, in single precision.
Point TiltPoint(FigurePoint p) {
    const double angle = Sim.Pi * (p.a - static_cast<double>(Sim.EarthTilt)) / 180;
    const float s = static_cast<float>(sine(angle));
    const float c = static_cast<float>(cosine(angle));
    return {static_cast<float>(Sim.CentralX + p.rho * s), static_cast<float>(Sim.CentralY + p.rho * c)};
}

void Line(FigurePoint from, FigurePoint to, Colour colour) {
    const Point p = TiltPoint(from);
    const Point q = TiltPoint(to);
    draw_line(p.x, p.y, q.x, q.y, colour);
}

struct FigureArc {
    FigurePoint centre;
    double radius, start, end;  // start and end in radians before the turn by the tilt
};

// The arcs of North America's outline, in drawing order.
constexpr FigureArc kArcs[] = {
    {{-4, 4701}, 1601, 1.2, 1.9},     {{10.61, 7418}, 1601, 3.89, 4.7}, {{25.95, 6701}, 1611, 3.34, 4.5},
    {{40.57, 6752}, 1639, 3.7, 3.95}, {{47.41, 3604}, 1639, 0.41, 1.19}, {{57.08, 6775}, 1639, 3.5, 4.45},
    {{54.68, 5933}, 354, 1.7, 4.4},   {{59.6, 7234}, 1601, 3.5, 4.0},   {{57.92, 5067}, 1206, 0.41, 1.15},
};

constexpr FigurePoint kEastCoast[] = {{13.28, 5850}, {23.07, 6093}, {28.41, 6193}, {32.07, 6271}, {35.27, 6315}};
constexpr FigurePoint kOutline14[] = {{64.78, 5772}, {65.12, 5900}, {62.54, 5984}, {62.99, 6095}};
constexpr FigurePoint kOutline15[] = {{68.01, 6026}, {71.69, 6150}, {78.69, 6350}};
constexpr FigurePoint kOutline16[] = {{82, 6350}, {79, 6200}, {76.27, 6068}, {68.19, 5650}};
constexpr FigurePoint kOutline17[] = {{48.55, 4951}, {47.83, 4998}, {33.55, 5159}, {35.21, 5212}};

template <std::size_t N>
void Polyline(const FigurePoint (&points)[N], Colour colour) {
    for (std::size_t k = 1; k < N; ++k) Line(points[k - 1], points[k], colour);
}

void DrawNorthAmerica() {
    const Colour green = rgb_colour(0, 255, 0);
    Line({-20.74, 6092}, {-8.23, 6209}, green);
    Line({29.9, 5165}, {48.55, 4951}, green);
    // The arcs turn with the points: their angles are shifted by the tilt.
    const float b = static_cast<float>(Sim.Pi * Sim.EarthTilt / 180);
    for (const FigureArc& arc : kArcs) {
        const Point centre = TiltPoint(arc.centre);
        draw_circle(centre.x, centre.y, arc.radius, green, b + arc.start, b + arc.end, 1.0);
    }
    Polyline(kEastCoast, rgb_colour(180, 180, 0));
    Line({67.4, 6026}, {63.11, 6113}, green);
    Polyline(kOutline14, green);
    Polyline(kOutline15, green);
    Polyline(kOutline16, green);
    Polyline(kOutline17, green);
    Line({-4.31, 6367}, {-4.86, 6300}, green);
}

}  // namespace

void DrawMoon() {
    const double mx = Sim.CentralX + kMoonDistance;
    const double my = Sim.CentralY;
    const Colour disc = rgb_colour(200, 200, 200);
    for (float r = 17; r <= 1737; r = r + 20) draw_circle(mx, my, r, disc);
    for (const MoonPatchGroup& group : kMoonPatches) {
        for (float r = 20; r <= group.lastRadius; r = r + 20) {
            for (int k = 0; k < group.count; ++k) {
                const MoonPatch& p = group.patches[k];
                draw_circle(mx + p.dx, my + p.dy, r, rgb_colour(p.grey, p.grey, p.grey), std::nullopt, std::nullopt,
                            p.aspect);
            }
        }
    }
}

void DrawEarthTiltDiagram() {
    DrawEarthTiltText();
    DrawEarthTiltFigure();
}

void DrawEarthTiltText() {
    // The trailing blanks wipe what a longer earlier value left behind.
    print_text_at(100, 10, " Earth Tilt:" + single_to_string(Sim.EarthTilt) + std::string(8, ' '));
}

void DrawEarthTiltFigure() {
    const double radius = Sim.CentralRadius;
    const Point east = TiltPoint({90, radius});
    const Point west = TiltPoint({-90, radius});
    draw_line(east.x, east.y, west.x, west.y, rgb_colour(0, 0, 255));
    draw_line(east.x, east.y, west.x, west.y, rgb_colour(255, 0, 0), LineKind::Line, 0x0FF0);

    DrawNorthAmerica();

    // A band of short parallel lines, each 2 km further down and to the left.
    const Point top = TiltPoint({41.5, 6300});
    const Point bottom = TiltPoint({38.1, 6315});
    const Colour band = rgb_colour(110, 110, 255);
    for (int k = 1; k <= 20; ++k) {
        const float shift = static_cast<float>(2 * k);
        draw_line(top.x - shift, top.y - shift, bottom.x - shift, bottom.y - shift, band);
    }
}
