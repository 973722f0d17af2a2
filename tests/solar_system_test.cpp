// Swift-Tuttle and Jupiter scenes: planet motion, Sun and planet pulls, debris seeding and factors, re-emission, predicted path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "main/main_program.h"
#include "main/procedures.h"
#include "state/state.h"
#include "physics/physics.h"
#include "physics/solar_distance.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

class SolarSystem : public ::testing::Test {
protected:
    void SetUp() override {
        platform_reset(headless_hooks(script));
        CreateState();
        StartUp();
    }

    // The restart into `name`, as a scene key would ask for it, and the
    // particle physics set for the passes that follow.
    static void StartScene(const std::string& name) {
        Sim.Scenario = name;
        RestartPoint();
        BuildParticles();
        BeginParticlePass();
    }

    // Puts grid particle (i, j) somewhere, moving or not, and names it in I and J.
    static void Place(int i, int j, double x, double y, double state = 1) {
        Sim.ParticleX[i][j] = x;
        Sim.ParticleY[i][j] = y;
        Sim.ParticleVX[i][j] = 0;
        Sim.ParticleVY[i][j] = 0;
        Sim.ParticleState[i][j] = state;
        Sim.I = static_cast<int16_t>(i);
        Sim.J = static_cast<int16_t>(j);
    }

    // One particle step on its own pass: the pass takes its settings from the
    // state as the test has just left it.
    static void PassStep(float& ax, float& ay) {
        BeginParticlePass();
        ParticleAccelerationSolarSystem(ax, ay);
    }

    static long DrawsOf(void (*procedure)()) {
        const uint32_t before = random_state();
        procedure();
        return static_cast<long>(DrawsBetween(before, random_state()));
    }

    HeadlessScript script;
    float ax = 12345;
    float ay = -12345;
};

// ---------------------------------------------------------------------------
// Fast single-precision forms
// ---------------------------------------------------------------------------

TEST_F(SolarSystem, FastSinglePrecisionDistanceAndGravityMatchTheExtendedFormsBitForBit) {
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state) / 4294967296.0;
    };
    const double gm = 6.67408e-11 * 1.9891e30;
    for (int n = 0; n < 2000000; ++n) {
        const double scale = std::ldexp(1.0, static_cast<int>(next() * 64) - 10);
        const double dx = (next() - 0.5) * scale;
        const double dy = (next() - 0.5) * scale;
        const float d = DistanceAsFloat(dx, dy);
        ASSERT_EQ(d, static_cast<float>(ExtendedDistance(dx, dy))) << dx << " " << dy;
        ASSERT_EQ(GravityAsFloat(gm, d), static_cast<float>(ExtendedGravity(gm, d))) << d;
    }
    // Distances right at a float rounding midpoint: the fast form must defer.
    for (float f = 1e6f; f < 1.001e6f; f = std::nextafter(f, 2e6f)) {
        const double midpoint = (static_cast<double>(f) + std::nextafter(f, 2e6f)) / 2;
        for (double dx : {midpoint, std::nextafter(midpoint, 0.0), std::nextafter(midpoint, 2e6)}) {
            ASSERT_EQ(DistanceAsFloat(dx, 0), static_cast<float>(ExtendedDistance(dx, 0)));
        }
    }
}

// ---------------------------------------------------------------------------
// Planet motion
// ---------------------------------------------------------------------------

// Period in steps of a body under the step rule, from vis-viva and Kepler's
// third law: per step the position moves TimeStep × v km and the velocity
// gains AccelStep × GM / d² / 1000³.
double KeplerPeriodInSteps(double r, double v) {
    const double mu = Sim.TimeStep * Sim.AccelStep * Sim.SunGM / 1e9;  // km³ per step²
    const double speed = Sim.TimeStep * v;                            // km per step
    const double a = 1 / (2 / r - speed * speed / mu);
    return 2 * std::numbers::pi * std::sqrt(a * a * a / mu);
}

// Passes until the Earth has swept a whole turn about the Sun.
int PassesForOneEarthOrbit(void (*move)(), const double& first, const double& second) {
    double swept = 0;
    double angle = std::atan2(second, first);
    for (int pass = 1; pass <= 100000; ++pass) {
        ++Sim.StepCount;
        move();
        const double now = std::atan2(second, first);
        double delta = now - angle;
        if (delta > std::numbers::pi) delta -= 2 * std::numbers::pi;
        if (delta < -std::numbers::pi) delta += 2 * std::numbers::pi;
        swept += std::fabs(delta);
        angle = now;
        if (swept >= 2 * std::numbers::pi) return pass;
    }
    return -1;
}

