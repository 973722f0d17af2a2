// The regional impact scenarios run headless: each scenario's flights, crater records, debris releases and random draws, the grid they leave for the globe, sample particles, the release's bands and offsets, the crater table's end, the "Carolina Bays" texts, the keys between comets and from the globe, and the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "impact_scenarios/impact_scenarios.h"
#include "impact_scenarios/regional.h"
#include "physics/physics.h"
#include "tests/test_support.h"

namespace {

// The start state of every program run's generator once a scene is set up:
// the seed 32 over the start state's low byte.
constexpr uint32_t kStateAtStart = 4210688;

// A regional scenario from the restart point with `keys` typed ahead, until
// `frames` frames have been presented. The regional phase presents none, so
// frame 1 is the globe's first; before its bodies touch the Earth (frame 512
// and later) the globe leaves the grid alone, so the grid is as the regional
// phase left it.
HeadlessScript RunRegional(const std::string& scenario, const std::vector<std::string>& keys = {},
                           uint64_t frames = 1, const RunHooks& hooks = {}) {
    return RunScene(scenario, keys, frames, hooks);
}

std::string Joined(const std::vector<int32_t>& values) {
    std::string s;
    for (int32_t v : values) s += (s.empty() ? "" : " ") + std::to_string(v);
    return s;
}

// ---------------------------------------------------------------------------
// Each scenario's flights, records, releases and draws
// ---------------------------------------------------------------------------

struct ScenarioCase {
    std::string scenario;
    std::vector<uint32_t> firstContact, impact;
    int craters;
    std::string released;  // cells freed by each release call, in call order
    uint32_t afterFirstRelease, afterFlights;
};

// From a separate program written straight from the rules (not part of the
// build): the flights stepped in single precision with the squares, roots and
// gravity formed wider; the release's bands, rows and columns counted against
// the parked cells; every draw of the shared generator counted from the state
// at start, with the factors' redraws decided on their values. A whole run
// draws about 915,000 values.
const ScenarioCase kScenarioCases[] = {
    {kCarolina,
     {6520, 6516, 6521, 6521, 6508},
     {6529, 6520, 6523, 6522, 6511},
     24,
     "1950 2995 2850 2700 2625 2625 2325 2250 1950 225 1140 1520 1440 1360 540 1215 2055 1230 2385 2115 2275 2450 "
     "2400 375",
     10153402,
     14412643},
    {kSaginaw1,
     {8264, 8264, 8264, 8264, 8264},
     {8267, 8267, 8267, 8267, 8267},
     20,
     "1800 9520 9375 1800 480 2540 2500 480 360 1905 1875 360 360 1905 1875 360 350 3425 3325 400",
     12248267,
     11198728},
    {kSaginaw2,
     {8264, 8263, 8263, 8263, 8264},
     {8267, 8265, 8265, 8265, 8267},
     17,
     "1800 9520 9375 1800 2040 2200 1760 1530 1650 1320 1530 1650 1320 350 3425 3325 400",
     12248267,
     16117854},
};

TEST(RegionalPhase, PassesCratersReleasesAndDrawsOfEachScenario) {
    for (const ScenarioCase& c : kScenarioCases) {
        uint32_t atStart = 0;
        RunHooks hooks;
        hooks.afterSetUp = [&] { atStart = random_state(); };
        ExpectNoErrorBox(RunRegional(c.scenario, {}, 1, hooks));
        const RegionalRecord& record = Sim.LastRegionalRun;
        EXPECT_EQ(atStart, kStateAtStart) << c.scenario;
        EXPECT_EQ(std::vector<uint32_t>(record.FirstContactPass, record.FirstContactPass + 5), c.firstContact)
            << c.scenario;
        EXPECT_EQ(std::vector<uint32_t>(record.ImpactPass, record.ImpactPass + 5), c.impact) << c.scenario;
        EXPECT_EQ(Sim.CraterCount, c.craters) << c.scenario;
        EXPECT_EQ(Joined(record.ReleasedCells), c.released) << c.scenario;
        ASSERT_FALSE(record.RandomStateAfterRelease.empty());
        EXPECT_EQ(record.RandomStateAfterRelease.front(), c.afterFirstRelease) << c.scenario;
        EXPECT_EQ(record.RandomStateAfterFlights, c.afterFlights) << c.scenario;
        EXPECT_EQ(record.Runs, 1);
        EXPECT_EQ(record.MaxSteps, 800000);  // the scenario table's 40 km/s
        // Every comet hits in full: none skips or misses.
        EXPECT_EQ(Sim.ImpactCount[0], 0) << c.scenario;
        EXPECT_EQ(Sim.ImpactCount[1], 0) << c.scenario;
        double hits = 0;
        for (int b = 2; b <= 20; ++b) hits += Sim.ImpactCount[b];
        EXPECT_EQ(hits, 5) << c.scenario;
        // Each crater record in its comet's column, the comets in order.
        for (int r = 1; r < c.craters; ++r) EXPECT_LE(record.CraterComet[r], record.CraterComet[r + 1]) << r;
        EXPECT_EQ(record.CraterComet[c.craters], 4) << c.scenario;
        EXPECT_EQ(frames_presented(), 1u) << "the regional phase presents no frame";
    }
}

// ---------------------------------------------------------------------------
// The grid the regional phase leaves for the globe
// ---------------------------------------------------------------------------

TEST(RegionalPhase, TheGridItLeavesForTheGlobe) {
    for (const ScenarioCase& c : kScenarioCases) {
        RunRegional(c.scenario);
        // Rows 1 to 150 all flying, rows 151 to 300 cleared at entry.
        EXPECT_EQ(CountState(1.2), 45000) << c.scenario;
        EXPECT_EQ(CountState(0), 45000) << c.scenario;
        EXPECT_EQ(Sim.I, 301);
        EXPECT_EQ(Sim.J, 301);
        long sizeZero = 0;
        double smallest = 1e9;
        for (int i = 1; i <= 150; ++i) {
            for (int j = 1; j <= 300; ++j) {
                sizeZero += Sim.ParticleSize[i][j] == 0;
                smallest = std::min(smallest, Sim.ParticleSize[i][j]);
                EXPECT_TRUE(Sim.ParticleSize[i][j] <= 250) << i << " " << j;
            }
        }
        EXPECT_EQ(sizeZero, 0) << c.scenario;
        EXPECT_EQ(smallest, 0.1) << c.scenario;  // the reference block's smallest
        for (int i = 151; i <= 300; i += 49) {
            EXPECT_EQ(Sim.ParticleVX[i][i], 0);
            EXPECT_EQ(Sim.ParticleColour[i][i], rgb_colour(0, 0, 0));
        }
        // The reference block, whatever the comet's fragments there were.
        const double factor[6] = {0, 0.1, 0.5, 2, 5, 25};
        for (int i = 1; i <= 5; ++i) {
            for (int j = 1; j <= 5; ++j) {
                EXPECT_EQ(Sim.ParticleX[i][j], 10 * j - 500);
                EXPECT_EQ(Sim.ParticleY[i][j], 10000 + 10 * i);
                EXPECT_EQ(Sim.ParticleZ[i][j], 20 * i + 10 * j + 500);
                EXPECT_EQ(Sim.ParticleVX[i][j], 0.4);
                EXPECT_EQ(Sim.ParticleVY[i][j], 0);
                EXPECT_EQ(Sim.ParticleVZ[i][j], -0.4);
                EXPECT_EQ(Sim.ParticleSize[i][j], factor[i] * j);
                EXPECT_EQ(Sim.ParticleColour[i][j], rgb_colour(255, 255, 0));
            }
        }
    }
    // The debris colours: "Saginaw 1" all yellow; "Saginaw 2" comets 1 to 3
    // green; "Carolina Bays" each comet its own.
    struct Colours {
        std::string scenario;
        Colour rows[5];
    };
    const Colour green = rgb_colour(0, 255, 0), yellow = rgb_colour(255, 255, 0);
    const Colours colours[] = {
        {kSaginaw1, {yellow, yellow, yellow, yellow, yellow}},
        {kSaginaw2, {yellow, green, green, green, yellow}},
        {kCarolina, {green, rgb_colour(255, 0, 0), rgb_colour(0, 0, 255), rgb_colour(255, 255, 255), yellow}},
    };
    for (const Colours& c : colours) {
        RunRegional(c.scenario);
        for (int n = 0; n < 5; ++n) {
            for (int i = std::max(kFragmentRows[n].First, 6); i <= kFragmentRows[n].Last; ++i)
                for (int j = 1; j <= 300; ++j) ASSERT_EQ(Sim.ParticleColour[i][j], c.rows[n]) << c.scenario << i;
        }
    }
}

// Particles as the separate program gives them: position (km), velocity
// (km/s) and size (m) of the first fragment each band releases (outside the
// reference block, which overwrites cells (1..5, 1..5)). The band-2 cells'
// velocities take r2 · k unrounded (see the release's band-2 test).
struct SampleCell {
    int i, j;
    double x, y, z, vx, vy, vz, size;
};

TEST(RegionalPhase, FirstFragmentOfEachBandAsTheRulesGiveIt) {
    struct Case {
        std::string scenario;
        std::vector<SampleCell> cells;
    };
    const Case cases[] = {
        // The Saginaw turn and the Earth's turn on bands 2 and 3; band 3 keeps
        // the comet's y before the push-out.
        {kSaginaw1,
         {{6, 1, -4536.33349609375, -329.9308166503906, 4479.27294921875, -7.42739656096975, 19.58225233712949,
           -10.53081079454691, 158.46220016479492},
          {1, 51, -4536.33349609375, -329.9308166503906, 4479.27294921875, -1.8401663171533889, -0.77367379798909519,
           -1.2958579600386841, 120.62451362609863},
          {1, 251, -4536.33349609375, -327.4371643066406, 4479.27294921875, 2.315139438437484, -4.484817264128976,
           -1.834725823567664, 245.34092843532562},
          {76, 1, -4536.33349609375, -329.9308166503906, 4479.27294921875, -15.333981726316878, 6.829626189456112,
           -26.172977049221775, 179.9729585647583}}},
        // No turn; comets 2 to 4 reach some bands first at depths of R and more.
        {kCarolina,
         {{6, 1, -4578.83349609375, -4.51123046875, 4459.42236328125, -15.884499298649716, -0.12360978588321594,
           -13.050476953819192, 158.46220016479492},
          {1, 251, -4578.83349609375, -4.51123046875, 4459.42236328125, -0.5241924180347013, -2.4001511165225864,
           0.5619851624395267, 239.27827179431915},
          {96, 1, -4607.969577148437, 25.240491994857784, 4413.341061035156, -27.770241214061553, 5.694451527768781,
           -7.606003432987709, 207.46994018554688},
          {111, 51, -4609.653388183593, -44.420314353942864, 4406.4503881835935, -10.769846239985156,
           -5.234829855107279, -4.0151185225031707, 242.32684075832367},
          {126, 251, -4283.4375, -8.55712890625, 4722.66064453125, 3.0171119897295284, -2.9223446426985866,
           -1.7643714556840706, 167.78971254825592}}},
    };
    for (const Case& c : cases) {
        RunRegional(c.scenario);
        for (const SampleCell& s : c.cells) {
            const std::string at = c.scenario + " (" + std::to_string(s.i) + ", " + std::to_string(s.j) + ")";
            EXPECT_EQ(Sim.ParticleX[s.i][s.j], s.x) << at;
            EXPECT_EQ(Sim.ParticleY[s.i][s.j], s.y) << at;
            EXPECT_EQ(Sim.ParticleZ[s.i][s.j], s.z) << at;
            EXPECT_EQ(Sim.ParticleVX[s.i][s.j], s.vx) << at;
            EXPECT_EQ(Sim.ParticleVY[s.i][s.j], s.vy) << at;
            EXPECT_EQ(Sim.ParticleVZ[s.i][s.j], s.vz) << at;
            EXPECT_EQ(Sim.ParticleSize[s.i][s.j], s.size) << at;
        }
    }
}

// ---------------------------------------------------------------------------
// The release on its own
// ---------------------------------------------------------------------------

// Comet `n`'s fragments parked about (x, y, z) in an otherwise cleared grid.
void ParkAt(int n, float x, float y, float z) {
    EnterRegionalScenario();
    RegionalValues v;
    FlightEvent contact{FlightEventKind::DeeperContact};
    contact.CometX = x;
    contact.CometY = y;
    contact.CometZ = z;
    contact.FlightVX = -12.635f;
    contact.FlightVY = 24.306f;
    contact.FlightVZ = -27;
    ParkFragments(v, n, contact);
}

TEST(DebrisRelease, BandsGrowWithTheDepthUntilOneDiameterFreesAll) {
    AfterStartUp([] {
        Sim.Scenario = kCarolina;
        Sim.CometRadius = 25;
        struct Step {
            float depth;
            int32_t released;  // of comet 0's 75 rows
        };
        // 0.3 km: band 2 to column 50 + 200·0.3/50 = 51.2, column 51 alone.
        // 25 km (one radius): the bounds 25, 150 and 275, less column 51 and
        // the reference block, which the first call overwrote; 50 km (one
        // diameter): everything left; then nothing.
        const Step steps[] = {{0.3f, 75}, {25, 75 * (25 + 99 + 25) - 25}, {50, 75 * 150}, {80, 0}};
        ParkAt(0, -4500, 0, 4500);
        for (const Step& s : steps) {
            EXPECT_EQ(ReleaseImpactDebris(0, s.depth, -4500, 0, 4500, -25.2f, 0, -33.5f), s.released) << s.depth;
        }
        EXPECT_EQ(CountState(1.2), 75 * 300);
        EXPECT_EQ(CountState(2), 0);

        // Another comet index frees nothing but writes the reference block.
        ParkAt(1, -4500, 0, 4500);
        EXPECT_EQ(ReleaseImpactDebris(7, 80, -4500, 0, 4500, -25.2f, 0, -33.5f), 0);
        EXPECT_EQ(CountState(2), 20 * 300);
        EXPECT_EQ(CountState(1.2), 25);
    });
}

TEST(DebrisRelease, Band2VerticalSpeedIsFormedInDoublePrecisionThroughout) {
    // At 0.3 km of a 25 km comet only column 51 is released, so row 1's cell
    // is the call's first: one roll of the factors, then r1 and r2. The sum
    // holds 64-bit factors, so r2 · k enters it unrounded.
    AfterStartUp([] {
        Sim.Scenario = kCarolina;
        Sim.CometRadius = 25;
        const float vx = -25.2f, vy = 0, vz = -33.5f;
        ParkAt(0, -4500, 0, 4500);
        set_random_state(kStateAtStart);
        ASSERT_EQ(ReleaseImpactDebris(0, 0.3f, -4500, 0, 4500, vx, vy, vz), 75);

        set_random_state(kStateAtStart);
        RollDebrisFactors();
        const float r1 = random_number();
        const float r2 = random_number();
        const double v2 = static_cast<double>(vx) * vx + static_cast<double>(vz) * vz;
        const float k = 201.0f * static_cast<float>(std::sqrt(v2)) / 2000;
        const double tail = 0.2 * vz * Sim.RandB * Sim.RandC;
        const double wide = static_cast<double>(r2) * k * (r1 - 0.5) + tail;
        const double narrow = static_cast<float>(r2 * k) * (r1 - 0.5) + tail;
        ASSERT_NE(wide, narrow) << "the case must tell the two apart";
        EXPECT_EQ(Sim.ParticleVZ[1][51], wide);
    });
}

TEST(DebrisRelease, OffsetsByDepthAndColumnParityOutsideThePushOut) {
    // Far from the Earth nothing is pushed out: the offsets stand as they are.
    AfterStartUp([] {
        Sim.CometRadius = 10;
        const float x = 90000, y = 1000, z = 500;
        struct Case {
            std::string scenario;
            float depth;
            int i, j;
            double X, Y, Z;
        };
        const Case cases[] = {
            // Below R: back by the depth, the parity's side in y.
            {kCarolina, 4, 10, 2, x - 4, y + 4, z - 4},
            {kCarolina, 4, 10, 3, x - 4, y - 4, z - 4},
            // At R and deeper: band 1 x − 2R − d, bands 2 and 3 x − 2R + d, y ± (2R − d), z − 2R + d.
            {kCarolina, 10, 10, 16, x - 30, y + 10, z - 10},
            {kCarolina, 10, 10, 51, x - 10, y - 10, z - 10},
            {kCarolina, 14, 10, 52, x - 6, y + 6, z - 6},
            // Band 3 takes y ± d whatever the depth; the Saginaw scenarios the comet's y.
            {kCarolina, 14, 10, 256, x - 6, y + 14, z - 6},
            {kCarolina, 14, 10, 257, x - 6, y - 14, z - 6},
            {kSaginaw2, 14, 10, 257, x - 6, y, z - 6},
        };
        for (const Case& c : cases) {
            Sim.Scenario = c.scenario;
            ParkAt(0, x, y, z);
            ReleaseImpactDebris(0, c.depth, x, y, z, -1, 2, -3);
            const std::string at = c.scenario + " depth " + std::to_string(c.depth) + " column " + std::to_string(c.j);
            EXPECT_EQ(Sim.ParticleState[c.i][c.j], 1.2) << at;
            EXPECT_EQ(Sim.ParticleX[c.i][c.j], c.X) << at;
            EXPECT_EQ(Sim.ParticleY[c.i][c.j], c.Y) << at;
            EXPECT_EQ(Sim.ParticleZ[c.i][c.j], c.Z) << at;
        }
    });
}

TEST(DebrisRelease, TheEarthsTurnOnlyWhileItTurnsAndNeverInBand1) {
    // The same draws with and without the Earth's turn: band 2 and 3 velocities
    // differ by exactly 0.5 km/s in y, band 1 not at all.
    AfterStartUp([] {
        Sim.Scenario = kCarolina;
        Sim.CometRadius = 25;
        std::vector<double> vy[2];
        for (const char* rotation : {"Yes", "No"}) {
            Sim.EarthRotation = rotation;
            set_random_state(kStateAtStart);
            ParkAt(0, -4500, 0, 4500);
            ReleaseImpactDebris(0, 60, -4500, 0, 4500, -25.2f, 0, -33.5f);
            for (int j : {10, 60, 260}) vy[rotation[0] == 'N'].push_back(Sim.ParticleVY[40][j]);
        }
        EXPECT_EQ(vy[0][0], vy[1][0]);
        EXPECT_EQ(vy[0][1], vy[1][1] - 0.5);
        EXPECT_EQ(vy[0][2], vy[1][2] - 0.5);
    });
}

// ---------------------------------------------------------------------------
// The crater table's end
// ---------------------------------------------------------------------------

TEST(CraterRecords, ARecordBeyondTheHundredthIsCountedNotWrittenAndTheReleasesGoOn) {
    // Comet 0 of "Saginaw 1" makes four records; started at record 98 the
    // last two fall beyond the table. Its releases are those of a run from 0.
    AfterStartUp([] {
        Sim.Scenario = kSaginaw1;
        RestartPoint();
        BuildParticles();
        EnterRegionalScenario();
        RegionalValues v;
        RestartRegionalRun(v);
        StartRegionalRun(v);
        Sim.CraterCount = 98;
        FlyRegionalComet(v, 0);
        EXPECT_EQ(Sim.CraterCount, 102);
        EXPECT_EQ(Sim.CraterX[99][0], -4533.83984375);
        EXPECT_EQ(Sim.CraterRadius[100][0], 14.998917579650879);
        EXPECT_EQ(Joined(Sim.LastRegionalRun.ReleasedCells), "1800 9520 9375 1800");
        EXPECT_EQ(CountState(1.2), 75 * 300);
    });
}

TEST(CraterRecords, EveryCallStartsWithAnEmptyTable) {
    AfterStartUp([] {
        Sim.CraterX[100][5] = 1;
        Sim.CraterRadius[1][0] = 2;
        Sim.CraterZ[50][3] = 3;
        EnterRegionalScenario();
        for (int r = 1; r <= 100; ++r) {
            for (int n = 0; n <= 5; ++n) {
                ASSERT_EQ(Sim.CraterX[r][n] + Sim.CraterY[r][n] + Sim.CraterZ[r][n] + Sim.CraterRadius[r][n], 0);
            }
        }
    });
}

// ---------------------------------------------------------------------------
// "Carolina Bays" screens
// ---------------------------------------------------------------------------

TEST(CarolinaBays, TextsAfterTheLastComet) {
    // The run's stages up to the fifth comet's layer texts, then a frame to read them.
    AfterStartUp([] {
        Sim.Scenario = kCarolina;
        RestartPoint();
        BuildParticles();
        EnterRegionalScenario();
        RegionalValues v;
        RestartRegionalRun(v);
        StartRegionalRun(v);
        for (int n = 0; n < 5; ++n) {
            FlyRegionalComet(v, n);
            DrawRegionalTable(v);
            DrawRegionalLayer(v);
        }
        display_frame();
    });
    const std::vector<DrawnText> texts = presented_texts();
    const auto has = [&](int x, int y, const std::string& text) { return HasText(texts, x, y, text); };
    // The layer texts: comet 4's diameter, the preset speed, its impact speed
    // (43.357 km/s from the separate program) and the five comets of the run.
    EXPECT_TRUE(has(10, 3, " Comet Diameter:  28 km "));
    EXPECT_TRUE(has(260, 3, "Initial Speed:  41.92  km/s"));
    EXPECT_TRUE(has(800, 3, " Impact Speed:   43.35  km/s"));
    EXPECT_TRUE(has(1350, 3, " approx # Comets in Calculation   5   "));
    EXPECT_TRUE(has(20, 80, " Carolina Bays"));
    EXPECT_TRUE(has(20, 100, " Impact Angles "));
    EXPECT_TRUE(has(20, 340, "   80 - 90 "));
    // The table: comets 0 to 3 at 6 to 9 degrees (bin 2), comet 4 at 11.8 (bin 3).
    EXPECT_TRUE(has(1600, 910, " 5   # calculated"));
    EXPECT_TRUE(has(1600, 950, " 5   # Impacting"));
    EXPECT_TRUE(has(198, 910, " 0" + std::string(6, ' ')));
    EXPECT_TRUE(has(200 + 72 * 2, 910, " 4" + std::string(11, ' ')));
    EXPECT_TRUE(has(200 + 72 * 2, 950, " 80" + std::string(12, ' ')));
    EXPECT_TRUE(has(200 + 72 * 3, 910, " 1" + std::string(11, ' ')));
    EXPECT_TRUE(has(200 + 72 * 3, 950, " 20" + std::string(12, ' ')));
    EXPECT_TRUE(has(10, 982,
                    "Space Bar: Pause   Stop Program: 'Esc'     F1-F5: New Scenes     F6:Comet Radius       "
                    "F7:Turn comet paths on/off       0-9 keys:Comet speed         Cursor Keys: Zoom, View "));
    EXPECT_EQ(Sim.CraterCount, 24);
}

TEST(CarolinaBays, TheStartScreenShowsTheRestartRadiusAndSpeed) {
    // The start screen is drawn before the run settings: twice the R of the
    // restart point (60 km) and the scenario table's 40 km/s.
    AfterStartUp([] {
        Sim.Scenario = kCarolina;
        RestartPoint();
        BuildParticles();
        EnterRegionalScenario();
        RegionalValues v;
        RestartRegionalRun(v);
        StartRegionalRun(v);
        display_frame();
        EXPECT_EQ(v.BandTopY, 90000);
    });
    EXPECT_EQ(TextAt(10, 3), " Comet Diameter:  60 km ");
    EXPECT_EQ(TextAt(260, 3), "Initial Speed:  40  km/s");
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

void ExpectStartWindow(const std::string& what) {
    EXPECT_EQ(Sim.WindowX1, -14850) << what;
    EXPECT_EQ(Sim.WindowY1, -8355) << what;
    EXPECT_EQ(Sim.WindowX2, 14850) << what;
    EXPECT_EQ(Sim.WindowY2, 8355) << what;
    EXPECT_EQ(Sim.AlternateView, "No") << what;
}

// One call of the procedure from a fresh set-up of `scenario`, with keys
// typed by frame; what it handed back, or "<ended>" when the run ended inside.
std::string CallOnce(const std::string& scenario, const std::vector<std::pair<uint64_t, std::string>>& keys,
                     uint64_t frames = 20) {
    HeadlessScript script;
    for (const auto& [frame, name] : keys) script.keys.push_back({frame, *key_from_name(name)});
    script.end_after_frames = frames;
    std::string handedBack = "<ended>";
    run_headless(script, [&] {
        CreateState();
        StartUp();
        Sim.Scenario = scenario;
        RestartPoint();
        BuildParticles();
        Sim.AlternateView = "Yes";
        RegionalImpactScenario();
        handedBack = Sim.PendingKey;
    });
    return handedBack;
}

TEST(RegionalKeys, ScenarioKeysAreHandedBackWithTheStartWindow) {
    // Between comets: PgUp restarts the run in a smaller window; Ctrl+Y after
    // the next first comet goes back with the window reset.
    EXPECT_EQ(CallOnce(kSaginaw1, {{0, "PgUp"}, {0, "Ctrl+Y"}}), "\x19");
    ExpectStartWindow("between comets");
    EXPECT_EQ(Sim.LastRegionalRun.Runs, 2);
    EXPECT_EQ(Sim.Scenario, kSaginaw1);  // the main loop's key map chooses

    // From the globe: a scenario key unchanged, a digit as Ctrl+S with its speed band.
    EXPECT_EQ(CallOnce(kCarolina, {{0, "Home"}, {5, "Ctrl+A"}}), "\x01");
    ExpectStartWindow("Ctrl+A from the globe");
    EXPECT_EQ(CallOnce(kSaginaw2, {{0, "End"}, {3, "5"}}), "\x13");
    ExpectStartWindow("a digit from the globe");
    EXPECT_EQ(Sim.SpeedBand, 5);

    // F1 on the globe: HandleKey chooses again, and the call returns StartOver.
    EXPECT_EQ(CallOnce(kSaginaw1, {{4, "F1"}}), "StartOver");
    EXPECT_EQ(Sim.Scenario, kSwiftAbove);
    EXPECT_EQ(Sim.ShowPaths, 1);
    EXPECT_EQ(Sim.PathMode, 1);
}

TEST(RegionalKeys, KeysBetweenComets) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::string handedBack;
        int runs;
        float maxSteps;
        std::function<void()> check = [] {};
    };
    const Case cases[] = {
        // A digit changes the speed that picks the step limit, then the run
        // settings set the preset velocity again.
        {"0", {"0"}, "<ended>", 2, 200000},
        {"5", {"5"}, "<ended>", 2, 2000000},
        {"9", {"9"}, "<ended>", 2, 800000},
        {"backquote", {"`"}, "<ended>", 2, 2000000, [] { EXPECT_EQ(Sim.UniformColourName, "White"); }},
        {"F6", {"F6"}, "<ended>", 2, 800000, [] {
             EXPECT_EQ(Sim.CometRadiusChoice, 5);
             EXPECT_EQ(Sim.CometRadius, 14);  // the comets keep their preset radii
         }},
        {"F7", {"F7"}, "<ended>", 2, 800000, [] { EXPECT_EQ(Sim.PathMode, 1); }},
        {"Home", {"Home"}, "<ended>", 2, 800000, [] { EXPECT_EQ(Sim.WindowX1, -60500); }},
        {"Space, then any key", {"Space", "Ctrl+A"}, "<ended>", 1, 800000},
        {"a letter", {"z"}, "", 1, 800000},
        {"Ctrl+P saves nothing", {"Ctrl+P"}, "", 1, 800000, [] { EXPECT_EQ(beeps_played(), 0u); }},
        {"F8", {"F8"}, "", 1, 800000, [] {
             EXPECT_EQ(Sim.EarthTilt, 23.4f);
             EXPECT_EQ(frames_presented(), 1u);  // HandleKey's frame
         }},
        {"Esc", {"Esc"}, "<ended>", 1, 800000, [] { EXPECT_EQ(Sim.LastRegionalRun.RandomStateAfterFlights, 0u); }},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<uint64_t, std::string>> keys;
        for (const std::string& k : c.keys) keys.push_back({0, k});
        EXPECT_EQ(CallOnce(kSaginaw1, keys, 1), c.handedBack) << c.name;
        EXPECT_EQ(Sim.LastRegionalRun.Runs, c.runs) << c.name;
        EXPECT_EQ(Sim.LastRegionalRun.MaxSteps, c.maxSteps) << c.name;
        if (c.handedBack == "<ended>" && c.name != std::string("Esc")) {
            // The run went on to the globe after the last restart.
            EXPECT_EQ(Joined(Sim.LastRegionalRun.ReleasedCells), kScenarioCases[1].released) << c.name;
            EXPECT_EQ(Sim.CometVX, -12.635f) << c.name;
        }
        c.check();
    }
}

