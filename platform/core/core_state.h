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

// The image behind a handle, or nullptr.
Image* find_image(ImageHandle handle);
// The current screen image (always exists while the program runs).
Image& screen();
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
