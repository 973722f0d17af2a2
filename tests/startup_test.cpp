// Start-up, restart point, planet and scenario tables, particle disc, Earth surface and the first key.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "main/main_program.h"
#include "main/procedures.h"
#include "state/state.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

// The fifteen scenario names, in the order the loops below visit them; each loop starts every name
// afresh from the start-up scene.
const std::string kAllScenarios[] = {kOvertaking,    kFromAbove, kSwiftAbove,      kCrossing,  kHeadOn,
                                     kImpactAtStart, kOrbit,   kJupiterNearMiss, kJupiter10, kJupiterYear,
                                     kJupiterTwice,  kDemo,    kCarolina,        kSaginaw1,  kSaginaw2};

// Runs the start-up (always into "Saginaw 1"), then, for each scenario in
// `chain`, `before` and one more restart with its set-up. Returns with the
// state of the last set-up in Sim; the platform state stays readable.
void StartScenes(const std::vector<std::string>& chain = {}, const std::function<void()>& before = {}) {
    // The first restart and particle build set up the start-up scene itself; each scenario of the
    // chain is then built on top of whatever that scene left in Sim.
    AfterStartUp([&] {
        // RestartPoint must run before BuildParticles: the disc is laid out from values the
        // restart sets, such as StartX, StartY, the comet velocity and the row's radius.
        RestartPoint();
        BuildParticles();
        for (const std::string& scenario : chain) {
            // The hook runs after the previous scene is built and before the new name is set, so a
            // test can change Sim as a user would between scenes; anything the next restart does
            // not overwrite carries over.
            if (before) before();
            // Only the name chooses the next scene; RestartPoint reads Sim.Scenario to pick its
            // row and family.
            Sim.Scenario = scenario;
            RestartPoint();
            BuildParticles();
        }
    });
}

// Counts grid cells whose state is not 0; CountsByDiscRadius expects this to equal CountState(1),
// so a built disc holds no cell in any other state.
long CountNonEmpty() { return kGridCells * kGridCells - CountState(0); }

// ---------------------------------------------------------------------------
// Start-up and restart point
// ---------------------------------------------------------------------------

TEST(StartUp, FirstScenarioIsSaginaw1WithItsDefaults) {
    // With an empty chain only the start-up scene is built, so every value below is what start-up
    // plus the Saginaw 1 restart leaves.
    StartScenes();
    EXPECT_EQ(Sim.Scenario, kSaginaw1);
    EXPECT_EQ(Sim.SaveFileName, "D:/Halvoria/");
    EXPECT_EQ(Sim.UniformColourName, "No");
    EXPECT_EQ(Sim.UniformColour, 0xFFFFFF00u);
    EXPECT_EQ(Sim.EarthTilt, 0.0f);
    EXPECT_EQ(Sim.AutoZoom, 0);
    EXPECT_EQ(Sim.ShowPaths, 0);
    EXPECT_EQ(Sim.PathMode, 0);
    EXPECT_EQ(Sim.LatitudeLines, 0);
    EXPECT_EQ(Sim.ReemitOn, "No");
    EXPECT_EQ(Sim.DebrisColumns, 200);
    EXPECT_EQ(Sim.ScreenSizeIndex, 9);
    EXPECT_EQ(Sim.EarthRotation, "Yes");
    EXPECT_EQ(Sim.Pi, 3.141592653589793);
    // Twice the km³/s² value, kept although the restart switches SunGM to m³/s².
    EXPECT_EQ(Sim.TwoSunGM, 2.6550825056e11);
    // Compared against the same product the restart computes, GravConst times SunMass, so the
    // equality is exact rather than a rounded constant.
    EXPECT_EQ(Sim.SunGM, 6.67408e-11 * 1.9891e30);
    // The view port spans the whole screen image with inclusive corners: x2 = 1777 - 1 = 1776 and
    // y2 = 1000 - 1 = 999.
    EXPECT_EQ(image_width(screen_image()), 1777);
    EXPECT_EQ(image_height(screen_image()), 1000);
    const PixelRect vp = view_port();
    EXPECT_EQ(vp.x1, 0);
    EXPECT_EQ(vp.y1, 0);
    EXPECT_EQ(vp.x2, 1776);
    EXPECT_EQ(vp.y2, 999);
}

TEST(StartUp, ZoomDeltaTableByEdgeAndPhase) {
    StartScenes();
    // Rows are edges and columns phases, 0 to 4 each; row 0 and columns 0 and 4 are all zero, so
    // only edges 1 to 4 in phases 1 to 3 move the zoom.
    const int expected[5][5] = {
        {0, 0, 0, 0, 0}, {0, 19, -10, -15, 0}, {0, 17, -8, -10, 0}, {0, -21, 10, 15, 0}, {0, -6, 4, 7, 0}};
    for (int edge = 0; edge <= 4; ++edge)
        for (int phase = 0; phase <= 4; ++phase)
            EXPECT_EQ(Sim.ZoomDelta[edge][phase], expected[edge][phase]) << edge << "," << phase;
}