// Between comets of the demonstration and of the regional scenarios, a pan
// or zoom step that would leave a window no frame can map is not taken; the
// run restarts all the same.
TEST(RegionalKeys, ViewStepsNeverLeaveAWindowThatCannotBeDrawn) {
    AfterStartUp([] {
        for (const CometLoop loop : {CometLoop::Demonstration, CometLoop::Regional}) {
            const auto press = [&](const char* name, int times) {
                for (int n = 0; n < times; ++n) {
                    Sim.PendingKey = key_from_name(name).value();
                    ASSERT_EQ(PollKeyBetweenComets(loop), AfterKey::Restart) << name;
                }
            };
            const auto width = [] { return Sim.WindowX2 - Sim.WindowX1; };
            Sim.WindowX1 = -29700, Sim.WindowY1 = -16710, Sim.WindowX2 = 29700, Sim.WindowY2 = 16710;
            press("PgDn", 200);  // 1.5 times wider each: past a float's range without the check
            EXPECT_TRUE(std::isfinite(width()) && width() <= 1e12f) << width();
            EXPECT_GT(width(), 0.25e12f);
            press("PgUp", 400);
            EXPECT_TRUE(width() >= 1 && width() < 4) << width();
            EXPECT_GE(Sim.WindowY2 - Sim.WindowY1, 1);
        }
    });
}