TEST_F(SolarSystem, EarthCompletesAnOrbitInTheKeplerNumberOfPassesInBothLayouts) {
    StartScene(kOrbit);
    const double orbitViewPeriod = KeplerPeriodInSteps(152600000, 29790);
    const int orbitViewPasses = PassesForOneEarthOrbit(MovePlanetsOrbitView, Sim.EarthPlanetX, Sim.EarthPlanetZ);
    EXPECT_NEAR(orbitViewPasses, orbitViewPeriod, 1.0);
    EXPECT_EQ(orbitViewPasses, 176);

    StartScene(kJupiterYear);
    const double jupiterViewPeriod = KeplerPeriodInSteps(150000000, 29790);
    const int jupiterViewPasses =
        PassesForOneEarthOrbit(MovePlanetsJupiterView, Sim.EarthPlanetX, Sim.EarthPlanetY);
    EXPECT_NEAR(jupiterViewPasses, jupiterViewPeriod, 1.0);
    EXPECT_EQ(jupiterViewPasses, 835);
}

// Recorded from the program, in which the GCC and clang-19 builds agree; the
// Kepler periods above check the same motion independently.
TEST_F(SolarSystem, PlanetPositionsAfterAKnownNumberOfPassesArePinned) {
    StartScene(kOrbit);
    for (Sim.StepCount = 1; Sim.StepCount <= 500; ++Sim.StepCount) MovePlanetsOrbitView();
    EXPECT_EQ(Sim.EarthPlanetX, -0x1.6bb8b808f9408p+26);
    EXPECT_EQ(Sim.EarthPlanetZ, 0x1.c9eedf95833e9p+26);
    EXPECT_EQ(Sim.JupiterX, 0x1.34d4ffb938a9ap+25);
    EXPECT_EQ(Sim.JupiterZ, -0x1.632b6ffa2b418p+29);

    StartScene(kJupiter10);
    for (Sim.StepCount = 1; Sim.StepCount <= 500; ++Sim.StepCount) MovePlanetsJupiterView();
    EXPECT_EQ(Sim.EarthPlanetX, -0x1.9c45dc0fe64cdp+26);
    EXPECT_EQ(Sim.EarthPlanetY, 0x1.5284a6fef0961p+26);
    EXPECT_EQ(Sim.JupiterMoonX, -0x1.62d3fe3be2026p+29);
    EXPECT_EQ(Sim.JupiterMoonY, 0x1.af67bd2e2f336p+27);
}

TEST_F(SolarSystem, JupitersMoonTakesTwoStepsPerPassTheSecondAboutJupiter) {
    StartScene(kJupiterYear);
    Sim.StepCount = 1;
    MovePlanetsJupiterView();
    const double oneStep = Sim.TimeStep * 13071;
    EXPECT_NEAR(Sim.JupiterY, oneStep, oneStep * 0.01);
    EXPECT_NEAR(Sim.JupiterMoonY, 2 * oneStep, oneStep * 0.01);
    // The second step, about Jupiter, wrote the moon's working fields last.
    EXPECT_NEAR(Sim.JupiterMoonDist, 1570400, 2000);
}

TEST_F(SolarSystem, ABodyAtItsAttractorCountsAs1000KmAwayAndKeepsItsVelocity) {
    StartScene(kOrbit);
    Sim.MarsX = 0;
    Sim.MarsZ = 0;
    Sim.MarsVX = 3;
    Sim.MarsVZ = -4;
    MovePlanetsOrbitView();
    EXPECT_EQ(Sim.MarsDist, 1000);
    EXPECT_EQ(Sim.MarsVX, 3);
    EXPECT_EQ(Sim.MarsVZ, -4);
    EXPECT_EQ(Sim.MarsX, 3 * Sim.TimeStep);
    EXPECT_EQ(Sim.MarsZ, -4 * Sim.TimeStep);
}

TEST_F(SolarSystem, JupiterViewShiftsTheDelayLineAndRecordsContactThenExitOnALaterPass) {
    StartScene(kJupiterYear);
    const double touching = Sim.SunRadius + Sim.CometRadius - 1;
    Place(150, 150, touching, 0);
    Sim.PathNewX = 77;
    Sim.StepCount = 7;
    MovePlanetsJupiterView();
    EXPECT_EQ(Sim.PathMidX, 77);
    EXPECT_EQ(Sim.PathNewX, touching);
    EXPECT_EQ(Sim.NucleusDist, touching);
    EXPECT_EQ(Sim.ContactStep, 7);
    EXPECT_EQ(Sim.ExitStep, 0);

    Place(150, 150, touching + 2, 0);
    Sim.StepCount = 8;
    MovePlanetsJupiterView();
    EXPECT_EQ(Sim.ContactStep, 7);
    EXPECT_EQ(Sim.ExitStep, 8);
}

// ---------------------------------------------------------------------------
// Particle acceleration, Swift-Tuttle branch
// ---------------------------------------------------------------------------

