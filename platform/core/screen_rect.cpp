// Copies of screen rectangles, taken out and put back, for layers that are drawn once and reused.
#include <algorithm>
#include <cstddef>

#include "platform/core/core_state.h"
#include "platform/core/raster.h"

namespace {

// Bounds are inclusive on both axes, so (0,0)-(9,4) covers 10 × 5 = 50 pixels.
size_t area(const PixelRect& r) {
    return static_cast<size_t>(r.x2 - r.x1 + 1) * static_cast<size_t>(r.y2 - r.y1 + 1);
}

}  // namespace

using namespace platform_core;

void read_screen_rect(const PixelRect& r, std::vector<Colour>& pixels) {
    check_end();
    const Image& image = screen();
    // A refused rectangle returns before the resize, leaving `pixels` as it was.
    if (!fits_image(image, r)) {
        refuse_illegal_call();
        return;
    }
    const size_t width = static_cast<size_t>(r.x2 - r.x1 + 1);
    pixels.resize(area(r));
    for (int y = r.y1; y <= r.y2; ++y) {
        // The screen is stored row by row, so row y of the rectangle starts at y × image.width +
        // x1.
        const auto row = image.pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * image.width + r.x1);
        // Rows land back to back in `pixels`: row y goes at (y - y1) × width, with no gaps between
        // rows.
        std::copy(row, row + static_cast<ptrdiff_t>(width), pixels.begin() + static_cast<ptrdiff_t>((y - r.y1) * width));
    }
}

void write_screen_rect(const PixelRect& r, const std::vector<Colour>& pixels) {
    check_end();
    Image& image = screen();
    // The size check accepts a copy read from any rectangle of the same area, not only this one.
    if (!fits_image(image, r) || pixels.size() != area(r)) {
        refuse_illegal_call();
        return;
    }
    const size_t width = static_cast<size_t>(r.x2 - r.x1 + 1);
    for (int y = r.y1; y <= r.y2; ++y) {
        touch_span(image, y, r.x1, r.x2);
        const auto from = pixels.begin() + static_cast<ptrdiff_t>((y - r.y1) * width);
        std::copy(from, from + static_cast<ptrdiff_t>(width),
                  image.pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * image.width + r.x1));
    }
    // The copy is opaque: texts it covers are gone from the screen.
    text_log_forget_covered(r);
    note_drawing();
}
