// The top and bottom status bars of each layout, the save indicator and the image series.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "main/procedures.h"
#include "state/state.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

// The general bottom bar as PresentedTexts spells it, "x y text", all on row 982. Each
// impact-scene layout in the table below expects these four texts after its top-bar texts, in this
// order.
const std::vector<std::string> kGeneralBottom = {
    "10 982 Space Bar: Pause   Stop Program: 'Esc'",
    "370 982 F1-F5: New Scenes   F6:Comet Radius   F7:Path   F8-F10:Tilt   F11:North America   F12:Auto Zoom",
    "1180 982 Cursor Keys: Zoom, View.   'S', 'L' Screen size",
    "1580 982  'P' Save Screen",
};
// The bottom bar of the orbit and impact-at-start scenes: the same texts at 10 and 1580, other key
// meanings at 370, and no screen-size keys at 1180.
const std::vector<std::string> kSwiftTuttleBottom = {
    "10 982 Space Bar: Pause   Stop Program: 'Esc'",
    "370 982 F1-F5: New Scenes   F6:Outgasing ON/OFf   F7:Path   F8-F12:Toggle Gravity of Planets on/off",
    "1180 982 Cursor Keys: Zoom, View.",
    "1580 982  'P' Save Screen",
};
// Three texts only: the Jupiter layout puts its key help at 370 and has nothing at 1180.
const std::vector<std::string> kJupiterBottom = {
    "10 982 Space Bar: Pause   Stop Program: 'Esc'",
    "370 982 Cursor Keys: Zoom, View     F1-F5, Ctrl Q-Y, A, S: New Scenes      F6:Comet Radius       F7:Path    ",
    "1580 982  'P' Save Screen",
};

