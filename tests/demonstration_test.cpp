// The impact-probability demonstration run headless: capture width and grid steps, the default grid's counts and texts, the table after the first comet, every key between comets, and the saved images.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "impact_scenarios/flight_ahead.h"
#include "impact_scenarios/impact_shared.h"
#include "tests/test_support.h"

namespace {

// The demonstration from the restart point with `keys` typed ahead: its set-up
// presents frame 1 and its first comet frame 2, after which the first key is read.
HeadlessScript RunDemo(const std::vector<std::string>& keys, uint64_t frames, const RunHooks& hooks = {}) {
    return RunScene(kDemo, keys, frames, hooks);
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

// Every flight on the drawing thread while it lives.
struct FlightsOnThisThread {
    FlightsOnThisThread() { SetFlightHelpers(0); }
    ~FlightsOnThisThread() { SetFlightHelpers(-1); }
};

// ---------------------------------------------------------------------------
// Capture width and grid steps
// ---------------------------------------------------------------------------

TEST(Demonstration, CaptureWidthAndGridStepsBySpeed) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // a digit restarts the grid at its speed
        float captureBand, stepY, stepZ, comets;
    };
    // The search's results for radius 30, the documented examples of the rules:
    // at 5 km/s the first miss is at k = 880, so the band is 262 and the grid
    // 66 · 27 = 1782 comets; at 40 km/s the band is 122; at rest every trial
    // falls in, the band stays 1500 and 301 · 108 = 32,508 comets are thinned
    // to the steps 24 and 20, 63 · 76 = 4788.
    const Case cases[] = {
        {"5 km/s", {}, 262, 10, 4, 1782},
        {"40 km/s", {"7"}, 122, 4, 1, 3813},
        {"at rest", {"0"}, 1500, 24, 20, 4788},
    };
    for (const Case& c : cases) {
        // The set-up after the digit presents frame 3.
        RunDemo(c.keys, c.keys.empty() ? 1 : 3);
        const DemonstrationTally& t = Sim.DemoTally;
        EXPECT_EQ(t.CaptureBand, c.captureBand) << c.name;
        EXPECT_EQ(t.GridStepY, c.stepY) << c.name;
        EXPECT_EQ(t.GridStepZ, c.stepZ) << c.name;
        EXPECT_EQ(GridCometCount(t.CaptureBand, t.GridStepY, t.GridStepZ), c.comets) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The default grid, flown to its end once
// ---------------------------------------------------------------------------

bool HasTextLine(const std::vector<std::string>& lines, int x, int y, const std::string& text) {
    const std::string line = "text: " + std::to_string(x) + " " + std::to_string(y) + " \"" + text + "\"";
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : " ") + p;
    return s;
}

TEST(Demonstration, DefaultGridCountsAndFinalTexts) {
    // Ctrl+A from the start scenario (frame 1); the set-up (frame 2), then
    // 66 layers of 27 comets, each comet and each layer a frame: the last,
    // frame 1850, is the end of the grid. The expected counts, shares and last
    // impact speed come from an independent program that flies the same grid
    // by the rules, one comet after another, with no drawing.
    const RunResult tool = RunTool("--key 0:Ctrl+A --frames 1850 --dump");
    ASSERT_EQ(tool.exitCode, 0);
    const std::vector<std::string> run = Lines(tool.out);
    EXPECT_EQ(Value(run, "Scenario"), kDemo);
    EXPECT_EQ(Value(run, "DemoCaptureWidth"), "262");
    EXPECT_EQ(Value(run, "DemoGridStepY"), "10");
    EXPECT_EQ(Value(run, "DemoGridStepZ"), "4");
    EXPECT_EQ(Value(run, "DemoCometsCalculated"), "1782");
    EXPECT_EQ(Value(run, "DemoCometsImpacting"), "1284");
    EXPECT_EQ(Value(run, "DemoCometsMissed"), "498");
    EXPECT_EQ(Value(run, "DemoCometsSkipped"), "4");

    const std::vector<std::string> counts = {"498", "16", "26", "48", "74",  "66", "90",  "104", "116", "106", "104",
                                             "106", "100", "96", "74", "66", "48", "30", "14", "0",   "0"};
    EXPECT_EQ(Value(run, "DemoImpactCount"), Joined(counts));
    // Bins 0 to 19: each share of the comets started when the bin last
    // counted one; bin 20: the missed among the impacting, from the table.
    const double shares[] = {27.946127946127945, 0.91743119266055051, 1.4916810097532989, 2.7939464493597206,
                             4.3123543123543122, 3.9053254437869822,  5.4151624548736459, 6.3608562691131496,
                             7.3324905183312259, 6.9371727748691097,  6.9379586390927281, 7.3356401384083041,
                             7.3206442166910692, 7.3226544622425633,  5.8917197452229297, 5.6122448979591839,
                             4.3835616438356162, 2.8846153846153846,  1.4598540145985401, 0,
                             38.785046728971963};
    std::vector<std::string> shareTexts;
    for (double s : shares) shareTexts.push_back(trim_leading_spaces(double_to_string(s)));
    EXPECT_EQ(Value(run, "DemoImpactPercent"), Joined(shareTexts));

    // The last table, drawn after the last comet, and the bars of the last layer.
    EXPECT_TRUE(HasTextLine(run, 198, 910, " 498" + Blanks(6)));
    EXPECT_TRUE(HasTextLine(run, 199, 930, " 27.94" + Blanks(7)));
    for (int b = 1; b <= 18; ++b) {
        const double count = std::stod(counts[b]);
        EXPECT_TRUE(HasTextLine(run, 200 + 72 * b, 910, left_string(double_to_string(count), 5) + Blanks(11))) << b;
        EXPECT_TRUE(HasTextLine(run, 200 + 72 * b, 950,
                                left_string(double_to_string(100 * count / 1284), 4) + Blanks(12)))
            << b;
    }
    EXPECT_TRUE(HasTextLine(run, 1600, 910, " 1782   # calculated"));
    EXPECT_TRUE(HasTextLine(run, 1600, 950, " 1284   # Impacting"));
    EXPECT_TRUE(HasTextLine(run, 10, 3, " Comet Diameter:  60 km "));
    EXPECT_TRUE(HasTextLine(run, 260, 3, "Initial Speed:  5  km/s"));
    EXPECT_TRUE(HasTextLine(run, 800, 3, " Impact Speed:   12.07  km/s"));
    EXPECT_TRUE(HasTextLine(run, 1350, 3, " approx # Comets in Calculation   1782   "));
    EXPECT_TRUE(HasTextLine(run, 20, 100, " Impact Angles "));
    EXPECT_TRUE(HasTextLine(run, 20, 340, "   80 - 90 "));
}

// ---------------------------------------------------------------------------
// The table after the first comet
// ---------------------------------------------------------------------------

TEST(Demonstration, TableAfterTheFirstComet) {
    // The first comet starts at the corner of the band, 15,600 km off in y and
    // in z, and misses: 1 of 1 missed, nothing impacting, so no share of the
    // impacting can be formed yet and every one shows as 0.
    RunDemo({}, 2);
    const std::vector<DrawnText> texts = presented_texts();
    EXPECT_TRUE(HasText(texts, 520, 3, " Total # calculated:  1" + Blanks(5)));
    EXPECT_TRUE(HasText(texts, 198, 910, " 1" + Blanks(6)));
    EXPECT_TRUE(HasText(texts, 199, 930, " 100" + Blanks(7)));
    for (int b = 1; b <= 18; ++b) {
        EXPECT_TRUE(HasText(texts, 200 + 72 * b, 910, " 0" + Blanks(11))) << b;
        EXPECT_TRUE(HasText(texts, 200 + 72 * b, 950, " 0" + Blanks(12))) << b;
    }
    EXPECT_TRUE(HasText(texts, 1600, 910, " 1   # calculated"));
    EXPECT_TRUE(HasText(texts, 1600, 950, " 0   # Impacting"));
    EXPECT_TRUE(HasText(texts, 90, 910, "# Impacts"));
    EXPECT_TRUE(HasText(texts, 10, 3, " Comet Diameter:  60 km "));  // the bars the grid started on
    for (int b = 20; b <= 38; ++b) EXPECT_EQ(Sim.ImpactPercent[b], 0) << b;
    EXPECT_EQ(Sim.ImpactPercent[0], 100);
}

// ---------------------------------------------------------------------------
// Keys between comets
// ---------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    std::vector<std::string> keys;
    uint64_t frames;
    std::string scenario;  // after the run
    int32_t passes;        // main-loop passes: 1 when the grid restarted within the call
    float cometVX;
    std::function<void()> check = [] {};
};

