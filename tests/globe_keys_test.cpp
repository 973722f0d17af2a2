// The globe's keys: each key's effect and how the globe goes on, the pause, the view and colour cycles, the switches, the view window and its limits, the stamped image names of Ctrl+P, and keys in a running globe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/globe_test_support.h"

namespace {

// A key as the frame loop hands it on: key stage 1, then key stage 2 when
// the key is still there.
struct Pressed {
    GlobeNext next;
    std::string key;  // what the globe holds after the stages
};
Pressed Press(GlobeRun& run, const std::string& keyString) {
    std::string key = keyString;
    GlobeNext next = GlobeKeyStage1(run, key);
    if (next == GlobeNext::LoopTest && !key.empty()) next = GlobeKeyStage2(run, key);
    return {next, key};
}

struct WindowEdges {
    float x1, y1, x2, y2;
};
WindowEdges Window() { return {Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2}; }
void SetWindow(const WindowEdges& w) { ::SetWindow(w.x1, w.y1, w.x2, w.y2); }

// The window of the regional scenarios, which the globe starts with.
constexpr WindowEdges kEntry{-14850, -8355, 14850, 8355};

TEST(GlobeKeyTable, EachKeysEffectAndHowTheGlobeGoesOn) {
    // Every row starts from a globe as it stands after its set-up, in the
    // entry window, with the program's start values of the shared switches.
    AfterStartUp([] {
        using N = GlobeNext;
        struct Row {
            const char* name;
            std::string key;
            N next;
            std::function<void(GlobeRun&)> check;
        };
        const Row rows[] = {
            {"Ctrl+X", "\x18", N::ReenterWithClear, [](GlobeRun& r) { EXPECT_EQ(r.GlobeView, GlobeViewName::LeftSide); }},
            {"Ctrl+Z", "\x1a", N::ReenterWithClear, [](GlobeRun& r) { EXPECT_EQ(r.GlobeView, GlobeViewName::RightSide); }},
            {"backquote", "`", N::ReenterWithClear, [](GlobeRun&) {
                 EXPECT_EQ(Sim.UniformColourName, "White");
                 EXPECT_EQ(Sim.UniformColour, rgb_colour(255, 255, 255));
             }},
            {"F6", ExtendedKey(64), N::ReenterWithoutClear, [](GlobeRun&) { EXPECT_EQ(Sim.CraterMode, "Words"); }},
            {"F7", ExtendedKey(65), N::ReenterWithoutClear, [](GlobeRun& r) { EXPECT_FALSE(r.AirDrag); }},
            {"F8", ExtendedKey(66), N::ReenterWithoutClear, [](GlobeRun&) { EXPECT_EQ(Sim.EarthRotation, "No"); }},
            {"F9", ExtendedKey(67), N::ReenterWithoutClear, [](GlobeRun&) { EXPECT_EQ(Sim.ShowFires, "Yes"); }},
            {"F10", ExtendedKey(68), N::ReenterWithoutClear, [](GlobeRun&) { EXPECT_EQ(Sim.DisplaySpeeds, "Yes"); }},
            {"F11", ExtendedKey(133), N::ReenterWithClear, [](GlobeRun& r) { EXPECT_FALSE(r.KeepTrails); }},
            {"F12", ExtendedKey(134), N::ReenterWithClear, [](GlobeRun& r) { EXPECT_TRUE(r.KeepTrails); }},
            // The view keys: the window's width is 29700 km, its height 16710.
            {"Home", ExtendedKey(71), N::ReenterWithClear, [](GlobeRun&) {
                 EXPECT_EQ(Window().x1, -133250);
                 EXPECT_EQ(Window().y1, -71940);
                 EXPECT_EQ(Window().x2, 133250);
                 EXPECT_EQ(Window().y2, 71940);
             }},
            {"Up", ExtendedKey(72), N::ReenterWithClear, [](GlobeRun&) {  // the picture moves up
                 EXPECT_EQ(Window().y1, -8355 - 1671);
                 EXPECT_EQ(Window().y2, 8355 - 1671);
                 EXPECT_EQ(Window().x1, -14850);
             }},
            {"Down", ExtendedKey(80), N::ReenterWithClear, [](GlobeRun&) {
                 EXPECT_EQ(Window().y1, -8355 + 1671);
                 EXPECT_EQ(Window().y2, 8355 + 1671);
             }},
            {"Left", ExtendedKey(75), N::ReenterWithClear, [](GlobeRun&) {  // the picture moves left
                 EXPECT_EQ(Window().x1, -14850 + 2970);
                 EXPECT_EQ(Window().x2, 14850 + 2970);
                 EXPECT_EQ(Window().y1, -8355);
             }},
            {"Right", ExtendedKey(77), N::ReenterWithClear, [](GlobeRun&) {
                 EXPECT_EQ(Window().x1, -14850 - 2970);
                 EXPECT_EQ(Window().x2, 14850 - 2970);
             }},
            {"PgUp", ExtendedKey(73), N::ReenterWithClear, [](GlobeRun&) {  // half as wide and high
                 EXPECT_EQ(Window().x1, -7425);
                 EXPECT_EQ(Window().y1, -4177.5);
                 EXPECT_EQ(Window().x2, 7425);
                 EXPECT_EQ(Window().y2, 4177.5);
             }},
            {"PgDn", ExtendedKey(81), N::ReenterWithClear, [](GlobeRun&) {  // 1.5 times as wide and high
                 EXPECT_EQ(Window().x1, -22275);
                 EXPECT_EQ(Window().y1, -12532.5);
                 EXPECT_EQ(Window().x2, 22275);
                 EXPECT_EQ(Window().y2, 12532.5);
             }},
            {"End", ExtendedKey(79), N::ReenterWithClear, [](GlobeRun&) {  // the close-up
                 EXPECT_EQ(Window().x1, -1855);
                 EXPECT_EQ(Window().y1, 2841);
                 EXPECT_EQ(Window().x2, 1855);
                 EXPECT_EQ(Window().y2, 4931);
                 EXPECT_EQ(Sim.AlternateView, "Yes");
             }},
            // Keys with no meaning of their own here.
            {"x", "x", N::ReenterWithClear, [](GlobeRun&) {}},
            {"Ctrl+B", "\x02", N::ReenterWithClear, [](GlobeRun&) {}},
            // HandleKey takes F1 to F5: F3 chooses its scenario, and the globe ends.
            {"F3", ExtendedKey(61), N::Return, [](GlobeRun&) {
                 EXPECT_EQ(Sim.Scenario, kOvertaking);
                 EXPECT_EQ(Sim.PendingKey, "StartOver");
                 EXPECT_EQ(Sim.ShowPaths, 1);
                 EXPECT_EQ(Sim.PathMode, 1);
             }},
            // An extended key neither the globe nor a scenario choice takes.
            {"Ins", ExtendedKey(82), N::ReenterWithClear, [](GlobeRun&) { EXPECT_EQ(Sim.PendingKey, ""); }},
            // The scenario keys and the digits end the globe with the entry window.
            {"Ctrl+A", "\x01", N::Return, [](GlobeRun&) { EXPECT_EQ(Sim.AlternateView, "No"); }},
            {"Ctrl+F", "\x06", N::Return, [](GlobeRun&) {}},
            {"0", "0", N::Return, [](GlobeRun&) { EXPECT_EQ(Sim.SpeedBand, 0); }},
            {"5", "5", N::Return, [](GlobeRun&) { EXPECT_EQ(Sim.SpeedBand, 5); }},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            CreateState();
            StartUp();
            SetWindow(kEntry);
            GlobeRun run;
            SetUpGlobe(run);
            const Pressed pressed = Press(run, row.key);
            EXPECT_EQ(pressed.next, row.next) << row.name;
            row.check(run);
            // A key that ends the globe is handed back: the scenario keys and
            // HandleKey's choices unchanged, a digit as the key of Ctrl+S.
            if (row.next == GlobeNext::Return) {
                const bool digit = row.key.size() == 1 && row.key[0] >= '0' && row.key[0] <= '9';
                EXPECT_EQ(pressed.key, digit ? std::string("\x13") : row.key) << row.name;
                if (row.key.size() == 1) {
                    EXPECT_EQ(Window().x1, kEntry.x1) << row.name;
                    EXPECT_EQ(Window().y2, kEntry.y2) << row.name;
                }
            }
        }
    });
}

TEST(GlobeKeyTable, CyclesComeRoundAndPagingBackLeavesThreeQuarters) {
    AfterStartUp([] {
        GlobeRun run;
        SetUpGlobe(run);
        const GlobeViewName forward[] = {GlobeViewName::LeftSide, GlobeViewName::Top,   GlobeViewName::Bottom,
                                         GlobeViewName::Back,     GlobeViewName::RightSide, GlobeViewName::Front};
        for (const GlobeViewName view : forward) {
            Press(run, "\x18");
            EXPECT_EQ(run.GlobeView, view);
        }
        for (int n = 5; n >= 0; --n) {
            Press(run, "\x1a");
            EXPECT_EQ(run.GlobeView, forward[(n + 5) % 6]);
        }
        const char* const modes[] = {"Words", "Craters", "No", "Both"};
        for (const char* mode : modes) {
            Press(run, ExtendedKey(64));
            EXPECT_EQ(Sim.CraterMode, mode);
        }
        const char* const colours[] = {"White", "Yellow", "Green", "No"};
        for (const char* colour : colours) {
            Press(run, "`");
            EXPECT_EQ(Sim.UniformColourName, colour);
        }
        EXPECT_EQ(Sim.UniformColour, rgb_colour(0, 255, 0));  // "No" keeps the green
        // F7, F8 and F12 twice: as they were.
        for (const int code : {65, 65, 66, 66, 134, 134}) Press(run, ExtendedKey(code));
        EXPECT_TRUE(run.AirDrag);
        EXPECT_EQ(Sim.EarthRotation, "Yes");
        EXPECT_FALSE(run.KeepTrails);
        // End twice: the close-up and back to the entry window.
        SetWindow(kEntry);
        Press(run, ExtendedKey(79));
        Press(run, ExtendedKey(79));
        EXPECT_EQ(Window().x1, kEntry.x1);
        EXPECT_EQ(Window().y2, kEntry.y2);
        EXPECT_EQ(Sim.AlternateView, "No");
        Press(run, ExtendedKey(73));
        Press(run, ExtendedKey(81));
        EXPECT_EQ(Window().x2 - Window().x1, 0.75f * 29700);
        EXPECT_EQ(Window().y2 - Window().y1, 0.75f * 16710);
    });
}

TEST(GlobeKeyTable, ThePauseHandsTheNextKeyToKeyStageTwo) {
    // Space, then Esc: the program goes on. Space, then Ctrl+X: the view stays.
    // Space, then F8: the Earth's turn toggles. Space, then Space: the globe goes on.
    AfterStartUp(
        [] {
            GlobeRun run;
            SetUpGlobe(run);
            EXPECT_EQ(Press(run, " ").next, GlobeNext::ReenterWithClear);  // Esc
            EXPECT_EQ(Press(run, " ").next, GlobeNext::ReenterWithClear);  // Ctrl+X
            EXPECT_EQ(run.GlobeView, GlobeViewName::Front);
            EXPECT_EQ(Press(run, " ").next, GlobeNext::ReenterWithoutClear);  // F8
            EXPECT_EQ(Sim.EarthRotation, "No");
            EXPECT_EQ(Press(run, " ").next, GlobeNext::ReenterWithClear);  // Space
        },
        ScriptWithKeys({"Esc", "Ctrl+X", "F8", "Space"}));
}

TEST(GlobeKeyTable, TheZoomKeysNeverLeaveAWindowThatCannotBeDrawn) {
    AfterStartUp([] {
        GlobeRun run;
        SetUpGlobe(run);
        // From the close-up of 3710 x 2090 km, PgUp halves the window while
        // it stays at least a kilometre high: 11 times (1.02 km), then no more.
        SetWindow(kEntry);
        Press(run, ExtendedKey(79));
        for (int n = 0; n < 30; ++n) Press(run, ExtendedKey(73));
        EXPECT_NEAR(Window().y2 - Window().y1, 2090.0 / 2048, 1e-3);
        EXPECT_NEAR(Window().x2 - Window().x1, 3710.0 / 2048, 1e-3);
        EXPECT_NEAR((Window().y1 + Window().y2) / 2, 3886, 1e-3);
        // PgDn makes it 1.5 times as large while it stays within 1e12 km:
        // 29700 km times 1.5 to the 42nd, then no more.
        SetWindow(kEntry);
        for (int n = 0; n < 200; ++n) Press(run, ExtendedKey(81));
        const double width = static_cast<double>(Window().x2) - Window().x1;
        EXPECT_TRUE(std::isfinite(width));
        EXPECT_NEAR(width / (29700 * std::pow(1.5, 42)), 1, 1e-5);
        // The panned window far out keeps its size: the arrows move it.
        SetWindow(kEntry);
        for (int n = 0; n < 200; ++n) Press(run, ExtendedKey(77));
        EXPECT_TRUE(std::isfinite(Window().x1));
        // Every such window can be set for the next frame.
        set_window_coordinates(Window().x1, Window().y1, Window().x2, Window().y2);
    });
}

// The stamp of a clock reading, as the globe spells it: year-month-day-hourminutesecond.
std::string StampOf(const DateAndTime& now) {
    return now.date.substr(6, 4) + "-" + now.date.substr(0, 2) + "-" + now.date.substr(3, 2) + "-" +
           now.time.substr(0, 2) + now.time.substr(3, 2) + now.time.substr(6, 2);
}

TEST(GlobeKeyTable, CtrlPSavesTheScreenUnderAStampAndNeverReplacesAnImage) {
    const ScratchFolder scratch("globe_ctrl_p");
    const std::filesystem::path& folder = scratch.path();
    const HeadlessScript script = AfterStartUp([&] {
        Sim.SaveFileName = folder.string() + "/";
        display_frame();
        GlobeRun run;
        SetUpGlobe(run);
        // The name has the stamp of the clock as it read during the save.
        const std::string before = StampOf(date_and_time_strings());
        EXPECT_EQ(Press(run, "\x10").next, GlobeNext::ReenterWithoutClear);  // no clear
        const std::string after = StampOf(date_and_time_strings());
        const std::vector<std::string> saved = FileNames(folder);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_TRUE(saved[0] == "Brannock" + before + ".bmp" || saved[0] == "Brannock" + after + ".bmp") << saved[0];
        EXPECT_EQ(std::filesystem::file_size(folder / saved[0]), 54u + 1768u * 3u * 991u);  // rows need no padding
        // A name already taken gets "-2": an image of this second stands
        // before the save. The clock may turn its second during the save;
        // then the round is taken again.
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            const std::string stamp = StampOf(date_and_time_strings());
            std::ofstream(folder / ("Brannock" + stamp + ".bmp")) << "an earlier image";
            Press(run, "\x10");
            if (StampOf(date_and_time_strings()) != stamp) continue;
            const std::vector<std::string> expected = {"Brannock" + stamp + "-2.bmp", "Brannock" + stamp + ".bmp"};
            EXPECT_EQ(FileNames(folder), expected);
            EXPECT_EQ(std::filesystem::file_size(folder / expected[1]), 16u);  // left as it was
            return;
        }
        FAIL() << "the clock kept turning its second";
    });
    ExpectNoErrorBox(script);
}

