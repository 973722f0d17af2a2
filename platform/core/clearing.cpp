// Clearing the view port, alone or with a kept rectangle put back, writing only the pixels that differ from the cleared picture.
//
// A scene clears its whole screen every frame and then draws on a small part
// of it. Each pixel buffer notes, row by row, which picture the row was last
// cleared to and which chunks of the row were written since (RowNotes): a
// clear to the same picture writes those chunks again and leaves the rest,
// which already hold it. A picture is the view port's columns, the background
// colour and the kept rectangle, if any; equal pictures get equal numbers.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/core/core_state.h"
#include "platform/core/raster.h"

using namespace platform_core;

namespace {

// What a clear leaves in the view port's rows: the background colour, with
// the kept rectangle (when `kept`) in its place, holding `kept_pixels` (the
// copy, or the copy with pixels over it) under the number `kept_number`.
struct ClearedPicture {
    PixelRect view;
    Colour background;
    const Image* kept = nullptr;
    const std::vector<uint32_t>* kept_pixels = nullptr;
    uint64_t kept_number = 0;
};

// The number of a picture. The last few pictures keep their numbers, so that
// clears that take turns (a scene and its pause page) still find their rows;
// others get a new one. Numbers are never given to another picture, so a row
// whose number matches holds this very picture.
// With `known_only`, 0 for a picture that has no number yet.
uint32_t picture_number(const ClearedPicture& p, bool known_only = false) {
    struct Known {
        int x1 = 0, x2 = -1;
        Colour background = 0;
        uint64_t kept = 0;
        uint32_t number = 0;
    };
    static Known known[8];
    static uint32_t next = 0;
    const uint64_t kept = p.kept ? p.kept_number : 0;
    for (const Known& k : known) {
        if (k.number != 0 && k.x1 == p.view.x1 && k.x2 == p.view.x2 && k.background == p.background && k.kept == kept)
            return k.number;
    }
    if (known_only) return 0;
    ++next;
    known[next % std::size(known)] = Known{p.view.x1, p.view.x2, p.background, kept, next};
    return next;
}

// Puts the picture into columns x1..x2 of row y.
void restore_span(Image& image, const ClearedPicture& p, int y, int x1, int x2) {
    const PixelRect* k = p.kept && y >= p.kept->kept_rect.y1 && y <= p.kept->kept_rect.y2 ? &p.kept->kept_rect : nullptr;
    if (!k || x2 < k->x1 || x1 > k->x2) {
        fill_rect(image, {x1, y, x2, y}, p.background);
        return;
    }
    if (x1 < k->x1) fill_rect(image, {x1, y, k->x1 - 1, y}, p.background);
    const int from = std::max(x1, k->x1), to = std::min(x2, k->x2);
    const size_t width = static_cast<size_t>(k->x2 - k->x1 + 1);
    const uint32_t* source = p.kept_pixels->data() + static_cast<size_t>(y - k->y1) * width + (from - k->x1);
    std::copy(source, source + (to - from + 1), image.pixels.data() + static_cast<size_t>(y) * image.width + from);
    if (x2 > k->x2) fill_rect(image, {k->x2 + 1, y, x2, y}, p.background);
}

// Clears the view port to the picture, writing in each row only the chunks
// written since the row last held it (the whole row when it held another).
void clear_to(Image& image, const ClearedPicture& p) {
    settle_pixels_beside_view_port(image);
    const PixelRect v = image.view;
    const uint32_t number = picture_number(p);
    const uint64_t view_bits = chunk_bits(image, v.x1, v.x2);
    const int shift = image.chunk_shift;
    for (int y = v.y1; y <= v.y2; ++y) {
        const size_t row = static_cast<size_t>(y);
        if (image.notes.cleared_to[row] != number) {
            restore_span(image, p, y, v.x1, v.x2);
        } else {
            uint64_t bits = image.notes.written[row] & view_bits;
            while (bits) {
                // A run of written chunks, restored in one span.
                const int first = std::countr_zero(bits);
                const uint64_t above = ~(bits >> first);
                const int count = above ? std::countr_zero(above) : 64 - first;
                const int x1 = std::max(first << shift, v.x1);
                const int x2 = std::min(((first + count) << shift) - 1, v.x2);
                restore_span(image, p, y, x1, x2);
                bits = first + count >= 64 ? 0 : bits & (~uint64_t{0} << (first + count));
            }
        }
        image.notes.cleared_to[row] = number;
        image.notes.written[row] = 0;
        image.row_stamp[row] = image.stamp;
    }
    forget_view_port_texts(image);  // the kept rectangle lies inside the view port
    note_drawing();
}

size_t area(const PixelRect& r) {
    return static_cast<size_t>(r.x2 - r.x1 + 1) * static_cast<size_t>(r.y2 - r.y1 + 1);
}

bool contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
}

}  // namespace