TEST_F(SolarSystem, SwiftTuttleSunCapturesFromStepSixButNeverTheMiddleRowOrColumn) {
    struct Case {
        int i, j, step;
        bool captured;
    };
    const Case cases[] = {
        {100, 120, 5, false}, {100, 120, 6, true}, {150, 120, 6, false}, {100, 150, 6, false}, {150, 150, 6, false},
    };
    for (const Case& c : cases) {
        StartScene(kOrbit);
        Sim.StepCount = c.step;
        Place(c.i, c.j, 20000000, 10000000);
        Sim.ParticleVX[c.i][c.j] = 5;
        PassStep(ax, ay);
        SCOPED_TRACE(testing::Message() << c.i << "," << c.j << " step " << c.step);
        EXPECT_EQ(Sim.ParticleState[c.i][c.j], c.captured ? 0 : 1);
        EXPECT_EQ(Sim.ParticleVX[c.i][c.j], c.captured ? 0 : 5);
        if (c.captured) {
            EXPECT_EQ(ax, 0);
            EXPECT_EQ(ay, 0);
        } else {
            EXPECT_LT(ax, 0);  // pulled toward the Sun at the origin
            EXPECT_LT(ay, 0);
        }
    }
}

TEST_F(SolarSystem, SwiftTuttleSunPullIsTheSingleGravityRule) {
    StartScene(kOrbit);
    Sim.StepCount = 50;
    Place(100, 120, 300000000, -400000000);
    PassStep(ax, ay);
    const float d = 500000000;
    const float a = static_cast<float>(Sim.SunGM / (static_cast<long double>(d) * d) / 1e9L);
    EXPECT_EQ(ax, static_cast<float>(Sim.AccelStep * (a / d) * -300000000.0));
    EXPECT_EQ(ay, static_cast<float>(Sim.AccelStep * (a / d) * 400000000.0));
}

// Puts a planet of the orbit view at (x, z) and particle (i, j) 1000 km beside its screen point.
void PlanetBesideParticle(int i, int j, double& planetX, double& planetZ, double x, double z) {
    planetX = x;
    planetZ = z;
    Sim.ParticleX[i][j] = x + 1000;
    Sim.ParticleY[i][j] = z / 10;
}

TEST_F(SolarSystem, SwiftTuttlePlanetsActByTheirSwitchesAndACaptureEndsTheCall) {
    const Colour marsRed = rgb_colour(255, 0, 0);
    const Colour jupiterYellow = rgb_colour(255, 255, 0);
    const Colour untouched = rgb_colour(1, 2, 3);
    struct Case {
        const char* name;
        const char* marsSwitch;
        int i;
        bool marsCaptures;
        Colour colour;
    };
    // Mars and Jupiter side by side, the particle at Mars: Mars captures it
    // before Jupiter is reached, unless Mars is switched off or the particle
    // lies in the grid's middle row.
    const Case cases[] = {
        {"Mars on", "On", 100, true, marsRed},
        {"Mars off", "Off", 100, false, jupiterYellow},
        {"Mars not exactly On", "on", 100, false, jupiterYellow},
        {"middle row", "On", 150, false, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartScene(kOrbit);
        Sim.StepCount = 200;
        Sim.MarsGravity = c.marsSwitch;
        Place(c.i, 120, 0, 0);
        PlanetBesideParticle(c.i, 120, Sim.MarsX, Sim.MarsZ, 600000000, 0);
        Sim.JupiterX = 605000000;
        Sim.JupiterZ = 0;
        Sim.JupiterAcc = -1;
        Sim.ParticleColour[c.i][120] = untouched;
        Sim.ParticleVX[c.i][120] = 7;
        PassStep(ax, ay);
        EXPECT_EQ(Sim.ParticleColour[c.i][120], c.colour);
        EXPECT_EQ(Sim.ParticleState[c.i][120], 1);
        EXPECT_EQ(Sim.JupiterAcc == -1, c.marsCaptures || c.i == 150);
        if (c.marsCaptures) {
            EXPECT_EQ(ax, 0);
            EXPECT_EQ(ay, 0);
            EXPECT_EQ(Sim.ParticleVX[c.i][120], 0);
        } else {
            EXPECT_EQ(Sim.ParticleVX[c.i][120], 7);
        }
    }
}

TEST_F(SolarSystem, SwiftTuttleEarthActsOnlyFromStep101) {
    const Colour earthBlue = rgb_colour(100, 100, 255);
    for (int step : {100, 101}) {
        StartScene(kOrbit);
        Sim.StepCount = step;
        Place(100, 120, 0, 0);
        PlanetBesideParticle(100, 120, Sim.EarthPlanetX, Sim.EarthPlanetZ, -150000000, 20000000);
        Sim.ParticleX[100][120] += 2000000;  // outside capture, inside the colour range
        Sim.ParticleColour[100][120] = 0;
        PassStep(ax, ay);
        EXPECT_EQ(Sim.ParticleColour[100][120], step == 101 ? earthBlue : 0) << step;
        EXPECT_EQ(Sim.ParticleState[100][120], 1);
    }
}

TEST_F(SolarSystem, AParticleAtABodysVeryPointGetsNoPullInsteadOfNaN) {
    // The nucleus is spared the Sun's capture, so it can sit at the Sun itself.
    StartScene(kOrbit);
    Sim.StepCount = 50;
    Place(150, 150, 0, 0);
    PassStep(ax, ay);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 0);

    // The Earth of the Jupiter scenes pulls every particle; at its point it adds nothing.
    StartScene(kJupiterYear);
    Sim.StepCount = 50;
    Place(100, 120, Sim.EarthPlanetX, Sim.EarthPlanetY);
    PassStep(ax, ay);
    EXPECT_EQ(Sim.EarthPlanetAcc, 0);
    EXPECT_TRUE(std::isfinite(ax));
    EXPECT_TRUE(std::isfinite(ay));
}

