// The globe's entry, set-up and frame loop: the bodies' first contact, the random sequence, the keys that end the globe and what it hands back, and the row polls after the impact.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "main/state_dump.h"
#include "state/scenarios.h"
#include "tests/globe_test_support.h"

namespace {

constexpr uint64_t kAfterImpact = kSaginaw1ContactFrame + 5;

TEST(GlobeLoop, TheFirstBodyContactComesInEachScenariosOwnFrame) {
    const struct {
        const std::string& scenario;
        int frame;
    } cases[] = {{kSaginaw1, kSaginaw1ContactFrame},
                 {kSaginaw2, kSaginaw2ContactFrame},
                 {kCarolina, kCarolinaContactFrame}};
    for (const auto& c : cases) {
        const GlobeOutcome run = RunGlobe(c.scenario, static_cast<uint64_t>(c.frame) + 2);
        ExpectNoErrorBox(run.script);
        EXPECT_EQ(Sim.LastGlobeRun.FirstContactFrame, c.frame) << c.scenario;
        // The step counter starts again at 1 in the contact frame.
        EXPECT_EQ(Sim.LastGlobeRun.GlobeStep, 3) << c.scenario;
        EXPECT_EQ(Sim.LastGlobeRun.Frame, c.frame + 2) << c.scenario;
    }
}

TEST(GlobeLoop, EachFrameDrawsFiveRandomNumbersAndDropsThem) {
    const GlobeOutcome run = RunGlobe(kSaginaw1, 100);
    EXPECT_EQ(random_state(), AdvanceGenerator(run.randomStateAtEntry, 500));
}

TEST(GlobeLoop, SetUpResetsTheSwitchesCapsTheCratersAndPlacesTheBodies) {
    AfterStartUp([] {
        Sim.Scenario = kSaginaw2;
        RestartPoint();
        Sim.CraterCount = 150;
        Sim.CraterMode = "No";
        Sim.DisplaySpeeds = "Yes";
        Sim.ShowFires = "Yes";
        Sim.EarthRotation = "No";
        Sim.UniformColourName = "Green";
        GlobeRun run;
        run.GlobeStep = 40;
        SetUpGlobe(run);
        EXPECT_EQ(Sim.CraterCount, 100);
        EXPECT_EQ(Sim.CraterMode, "Both");
        EXPECT_EQ(Sim.DisplaySpeeds, "No");
        EXPECT_EQ(Sim.ShowFires, "No");
        EXPECT_EQ(Sim.EarthRotation, "No");  // left as it was without a speed filter
        EXPECT_EQ(Sim.UniformColourName, "Green");
        EXPECT_EQ(Sim.RotationStep, 7.272205217592593e-05);
        EXPECT_EQ(run.GlobeView, GlobeViewName::Front);
        EXPECT_TRUE(run.AirDrag);
        EXPECT_FALSE(run.KeepTrails);
        EXPECT_FALSE(run.ImpactReached);
        EXPECT_EQ(run.GlobeStep, 0);
        // "Saginaw 2": bodies 0 and 4 yellow from one start, 1 to 3 green from another.
        EXPECT_EQ(run.BodyY[0], -16197.5);
        EXPECT_EQ(run.BodyY[2], -15742.3);
        EXPECT_EQ(run.BodyColour[3], rgb_colour(0, 255, 0));
        EXPECT_EQ(run.BodyColour[4], rgb_colour(255, 255, 0));
        EXPECT_EQ(run.BodyVX[1], -15.9);

        Sim.Scenario = kCarolina;
        SetUpGlobe(run);
        EXPECT_EQ(run.BodySize[0], 25);
        EXPECT_EQ(run.BodyVX[0], -25.376);
        EXPECT_EQ(run.BodyVZ[0], -33.828);
        EXPECT_EQ(run.BodyVX[1], -25.374);
        EXPECT_EQ(run.BodyColour[2], rgb_colour(0, 0, 255));
    });
}

TEST(GlobeLoop, ASpeedFilterKeepsOnlyItsBandAndStopsTheEarthsTurn) {
    CreateState();
    Sim.EarthRotation = "Yes";
    const double speeds[] = {8, 10, 10.5, 7.99, 0};
    for (int j = 1; j <= 5; ++j) {
        Sim.ParticleState[1][j] = 1.2;
        Sim.ParticleVY[1][j] = speeds[j - 1];
    }
    Sim.SpeedBand = 8;
    GlobeRun run;
    ApplySpeedFilter(run);
    EXPECT_EQ(Sim.ParticleState[1][1], 1.2);  // 8 and 10 km/s: the band is closed
    EXPECT_EQ(Sim.ParticleState[1][2], 1.2);
    EXPECT_EQ(Sim.ParticleState[1][3], 0);
    EXPECT_EQ(Sim.ParticleState[1][4], 0);
    EXPECT_EQ(Sim.ParticleState[1][5], 0);
    EXPECT_EQ(Sim.EarthRotation, "No");
    EXPECT_TRUE(run.KeepTrails);
    // Band 9 (0 to 10 km/s) keeps a particle at rest.
    Sim.ParticleState[1][5] = 1.2;
    Sim.SpeedBand = 9;
    ApplySpeedFilter(run);
    EXPECT_EQ(Sim.ParticleState[1][5], 1.2);
    EXPECT_EQ(Sim.ParticleState[1][2], 1.2);
}

// ---------------------------------------------------------------------------
// Keys and the hand-back
// ---------------------------------------------------------------------------

// A window other than the one the globe hands back, in force when it starts.
void CloseUpWindow() {
    Sim.WindowX1 = -1855;
    Sim.WindowY1 = 2841;
    Sim.WindowX2 = 1855;
    Sim.WindowY2 = 4931;
    Sim.AlternateView = "Yes";
}

void ExpectHandBackWindow() {
    EXPECT_EQ(Sim.WindowX1, -14850);
    EXPECT_EQ(Sim.WindowY1, -8355);
    EXPECT_EQ(Sim.WindowX2, 14850);
    EXPECT_EQ(Sim.WindowY2, 8355);
    EXPECT_EQ(Sim.AlternateView, "No");
}

TEST(GlobeKeys, AScenarioKeyEndsTheGlobeAfterTheNextFrameAndIsHandedBackUnchanged) {
    // Before the impact a key pressed during frame 10 is read by frame 11 and
    // handled after it.
    const GlobeOutcome run = RunGlobe(kSaginaw1, 100, CloseUpWindow, {{10, "Ctrl+A"}});
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.key, "\x01");
    EXPECT_EQ(run.framesPresented, 11u);
    ExpectHandBackWindow();
    EXPECT_EQ(Sim.PendingKey, "No");  // as the restart left it: only the caller sets it
}

