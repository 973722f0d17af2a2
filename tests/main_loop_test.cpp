// The main loop run headless: typed-ahead keys, auto zoom, contact and exit steps, Earth ejecta, the random sequence, and the integration, outgassing and ejecta steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "main/earth_disc_cache.h"
#include "main/procedures.h"
#include "main/scene_drawing.h"
#include "state/state.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

// The generator state right after the first seeding of a run, worked by hand:
// the seed 32.0 is 0x4040000000000000, whose upper halves fold to 0x4040 for
// bits 8 to 23; the low 8 bits of the start state 0x50000 are 0.
constexpr uint32_t kSeededState = 0x404000;

// Earth surface columns (of those the set-up builds) whose surface particle has left its place.
int LaunchedColumns() {
    int count = 0;
    for (int k = 1; k <= 7000; ++k) {
        if (Sim.EarthPartX[k][1] != Sim.CentralX + k) ++count;
    }
    return count;
}

void ClearGrid() {
    for (int i = 0; i <= kGridLast; ++i) {
        for (int j = 0; j <= kGridLast; ++j) Sim.ParticleState[i][j] = 0;
    }
}

// --- Keys typed while a scene is being set up --------------------------------

TEST(MainLoop, SceneKeyTypedDuringSetUpIsDispatchedByTheFirstPass) {
    // F3 waits in the queue through the set-up of the crossing scene; the
    // first pass runs, then switches to the overtaking scene, which runs two.
    ExpectNoErrorBox(RunScene(kCrossing, {"F3"}, 3));
    EXPECT_EQ(Sim.Scenario, kOvertaking);
    EXPECT_EQ(Sim.StepCount, 2);
}

TEST(MainLoop, OtherKeysTypedDuringSetUpLeaveTheSceneRunning) {
    RunScene(kCrossing, {"x"}, 4);
    EXPECT_EQ(Sim.Scenario, kCrossing);
    EXPECT_EQ(Sim.StepCount, 4);
    EXPECT_EQ(Sim.KeyPress, "");

    // A view key held through a restart: the scene goes on with the key's
    // effect. Up moves the window down 5 % of its 18,000 km height; the key
    // presents a frame of its own, so four frames are three passes.
    RunScene(kCrossing, {"Up"}, 4);
    EXPECT_EQ(Sim.Scenario, kCrossing);
    EXPECT_EQ(Sim.StepCount, 3);
    EXPECT_EQ(Sim.WindowX1, -4000);
    EXPECT_EQ(Sim.WindowY1, -8900);
    EXPECT_EQ(Sim.WindowX2, 28000);
    EXPECT_EQ(Sim.WindowY2, 9100);
}

// --- Auto zoom ---------------------------------------------------------------

TEST(ApplyZoomStep, MovesTheEdgesThenOnlyTheLeftEdgeBackTo16By9) {
    struct Case {
        float phase;
        float start[4];
        float expected[4];
    };
    const Case cases[] = {
        // Zoom in from the start window: the left edge goes right to -2979, then back to -2985.
        {1, {-3000, -10000, 35000, 11375}, {-2985, -9983, 34979, 11369}},
        // Zoom out: 38020 / 21387 is below 1.778 at once; 38027 is the first width above it.
        {2, {-3000, -10000, 35000, 11375}, {-3017, -10008, 35010, 11379}},
        {3, {-3000, -10000, 35000, 11375}, {-3020, -10010, 35015, 11382}},
    };
    AfterStartUp([&] {
        for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        Sim.WindowX1 = c.start[0];
        Sim.WindowY1 = c.start[1];
        Sim.WindowX2 = c.start[2];
        Sim.WindowY2 = c.start[3];
        float phase = c.phase;
        ApplyZoomStep(phase);
        EXPECT_EQ(Sim.WindowX1, c.expected[0]);
        EXPECT_EQ(Sim.WindowY1, c.expected[1]);
        EXPECT_EQ(Sim.WindowX2, c.expected[2]);
        EXPECT_EQ(Sim.WindowY2, c.expected[3]);
        const float h = Sim.WindowY2 - Sim.WindowY1;
        const float r = (Sim.WindowX2 - Sim.WindowX1) / h;
        EXPECT_GE(r, 1.778f);
        EXPECT_LT(r, 1.778f + 1 / h);
        }
    });
}