TEST(Demonstration, EveryKeyBetweenComets) {
    // A key typed ahead is read after the first comet (frame 2). A restart
    // sets the grid up again (frame 3) and flies its first comet (frame 4);
    // a return leaves the main loop to draw its bars (frame 3) and call the
    // demonstration again from its entry, at 5 km/s (frames 4 and 5).
    const auto window = [](float x1, float y1, float x2, float y2) {
        return [=] {
            EXPECT_EQ(Sim.WindowX1, x1);
            EXPECT_EQ(Sim.WindowY1, y1);
            EXPECT_EQ(Sim.WindowX2, x2);
            EXPECT_EQ(Sim.WindowY2, y2);
        };
    };
    const auto calculated = [](float n) { return [=] { EXPECT_EQ(Sim.DemoTally.CometsCalculated, n); }; };
    // The view keys move the start window (−14850, −8355)-(14850, 8355) by
    // 0.02 or 0.25 of its size 29700 × 16710 (hand-worked).
    const ScratchFolder scratch("demo_keys");
    const std::filesystem::path& folder = scratch.path();
    const KeyCase cases[] = {
        {"Esc ends the program", {"Esc"}, 50, kDemo, 1, -5, [] {
             EXPECT_EQ(frames_presented(), 3u);  // set-up, first comet, the end prompt
             EXPECT_TRUE(HasText(presented_texts(), 0, 976, "Press any key to continue"));
         }},
        {"Ctrl+Q", {"Ctrl+Q"}, 5, kImpactAtStart, 1, 0},
        {"Ctrl+W", {"Ctrl+W"}, 5, kOrbit, 1, 0},
        {"Ctrl+E", {"Ctrl+E"}, 5, kJupiterTwice, 1, 0},
        {"Ctrl+R", {"Ctrl+R"}, 5, kJupiterYear, 1, 0},
        {"Ctrl+T", {"Ctrl+T"}, 5, kJupiterNearMiss, 1, 0},
        {"Ctrl+Y", {"Ctrl+Y"}, 5, kJupiter10, 1, 0},
        {"Ctrl+D", {"Ctrl+D"}, 5, kSaginaw1, 1, 0},
        {"Ctrl+F", {"Ctrl+F"}, 5, kSaginaw2, 1, 0},
        {"Ctrl+S", {"Ctrl+S"}, 5, kCarolina, 1, 0},
        {"Ctrl+A restarts", {"7", "Ctrl+A"}, 6, kDemo, 1, -40, calculated(1)},
        {"Space pauses, the next key is dropped", {"Space", "Esc"}, 3, kDemo, 1, -5, calculated(2)},
        {"0", {"0"}, 4, kDemo, 1, 0},
        {"1", {"1"}, 4, kDemo, 1, -1},
        {"2", {"2"}, 4, kDemo, 1, -2},
        {"3", {"3"}, 4, kDemo, 1, -3},
        {"4", {"4"}, 4, kDemo, 1, -5},
        {"5", {"5"}, 4, kDemo, 1, -10},
        {"6", {"6"}, 4, kDemo, 1, -20},
        {"7", {"7"}, 4, kDemo, 1, -40},
        {"8", {"8"}, 4, kDemo, 1, -60},
        {"9", {"9"}, 4, kDemo, 1, -80},
        {"backquote", {"`"}, 4, kDemo, 1, -1.8f, [] { EXPECT_EQ(Sim.UniformColourName, "White"); }},
        {"an unlisted key returns", {"7", "z"}, 7, kDemo, 2, -5, calculated(1)},
        {"F6", {"F6"}, 4, kDemo, 1, -5, [] {
             EXPECT_EQ(Sim.CometRadiusChoice, 5);
             EXPECT_EQ(Sim.CometRadius, 5);
         }},
        {"F7", {"F7", "F7", "F7"}, 8, kDemo, 1, -5, [] { EXPECT_EQ(Sim.PathMode, 0); }},
        {"Home", {"Home"}, 4, kDemo, 1, -5, window(-60500, -69300, 206000, 74580)},
        {"End", {"End"}, 4, kDemo, 1, -5, window(-29700, -16710, 29700, 16710)},
        {"Up", {"Up"}, 4, kDemo, 1, -5, window(-14850, -8689.2f, 14850, 8020.8f)},
        {"Down", {"Down"}, 4, kDemo, 1, -5, window(-14850, -8020.8f, 14850, 8689.2f)},
        {"Left", {"Left"}, 4, kDemo, 1, -5, window(-14256, -8355, 15444, 8355)},
        {"Right", {"Right"}, 4, kDemo, 1, -5, window(-15444, -8355, 14256, 8355)},
        {"PgUp", {"PgUp"}, 4, kDemo, 1, -5, window(-7425, -4177.5f, 7425, 4177.5f)},
        {"PgDn", {"PgDn"}, 4, kDemo, 1, -5, window(-22275, -12532.5f, 22275, 12532.5f)},
        {"Ctrl+P saves and returns", {"7", "Ctrl+P"}, 7, kDemo, 2, -5, [&] {
             EXPECT_EQ(beeps_played(), 1u);
             EXPECT_EQ(FileNames(folder).size(), 1u);
         }},
        {"F1 chooses its scene", {"F1"}, 5, kSwiftAbove, 1, 0},
        {"F8 tilts and returns", {"F8"}, 6, kDemo, 2, -5, [] { EXPECT_EQ(Sim.EarthTilt, 23.4f); }},
    };
    RunHooks hooks;
    hooks.afterSetUp = [&] { Sim.SaveFileName = folder.string() + "/"; };
    // Each case looks at a comet or two: none flown ahead to no purpose.
    const FlightsOnThisThread alone;
    for (const KeyCase& c : cases) {
        const HeadlessScript script = RunDemo(c.keys, c.frames, hooks);
        ExpectNoErrorBox(script);
        EXPECT_EQ(Sim.Scenario, c.scenario) << c.name;
        if (c.scenario != kDemo) continue;  // the new scene has set its own values
        EXPECT_EQ(Sim.StepCount, c.passes) << c.name;
        EXPECT_EQ(Sim.CometVX, c.cometVX) << c.name;
        c.check();
    }
}

