// Debris flight on the globe: the air-density table, the drag step, and the debris pass's gravity, landing, removal and turning with the Earth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "globe/globe_run.h"
#include "tests/globe_test_support.h"

namespace {

constexpr double kR = 6371;
constexpr double kGM = 6.67408e-11 * 5.972e24;  // the Earth's, as the regional restart sets it

// The shared values the pass reads, as a regional run leaves them; a run past
// its impact at `step`.
GlobeRun ImpactRun(float step) {
    CreateState();
    Sim.CentralRadius = kR;
    Sim.CentralGM = kGM;
    Sim.EarthRotation = "Yes";
    Sim.RotationStep = 6.283185308 / 86400;
    GlobeRun run;
    run.ImpactReached = true;
    run.GlobeStep = step;
    return run;
}

TEST(AirDensity, TheFirstBoundAboveTheAltitudeDecides) {
    // Altitude (km) and density (kg/m³) from the density table; the bounds are strict.
    const struct {
        double altitude;
        float density;
    } cases[] = {
        {-3, 1.225f},   {0, 1.225f},       {0.999, 1.225f},  {1, 1.116f},        {11.5, 0.364f},
        {12, 0.2525f},  {20, 0.098f},      {29.9, 0.0235f},  {30, 0.0038f},      {99.9, 0.000004f},
        {149, 3.8e-7f}, {200, 1e-10f},     {249.9, 1e-10f},  {250, 0},           {1000, 0},
        {std::nextafter(1.0, 0.0), 1.225f}, {std::nextafter(250.0, 0.0), 1e-10f},
        {-HUGE_VAL, 1.225f}, {HUGE_VAL, 0}, {std::nan(""), 0},  // no number: no band
    };
    for (const auto& c : cases) EXPECT_EQ(AirDensityAt(c.altitude), c.density) << c.altitude;
}

// One drag step on particle (1, 1) moving along x at `speed`, at `altitude`,
// of radius `size` m; the speed is the one taken before the step.
struct DragResult {
    GlobeRun run;
    double vx;
};
DragResult Drag(double size, float speed, double altitude, float step = 31) {
    GlobeRun run = ImpactRun(step);
    Sim.ParticleSize[1][1] = size;
    Sim.ParticleVX[1][1] = speed;
    run.Speed = speed;
    run.Dist = static_cast<float>(kR + altitude);
    ApplyAirDrag(run, 1, 1);
    return {run, Sim.ParticleVX[1][1]};
}

TEST(AirDrag, WorkedStepsSlowTheParticleByTheDragEquation) {
    // A 10 m particle at 20 km/s, 0.5 km up: 314.159 m², 4,188,790 kg,
    // 7.697e10 N, 18.375 km/s lost: 0.081 of the velocity stays.
    const DragResult low = Drag(10, 20, 0.5);
    EXPECT_NEAR(low.run.CrossSection, 314.159, 1e-3);
    EXPECT_NEAR(low.run.DebrisMass, 4188790, 1);
    EXPECT_NEAR(low.run.DragForce, 7.697e10, 1e7);
    EXPECT_NEAR(low.run.DragDeltaV, 18.375, 1e-3);
    EXPECT_NEAR(low.vx / 20, 0.081, 1e-3);
    // A 100 m particle at 10 km/s, 20 km up (0.098 kg/m³): 0.03675 km/s lost.
    const DragResult high = Drag(100, 10, 20);
    EXPECT_NEAR(high.run.DragDeltaV, 0.03675, 1e-6);
    EXPECT_NEAR(high.vx, 10 - 0.03675, 1e-6);
}

TEST(AirDrag, NoneUntilStep31NorFrom250Km) {
    const DragResult early = Drag(10, 20, 0.5, 30);
    EXPECT_EQ(early.vx, 20);
    EXPECT_EQ(early.run.DragDeltaV, 0);
    const DragResult high = Drag(10, 20, 250);
    EXPECT_EQ(high.vx, 20);
    EXPECT_EQ(high.run.AirDensity, 0);
}

TEST(AirDrag, AParticleAtRestIsLeftAlone) {
    // The speed taken before the step is 0; the velocity holds this step's
    // gravity only. Nothing to divide by: the drag leaves it as it is.
    GlobeRun run = ImpactRun(100);
    Sim.ParticleSize[1][1] = 10;
    Sim.ParticleVX[1][1] = 0.001;
    Sim.ParticleVZ[1][1] = -0.002;
    run.Speed = 0;
    run.Dist = static_cast<float>(kR + 1);
    ApplyAirDrag(run, 1, 1);
    EXPECT_EQ(Sim.ParticleVX[1][1], 0.001);
    EXPECT_EQ(Sim.ParticleVZ[1][1], -0.002);
}

TEST(AirDrag, ADecrementLargerThanTheSpeedStopsTheParticle) {
    // A 1 m particle at 20 km/s at the surface loses far more than its speed
    // (about 1838 km/s): it stops, instead of flying back at many times its speed.
    const DragResult tiny = Drag(1, 20, 0.5);
    EXPECT_GT(tiny.run.DragDeltaV, 20);
    EXPECT_EQ(tiny.vx, 0);
    // A decrement of 1.5 times the speed (that would have left −0.5 times the
    // velocity) stops it too: 30 km/s lost at 20 km/s, from the worked step's
    // 18.375 km/s scaled by the radius (the decrement goes as 1/radius).
    const DragResult half = Drag(10 * 18.375 / 30, 20, 0.5);
    EXPECT_NEAR(half.run.DragDeltaV, 30, 1e-3);
    EXPECT_EQ(half.vx, 0);
    // A fragment of size 0 (a zero draw) is stopped too, not turned into NaN.
    const DragResult none = Drag(0, 20, 0.5);
    EXPECT_EQ(none.vx, 0);
    EXPECT_EQ(Sim.ParticleVY[1][1], 0);
}

TEST(DebrisPass, GravityMovesAFlyingParticleAndKeepsItsLastTwoPositions) {
    GlobeRun run = ImpactRun(1);
    PlaceDebris(1, 1, 7000, 0, 0, 0, 5, 0);
    Sim.ParticlePrevX[1][1] = 11;
    FlyDebris(run);
    // The pull at 7000 km: GM / 7000² / 1000³ km/s², toward the centre.
    const float acc = static_cast<float>(kGM / (7000.0 * 7000.0) / 1e9);
    const double vx = 0 - 7000 * static_cast<double>(acc / 7000.0f);
    EXPECT_EQ(Sim.ParticleVX[1][1], vx);
    EXPECT_EQ(Sim.ParticleVY[1][1], 5);
    EXPECT_EQ(Sim.ParticleX[1][1], 7000 + vx);
    EXPECT_EQ(Sim.ParticleY[1][1], 5);
    EXPECT_EQ(Sim.ParticlePrevX[1][1], 7000);
    EXPECT_EQ(Sim.ParticlePrev2X[1][1], 11);
    EXPECT_EQ(Sim.ParticleState[1][1], 1.2);
}

TEST(DebrisPass, LandsWithinTwoKilometresFromStep4) {
    // 1.5 km above the surface after its move: still flying at step 3, landed
    // at step 4, with its velocity kept.
    for (const float step : {3.0f, 4.0f}) {
        GlobeRun run = ImpactRun(step);
        Sim.CentralGM = 0;  // no pull: the move alone
        PlaceDebris(1, 1, kR + 11.5, 0, 0, -10, 0, 0);
        FlyDebris(run);
        EXPECT_EQ(Sim.ParticleX[1][1], kR + 1.5);
        EXPECT_EQ(Sim.ParticleState[1][1], step == 3 ? 1.2 : 1.0) << step;
        EXPECT_EQ(Sim.ParticleVX[1][1], -10);
    }
    // An idle particle (between 0 and 1) is never moved but lands all the same.
    GlobeRun run = ImpactRun(10);
    Sim.ParticleState[2][2] = 0.5;
    Sim.ParticleX[2][2] = kR + 1;
    Sim.ParticleVX[2][2] = 3;
    FlyDebris(run);
    EXPECT_EQ(Sim.ParticleState[2][2], 1);
    EXPECT_EQ(Sim.ParticleX[2][2], kR + 1);
}

TEST(DebrisPass, FarDebrisIsDroppedBeforeStep3500) {
    // Flying (1.2) and landed (1) debris alike; landed debris near the removal distance too.
    const struct {
        double distance;
        float step;
        double before, after;
    } cases[] = {{50000.5, 3499, 1.2, 0}, {50000.5, 3500, 1.2, 1.2}, {50000, 3499, 1.2, 1.2},
                 {50000.5, 3499, 1, 0},   {50000.5, 3500, 1, 1},     {50000, 3499, 1, 1},
                 {48989, 3499, 1, 1},     {48991, 3499, 1, 1},       {1e300, 3499, 1, 0}};
    for (const auto& c : cases) {
        GlobeRun run = ImpactRun(c.step);
        Sim.CentralGM = 0;
        PlaceDebris(1, 1, c.distance, 0, 0, 0, 0, 0);
        Sim.ParticleState[1][1] = c.before;
        FlyDebris(run);
        EXPECT_EQ(Sim.ParticleState[1][1], c.after) << c.distance << " at step " << c.step << " from " << c.before;
    }
}

TEST(DebrisPass, LandedDebrisTurnsWithTheEarthWhileItRotates) {
    const double theta = 6.283185308 / 86400;
    for (const bool rotating : {true, false}) {
        GlobeRun run = ImpactRun(100);
        Sim.EarthRotation = rotating ? "Yes" : "No";
        Sim.ParticleState[1][1] = 1;
        Sim.ParticleX[1][1] = kR;
        Sim.ParticleZ[1][1] = 50;
        Sim.ParticlePrevX[1][1] = 7;   // the point one step back stays
        Sim.ParticlePrev2X[1][1] = kR + 20;
        Sim.ParticleVX[1][1] = -9;
        FlyDebris(run);
        if (rotating) {
            EXPECT_EQ(Sim.ParticleX[1][1], kR * std::cos(theta));
            EXPECT_EQ(Sim.ParticleY[1][1], kR * std::sin(theta));
            EXPECT_EQ(Sim.ParticlePrev2X[1][1], (kR + 20) * std::cos(theta));
            EXPECT_EQ(Sim.ParticlePrev2Y[1][1], (kR + 20) * std::sin(theta));
        } else {
            EXPECT_EQ(Sim.ParticleX[1][1], kR);
            EXPECT_EQ(Sim.ParticleY[1][1], 0);
        }
        EXPECT_EQ(Sim.ParticleZ[1][1], 50);
        EXPECT_EQ(Sim.ParticlePrevX[1][1], 7);
        EXPECT_EQ(Sim.ParticleVX[1][1], -9);
        EXPECT_EQ(Sim.ParticleState[1][1], 1);
    }
}

TEST(DebrisPass, RowsBeyond150AreNeverTouched) {
    GlobeRun run = ImpactRun(10);
    PlaceDebris(150, 300, 8000, 0, 0, 1, 0, 0);
    PlaceDebris(151, 1, 8000, 0, 0, 1, 0, 0);
    PlaceDebris(300, 300, 60000, 0, 0, 1, 0, 0);
    FlyDebris(run);
    EXPECT_NE(Sim.ParticleX[150][300], 8000);
    EXPECT_EQ(Sim.ParticleX[151][1], 8000);
    EXPECT_EQ(Sim.ParticleVX[151][1], 1);
    EXPECT_EQ(Sim.ParticleState[300][300], 1.2);
}

// Copies of the grid's fields that the globe may change.
std::vector<double> GridSnapshot() {
    std::vector<double> cells;
    for (const GridArray* field : {&Sim.ParticleState, &Sim.ParticleX, &Sim.ParticleY, &Sim.ParticleZ,
                                   &Sim.ParticleVX, &Sim.ParticleVY, &Sim.ParticleVZ, &Sim.ParticlePrevX,
                                   &Sim.ParticlePrev2X}) {
        cells.insert(cells.end(), &(*field)[0][0], &(*field)[0][0] + sizeof(GridArray) / sizeof(double));
    }
    return cells;
}

void SomeDebris() {
    for (int j = 1; j <= 300; ++j) PlaceDebris(1 + j % 150, j, -4600, -300 + j, 4500, 2, -1, 0.5);
}

TEST(DebrisPass, NothingMovesBeforeTheFirstContactAndAllFliesInTheContactFrame) {
    std::vector<double> before, atFrame;
    RunGlobe(kSaginaw1, kSaginaw1ContactFrame - 1, [&] {
        SomeDebris();
        before = GridSnapshot();
    });
    EXPECT_TRUE(GridSnapshot() == before);
    EXPECT_EQ(Sim.LastGlobeRun.FirstContactFrame, 0);

    RunGlobe(kSaginaw1, kSaginaw1ContactFrame, SomeDebris);
    EXPECT_EQ(Sim.LastGlobeRun.FirstContactFrame, kSaginaw1ContactFrame);
    EXPECT_EQ(Sim.LastGlobeRun.GlobeStep, 1);
    // Each particle has made exactly one step, from its start.
    for (int j = 1; j <= 300; ++j) {
        const int i = 1 + j % 150;
        EXPECT_EQ(Sim.ParticlePrevX[i][j], -4600) << j;
        EXPECT_EQ(Sim.ParticleState[i][j], 1.2) << j;
        EXPECT_NE(Sim.ParticleX[i][j], -4600) << j;
    }
}

}  // namespace