TEST(ApplyZoomStep, EndsWhenAStepCannotMoveTheEdgeOrTheRatioIsNoNumber) {
    AfterStartUp([] {
    // The Jupiter window: 1 km is far below the spacing of 32-bit values there.
    Sim.WindowX1 = -1.44e9f;
    Sim.WindowY1 = -8.1e8f;
    Sim.WindowX2 = 1.44e9f;
    Sim.WindowY2 = 8.1e8f;
    for (float phase : {1.0f, 2.0f, 3.0f}) ApplyZoomStep(phase);
    EXPECT_EQ(Sim.WindowX1, -1.44e9f);
    EXPECT_EQ(Sim.WindowX2, 1.44e9f);

    // A window that the zoom step leaves with no height.
    Sim.WindowX1 = 0;
    Sim.WindowY1 = 0;
    Sim.WindowX2 = 100;
    Sim.WindowY2 = 23;
    float phase = 1;
    ApplyZoomStep(phase);
    EXPECT_EQ(Sim.WindowX1, 19);
    EXPECT_EQ(Sim.WindowY1, 17);
    EXPECT_EQ(Sim.WindowX2, 79);
    EXPECT_EQ(Sim.WindowY2, 17);
    });
}

TEST(MainLoop, AutoZoomInAJupiterWindowLetsThePassesGoOn) {
    ExpectNoErrorBox(RunScene(kJupiterYear, {}, 5, {.afterSetUp = [] { Sim.AutoZoom = 1; }}));
    EXPECT_EQ(Sim.StepCount, 5);
    EXPECT_EQ(Sim.WindowX1, -1.44e9f);
    EXPECT_EQ(Sim.WindowY2, 8.1e8f);
}

TEST(MainLoop, AutoZoomOfTheOvertakingSceneStartsAfterStep300) {
    RunScene(kOvertaking, {}, 301, {.afterSetUp = [] { Sim.AutoZoom = 1; }});
    EXPECT_EQ(Sim.WindowX1, -2985);
    EXPECT_EQ(Sim.WindowY1, -9983);
    EXPECT_EQ(Sim.WindowX2, 34979);
    EXPECT_EQ(Sim.WindowY2, 11369);
}

// --- A full passage ----------------------------------------------------------

// The contact and exit steps of the nucleus's track under the Earth's pull
// alone, integrated here in 64 bits from the scene's start: each pass first
// measures where the pass before left the nucleus, then moves it one second.
std::pair<int, int> ContactAndExitOfPlainTrack(const std::string& scene) {
    double x = 0, y = 0, vx = 0, vy = 0, cometRadius = 0;
    WithScene(scene, [&] {
        x = Sim.ParticleX[150][150];
        y = Sim.ParticleY[150][150];
        vx = Sim.ParticleVX[150][150];
        vy = Sim.ParticleVY[150][150];
        cometRadius = Sim.CometRadius;
    });
    constexpr double kEarthX = 5500, kEarthY = -2000, kEarthRadius = 6371, kEarthGM = 6.67408e-11 * 5.972e24;
    int contact = 0;
    for (int step = 1; step <= 2000; ++step) {
        const double d = std::hypot(x - kEarthX, y - kEarthY);
        if (contact == 0 && d - cometRadius < kEarthRadius) contact = step;
        if (contact > 0 && d - cometRadius > kEarthRadius) return {contact, step};
        const double perKm = kEarthGM / (d * d) / 1e9 / d;
        vx += (kEarthX - x) * perKm;
        vy += (kEarthY - y) * perKm;
        x += vx;
        y += vy;
    }
    return {contact, 0};
}