// The demonstration with the largest radius, whose grid is small, from the
// restart point with a script; false when the run ended before the set-up.
void RunLargeComets(HeadlessScript& script) {
    run_headless(script, [&] {
        CreateState();
        StartUp();
        Sim.Scenario = kDemo;
        Sim.CometRadiusChoice = 160;
        RestartPoint();
        BuildParticles();
        MainLoop();
    });
}

// The frames a whole grid presents: the set-up, each comet and each layer.
uint64_t GridFrames(const DemonstrationTally& t) {
    const auto count = [&](float step) { return static_cast<uint64_t>((t.CaptureBand - 1) / step) + 1; };
    const uint64_t layers = count(t.GridStepZ);
    return 1 + layers * count(t.GridStepY) + layers;
}

TEST(Demonstration, TheEndOfTheGridWaitsForAKeyAndSpaceEndsItAgain) {
    HeadlessScript first;
    first.end_after_frames = 1;
    RunLargeComets(first);
    const uint64_t gridFrames = GridFrames(Sim.DemoTally);
    ASSERT_GT(gridFrames, 20u);

    // After the last layer the wait takes Space, which pauses until the next
    // key (dropped), then one more layer step (a frame) and the wait again,
    // which takes the digit: a restart at 20 km/s (set-up and first comet).
    HeadlessScript keys;
    keys.keys = {{gridFrames, *key_from_name("Space")},
                 {gridFrames, *key_from_name("7")},
                 {gridFrames + 1, *key_from_name("6")}};
    keys.end_after_frames = gridFrames + 3;
    RunLargeComets(keys);
    EXPECT_EQ(frames_presented(), gridFrames + 3);
    EXPECT_EQ(Sim.CometVX, -20);
    EXPECT_EQ(Sim.DemoTally.CometsCalculated, 1);
}

