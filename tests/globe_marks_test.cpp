// Landing marks and craters on the globe: the mark's line, crater chain and dot by view, mode and window; its speed, size and angle labels and where they stand; the crater rings of each view and their turn with the Earth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/globe_test_support.h"

namespace {

const Colour kOwn = 0xFF123456u;  // a particle's own colour

// A particle landed at P after being at Q two steps before.
void PlaceLanded(int i, int j, double px, double py, double pz, double qx, double qy, double qz, double size,
                 Colour colour = kOwn) {
    PlaceDebris(i, j, px, py, pz, 0, 0, 0, size, colour);
    Sim.ParticleState[i][j] = 1;
    Sim.ParticlePrev2X[i][j] = qx;
    Sim.ParticlePrev2Y[i][j] = qy;
    Sim.ParticlePrev2Z[i][j] = qz;
}

// The landing-mark step of cell (i, j) in `view`, on a cleared screen.
std::vector<Colour> MarkDrawn(GlobeViewName view, int i = 1, int j = 1) {
    return ScreenWith([&] {
        display_frame();  // a cleared frame, so that only this mark's labels are presented
        GlobeRun run;
        run.GlobeView = view;
        run.ImpactReached = true;
        DisplayPass pass = StartDisplayPass();
        DrawLandingMark(run, pass, i, j);
        DrawPendingShapes(pass);
    });
}

std::vector<Colour> Nothing() {
    return ScreenWith([] {});
}

// The mark's line from (x1, y1) to (x2, y2), with the crater chain of scale r.
void ExpectedMark(double x1, double y1, double x2, double y2, double r, Colour colour, bool chain) {
    draw_line(x1, y1, x2, y2, colour);
    if (!chain) return;
    const double dx = x2 - x1, dy = y2 - y1;
    draw_circle(x1, y1, 2 * r, colour);
    draw_circle(x1 + 0.25 * dx, y1 + 0.25 * dy, 3 * r, colour);
    draw_circle(x1 + 0.5 * dx, y1 + 0.5 * dy, 3.3 * r, colour);
    draw_circle(x1 + 0.75 * dx, y1 + 0.75 * dy, 2.5 * r, colour);
    draw_circle(x2, y2, 1.8 * r, colour);
}

std::vector<DrawnText> LabelTexts() { return presented_texts(); }

TEST(LandingMarks, TheMarkReachesBackAlongTheLastTwoStepsByTheParticlesSize) {
    AfterStartUp([] {
        Sim.CraterMode = "Both";
        Sim.UniformColourName = "No";
        // 2000 km wide: neither the dot (above 8000) nor labels (below 500).
        SetWindow(-1000, -562.5, 1000, 562.5);
        // Front view (u, v) = (−y, z). Landed at (−6371, −100, 200); two
        // steps back at (−6400, −300, 500): u from 100 back to 300, v from 200 to 500.
        // 250 m reaches the whole way (scale 1), 10 m 0.04 of it.
        PlaceLanded(1, 1, -6371, -100, 200, -6400, -300, 500, 250);
        EXPECT_TRUE(MarkDrawn(GlobeViewName::Front) ==
                    ScreenWith([] { ExpectedMark(300, 500, 100, 200, 1, kOwn, true); }));
        PlaceLanded(1, 1, -6371, -100, 200, -6400, -300, 500, 10);
        EXPECT_TRUE(MarkDrawn(GlobeViewName::Front) ==
                    ScreenWith([] { ExpectedMark(108, 212, 100, 200, 0.04, kOwn, true); }));
        EXPECT_EQ(Sim.MarkColour, kOwn);
        // The same landing from the Top view, (u, v) = (x, y): drawn when z ≥ 0.
        PlaceLanded(1, 1, -6371, -100, 0, -6400, -300, 0, 250);
        EXPECT_TRUE(MarkDrawn(GlobeViewName::Top) ==
                    ScreenWith([] { ExpectedMark(-6400, -300, -6371, -100, 1, kOwn, true); }));
    });
}

TEST(LandingMarks, OnlyLandedParticlesOnTheViewersSideAreMarked) {
    AfterStartUp([] {
        Sim.CraterMode = "Both";
        Sim.UniformColourName = "No";
        SetWindow(-8000, -4500, 8000, 4500);
        const struct {
            double state, x, y, z;
            GlobeViewName view;
            bool marked;
        } cases[] = {
            {1, 100, 200, -5, GlobeViewName::Top, false},    // below the plane: hidden from +z
            {1, 100, 200, 0, GlobeViewName::Top, true},      // on the plane: in both views
            {1, 100, 200, 0, GlobeViewName::Bottom, true},
            {1, 100, 200, 5, GlobeViewName::Bottom, false},
            {1, 0, 200, 300, GlobeViewName::Back, true},
            {1, 0, 200, 300, GlobeViewName::Front, true},
            {1, 200, 0, 300, GlobeViewName::LeftSide, true},
            {1, 200, 0, 300, GlobeViewName::RightSide, true},
            {1, 200, 1, 300, GlobeViewName::LeftSide, false},
            {1.2, 100, 200, 0, GlobeViewName::Top, false},  // still flying
            {0.5, 100, 200, 0, GlobeViewName::Top, false},  // idle
        };
        for (const auto& c : cases) {
            PlaceLanded(1, 1, c.x, c.y, c.z, c.x - 300, c.y - 300, c.z - 300, 250);
            Sim.ParticleState[1][1] = c.state;
            EXPECT_EQ(MarkDrawn(c.view) != Nothing(), c.marked)
                << c.state << " at " << c.x << ' ' << c.y << ' ' << c.z << " in " << GlobeViewText(c.view);
        }
    });
}

TEST(LandingMarks, TheModeAndTheWindowWidthChooseTheParts) {
    AfterStartUp([] {
        Sim.UniformColourName = "No";
        // Landed at u = 100, v = 0 in the Front view, from 10 km further
        // along y and 10 km higher up: the start point (90, 0) of a 250 m particle.
        PlaceLanded(1, 1, -6371, -100, 0, -6381, -90, 0, 250);
        const struct {
            const char* mode;
            float halfWidth;  // km; the window is twice as wide
            bool chain, dot, labels;
        } cases[] = {
            {"No", 1000, false, false, false},
            {"Craters", 1000, true, false, false},
            {"Words", 1000, false, false, false},    // wider than 500 km: no labels
            {"Both", 1000, true, false, false},
            {"Both", 4000, true, false, false},      // exactly 8000 km: no dot yet
            {"Both", 4000.5, true, true, false},
            {"No", 4000.5, false, true, false},      // the dot depends on the width alone
            {"Both", 250, true, false, false},       // exactly 500 km: no labels yet
            {"Both", 249.5, true, false, true},
            {"Words", 249.5, false, false, true},
            {"Craters", 249.5, true, false, false},
            {"No", 249.5, false, false, false},
        };
        for (const auto& c : cases) {
            Sim.CraterMode = c.mode;
            SetWindow(-c.halfWidth, -c.halfWidth / 2, c.halfWidth, c.halfWidth / 2);
            const std::vector<Colour> drawn = MarkDrawn(GlobeViewName::Front);
            const bool labelled = !LabelTexts().empty();
            const std::vector<Colour> expected = ScreenWith([&] {
                if (c.dot) draw_circle(100, 0, 6, kOwn);
                ExpectedMark(90, 0, 100, 0, 1, kOwn, c.chain);
            });
            EXPECT_EQ(labelled, c.labels) << c.mode << ' ' << 2 * c.halfWidth;
            // A labelled mark has its texts and, in "Both", two more circles.
            if (!c.labels) {
                EXPECT_TRUE(drawn == expected) << c.mode << ' ' << 2 * c.halfWidth;
            }
        }
    });
}

// Cell (i, j) landed at u = 100, v = 0 in the Front view of a 400 x 300 km
// window around the centre, from Q; its labels as presented.
std::vector<DrawnText> LabelsOf(int i, int j, double qx, double qy, double qz, double size, Colour colour = kOwn) {
    PlaceLanded(i, j, -6371, -100, 0, qx, qy, qz, size, colour);
    MarkDrawn(GlobeViewName::Front, i, j);
    return LabelTexts();
}

std::string Degrees(const std::string& number) { return number + char_string(167); }

TEST(LandingMarks, LabelsGiveTheSpeedTheSizeAndTheAngleOfArrival) {
    AfterStartUp([] {
        Sim.CraterMode = "Words";
        Sim.UniformColourName = "No";
        SetWindow(-200, -150, 200, 150);
        // Speed = |P − Q| / 2 over the last two one-second steps, cut (not
        // rounded) to a tenth; below 1 km/s to a thousandth after a "0".
        // Angles by the impact-angle rule in single precision, worked apart
        // from the program with a short script that rounds each value the
        // rule stores to 32 bits, then cut to a tenth. An arrival along the
        // line from the centre (q at or below −1) and one that never moved
        // (no denominator) give 90; the landing point here lies 100 km off
        // the x axis, so arrivals along x come in just under 90.
        const struct {
            double qx, qy;
            const char* speed;
            const char* angle;
        } cases[] = {
            {-6371 - 24.74, -100, "12.3 km/s", " 90"},  // 12.37 km/s
            {-6373, -100, "1 km/s", " 90"},
            {-6372, -100, "0.5 km/s", " 90"},
            {-6371.5, -100, "0.25 km/s", " 89.4"},      // 89.458 degrees
            {-6371.0019, -100, "00 km/s", " 89.1"},     // 0.00095 km/s, 89.102 degrees
            {-6371, -100, "00 km/s", " 90"},            // never moved
            {-6381, -90, "7 km/s", " 44.2"},            // 7.071 km/s, 44.278 degrees
            {-6381, -82.68, "9.9 km/s", " 29.3"},       // 9.9998 km/s, 29.308 degrees
            {-6371, -120, "10 km/s", " 1"},             // from beside, a little higher: 1.079 degrees
            {-6371, -60, "20 km/s", "-.6"},             // from beside, a little lower: -0.540 degrees
        };
        for (const auto& c : cases) {
            const std::vector<DrawnText> texts = LabelsOf(1, 7, c.qx, c.qy, 0, 250);
            ASSERT_EQ(texts.size(), 2u) << c.speed;  // no size label outside the reference block
            EXPECT_EQ(texts[0].text, c.speed);
            EXPECT_EQ(texts[1].text, Degrees(c.angle)) << c.speed;
        }
        // Sizes in the 5 x 5 reference block only, cut to a tenth, without a
        // leading zero: 30 pixels below the speed.
        const struct {
            int i, j;
            double size;
            const char* label;  // "" for none
        } sizes[] = {{5, 5, 125, "125 m"}, {1, 5, 0.5, ".5 m"}, {2, 3, 1.55, "1.5 m"}, {5, 6, 125, ""}, {6, 5, 125, ""}};
        for (const auto& c : sizes) {
            const std::vector<DrawnText> texts = LabelsOf(c.i, c.j, -6381, -90, 0, c.size);
            const bool labelled = std::string(c.label) != "";
            ASSERT_EQ(texts.size(), labelled ? 3u : 2u) << c.i << ',' << c.j;
            if (labelled) {
                EXPECT_EQ(texts[1].text, c.label);
                EXPECT_EQ(texts[1].y, texts[0].y + 30);
                EXPECT_EQ(texts[1].x, texts[0].x);
            }
        }
    });
}

TEST(LandingMarks, LabelsStandWhereTheirPointsAreOnTheScreenOfAnySize) {
    AfterStartUp([] {
        Sim.CraterMode = "Both";
        Sim.UniformColourName = "No";
        SetWindow(-200, -150, 200, 150);
        // Start (90, 0) and landing point (100, 0) of the 400 x 300 km
        // window: 0.725 and 0.75 of the way across, halfway down. The angle
        // label keeps 15 pixels below the speed label.
        std::vector<DrawnText> texts = LabelsOf(1, 7, -6381, -90, 0, 250);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].x, 1288);  // 1777 × 0.725 = 1288.3
        EXPECT_EQ(texts[0].y, 500);
        EXPECT_EQ(texts[1].x, 1333);  // 1777 × 0.75 = 1332.75
        EXPECT_EQ(texts[1].y, 515);
        // The same marks on the smallest screen.
        set_screen(new_image(800, 450));
        texts = LabelsOf(1, 7, -6381, -90, 0, 250);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].x, 580);  // 800 × 0.725
        EXPECT_EQ(texts[0].y, 225);
        EXPECT_EQ(texts[1].x, 600);
        EXPECT_EQ(texts[1].y, 240);
        // A landing point beyond the window's left edge (u = −250, start at
        // −150): its angle label falls off the screen and is not shown, not
        // mirrored into it.
        PlaceLanded(1, 7, -6371, 250, 0, -6391, 150, 0, 250);
        MarkDrawn(GlobeViewName::Front, 1, 7);
        texts = LabelTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].x, 100);  // 800 × 50 / 400
        EXPECT_EQ(texts[0].text, "50.9 km/s");
    });
}