// The nucleus of these scenes stays outside the Earth, so its track is plain
// gravity and its contact and exit steps are those of a separate integration
// of that track. A particle that meets the Earth while the comet passes drops
// to state 0.8 and stays idle; once the nucleus is clear, the rest of the disc
// is too, so no particle is thrown out and no Earth column is launched.
TEST(MainLoop, ContactExitAndEjectaOfAFullPassage) {
    struct Case {
        const std::string* scene;
        int passes;
        int contact, exit;
        // Recorded from the program, in which the GCC and clang-19 builds agree:
        // the idle particles and the generator state after the passes.
        int idle;
        uint32_t randomState;
    };
    const Case cases[] = {
        {&kHeadOn, 304, 227, 244, 1634, 4896120},
        {&kCrossing, 480, 391, 423, 2221, 16649698},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.scene);
        EXPECT_EQ(ContactAndExitOfPlainTrack(*c.scene), std::make_pair(c.contact, c.exit));
        ExpectNoErrorBox(RunScene(*c.scene, {}, static_cast<uint64_t>(c.passes)));
        EXPECT_EQ(Sim.ContactStep, c.contact);
        EXPECT_EQ(Sim.ExitStep, c.exit);
        EXPECT_EQ(LaunchedColumns(), 0);
        EXPECT_EQ(CountState(0.8), c.idle);
        EXPECT_EQ(random_state(), c.randomState);
    }
}

// A particle put inside the Earth while the nucleus is far away is thrown out
// at once: nine draws for its new velocity and nine to eleven per layer of the
// column above it, whose seven particles then move in the same pass.
TEST(MainLoop, AParticleInsideTheEarthAfterThePassageLaunchesItsColumnInTheSamePass) {
    RunScene(kHeadOn, {}, 1, {.afterSetUp = [] {
        Sim.ParticleState[1][1] = 1;
        Sim.ParticleX[1][1] = Sim.CentralX + 1000.25;
        Sim.ParticleY[1][1] = Sim.CentralY + 3000;
        Sim.ParticleVX[1][1] = 0;
        Sim.ParticleVY[1][1] = 0;
    }});
    EXPECT_FLOAT_EQ(Sim.ParticleState[1][1], 1.1f);
    EXPECT_EQ(LaunchedColumns(), 1);
    for (int l = 1; l <= 7; ++l) EXPECT_NE(Sim.EarthPartVX[1000][l], 0) << l;
    const long long particleCalls = 5025 + 1;  // a disc of radius 40, and this one
    bool matched = false;
    for (long long draws = 2 * particleCalls + 9 + 7 * 9; draws <= 2 * particleCalls + 9 + 7 * 11; ++draws) {
        matched = matched || random_state() == AdvanceGenerator(kSeededState, draws);
    }
    EXPECT_TRUE(matched);
}

TEST(MainLoop, BeforeContactEachPassDrawsTwoValuesPerParticle) {
    // 7845 particles in a disc of radius 50, all outside the Earth until step 868.
    RunScene(kOvertaking, {}, 300);
    EXPECT_EQ(Sim.ContactStep, 0);
    EXPECT_EQ(random_state(), AdvanceGenerator(kSeededState, 2LL * 7845 * 300));
}

// --- The kept Earth disc -----------------------------------------------------

TEST(SceneDrawing, EarthDiscPutBackFromTheCacheEqualsTheDrawnOne) {
    ExpectNoErrorBox(WithScene(kCrossing, [] {
        clear_screen();
        ForgetEarthDiscCache();
        DrawScene();
        const std::vector<Colour> drawn = ScreenPixels();
        const float shadeBlue = Sim.ShadeBlue, shadeRedGreen = Sim.ShadeRedGreen;
        EXPECT_EQ(Sim.LoopK, 6372);

        clear_screen();
        Sim.LoopK = 0;
        Sim.ShadeBlue = Sim.ShadeRedGreen = 0;
        DrawScene();
        EXPECT_EQ(ScreenPixels(), drawn);
        EXPECT_EQ(Sim.LoopK, 6372);
        EXPECT_EQ(Sim.ShadeBlue, shadeBlue);
        EXPECT_EQ(Sim.ShadeRedGreen, shadeRedGreen);
        // The clear of a pass puts it back.
        draw_line(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2, rgb_colour(255, 0, 0));
        ClearForScene();
        DrawScene();
        EXPECT_EQ(ScreenPixels(), drawn);
        EXPECT_TRUE(ClearWithKeptEarthDisc());

        // Another window needs another picture.
        Sim.WindowX1 += 1;
        set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
        EXPECT_FALSE(ClearWithKeptEarthDisc());
    }));
}