// ---------------------------------------------------------------------------
// Flights ahead
// ---------------------------------------------------------------------------

// The demonstration with the largest radius, so that its grid is small, in
// each path mode (F7 after the first comet, twice for mode 2); what it drew
// and counted by the end of the grid.
struct GridOutcome {
    std::vector<Colour> screen;
    std::vector<double> counts;
    float calculated = 0;
};

// The frames of the whole run: each F7 takes the set-up and the first comet
// of a grid, then the set-up, each comet and each layer of the last grid.
uint64_t RunFrames(int f7Presses, float band, float stepY, float stepZ) {
    const auto count = [&](float step) { return static_cast<uint64_t>((band - 1) / step) + 1; };
    const uint64_t layers = count(stepZ);
    return 2 * static_cast<uint64_t>(f7Presses) + 1 + layers * count(stepY) + layers;
}

GridOutcome RunSmallGrid(int helpers, int f7Presses) {
    RunHooks hooks;
    hooks.beforeLoop = [] { Sim.CometRadiusChoice = 160; };
    RunScene(kDemo, {}, 1, hooks);  // the set-up alone, for the size of the grid
    const DemonstrationTally t = Sim.DemoTally;

    SetFlightHelpers(helpers);
    GridOutcome outcome;
    RunScene(kDemo, std::vector<std::string>(static_cast<size_t>(f7Presses), "F7"),
             RunFrames(f7Presses, t.CaptureBand, t.GridStepY, t.GridStepZ), hooks);
    Frame last;  // the last frame presented: the end of the grid
    if (take_newest_frame(last)) outcome.screen = last.pixels;
    outcome.counts.assign(Sim.ImpactCount, Sim.ImpactCount + 21);
    outcome.calculated = Sim.DemoTally.CometsCalculated;
    SetFlightHelpers(-1);
    return outcome;
}