TEST(RestartPoint, SetsConstantsAndBookkeeping) {
    // Overtaking started from Saginaw 1 shows what a skip-family restart leaves; FamilySettings
    // shows which of these values the other families change.
    StartScenes({kOvertaking});
    EXPECT_EQ(Sim.AccelStep, 1);
    EXPECT_EQ(Sim.TimeStep, 1);
    EXPECT_EQ(Sim.SunRadius, 695700);
    EXPECT_EQ(Sim.SunMass, 1.9891e30);
    EXPECT_EQ(Sim.GravConst, 6.67408e-11);
    EXPECT_EQ(Sim.CentralX, 5500);
    EXPECT_EQ(Sim.CentralY, -2000);
    EXPECT_EQ(Sim.CentralRadius, 6371);
    EXPECT_EQ(Sim.CentralMass, 5.972e24);
    // Derived from the two values above: 6.67408e-11 * 5.972e24, computed the same way so the
    // comparison can be exact.
    EXPECT_EQ(Sim.CentralGM, 6.67408e-11 * 5.972e24);
    EXPECT_EQ(Sim.EmitRow, 300);
    EXPECT_EQ(Sim.NucleusI, 150);
    EXPECT_EQ(Sim.NucleusJ, 150);
    EXPECT_EQ(Sim.PathOldX, 160);
    EXPECT_EQ(Sim.PathMidY, 170);
    EXPECT_EQ(Sim.PathNewX, 180);
    // 200 debris columns give 60000 points, that is 300 per column; the next test checks how a
    // fractional product is cut.
    EXPECT_EQ(Sim.PointCount, 60000);
    EXPECT_EQ(Sim.PendingKey, "No");
    EXPECT_EQ(Sim.ImpactAtStart, "No");
    // The skip scene switches latitude lines, path display and path mode on, where Saginaw 1 left
    // all three at 0.
    EXPECT_EQ(Sim.LatitudeLines, 1);
    EXPECT_EQ(Sim.ShowPaths, 1);
    EXPECT_EQ(Sim.PathMode, 1);
    // Step counters and the key text start from zero on every restart, so nothing of the scene
    // before leaks into the new run's timing.
    EXPECT_EQ(Sim.StepCount, 0);
    EXPECT_EQ(Sim.ContactStep, 0);
    EXPECT_EQ(Sim.ExitStep, 0);
    EXPECT_EQ(Sim.KeyPress, "");
    // The loops of the set-up leave the shared indices one past their end.
    EXPECT_EQ(Sim.I, 301);
    EXPECT_EQ(Sim.J, 301);
    // Kept from the first scenario: no skip row sets them.
    EXPECT_EQ(Sim.SaveFileName, "D:/Halvoria/");
    EXPECT_EQ(Sim.AutoZoom, 0);
}

TEST(RestartPoint, PointCountIsTheFloorOfTheProduct) {
    struct Case {
        double columns;
        double points;
    };
    // Each product is DebrisColumns * 300 with the fraction dropped: 266.676 * 300 = 80002.8 gives
    // 80002, and 166.67 * 300 falls just short of 50001 in double arithmetic, so it gives 50000.
    for (const Case c : {Case{16.67, 5001}, Case{166.67, 50000}, Case{266.676, 80002}, Case{200, 60000}}) {
        // The column count is set between Saginaw 1 and Overtaking, so the Overtaking restart is
        // the one that computes PointCount from it.
        StartScenes({kOvertaking}, [&] { Sim.DebrisColumns = c.columns; });
        EXPECT_EQ(Sim.PointCount, c.points) << c.columns;
    }
}

TEST(RestartPoint, RandomGeneratorAfterSetUp) {
    // Every program start begins from the same state, whatever the scene builds.
    uint32_t afterFirst = 0, afterSecond = 0;
    float firstValue = 0;
    AfterStartUp([&] {
        // afterFirst is taken after the start-up build and its Saginaw 1 build, before any number
        // is drawn by the test.
        RestartPoint();
        BuildParticles();
        afterFirst = random_state();
        // Drawn after the state was read, so it is the first number the generator gives from state
        // 4210688.
        firstValue = random_number();
        // Seeding keeps the low 8 bits of the state that the run had reached.
        set_random_state(0x123456);
        Sim.Scenario = kHeadOn;
        RestartPoint();
        BuildParticles();
        afterSecond = random_state();
    });
    // 4210688 is 0x404000; after set_random_state(0x123456) the Head-on build ends at 0x404056,
    // the same upper bits with the low byte 0x56 of the state set before it.
    EXPECT_EQ(afterFirst, 4210688u);
    EXPECT_EQ(firstValue, 0.011211574077606201f);
    EXPECT_EQ(afterSecond, 0x404056u);
}

// ---------------------------------------------------------------------------
// Planet table
// ---------------------------------------------------------------------------

