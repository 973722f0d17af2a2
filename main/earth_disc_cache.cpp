// A kept copy of the drawn Earth disc of the skip scenes, reused while nothing it depends on changes.
#include "main/earth_disc_cache.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "state/state.h"
#include "main/view_key.h"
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
    std::vector<Colour> pixels;
};
DiscCache gCache;

std::optional<DiscKey> CurrentKey() {
    const std::optional<ViewKey> view = CurrentViewKey();
    if (!view) return std::nullopt;
    return DiscKey{*view, background_colour(), Sim.CentralX, Sim.CentralY, Sim.CentralRadius};
}

// The pixel rectangle that holds the whole disc, with a margin for rounding,
// clipped to the view port. False when it is empty or cannot be worked out.
bool DiscBox(const DiscKey& key, PixelRect& box) {
    const ViewKey& k = key.view;
    const PixelRect& v = k.view;
    const double scaleX = (v.x2 - v.x1) / (static_cast<double>(k.windowX2) - k.windowX1);
    const double scaleY = (v.y2 - v.y1) / (static_cast<double>(k.windowY2) - k.windowY1);
    const double cx = v.x1 + (key.centreX - k.windowX1) * scaleX;
    const double cy = v.y1 + (k.windowY2 - key.centreY) * scaleY;
    const double rp = std::fabs(key.radius * scaleX);  // circles scale by x alone
    constexpr double kMargin = 3;
    const double x1 = std::max<double>(std::floor(cx - rp) - kMargin, v.x1);
    const double x2 = std::min<double>(std::ceil(cx + rp) + kMargin, v.x2);
    const double y1 = std::max<double>(std::floor(cy - rp) - kMargin, v.y1);
    const double y2 = std::min<double>(std::ceil(cy + rp) + kMargin, v.y2);
    if (!(x1 <= x2 && y1 <= y2)) return false;  // NaN lands here too
    box = {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2)};
    return true;
}

}  // namespace

bool PutCachedEarthDisc() {
    if (!gCache.valid) return false;
    const std::optional<DiscKey> key = CurrentKey();
    if (!key || !(*key == gCache.key)) return false;
    if (!gCache.empty) write_screen_rect(gCache.box, gCache.pixels);
    return true;
}

void CacheEarthDisc() {
    gCache.valid = false;
    const std::optional<DiscKey> key = CurrentKey();
    if (!key) return;
    const double finiteCheck = key->centreX + key->centreY + key->radius;
    if (!std::isfinite(finiteCheck)) return;
    gCache.key = *key;
    gCache.empty = !DiscBox(*key, gCache.box);
    if (!gCache.empty) read_screen_rect(gCache.box, gCache.pixels);
    gCache.valid = true;
}

void ForgetEarthDiscCache() { gCache.valid = false; }
