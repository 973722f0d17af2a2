// The globe's status bars: titles, the countdown and the time since the impact, the speed filter, the help line and the switch indicators in their colours.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/globe_test_support.h"

namespace {

// The bottom bar's full text as drawn from x 10, trailing blanks included; the switch texts
// checked at x 758 to 1605 on the same row are separate texts. The first test checks its length,
// 217, so any change in the padding shows.
const std::string kHelpLine =
    "Space Bar: Pause   End Program: 'Esc'   Cursor Keys: Zoom/View   F1-F5: 2D Skip Impacts   F6:       "
    "            F7:                           F8:                        F9:                       F10: "
    "                 ";

// The bars of one frame at `step`, before or after the impact, presented.
void BarsAt(float step, bool impact) {
    // The regional scenarios' entry window, applied to the drawing coordinates next, so the bars
    // are drawn under the window a globe run starts with.
    SetGlobeEntryWindow();
    set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
    // Cleared so no pixels of an earlier case stay under the bars that InkAt reads.
    clear_screen();
    // A default run with only the step and the impact flag changed: before the impact the bar
    // counts down 516 minus the step, and after it the step itself is the seconds since.
    GlobeRun run;
    run.GlobeStep = step;
    run.ImpactReached = impact;
    DrawGlobeStatusBars(run);
}

// The colours of the text cells of `length` characters at (x, y) other than
// the cells' background: the text's own colour.
std::set<Colour> InkAt(int x, int y, int length, Colour background) {
    // Each text cell is 8 pixels wide and 16 high, so length 8 at x 10 scans columns 10 to 73 and
    // rows y to y + 15; a test expecting one colour fails if any cell pixel has a second colour
    // besides the background.
    std::set<Colour> ink;
    for (int py = y; py < y + 16; ++py) {
        for (int px = x; px < x + 8 * length; ++px) {
            const Colour c = screen_pixel(px, py);
            if (c != background) ink.insert(c);
        }
    }
    return ink;
}

TEST(GlobeStatusBars, TheFirstFrameShowsTheTitleTheCountdownAndTheSwitches) {
    // One globe frame on the full 1777 x 1000 screen, where every bar text shows; it reads 515, as
    // BarsAt at step 1 does.
    const GlobeOutcome run = RunGlobe(kSaginaw1, 1, {}, {}, true);
    ExpectNoErrorBox(run.script);
    EXPECT_EQ(TextAt(10, 3), "Simulation of Saginaw Bay Impact at ~ 20 degrees, forming the Carolina Bays");
    EXPECT_EQ(TextAt(1100, 3), "Time before Impact:  515 Seconds  ");
    EXPECT_EQ(TextAt(1430, 3), "<none>");  // no minutes or hours yet
    EXPECT_EQ(TextAt(1600, 3), "<none>");
    EXPECT_EQ(TextAt(870, 3), "<none>");   // no speed filter
    EXPECT_EQ(TextAt(10, 982), kHelpLine);
    EXPECT_EQ(kHelpLine.size(), 217u);
    // The switches as every globe run starts; the Earth's turn as the program started.
    EXPECT_EQ(TextAt(758, 982), "Craters are ON  ");
    EXPECT_EQ(TextAt(935, 982), "Atmospheric Drag is ON  ");
    EXPECT_EQ(TextAt(1174, 982), "Earth rotation is ON  ");
    EXPECT_EQ(TextAt(1389, 982), "Display Fires is OFF");
    EXPECT_EQ(TextAt(1605, 982), "Display:Comet Source ");
}

TEST(GlobeStatusBars, TheTimeSinceImpactStartsInTheFrameOfTheFirstContact) {
    // "Saginaw 1" touches in frame 518: the countdown from 516 has gone below
    // 0 in the frame before.
    RunGlobe(kSaginaw1, kSaginaw1ContactFrame - 1, {}, {}, true);
    // Frame 517 gives 516 − 517 = −1: the countdown has passed zero while the bodies have not yet
    // touched.
    EXPECT_EQ(TextAt(1100, 3), "Time before Impact: -1 Seconds  ");
    RunGlobe(kSaginaw1, kSaginaw1ContactFrame, {}, {}, true);
    // From the contact frame on, the bar shows the time since impact, and the minutes and hours
    // appear at x 1430 and 1600, with their units at 1490 and 1650.
    EXPECT_EQ(TextAt(1100, 3), "Time since Impact:  1  Seconds  ");
    EXPECT_EQ(TextAt(1430, 3), " 0");
    EXPECT_EQ(TextAt(1490, 3), " Minutes  ");
    EXPECT_EQ(TextAt(1600, 3), " 0");
    EXPECT_EQ(TextAt(1650, 3), " Hours   ");
}

TEST(GlobeStatusBars, MinutesAndHoursByTheSecondsSinceTheImpact) {
    AfterStartUp([] {
        // Minutes keep one truncated decimal below 30000 s and are whole from there, while hours
        // keep one truncated decimal in every case here; a zero tenth is not shown and values
        // under 1 have no leading zero: 5 s is 0.08 minutes and shows 0, 6 s shows .1, 359 s
        // (5.98) shows 5.9, 29999 s (499.98 minutes, 8.33 hours) shows 499.9 and 8.3, and 30059 s
        // (500.98) still shows 500.
        const struct {
            float step;
            const char *seconds, *minutes, *hours;
        } cases[] = {
            {5, "Time since Impact:  5  Seconds  ", " 0", " 0"},
            {6, "Time since Impact:  6  Seconds  ", " .1", " 0"},  // tenths of a minute, no leading zero
            {359, "Time since Impact:  359  Seconds  ", " 5.9", " 0"},
            {360, "Time since Impact:  360  Seconds  ", " 6", " .1"},
            {3600, "Time since Impact:  3600  Seconds  ", " 60", " 1"},
            {29999, "Time since Impact:  29999  Seconds  ", " 499.9", " 8.3"},
            {30000, "Time since Impact:  30000  Seconds  ", " 500", " 8.3"},  // whole minutes from here
            {30059, "Time since Impact:  30059  Seconds  ", " 500", " 8.3"},
            {30060, "Time since Impact:  30060  Seconds  ", " 501", " 8.3"},
        };
        for (const auto& c : cases) {
            BarsAt(c.step, true);
            EXPECT_EQ(TextAt(1100, 3), c.seconds);
            EXPECT_EQ(TextAt(1430, 3), c.minutes) << c.step;
            EXPECT_EQ(TextAt(1600, 3), c.hours) << c.step;
        }
        // Without the impact flag the step counts down from 516 and may go negative, as 530 gives
        // −14.
        BarsAt(1, false);
        EXPECT_EQ(TextAt(1100, 3), "Time before Impact:  515 Seconds  ");
        BarsAt(516, false);
        EXPECT_EQ(TextAt(1100, 3), "Time before Impact:  0 Seconds  ");
        BarsAt(530, false);
        EXPECT_EQ(TextAt(1100, 3), "Time before Impact: -14 Seconds  ");
    });
}

TEST(GlobeStatusBars, TitlesAndSpeedFilters) {
    AfterStartUp([] {
        // The title follows Sim.Scenario alone; the bars are redrawn for each scenario without a
        // new run.
        const struct {
            const std::string& scenario;
            const char* title;
        } titles[] = {
            {kSaginaw1, "Simulation of Saginaw Bay Impact at ~ 20 degrees, forming the Carolina Bays"},
            {kSaginaw2, "Simulation of Saginaw Bay Impact and second impact at ~ 20 degrees, forming the Carolina Bays"},
            {kCarolina,
             "Simulation of Swift Tuttle skip impacting at ~ 10 degrees, forming Lake Michigan and the Carolina Bays"},
        };
        for (const auto& t : titles) {
            Sim.Scenario = t.scenario;
            BarsAt(1, false);
            EXPECT_EQ(TextAt(10, 3), t.title);
        }
        // Indexed by Sim.SpeedBand: band 0 draws no filter text, bands 1 to 8 each draw one range,
        // and band 9 draws the whole 0 to 10 km/s.
        const char* const filters[] = {
            "<none>",
            "Display: 0 - 2 km/s ", "Display: 2 - 3 km/s ", "Display: 3 - 4 km/s ", "Display: 4 - 5 km/s ",
            "Display: 5 - 6 km/s ", "Display: 6 - 7 km/s ", "Display: 7 - 8 km/s ", "Display: 8 - 10 km/s ",
            "Display: 0 - 10 km/s ",
        };
        for (int band = 0; band <= 9; ++band) {
            Sim.SpeedBand = static_cast<int16_t>(band);
            BarsAt(100, true);
            EXPECT_EQ(TextAt(870, 3), filters[band]) << band;
        }
    });
}

TEST(GlobeStatusBars, TheSwitchesAreBlueWhenOnAndRedWhenOff) {
    AfterStartUp([] {
        const Colour blue = rgb_colour(0, 0, 255), red = rgb_colour(255, 0, 0);
        struct Case {
            int x;
            std::string* setting;  // null: the globe's own AirDrag
            const char* value;
            const char* text;
            Colour colour;
        };
        // The crater mode has four texts, and only No turns its indicator red; Craters reads
        // Labels are OFF yet stays blue, and the speeds switch shows dark blue rather than red
        // when off.
        const Case cases[] = {
            {758, &Sim.CraterMode, "Both", "Craters are ON  ", blue},
            {758, &Sim.CraterMode, "Words", "Labels  are ON  ", blue},
            {758, &Sim.CraterMode, "Craters", "Labels  are OFF ", blue},
            {758, &Sim.CraterMode, "No", "Craters are OFF ", red},
            {935, nullptr, "Yes", "Atmospheric Drag is ON  ", blue},
            {935, nullptr, "No", "Atmospheric Drag is OFF ", red},
            {1174, &Sim.EarthRotation, "Yes", "Earth rotation is ON  ", blue},
            {1174, &Sim.EarthRotation, "No", "Earth rotation is OFF ", red},
            {1389, &Sim.ShowFires, "Yes", "Display Fires is ON ", blue},
            {1389, &Sim.ShowFires, "No", "Display Fires is OFF", red},
            {1605, &Sim.DisplaySpeeds, "Yes", "Display:Speeds       ", blue},
            {1605, &Sim.DisplaySpeeds, "No", "Display:Comet Source ", rgb_colour(0, 0, 100)},  // dark blue, not red
        };
        for (const Case& c : cases) {
            // Every switch is reset to on before each case, so only the case's own switch differs.
            Sim.CraterMode = "Both";
            Sim.EarthRotation = Sim.ShowFires = Sim.DisplaySpeeds = "Yes";
            if (c.setting != nullptr) *c.setting = c.value;
            SetGlobeEntryWindow();
            set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
            GlobeRun run;
            // Drag is off only in the drag case with No; every case that has a Sim setting keeps
            // it on.
            run.AirDrag = std::string(c.value) == "Yes" || c.setting != nullptr;
            DrawGlobeStatusBars(run);
            EXPECT_EQ(TextAt(c.x, 982), c.text);
            // The switch texts sit on the bottom bar's background 215, 215, 185, so any other
            // colour in their cells is their ink.
            EXPECT_EQ(InkAt(c.x, 982, static_cast<int>(std::string(c.text).size()), rgb_colour(215, 215, 185)),
                      std::set<Colour>{c.colour})
                << c.text;
        }
        // The help line's own text, and the title, in their colours.
        EXPECT_EQ(InkAt(10, 982, 8, rgb_colour(215, 215, 185)), std::set<Colour>{rgb_colour(55, 55, 55)});
        // The title bar's background is 215, 215, 215, with black text.
        EXPECT_EQ(InkAt(10, 3, 8, rgb_colour(215, 215, 215)), std::set<Colour>{rgb_colour(0, 0, 0)});
        EXPECT_EQ(foreground_colour(), rgb_colour(255, 255, 255));  // white on black after the bars
        EXPECT_EQ(background_colour(), rgb_colour(0, 0, 0));
    });
}

}  // namespace
