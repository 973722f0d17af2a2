// Craters on the globe: the regional scenarios' crater records, drawn as rings after the display pass and turned with the Earth.
#include <algorithm>

#include "globe/globe_run.h"
#include "globe/views.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// The rings of one view: k from kFirst to kLast in steps of kStep, a black
// ring of radius k·R/10 + blackOffset and then a coloured one of k·R/10; or,
// for the views that show a crater edge-on, one coloured ring of `single`·R.
struct RingSet {
    int kFirst, kLast, kStep;
    double blackOffset;
    double single;  // when not 0: only the one ring
};

RingSet RingsOf(GlobeViewName view) {
    switch (view) {
        case GlobeViewName::Top:
        case GlobeViewName::Bottom: return {1, 20, 1, 1, 0};
        case GlobeViewName::Front: return {15, 20, 1, 1, 0};
        case GlobeViewName::LeftSide: return {1, 17, 4, 2, 0};
        case GlobeViewName::Back: return {0, 0, 1, 0, 3};
        case GlobeViewName::RightSide: return {0, 0, 1, 0, 2};
    }
    return {0, 0, 1, 0, 0};
}

// The colour of each comet's craters, by its column of the table.
Colour CraterColour(int comet) {
    switch (comet) {
        case 0: return rgb_colour(0, 255, 0);
        case 1: return rgb_colour(255, 0, 0);
        case 2: return rgb_colour(0, 0, 255);
        case 3: return rgb_colour(255, 255, 255);
        case 4: return rgb_colour(255, 255, 0);
        default: return rgb_colour(0, 0, 0);
    }
}

void DrawCraterRings(const RingSet& rings, const ViewPoint& centre, double radius, Colour colour) {
    if (rings.single != 0) {
        draw_circle(centre.u, centre.v, rings.single * radius, colour);
        return;
    }
    const Colour black = rgb_colour(0, 0, 0);
    for (int k = rings.kFirst; k <= rings.kLast; k += rings.kStep) {
        draw_circle(centre.u, centre.v, k * radius / 10 + rings.blackOffset, black);
        draw_circle(centre.u, centre.v, k * radius / 10, colour);
    }
}

}  // namespace

// Runs once in every frame after the impact whose display pass ran to its
// end, so the craters lie over the landing marks. Every record 1 to
// `CraterCount` of every comet column is turned with the Earth after it has
// been drawn, unwritten ones included. A record of radius 0 is one no comet
// wrote (its centre is the Earth's centre): it draws nothing.
void DrawCraters(GlobeRun& run) {
    if (!run.ImpactReached) return;
    // The set-up caps the count; the table has no room beyond it either way.
    const int count = std::min<int>(Sim.CraterCount, kCraterRecordsLast);
    const RingSet rings = RingsOf(run.GlobeView);
    const bool turning = Sim.EarthRotation == "Yes";
    const EarthTurn turn = EarthTurnBy(Sim.RotationStep);
    for (int r = 1; r <= count; ++r) {
        for (int n = 0; n <= kCraterCometsLast; ++n) {
            double& x = Sim.CraterX[r][n];
            double& y = Sim.CraterY[r][n];
            const double z = Sim.CraterZ[r][n];
            const double radius = Sim.CraterRadius[r][n];
            if (radius != 0 && CraterShown(run.GlobeView, x, y, z)) {
                DrawCraterRings(rings, ProjectToView(run.GlobeView, x, y, z), radius, CraterColour(n));
            }
            if (turning) TurnWithEarth(turn, x, y);
        }
    }
}