void clear_screen() {
    check_end();
    Image& image = screen_settings();
    clear_to(image, ClearedPicture{image.view, image.background});
}

void clear_screen_with(const PixelRect& r, const std::vector<Colour>& pixels) {
    check_end();
    Image& image = screen_settings();
    if (!fits_image(image, r) || pixels.size() != area(r)) {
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
        touch_span(image, y, r.x1, r.x2);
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

namespace {

// Numbers of kept copies, never given twice in a run.
uint64_t next_kept_number() {
    static uint64_t next = 0;
    return ++next;
}

}  // namespace

uint64_t keep_screen_rect(const PixelRect& r) {
    check_end();
    Image& image = screen();
    if (!fits_image(image, r)) {
        refuse_illegal_call();
        return 0;
    }
    image.kept_rect = r;
    image.kept_pixels.resize(area(r));
    const size_t width = static_cast<size_t>(r.x2 - r.x1 + 1);
    for (int y = r.y1; y <= r.y2; ++y) {
        const uint32_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width + r.x1;
        std::copy(row, row + width, image.kept_pixels.data() + static_cast<size_t>(y - r.y1) * width);
    }
    image.kept_id = next_kept_number();
    image.overlaid_id = 0;
    image.overlay.clear();
    return image.kept_id;
}

uint64_t keep_screen_rect_overlaid(uint64_t kept, const std::vector<ScreenPixel>& pixels) {
    check_end();
    Image& image = screen_settings();
    if (kept == 0 || image.kept_id != kept) return 0;
    for (const ScreenPixel& p : pixels) {
        if (p.x < 0 || p.y < 0 || p.x >= image.width || p.y >= image.height) {
            refuse_illegal_call();
            return 0;
        }
    }
    image.overlay = pixels;
    const PixelRect& r = image.kept_rect;
    const size_t width = static_cast<size_t>(r.x2 - r.x1 + 1);
    image.overlaid_pixels = image.kept_pixels;
    for (const ScreenPixel& p : pixels) {
        if (p.x < r.x1 || p.x > r.x2 || p.y < r.y1 || p.y > r.y2) continue;
        image.overlaid_pixels[static_cast<size_t>(p.y - r.y1) * width + static_cast<size_t>(p.x - r.x1)] = p.colour;
    }
    image.overlaid_id = next_kept_number();
    return image.overlaid_id;
}

bool put_kept_overlay(uint64_t overlaid) {
    check_end();
    Image& image = screen();
    if (overlaid == 0 || image.overlaid_id != overlaid) return false;
    // A row last cleared to the overlaid copy holds the overlay's colours in
    // the chunks of it not written since: those pixels are left unread.
    const ClearedPicture picture{image.view, image.background, &image, &image.overlaid_pixels, overlaid};
    const uint32_t number = picture_number(picture, true);
    const PixelRect& r = image.kept_rect;
    const size_t width = static_cast<size_t>(image.width);
    const int shift = image.chunk_shift;
    uint32_t* const screen_pixels = image.pixels.data();
    for (const ScreenPixel& p : image.overlay) {
        const size_t row = static_cast<size_t>(p.y);
        const bool inside_copy = p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
        if (inside_copy && number != 0 && image.notes.cleared_to[row] == number &&
            !((image.notes.written[row] >> (p.x >> shift)) & 1)) {
            continue;
        }
        uint32_t& pixel = screen_pixels[row * width + static_cast<size_t>(p.x)];
        if (pixel == p.colour) continue;
        pixel = p.colour;
        touch_pixel(image, p.x, p.y);
    }
    note_drawing();
    return true;
}

bool clear_screen_to_kept(uint64_t kept) {
    check_end();
    Image& image = screen_settings();
    if (kept == 0 || (image.kept_id != kept && image.overlaid_id != kept)) return false;
    const std::vector<uint32_t>& pixels = kept == image.kept_id ? image.kept_pixels : image.overlaid_pixels;
    if (!contains(image.view, image.kept_rect)) {
        // Parts of it lie beyond the view port, where nothing else is cleared.
        clear_screen_with(image.kept_rect, pixels);
        return true;
    }
    clear_to(image, ClearedPicture{image.view, image.background, &image, &pixels, kept});
    return true;
}
