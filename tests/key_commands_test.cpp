// The shared key commands of the extended keys, and the inverse sine and cosine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "main/procedures.h"
#include "state/state.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

// Passes one extended key to HandleKey as the main loop does; returns the key string after it.
std::string PressExtended(int code) {
    // ExtendedKey gives the key string the main loop would hold: a NUL followed by the code as a
    // character, as the view-key test checks. HandleKey may replace that string, for example with
    // "StartOver" when F1 chooses a scene, so the string is read back after the call.
    float keyCode = static_cast<float>(code);
    std::string keyString = ExtendedKey(code);
    HandleKey(keyCode, Sim.Scenario, keyString);
    return keyString;
}

// ---------------------------------------------------------------------------
// Angle helpers
// ---------------------------------------------------------------------------

TEST(AngleHelpers, ArcSinAndArcCosAtTheirEdges) {
    // NaN goes through the same path as ±1.5: neither function sees it as inside [−1, 1], so both
    // return 0 and only ArcCos beeps.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x;
        float arcSin, arcCos;
        bool arcCosBeeps;
    };
    // Results are compared with EXPECT_EQ, not within a tolerance, so each expected value is the
    // exact float the functions must return.
    const Case cases[] = {
        {0.5f, 0.52359879f, 1.0471976f, false},
        {-0.5f, -0.52359879f, 2.0943952f, false},
        {0.0f, 0.0f, 1.5707964f, false},
        {0.99999994f, 1.570451f, 0.00034526698f, false},
        {-0.99999994f, -1.570451f, 3.14124727f, false},
        // The ends: the sine keeps its sign at −1; the cosine is π at both.
        {1.0f, 1.5707964f, 3.1415927f, false},
        {-1.0f, -1.5707964f, 3.1415927f, false},
        // Outside [−1, 1]: 0, the cosine with a beep.
        {1.5f, 0.0f, 0.0f, true},
        {-1.5f, 0.0f, 0.0f, true},
        {nan, 0.0f, 0.0f, true},
    };
    // The headless platform counts beeps, so beeps_played can show how many a single call made.
    HeadlessScript script;
    run_headless(script, [&] {
        for (const Case& c : cases) {
            // The argument is passed as a named float so the last check can see whether either
            // call changed it.
            float x = c.x;
            const uint64_t beepsBefore = beeps_played();
            EXPECT_EQ(ArcSin(x), c.arcSin) << c.x;
            EXPECT_EQ(beeps_played(), beepsBefore) << "ArcSin never beeps, " << c.x;
            EXPECT_EQ(ArcCos(x), c.arcCos) << c.x;
            // This compares a difference, not a total, so beeps from earlier cases don't count.
            // For example, 1.5 must add exactly one beep and 0.5 none.
            EXPECT_EQ(beeps_played() - beepsBefore, c.arcCosBeeps ? 1u : 0u) << c.x;
            EXPECT_TRUE(x == c.x || (std::isnan(x) && std::isnan(c.x))) << "the argument is left alone";
        }
    });
}

// ---------------------------------------------------------------------------
// Function keys through the running program
// ---------------------------------------------------------------------------

// The switches the function keys act on.
struct Switches {
    std::string scenario, earth, mars, jupiter, saturn, outer, outgassing;
    float earthTilt;
    int latitudeLines, autoZoom, showPaths, pathMode;
    double cometRadius;

    // Every field goes into one tuple of references, so operator== compares them all in
    // declaration order. A new field must be added to Tie, or equality will ignore it.
    auto Tie() const {
        return std::tie(scenario, earth, mars, jupiter, saturn, outer, outgassing, earthTilt, latitudeLines, autoZoom,
                        showPaths, pathMode, cometRadius);
    }
    bool operator==(const Switches& o) const { return Tie() == o.Tie(); }
};

// Lets gtest print both sides, field by field, when an EXPECT_EQ on Switches fails.
std::ostream& operator<<(std::ostream& out, const Switches& s) {
    return out << s.scenario << " | gravity " << s.earth << ' ' << s.mars << ' ' << s.jupiter << ' ' << s.saturn
               << ' ' << s.outer << " | outgassing " << s.outgassing << " | tilt " << s.earthTilt << " | latitude "
               << s.latitudeLines << " | auto zoom " << s.autoZoom << " | paths " << s.showPaths << ' ' << s.pathMode
               << " | radius " << s.cometRadius;
}

