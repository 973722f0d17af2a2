// The Earth disc and its atmosphere halo, drawn each globe frame; a kept copy of their pixels is put back while nothing they depend on changes.
//
// The two are 688 circle outlines, most of a globe frame's drawing, and they
// come out the same in every frame of a view. Their pixels are taken once, as
// the runs of pixels the circles set, each pixel in the colour it ends in, and
// put back in later frames: the same pixels as drawing them again over
// whatever the screen holds (the frames are not cleared while trails are
// kept). The runs are found by drawing the circles over a colour no drawing
// can make and reading back what changed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "globe/globe_run.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// No rgb_colour has a zero alpha byte.
constexpr Colour kUntouched = 0x00000000u;

// Everything the pixels depend on besides the fixed colours and radii.
struct DiscKey {
    ImageHandle screen;
    int width, height;
    PixelRect view;
    float windowX1, windowY1, windowX2, windowY2;
    bool halo;

    bool operator==(const DiscKey& o) const {
        return screen == o.screen && width == o.width && height == o.height && view.x1 == o.view.x1 &&
               view.y1 == o.view.y1 && view.x2 == o.view.x2 && view.y2 == o.view.y2 && windowX1 == o.windowX1 &&
               windowY1 == o.windowY1 && windowX2 == o.windowX2 && windowY2 == o.windowY2 && halo == o.halo;
    }
};

// A run of neighbouring pixels of one row that the circles set.
struct PixelSpan {
    PixelRect row;
    std::vector<Colour> pixels;
};

// A picture of the drawing, not a part of the simulation: nothing a restart
// or a new run must reset.
struct DiscCache {
    bool valid = false;
    DiscKey key{};
    std::vector<PixelSpan> spans;
    // The screen's copy of the box around the spans over a cleared view port
    // (keep_screen_rect), and the background it was cleared to; 0 for none.
    uint64_t kept = 0;
    Colour keptBackground = 0;
};
DiscCache gDiscCache;

// The key of this frame, whose world window has just been set from
// `WindowX1` .. `WindowY2`; false when that window is one the platform
// refuses (the drawing then uses the window before, which the key cannot name).
bool CurrentDiscKey(bool halo, DiscKey& key) {
    const double w = static_cast<double>(Sim.WindowX2) - Sim.WindowX1;
    const double h = static_cast<double>(Sim.WindowY2) - Sim.WindowY1;
    if (!std::isfinite(w) || !std::isfinite(h) || w == 0 || h == 0) return false;
    const ImageHandle screen = screen_image();
    key = {screen, image_width(screen), image_height(screen), view_port(), Sim.WindowX1, Sim.WindowY1, Sim.WindowX2,
           Sim.WindowY2, halo};
    return true;
}

void DrawDiscAndHalo(bool halo) {
    DrawEarthDisc();
    if (halo) DrawAtmosphereHalo();
}

void PutSpans() {
    for (const PixelSpan& span : gDiscCache.spans) write_screen_rect(span.row, span.pixels);
}

// Draws the circles and keeps the pixels they set; the screen ends as drawing
// them alone would leave it. Rows are written one by one: a copy one pixel
// high never hides a text from the list of those on the screen.
void DrawAndKeep(const DiscKey& key) {
    const PixelRect area = key.view;
    const int width = area.x2 - area.x1 + 1;
    std::vector<std::vector<Colour>> before(static_cast<size_t>(area.y2 - area.y1 + 1));
    const std::vector<Colour> untouched(static_cast<size_t>(width), kUntouched);
    for (int y = area.y1; y <= area.y2; ++y) {
        const PixelRect row{area.x1, y, area.x2, y};
        read_screen_rect(row, before[static_cast<size_t>(y - area.y1)]);
        write_screen_rect(row, untouched);
    }
    DrawDiscAndHalo(key.halo);
    gDiscCache.spans.clear();
    std::vector<Colour> drawn;
    for (int y = area.y1; y <= area.y2; ++y) {
        const PixelRect row{area.x1, y, area.x2, y};
        read_screen_rect(row, drawn);
        write_screen_rect(row, before[static_cast<size_t>(y - area.y1)]);
        for (int x = 0; x < width;) {
            if (drawn[static_cast<size_t>(x)] == kUntouched) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < width && drawn[static_cast<size_t>(end + 1)] != kUntouched) ++end;
            gDiscCache.spans.push_back({PixelRect{area.x1 + x, y, area.x1 + end, y},
                                        std::vector<Colour>(drawn.begin() + x, drawn.begin() + end + 1)});
            x = end + 1;
        }
    }
    PutSpans();
    gDiscCache.key = key;
    gDiscCache.valid = true;
    gDiscCache.kept = 0;
}

// Keeps the box around the spans as the screen holds it: just cleared, and the spans put.
void KeepClearedDisc() {
    if (gDiscCache.spans.empty()) return;
    PixelRect box = gDiscCache.spans.front().row;
    for (const PixelSpan& span : gDiscCache.spans) {
        box.x1 = std::min(box.x1, span.row.x1);
        box.x2 = std::max(box.x2, span.row.x2);
        box.y1 = std::min(box.y1, span.row.y1);
        box.y2 = std::max(box.y2, span.row.y2);
    }
    gDiscCache.kept = keep_screen_rect(box);
    gDiscCache.keptBackground = background_colour();
}

}  // namespace

void DrawEarthAndHalo(bool halo) {
    DiscKey key;
    if (!CurrentDiscKey(halo, key)) {
        gDiscCache.valid = false;
        gDiscCache.kept = 0;
        DrawDiscAndHalo(halo);
        return;
    }
    if (gDiscCache.valid && gDiscCache.key == key) {
        PutSpans();
        return;
    }
    DrawAndKeep(key);
}

// A frame that starts cleared: the screen's kept copy of the cleared disc,
// which rewrites only what was drawn since, when the screen still keeps it
// for the same key and background; else the clear, the disc, and a new copy.
void ClearAndDrawEarthAndHalo(bool halo) {
    DiscKey key;
    const bool same = gDiscCache.valid && gDiscCache.kept != 0 && CurrentDiscKey(halo, key) &&
                      key == gDiscCache.key && background_colour() == gDiscCache.keptBackground;
    if (same && clear_screen_to_kept(gDiscCache.kept)) return;
    clear_screen();
    DrawEarthAndHalo(halo);
    if (gDiscCache.valid) KeepClearedDisc();
}

void ForgetEarthDiscPixels() {
    gDiscCache.kept = 0;
    gDiscCache.valid = false;
    gDiscCache.spans.clear();
}

// Concentric outlines 10 km apart, light grey-blue at the centre to dark blue at the rim.
void DrawEarthDisc() {
    for (int radius = 7; radius <= 6367; radius += 10) {
        const float r = static_cast<float>(radius);
        const float a = 255.0f - 100.0f * r / 6371.0f;
        const float b = 165.0f - 160.0f * r / 6371.0f;
        draw_circle(0, 0, r, rgb_colour(b / 1.5f, b / 1.5f, a / 1.5f));
    }
}

// From (100, 100, 200) at the surface to black 500 km up.
void DrawAtmosphereHalo() {
    for (int radius = 6371; radius <= 6871; radius += 10) {
        const float r = static_cast<float>(radius);
        const float c = 120.0f - (100.0f - (6771.0f - r) / 5.0f);
        draw_circle(0, 0, r, rgb_colour(c, c, 2.0f * c));
    }
}