// A pass that puts the kept disc back leaves the disc loop's variables as
// running the loop would, whatever the radius: none of its turns, one, a
// limit between two turns, and radii where a step of 5 is no longer exact.
TEST(SceneDrawing, KeptEarthDiscLeavesTheLoopVariablesOfTheWholeLoop) {
    ExpectNoErrorBox(WithScene(kCrossing, [] {
        const double radii[] = {6.5,     7,       11.999,      12,        6371,       6371.5,
                                6373.9,  1e5 + 3, 16777183.5,  16777184,  16777200.25, 2e7 + 1};
        for (const double radius : radii) {
            SCOPED_TRACE(radius);
            Sim.CentralRadius = radius;
            float loopK = -1, shadeBlue = -1, shadeRedGreen = -1;
            const float last = static_cast<float>(radius);
            for (loopK = 7; loopK <= last; loopK = loopK + 5) {
                shadeBlue = static_cast<float>(255 - 100 * loopK / radius);
                shadeRedGreen = static_cast<float>(165 - 160 * loopK / radius);
            }
            clear_screen();
            CacheEarthDisc();
            ClearForScene();
            Sim.LoopK = Sim.ShadeBlue = Sim.ShadeRedGreen = -1;
            DrawScene();
            EXPECT_TRUE(ClearWithKeptEarthDisc());
            EXPECT_EQ(Sim.LoopK, loopK);
            EXPECT_EQ(Sim.ShadeBlue, shadeBlue);
            EXPECT_EQ(Sim.ShadeRedGreen, shadeRedGreen);
        }
    }));
}

TEST(SceneDrawing, KeptTiltFigureEqualsTheDrawnOneWithTheMoonAndTheTextAbout) {
    ExpectNoErrorBox(WithScene(kOvertaking, [] {
        struct View {
            float x1, y1, x2, y2, tilt;
        };
        // The usual view, one where the figure runs off the screen, and one wide
        // enough for the Moon, where the text lies over the figure.
        const View views[] = {{-3000, -10000, 35000, 11375, 17},
                              {3000, 1000, 12000, 6000, -23.4f},
                              {-600000, -220000, 500000, 400000, 40}};
        for (const View& v : views) {
            SCOPED_TRACE(v.x2);
            Sim.WindowX1 = v.x1, Sim.WindowY1 = v.y1, Sim.WindowX2 = v.x2, Sim.WindowY2 = v.y2;
            Sim.EarthTilt = v.tilt;
            set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
            ForgetEarthDiscCache();
            std::vector<Colour> drawn;
            for (int pass = 0; pass < 4; ++pass) {  // drawn, drawn and learnt, then kept twice
                ClearForScene();
                DrawScene();
                display_frame();
                if (pass == 0) drawn = ScreenPixels();
                EXPECT_EQ(ScreenPixels(), drawn) << pass;
                EXPECT_TRUE(HasText(presented_texts(), 100, 10, " Earth Tilt:" + single_to_string(v.tilt) + "        "));
            }
        }
    }));
}

// The kept figure comes back with the disc's clear only on passes that put it
// back: switching the figure off, or a new tilt, takes it away at once.
TEST(SceneDrawing, KeptTiltFigureLeavesWithTheLatitudeLinesOrANewTilt) {
    ExpectNoErrorBox(WithScene(kOvertaking, [] {
        struct Look {
            float tilt;
            int16_t latitudeLines;
        };
        const Look looks[] = {{17, 1}, {17, 0}, {-5, 1}};
        const auto pass = [](const Look& look) {
            Sim.EarthTilt = look.tilt;
            Sim.LatitudeLines = look.latitudeLines;
            ClearForScene();
            DrawScene();
            display_frame();
            return ScreenPixels();
        };
        std::vector<std::vector<Colour>> drawn;
        for (const Look& look : looks) {
            ForgetEarthDiscCache();
            drawn.push_back(pass(look));
        }
        ForgetEarthDiscCache();
        const int order[] = {0, 0, 0, 0, 1, 1, 0, 0, 0, 2, 2, 2, 2, 1, 0, 0, 0, 0};
        for (std::size_t n = 0; n < std::size(order); ++n) {
            EXPECT_EQ(pass(looks[order[n]]), drawn[static_cast<std::size_t>(order[n])]) << "pass " << n;
        }
    }));
}

// --- Direction line and contact bookkeeping ----------------------------------

