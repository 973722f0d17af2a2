// The globe views' names, visibility tests and the Earth's turn.
#include "globe/views.h"

#include <cmath>

#include "platform/platform.h"

// The empty string at the end is reached only for a value outside the six named views, for
// instance one cast from a stray byte.
std::string_view GlobeViewText(GlobeViewName view) {
    switch (view) {
        case GlobeViewName::Top: return "Top";
        case GlobeViewName::Bottom: return "Bottom";
        case GlobeViewName::Back: return "Back";
        case GlobeViewName::Front: return "Front";
        case GlobeViewName::LeftSide: return "LeftSide";
        case GlobeViewName::RightSide: return "RightSide";
    }
    return "";
}

// A point with y exactly 0 shows in both LeftSide and RightSide, while one with z exactly 0 shows
// in neither Top nor Bottom.
bool OutlinePointShown(GlobeViewName view, double x, double y, double z) {
    switch (view) {
        case GlobeViewName::Top: return z > 0;
        case GlobeViewName::Bottom: return z < 0;
        case GlobeViewName::Back: return x > 0;
        case GlobeViewName::Front: return x < 0;
        case GlobeViewName::LeftSide: return y <= 0;
        case GlobeViewName::RightSide: return y >= 0;
    }
    return false;
}

// Worked case: Top, point (3, 4, −1), radius 5: z is below 0, but sqrt(9 + 16) = 5 ≥ 5, so a point
// exactly on the disc's rim is shown.
bool BodyShown(GlobeViewName view, double x, double y, double z, double earthRadius) {
    switch (view) {
        case GlobeViewName::Top: return z >= 0 || std::sqrt(x * x + y * y) >= earthRadius;
        case GlobeViewName::Bottom: return z <= 0 || std::sqrt(x * x + y * y) >= earthRadius;
        case GlobeViewName::Back: return x >= 0 || std::sqrt(y * y + z * z) >= earthRadius;
        case GlobeViewName::Front: return x <= 0 || std::sqrt(y * y + z * z) >= earthRadius;
        case GlobeViewName::LeftSide: return y <= 0 || std::sqrt(x * x + z * z) >= earthRadius;
        case GlobeViewName::RightSide: return y >= 0 || std::sqrt(x * x + z * z) >= earthRadius;
    }
    return false;
}

// Craters face the viewer by the outline's rule.
bool CraterShown(GlobeViewName view, double x, double y, double z) { return OutlinePointShown(view, x, y, z); }

// The cosine and sine are worked out once per call, so a caller can turn every point of a frame
// with one pair.
EarthTurn EarthTurnBy(double theta) { return {cosine(theta), sine(theta)}; }
