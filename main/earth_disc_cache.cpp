// Kept pictures of the skip scenes' Earth (the shaded disc and the tilt figure), reused while nothing they depend on changes.
#include "main/earth_disc_cache.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "state/state.h"
#include "main/view_key.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

// Everything the pixels of the disc depend on. The disc is drawn right after
// the screen is cleared, so its rectangle holds nothing but the background
// and the circles: equal keys give equal pixels.
struct DiscKey {
    ViewKey view;
    Colour background;
    double centreX, centreY, radius;

    bool operator==(const DiscKey& o) const {
        return view == o.view && background == o.background && centreX == o.centreX && centreY == o.centreY &&
               radius == o.radius;
    }
};

// A picture of the drawing, not a part of the simulation: it holds no value
// that a restart or a new run must reset.
struct DiscCache {
    bool valid = false;
    DiscKey key{};
    PixelRect box{};
    bool empty = false;  // the disc lies wholly outside the view port
    uint64_t kept = 0;   // the screen's copy of the box (keep_screen_rect)
    // The copy with the kept tilt figure over it, and which learning of the
    // figure that is (0: none made).
    uint64_t keptWithFigure = 0;
    uint64_t figureLearning = 0;
};
DiscCache gCache;

std::optional<DiscKey> CurrentKey() {
    const std::optional<ViewKey> view = CurrentViewKey();
    if (!view) return std::nullopt;
    return DiscKey{*view, background_colour(), Sim.CentralX, Sim.CentralY, Sim.CentralRadius};
}

// The pixel rectangle that holds everything within `radius` of the centre,
// with a margin for rounding, clipped to the view port. False when it is empty
// or cannot be worked out.
bool DiscBox(const ViewKey& k, double centreX, double centreY, double radius, PixelRect& box) {
    const PixelRect& v = k.view;
    const double scaleX = (v.x2 - v.x1) / (static_cast<double>(k.windowX2) - k.windowX1);
    const double scaleY = (v.y2 - v.y1) / (static_cast<double>(k.windowY2) - k.windowY1);
    const double cx = v.x1 + (centreX - k.windowX1) * scaleX;
    const double cy = v.y1 + (k.windowY2 - centreY) * scaleY;
    // Circles scale by x alone, lines by x and y: the larger scale serves both.
    const double rp = std::max(std::fabs(radius * scaleX), std::fabs(radius * scaleY));
    constexpr double kMargin = 3;
    const double x1 = std::max<double>(std::floor(cx - rp) - kMargin, v.x1);
    const double x2 = std::min<double>(std::ceil(cx + rp) + kMargin, v.x2);
    const double y1 = std::max<double>(std::floor(cy - rp) - kMargin, v.y1);
    const double y2 = std::min<double>(std::ceil(cy + rp) + kMargin, v.y2);
    if (!(x1 <= x2 && y1 <= y2)) return false;  // NaN lands here too
    box = {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2)};
    return true;
}

// The tilt figure's pixels, learnt from the figure itself: it is drawn over
// the box filled with one colour and then with another, and a pixel belongs
// to it where either drawing changed it (a pixel drawn in the fill colour
// itself shows in the other). The box is put back as it was.
struct FigureKey {
    ViewKey view;
    double centreX, centreY, radius;
    float tilt;

    bool operator==(const FigureKey& o) const {
        return view == o.view && centreX == o.centreX && centreY == o.centreY && radius == o.radius &&
               tilt == o.tilt;
    }
};

struct FigureCache {
    std::optional<FigureKey> lastDrawn;  // the key of the figure drawn on the pass before
    bool valid = false;
    FigureKey key{};
    std::vector<ScreenPixel> pixels;
    uint64_t learning = 0;  // counts the learnings, naming the pixels held
};
FigureCache gFigure;

std::optional<FigureKey> CurrentFigureKey() {
    const std::optional<ViewKey> view = CurrentViewKey();
    if (!view) return std::nullopt;
    const FigureKey key{*view, Sim.CentralX, Sim.CentralY, Sim.CentralRadius, Sim.EarthTilt};
    if (!std::isfinite(key.centreX + key.centreY + key.radius + key.tilt)) return std::nullopt;
    return key;
}

// Scratch space of the learning, holding nothing between two learnings. The
// box is large when the view is close in, and fresh memory costs more than
// the learning's own work: the box is filled and read a row at a time, only
// its first picture is held whole, and the lists keep their room for the next
// learning.
struct LearnScratch {
    std::vector<Colour> saved;      // the box as it was
    std::vector<Colour> row;        // one row as read
    std::vector<ScreenPixel> put;   // one row as put
    std::vector<ScreenPixel> firstDrawn;  // the figure's pixels over the first fill, row by row
};
LearnScratch gLearn;

PixelRect RowOf(const PixelRect& box, int y) { return {box.x1, y, box.x2, y}; }

// Puts row `y` of the box in `colours` (one colour, or a row's colours).
void PutRow(const PixelRect& box, int y, const Colour* colours, bool oneColour) {
    std::vector<ScreenPixel>& put = gLearn.put;
    put.clear();
    for (int x = box.x1; x <= box.x2; ++x) put.push_back({x, y, oneColour ? colours[0] : colours[x - box.x1]});
    put_screen_pixels(put);
}