TEST(SceneDrawing, DelayLineShiftsEveryPassAndTheLineStartsAtStep11) {
    ExpectNoErrorBox(WithScene(kOvertaking, [] {
        Sim.ParticleX[150][150] = 100;
        Sim.ParticleY[150][150] = 200;
        Sim.StepCount = 10;
        DirectionLineAndBookkeeping(500, Sim.CentralX, Sim.CentralY, Sim.CentralRadius);
        EXPECT_EQ(Sim.PathOldX, 170);  // the middle sample of the restart
        EXPECT_EQ(Sim.PathMidX, 180);
        EXPECT_EQ(Sim.PathNewX, 100);
        EXPECT_EQ(Sim.PathDX, 0);  // no line yet

        Sim.StepCount = 11;
        DirectionLineAndBookkeeping(500, Sim.CentralX, Sim.CentralY, Sim.CentralRadius);
        EXPECT_EQ(Sim.PathDX, 500 * (100 - 170));
        EXPECT_EQ(Sim.PathDY, 500 * (200 - 170));
    }));
}

TEST(SceneDrawing, ContactAndExitAreEachSetOnceAgainstTheBodyAndCometRadius) {
    ExpectNoErrorBox(WithScene(kOvertaking, [] {
        Sim.CometRadius = 50;
        auto at = [](double distance, int32_t step) {
            Sim.ParticleX[150][150] = Sim.CentralX + distance;
            Sim.ParticleY[150][150] = Sim.CentralY;
            Sim.StepCount = step;
            DirectionLineAndBookkeeping(500, Sim.CentralX, Sim.CentralY, Sim.CentralRadius);
        };
        at(6421, 5);  // the disc just touches: not yet inside
        EXPECT_EQ(Sim.ContactStep, 0);
        at(6420.5, 6);
        EXPECT_EQ(Sim.ContactStep, 6);
        at(6000, 7);
        at(6421, 8);  // exactly clear again is not yet beyond
        EXPECT_EQ(Sim.ExitStep, 0);
        at(6421.5, 9);
        EXPECT_EQ(Sim.ExitStep, 9);
        at(6000, 10);
        at(7000, 11);
        EXPECT_EQ(Sim.ContactStep, 6);
        EXPECT_EQ(Sim.ExitStep, 9);
        EXPECT_EQ(Sim.NucleusDist, 7000);
    }));
}

// --- The integration pass ----------------------------------------------------

TEST(IntegrateParticles, EvenStepsRunTheFirstIndexOutsideOddStepsTheSecond) {
    ExpectNoErrorBox(WithScene(kOvertaking, [] {
        ClearGrid();
        // Two particles on one spot: the one drawn last shows.
        struct Spot {
            int i, j;
            Colour colour;
        };
        for (auto [i, j, colour] : {Spot{1, 2, rgb_colour(255, 0, 0)}, Spot{2, 1, rgb_colour(0, 255, 0)}}) {
            Sim.ParticleState[i][j] = 1;
            Sim.ParticleX[i][j] = 20000;
            Sim.ParticleY[i][j] = 8000;
            Sim.ParticleVX[i][j] = 0;
            Sim.ParticleVY[i][j] = 0;
            Sim.ParticleColour[i][j] = colour;
        }
        const int px = static_cast<int>(std::nearbyint((20000.0 + 3000) * 1776 / 38000));
        const int py = static_cast<int>(std::nearbyint((11375.0 - 8000) * 999 / 21375));

        Sim.StepCount = 2;  // I outside: (1, 2) first, then (2, 1)
        IntegrateParticles();
        EXPECT_EQ(screen_pixel(px, py), rgb_colour(0, 255, 0));
        Sim.StepCount = 3;  // J outside: (2, 1) first, then (1, 2)
        IntegrateParticles();
        EXPECT_EQ(screen_pixel(px, py), rgb_colour(255, 0, 0));
        EXPECT_EQ(Sim.I, 301);
        EXPECT_EQ(Sim.J, 301);

        Sim.UniformColourName = "White";
        Sim.UniformColour = rgb_colour(255, 255, 255);
        IntegrateParticles();
        EXPECT_EQ(screen_pixel(px, py), rgb_colour(255, 255, 255));
    }));
}