TEST(Demonstration, FlightsAheadDrawAndCountWhatOneThreadDoes) {
    for (int f7 : {0, 2}) {
        const GridOutcome alone = RunSmallGrid(0, f7);
        const GridOutcome helped = RunSmallGrid(3, f7);
        EXPECT_GT(alone.calculated, 50) << "path mode " << f7;  // the whole grid
        EXPECT_EQ(alone.calculated, Sim.DemoTally.CometsCalculated);
        EXPECT_EQ(helped.calculated, alone.calculated) << "path mode " << f7;
        EXPECT_EQ(helped.counts, alone.counts) << "path mode " << f7;
        EXPECT_FALSE(alone.screen.empty());
        EXPECT_TRUE(helped.screen == alone.screen) << "path mode " << f7;
    }
}

// ---------------------------------------------------------------------------
// Ctrl+P
// ---------------------------------------------------------------------------

TEST(Demonstration, CtrlPTwiceInOneMinuteKeepsBothImages) {
    const ScratchFolder scratch("demo_ctrlp");
    const std::filesystem::path& folder = scratch.path();
    // The first Ctrl+P is read after the first comet; the demonstration then
    // returns, the main loop presents frame 3 and the next call sets up again
    // (frame 4), when the second Ctrl+P is typed; it is read after that call's
    // first comet.
    HeadlessScript script;
    script.keys = {{0, *key_from_name("Ctrl+P")}, {4, *key_from_name("Ctrl+P")}};
    script.end_after_frames = 6;
    run_headless(script, [&] {
        CreateState();
        StartUp();
        SceneRestartLoop(kDemo, {.afterSetUp = [&] { Sim.SaveFileName = folder.string() + "/"; }});
    });
    ExpectNoErrorBox(script);
    EXPECT_EQ(beeps_played(), 2u);
    const std::vector<std::string> names = FileNames(folder);
    ASSERT_EQ(names.size(), 2u);
    const std::regex stamped(R"(Impacts(\d{4}-\d{2}-\d{2}-\d{4})(-2)?\.bmp)");
    std::smatch first, second;
    ASSERT_TRUE(std::regex_match(names[0], first, stamped)) << names[0];
    ASSERT_TRUE(std::regex_match(names[1], second, stamped)) << names[1];
    // Within one minute the second save takes "-2"; across a minute's turn
    // both keep their plain stamps.
    if (first[1] == second[1]) {
        EXPECT_NE(first[2].matched, second[2].matched) << names[0] << " " << names[1];
    } else {
        EXPECT_FALSE(first[2].matched || second[2].matched);
    }
}

}  // namespace
