// Internal helpers of the rasteriser, text and capture: world-to-pixel mapping, clipping and fills.
#pragma once

#include <cmath>
#include <source_location>

#include "platform/core/core_state.h"

namespace platform_core {

// The world-to-pixel mapping and its rounding are the public ones of
// platform.h (PixelMapping, round_even), so that a caller mapping points
// itself lands on the very pixels a drawing call would.
using ::PixelMapping;
using ::round_even;

PixelMapping pixel_mapping(const Image& image);

// True when the (already rounded) pixel position lies in the rectangle; false for NaN.
inline bool inside(const PixelRect& r, double px, double py) {
    return px >= r.x1 && px <= r.x2 && py >= r.y1 && py <= r.y2;
}

// Pixel coordinates up to this size are drawn with exact integer steps; a
// line reaching beyond it (a far zoom) is first cut down to the view port.
constexpr double kExactLineLimit = 1 << 30;

// Plots the pixels of a line between two pixel positions, both ends included
// (each that lies in the view port, when neither lies beyond kExactLineLimit).
// Bit 15 of the pattern belongs to the first pixel; the bits repeat every 16
// pixels and a clear bit leaves the pixel as it was.
void plot_line(Image& image, double x1, double y1, double x2, double y2, Colour colour, uint16_t pattern);

// The pixels of a whole circle of pixel radius rp about a pixel position:
// draw_circle's drawing once the mapping is done (no arc, aspect 1).
void plot_circle(Image& image, double cx, double cy, double rp, Colour colour);

// Fills an inclusive rectangle that the caller has already clipped to the image.
void fill_rect(Image& image, const PixelRect& r, Colour colour);

// Clips a rectangle given in (possibly far or reversed) pixel coordinates to
// `bounds`; false when nothing of it is left.
bool clip_rect(double x1, double y1, double x2, double y2, const PixelRect& bounds, PixelRect& out);

// True when the inclusive rectangle lies inside the image and is not empty.
inline bool fits_image(const Image& image, const PixelRect& r) {
    return r.x1 >= 0 && r.y1 >= 0 && r.x1 <= r.x2 && r.y1 <= r.y2 && r.x2 < image.width && r.y2 < image.height;
}

// Shows the "Illegal function call" box for a refused request.
void refuse_illegal_call(std::source_location where = std::source_location::current());

// Drops the logged texts whose cells lie wholly inside `r`: an opaque fill has covered them.
void text_log_forget_covered(const PixelRect& r);

// Drops the logged texts that clearing the view port covers.
void forget_view_port_texts(const Image& image);

}  // namespace platform_core
