// The globe's six views: where a point of the Earth-centred frame lands on the screen, which side of the Earth each view shows, and the Earth's turn.
#pragma once

#include <cstdint>
#include <string_view>

// The view directions, each an orthographic projection along one world axis,
// seen from the side named.
enum class GlobeViewName : uint8_t { Top, Bottom, Back, Front, LeftSide, RightSide };

// "Top", "Bottom", "Back", "Front", "LeftSide" or "RightSide".
std::string_view GlobeViewText(GlobeViewName view);

// World-window coordinates: u to the right, v upwards.
struct ViewPoint {
    double u, v;
};

// Top (x, y), Bottom (−x, y), Back (y, z), Front (−y, z), LeftSide (x, z), RightSide (−x, z).
inline ViewPoint ProjectToView(GlobeViewName view, double x, double y, double z) {
    switch (view) {
        case GlobeViewName::Top: return {x, y};
        case GlobeViewName::Bottom: return {-x, y};
        case GlobeViewName::Back: return {y, z};
        case GlobeViewName::Front: return {-y, z};
        case GlobeViewName::LeftSide: return {x, z};
        case GlobeViewName::RightSide: return {-x, z};
    }
    return {x, y};
}

// Each kind of element has its own test of whether a view shows it. They
// differ on purpose: strict or inclusive at the dividing plane, and whether a
// point outside the Earth's disc is shown from behind.

// An outline point starts a segment: strictly on the viewer's side in Top,
// Bottom, Back and Front, the plane included in LeftSide and RightSide.
bool OutlinePointShown(GlobeViewName view, double x, double y, double z);

// Bodies, flying debris and fires: on the viewer's side, the plane included,
// or outside the Earth's disc as the view shows it (worked in 64 bits).
bool BodyShown(GlobeViewName view, double x, double y, double z, double earthRadius);

// A landing mark, tested on its landing point: on the viewer's side, the plane included.
inline bool LandingMarkShown(GlobeViewName view, double x, double y, double z) {
    switch (view) {
        case GlobeViewName::Top: return z >= 0;
        case GlobeViewName::Bottom: return z <= 0;
        case GlobeViewName::Back: return x >= 0;
        case GlobeViewName::Front: return x <= 0;
        case GlobeViewName::LeftSide: return y <= 0;
        case GlobeViewName::RightSide: return y >= 0;
    }
    return false;
}

// A crater: strictly on the viewer's side in Top, Bottom, Back and Front,
// the plane included in LeftSide and RightSide.
bool CraterShown(GlobeViewName view, double x, double y, double z);

// The Earth's turn about the polar axis by one step, anticlockwise seen from +z.
struct EarthTurn {
    double cosTheta, sinTheta;
};
EarthTurn EarthTurnBy(double theta);
// Both new coordinates from the old ones, in 64 bits; z does not change.
inline void TurnWithEarth(const EarthTurn& turn, double& x, double& y) {
    const double oldX = x;
    const double oldY = y;
    x = oldX * turn.cosTheta - oldY * turn.sinTheta;
    y = oldX * turn.sinTheta + oldY * turn.cosTheta;
}