TEST(GlobeKeys, ADigitSetsTheSpeedFilterAndHandsBackTheCarolinaBaysKey) {
    const GlobeOutcome run = RunGlobe(kSaginaw2, 100, CloseUpWindow, {{3, "5"}});
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.key, "\x13");
    EXPECT_EQ(Sim.SpeedBand, 5);
    ExpectHandBackWindow();
}

TEST(GlobeKeys, ADigitLateInTheRunOnlyClearsTheFilter) {
    // The last step at which a digit still ends the globe is 3000.
    AfterStartUp([] {
        for (const float step : {3000.0f, 3001.0f}) {
            GlobeRun run;
            run.GlobeStep = step;
            std::string key = "7";
            const GlobeNext next = GlobeKeyStage2(run, key);
            if (step == 3000) {
                EXPECT_EQ(next, GlobeNext::Return);
                EXPECT_EQ(key, "\x13");
                EXPECT_EQ(Sim.SpeedBand, 7);
            } else {
                EXPECT_EQ(next, GlobeNext::ReenterWithClear);
                EXPECT_EQ(Sim.SpeedBand, 0);
            }
        }
    });
}

TEST(GlobeKeys, AnExtendedKeyThatChoosesAScenarioEndsTheGlobeWithStartOver) {
    const GlobeOutcome run = RunGlobe(kSaginaw1, 100, {}, {{4, "F3"}});
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.key, ExtendedKey(61));
    EXPECT_EQ(Sim.PendingKey, "StartOver");
    EXPECT_EQ(Sim.Scenario, kOvertaking);
    EXPECT_EQ(Sim.ShowPaths, 1);
    EXPECT_EQ(Sim.PathMode, 1);
}