TEST(LandingMarks, OnlyAStartPointInsideTheWindowGetsLabels) {
    AfterStartUp([] {
        Sim.CraterMode = "Words";
        Sim.UniformColourName = "No";
        const struct {
            float x1, y1, x2, y2;  // the window, around the start point (90, 0)
            bool labelled;
        } cases[] = {
            {90, -150, 490, 150, false},   // on the left edge: outside
            {-310, -150, 90, 150, false},  // on the right edge: outside
            {-200, 0, 200, 300, true},     // on the bottom edge: inside
            {-200, -300, 200, 0, true},    // on the top edge: inside
        };
        for (const auto& c : cases) {
            SetWindow(c.x1, c.y1, c.x2, c.y2);
            // A labelled mark presents a frame of its own (on the bottom
            // edge its labels fall just below the screen).
            const uint64_t before = frames_presented();
            LabelsOf(1, 7, -6381, -90, 0, 250);
            EXPECT_EQ(frames_presented() - before, c.labelled ? 2u : 1u) << c.x1 << ' ' << c.y1;
        }
    });
}

TEST(LandingMarks, UniformColourMarksKeepTheirOwnColourInTheLabels) {
    AfterStartUp([] {
        Sim.CraterMode = "Both";
        SetWindow(-200, -150, 200, 150);
        Sim.UniformColourName = "White";
        Sim.UniformColour = rgb_colour(255, 255, 255);
        LabelsOf(1, 7, -6381, -90, 0, 250);
        EXPECT_EQ(Sim.MarkColour, rgb_colour(255, 255, 255));
        EXPECT_EQ(foreground_colour(), kOwn);  // left set after the labels
        EXPECT_EQ(background_colour(), rgb_colour(0, 0, 0));
        // Pure blue labels are lightened, on black.
        Sim.UniformColourName = "No";
        LabelsOf(1, 7, -6381, -90, 0, 250, rgb_colour(0, 0, 255));
        EXPECT_EQ(Sim.MarkColour, rgb_colour(0, 0, 255));
        EXPECT_EQ(foreground_colour(), rgb_colour(150, 150, 255));
    });
}

