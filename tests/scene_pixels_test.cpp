// One presented frame of each scene family read pixel by pixel: the Earth disc's shading, the direction line's ends and a planet's rings, against figures worked out from the drawing rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "state/state.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

constexpr Colour kRed = 0xFFFF0000;

// The scenario table's start windows.
constexpr WorldWindow kOvertakingWindow{-3000, -10000, 35000, 11375};
constexpr WorldWindow kJupiterWindow{-1.44e9, -8.1e8, 1.44e9, 8.1e8};

struct WorldPoint {
    double x, y;
};

// Where the nucleus stands after `passes` passes of `scene` (a run is the
// same every time, so a shorter run shows an earlier pass of a longer one).
WorldPoint NucleusAfter(const std::string& scene, uint64_t passes) {
    RunScene(scene, {}, passes);
    return {Sim.ParticleX[150][150], Sim.ParticleY[150][150]};
}

// Checks that the line from `from` ends in a red pixel at `end`, and that
// nothing red lies one pixel beyond it along the line's main direction.
void ExpectLineEndsAt(const Frame& frame, const WorldWindow& w, WorldPoint from, WorldPoint end) {
    const PixelPoint p = PixelOf(w, end.x, end.y);
    const PixelPoint q = PixelOf(w, from.x, from.y);
    SCOPED_TRACE(testing::Message() << "end pixel " << p.x << ", " << p.y);
    EXPECT_EQ(FramePixel(frame, p.x, p.y), kRed);
    const int dx = p.x - q.x, dy = p.y - q.y;
    for (int side = -1; side <= 1; ++side) {
        const PixelPoint beyond = std::abs(dx) >= std::abs(dy) ? PixelPoint{p.x + (dx > 0 ? 1 : -1), p.y + side}
                                                               : PixelPoint{p.x + side, p.y + (dy > 0 ? 1 : -1)};
        EXPECT_NE(FramePixel(frame, beyond.x, beyond.y), kRed) << beyond.x << ", " << beyond.y;
    }
}

// ---------------------------------------------------------------------------
// Skip scenes
// ---------------------------------------------------------------------------

// The Earth is drawn as circles r = 7, 12, ... km about (5500, -2000),
// each in rgb(165 - 160 r / R, 165 - 160 r / R, 255 - 100 r / R), R = 6371.
// A pixel k rows straight below the centre pixel lies on a circle of about
// k pixels; allowing a pixel either way for the outline's rounding, its
// colour lies between the ramp's colours at radii (k - 1) and (k + 1)
// pixels. Below the centre nothing else is drawn over the disc.
TEST(SkipSceneFrame, EarthDiscShadesFromTheCentreToTheRimByTheRamp) {
    ExpectNoErrorBox(RunScene(kOvertaking, {}, 1));
    const Frame frame = NewestFrame();
    const double radius = 6371;
    const PixelPoint centre = PixelOf(kOvertakingWindow, 5500, -2000);
    ASSERT_EQ(centre.x, 397);  // 8500 km at 1776 / 38000 px per km
    ASSERT_EQ(centre.y, 625);

    // Halfway out and near the rim: about rgb(85, 85, 205) and rgb(10, 10, 158).
    for (const int k : {149, 288}) {
        SCOPED_TRACE(k);
        const double inner = (k - 1) / kOvertakingWindow.Scale(), outer = (k + 1) / kOvertakingWindow.Scale();
        const Colour c = FramePixel(frame, centre.x, centre.y + k);
        EXPECT_EQ(red_of(c), green_of(c));
        EXPECT_GE(red_of(c), std::nearbyint(165 - 160 * outer / radius));
        EXPECT_LE(red_of(c), std::nearbyint(165 - 160 * inner / radius));
        EXPECT_GE(blue_of(c), std::nearbyint(255 - 100 * outer / radius));
        EXPECT_LE(blue_of(c), std::nearbyint(255 - 100 * inner / radius));
    }
}