TEST(GlobeKeys, OtherKeysLetTheGlobeGoOn) {
    // The globe's own extended keys, a one-byte key with no meaning here, and
    // an extended key that HandleKey takes without choosing a scenario.
    const GlobeOutcome outcome =
        RunGlobe(kSaginaw1, 30, {}, {{3, "F8"}, {6, "Ctrl+B"}, {9, "Home"}, {12, "F12"}, {15, "x"}});
    EXPECT_FALSE(outcome.returned);
    EXPECT_EQ(outcome.framesPresented, 30u);
    AfterStartUp([] {
        GlobeRun run;
        std::string key = ExtendedKey(82);
        EXPECT_EQ(GlobeKeyStage2(run, key), GlobeNext::ReenterWithClear);
        EXPECT_EQ(key, ExtendedKey(82));
        EXPECT_EQ(Sim.PendingKey, "");
    });
}

TEST(GlobeKeys, EscEndsTheProgramFromInsideTheGlobe) {
    const GlobeOutcome run = RunGlobe(kSaginaw1, 100, {}, {{5, "Esc"}});
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(Sim.LastGlobeRun.Frame, 6);
    EXPECT_EQ(TextAt(0, 432), "Press any key to continue");  // the last text row of the 800 x 450 screen
}

TEST(GlobeKeys, AfterTheImpactAKeyPressedBetweenFramesIsNotLost) {
    // The key read at the frame's start is the first row poll's catch; the
    // later polls read the queue. Of several one-byte keys the last is handled.
    GlobeOutcome run = RunGlobe(kSaginaw1, kAfterImpact + 10, {}, {{kAfterImpact, "Ctrl+A"}});
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.key, "\x01");
    EXPECT_EQ(run.framesPresented, kAfterImpact + 1);
    run = RunGlobe(kSaginaw1, kAfterImpact + 10, {},
                   {{kAfterImpact, "x"}, {kAfterImpact, "Ctrl+B"}, {kAfterImpact, "Ctrl+A"}});
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.key, "\x01");
    run = RunGlobe(kSaginaw1, kAfterImpact + 10, {}, {{kAfterImpact, "Ctrl+A"}, {kAfterImpact, "Ctrl+B"}});
    EXPECT_FALSE(run.returned);
}

TEST(GlobeKeys, AnExtendedKeyCaughtByARowPollEndsTheFrameUnpresented) {
    // A one-byte key caught in an earlier row is handled; the extended key
    // that stopped the frame is lost, and the frame is not presented.
    const GlobeOutcome run = RunGlobe(kSaginaw1, kAfterImpact + 10, {},
                                      {{kAfterImpact, "x"}, {kAfterImpact, "Ctrl+D"}, {kAfterImpact, "F3"}});
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.key, "\x04");
    EXPECT_EQ(Sim.PendingKey, "No");
    EXPECT_EQ(Sim.LastGlobeRun.Frame, static_cast<int>(kAfterImpact + 1));
    EXPECT_EQ(run.framesPresented, kAfterImpact);
    // Alone, the extended key is handled at once and the globe goes on.
    RunGlobe(kSaginaw1, kAfterImpact + 3, {}, {{kAfterImpact, "x"}, {kAfterImpact, "F8"}});
    EXPECT_EQ(Sim.LastGlobeRun.Frame, static_cast<int>(kAfterImpact + 4));
}

TEST(GlobeDump, TheHeadlessDumpShowsTheGlobeRun) {
    RunGlobe(kSaginaw1, kSaginaw1ContactFrame + 40, [] {
        PlaceDebris(3, 3, -4600, -300, 4500, 0, 0, -9);   // falls in
        PlaceDebris(4, 4, -4600, -300, 4500, -20, 0, 0);  // flies off
        PlaceDebris(151, 4, -4600, -300, 4500, 0, 0, 0);  // beyond the globe's rows
        Sim.ParticleState[5][5] = 0.5;                    // idle, out in space: never moves
        Sim.ParticleX[5][5] = 20000;
    });
    std::ostringstream dump;
    DumpState(dump);
    const std::string text = dump.str();
    for (const char* line :
         {"GlobeFrame: 558\n", "GlobeStep: 41\n", "GlobeFirstContactFrame: 518\n", "GlobeView: Front\n",
          "GlobeDebrisFlying: 1\n", "GlobeDebrisLanded: 1\n", "GlobeDebrisIdle: 1\n", "GlobeCellsEmpty: 44997\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_NE(text.find("OutlinePoints: "), std::string::npos);
    EXPECT_NE(text.find("GlobeBody4XYZ: "), std::string::npos);
    EXPECT_LT(std::hypot(Sim.LastGlobeRun.BodyX[4], Sim.LastGlobeRun.BodyY[4], Sim.LastGlobeRun.BodyZ[4]), 6371);
}

}  // namespace