// `a` is taken by value so each case can start from its own top-bar list; the result is `a`
// followed by `b`.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The texts of the presented frame as "x y text", in drawing order.
std::vector<std::string> PresentedTexts() {
    std::vector<std::string> out;
    // The x and y are part of each string, so comparing strings also checks positions.
    for (const DrawnText& t : presented_texts()) out.push_back(std::to_string(t.x) + ' ' + std::to_string(t.y) + ' ' + t.text);
    return out;
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

// The set-up of `scene` with the screen cleared too, as a pass has it when
// it reaches the status bars; then `body`.
HeadlessScript WithClearedScene(const std::string& scene, const std::function<void()>& body) {
    // The screen is cleared after the set-up so the texts read afterwards come from the status-bar
    // pass alone.
    return WithScene(scene, [&] {
        clear_screen();
        body();
    });
}

// One closing stretch of a pass at `step`, the nucleus moving at (vx, vy).
void BarsAt(int32_t step, double vx, double vy) {
    // Cell [150][150] is the particle whose velocity the speed and angle fields are checked
    // against in these tests.
    Sim.StepCount = step;
    Sim.ParticleVX[150][150] = vx;
    Sim.ParticleVY[150][150] = vy;
    // Cleared again on every call, so a second BarsAt in one scene is judged without the previous
    // pass's pixels.
    clear_screen();
    StatusBarsAndImageSeries();
}

std::vector<std::string> BarTexts(const std::string& scene, const std::function<void()>& setUp) {
    // The texts are copied inside the headless run, while its presented frame can still be read.
    std::vector<std::string> texts;
    WithClearedScene(scene, [&] {
        setUp();
        texts = PresentedTexts();
    });
    return texts;
}

// ---------------------------------------------------------------------------
// Layouts
// ---------------------------------------------------------------------------

TEST(StatusBars, EachLayoutWordForWordAtItsPositions) {
    struct Case {
        std::string scene;
        std::function<void()> setUp;
        std::vector<std::string> texts;
    };
    // Each case sets a step and a velocity and expects the whole bar. For example, Swift Tuttle at
    // step 10 moving (0, −42) shows speed 42 and angle 90, and Jupiter's TIME shows 1.2 at step
    // 1000 and 12 at step 10000.
    const Case cases[] = {
        {kOvertaking,
         [] {
             Sim.HeadingAngle = 12.5f;  // kept: 1234 is no multiple of 10
             BarsAt(1234, 8.5, 0);
         },
         Concat({"10 3 Simulation:   Overtaking Earth from behind at 10 km/s", "1360 3 Earth Tilt: 17        ",
                 "700 3 Comet Diameter:  100 Km", "940 3 Speed:  8.5 Km/s", "1140 3 Angle: 12.5", "1600 3 TIME:  1234"},
                kGeneralBottom)},
        {kSwiftAbove, [] { BarsAt(10, 0, -42); },
         Concat({"10 3 Simulation:   Swift Tuttle from above at 66.55 degrees after impact",
                 "1360 3 Earth Tilt:-23.4        ", "700 3 Comet Diameter:  100 Km", "940 3 Speed:  42 Km/s",
                 "1140 3 Angle: 90", "1600 3 TIME:  10"},
                kGeneralBottom)},
        {kDemo, [] { BarsAt(20, -5, 0); },
         Concat({"10 3 Simulation:   Demonstration of impact probabilities", "1360 3 Earth Tilt: 0        ",
                 "700 3 Comet Diameter:  50 Km", "940 3 Speed:  5 Km/s", "1600 3 TIME:  20"},
                kGeneralBottom)},
        {kOrbit,
         [] {
             // The same PointCount of 14999 shows as 14975 at step 91 and as 14950 at step 92 in
             // the next case, so the shown count is not PointCount itself.
             Sim.PointCount = 14999;
             Sim.HeadingAngle = 61.5f;
             BarsAt(91, 42137, 0);
         },
         Concat({"10 3 Swift Tuttle Orbit, Outgas along orbit", "390 3 Points displayed:  14975  ",
                 "650 3 Speed:  42.13 Km/s", "850 3 Angle: 61.5",
                 "1000 3 Gravity ON for: Earth  Mars  Jupiter  Saturn  Uranus Neptune", "1600 3 TIME:  0  Years"},
                kSwiftTuttleBottom)},
        {kImpactAtStart,
         [] {
             Sim.PointCount = 14999;
             Sim.HeadingAngle = 61.5f;
             BarsAt(92, -42137, 0);
         },
         Concat({"10 3 Swift Tuttle Impact at Start, Then Outgas", "390 3 Points displayed:  14950  ",
                 "650 3 Speed:  42.13 Km/s", "850 3 Angle: 61.5",
                 "1000 3 Gravity ON for: Earth  Mars  Jupiter  Saturn  Uranus Neptune", "1600 3 TIME:  1  Years"},
                kSwiftTuttleBottom)},
        {kImpactAtStart,
         [] {
             // With outgassing "No", the title loses ", Then Outgas", and a PointCount of 49 shows
             // 0 points.
             Sim.Outgassing = "No";
             Sim.PointCount = 49;
             BarsAt(10, 0, 0);
         },
         Concat({"10 3 Swift Tuttle Impact at Start", "390 3 Points displayed:  0  ", "650 3 Speed:  0 Km/s",
                 "850 3 Angle: 90", "1000 3 Gravity ON for: Earth  Mars  Jupiter  Saturn  Uranus Neptune",
                 "1600 3 TIME:  0  Years"},
                kSwiftTuttleBottom)},
        {kJupiterYear, [] { BarsAt(1000, 0, 12310); },
         Concat({"10 3 Simulation:   Impact Jupiter then Earth a year later", "700 3 Comet Diameter:  100 Km",
                 "950 3 Angle: 90", "1100 3 Speed:  12.31 Km/s", "1550 3 TIME:  1.2", "1670 3 Years"},
                kJupiterBottom)},
        {kJupiterYear, [] { BarsAt(10000, 0, 12310); },
         Concat({"10 3 Simulation:   Impact Jupiter then Earth a year later", "700 3 Comet Diameter:  100 Km",
                 "950 3 Angle: 90", "1100 3 Speed:  12.31 Km/s", "1550 3 TIME:  12", "1670 3 Years"},
                kJupiterBottom)},
    };
    // Whole-list equality checks the wording, positions, number and drawing order of the texts
    // together; a missing or extra text fails the case.
    for (const Case& c : cases) EXPECT_EQ(BarTexts(c.scene, c.setUp), c.texts) << c.scene;
}

TEST(StatusBars, GravityLineKeepsEachPlanetInItsColumns) {
    // Each planet keeps a fixed-width slot, filled by blanks when its gravity is off: Earth 7,
    // Mars 6, Jupiter 9, Saturn 8 and the outer pair 14. After the 16-character lead-in, the line
    // is always 60 characters wide.
    struct Case {
        bool earth, mars, jupiter, saturn, outer;
        std::string text;
    };
    const Case cases[] = {
        {false, false, false, false, false,
         "This Simulation is NOT calculatiing the Gravitational effects of planets       "},
        {false, true, false, false, true, "Gravity ON for: " + Blanks(7) + "Mars  " + Blanks(9) + Blanks(8) + "Uranus Neptune"},
        {true, false, true, false, false, "Gravity ON for: Earth  " + Blanks(6) + "Jupiter  " + Blanks(8) + Blanks(14)},
        {false, false, false, true, false, "Gravity ON for: " + Blanks(7 + 6 + 9) + "Saturn  " + Blanks(14)},
    };
    // Guards the first case's text, trailing blanks included, before any run compares against it.
    ASSERT_EQ(cases[0].text.size(), 79u);
    for (const Case& c : cases) {
        std::string shown;
        WithClearedScene(kOrbit, [&] {
            // The gravity switches are the strings "On" and "Off", not booleans.
            const auto onOff = [](bool on) { return on ? "On" : "Off"; };
            Sim.EarthGravity = onOff(c.earth);
            Sim.MarsGravity = onOff(c.mars);
            Sim.JupiterGravity = onOff(c.jupiter);
            Sim.SaturnGravity = onOff(c.saturn);
            Sim.OuterGravity = onOff(c.outer);
            // The orbit layout is used because only it draws the gravity line at (1000, 3).
            BarsAt(5, 0, 42137);
            shown = TextAt(1000, 3);
        });
        EXPECT_EQ(shown, c.text);
    }
}

// Speeds below 10 show as a four-character number and speeds from 10 up as six, for example " 3.1"
// and " 42.13". The orbit scene divides its velocity by 1000 first: 42137 shows 42.13 and 8500
// shows 8.5.
TEST(StatusBars, SpeedShowsFourCharactersUpToTenAndSixAbove) {
    struct Case {
        std::string scene;
        double vx;
        std::string text;
    };
    const Case cases[] = {
        {kOvertaking, 8.5, "Speed:  8.5 Km/s"},     {kOvertaking, 10, "Speed:  10 Km/s"},
        {kOvertaking, 10.5, "Speed:  10.5 Km/s"},   {kOvertaking, 42.13712, "Speed:  42.13 Km/s"},
        {kOvertaking, 3.14159, "Speed:  3.1 Km/s"}, {kOrbit, 42137, "Speed:  42.13 Km/s"},
        {kOrbit, 8500, "Speed:  8.5 Km/s"},
    };
    for (const Case& c : cases) {
        std::string shown;
        WithClearedScene(c.scene, [&] {
            BarsAt(3, c.vx, 0);
            // The speed field sits at 650 in the Swift Tuttle layout and at 940 in the impact
            // layout.
            shown = TextAt(c.scene == kOrbit ? 650 : 940, 3);
        });
        EXPECT_EQ(shown, c.text) << c.scene << ", " << c.vx;
    }
}

// The angle is recomputed from the nucleus velocity only on steps that are multiples of 10. For
// (3, 4) the arcsine of 4/5 gives 53.13 degrees.
TEST(StatusBars, HeadingAngleFromTheNucleusVelocityEveryTenthStep) {
    struct Case {
        int32_t step;
        double vx, vy;
        std::string text;
    };
    const Case cases[] = {
        {10, 10.5, 0, "Angle:-2.656"},  // ArcSin(1) is just above π/2
        {10, 0, 0, "Angle: 90"},        // at rest: 0 / 0 gives 0
        {20, 0, -7, "Angle: 90"},
        {30, -10.5, 0, "Angle: 180"},   // straight along −x: ArcSin(−1) keeps its sign
        {40, 3, 4, "Angle: 53.13"},
        {41, 3, 4, "Angle: 77.5"},      // between the tenth steps the last angle stays
        {15, 3, 4, "Angle: 77.5"},      // a fifth step is no tenth
        {45, 3, 4, "Angle: 77.5"},
    };
    for (const Case& c : cases) {
        std::string shown;
        WithClearedScene(kOvertaking, [&] {
            // The preset 77.5 makes it visible when a step leaves the angle unchanged.
            Sim.HeadingAngle = 77.5f;
            BarsAt(c.step, c.vx, c.vy);
            shown = TextAt(1140, 3);
        });
        EXPECT_EQ(shown, c.text) << c.step << ": " << c.vx << ", " << c.vy;
    }
}

TEST(StatusBars, PointsAreRecountedEvery200StepsIdleCellsIncluded) {
    WithClearedScene(kOrbit, [] {
        // Every cell is cleared first, so only the cells planted below can count.
        for (int i = 1; i <= kGridCells; ++i)
            for (int j = 1; j <= kGridCells; ++j) Sim.ParticleState[i][j] = 0;
        // Three columns of 20 rows make 60 cells above 0, counting the idle value 0.5.
        for (int k = 1; k <= 20; ++k) {
            Sim.ParticleState[k][1] = 0.5;  // idle
            Sim.ParticleState[k][2] = 1.2;
            Sim.ParticleState[k][3] = 3;
        }
        Sim.ParticleState[300][300] = -1;  // not above 0
        BarsAt(199, 0, 42137);
        // Step 199 is before the first multiple of 200, so the count from the restart still shows.
        EXPECT_EQ(TextAt(390, 3), "Points displayed:  60000  ") << "the restart's value until the first recount";
        BarsAt(200, 0, 42137);
        EXPECT_EQ(Sim.PointCount, 60);
        // At step 200, PointCount becomes 60 while the bar shows 50.
        EXPECT_EQ(TextAt(390, 3), "Points displayed:  50  ");
        // The recount leaves its loop indices in shared state, one past the 300-cell grid.
        EXPECT_EQ(Sim.I, 301);
        EXPECT_EQ(Sim.J, 301);
        Sim.ParticleState[299][299] = 1;
        // Step 201 is not a multiple of 200, so the cell added above stays uncounted until step
        // 400.
        BarsAt(201, 0, 42137);
        EXPECT_EQ(Sim.PointCount, 60);
        BarsAt(400, 0, 42137);
        EXPECT_EQ(Sim.PointCount, 61);
    });
}

TEST(StatusBars, EndWithWhiteOnBlackAndOnePresentedFrame) {
    WithClearedScene(kOvertaking, [] {
        // Exactly one frame is presented per pass, neither none nor two.
        const uint64_t frames = frames_presented();
        BarsAt(7, 10, 0);
        EXPECT_EQ(frames_presented(), frames + 1);
        EXPECT_EQ(foreground_colour(), rgb_colour(255, 255, 255));
        EXPECT_EQ(background_colour(), rgb_colour(0, 0, 0));
        // The light top band and the bottom band cover the first and last rows.
        EXPECT_EQ(screen_pixel(900, 0), rgb_colour(215, 215, 215));
        EXPECT_EQ(screen_pixel(900, 999), rgb_colour(215, 215, 185));
    });
}

// ---------------------------------------------------------------------------
// Save indicator and image series
// ---------------------------------------------------------------------------

// Whether any glyph pixel of the save indicator has this colour.
bool IndicatorShows(Colour colour) {
    // Rows 982 to 997 and 18 glyphs of 8 pixels from x 1580 end at 1723, inside the 1777-pixel
    // width.
    for (int y = 982; y < 998; ++y)
        for (int x = 1580; x < 1580 + 8 * 18 && x < 1777; ++x)
            if (screen_pixel(x, y) == colour) return true;
    return false;
}

// A BMP of the 1768 x 991 capture rectangle: 54 header bytes, rows of 5304 bytes.
constexpr uintmax_t kCaptureFileBytes = 54 + 991 * 5304;

// With an interval of 0, a save happens on every pass while SaveCount is above 0. Each file is
// named by the pass's step, and the indicator shows the count before it is lowered.
TEST(ImageSeries, IntervalZeroSavesOnConsecutivePassesUnderTheStepNumbers) {
    const ScratchFolder scratch("series0");
    const std::filesystem::path& folder = scratch.path();
    struct Pass {
        int32_t step;
        std::string indicator;
        bool red;
        int16_t countAfter;
    };
    // After the third save the count is 0, so step 8 shows the plain key help in a colour other
    // than bright red and writes no file.
    const Pass passes[] = {
        {5, " SAVING SCREEN  3", true, 2},
        {6, " SAVING SCREEN  2", true, 1},
        {7, " SAVING SCREEN  1", true, 0},
        {8, " 'P' Save Screen", false, 0},
    };
    WithClearedScene(kOvertaking, [&] {
        // Files are named base, a space, the step number and ".bmp", which gives "shot 5.bmp"
        // here.
        Sim.SaveFileName = (folder / "shot").string();
        Sim.SaveCount = 3;
        Sim.SaveInterval = 0;
        for (const Pass& p : passes) {
            BarsAt(p.step, 10, 0);
            EXPECT_EQ(TextAt(1580, 982), p.indicator) << p.step;
            EXPECT_EQ(IndicatorShows(rgb_colour(255, 0, 0)), p.red) << p.step;
            EXPECT_EQ(Sim.SaveCount, p.countAfter) << p.step;
        }
    });
    // Each file must be 54 + 991 × 5304 = 5,256,318 bytes, which shows a full capture was written.
    for (const char* name : {"shot 5.bmp", "shot 6.bmp", "shot 7.bmp"}) {
        ASSERT_TRUE(std::filesystem::exists(folder / name)) << name;
        EXPECT_EQ(std::filesystem::file_size(folder / name), kCaptureFileBytes) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "shot 8.bmp"));
}

