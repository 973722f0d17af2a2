// Circles, ellipses and arcs in world coordinates, clipped to the view port at a cost bounded by it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/core_state.h"
#include "platform/core/raster.h"

namespace platform_core {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The part of the outline to draw, as parametric angles on the screen
// (x = cx + rx cos t, y = cy - ry sin t): counter-clockwise from +x, y up.
struct ArcRange {
    bool whole = true;
    double start = 0, end = kTwoPi;

    bool contains(double t) const {
        if (t < 0) t += kTwoPi;
        return (t >= start && t <= end) || (t + kTwoPi >= start && t + kTwoPi <= end);
    }
};

double fold_angle(double a) {
    a = std::fabs(a);
    return a > kTwoPi ? std::fmod(a, kTwoPi) : a;
}

struct Plotter {
    Image& image;
    Colour colour;
    ArcRange arc;

    // (sin_t, cos_t) give the point's parametric angle, worked out only for arcs.
    void plot(double px, double py, double sin_t, double cos_t) const {
        if (!inside(image.view, px, py)) return;
        if (!arc.whole && !arc.contains(std::atan2(sin_t, cos_t))) return;
        image.pixels[static_cast<size_t>(py) * image.width + static_cast<size_t>(px)] = colour;
        touch_pixel(image, static_cast<int64_t>(px), static_cast<int64_t>(py));
    }
};

// Calls f(d) once for each whole offset d in [0, reach] that puts centre + d
// or centre - d inside [lo, hi]; the centre is a whole number.
template <class F>
void for_each_offset(double centre, double reach, double lo, double hi, F f) {
    const double top = std::floor(reach);
    const double plus_first = std::max(0.0, lo - centre), plus_last = std::min(top, hi - centre);
    const double minus_first = std::max(0.0, centre - hi), minus_last = std::min(top, centre - lo);
    for (double d = plus_first; d <= plus_last; d += 1) f(d);
    if (plus_first > plus_last) {
        for (double d = minus_first; d <= minus_last; d += 1) f(d);
        return;
    }
    for (double d = minus_first; d <= std::min(minus_last, plus_first - 1); d += 1) f(d);
    for (double d = std::max(minus_first, plus_last + 1); d <= minus_last; d += 1) f(d);
}

// Draws the outline of the ellipse by visiting each view-port column it spans
// (two points each) and each row it spans (two points each): no gaps on flat
// or steep stretches, and no work outside the view port however large the
// radii. Mirrored columns and rows share one square root.
void plot_ellipse(const Plotter& p, double cx, double cy, double rx, double ry) {
    const PixelRect& v = p.image.view;
    if (rx > 0) {
        for_each_offset(cx, rx, v.x1, v.x2, [&](double d) {
            const double u = d / rx;
            const double s = std::sqrt(std::max(0.0, (1 - u) * (1 + u)));
            const double dy = round_even(ry * s);
            p.plot(cx + d, cy - dy, s, u);
            p.plot(cx + d, cy + dy, -s, u);
            p.plot(cx - d, cy - dy, s, -u);
            p.plot(cx - d, cy + dy, -s, -u);
        });
    }
    if (ry > 0) {
        for_each_offset(cy, ry, v.y1, v.y2, [&](double e) {
            const double w = e / ry;
            const double s = std::sqrt(std::max(0.0, (1 - w) * (1 + w)));
            const double dx = round_even(rx * s);
            p.plot(cx + dx, cy + e, -w, s);
            p.plot(cx - dx, cy + e, -w, -s);
            p.plot(cx + dx, cy - e, w, s);
            p.plot(cx - dx, cy - e, w, -s);
        });
    }
}

// Under half a pixel a circle is a dot; up to a pixel and a half a whole
// circle keeps the dot and the outline's four neighbours join it.
void plot_centre(Image& image, double cx, double cy, Colour colour) {
    if (!inside(image.view, cx, cy)) return;
    image.pixels[static_cast<size_t>(cy) * image.width + static_cast<size_t>(cx)] = colour;
    touch_pixel(image, static_cast<int64_t>(cx), static_cast<int64_t>(cy));
}

}  // namespace

void plot_circle(Image& image, double cx, double cy, double rp, Colour colour) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rp)) return;
    if (rp < 1.5) {
        plot_centre(image, cx, cy, colour);
        if (rp < 0.5) return;
    }
    plot_ellipse(Plotter{image, colour, {}}, cx, cy, rp, rp);
}

}  // namespace platform_core

using namespace platform_core;

void draw_circle(double x, double y, double radius, Colour colour, std::optional<double> start,
                 std::optional<double> end, double aspect) {
    check_end();
    Image& image = screen();
    const PixelMapping m = pixel_mapping(image);
    const double cx = m.x(x), cy = m.y(y);
    const double rp = std::fabs(radius) * m.scale_x();
    const double start_angle = start.value_or(0.0), end_angle = end.value_or(kTwoPi);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rp) || !std::isfinite(aspect) ||
        !std::isfinite(start_angle) || !std::isfinite(end_angle)) {
        return;
    }
    Plotter plotter{image, colour, {}};
    if (start || end) {
        plotter.arc.whole = false;
        plotter.arc.start = fold_angle(start_angle);
        plotter.arc.end = fold_angle(end_angle);
        if (plotter.arc.end < plotter.arc.start) plotter.arc.end += kTwoPi;
    }
    if (rp < 0.5 || (rp < 1.5 && plotter.arc.whole)) {
        plot_centre(image, cx, cy, colour);
        if (rp < 0.5) {
            note_drawing();
            return;
        }
    }
    const double a = std::fabs(aspect);
    double rx = rp, ry = rp;
    if (a < 1) {
        ry = rp * a;
    } else if (a > 1) {
        rx = rp / a;
    }
    plot_ellipse(plotter, cx, cy, rx, ry);
    note_drawing();
}