TEST(LandingMarks, EveryLabelledMarkPresentsAFrame) {
    AfterStartUp([] {
        Sim.CraterMode = "Both";
        SetWindow(-200, -150, 200, 150);
        for (int j = 1; j <= 3; ++j) PlaceLanded(1, j, -6371, -100, 0, -6381, -90, 0, 250);
        PlaceLanded(1, 4, -6371, -100, 0, -6381, -300, 0, 250);  // its start lies outside the window
        set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
        GlobeRun run;
        run.ImpactReached = true;
        DisplayPass pass = StartDisplayPass();
        const uint64_t before = frames_presented();
        for (int j = 1; j <= 4; ++j) DrawLandingMark(run, pass, 1, j);
        EXPECT_EQ(frames_presented() - before, 3u);
    });
}

// ---------------------------------------------------------------------------
// Craters
// ---------------------------------------------------------------------------

// One record, comet 1's (red), at (x, y, z) with radius r, in `view`.
std::vector<Colour> CraterDrawn(GlobeViewName view, double x, double y, double z, double r, int comet = 1) {
    Sim.CraterCount = 1;
    for (int n = 0; n <= kCraterCometsLast; ++n) Sim.CraterRadius[1][n] = 0;
    Sim.CraterX[1][comet] = x;
    Sim.CraterY[1][comet] = y;
    Sim.CraterZ[1][comet] = z;
    Sim.CraterRadius[1][comet] = r;
    return ScreenWith([&] {
        GlobeRun run;
        run.GlobeView = view;
        run.ImpactReached = true;
        DrawCraters(run);
    });
}