// From pass 11 on, the red line runs through the nucleus along its last three
// steps (one delay-line shift a pass), 500 times their length on each side.
TEST(SkipSceneFrame, DirectionLineReaches500TimesTheLastThreeStepsAhead) {
    constexpr uint64_t kPass = 20;
    // The pass draws before it moves the nucleus: it stands where pass 19 left it.
    const WorldPoint now = NucleusAfter(kOvertaking, kPass - 1);
    const WorldPoint before = NucleusAfter(kOvertaking, kPass - 4);
    ExpectNoErrorBox(RunScene(kOvertaking, {}, kPass));
    const Frame frame = NewestFrame();

    const float dx = static_cast<float>(500 * (now.x - before.x));
    const float dy = static_cast<float>(500 * (now.y - before.y));
    EXPECT_EQ(Sim.PathDX, dx);
    EXPECT_EQ(Sim.PathDY, dy);
    // The front end; the back one lies off the screen to the left.
    ExpectLineEndsAt(frame, kOvertakingWindow, now, {now.x + dx, now.y + dy});
}

// ---------------------------------------------------------------------------
// Jupiter scenes
// ---------------------------------------------------------------------------

// The planet motion draws the line against the Sun and shifts the delay line,
// then the scene drawing draws it once more and shifts again: two samples a
// pass. So the first line reaches 100 times the nucleus's move over the last
// two passes, the second, drawn over it, 100 times its last move.
TEST(JupiterSceneFrame, DirectionLinesReach100TimesTheLastTwoPassesAndTheLastPass) {
    constexpr uint64_t kPass = 20;
    const WorldPoint now = NucleusAfter(kJupiterYear, kPass - 1);
    const WorldPoint onePassBack = NucleusAfter(kJupiterYear, kPass - 2);
    const WorldPoint twoPassesBack = NucleusAfter(kJupiterYear, kPass - 3);
    // Without the predicted path: its second mark, 200 steps ahead, would sit on the front end.
    ExpectNoErrorBox(RunScene(kJupiterYear, {}, kPass, {.afterSetUp = [] { Sim.PathMode = 0; }}));
    const Frame frame = NewestFrame();

    // The second line's half-length is what the pass keeps.
    EXPECT_EQ(Sim.PathDX, static_cast<float>(100 * (now.x - onePassBack.x)));
    EXPECT_EQ(Sim.PathDY, static_cast<float>(100 * (now.y - onePassBack.y)));
    // The first, longer line shows both its ends.
    const float dx = static_cast<float>(100 * (now.x - twoPassesBack.x));
    const float dy = static_cast<float>(100 * (now.y - twoPassesBack.y));
    ExpectLineEndsAt(frame, kJupiterWindow, now, {now.x + dx, now.y + dy});
    ExpectLineEndsAt(frame, kJupiterWindow, now, {now.x - dx, now.y - dy});
}

// Mars is drawn as red circles of 2,500,000, 3,000,000 and 3,500,000 km. In a
// window 17,760,000 km wide, 10^-4 pixel per km, they are 250, 300 and 350
// pixels across the row and the column of its centre pixel.
TEST(JupiterSceneFrame, MarsRingsLie250300And350PixelsOutInATenThousandKmPerPixelWindow) {
    const WorldWindow window{219000000, -5000000, 236760000, 4990000};
    const RunHooks zoomOnMars{.afterSetUp = [&] {
        Sim.WindowX1 = static_cast<float>(window.x1);
        Sim.WindowY1 = static_cast<float>(window.y1);
        Sim.WindowX2 = static_cast<float>(window.x2);
        Sim.WindowY2 = static_cast<float>(window.y2);
        Sim.PathMode = 0;  // the predicted path's large circles could cross the rings here
    }};
    ExpectNoErrorBox(RunScene(kJupiterYear, {}, 1, zoomOnMars));
    const Frame frame = NewestFrame();
    // Where the planet step of the pass left Mars, which it drew there.
    const PixelPoint centre = PixelOf(window, Sim.MarsX, Sim.MarsY);
    ASSERT_EQ(centre.y, 583);  // 840,000 km down from y = 0 in its first step

    std::vector<int> right, up;
    for (int k = 1; k <= 400; ++k) {
        if (FramePixel(frame, centre.x + k, centre.y) == kRed) right.push_back(k);
        if (FramePixel(frame, centre.x, centre.y - k) == kRed) up.push_back(k);
    }
    EXPECT_EQ(right, (std::vector<int>{250, 300, 350}));
    EXPECT_EQ(up, (std::vector<int>{250, 300, 350}));
}

}  // namespace