// The brace list must follow the declaration order of the fields in Switches, scenario first and
// cometRadius last.
Switches CurrentSwitches() {
    return {Sim.Scenario,   Sim.EarthGravity,  Sim.MarsGravity, Sim.JupiterGravity, Sim.SaturnGravity,
            Sim.OuterGravity, Sim.Outgassing,  Sim.EarthTilt,   Sim.LatitudeLines,  Sim.AutoZoom,
            Sim.ShowPaths,  Sim.PathMode,      Sim.CometRadius};
}

// Runs the scene for four frames, with the keys typed ahead. F1ToF5 relies on that count when it
// expects step 3.
Switches SwitchesAfter(const std::string& scene, const std::vector<std::string>& keys) {
    RunScene(scene, keys, 4);
    return CurrentSwitches();
}

TEST(FunctionKeys, EachKeySetsItsSwitchInASkipAndASwiftTuttleScene) {
    struct Case {
        std::string scene, key;
        std::function<void(Switches&)> change;
    };
    const Case cases[] = {
        // Skip scene: tilt, latitude lines, auto zoom, comet radius, paths.
        {kOvertaking, "F6", [](Switches& s) { s.cometRadius = 25; }},
        {kOvertaking, "F7", [](Switches& s) { s.showPaths = 0, s.pathMode = 0; }},
        {kOvertaking, "F8", [](Switches& s) { s.earthTilt = 23.4f; }},
        {kOvertaking, "F9", [](Switches& s) { s.earthTilt = 18; }},
        {kOvertaking, "F10", [](Switches& s) { s.earthTilt = 16; }},
        {kOvertaking, "F11", [](Switches& s) { s.latitudeLines = 0; }},
        {kOvertaking, "F12", [](Switches& s) { s.autoZoom = 1; }},
        // Swift-Tuttle scene: planet gravity, outgassing, paths.
        {kOrbit, "F6", [](Switches& s) { s.outgassing = "No"; }},
        {kOrbit, "F7", [](Switches& s) { s.showPaths = 0, s.pathMode = 0; }},
        {kOrbit, "F8", [](Switches& s) { s.earth = "Off"; }},
        {kOrbit, "F9", [](Switches& s) { s.mars = "Off"; }},
        {kOrbit, "F10", [](Switches& s) { s.jupiter = "Off"; }},
        {kOrbit, "F11", [](Switches& s) { s.saturn = "Off"; }},
        {kOrbit, "F12", [](Switches& s) { s.outer = "Off"; }},
    };
    // Each case expects these keyless bases with a single field changed. The asserts pin the
    // values the case table assumes: tilt 17, radius 50 and Earth gravity On.
    const Switches skipBase = SwitchesAfter(kOvertaking, {});
    const Switches orbitBase = SwitchesAfter(kOrbit, {});
    ASSERT_EQ(skipBase.earthTilt, 17);
    ASSERT_EQ(skipBase.cometRadius, 50);
    ASSERT_EQ(orbitBase.earth, "On");
    for (const Case& c : cases) {
        // The base is chosen by comparing scene strings, so any scene other than kOvertaking takes
        // the orbit base.
        Switches expected = c.scene == kOvertaking ? skipBase : orbitBase;
        c.change(expected);
        EXPECT_EQ(SwitchesAfter(c.scene, {c.key}), expected) << c.scene << ", " << c.key;
    }
}

TEST(FunctionKeys, F1ToF5ChooseTheSkipScenesFromAnyScene) {
    // Indexed by key: F1 gives kSwiftAbove and F5 gives kHeadOn. Each key is tried from a skip
    // scene and from a Swift-Tuttle scene.
    const std::string chosen[] = {kSwiftAbove, kFromAbove, kOvertaking, kCrossing, kHeadOn};
    for (const std::string& scene : {kHeadOn, kOrbit}) {
        for (int k = 0; k < 5; ++k) {
            SwitchesAfter(scene, {"F" + std::to_string(k + 1)});
            EXPECT_EQ(Sim.Scenario, chosen[k]) << scene << ", F" << k + 1;
            // Restarted at once: frames 2 to 4 are the chosen scene's first passes.
            EXPECT_EQ(Sim.StepCount, 3) << scene << ", F" << k + 1;
        }
    }
}

