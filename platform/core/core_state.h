// Shared internals of the platform core; the program never includes this.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"

namespace platform_core {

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
};

// Notes that row y (inside the image) has been drawn on.
inline void touch_row(Image& image, int64_t y) { image.row_stamp[static_cast<size_t>(y)] = image.stamp; }
inline void touch_rows(Image& image, int64_t first, int64_t last) {
    for (int64_t y = first; y <= last; ++y) touch_row(image, y);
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