TEST(GlobeCraters, EachViewDrawsItsOwnRings) {
    AfterStartUp([] {
        Sim.EarthRotation = "No";
        SetWindow(-4000, -2250, 4000, 2250);
        const Colour red = rgb_colour(255, 0, 0), black = rgb_colour(0, 0, 0);
        // A crater of 40 km at (−3000, −2000, 1000): on the viewer's side in
        // Top, Front and LeftSide, hidden in Bottom, Back and RightSide.
        const double x = -3000, y = -2000, z = 1000, r = 40;
        const auto rings = [&](double u, double v, int first, int last, int step, double offset) {
            for (int k = first; k <= last; k += step) {
                draw_circle(u, v, k * r / 10 + offset, black);
                draw_circle(u, v, k * r / 10, red);
            }
        };
        EXPECT_TRUE(CraterDrawn(GlobeViewName::Top, x, y, z, r) == ScreenWith([&] { rings(x, y, 1, 20, 1, 1); }));
        EXPECT_TRUE(CraterDrawn(GlobeViewName::Front, x, y, z, r) == ScreenWith([&] { rings(-y, z, 15, 20, 1, 1); }));
        EXPECT_TRUE(CraterDrawn(GlobeViewName::LeftSide, x, y, z, r) == ScreenWith([&] { rings(x, z, 1, 17, 4, 2); }));
        for (const GlobeViewName hidden : {GlobeViewName::Bottom, GlobeViewName::Back, GlobeViewName::RightSide}) {
            EXPECT_TRUE(CraterDrawn(hidden, x, y, z, r) == Nothing()) << GlobeViewText(hidden);
        }
        // The mirrored place: one ring of 3 R from the back, of 2 R from the right.
        EXPECT_TRUE(CraterDrawn(GlobeViewName::Back, -x, -y, -z, r) ==
                    ScreenWith([&] { draw_circle(-y, -z, 3 * r, red); }));
        EXPECT_TRUE(CraterDrawn(GlobeViewName::RightSide, -x, -y, -z, r) ==
                    ScreenWith([&] { draw_circle(x, -z, 2 * r, red); }));
        // Comet 4's craters are yellow; on a dividing plane only LeftSide and
        // RightSide show them.
        EXPECT_TRUE(CraterDrawn(GlobeViewName::RightSide, x, 0, z, r, 4) ==
                    ScreenWith([&] { draw_circle(-x, z, 2 * r, rgb_colour(255, 255, 0)); }));
        EXPECT_TRUE(CraterDrawn(GlobeViewName::Top, x, y, 0, r, 4) == Nothing());
    });
}