TEST(RegionalKeys, TheMainLoopDispatchesWhatTheCallHandsBack) {
    // Ctrl+Y after the first comet chooses the Jupiter scene; a letter lets the
    // main loop present its frame and call the scenario again from its entry.
    ExpectNoErrorBox(RunRegional(kSaginaw1, {"Ctrl+Y"}, 3));
    EXPECT_EQ(Sim.Scenario, kJupiter10);
    RunRegional(kCarolina, {"z"}, 2);
    EXPECT_EQ(Sim.Scenario, kCarolina);
    EXPECT_EQ(Sim.StepCount, 2);
    EXPECT_EQ(Sim.LastRegionalRun.Runs, 1);
}

// ---------------------------------------------------------------------------
// The program's start and the dump
// ---------------------------------------------------------------------------

TEST(RegionalDump, TheStartScenarioReachesTheGlobeAndTheDumpShowsItsRun) {
    // The program starts in "Saginaw 1": its regional phase, then the globe
    // up to a few frames after its first contact, with the debris flying. F8
    // stops the Earth's turn before the impact, so the crater table still holds
    // the positions the flights wrote.
    const RunResult run = RunTool("--key 510:F8 --frames 530 --dump");
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_EQ(Value(lines, "Scenario"), kSaginaw1);
    EXPECT_EQ(Value(lines, "CraterCount"), "20");
    EXPECT_EQ(Value(lines, "RegionalFirstContactPass"), "8264 8264 8264 8264 8264");
    EXPECT_EQ(Value(lines, "RegionalImpactPass"), "8267 8267 8267 8267 8267");
    EXPECT_EQ(Value(lines, "RegionalReleasedCells"), kScenarioCases[1].released);
    EXPECT_EQ(Value(lines, "RegionalRandomState"), std::to_string(kScenarioCases[1].afterFlights));
    EXPECT_EQ(Value(lines, "GlobeFirstContactFrame"), "518");
    EXPECT_NE(Value(lines, "GlobeDebrisFlying"), "0");
    std::vector<std::string> craters;
    for (const std::string& line : lines)
        if (line.rfind("Crater: ", 0) == 0) craters.push_back(line);
    ASSERT_EQ(craters.size(), 20u);
    // Comet 0's first record: its centre at the first contact pass and the
    // radius of the circle its sphere cuts there (from the separate program).
    EXPECT_EQ(craters[0], "Crater: 1 0 -4533.83984375 -327.43716430664062 4481.7666015625 8.2819843292236328");
    EXPECT_EQ(craters[19].substr(0, 12), "Crater: 20 4");
}

}  // namespace