// ---------------------------------------------------------------------------
// Particle acceleration, Jupiter branch
// ---------------------------------------------------------------------------

TEST_F(SolarSystem, JupiterSunCapturesInside5MillionKmTheNucleusIncluded) {
    struct Case {
        int i, j;
        double x;
        bool captured;
    };
    const Case cases[] = {{100, 120, 5000000, false}, {100, 120, 4999999, true}, {150, 150, 4999999, true}};
    for (const Case& c : cases) {
        StartScene(kJupiterYear);
        Place(c.i, c.j, c.x, 0);
        PassStep(ax, ay);
        EXPECT_EQ(Sim.ParticleState[c.i][c.j], c.captured ? 0 : 1) << c.i << " " << c.x;
    }
}

TEST_F(SolarSystem, JupiterSceneMarsStopKeepsTheStateAndLeavesJupitersPullAlone) {
    StartScene(kJupiterYear);
    Sim.MarsX = 200000000;
    Sim.MarsY = 50000000;
    Place(100, 120, Sim.MarsX + 5000, Sim.MarsY);
    Sim.ParticleVX[100][120] = 9;
    PassStep(ax, ay);
    EXPECT_EQ(Sim.ParticleState[100][120], 1);
    EXPECT_EQ(Sim.ParticleVX[100][120], 0);
    // Jupiter's pull from the positions: GM / D² / 1000³ km/s² towards it, times the step factor.
    const double dx = Sim.JupiterX - Sim.ParticleX[100][120];
    const double dy = Sim.JupiterY - Sim.ParticleY[100][120];
    const double d = std::hypot(dx, dy);
    const double perKm = Sim.AccelStep * Sim.JupiterGM / (d * d) / 1e9 / d;
    EXPECT_FLOAT_EQ(ax, perKm * dx);
    EXPECT_FLOAT_EQ(ay, perKm * dy);

    // The middle column never feels Mars.
    Place(100, 150, Sim.MarsX + 5000, Sim.MarsY);
    Sim.ParticleVX[100][150] = 9;
    PassStep(ax, ay);
    EXPECT_EQ(Sim.ParticleVX[100][150], 9);
}

TEST_F(SolarSystem, EarthEncounterIsRaisedByTheNucleusOnceAndReArmedBeyond200Radii) {
    StartScene(kJupiterYear);
    const double range = 200 * Sim.EarthPlanetRadius;
    const double ex = Sim.EarthPlanetX;

    Sim.StepCount = 50;
    Place(100, 120, ex + range / 2, 0);  // not the nucleus: nothing happens
    PassStep(ax, ay);
    EXPECT_EQ(Sim.EarthNear, "No");

    Place(150, 150, ex + range / 2, 0);
    const uint32_t before = random_state();
    PassStep(ax, ay);
    EXPECT_EQ(DrawsBetween(before, random_state()), 101L * 101 * 12);
    EXPECT_EQ(Sim.EarthNear, "Yes");
    EXPECT_EQ(Sim.EarthBreakupDone, "Yes");
    EXPECT_EQ(Sim.I, 150);
    EXPECT_EQ(Sim.J, 150);
    EXPECT_EQ(CountState(1.2), 101 * 101);
    EXPECT_EQ(Sim.ParticleColour[150][160], rgb_colour(150, 255, 150));
    EXPECT_EQ(Sim.ParticleState[150][150], 1);

    // Still near, then exactly at the range: neither a new encounter nor the re-arm.
    for (double x : {ex + range / 3, ex + range}) {
        Place(150, 150, x, 0);
        PassStep(ax, ay);
        EXPECT_EQ(Sim.EarthNear, "Yes");
    }
    Place(150, 150, ex + range + 1, 0);
    PassStep(ax, ay);
    EXPECT_EQ(Sim.EarthNear, "No");

    // The next approach sheds the later block.
    Place(150, 150, ex + range / 2, 0);
    const uint32_t again = random_state();
    PassStep(ax, ay);
    EXPECT_EQ(DrawsBetween(again, random_state()), 71L * 71 * 12);
    EXPECT_EQ(Sim.ParticleColour[290][290], rgb_colour(150, 150, 255));
    EXPECT_EQ(Sim.ParticleColour[220][220], rgb_colour(150, 150, 255));
    EXPECT_EQ(Sim.EarthEncounterCount, 2);
}