TEST(PlanetTable, DefaultLayoutOutsideTheJupiterScenes) {
    // Orbit lies outside the Jupiter scenes, so planets sit on the x axis and move along z, with
    // Earth on the negative side.
    StartScenes({kOrbit});
    EXPECT_EQ(Sim.EarthPlanetX, -152600000);
    EXPECT_EQ(Sim.EarthPlanetVZ, -29790);
    EXPECT_EQ(Sim.EarthPlanetVY, 0);
    EXPECT_EQ(Sim.MarsX, 227939200);
    EXPECT_EQ(Sim.MarsVZ, -24000);
    EXPECT_EQ(Sim.JupiterX, 778000000);
    EXPECT_EQ(Sim.JupiterVZ, -13071);
    EXPECT_EQ(Sim.SaturnX, 1433530000);
    EXPECT_EQ(Sim.SaturnVZ, -9680);
    EXPECT_EQ(Sim.UranusX, 2875000000);
    EXPECT_EQ(Sim.UranusVZ, -6800);
    EXPECT_EQ(Sim.NeptuneX, 4500000000);
    EXPECT_EQ(Sim.NeptuneVZ, -5430);
    // The moon's place and velocity are the same in both layouts; the Jupiter test below expects
    // the very same values.
    EXPECT_EQ(Sim.JupiterMoonX, -779570400);
    EXPECT_EQ(Sim.JupiterMoonVY, 13071);
    EXPECT_EQ(Sim.JupiterMoonVZ, 0);
}

TEST(PlanetTable, JupiterLayoutInTheJupiterScenes) {
    // In the Jupiter layout Earth and Jupiter swap sides and their speeds turn from z to y: Earth
    // at +150000000 with VY -29790, Jupiter at -778000000 with VY +13071.
    StartScenes({kJupiterYear});
    EXPECT_EQ(Sim.EarthPlanetX, 150000000);
    EXPECT_EQ(Sim.EarthPlanetVY, -29790);
    EXPECT_EQ(Sim.EarthPlanetVZ, 0);
    EXPECT_EQ(Sim.JupiterX, -778000000);
    EXPECT_EQ(Sim.JupiterVY, 13071);
    EXPECT_EQ(Sim.JupiterVZ, 0);
    EXPECT_EQ(Sim.MarsVY, -24000);
    EXPECT_EQ(Sim.NeptuneVY, -5430);
    EXPECT_EQ(Sim.JupiterMoonX, -779570400);
    EXPECT_EQ(Sim.JupiterMoonVY, 13071);
    EXPECT_EQ(Sim.SunDrawRadius, 14000000);
}

TEST(PlanetTable, MassesRadiiAndGravitationalParameters) {
    StartScenes();
    struct Body {
        const char* name;
        double mass, radius, gm;
    };
    const Body bodies[] = {
        {"Earth", Sim.EarthPlanetMass, Sim.EarthPlanetRadius, Sim.EarthPlanetGM},
        {"Mars", Sim.MarsMass, Sim.MarsRadius, Sim.MarsGM},
        {"Jupiter", Sim.JupiterMass, Sim.JupiterRadius, Sim.JupiterGM},
        {"JupiterMoon", Sim.JupiterMoonMass, Sim.JupiterMoonRadius, Sim.JupiterMoonGM},
        {"Saturn", Sim.SaturnMass, Sim.SaturnRadius, Sim.SaturnGM},
        {"Uranus", Sim.UranusMass, Sim.UranusRadius, Sim.UranusGM},
        {"Neptune", Sim.NeptuneMass, Sim.NeptuneRadius, Sim.NeptuneGM},
    };
    // Same order as `bodies`: Earth, Mars, Jupiter, the moon, Saturn, Uranus and Neptune.
    const double masses[] = {5.972e24, 6.417e23, 1.8982e27, 6.417e22, 5.6834e26, 8.681e25, 1.02413e26};
    const double radii[] = {6371, 3396, 69911, 2634, 58000, 25559, 24764};
    // Rounded reference values; for Earth, 5.972e24 * 6.67408e-11 = 3.98576e14.
    const double approxGM[] = {3.98576e14, 4.28276e13, 1.26687e17, 4.28276e12, 3.79315e16, 5.79377e15, 6.83513e15};
    for (int b = 0; b < 7; ++b) {
        EXPECT_EQ(bodies[b].mass, masses[b]) << bodies[b].name;
        EXPECT_EQ(bodies[b].radius, radii[b]) << bodies[b].name;
        // Set after GravConst, even at the very first call when it was still 0.
        EXPECT_EQ(bodies[b].gm, masses[b] * 6.67408e-11) << bodies[b].name;
        // Allows one part in 100000, enough for the six-figure references while the exact check
        // above holds the real product.
        EXPECT_NEAR(bodies[b].gm / approxGM[b], 1.0, 1e-5) << bodies[b].name;
    }
}

TEST(PlanetTable, RestartTurnsEveryGravitySwitchOnAgain) {
    bool first = true;
    // The hook acts only on its first call, between Saginaw 1 and Orbit; two restarts follow, and
    // the last must leave all five switches On.
    StartScenes({kOrbit, kOvertaking}, [&] {
        if (!first) return;
        first = false;
        Sim.MarsGravity = "Off";
        Sim.OuterGravity = "Off";
    });
    // Pointers let one loop read the five string fields where they live in Sim.
    for (const std::string* s : {&Sim.EarthGravity, &Sim.MarsGravity, &Sim.JupiterGravity, &Sim.SaturnGravity,
                                 &Sim.OuterGravity})
        EXPECT_EQ(*s, "On");
}