TEST(FunctionKeys, SceneChoiceInTheSwiftTuttleScenesEndsAtStep20000) {
    struct Case {
        std::string scene;
        int32_t step;
        bool chooses;
    };
    // The cutoff applies to ImpactAtStart and Orbit: 19999 still chooses, but 20000 and 25000
    // don't. Overtaking at 25000 and JupiterYear at 90000 still choose.
    const Case cases[] = {{kImpactAtStart, 19999, true}, {kImpactAtStart, 20000, false}, {kOrbit, 25000, false},
                          {kOvertaking, 25000, true},    {kJupiterYear, 90000, true}};
    for (const Case& c : cases) {
        WithScene(c.scene, [&] {
            Sim.StepCount = c.step;
            const uint64_t frames = frames_presented();
            // Code 59 is F1, seven below F8's 66, which chooses kSwiftAbove.
            const std::string keyString = PressExtended(59);
            if (c.chooses) {
                EXPECT_EQ(keyString, "StartOver") << c.scene << " at " << c.step;
                EXPECT_EQ(Sim.Scenario, kSwiftAbove);
                EXPECT_EQ(frames_presented(), frames) << "a choice returns at once";
            } else {
                // When no choice is made, the two-byte key string comes back unchanged.
                EXPECT_EQ(keyString, std::string(1, '\0') + ";") << c.scene << " at " << c.step;
                EXPECT_EQ(Sim.Scenario, c.scene);
                EXPECT_EQ(frames_presented(), frames + 1) << "only the frame is presented again";
            }
        });
    }
}

TEST(FunctionKeys, AnUnusedCodeOnlySetsTheWindowAndPresentsTheFrame) {
    WithScene(kOvertaking, [] {
        // The window, auto zoom and pending key are set to known values so the checks below can
        // show that only the window mapping is applied.
        Sim.WindowX1 = 100, Sim.WindowY1 = 200, Sim.WindowX2 = 1878, Sim.WindowY2 = 1200;
        Sim.AutoZoom = 1;
        Sim.PendingKey = "No";
        const uint64_t frames = frames_presented();
        float code = 116;  // the second letter of "StartOver"
        std::string keyString = "StartOver";
        std::string scenario = Sim.Scenario;
        // A local copy of the scenario is passed, so the check on scenario sees any write
        // HandleKey makes to it.
        HandleKey(code, scenario, keyString);
        EXPECT_EQ(keyString, "StartOver");
        EXPECT_EQ(scenario, kOvertaking);
        EXPECT_EQ(code, 116);
        EXPECT_EQ(frames_presented(), frames + 1);
        EXPECT_EQ(Sim.AutoZoom, 1);
        EXPECT_EQ(Sim.PendingKey, "No");
        // The world window now maps (100, 1200) to the top-left pixel.
        set_pixel(100, 1200, rgb_colour(1, 2, 3));
        EXPECT_EQ(screen_pixel(0, 0), rgb_colour(1, 2, 3));
    });
}

// ---------------------------------------------------------------------------
// Tilt keys
// ---------------------------------------------------------------------------