TEST(GlobeCraters, UnwrittenRecordsDrawNothing) {
    AfterStartUp([] {
        SetWindow(-4000, -2250, 4000, 2250);
        // Every column of records 1 to 3 left at zero, as comet 5's always
        // are: no rings at the Earth's centre in the side views either.
        Sim.CraterCount = 3;
        for (const GlobeViewName view : {GlobeViewName::LeftSide, GlobeViewName::RightSide}) {
            const std::vector<Colour> drawn = ScreenWith([&] {
                GlobeRun run;
                run.GlobeView = view;
                run.ImpactReached = true;
                DrawCraters(run);
            });
            EXPECT_TRUE(drawn == Nothing()) << GlobeViewText(view);
        }
    });
}

TEST(GlobeCraters, CratersTurnWithTheEarthWhetherShownOrNot) {
    AfterStartUp([] {
        SetWindow(-8000, -4500, 8000, 4500);
        Sim.RotationStep = 6.283185308 / 86400;
        Sim.CraterCount = 2;
        Sim.CraterX[2][3] = 6371;  // on the plane z = 0: shown in neither Top nor Bottom
        Sim.CraterY[2][3] = 0;
        Sim.CraterRadius[2][3] = 20;
        GlobeRun run;
        run.GlobeView = GlobeViewName::Top;
        run.ImpactReached = true;
        Sim.EarthRotation = "No";
        DrawCraters(run);
        EXPECT_EQ(Sim.CraterX[2][3], 6371);
        Sim.EarthRotation = "Yes";
        // A quarter of a day: a quarter turn anticlockwise seen from +z.
        for (int frame = 0; frame < 21600; ++frame) DrawCraters(run);
        EXPECT_NEAR(Sim.CraterX[2][3], 0, 0.01);
        EXPECT_NEAR(Sim.CraterY[2][3], 6371, 0.01);
        EXPECT_EQ(Sim.CraterZ[2][3], 0);
        EXPECT_EQ(Sim.CraterRadius[2][3], 20);
        // Nothing happens before the impact.
        run.ImpactReached = false;
        const double y = Sim.CraterY[2][3];
        DrawCraters(run);
        EXPECT_EQ(Sim.CraterY[2][3], y);
    });
}

}  // namespace