// ---------------------------------------------------------------------------
// Keys in a running globe
// ---------------------------------------------------------------------------

TEST(GlobeKeysRunning, ViewsAndSwitchesTakeEffectInTheNextFrame) {
    // Ctrl+X pressed during frame 4 is read by frame 5 and handled after it:
    // frame 6 is drawn from the LeftSide.
    RunGlobe(kSaginaw1, 5, {}, {{4, "Ctrl+X"}});
    EXPECT_EQ(Sim.LastGlobeRun.View, "Front");
    RunGlobe(kSaginaw1, 6, {}, {{4, "Ctrl+X"}});
    EXPECT_EQ(Sim.LastGlobeRun.View, "LeftSide");
    // A particle lying on the ground at 9 km/s burns once fires are on (F9)
    // and 70 s have passed since the impact, red 250 at the surface.
    const uint64_t frames = kSaginaw1ContactFrame + 72;
    GlobeOutcome run = RunGlobe(
        kSaginaw1, frames,
        [] {
            PlaceDebris(1, 1, -4000, 3000, 3948.37, 0, 9, 0);  // 6371 km from the centre, facing the Front view
            Sim.ParticleState[1][1] = 1;
        },
        {{2, "F9"}});
    ExpectNoErrorBox(run.script);
    Frame frame;
    ASSERT_TRUE(take_newest_frame(frame));
    EXPECT_NE(std::count(frame.pixels.begin(), frame.pixels.end(), rgb_colour(250, 50, 0)), 0);
}