TEST_F(SolarSystem, JupiterBreakupIsFlaggedOnlyByTheNucleusWithin100JupiterRadii) {
    StartScene(kJupiterYear);
    Sim.StepCount = 42;
    const double near = Sim.JupiterX + 99 * Sim.JupiterRadius;
    Place(100, 120, near, 0);
    PassStep(ax, ay);
    EXPECT_EQ(Sim.JupiterBreakup, "No");
    EXPECT_EQ(Sim.ParticleColour[100][120], rgb_colour(255, 255, 0));
    Place(150, 150, near, 0);
    PassStep(ax, ay);
    EXPECT_EQ(Sim.JupiterBreakup, "Yes");
    EXPECT_EQ(Sim.JupiterBreakupStep, 42);
}

// ---------------------------------------------------------------------------
// Earth-encounter and Jupiter break-up seeding
// ---------------------------------------------------------------------------

// Each cell of an encounter block takes twelve draws in order: a spread from
// the nucleus speed, a share of the Earth's velocity and a share of the
// nucleus velocity, x before y each time, rows and then columns ascending. A
// copy of the generator predicts every cell of each block.
TEST_F(SolarSystem, EarthEncounterCellsTakeTheirVelocitiesFromTwelveDrawsInOrder) {
    struct Case {
        const char* breakupDone;
        int firstRow, firstColumn, lastRow, lastColumn;
    };
    const Case cases[] = {{"", 120, 160, 220, 260}, {"Yes", 220, 220, 290, 290}};
    constexpr uint32_t kState = 0x1B2C3D;
    // Velocities with full mantissas, so that even two factors taken in
    // swapped order would round differently somewhere; Sn is the nucleus
    // speed held in 32 bits.
    const double vnx = 12000.123, vny = -5000.789, evx = 2500.0123, evy = -29790.456;
    const double sn = static_cast<float>(std::sqrt(vnx * vnx + vny * vny));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakupDone);
        StartScene(kJupiterYear);
        Sim.EarthBreakupDone = c.breakupDone;
        Sim.ParticleVX[150][150] = vnx;
        Sim.ParticleVY[150][150] = vny;
        Sim.EarthPlanetVX = evx;
        Sim.EarthPlanetVY = evy;
        set_random_state(kState);
        SeedEarthEncounterDebris();

        GeneratorCopy g{kState};
        int wrong = 0;
        for (int i = c.firstRow; i <= c.lastRow; ++i) {
            for (int j = c.firstColumn; j <= c.lastColumn; ++j) {
                double r[13];
                for (int k = 1; k <= 12; ++k) r[k] = g.Next();
                const double vx = sn * 0.25 * (r[1] - 0.5) * r[2] + evx * 0.1 * (r[5] + 0.5) * (r[6] + 0.5) +
                                  vnx * (r[9] + 0.5) * (r[10] + 0.5);
                const double vy = sn * 0.25 * (r[3] - 0.5) * r[4] + evy * 0.1 * (r[7] + 0.5) * (r[8] + 0.5) +
                                  vny * (r[11] + 0.5) * (r[12] + 0.5);
                const bool right = Sim.ParticleVX[i][j] == vx && Sim.ParticleVY[i][j] == vy;
                if (!right && wrong == 0) ADD_FAILURE() << "first wrong cell " << i << ", " << j;
                wrong += !right;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SolarSystem, BreakupSeedsSixGroupsAThirdOfThemMidwayToJupiter) {
    StartScene(kJupiterYear);
    const double xn = Sim.ParticleX[150][150];
    const double midpoint = (Sim.JupiterX + xn) / 2;
    EXPECT_EQ(DrawsOf(SeedJupiterBreakup), 58800);
    int atMidpoint = 0;
    for (int i = 1; i <= 70; ++i) {
        for (int j = 1; j <= 70; ++j) {
            atMidpoint += Sim.ParticleX[i][j] == midpoint;
            ASSERT_EQ(Sim.ParticleState[i][j], 1.2);
            ASSERT_EQ(Sim.ParticleColour[i][j], rgb_colour(0, 255, 0));
        }
    }
    EXPECT_EQ(atMidpoint, 817);
    EXPECT_EQ(Sim.ParticleX[1][1], midpoint);   // group 1
    EXPECT_EQ(Sim.ParticleX[70][70], xn);        // the 4,900th cell, group 4
    EXPECT_EQ(Sim.ParticleX[2][3], midpoint);   // the 73rd cell, group 1 again
    EXPECT_EQ(Sim.I, 71);
}

// ---------------------------------------------------------------------------
// Debris random factors and the outgassing cloud
// ---------------------------------------------------------------------------

// The first generator state from which the next values follow a pattern.
uint32_t FindState(bool (*pattern)(float, float)) {
    for (uint32_t s = 1; s < 0x1000000; ++s) {
        GeneratorCopy g{s};
        const float first = g.Next();
        const float second = g.Next();
        if (pattern(first, second)) return s;
    }
    return 0;
}

TEST_F(SolarSystem, DebrisFactorIsRedrawnBelow0Point3AndAgainBelow0Point15) {
    struct Case {
        const char* name;
        bool (*pattern)(float, float);
        int draws;
    };
    const Case cases[] = {
        {"first value final", [](float a, float) { return a >= 0.3f && a < 0.31f; }, 1},
        {"second value between 0.15 and 0.3 final", [](float a, float b) { return a < 0.3f && b > 0.15f && b < 0.3f; }, 2},
        {"third value final", [](float a, float b) { return a < 0.3f && b < 0.15f; }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t start = FindState(c.pattern);
        ASSERT_NE(start, 0u);
        set_random_state(start);
        RollDebrisFactors();
        EXPECT_EQ(Sim.RandA, GeneratorCopy{AdvanceGenerator(start, c.draws)}.Value());
    }
}

TEST_F(SolarSystem, LinkedFactorsKeepTheirRatiosAfterEveryRoll) {
    set_random_state(0x123456);
    for (int n = 0; n < 3000; ++n) {
        RollLinkedDebrisFactors();
        ASSERT_GE(Sim.RandD, Sim.RandB / 1.5);
        ASSERT_GE(Sim.RandE, Sim.RandC / 1.5);
        ASSERT_GE(Sim.RandF, Sim.RandE / 1.5);
        ASSERT_GE(Sim.RandA, Sim.RandE / 1.5);
    }
}

TEST_F(SolarSystem, OutgassingCloudFillsTheColumnsThatTheDigitKeysChoose) {
    struct Case {
        double debrisColumns;
        int columns;
    };
    const Case cases[] = {{16.67, 17}, {100, 100}, {166.67, 167}, {200, 200}, {266.676, 267}, {300, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debrisColumns);
        Sim.DebrisColumns = c.debrisColumns;  // the Swift-Tuttle rows keep it
        StartScene(kImpactAtStart);
        EXPECT_EQ(CountState(1.2), 300 * c.columns);
        // Beyond the cloud only the nucleus moves, and inside it the nucleus is part of it.
        EXPECT_EQ(CountState(1.2) + CountState(1), 300 * c.columns + (c.columns < 150 ? 1 : 0));
        EXPECT_EQ(Sim.ParticleColour[300][c.columns], rgb_colour(0, 255, 0));
        EXPECT_EQ(Sim.ParticleX[300][c.columns], Sim.ParticleX[150][150]);
    }
    // The middle row and column keep the comet velocity and travel with the nucleus.
    EXPECT_EQ(Sim.ParticleVX[150][7], -7740);
    EXPECT_EQ(Sim.ParticleVY[20][150], 42137);
    EXPECT_NE(Sim.ParticleVX[20][7], -7740);
}

// ---------------------------------------------------------------------------
// Re-emission near the nucleus
// ---------------------------------------------------------------------------

TEST_F(SolarSystem, ReemissionPlacesBandParticlesAtACornerWithSixDraws) {
    struct Case {
        const char* name;
        double offset;  // in comet radii, along x
        double state;
        bool moved;
    };
    const Case cases[] = {
        {"inside the band", 2, 1, true},    {"exactly 1.5 radii", 1.5, 1, false},
        {"exactly 3 radii", 3, 1, false},   {"beyond the band", 3.5, 1.2, false},
        {"idle particle", 2, 0.8, false},   {"flying debris", 2.5, 1.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartScene(kOrbit);
        Sim.CometRadius = 50;
        const double xn = Sim.ParticleX[150][150];
        const double yn = Sim.ParticleY[150][150];
        Place(10, 299, xn + c.offset * 50, yn, c.state);
        EXPECT_EQ(DrawsOf(ReemitNearNucleus), c.moved ? 6 : 0);
        EXPECT_EQ(Sim.EmitRow, 299);
        if (c.moved) {
            EXPECT_EQ(std::fabs(Sim.ParticleX[10][299] - xn), 75);
            EXPECT_EQ(std::fabs(Sim.ParticleY[10][299] - yn), 75);
        } else {
            EXPECT_EQ(Sim.ParticleX[10][299], xn + c.offset * 50);
        }
    }
}

TEST_F(SolarSystem, ReemissionRowCursorWrapsTo299) {
    StartScene(kOrbit);
    Sim.EmitRow = 1;
    const double xn = Sim.ParticleX[150][150];
    Place(10, 300, xn + 100, Sim.ParticleY[150][150]);
    EXPECT_EQ(DrawsOf(ReemitNearNucleus), 6);
    EXPECT_EQ(Sim.EmitRow, 299);
}

// ---------------------------------------------------------------------------
// Predicted path
// ---------------------------------------------------------------------------

int LitPixels(Colour colour) {
    int n = 0;
    for (int y = 0; y < 1000; ++y) {
        for (int x = 0; x < 1777; ++x) n += screen_pixel(x, y) == colour;
    }
    return n;
}

TEST_F(SolarSystem, PredictedPathMarksEveryTenthStepOfTheSkipScenePath) {
    StartScene(kOvertaking);
    // Wide enough for the whole path, fine enough that no two marks share a pixel.
    set_window_coordinates(-20000, -30000, 80000, 26000);
    clear_screen();
    DrawPredictedPath();
    EXPECT_EQ(LitPixels(rgb_colour(0, 255, 0)), 400);
}

// The same start integrated here in 64 bits, under the Earth's pull alone:
// every mark of the path lies within a pixel of it, so the path bends
// towards the Earth as it passes.
TEST_F(SolarSystem, PredictedPathMarksFollowAnIndependentIntegration) {
    StartScene(kOvertaking);
    const WorldWindow window{-20000, -30000, 80000, 26000};
    set_window_coordinates(window.x1, window.y1, window.x2, window.y2);
    clear_screen();
    DrawPredictedPath();

    const double ex = Sim.CentralX, ey = Sim.CentralY, gm = Sim.CentralGM;
    double x = static_cast<float>(Sim.PathStartX), y = static_cast<float>(Sim.PathStartY);
    double vx = static_cast<float>(Sim.PathStartVX), vy = static_cast<float>(Sim.PathStartVY);
    const Colour green = rgb_colour(0, 255, 0);
    int marks = 0, missed = 0;
    double nearest = 1e300;
    for (int n = 2; n <= 4000; ++n) {  // one-second steps, the skip scenes' step factors being 1
        const double d = std::hypot(x - ex, y - ey);
        const double perKm = gm / (d * d) / 1e9 / d;
        vx += (ex - x) * perKm;
        vy += (ey - y) * perKm;
        x += vx;
        y += vy;
        nearest = std::min(nearest, std::hypot(x - ex, y - ey));
        if (n % 10 != 0) continue;
        ++marks;
        const PixelPoint p = PixelOf(window, x, y);
        bool found = false;
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) found = found || screen_pixel(p.x + ox, p.y + oy) == green;
        missed += !found;
    }
    EXPECT_EQ(marks, 400);
    EXPECT_EQ(missed, 0);
    EXPECT_LT(nearest, 2 * 6371.0) << nearest;  // it grazes the Earth, where the pull bends it most
}

TEST_F(SolarSystem, PredictedPathStopsAtTheAttractorsVeryPoint) {
    StartScene(kOvertaking);
    set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
    clear_screen();
    Sim.PathStartX = Sim.CentralX;
    Sim.PathStartY = Sim.CentralY;
    DrawPredictedPath();
    EXPECT_EQ(LitPixels(rgb_colour(0, 255, 0)), 0);
}

// ---------------------------------------------------------------------------
// Whole scenes through the main loop
// ---------------------------------------------------------------------------

struct SceneEvents {
    const char* label;
    std::string scene;
    int breakupPass;
    int firstEncounterPass;
};

// Recorded from the program, in which the GCC and clang-19 builds agree. The
// near-miss scene's break-up on pass 1 follows from its start within 100
// Jupiter radii; the test below checks that each flag sits on its pass.
const SceneEvents kJupiterSceneEvents[] = {
    {"YearLater", kJupiterYear, 543, 1417},
    {"TwiceAt1_5And1_6Years", kJupiterTwice, 84, 1201},
    {"NearMissThen8_1Years", kJupiterNearMiss, 1, 6783},
    {"TenPoint2Years", kJupiter10, 46, 8535},
};

void PrintTo(const SceneEvents& e, std::ostream* out) { *out << e.scene; }

class JupiterSceneEvents : public SolarSystem, public ::testing::WithParamInterface<SceneEvents> {};

// The passes of a Jupiter scene as they concern the nucleus: the break-up
// seeding, the planets' step, then the nucleus's own step. Nothing else in a
// pass moves the nucleus or the planets, and this runs years of passes in seconds.
TEST_P(JupiterSceneEvents, BreakupAndFirstEarthEncounterAreFlaggedAtTheirPasses) {
    const SceneEvents& e = GetParam();
    StartScene(e.scene);
    // The event record starts afresh with the first pass.
    while (Sim.StepCount == 0 || (Sim.FirstEarthEncounterStep == 0 && Sim.StepCount < 20000)) {
        Sim.StepCount += 1;
        if (Sim.JupiterBreakup == "Yes") {
            SeedJupiterBreakup();
            Sim.JupiterBreakup = "Done";
        }
        MovePlanetsJupiterView();
        BeginParticlePass();
        Sim.I = 150;
        Sim.J = 150;
        ParticleAcceleration(Sim.AccelX, Sim.AccelY);
        Sim.ParticleVX[150][150] += Sim.AccelX;
        Sim.ParticleVY[150][150] += Sim.AccelY;
        Sim.ParticleX[150][150] += Sim.ParticleVX[150][150] * Sim.TimeStep;
        Sim.ParticleY[150][150] += Sim.ParticleVY[150][150] * Sim.TimeStep;
    }
    EXPECT_EQ(Sim.JupiterBreakupStep, e.breakupPass);
    EXPECT_EQ(Sim.FirstEarthEncounterStep, e.firstEncounterPass);
    EXPECT_EQ(Sim.EarthNear, "Yes");
    EXPECT_EQ(Sim.EarthBreakupDone, "Yes");
    EXPECT_LT(Sim.ClosestEarthDist, 200 * Sim.EarthPlanetRadius);
}

INSTANTIATE_TEST_SUITE_P(EachJupiterScene, JupiterSceneEvents, ::testing::ValuesIn(kJupiterSceneEvents),
                         [](const ::testing::TestParamInfo<SceneEvents>& param) { return param.param.label; });

TEST(SolarSceneRuns, TheWholeProgramReachesTheSameJupiterSceneEvents) {
    const SceneEvents& e = kJupiterSceneEvents[0];
    RunScene(e.scene, {}, static_cast<uint64_t>(e.firstEncounterPass));
    EXPECT_EQ(Sim.StepCount, e.firstEncounterPass);
    EXPECT_EQ(Sim.JupiterBreakupStep, e.breakupPass);
    EXPECT_EQ(Sim.JupiterBreakup, "Done");
    EXPECT_EQ(Sim.FirstEarthEncounterStep, e.firstEncounterPass);
    EXPECT_EQ(Sim.EarthEncounterCount, 1);
    EXPECT_EQ(Sim.EarthNear, "Yes");
    // The first-encounter block was shed in this very pass.
    EXPECT_EQ(Sim.ParticleColour[220][260], rgb_colour(150, 255, 150));
    EXPECT_EQ(Sim.ParticleState[220][260], 1.2);
}

struct SceneRun {
    const char* label;
    std::string scene;
    uint64_t passes;
    uint32_t randomState;
    long debris;
    long comet;
};

void PrintTo(const SceneRun& r, std::ostream* out) { *out << r.scene; }

class SolarSceneRun : public ::testing::TestWithParam<SceneRun> {};

TEST_P(SolarSceneRun, RandomSequenceAndParticleCountsAfterAKnownNumberOfPasses) {
    const SceneRun& c = GetParam();
    RunScene(c.scene, {}, c.passes);
    EXPECT_EQ(Sim.StepCount, static_cast<int32_t>(c.passes));
    EXPECT_EQ(random_state(), c.randomState);
    EXPECT_EQ(CountState(1.2), c.debris);
    EXPECT_EQ(CountState(1), c.comet);
}

// Recorded from the program, in which the GCC and clang-19 builds agree. The
// Jupiter row's counts follow from the set-up: the break-up's 70 x 70 debris
// cells beside the disc of radius 25 (1961 cells).
INSTANTIATE_TEST_SUITE_P(
    EachFamily, SolarSceneRun,
    ::testing::Values(SceneRun{"ImpactAtStart", kImpactAtStart, 450, 3468536, 58409, 0},  // the cloud; outgassing at 400
                      SceneRun{"OrbitOutgassing", kOrbit, 450, 11333084, 29, 1},     // the nucleus; outgassing
                      SceneRun{"JupiterYearLater", kJupiterYear, 600, 3462568, 4900, 1961}),  // the break-up after 543
    [](const ::testing::TestParamInfo<SceneRun>& param) { return param.param.label; });

TEST(SolarSceneDump, ShowsPlanetPositionsAndTheSceneEvents) {
    // The near-miss scene starts within 100 Jupiter radii of Jupiter: the break-up is flagged on its first pass.
    const std::string dump = RunTool("--key 1:Ctrl+T --frames 4 --dump").out;
    EXPECT_NE(dump.find("Scenario: " + kJupiterNearMiss + "\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("JupiterXYZ: "), std::string::npos);
    EXPECT_NE(dump.find("JupiterMoonXYZ: "), std::string::npos);
    EXPECT_NE(dump.find("JupiterBreakup: Done\n"), std::string::npos);
    EXPECT_NE(dump.find("JupiterBreakupStep: 1\n"), std::string::npos);
    EXPECT_NE(dump.find("FirstEarthEncounterStep: 0\n"), std::string::npos);
    EXPECT_NE(dump.find("ClosestEarthDist: "), std::string::npos);
}

}  // namespace