// With an interval of 100, step 150 shows the countdown in dark red and neither saves nor lowers
// the count; step 200 saves in bright red and lowers it to 11.
TEST(ImageSeries, SavesOnlyOnMultiplesOfTheInterval) {
    const ScratchFolder scratch("series100");
    const std::filesystem::path& folder = scratch.path();
    WithClearedScene(kOvertaking, [&] {
        Sim.SaveFileName = (folder / "img").string();
        Sim.SaveCount = 12;
        Sim.SaveInterval = 100;
        BarsAt(150, 10, 0);
        EXPECT_EQ(TextAt(1580, 982), " SAVING SCREEN  12");
        EXPECT_TRUE(IndicatorShows(rgb_colour(100, 0, 0)));
        EXPECT_FALSE(IndicatorShows(rgb_colour(255, 0, 0)));
        EXPECT_EQ(Sim.SaveCount, 12);
        BarsAt(200, 10, 0);
        EXPECT_TRUE(IndicatorShows(rgb_colour(255, 0, 0)));
        EXPECT_EQ(Sim.SaveCount, 11);
    });
    EXPECT_FALSE(std::filesystem::exists(folder / "img 150.bmp"));
    EXPECT_TRUE(std::filesystem::exists(folder / "img 200.bmp"));
}

TEST(ImageSeries, ThreeImagesFromTheRunningProgram) {
    const ScratchFolder scratch("program");
    const std::filesystem::path& folder = scratch.path();
    // beforeLoop runs once, after the start-up and before the first RestartPoint, so the series is
    // armed for the whole run.
    const RunHooks threeImages{.beforeLoop = [&] {
        Sim.SaveFileName = (folder / "run").string();
        Sim.SaveCount = 3;
        Sim.SaveInterval = 0;
    }};
    // Six frames give the three saving passes, which the file names show as steps 1 to 3.
    const HeadlessScript script = RunScene(kOvertaking, {}, 6, threeImages);
    EXPECT_EQ(Sim.SaveCount, 0);
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"run 1.bmp", "run 2.bmp", "run 3.bmp"}));
    ExpectNoErrorBox(script);
}

TEST(ImageSeries, AFailingSaveEndsNothingButItsOwnImage) {
    // A folder that does not exist: the platform's box names the failure, the
    // series goes on counting down.
    const HeadlessScript script = WithClearedScene(kOvertaking, [] {
        // Saving into a folder that does not exist has to fail.
        Sim.SaveFileName = "/nonexistent-quellar-folder/img";
        Sim.SaveCount = 2;
        Sim.SaveInterval = 0;
        BarsAt(1, 10, 0);
        EXPECT_EQ(Sim.SaveCount, 1);
        BarsAt(2, 10, 0);
        EXPECT_EQ(Sim.SaveCount, 0);
    });
    // Each failed save raises its own box, so two saves give two boxes, while the countdown still
    // reached 0.
    EXPECT_EQ(script.error_boxes.size(), 2u);
}

}  // namespace