TEST(PlanetTable, OnlyTheFourImpactJupiterScenesUseTheJupiterLayout) {
    for (const std::string& scenario : kAllScenarios) {
        StartScenes({scenario});
        // rfind with position 0 is a prefix test: names starting with "Impact Jupiter" expect
        // Earth at +150000000, every other scene at -152600000.
        const bool jupiter = scenario.rfind("Impact Jupiter", 0) == 0;
        EXPECT_EQ(Sim.EarthPlanetX, jupiter ? 150000000 : -152600000) << scenario;
    }
}

// ---------------------------------------------------------------------------
// Scenario table
// ---------------------------------------------------------------------------

struct RowExpectation {
    std::string name;
    float vx, vy, startX, startY;
    double radius;
    // Window corners in the order x1, y1, x2, y2, as compared against WindowX1 to WindowY2.
    float window[4];
    // AutoZoomStep1 to AutoZoomStep4; the fifth step follows as zoom5 with its own type.
    double zoom[4];
    float zoom5, tilt;
    const char* reemitOn;  // when started from "Saginaw 1"
};

// One row per scenario; large coordinates are written as the exact values a float holds, such as
// 8999999488.0f, because the Sim fields compared against them store single precision.
const RowExpectation kRowExpectations[] = {
    {kOvertaking, 10, 0, -1850, 5500, 50, {-3000, -10000, 35000, 11375}, {300, 800, 1450, 2000}, 5000, 17, "Yes"},
    {kFromAbove, 25.5f, -25, 4000, 8000, 100, {-3000, -12000, 35000, 9375}, {50, 400, 550, 750}, 3000, -3, "Yes"},
    {kSwiftAbove, 18.95f, -36.7f, 6165, 10000, 50, {-3000, -12000, 35000, 9375}, {1, 200, 300, 850}, 3000, -23.4f,
     "Yes"},
    {kCrossing, 40, -3, -10500, 5440, 50, {-4000, -8000, 28000, 10000}, {1, 300, 500, 850}, 3000, 23.4f, "Yes"},
    {kHeadOn, -70, 5, 22000, 2950, 40, {-10000, -4000, 22000, 14000}, {1, 155, 270, 650}, 3000, 23.4f, "Yes"},
    {kImpactAtStart, -7740, 42137, -149000000, 1000, 50, {-900000000, -2290000000.0f, 8999999488.0f, 4290000000.0f},
     {1, 300, 500, 850}, 3000, 23.4f, "No"},
    {kOrbit, -7740, 42137, -149000000, 1000, 50, {-900000000, -2290000000.0f, 8999999488.0f, 4290000000.0f},
     {1, 300, 500, 850}, 3000, 23.4f, "No"},
    {kJupiterNearMiss, 222.9f, -1800, -779570432.0f, 0, 50, {-1440000000, -810000000, 1440000000, 810000000},
     {1, 300, 500, 850}, 3000, 23.4f, "No"},
    {kJupiter10, 12000, 8000, -799000000, 15430000, 50, {-1440000000, -810000000, 1440000000, 810000000},
     {1, 300, 500, 850}, 3000, 23.4f, "No"},
    {kJupiterYear, 12050, 0, -1000000000, 250000000, 50, {-1440000000, -810000000, 1440000000, 810000000},
     {1, 300, 500, 850}, 3000, 23.4f, "No"},
    {kJupiterTwice, 13468, 1500, -820750000.0f, 40000000, 50, {-1440000000, -810000000, 1440000000, 810000000},
     {1, 300, 500, 850}, 3000, 23.4f, "No"},
    {kDemo, -2, 0, 100000, 23000, 25, {-52500, -60000, 179340, 64740}, {0, 0, 0, 0}, 0, 0, "No"},
    {kCarolina, -40, 0, 100000, 23000, 25, {-52500, -60000, 179340, 64740}, {0, 0, 0, 0}, 0, 0, "No"},
    {kSaginaw1, -40, 0, 100000, 23000, 25, {-52500, -60000, 179340, 64740}, {0, 0, 0, 0}, 0, 0, "No"},
    {kSaginaw2, -40, 0, 100000, 23000, 25, {-52500, -60000, 179340, 64740}, {0, 0, 0, 0}, 0, 0, "No"},
};

TEST(ScenarioTable, EveryRowSetsItsStartParameters) {
    for (const RowExpectation& row : kRowExpectations) {
        // Labels every failed expectation with the row's name, since all rows share the same
        // EXPECT lines.
        SCOPED_TRACE(row.name);
        StartScenes({row.name});
        EXPECT_EQ(Sim.CometVX, row.vx);
        EXPECT_EQ(Sim.CometVY, row.vy);
        EXPECT_EQ(Sim.StartX, row.startX);
        EXPECT_EQ(Sim.StartY, row.startY);
        EXPECT_EQ(Sim.CometRadius, row.radius);
        EXPECT_EQ(Sim.WindowX1, row.window[0]);
        EXPECT_EQ(Sim.WindowY1, row.window[1]);
        EXPECT_EQ(Sim.WindowX2, row.window[2]);
        EXPECT_EQ(Sim.WindowY2, row.window[3]);
        EXPECT_EQ(Sim.AutoZoomStep1, row.zoom[0]);
        EXPECT_EQ(Sim.AutoZoomStep2, row.zoom[1]);
        EXPECT_EQ(Sim.AutoZoomStep3, row.zoom[2]);
        EXPECT_EQ(Sim.AutoZoomStep4, row.zoom[3]);
        EXPECT_EQ(Sim.AutoZoomStep5, row.zoom5);
        EXPECT_EQ(Sim.EarthTilt, row.tilt);
        EXPECT_EQ(Sim.ReemitOn, row.reemitOn);
    }
}