// The pass plots each particle at its position rounded to 32 bits. An
// optimiser that packs the two roundings into one vector store can drop them
// (GCC's basic-block vectoriser does): far from the origin a 32-bit
// coordinate is tens of km off the 64-bit one, a different pixel here.
TEST(IntegrateParticles, PlotsEachParticleAtItsPositionRoundedTo32Bits) {
    ExpectNoErrorBox(WithScene(kOvertaking, [] {
        ClearGrid();
        const double x0 = 1.0e9 + 0.3, y0 = -1.0e9 - 0.7;  // 32-bit spacing here: 64 km
        Sim.ParticleState[10][10] = 1;
        Sim.ParticleX[10][10] = x0;
        Sim.ParticleY[10][10] = y0;
        Sim.ParticleVX[10][10] = 0.1234567;
        Sim.ParticleVY[10][10] = -0.7654321;
        const Colour colour = rgb_colour(255, 255, 255);
        Sim.ParticleColour[10][10] = colour;
        set_window_coordinates(x0 - 500, y0 - 281, x0 + 500, y0 + 281);
        Sim.StepCount = 2;
        clear_screen();
        IntegrateParticles();
        const std::vector<Colour> plotted = ScreenPixels();

        const double x = Sim.ParticleX[10][10], y = Sim.ParticleY[10][10];
        clear_screen();
        set_pixel(static_cast<float>(x), static_cast<float>(y), colour);
        const std::vector<Colour> rounded = ScreenPixels();
        clear_screen();
        set_pixel(x, y, colour);
        const std::vector<Colour> unrounded = ScreenPixels();

        ASSERT_NE(rounded, unrounded);  // the case tells the two apart
        EXPECT_EQ(plotted, rounded);
    }));
}

TEST(IntegrateParticles, MovesStatesFrom1To3Point5AndCutsFarParticles) {
    ExpectNoErrorBox(WithScene(kOvertaking, [] {
        ClearGrid();
        struct Cell {
            int i;
            double state, x;
            bool moves;
            double stateAfter;
        };
        const Cell cells[] = {
            {10, 0.8, 20000, false, 0.8}, {11, 1, 20000, true, 1}, {12, 3.5, 20000, true, 3.5},
            {13, 1.2, 2e10, true, 1.2},   // exactly 2e10 from the origin stays
            {14, 1.2, 2.0000001e10, true, 0},
        };
        for (const Cell& c : cells) {
            Sim.ParticleState[c.i][1] = c.state;
            Sim.ParticleX[c.i][1] = c.x;
            Sim.ParticleY[c.i][1] = 0;
            Sim.ParticleVX[c.i][1] = 3;
            Sim.ParticleVY[c.i][1] = 0;
        }
        Sim.TimeStep = 0;  // the far ones keep their distance exactly
        Sim.StepCount = 2;
        IntegrateParticles();
        for (const Cell& c : cells) {
            SCOPED_TRACE(c.i);
            EXPECT_EQ(Sim.ParticleState[c.i][1], c.stateAfter);
            EXPECT_EQ(Sim.ParticleX[c.i][1], c.x);
            if (!c.moves) {
                EXPECT_EQ(Sim.ParticleVX[c.i][1], 3);
            } else if (c.stateAfter != 0) {
                EXPECT_NE(Sim.ParticleVX[c.i][1], 3);  // the Earth pulled it
            } else {
                EXPECT_EQ(Sim.ParticleVX[c.i][1], 0);
            }
        }
    }));
}

// --- Outgassing, rings, ejecta -----------------------------------------------