TEST(TiltKeys, StepsLandOnTenthsAndStayWithin23Point4) {
    // These are the extended codes of F8, F9 and F10. The expected rows show F9 stepping by one up
    // to 23, then by tenths, and stopping at 23.4, with F10 the same toward −23.4.
    constexpr int F8 = 66, F9 = 67, F10 = 68;
    struct Case {
        float startTilt, startStep;
        std::vector<int> keys;
        std::vector<float> tilts;
    };
    const Case cases[] = {
        {17, 0, {F8, F8, F8}, {23.4f, -23.4f, 23.4f}},
        {17, 0, {F10, F8}, {16, -23.4f}},
        {22, 0, {F9, F9, F9, F9, F9, F9}, {23, 23.1f, 23.2f, 23.3f, 23.4f, 23.4f}},
        {17, 0, {F9, F9, F9, F9, F9, F9, F9}, {18, 19, 20, 21, 22, 23, 23.1f}},
        {23.4f, 0, {F10, F10, F9, F9}, {22.4f, 21.4f, 22.4f, 22.5f}},
        {22.4f, 0, {F9, F9}, {22.5f, 22.6f}},
        {-22, 0, {F10, F10, F10, F10, F10, F10}, {-23, -23.1f, -23.2f, -23.3f, -23.4f, -23.4f}},
    };
    WithScene(kOvertaking, [&] {
        for (const Case& c : cases) {
            Sim.EarthTilt = c.startTilt;
            // TiltStep is reset with the tilt for each case, so presses from an earlier case can't
            // change how this one steps.
            Sim.TiltStep = c.startStep;
            for (size_t k = 0; k < c.keys.size(); ++k) {
                PressExtended(c.keys[k]);
                EXPECT_EQ(Sim.EarthTilt, c.tilts[k]) << "from " << c.startTilt << ", key " << k + 1;
            }
        }
    });
}

// ---------------------------------------------------------------------------
// Comet radius key
// ---------------------------------------------------------------------------

TEST(RadiusKey, CyclesTheRadiusAndRebuildsAFullDiscAtTheNucleus) {
    struct Case {
        std::string scene;
        int16_t choice;
        double radius;
        long cells;
    };
    // 125 goes to 150 and 150 wraps to 25. 135, which the cycle never produces, also goes to 25. A
    // cell count of −1 means the count isn't checked.
    const Case cases[] = {
        {kOvertaking, 0, 25, 1961},   {kOvertaking, 25, 50, 7845}, {kOvertaking, 125, 150, -1},
        {kOvertaking, 150, 25, 1961}, {kOvertaking, 135, 25, 1961},
        // Full size even where the set-up halves the disc.
        {kJupiterYear, 25, 50, 7845},
    };
    for (const Case& c : cases) {
        WithScene(c.scene, [&] {
            Sim.CometRadiusChoice = c.choice;
            // The nucleus is placed at a known position and velocity. The rebuilt disc copies the
            // velocity and offsets each cell's position by (i − 150, j − 150): cell 170 gets x =
            // 1234.5 + 20.
            Sim.ParticleX[150][150] = 1234.5;
            Sim.ParticleY[150][150] = -987.25;
            Sim.ParticleVX[150][150] = 3.25;
            Sim.ParticleVY[150][150] = -1.5;
            // A cell far outside every radius keeps its colour and velocity.
            Sim.ParticleColour[1][300] = rgb_colour(9, 8, 7);
            Sim.ParticleVX[1][300] = 77;
            Sim.ParticleState[1][300] = 1.2;
            const int32_t step = Sim.StepCount;
            PressExtended(64);

            EXPECT_EQ(Sim.CometRadiusChoice, c.radius) << c.scene << " from " << c.choice;
            EXPECT_EQ(Sim.CometRadius, c.radius);
            if (c.cells >= 0) {
                EXPECT_EQ(CountState(1), c.cells);
            }
            EXPECT_EQ(CountState(1) + CountState(0), 300L * 300L) << "every other cell is emptied";
            EXPECT_EQ(Sim.CometVX, 3.25f);
            EXPECT_EQ(Sim.CometVY, -1.5f);
            EXPECT_EQ(Sim.ParticleState[150][150], 1);
            EXPECT_EQ(Sim.ParticleVX[150 + 20][150], 3.25);
            EXPECT_EQ(Sim.ParticleVY[150][150 - 20], -1.5);
            EXPECT_EQ(Sim.ParticleX[150 + 20][150], 1254.5);
            EXPECT_EQ(Sim.ParticleY[150][150 - 20], -1007.25);
            EXPECT_EQ(Sim.ParticleColour[150 + 3][150 + 3], rgb_colour(255, 26, 51)) << "153 / 6 = 25.5, ties to even";
            EXPECT_EQ(Sim.ParticleState[1][300], 0);
            EXPECT_EQ(Sim.ParticleX[1][300], 1234.5 - 149);
            EXPECT_EQ(Sim.ParticleY[1][300], -987.25 + 150);
            EXPECT_EQ(Sim.ParticleColour[1][300], rgb_colour(9, 8, 7));
            EXPECT_EQ(Sim.ParticleVX[1][300], 77);
            EXPECT_EQ(Sim.I, 301);
            EXPECT_EQ(Sim.J, 301);
            // Pressing the key rebuilds the disc without advancing a pass.
            EXPECT_EQ(Sim.StepCount, step);
        });
    }
}