namespace {

// Rows 1 to 3 of the grid: flying and landed particles over the Front half of
// the globe, in several colours, with the last two steps from 0 to 60 km long
// (marks of one pixel to a few at the entry window) and sizes from 0 to 400 m;
// a few sizes and positions that are no number.
void ScatterMarks() {
    unsigned seed = 2468;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= kGridCells; ++j) {
            const double lat = 1.5 * (next() - 0.5), lon = 3.14159 + 1.5 * (next() - 0.5);
            const double r = 6371 + (next() < 0.5 ? 0 : 300 * next());
            const double x = r * std::cos(lat) * std::cos(lon), y = r * std::cos(lat) * std::sin(lon);
            const double z = r * std::sin(lat);
            const double step = 60 * next() * next();
            const double size = next() < 0.05 ? 0 : 400 * next();
            const Colour colour = rgb_colour(40 * (j % 7), 255, 30 * (i + j % 3));
            PlaceLanded(i, j, x, y, z, x + step * (next() - 0.5), y + step * (next() - 0.5), z + step * (next() - 0.5),
                        size, colour);
            if (next() < 0.3) Sim.ParticleState[i][j] = 1.2;  // still flying
        }
    }
    Sim.ParticleSize[2][7] = std::nan("");
    Sim.ParticleX[3][9] = std::nan("");
    Sim.ParticlePrev2Y[3][11] = 1e38;
}

// The display pass's rows 1 to 3, with points and marks mapped here or
// handed over as their world shapes.
std::vector<Colour> RowsDrawn(GlobeViewName view, bool mapHere, Colour& markColour) {
    return ScreenWith([&] {
        GlobeRun run;
        run.GlobeView = view;
        run.ImpactReached = true;
        DisplayPass pass = StartDisplayPass();
        pass.mapHere = mapHere;
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= kGridCells; ++j) {
                DrawFlyingDebris(run, pass, i, j);
                DrawLandingMark(run, pass, i, j);
            }
            DrawPendingShapes(pass);
        }
        markColour = Sim.MarkColour;
    });
}

}  // namespace

TEST(LandingMarks, MarksAndPointsMappedHereSetTheShapesPixels) {
    AfterStartUp([] {
        Sim.CentralRadius = 6371;
        Sim.UniformColourName = "No";
        ScatterMarks();
        for (const char* mode : {"Both", "Craters", "Words", "None"}) {
            for (const MarkWindow& w : kMarkWindows) {
                for (const bool narrowPort : {false, true}) {
                    for (const GlobeViewName view : {GlobeViewName::Front, GlobeViewName::LeftSide}) {
                        SCOPED_TRACE(testing::Message() << mode << " " << w.x2 - w.x1 << " km, port " << narrowPort
                                                        << ", view " << static_cast<int>(view));
                        Sim.CraterMode = mode;
                        SetWindow(w.x1, w.y1, w.x2, w.y2);
                        if (narrowPort) set_view_port(300, 200, 1100, 700);
                        Colour hereColour = 0, shapesColour = 0;
                        const std::vector<Colour> here = RowsDrawn(view, true, hereColour);
                        const std::vector<Colour> shapes = RowsDrawn(view, false, shapesColour);
                        set_whole_screen_view_port();
                        EXPECT_TRUE(here == shapes);
                        EXPECT_EQ(hereColour, shapesColour);
                    }
                }
            }
        }
    });
}
