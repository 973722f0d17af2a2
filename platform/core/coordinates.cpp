// The view port and the world window of the screen, the mapping between them, and rectangle fills.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/core/core_state.h"
#include "platform/core/raster.h"

namespace platform_core {
namespace {

PixelRect whole(const Image& image) { return PixelRect{0, 0, image.width - 1, image.height - 1}; }

bool same_rect(const PixelRect& a, const PixelRect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Sets an already checked view port, then fills it and frames it just outside.
void apply_view_port(Image& image, PixelRect r, std::optional<Colour> fill, std::optional<Colour> border) {
    // The view port is set first and stays set even when neither fill nor border is given; only
    // the drawing below needs the pixels brought back by settle_pixels, since they may still wait
    // in a frame slot.
    image.view = r;
    if (fill || border) settle_pixels(image);
    if (fill) {
        fill_rect(image, r, *fill);
        text_log_forget_covered(r);
    }
    if (border) {
        // The frame lies outside the rectangle, so that a later fill of the
        // whole view port leaves it standing.
        const PixelRect bounds = whole(image);
        // Top and bottom sides run one pixel past each end so that they also cover the corners,
        // while the left and right sides span rows y1..y2 only. For r = {10,10,20,20} the top side
        // is {9,9,21,9}.
        const PixelRect sides[4] = {{r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y1 - 1},
                                    {r.x1 - 1, r.y2 + 1, r.x2 + 1, r.y2 + 1},
                                    {r.x1 - 1, r.y1, r.x1 - 1, r.y2},
                                    {r.x2 + 1, r.y1, r.x2 + 1, r.y2}};
        for (const PixelRect& side : sides) {
            PixelRect clipped;
            // A side beyond the image is dropped: at x1 = 0 the left side's column is -1, clipping
            // gives left 0 above right -1, and clip_rect returns false.
            if (clip_rect(side.x1, side.y1, side.x2, side.y2, bounds, clipped)) fill_rect(image, clipped, *border);
        }
    }
    if (fill || border) note_drawing();
}

void set_window(double x1, double y1, double x2, double y2, bool y_up) {
    check_end();
    const double w = x2 - x1;
    const double h = y2 - y1;
    // Corners may come in any order, so negative widths pass; a zero or non-finite width or height
    // (including a difference that overflows) is refused and leaves the old window in place.
    if (!std::isfinite(w) || !std::isfinite(h) || w == 0 || h == 0) {
        refuse_illegal_call();
        return;
    }
    // Only settings change here, so the screen's pixels are never brought back.
    Image& image = screen_settings();
    image.has_window = true;
    image.window_y_up = y_up;
    image.wx1 = x1;
    image.wy1 = y1;
    image.wx2 = x2;
    image.wy2 = y2;
}

}  // namespace

PixelMapping pixel_mapping(const Image& image) {
    PixelMapping m;
    m.origin_x = image.view.x1;
    m.origin_y = image.view.y1;
    m.window = image.has_window;
    if (m.window) {
        m.y_up = image.window_y_up;
        m.window_x = image.wx1;
        // window_y is wy2 when y runs up and wy1 when it runs down.
        m.window_y = image.window_y_up ? image.wy2 : image.wy1;
        // Extents are coordinate differences, not pixel counts: a view port from column 0 to 639
        // gives extent_x 639.
        m.extent_x = image.view.x2 - image.view.x1;
        m.extent_y = image.view.y2 - image.view.y1;
        m.window_w = image.wx2 - image.wx1;
        m.window_h = image.wy2 - image.wy1;
    }
    return m;
}

namespace {

// A plain fill of unknown length stays one 4-byte store at a time; blocks of
// a fixed count become wide stores. Clearing the screen is most of a frame.
void fill_pixels(uint32_t* first, size_t count, Colour colour) {
    // For count 37, two blocks of 16 are filled and the last 5 pixels by the plain fill.
    constexpr size_t kBlock = 16;
    size_t done = 0;
    for (; done + kBlock <= count; done += kBlock) std::fill_n(first + done, kBlock, colour);
    std::fill(first + done, first + count, colour);
}

}  // namespace

void fill_rect(Image& image, const PixelRect& r, Colour colour) {
    // Every row is noted before any pixel is written. The caller must pass a rectangle inside the
    // image with x1 <= x2 and y1 <= y2; nothing here checks it.
    for (int y = r.y1; y <= r.y2; ++y) touch_span(image, y, r.x1, r.x2);
    const size_t width = static_cast<size_t>(r.x2 - r.x1 + 1);
    uint32_t* const top = image.pixels.data() + static_cast<size_t>(r.y1) * image.width + r.x1;
    // Equal widths mean x1 is 0, so the rows lie end to end in memory.
    if (width == static_cast<size_t>(image.width)) {
        // Whole rows lie end to end: one fill.
        fill_pixels(top, width * static_cast<size_t>(r.y2 - r.y1 + 1), colour);
        return;
    }
    for (int y = r.y1; y <= r.y2; ++y) fill_pixels(top + static_cast<size_t>(y - r.y1) * image.width, width, colour);
}

// NaN is refused because min and max would let it through. Infinite values are clamped to bounds.
// Inner pixels are kept by rounding edges inwards: x from 2.3 to 2.7 gives columns 3..2, which is
// empty, so false.
bool clip_rect(double x1, double y1, double x2, double y2, const PixelRect& bounds, PixelRect& out) {
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return false;
    const double left = std::max(std::min(x1, x2), static_cast<double>(bounds.x1));
    const double right = std::min(std::max(x1, x2), static_cast<double>(bounds.x2));
    const double top = std::max(std::min(y1, y2), static_cast<double>(bounds.y1));
    const double bottom = std::min(std::max(y1, y2), static_cast<double>(bounds.y2));
    if (left > right || top > bottom) return false;
    out = PixelRect{static_cast<int>(std::ceil(left)), static_cast<int>(std::ceil(top)),
                    static_cast<int>(std::floor(right)), static_cast<int>(std::floor(bottom))};
    return out.x1 <= out.x2 && out.y1 <= out.y2;
}

}  // namespace platform_core

using namespace platform_core;

PixelMapping screen_pixel_mapping() {
    check_end();
    return pixel_mapping(screen());
}

void set_view_port(int x1, int y1, int x2, int y2, std::optional<Colour> fill, std::optional<Colour> border) {
    check_end();
    Image& image = screen_settings();
    // Corners are sorted, but a rectangle reaching beyond the image is refused whole, unlike
    // set_view_port_clipped, which trims it.
    const PixelRect r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (r.x1 < 0 || r.y1 < 0 || r.x2 > image.width - 1 || r.y2 > image.height - 1) {
        refuse_illegal_call();
        return;
    }
    apply_view_port(image, r, fill, border);
}

void set_view_port_clipped(int x1, int y1, int x2, int y2, std::optional<Colour> fill,
                           std::optional<Colour> border) {
    check_end();
    Image& image = screen_settings();
    PixelRect r;
    if (!clip_rect(x1, y1, x2, y2, whole(image), r)) {
        refuse_illegal_call();
        return;
    }
    apply_view_port(image, r, fill, border);
}

void set_whole_screen_view_port() {
    check_end();
    Image& image = screen_settings();
    // No fill, frame or note_drawing: only the setting changes.
    image.view = whole(image);
}

PixelRect view_port() { return screen_settings().view; }

void set_window_coordinates(double x1, double y1, double x2, double y2) { set_window(x1, y1, x2, y2, true); }

void set_window_coordinates_y_down(double x1, double y1, double x2, double y2) {
    set_window(x1, y1, x2, y2, false);
}

void clear_window_coordinates() {
    check_end();
    // Without a window, world units become pixels of the view port with y down.
    screen_settings().has_window = false;
}

namespace platform_core {

void settle_pixels_beside_view_port(Image& image) {
    // A full-width view port's rows are about to be overwritten whole, so only rows above and
    // below it are brought back.
    if (image.view.x1 == 0 && image.view.x2 == image.width - 1) {
        bring_back_pixels(image, image.view.y1, image.view.y2);
    } else {
        settle_pixels(image);
    }
}

void forget_view_port_texts(const Image& image) {
    // A view port covering the whole screen drops every logged text; a smaller one drops only
    // texts it covers.
    if (same_rect(image.view, whole(image))) {
        text_log_clear();
    } else {
        text_log_forget_covered(image.view);
    }
}

}  // namespace platform_core