TEST(ScenarioTable, EachNameHasOneIdentityFamilyAndKey) {
    struct Row {
        const std::string& name;
        ScenarioFamily family;
        int ctrlKey, functionKey;  // 0: none
    };
    using F = ScenarioFamily;
    // The families and keys as the key map and the scene descriptions give them.
    const Row rows[] = {
        {kSwiftAbove, F::Skip, 0, 59},       {kFromAbove, F::Skip, 0, 60},
        {kOvertaking, F::Skip, 0, 61},       {kCrossing, F::Skip, 0, 62},
        {kHeadOn, F::Skip, 0, 63},           {kImpactAtStart, F::SwiftTuttle, 17, 0},
        {kOrbit, F::SwiftTuttle, 23, 0},     {kJupiterTwice, F::Jupiter, 5, 0},
        {kJupiterYear, F::Jupiter, 18, 0},   {kJupiterNearMiss, F::Jupiter, 20, 0},
        {kJupiter10, F::Jupiter, 25, 0},     {kDemo, F::Demonstration, 1, 0},
        {kSaginaw1, F::Regional, 4, 0},      {kSaginaw2, F::Regional, 6, 0},
        {kCarolina, F::Regional, 19, 0},
    };
    // The table must cover every scenario id once; a scenario added to the count without a row
    // here fails before the loop.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(kScenarioCount));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each name must map to an id and back to the same text, and that id must belong to the
        // row's family.
        const std::optional<ScenarioId> id = ScenarioNamed(row.name);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(ScenarioName(*id), row.name);
        EXPECT_EQ(FamilyOf(*id), row.family);
        // Keys are checked only where the row gives one; a 0 marks a scene with no key of that
        // kind.
        if (row.ctrlKey != 0) {
            EXPECT_EQ(ScenarioForCtrlKey(row.ctrlKey), id);
        }
        if (row.functionKey != 0) {
            EXPECT_EQ(ScenarioForFunctionKey(row.functionKey), id);
        }
    }
    // Names are compared byte for byte; other keys choose nothing.
    for (const std::string text : {"saginaw 1", "Saginaw 1 ", "", "Jupiter"}) EXPECT_FALSE(ScenarioNamed(text)) << text;
    // Neighbours of the used codes choose nothing, which shows the control-key map has no
    // fallback.
    for (const int code : {0, 2, 16, 26, 27, 32}) EXPECT_FALSE(ScenarioForCtrlKey(code)) << code;
    // 17 selects a scene as a control key but nothing as a function key: the two key maps are
    // separate.
    for (const int code : {0, 58, 64, 17}) EXPECT_FALSE(ScenarioForFunctionKey(code)) << code;
}

TEST(ScenarioTable, SinglePrecisionStorage) {
    StartScenes({kJupiterNearMiss});
    // -779570400 lies halfway between the floats -779570368 and -779570432, whose spacing there is
    // 64, and rounds to the even one, -779570432.
    EXPECT_EQ(static_cast<double>(Sim.StartX), -779570432.0);
    StartScenes({kOrbit});
    EXPECT_EQ(static_cast<double>(Sim.WindowX2), 8999999488.0);
}