void FillBox(const PixelRect& box, Colour colour) {
    for (int y = box.y1; y <= box.y2; ++y) PutRow(box, y, &colour, true);
}

// The figure's pixels within `box`, learnt as told above.
std::vector<ScreenPixel> LearnFigure(const PixelRect& box) {
    constexpr Colour kFirst = 0xFF010203, kSecond = 0xFFFEFDFC;
    LearnScratch& l = gLearn;
    read_screen_rect(box, l.saved);
    FillBox(box, kFirst);
    DrawEarthTiltFigure();
    l.firstDrawn.clear();
    for (int y = box.y1; y <= box.y2; ++y) {
        read_screen_rect(RowOf(box, y), l.row);
        for (int x = box.x1; x <= box.x2; ++x) {
            const Colour c = l.row[static_cast<std::size_t>(x - box.x1)];
            if (c != kFirst) l.firstDrawn.push_back({x, y, c});
        }
    }
    FillBox(box, kSecond);
    DrawEarthTiltFigure();
    std::vector<ScreenPixel> figure;
    std::size_t next = 0;  // the next pixel of the first drawing, in the same row-by-row order
    for (int y = box.y1; y <= box.y2; ++y) {
        read_screen_rect(RowOf(box, y), l.row);
        for (int x = box.x1; x <= box.x2; ++x) {
            const Colour second = l.row[static_cast<std::size_t>(x - box.x1)];
            Colour first = kFirst;
            if (next < l.firstDrawn.size() && l.firstDrawn[next].x == x && l.firstDrawn[next].y == y) {
                first = l.firstDrawn[next++].colour;
            }
            if (first == kFirst && second == kSecond) continue;
            figure.push_back({x, y, second != kSecond ? second : first});
        }
    }
    const std::size_t width = static_cast<std::size_t>(box.x2 - box.x1 + 1);
    for (int y = box.y1; y <= box.y2; ++y) {
        PutRow(box, y, l.saved.data() + static_cast<std::size_t>(y - box.y1) * width, false);
    }
    return figure;
}

// True when this pass will put the kept figure back at its turn: the test
// DrawKeptEarthTiltFigure makes, which nothing drawn before it changes.
bool KeptFigureWillBePut() {
    if (Sim.LatitudeLines != 1 || !gFigure.valid) return false;
    const std::optional<FigureKey> key = CurrentFigureKey();
    return key && *key == gFigure.key;
}

}  // namespace

// A figure put back on every pass is put back with the disc as well: its
// pixels then hold their colours when it is put, are not noted as drawn on,
// and the next clear has fewer to write. Whatever is drawn over them before
// the figure's turn, the figure's turn puts them back as before.
bool ClearWithKeptEarthDisc() {
    if (!gCache.valid) return false;
    const std::optional<DiscKey> key = CurrentKey();
    if (!key || !(*key == gCache.key)) return false;
    if (gCache.empty) {
        clear_screen();
        return true;
    }
    if (KeptFigureWillBePut()) {
        if (gCache.keptWithFigure == 0 || gCache.figureLearning != gFigure.learning) {
            gCache.keptWithFigure = keep_screen_rect_overlaid(gCache.kept, gFigure.pixels);
            gCache.figureLearning = gFigure.learning;
        }
        if (gCache.keptWithFigure != 0 && clear_screen_to_kept(gCache.keptWithFigure)) return true;
    }
    return clear_screen_to_kept(gCache.kept);
}

void CacheEarthDisc() {
    gCache.valid = false;
    const std::optional<DiscKey> key = CurrentKey();
    if (!key) return;
    const double finiteCheck = key->centreX + key->centreY + key->radius;
    if (!std::isfinite(finiteCheck)) return;
    gCache.key = *key;
    gCache.empty = !DiscBox(key->view, key->centreX, key->centreY, key->radius, gCache.box);
    gCache.kept = gCache.empty ? 0 : keep_screen_rect(gCache.box);
    gCache.keptWithFigure = 0;
    gCache.valid = gCache.empty || gCache.kept != 0;
}

void DrawKeptEarthTiltFigure() {
    const std::optional<FigureKey> key = CurrentFigureKey();
    if (key && gFigure.valid && *key == gFigure.key) {
        // The copy with this learning of the figure over it knows which of
        // its pixels the clear put back.
        const bool overlaid = gCache.keptWithFigure != 0 && gCache.figureLearning == gFigure.learning;
        if (!overlaid || !put_kept_overlay(gCache.keptWithFigure)) put_screen_pixels(gFigure.pixels);
        return;
    }
    gFigure.valid = false;
    PixelRect box;
    const bool steady = key && gFigure.lastDrawn == key;
    gFigure.lastDrawn = key;
    if (!steady || !DiscBox(key->view, key->centreX, key->centreY, std::max(kEarthTiltFigureReach, key->radius),
                            box)) {
        DrawEarthTiltFigure();
        return;
    }
    gFigure.pixels = LearnFigure(box);
    ++gFigure.learning;
    gFigure.key = *key;
    gFigure.valid = true;
    put_screen_pixels(gFigure.pixels);
}

void ForgetEarthDiscCache() {
    gCache.valid = false;
    gCache.keptWithFigure = 0;
    gFigure.valid = false;
    gFigure.lastDrawn.reset();
}
