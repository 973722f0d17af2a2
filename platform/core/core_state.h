// Shared internals of the platform core; the program never includes this.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"

namespace platform_core {

// What a buffer of pixels holds, row by row, so that a clear writes only what
// differs from the picture it clears to: the picture each row was last
// cleared to (0: not known) and the chunks of the row written since, one bit
// per chunk of 2^chunk_shift pixels. The notes describe the buffer they belong
// to and travel with it when a frame slot takes it or copies rows of it.
struct RowNotes {
    std::vector<uint32_t> cleared_to;
    std::vector<uint64_t> written;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // row-major, top row first
    Colour foreground = 0xFFFFFFFF;
    Colour background = 0xFF000000;
    PixelRect view{0, 0, 0, 0};  // inclusive; the whole image when created
    // World window; without one, world units are pixels of the view port (y down).
    bool has_window = false;
    bool window_y_up = true;
    double wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0;
    int cursor_row = 1;     // text cursor, from 1
    int cursor_column = 1;  // from 1
    // What each drawing changed, row by row, so that presenting a frame copies
    // only the rows drawn on since the frame slot last took this image: every
    // write stamps its row with `stamp`, and taking a copy closes the stamp.
    uint64_t id = 0;  // unique among the images of a platform run
    uint64_t stamp = 1;
    std::vector<uint64_t> row_stamp;  // one per row
    RowNotes notes;
    int chunk_shift = 4;  // a row has at most 64 chunks
    // The rectangle kept by keep_screen_rect, which clear_screen_to_kept puts
    // back, and the same with pixels put over it (keep_screen_rect_overlaid).
    uint64_t kept_id = 0;  // 0: none
    PixelRect kept_rect{0, 0, -1, -1};
    std::vector<uint32_t> kept_pixels;
    uint64_t overlaid_id = 0;  // 0: none
    std::vector<uint32_t> overlaid_pixels;
    std::vector<ScreenPixel> overlay;  // the pixels put over it, in their order
};

// The chunk bits of columns x1..x2 (inside the image, x1 <= x2).
inline uint64_t chunk_bits(const Image& image, int64_t x1, int64_t x2) {
    const int64_t first = x1 >> image.chunk_shift, last = x2 >> image.chunk_shift;
    const uint64_t upto = last >= 63 ? ~uint64_t{0} : (uint64_t{2} << last) - 1;
    return upto & (~uint64_t{0} << first);
}

// Notes that row y (inside the image) has been drawn on: one pixel of it, or
// columns x1..x2 of it. Every write that changes the pixels of an image
// already shown or cleared goes through these.
inline void touch_pixel(Image& image, int64_t x, int64_t y) {
    image.row_stamp[static_cast<size_t>(y)] = image.stamp;
    image.notes.written[static_cast<size_t>(y)] |= uint64_t{1} << (x >> image.chunk_shift);
}
inline void touch_span(Image& image, int64_t y, int64_t x1, int64_t x2) {
    image.row_stamp[static_cast<size_t>(y)] = image.stamp;
    image.notes.written[static_cast<size_t>(y)] |= chunk_bits(image, x1, x2);
}

// Presenting a frame may swap the screen's pixels with a frame slot's older
// copy instead of copying 7 MB: the rows drawn on since that copy was taken
// then wait in the slot now holding the frame, and are brought back before
// anything reads or draws on them. A scene that clears the whole screen first
// overwrites them instead. This is that image, or nullptr.
inline Image* g_pixels_away = nullptr;
// Brings the waiting rows back, except rows keep_first..keep_last, which the
// caller is about to overwrite whole.
void bring_back_pixels(Image& image, int64_t keep_first = 1, int64_t keep_last = 0);
inline void settle_pixels(Image& image) {
    if (&image == g_pixels_away) [[unlikely]]
        bring_back_pixels(image);
}
// For a clear of the view port: when it spans the screen's width its rows are
// about to be overwritten whole, and only the rows beside it are brought back.
void settle_pixels_beside_view_port(Image& image);

// The image behind a handle, its pixels up to date, or nullptr.
Image* find_image(ImageHandle handle);
// The current screen image, its pixels up to date (always exists while the
// program runs).
Image& screen();
// The screen's settings alone (colours, view port, world window, text
// cursor): its pixels may still be waiting, so callers neither read nor
// write them.
Image& screen_settings();
ImageHandle screen_handle();

const PlatformHooks& hooks();

// Throws ProgramEnd when the window has been closed.
void check_end();

// Copies the newest frame that the window shows (handed to display_frame, or
// the last automatic snapshot once display_frame has switched that off) into
// `out`; false while the platform still shows the screen by itself. Unlike
// take_newest_frame it does not mark the frame as taken.
bool newest_presented_frame(Frame& out);

// Called by drawing operations; while the platform shows the screen by itself
// it hands a snapshot to the frame slots about 30 times a second.
void note_drawing();

// Drawing calls and presented frames so far (program thread only): unchanged
// between two empty polls of read_key, the program is only waiting for a key.
inline uint64_t g_drawing_activity = 0;

// Text log of the screen image (what print_text_at drew and where), so that
// the texts of a presented frame can be listed.
void text_log_clear();
void text_log_add(int x, int y, std::string text);
std::vector<DrawnText> text_log_snapshot();

// Resets of each part of the core, called by platform_reset.
void reset_images();
void reset_random();
void reset_files();
void reset_queues_and_frames();

}  // namespace platform_core