TEST(GlobeKeysRunning, TheEndingKeyGoesThroughTheRegionalScenarioToTheMainLoop) {
    // The program as it starts: "Saginaw 1" flies its comets, hands over to
    // the globe, and a key pressed there after a few frames ends it. The
    // regional scenario passes the key on, and the main loop restarts in the
    // scenario the key names.
    const struct {
        const char* key;
        const std::string& scenario;
        int speedBand;
        int lastGlobeFrame;  // of the last globe run: the key, read in frame 6, ended it
    } rows[] = {
        {"Ctrl+Y", kJupiter10, 0, 6},
        {"5", kCarolina, 5, 2},     // any digit restarts "Carolina Bays", whose globe runs the last two frames
        {"F1", kSwiftAbove, 0, 6},  // HandleKey's choice, passed on as "StartOver"
    };
    for (const auto& row : rows) {
        HeadlessScript script;
        script.keys.push_back({5, key_from_name(row.key).value()});
        script.end_after_frames = 8;
        int restarts = 0;
        run_headless(script, [&] {
            CreateState();
            StartUp();
            Sim.SpeedBand = 0;
            for (;;) {
                RestartPoint();
                BuildParticles();
                ++restarts;
                MainLoop();
            }
        });
        ExpectNoErrorBox(script);
        EXPECT_EQ(restarts, 2) << row.key;
        EXPECT_EQ(Sim.Scenario, row.scenario) << row.key;
        EXPECT_EQ(Sim.SpeedBand, row.speedBand) << row.key;
        EXPECT_EQ(Sim.LastGlobeRun.Frame, row.lastGlobeFrame) << row.key;
    }
}

TEST(GlobeKeysRunning, ThePauseWaitsAndEscAfterItDoesNotEndTheProgram) {
    const GlobeOutcome run = RunGlobe(kSaginaw1, 10, {}, {{2, "Space"}, {2, "Esc"}});
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.framesPresented, 10u);  // the globe went on to the end of the run
}

}  // namespace