TEST(Outgassing, EveryEmptyCellOfTheSquareDrawsItsPickAndEmittedOnesFourMore) {
    ExpectNoErrorBox(WithScene(kOrbit, [] {
        // Only the nucleus is alive; it lies at x < 100,000,000 km, so every
        // empty cell of the square 75..225 draws two picks.
        const double xn = Sim.ParticleX[150][150], yn = Sim.ParticleY[150][150];
        ASSERT_LT(xn, 1e8);
        Sim.StepCount = 399;
        uint32_t before = random_state();
        OutgassingRingsAndEjecta();
        EXPECT_EQ(random_state(), before);  // not a 400th step

        Sim.StepCount = 400;
        before = random_state();
        OutgassingRingsAndEjecta();
        long long emitted = 0;
        for (int i = 1; i <= 300; ++i) {
            for (int j = 1; j <= 300; ++j) {
                if (i == 150 && j == 150) continue;
                if (Sim.ParticleState[i][j] == 0) continue;
                ++emitted;
                EXPECT_TRUE(i >= 75 && i <= 225 && j >= 75 && j <= 225);
                EXPECT_EQ(Sim.ParticleState[i][j], 1.2);
                EXPECT_EQ(Sim.ParticleColour[i][j], rgb_colour(255, 255, 0));
                EXPECT_EQ(Sim.ParticleX[i][j], xn);
                EXPECT_EQ(Sim.ParticleY[i][j], yn);
                EXPECT_LT(std::fabs(Sim.ParticleVX[i][j] - Sim.ParticleVX[150][150]), 72.5);
                EXPECT_LT(std::fabs(Sim.ParticleVY[i][j] - Sim.ParticleVY[150][150]), 72.5);
            }
        }
        EXPECT_GT(emitted, 0);
        EXPECT_EQ(random_state(), AdvanceGenerator(before, 2LL * (151 * 151 - 1) + 4 * emitted));
        EXPECT_EQ(Sim.I, 226);
        EXPECT_EQ(Sim.J, 226);
    }));
}

// Which cells come to life and with what kick follows from the draws of
// each eligible cell in the loops' order: a copy of the generator, taken
// through the same draws, predicts the first emitted cells and their velocities.
TEST(Outgassing, EmittedCellsTakeTheirPickAndKickFromTheDrawsInOrder) {
    ExpectNoErrorBox(WithScene(kOrbit, [] {
        const double vxn = Sim.ParticleVX[150][150], vyn = Sim.ParticleVY[150][150];
        ASSERT_LT(Sim.ParticleX[150][150], 1e8);  // so each cell draws two picks
        constexpr uint32_t kState = 0x2F1C05;
        set_random_state(kState);
        Sim.StepCount = 400;
        OutgassingRingsAndEjecta();

        GeneratorCopy r{kState};
        int emitted = 0;
        for (int i = 75; i <= 225 && emitted < 3; ++i) {
            for (int j = 75; j <= 225 && emitted < 3; ++j) {
                if (i == 150 && j == 150) continue;  // the nucleus; every other cell is empty
                r.Next();                               // the pick of 0..1799, replaced:
                const float pick = std::floor(300 * r.Next());
                if (i != pick && j != pick) {
                    EXPECT_EQ(Sim.ParticleState[i][j], 0) << i << ", " << j;
                    continue;
                }
                const double cx = r.Next(), sx = r.Next(), cy = r.Next(), sy = r.Next();
                EXPECT_EQ(Sim.ParticleVX[i][j], vxn + (cx - 0.5) * 145 * sx) << i << ", " << j;
                EXPECT_EQ(Sim.ParticleVY[i][j], vyn + (cy - 0.5) * 145 * sy) << i << ", " << j;
                ++emitted;
            }
        }
        EXPECT_EQ(emitted, 3);
    }));
}

TEST(RangeRings, JupiterRingsShrinkDuringAnEncounterAndAfterTheBreakUp) {
    struct Case {
        const char* earthNear;
        const char* breakup;
        float radius;
    };
    const Case cases[] = {
        {"No", "No", 1000000}, {"Yes", "No", 769230.75f}, {"No", "Done", 769230.75f}, {"Yes", "Done", 591715.94f}};
    ExpectNoErrorBox(WithScene(kJupiterYear, [&] {
        for (const Case& c : cases) {
            Sim.EarthNear = c.earthNear;
            Sim.JupiterBreakup = c.breakup;
            OutgassingRingsAndEjecta();
            EXPECT_EQ(Sim.RingRadius, c.radius) << c.earthNear << " " << c.breakup;
        }
    }));
}