TEST(ScenarioTable, FamilySettings) {
    struct Family {
        std::string name;
        double sunGM, centralX, centralRadius, accelStep, timeStep;
        int latitudeLines, showPaths, pathMode;
        const char *outgassing, *swiftTuttle, *impactAtStart;
    };
    // The Sun's GM in m³/s², the same product the restart computes.
    const double sunGMm3 = 6.67408e-11 * 1.9891e30;
    // Head-on keeps SunGM at 1.3275412528e11, half of TwoSunGM's 2.6550825056e11; the other
    // families switch it to m³/s². The two Swift-Tuttle rows differ only in ImpactAtStart.
    const Family families[] = {
        {kHeadOn, 1.3275412528e11, 5500, 6371, 1, 1, 1, 1, 1, "", "", "No"},
        {kImpactAtStart, sunGMm3, 0, 42000000, 182900000, 175, 0, 1, 1, "Yes", "Yes", "Yes"},
        {kOrbit, sunGMm3, 0, 42000000, 182900000, 175, 0, 1, 1, "Yes", "Yes", "No"},
        {kJupiterTwice, sunGMm3, 5500, 6371, 36580000, 35, 0, 1, 1, "No", "No", "No"},
        {kDemo, sunGMm3, 5500, 6371, 1, 1, 0, 0, 0, "", "", "No"},
        {kSaginaw2, sunGMm3, 5500, 6371, 1, 1, 0, 0, 0, "", "", "No"},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        // Auto zoom is switched on before each restart, so the check at the end of the loop shows
        // which families reset it.
        StartScenes({f.name}, [] { Sim.AutoZoom = 1; });
        EXPECT_EQ(Sim.SunGM, f.sunGM);
        EXPECT_EQ(Sim.CentralX, f.centralX);
        EXPECT_EQ(Sim.CentralRadius, f.centralRadius);
        EXPECT_EQ(Sim.AccelStep, f.accelStep);
        EXPECT_EQ(Sim.TimeStep, f.timeStep);
        EXPECT_EQ(Sim.LatitudeLines, f.latitudeLines);
        EXPECT_EQ(Sim.ShowPaths, f.showPaths);
        EXPECT_EQ(Sim.PathMode, f.pathMode);
        EXPECT_EQ(Sim.Outgassing, f.outgassing);
        EXPECT_EQ(Sim.SwiftTuttleScene, f.swiftTuttle);
        EXPECT_EQ(Sim.ImpactAtStart, f.impactAtStart);
        // Only the skip rows leave auto zoom as the scene before had it.
        EXPECT_EQ(Sim.AutoZoom, f.name == kHeadOn ? 1 : 0);
    }
    StartScenes({kOrbit});
    // In Orbit the central body's GM equals the Sun's, GravConst times SunMass.
    EXPECT_EQ(Sim.CentralGM, 6.67408e-11 * 1.9891e30);
    EXPECT_EQ(Sim.AlternateView, "No");
    StartScenes({kJupiter10});
    // Jupiter 10 stands for the Jupiter-family settings that the table above does not list.
    EXPECT_EQ(Sim.ZoomScale, 1500000.0f);
    EXPECT_EQ(Sim.BaseWindowX1, -960.0f);
    EXPECT_EQ(Sim.BaseWindowY2, 540.0f);
    EXPECT_EQ(Sim.EarthNear, "No");
    EXPECT_EQ(Sim.JupiterBreakup, "No");
    EXPECT_EQ(Sim.EarthBreakupDone, "");
}

TEST(ScenarioTable, ChosenRadiusCarriesIntoEveryRow) {
    for (const std::string& scenario : kAllScenarios) {
        // CometRadius keeps the choice in every scene, even where the particle disc is drawn at
        // half of it.
        StartScenes({scenario}, [] { Sim.CometRadiusChoice = 75; });
        EXPECT_EQ(Sim.CometRadius, 75) << scenario;
    }
}

TEST(ScenarioTable, SolarSystemRowsKeepReemissionOfTheSceneBefore) {
    // Overtaking switches re-emission on and Jupiter Year, a solar-system row, leaves it on; after
    // the demonstration it stays off.
    StartScenes({kOvertaking, kJupiterYear});
    EXPECT_EQ(Sim.ReemitOn, "Yes");
    StartScenes({kOvertaking, kOrbit});
    EXPECT_EQ(Sim.ReemitOn, "Yes");
    StartScenes({kDemo, kJupiterYear});
    EXPECT_EQ(Sim.ReemitOn, "No");
}

TEST(ScenarioTable, DebrisWidthResetOnlyByTheJupiterRows) {
    // Orbit keeps a width set by hand, while Jupiter Year sets it back to 200.
    StartScenes({kOrbit}, [] { Sim.DebrisColumns = 33.34; });
    EXPECT_EQ(Sim.DebrisColumns, 33.34);
    StartScenes({kJupiterYear}, [] { Sim.DebrisColumns = 33.34; });
    EXPECT_EQ(Sim.DebrisColumns, 200);
}

TEST(ScenarioTable, SkipSceneAfterTheDemonstrationKeepsItsSettings) {
    // As if the image-saving dialog had changed the folder before the demonstration.
    bool first = true;
    StartScenes({kDemo, kCrossing}, [&] {
        if (first) Sim.SaveFileName = "elsewhere/";
        first = false;
    });
    // The demonstration row set the folder back; the skip row keeps it.
    EXPECT_EQ(Sim.SaveFileName, "D:/Halvoria/");
    // Auto zoom too keeps the value the demonstration row set, not a value of its own.
    EXPECT_EQ(Sim.AutoZoom, 0);
}

// ---------------------------------------------------------------------------
// Comet particle disc
// ---------------------------------------------------------------------------

TEST(ParticleDisc, CountsByDiscRadius) {
    struct Case {
        // A choice of 0 means the row's own radius: Saginaw 1 gives 25, Head-on 40, From Above
        // 100.
        int radius;  // chosen by key; the Jupiter and impact-at-start scenes halve it
        std::string scenario;
        long particles;
    };
    // Counts are the grid cells within distance r of the nucleus, border included: radius 20 gives
    // 1257 against π·400 ≈ 1256.6. Jupiter Year halves its row radius 50 to 25 (1961), Jupiter 10
    // halves the choice 100 to 50 (7845).
    const Case cases[] = {
        {20, kOvertaking, 1257}, {25, kOvertaking, 1961},  {40, kOvertaking, 5025},
        {50, kOvertaking, 7845}, {100, kOvertaking, 31417}, {160, kOvertaking, 77431},
        {0, kSaginaw1, 1961},    {0, kHeadOn, 5025},        {0, kFromAbove, 31417},
        {0, kJupiterYear, 1961}, {100, kJupiter10, 7845},
    };
    for (const Case& c : cases) {
        StartScenes({c.scenario}, [&] { Sim.CometRadiusChoice = static_cast<int16_t>(c.radius); });
        EXPECT_EQ(CountState(1), c.particles) << c.scenario << " radius " << c.radius;
        // Both counts agree, so the disc leaves every cell outside it at state 0.
        EXPECT_EQ(CountNonEmpty(), c.particles) << c.scenario << " radius " << c.radius;
    }
}

