// Copies of screen rectangles, taken out and put back (on their own or with the clear), for layers that are drawn once and reused.
#include <algorithm>
#include <cstddef>

#include "platform/core/core_state.h"
#include "platform/core/raster.h"

namespace {

bool fits_screen(const platform_core::Image& image, const PixelRect& r) {
    return r.x1 >= 0 && r.y1 >= 0 && r.x1 <= r.x2 && r.y1 <= r.y2 && r.x2 < image.width && r.y2 < image.height;
}

size_t area(const PixelRect& r) {
    return static_cast<size_t>(r.x2 - r.x1 + 1) * static_cast<size_t>(r.y2 - r.y1 + 1);
}

}  // namespace

using namespace platform_core;

void read_screen_rect(const PixelRect& r, std::vector<Colour>& pixels) {
    check_end();
    const Image& image = screen();
    if (!fits_screen(image, r)) {
        refuse_illegal_call();
        return;
    }
    const size_t width = static_cast<size_t>(r.x2 - r.x1 + 1);
    pixels.resize(area(r));
    for (int y = r.y1; y <= r.y2; ++y) {
        const auto row = image.pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * image.width + r.x1);
        std::copy(row, row + static_cast<ptrdiff_t>(width), pixels.begin() + static_cast<ptrdiff_t>((y - r.y1) * width));
    }
}

void write_screen_rect(const PixelRect& r, const std::vector<Colour>& pixels) {
    check_end();
    Image& image = screen();
    if (!fits_screen(image, r) || pixels.size() != area(r)) {
        refuse_illegal_call();
        return;
    }
    const size_t width = static_cast<size_t>(r.x2 - r.x1 + 1);
    for (int y = r.y1; y <= r.y2; ++y) {
        touch_row(image, y);
        const auto from = pixels.begin() + static_cast<ptrdiff_t>((y - r.y1) * width);
        std::copy(from, from + static_cast<ptrdiff_t>(width),
                  image.pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * image.width + r.x1));
    }
    // The copy is opaque: texts it covers are gone from the screen.
    text_log_forget_covered(r);
    note_drawing();
}

void clear_screen_with(const PixelRect& r, const std::vector<Colour>& pixels) {
    check_end();
    Image& image = screen_settings();
    if (!fits_screen(image, r) || pixels.size() != area(r)) {
        clear_screen();
        refuse_illegal_call();
        return;
    }
    // Rows of the view port are overwritten whole only when it spans the screen's width.
    settle_pixels_beside_view_port(image);
    const PixelRect v = image.view;
    const Colour background = image.background;
    // The view port's rows above and below the copy are filled whole; on the
    // rows of the copy, the view port beside it is filled and the copy's row put in.
    if (v.y1 < r.y1) fill_rect(image, {v.x1, v.y1, v.x2, std::min(v.y2, r.y1 - 1)}, background);
    const size_t width = static_cast<size_t>(r.x2 - r.x1 + 1);
    for (int y = r.y1; y <= r.y2; ++y) {
        const bool inView = y >= v.y1 && y <= v.y2;
        if (inView && v.x1 < r.x1) fill_rect(image, {v.x1, y, std::min(v.x2, r.x1 - 1), y}, background);
        touch_row(image, y);
        const auto from = pixels.begin() + static_cast<ptrdiff_t>((y - r.y1) * width);
        std::copy(from, from + static_cast<ptrdiff_t>(width),
                  image.pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * image.width + r.x1));
        if (inView && r.x2 < v.x2) fill_rect(image, {std::max(v.x1, r.x2 + 1), y, v.x2, y}, background);
    }
    if (r.y2 < v.y2) fill_rect(image, {v.x1, std::max(v.y1, r.y2 + 1), v.x2, v.y2}, background);
    forget_view_port_texts(image);
    text_log_forget_covered(r);
    note_drawing();
}
