// Fires on the globe: which debris burns, the red of its fire by altitude (rounded half to even), its spread, and the random numbers it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "tests/globe_test_support.h"

namespace {

struct Fire {
    bool drawn = false;        // took its 60 random numbers
    std::set<Colour> colours;  // of the pixels it drew
    float fireSize = 0;
    float speed = 0;           // `Speed` after the step
    double farthest = 0;       // km from the particle to the farthest pixel drawn, in either direction
};

// The fire step of particle (1, 1) at `altitude` km above the surface on the
// −x axis (facing the Front view, drawn at (0, 0)), moving at `speed` km/s,
// in a window 200 km wide around it.
Fire FireOf(double altitude, double speed, float step, const char* showFires = "Yes",
            GlobeViewName view = GlobeViewName::Front, double side = -1) {
    Sim.CentralRadius = 6371;
    Sim.ShowFires = showFires;
    const double x = side * (6371 + altitude);
    PlaceDebris(1, 1, x, 0, 0, 0, speed, 0);
    GlobeRun run;
    run.GlobeView = view;
    run.GlobeStep = step;
    run.Speed = -1;  // what an earlier particle left
    run.Dist = static_cast<float>(std::fabs(x));
    SetWindow(-100, -56.25, 100, 56.25);
    Fire fire;
    const uint32_t before = random_state();
    const std::vector<Colour> screen = ScreenWith([&] { DrawFire(run, 1, 1); });
    const uint32_t after = random_state();
    EXPECT_TRUE(after == before || after == AdvanceGenerator(before, 60));
    fire.drawn = after != before;
    const int width = image_width(screen_image());
    for (size_t n = 0; n < screen.size(); ++n) {
        if (screen[n] == rgb_colour(0, 0, 0)) continue;
        fire.colours.insert(screen[n]);
        const double px = static_cast<double>(n % width), py = static_cast<double>(n / width);
        const double kmPerPixel = 200.0 / (width - 1);
        fire.farthest = std::max({fire.farthest, std::fabs(px - (width - 1) / 2.0) * kmPerPixel,
                                  std::fabs(py - (image_height(screen_image()) - 1) / 2.0) * kmPerPixel});
    }
    fire.fireSize = run.FireSize;
    fire.speed = run.Speed;
    return fire;
}

TEST(GlobeFires, FastDebrisLowDownBurnsRedderTowardsTheGround) {
    AfterStartUp([] {
        // red = FireSize × 4 + 50 = 250 less the altitude, rounded half to
        // even; held at 255 below 5 km under the surface.
        const struct {
            double altitude;
            float fireSize;
            int red;
        } cases[] = {
            {190, 2.5f, 60},       // the ceiling
            {100, 25, 150},
            {101.5, 24.625f, 148}, // 148.5: to the even 148
            {102.5, 24.375f, 148}, // 147.5: to the even 148
            {0, 50, 250},          // the surface
            {-3, 50.75f, 253},     // landed a little below it
            {-10, 52.5f, 255},
        };
        for (const auto& c : cases) {
            const Fire fire = FireOf(c.altitude, 7, 71);
            EXPECT_TRUE(fire.drawn) << c.altitude;
            EXPECT_EQ(fire.fireSize, c.fireSize) << c.altitude;
            EXPECT_EQ(fire.colours, std::set<Colour>{rgb_colour(c.red, 50, 0)}) << c.altitude;
            EXPECT_EQ(fire.speed, 7);
        }
        // Every line ends within the square of side FireSize around the
        // particle: at the surface 25 km each way, a pixel's width aside.
        EXPECT_LE(FireOf(0, 9, 100).farthest, 25 + 200.0 / 1776);
        EXPECT_GT(FireOf(0, 9, 100).farthest, 20);
    });
}

TEST(GlobeFires, NoFireTakesNoRandomNumbers) {
    AfterStartUp([] {
        const struct {
            double altitude, speed;
            float step;
            const char* showFires;
            double side;  // −1: facing the Front view; +1: behind the Earth
            bool burns;
        } cases[] = {
            {50, 7, 71, "No", -1, false},     // fires switched off
            {50, 7, 70, "Yes", -1, false},    // too early
            {50, 6, 71, "Yes", -1, false},    // exactly 6 km/s
            {50, 6.01, 71, "Yes", -1, true},
            {190.5, 7, 71, "Yes", -1, false}, // above the ceiling
            {50, 9, 71, "Yes", 1, false},     // behind the Earth, inside its disc
        };
        for (const auto& c : cases) {
            const Fire fire = FireOf(c.altitude, c.speed, c.step, c.showFires, GlobeViewName::Front, c.side);
            EXPECT_EQ(fire.drawn, c.burns) << c.altitude << ' ' << c.speed << ' ' << c.step << ' ' << c.showFires;
            EXPECT_EQ(fire.colours.empty(), !c.burns);
        }
        // A fire not considered leaves `Speed` as it was; one hidden by the
        // view has taken its speed already.
        EXPECT_EQ(FireOf(50, 7, 70).speed, -1);
        EXPECT_EQ(FireOf(50, 9, 71, "Yes", GlobeViewName::Front, 1).speed, 9);
        // From behind, the same particle burns.
        EXPECT_TRUE(FireOf(50, 9, 71, "Yes", GlobeViewName::Back, 1).drawn);
    });
}

}  // namespace