TEST(ParticleDisc, PositionsVelocitiesAndColours) {
    // The Jupiter Year row radius of 50 is halved, giving a disc of radius 25.
    StartScenes({kJupiterYear});  // disc radius 25
    const double sx = -1000000000.0, sy = 250000000.0;
    // Disc cells lie 150 further out than empty cells: the nucleus cell 150,150 sits at StartX +
    // 300, while empty cell 10,20 sits at StartX + 10.
    EXPECT_EQ(Sim.ParticleX[150][150], sx + 300);
    EXPECT_EQ(Sim.ParticleY[150][150], sy + 300);
    // On the boundary: distance exactly 25 belongs to the disc.
    EXPECT_EQ(Sim.ParticleState[165][170], 1);
    EXPECT_EQ(Sim.ParticleX[165][170], sx + 315);
    EXPECT_EQ(Sim.ParticleY[165][170], sy + 320);
    EXPECT_EQ(Sim.ParticleState[166][170], 0);
    // Empty cells lie at (StartX + I, StartY + J), black, moving with the comet.
    EXPECT_EQ(Sim.ParticleX[10][20], sx + 10);
    EXPECT_EQ(Sim.ParticleY[10][20], sy + 20);
    EXPECT_EQ(Sim.ParticleColour[10][20], rgb_colour(0, 0, 0));
    EXPECT_EQ(Sim.ParticleVX[10][20], 12050);
    EXPECT_EQ(Sim.ParticleVY[10][20], 0);
    EXPECT_EQ(Sim.ParticleVX[150][150], 12050);
    // Green I/6 and blue J/3, ties to even: 25.5 -> 26 and 26.5 -> 26.
    EXPECT_EQ(Sim.ParticleColour[153][150], rgb_colour(255, 26, 50));
    EXPECT_EQ(Sim.ParticleColour[159][151], rgb_colour(255, 26, 50));
    EXPECT_EQ(Sim.ParticleColour[150][160], rgb_colour(255, 25, 53));
    // The nucleus start state of the predicted path.
    EXPECT_EQ(Sim.PathStartX, sx + 300);
    EXPECT_EQ(Sim.PathStartY, sy + 300);
    EXPECT_EQ(Sim.PathStartVX, 12050);
    EXPECT_EQ(Sim.PathStartVY, 0);
}

TEST(ParticleDisc, SwiftTuttleOrbitStartsFromTheNucleusAlone) {
    StartScenes({kOrbit});
    // Only the nucleus cell keeps state 1, even though the disc was laid out around it.
    EXPECT_EQ(CountNonEmpty(), 1);
    EXPECT_EQ(Sim.ParticleState[150][150], 1);
    // Positions and colours stay as the disc left them.
    EXPECT_EQ(Sim.ParticleColour[151][150], rgb_colour(255, 25, 50));
    // Cell 151,150 still holds the disc position StartX + 150 + 151, only its state is cleared.
    EXPECT_EQ(Sim.ParticleX[151][150], -149000000.0 + 301);
}

TEST(ParticleDisc, ReemissionWindowStart) {
    struct Case {
        std::string scenario;
        float start;
    };
    // Overtaking and Head-on open the re-emission window at 1500, the other skip scenes at 300.
    for (const Case& c : {Case{kOvertaking, 1500}, Case{kHeadOn, 1500}, Case{kFromAbove, 300}, Case{kCrossing, 300},
                          Case{kSwiftAbove, 300}}) {
        StartScenes({c.scenario});
        EXPECT_EQ(Sim.ReemitStart, c.start) << c.scenario;
    }
    StartScenes({kOvertaking});
    EXPECT_EQ(Sim.ReachTimeX, 150.0f);
    EXPECT_EQ(Sim.ReachTimeY, 1500.0f);
}

// ---------------------------------------------------------------------------
// Earth surface particles
// ---------------------------------------------------------------------------

