// Desktop capture, emulated: a virtual desktop whose top-left corner holds the newest presented frame.
#include <algorithm>

#include "platform/core/core_state.h"
#include "platform/core/raster.h"

using namespace platform_core;

ImageHandle capture_desktop(int x1, int y1, int x2, int y2) {
    check_end();
    const PlatformHooks& h = hooks();
    PixelRect r;
    if (h.desktop_width < 1 || h.desktop_height < 1 ||
        !clip_rect(x1, y1, x2, y2, PixelRect{0, 0, h.desktop_width - 1, h.desktop_height - 1}, r)) {
        refuse_illegal_call();
        return 0;
    }
    // What the window shows: the newest presented frame, or the live screen
    // while the platform still shows it by itself.
    Frame frame;
    const uint32_t* source = nullptr;
    int source_width = 0, source_height = 0;
    if (newest_presented_frame(frame) &&
        frame.pixels.size() >= static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height)) {
        source = frame.pixels.data();
        source_width = frame.width;
        source_height = frame.height;
    } else {
        const Image& live = screen();
        source = live.pixels.data();
        source_width = live.width;
        source_height = live.height;
    }
    const ImageHandle handle = new_image(r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
    Image* target = find_image(handle);
    if (!target) return 0;
    // The desktop beyond the frame is opaque black, as a new image already is.
    const int copy_x2 = std::min(r.x2, source_width - 1);
    const int copy_y2 = std::min(r.y2, source_height - 1);
    for (int y = r.y1; y <= copy_y2; ++y) {
        if (r.x1 > copy_x2) break;
        const uint32_t* from = source + static_cast<size_t>(y) * source_width + r.x1;
        uint32_t* to = target->pixels.data() + static_cast<size_t>(y - r.y1) * target->width;
        std::copy(from, from + (copy_x2 - r.x1 + 1), to);
    }
    return handle;
}