// ---------------------------------------------------------------------------
// View keys
// ---------------------------------------------------------------------------

struct Window {
    float x1, y1, x2, y2;
    // Edges are floats compared exactly, so expected windows must be written as the same float
    // values the keys produce.
    bool operator==(const Window& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

std::ostream& operator<<(std::ostream& out, const Window& w) {
    return out << '(' << w.x1 << ", " << w.y1 << ")-(" << w.x2 << ", " << w.y2 << ')';
}

Window CurrentWindow() { return {Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2}; }

void SetWindow(const Window& w) {
    Sim.WindowX1 = w.x1;
    Sim.WindowY1 = w.y1;
    Sim.WindowX2 = w.x2;
    Sim.WindowY2 = w.y2;
}

TEST(ViewKeys, PanByAFifthOfATenthAndZoomAboutTheCentre) {
    // The Home window of the skip scenes: 27360 km wide, 15390 km high.
    const Window home{1440, -4500, 28800, 10890};
    struct Case {
        int code;
        Window after;
    };
    // Up and Down move both y edges by 769.5, a twentieth of the 15390 height. Left and Right move
    // x by 1368, a twentieth of 27360. PgUp halves both extents about the centre (15120, 3195),
    // and PgDn makes them 1.5 times as large.
    const Case cases[] = {
        {71, home},
        {72, {1440, -5269.5f, 28800, 10120.5f}},     // Up
        {80, {1440, -3730.5f, 28800, 11659.5f}},     // Down
        {75, {2808, -4500, 30168, 10890}},           // Left
        {77, {72, -4500, 27432, 10890}},             // Right
        {73, {8280, -652.5f, 21960, 7042.5f}},       // PgUp
        {81, {-5400, -8347.5f, 35640, 14737.5f}},    // PgDn
        {74, home}, {76, home}, {78, home},          // no window change
    };
    WithScene(kOvertaking, [&] {
        for (const Case& c : cases) {
            SetWindow(home);
            Sim.AutoZoom = 1;
            Sim.PendingKey = "No";
            // View keys return the key string unchanged.
            EXPECT_EQ(PressExtended(c.code), std::string(1, '\0') + static_cast<char>(c.code));
            EXPECT_EQ(CurrentWindow(), c.after) << "code " << c.code;
            // Every listed code turns auto zoom off and clears the pending key, even 74, 76 and
            // 78, which leave the window alone.
            EXPECT_EQ(Sim.AutoZoom, 0) << "code " << c.code;
            EXPECT_EQ(Sim.PendingKey, "") << "code " << c.code;
        }
    });
}

TEST(ViewKeys, HomeAndEndPresetsByScene) {
    struct Case {
        std::string scene;
        int code;
        Window after;
        std::string alternateView;  // after the key
    };
    // Starting from an unrelated window shows that the preset replaces all four edges.
    const Window anywhere{0, 0, 1000, 1000};
    const Case cases[] = {
        {kOvertaking, 71, {1440, -4500, 28800, 10890}, ""},
        {kDemo, 71, {-60500, -69300, 206000, 74580}, ""},
        {kOrbit, 71, {-9e8f, -2.29e9f, 9e9f, 4.29e9f}, "No"},
        {kJupiterYear, 71, {-4.8e9f, -2.7e9f, 4.8e9f, 2.7e9f}, ""},
        {kOvertaking, 79, {-43740, -132000, 445477, 143198}, ""},
        {kJupiterYear, 79, {-9.6e8f, -5.4e8f, 9.6e8f, 5.4e8f}, ""},
    };
    for (const Case& c : cases) {
        WithScene(c.scene, [&] {
            SetWindow(anywhere);
            PressExtended(c.code);
            EXPECT_EQ(CurrentWindow(), c.after) << c.scene << ", code " << c.code;
            EXPECT_EQ(Sim.AlternateView, c.alternateView) << c.scene;
        });
    }
}

TEST(ViewKeys, EndAlternatesBetweenTheNucleusAndTheSunInTheSwiftTuttleScenes) {
    WithScene(kImpactAtStart, [] {
        ASSERT_EQ(Sim.AlternateView, "No");
        Sim.ParticleX[150][150] = 1.5e8;
        Sim.ParticleY[150][150] = -2e8;
        PressExtended(79);
        // The first End centres a 1.98e9 by 1.316e9 window on the nucleus cell (150, 150) and sets
        // AlternateView to "Yes". The second End centres it on the origin.
        EXPECT_EQ(CurrentWindow(), (Window{static_cast<float>(1.5e8 - 9.9e8), static_cast<float>(-2e8 - 6.58e8),
                                           static_cast<float>(1.5e8 + 9.9e8), static_cast<float>(-2e8 + 6.58e8)}));
        EXPECT_EQ(Sim.AlternateView, "Yes");
        PressExtended(79);
        EXPECT_EQ(CurrentWindow(), (Window{-9.9e8f, -6.58e8f, 9.9e8f, 6.58e8f}));
        EXPECT_EQ(Sim.AlternateView, "No");
    });
}

TEST(ViewKeys, ZoomStopsBeforeTheWindowDegenerates) {
    // Without the limits some 25 PgUp presses leave no height at all, and some
    // 195 PgDn presses overflow the width: every later frame would divide by it.
    struct Case {
        int code, presses;
        double lowest, highest;  // bounds of the extent that reaches its limit first
    };
    // PgUp halves the window, so the smallest extent stops between 1 and 2. PgDn multiplies it by
    // 1.5, so the largest stops within a factor of 1.5 below the 1e12 cap.
    const Case cases[] = {{73, 60, 1, 2}, {81, 300, 1e12 / 1.5, 1e12}};
    for (const Case& c : cases) {
        // WithScene hands back the script, so ExpectNoErrorBox can check that the whole run raised
        // no error box.
        const HeadlessScript script = WithScene(kOvertaking, [&] {
            SetWindow({1440, -4500, 28800, 10890});
            const uint64_t frames = frames_presented();
            for (int k = 0; k < c.presses; ++k) PressExtended(c.code);
            EXPECT_EQ(frames_presented(), frames + c.presses) << "every press still presents the frame";
            const Window w = CurrentWindow();
            const double width = w.x2 - w.x1, height = w.y2 - w.y1;
            const double limiting = c.code == 73 ? std::min(width, height) : std::max(width, height);
            EXPECT_GE(limiting, c.lowest) << "code " << c.code << ", " << w;
            EXPECT_LE(limiting, c.highest) << "code " << c.code << ", " << w;
            EXPECT_GE(std::min(width, height), 1) << "code " << c.code;
            EXPECT_LE(std::max(width, height), 1e12) << "code " << c.code;
            // The panning keys stay usable there.
            for (int code : {72, 75, 77, 80}) PressExtended(code);
            EXPECT_TRUE(std::isfinite(Sim.WindowX1) && std::isfinite(Sim.WindowY2));
            EXPECT_GT(Sim.WindowX2, Sim.WindowX1);
            EXPECT_GT(Sim.WindowY2, Sim.WindowY1);
        });
        ExpectNoErrorBox(script);
    }
}

TEST(ViewKeys, AViewKeyThatWouldNarrowBelowOneKilometreLeavesTheWindow) {
    WithScene(kOvertaking, [] {
        // The window is 1.5 by 1 and centred on (100.75, 100.5).
        const Window small{100, 100, 101.5f, 101};
        SetWindow(small);
        PressExtended(73);  // would give 0.75 km by 0.5 km
        EXPECT_EQ(CurrentWindow(), small);
        PressExtended(81);  // 1.5 times as large is fine
        // PgDn widens to 2.25 by 1.5 about the same centre: 100.75 − 1.125 = 99.625 and 100.5 −
        // 0.75 = 99.75.
        EXPECT_EQ(CurrentWindow(), (Window{99.625f, 99.75f, 101.875f, 101.25f}));
    });
}

}  // namespace