TEST(EarthEjecta, ColumnsUpTo6300MoveAndColumn6301StaysWhereItIs) {
    ExpectNoErrorBox(WithScene(kOvertaking, [] {
        for (int k : {6300, 6301}) {
            Sim.EarthPartVX[k][1] = 2;
            Sim.EarthPartVY[k][1] = 1;
        }
        const double x6300 = Sim.EarthPartX[6300][1], x6301 = Sim.EarthPartX[6301][1];
        Sim.StepCount = 1;
        OutgassingRingsAndEjecta();
        EXPECT_GT(Sim.EarthPartX[6300][1], x6300 + 1.9);
        EXPECT_EQ(Sim.EarthPartX[6301][1], x6301);
        EXPECT_EQ(Sim.LoopK, 6301);
        EXPECT_EQ(Sim.LoopL, 0);
    }));
}

// One ejecta pass on a cleared screen, as pass `step`; the screen it leaves.
std::vector<Colour> EjectaPass(int32_t step) {
    Sim.StepCount = step;
    clear_screen();
    OutgassingRingsAndEjecta();
    EXPECT_EQ(Sim.LoopK, 6301);
    EXPECT_EQ(Sim.LoopL, 0);
    return ScreenPixels();
}

TEST(EarthEjecta, RestingParticlesArePutBackAsDrawnAndRedrawnOnceOneMoves) {
    ExpectNoErrorBox(WithScene(kOvertaking, [] {
        const std::vector<Colour> drawn = EjectaPass(1);
        EXPECT_EQ(EjectaPass(2), drawn);  // every particle still at rest: the kept picture

        Sim.EarthPartVX[3000][1] = 5;  // thrown up between two passes
        const double x = Sim.EarthPartX[3000][1];
        const std::vector<Colour> moved = EjectaPass(3);
        EXPECT_NE(moved, drawn);
        EXPECT_GT(Sim.EarthPartX[3000][1], x + 4);

        Sim.EarthPartVX[3000][1] = 0;  // and at rest again in its new place
        const std::vector<Colour> landed = EjectaPass(4);
        EXPECT_EQ(EjectaPass(5), landed);
        EXPECT_NE(landed, drawn);
    }));
}

// The rest test reads the velocities' bits: -0 rests like 0, and the smallest
// velocity there is, in the last column's last layer, moves.
TEST(EarthEjecta, NegativeZeroRestsAndTheSmallestVelocityInTheLastPlaceMoves) {
    ExpectNoErrorBox(WithScene(kOvertaking, [] {
        double& vx = Sim.EarthPartVX[6300][7];
        vx = -0.0;
        const std::vector<Colour> drawn = EjectaPass(1);
        EXPECT_EQ(EjectaPass(2), drawn);
        EXPECT_TRUE(std::signbit(vx) && vx == 0);  // at rest: no step was taken

        const double smallest = std::numeric_limits<double>::denorm_min();
        vx = smallest;
        EjectaPass(3);
        EXPECT_NE(vx, smallest);  // its step added the pull
    }));
}

}  // namespace

// --- Presented frames -----------------------------------------------------------

// Each pass clears the screen, mostly around the kept Earth disc, and draws a
// little; the keys step the screen size down and up (the presented screen
// freed), pause, open and close the image dialog, pan, and change scenes. The
// frames taken from the slots must be the screen read back whole after each
// present, however presenting hands the pixels over.
TEST(MainLoop, PresentedFramesAreTheScreenAsDrawnThroughKeysPauseAndDialog) {
    const std::pair<uint64_t, const char*> keys[] = {
        {2, "l"}, {5, "s"}, {8, "Space"}, {8, "Space"}, {10, "P"}, {10, "Esc"},
        {13, "Left"}, {15, "F1"}, {19, "F5"}, {24, "Right"},
    };
    const auto run = [&keys](bool settled) {
        HeadlessScript script;
        for (const auto& [frame, name] : keys) script.keys.push_back({frame, key_from_name(name).value()});
        script.end_after_frames = 28;
        std::vector<uint64_t> hashes = PresentedFrameHashes(
            script,
            [] {
                CreateState();
                StartUp();
                SceneRestartLoop(kHeadOn);
            },
            settled);
        ExpectNoErrorBox(script);
        return hashes;
    };
    const std::vector<uint64_t> taken = run(false);
    const std::vector<uint64_t> settled = run(true);
    ASSERT_EQ(taken.size(), settled.size());
    EXPECT_GE(taken.size(), 28u);
    for (size_t frame = 0; frame < taken.size(); ++frame)
        EXPECT_EQ(taken[frame], settled[frame]) << "frame " << frame + 1;
}
