// Pixels, lines and boxes in world coordinates, clipped to the view port.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/core_state.h"
#include "platform/core/raster.h"

namespace platform_core {
namespace {

// False for NaN too.
bool within_exact_limit(double v) { return std::fabs(v) <= kExactLineLimit; }

int64_t round_half_up_div(int64_t num, int64_t den) {
    // den > 0; floor((2 num + den) / (2 den))
    if (den == 1) return num;  // the short lines of far views: no division
    const int64_t a = 2 * num + den;
    const int64_t b = 2 * den;
    int64_t q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}

// Cuts the segment to `r` (Liang-Barsky); false when nothing of it lies inside.
bool clip_segment(double& x1, double& y1, double& x2, double& y2, double left, double top, double right,
                  double bottom) {
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    const double nx1 = x1 + t0 * dx, ny1 = y1 + t0 * dy;
    const double nx2 = x1 + t1 * dx, ny2 = y1 + t1 * dy;
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
    return true;
}

}  // namespace

void plot_line(Image& image, double x1, double y1, double x2, double y2, Colour colour, uint16_t pattern) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    const PixelRect& v = image.view;
    int64_t phase = 0;
    if (std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)}) > kExactLineLimit) {
        const double ox = x1, oy = y1;
        const bool x_major = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
        if (!clip_segment(x1, y1, x2, y2, v.x1 - 1.0, v.y1 - 1.0, v.x2 + 1.0, v.y2 + 1.0)) return;
        // From some 1e25 pixels out the cut's own rounding can leave an end
        // far off the rectangle, and past a double's range nowhere at all: such
        // a line has lost its course and is left out, never converted.
        if (!within_exact_limit(x1) || !within_exact_limit(y1) || !within_exact_limit(x2) || !within_exact_limit(y2))
            return;
        x1 = std::nearbyint(x1);
        y1 = std::nearbyint(y1);
        x2 = std::nearbyint(x2);
        y2 = std::nearbyint(y2);
        // Keep the pattern in step with the uncut line's first pixel.
        phase = static_cast<int64_t>(std::fmod(std::fabs(x_major ? x1 - ox : y1 - oy), 16.0));
    }
    const int64_t ax = static_cast<int64_t>(x1), ay = static_cast<int64_t>(y1);
    const int64_t dx = static_cast<int64_t>(x2) - ax, dy = static_cast<int64_t>(y2) - ay;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = x_major ? std::llabs(dx) : std::llabs(dy);
    const int64_t major_start = x_major ? ax : ay, minor_start = x_major ? ay : ax;
    const int64_t step = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t minor_delta = x_major ? dy : dx;
    const int64_t lo = x_major ? v.x1 : v.y1, hi = x_major ? v.x2 : v.y2;
    const int64_t minor_lo = x_major ? v.y1 : v.x1, minor_hi = x_major ? v.y2 : v.x2;
    // Steps k whose major coordinate lies in the view port.
    int64_t k_first = step > 0 ? lo - major_start : major_start - hi;
    int64_t k_last = step > 0 ? hi - major_start : major_start - lo;
    k_first = std::max<int64_t>(k_first, 0);
    k_last = std::min(k_last, n);
    for (int64_t k = k_first; k <= k_last; ++k) {
        if (!((pattern >> (15 - ((k + phase) & 15))) & 1u)) continue;
        const int64_t minor = n == 0 ? minor_start : minor_start + round_half_up_div(k * minor_delta, n);
        if (minor < minor_lo || minor > minor_hi) continue;
        const int64_t major = major_start + step * k;
        const int64_t px = x_major ? major : minor, py = x_major ? minor : major;
        image.pixels[static_cast<size_t>(py) * image.width + static_cast<size_t>(px)] = colour;
        touch_pixel(image, px, py);
    }
}

namespace {

void plot_box(Image& image, double x1, double y1, double x2, double y2, Colour colour, uint16_t pattern) {
    if (pattern == 0xFFFF) {
        // Solid sides are thin filled rectangles, which also clips far corners cheaply.
        const double sides[4][4] = {{x1, y1, x2, y1}, {x1, y2, x2, y2}, {x1, y1, x1, y2}, {x2, y1, x2, y2}};
        for (const auto& s : sides) {
            PixelRect r;
            if (clip_rect(s[0], s[1], s[2], s[3], image.view, r)) fill_rect(image, r, colour);
        }
        return;
    }
    plot_line(image, x1, y1, x2, y1, colour, pattern);
    plot_line(image, x2, y1, x2, y2, colour, pattern);
    plot_line(image, x2, y2, x1, y2, colour, pattern);
    plot_line(image, x1, y2, x1, y1, colour, pattern);
}

}  // namespace
}  // namespace platform_core

using namespace platform_core;

void set_pixel(double x, double y, Colour colour) {
    check_end();
    ++g_drawing_activity;
    Image& image = screen();
    const PixelMapping m = pixel_mapping(image);
    const double px = m.x(x), py = m.y(y);
    if (!inside(image.view, px, py)) return;
    image.pixels[static_cast<size_t>(py) * image.width + static_cast<size_t>(px)] = colour;
    touch_pixel(image, static_cast<int64_t>(px), static_cast<int64_t>(py));
}

void draw_line(double x1, double y1, double x2, double y2, Colour colour, LineKind kind, uint16_t pattern) {
    check_end();
    Image& image = screen();
    const PixelMapping m = pixel_mapping(image);
    const double px1 = m.x(x1), py1 = m.y(y1), px2 = m.x(x2), py2 = m.y(y2);
    switch (kind) {
        case LineKind::Line:
            plot_line(image, px1, py1, px2, py2, colour, pattern);
            break;
        case LineKind::Box:
            plot_box(image, px1, py1, px2, py2, colour, pattern);
            break;
        case LineKind::FilledBox: {
            PixelRect r;
            if (clip_rect(px1, py1, px2, py2, image.view, r)) {
                fill_rect(image, r, colour);
                text_log_forget_covered(r);
            }
            break;
        }
    }
    note_drawing();
}
