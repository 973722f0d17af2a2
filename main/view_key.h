// What a world-coordinate drawing's pixels depend on besides its own data: the screen, the view port and the world window.
#pragma once

#include <cmath>
#include <optional>

#include "state/state.h"
#include "platform/platform.h"

struct ViewKey {
    int screenWidth, screenHeight;
    PixelRect view;
    float windowX1, windowY1, windowX2, windowY2;

    bool operator==(const ViewKey& o) const {
        return screenWidth == o.screenWidth && screenHeight == o.screenHeight && view.x1 == o.view.x1 &&
               view.y1 == o.view.y1 && view.x2 == o.view.x2 && view.y2 == o.view.y2 && windowX1 == o.windowX1 &&
               windowY1 == o.windowY1 && windowX2 == o.windowX2 && windowY2 == o.windowY2;
    }
};

// The view of this pass, whose world window the main loop has just set from
// `WindowX1` .. `WindowY2`; none when that window is one the platform refuses
// (the drawing then uses the window before, which the key cannot name).
inline std::optional<ViewKey> CurrentViewKey() {
    const double w = static_cast<double>(Sim.WindowX2) - Sim.WindowX1;
    const double h = static_cast<double>(Sim.WindowY2) - Sim.WindowY1;
    if (!std::isfinite(w) || !std::isfinite(h) || w == 0 || h == 0) return std::nullopt;
    const ImageHandle screen = screen_image();
    return ViewKey{image_width(screen), image_height(screen), view_port(),
                   Sim.WindowX1,        Sim.WindowY1,         Sim.WindowX2,
                   Sim.WindowY2};
}