TEST(EarthSurface, ParticlesOnTheQuarterCircleByLayer) {
    StartScenes({kOvertaking});
    // Index 0 is unused; layers 1 to 7 run from the outer surface inwards.
    const Colour layerColours[8] = {0,
                                    rgb_colour(255, 255, 255),
                                    rgb_colour(250, 255, 255),
                                    rgb_colour(250, 255, 255),
                                    rgb_colour(200, 200, 155),
                                    rgb_colour(200, 200, 50),
                                    rgb_colour(200, 150, 50),
                                    rgb_colour(200, 150, 20)};
    // Cell 7000 is past every layer's rim, so it lies at CentralX + 7000 = 12500 on y = CentralY.
    for (int l = 1; l <= 7; ++l) {
        EXPECT_EQ(Sim.EarthPartY[7000][l], -2000) << l;
        EXPECT_EQ(Sim.EarthPartX[7000][l], 12500) << l;
        EXPECT_EQ(Sim.EarthPartColour[3000][l], layerColours[l]) << l;
        EXPECT_EQ(Sim.EarthPartVX[3000][l], 0);
        EXPECT_EQ(Sim.EarthPartVY[3000][l], 0);
    }
    // Each particle lies at CentralY + sqrt(R² - i²) with layer radius R = 6372 - l: 6371 for
    // layer 1, 6368 for layer 4.
    EXPECT_EQ(Sim.EarthPartY[1][1], -2000 + std::sqrt(6371.0 * 6371.0 - 1));
    EXPECT_EQ(Sim.EarthPartY[3000][4], -2000 + std::sqrt(6368.0 * 6368.0 - 3000.0 * 3000.0));
    // Past the rim of each layer the particles lie on y = CentralY.
    EXPECT_EQ(Sim.EarthPartY[6371][1], -2000);
    EXPECT_GT(Sim.EarthPartY[6370][1], -2000);
    EXPECT_EQ(Sim.EarthPartY[6365][7], -2000);
    EXPECT_GT(Sim.EarthPartY[6364][7], -2000);
    // Beyond the built cells nothing is touched.
    EXPECT_EQ(Sim.EarthPartX[7001][1], 0);
    EXPECT_EQ(Sim.EarthPartX[1][8], 0);
}

TEST(EarthSurface, BuiltAroundTheSunInTheSwiftTuttleScenes) {
    StartScenes({kImpactAtStart});
    // With the central body at 0 and radius 42000000, cell 10 of layer 1 lies at x = 10 and y =
    // sqrt(R² - 10²).
    EXPECT_EQ(Sim.EarthPartX[10][1], 10);
    EXPECT_EQ(Sim.EarthPartY[10][1], std::sqrt(42000000.0 * 42000000.0 - 100));
    // Layer 7 has radius 42000000 - 6, and at x = 7000 the root falls short of it by only about
    // 7000² / (2R) ≈ 0.58.
    EXPECT_NEAR(Sim.EarthPartY[7000][7], 42000000 - 6, 1);
}

TEST(EarthSurface, EjectaOfTheSceneBeforeAreBroughtBackToRest) {
    // The Overtaking scene's ejecta are faked by moving one particle and giving it speed before
    // Head-on is started.
    StartScenes({kOvertaking, kHeadOn}, [] {
        Sim.EarthPartVX[100][3] = 2.5;
        Sim.EarthPartVY[100][3] = -1;
        Sim.EarthPartX[100][3] = 99999;
    });
    EXPECT_EQ(Sim.EarthPartVX[100][3], 0);
    EXPECT_EQ(Sim.EarthPartVY[100][3], 0);
    // Head-on rebuilds the particle on its circle: x = CentralX + 100 = 5600, at rest.
    EXPECT_EQ(Sim.EarthPartX[100][3], 5600);
}

// ---------------------------------------------------------------------------
// The first key
// ---------------------------------------------------------------------------

TEST(FirstKey, KeyTypedDuringSetUpStaysQueued) {
    std::string keyAfterSetUp = "unread";
    AfterStartUp(
        [&] {
            RestartPoint();
            BuildParticles();
            // Read after the set-up, so the set-up neither consumed nor dropped the key typed
            // before it.
            keyAfterSetUp = read_key();
        },
        ScriptWithKeys({"F1"}));  // typed before the scene was built
    // The key was not yet taken into KeyPress; it waits in the platform queue until read.
    EXPECT_EQ(Sim.KeyPress, "");
    EXPECT_EQ(keyAfterSetUp, *key_from_name("F1"));
}

TEST(FirstKey, TwoSceneKeysInQuickSuccessionBothTakeEffect) {
    // F3 leaves "Saginaw 1"; F2, typed while the new scene is being set up,
    // is read by that scene's first pass and chooses the next one.
    HeadlessScript script;
    // The script presents F3 and then F2 to the program; the test expects each to choose a scene
    // in turn.
    script.keys = {{2, *key_from_name("F3")}, {2, *key_from_name("F2")}};
    script.end_after_frames = 12;
    run_headless(script, MainProgram);
    // All 12 frames are presented, so neither key ended the program early.
    EXPECT_EQ(frames_presented(), 12u);
    EXPECT_EQ(Sim.Scenario, kFromAbove);
    // The scene chosen by F2 ran at least one step before the script ended.
    EXPECT_GT(Sim.StepCount, 0);
}

TEST(FirstKey, KeyQueuedAtProgramStartIsDispatched) {
    HeadlessScript script;
    // The key is queued before the first frame, so the start-up scene's first pass must find and
    // dispatch it.
    script.keys = {{0, *key_from_name("F5")}};
    script.end_after_frames = 5;
    run_headless(script, MainProgram);
    EXPECT_EQ(frames_presented(), 5u);
    // The program ends in the scene F5 chooses rather than in Saginaw 1.
    EXPECT_EQ(Sim.Scenario, kHeadOn);
}

}  // namespace
