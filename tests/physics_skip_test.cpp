// Skip-scene particle physics and Earth-debris physics, called directly on a prepared state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "state/state.h"
#include "physics/physics.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

// G times the Earth's mass in SI units, about 3.9857e14 m³/s².
constexpr double kEarthGM = 6.67408e-11 * 5.972e24;
// The Earth's centre in km; offsets below are measured from it.
constexpr double kCentreX = 5500;
constexpr double kCentreY = -2000;
// The grid cell of the particle under test.
constexpr int kI = 100;
constexpr int kJ = 120;
// Fixed generator state, so every draw and every expected value is reproducible.
constexpr uint32_t kStartState = 0x3A5C17;

class SkipPhysics : public ::testing::Test {
protected:
    // Sets an Earth of radius 6371 km at the centre, a comet radius of 50 km and the nucleus in
    // cell 150,150, then puts the test particle 20000 km right of the centre with state 1.0,
    // velocity (3, -1) and the marker colour.
    void SetUp() override {
        CreateState();
        Sim.Scenario = "Overtaking Earth from behind at 10 km/s";
        Sim.CentralX = kCentreX;
        Sim.CentralY = kCentreY;
        Sim.CentralRadius = 6371;
        Sim.CentralGM = kEarthGM;
        Sim.CometRadius = 50;
        Sim.AccelStep = 1;
        Sim.NucleusI = 150;
        Sim.NucleusJ = 150;
        PlaceNucleus(kCentreX - 20000, kCentreY + 3000, 10, 5);  // well past the Earth
        Place(kCentreX + 20000, kCentreY, 1.0);
        Sim.ParticleVX[kI][kJ] = 3;
        Sim.ParticleVY[kI][kJ] = -1;
        Sim.ParticleColour[kI][kJ] = kMarkColour;
        Sim.I = kI;
        Sim.J = kJ;
        set_random_state(kStartState);
    }

    // The nucleus always sits in cell 150,150, matching NucleusI and NucleusJ set in SetUp; its
    // state is set to 1.
    static void PlaceNucleus(double x, double y, double vx, double vy) {
        Sim.ParticleX[150][150] = x;
        Sim.ParticleY[150][150] = y;
        Sim.ParticleVX[150][150] = vx;
        Sim.ParticleVY[150][150] = vy;
        Sim.ParticleState[150][150] = 1;
    }
    static void Place(double x, double y, double state) {
        Sim.ParticleX[kI][kJ] = x;
        Sim.ParticleY[kI][kJ] = y;
        Sim.ParticleState[kI][kJ] = state;
    }

    // One call as the integration pass makes it; returns the draws it used.
    int Call() {
        const int16_t i = Sim.I;
        const int16_t j = Sim.J;
        const uint32_t before = random_state();
        BeginParticlePass();
        ParticleAcceleration(Sim.AccelX, Sim.AccelY);
        EXPECT_EQ(Sim.I, i);
        EXPECT_EQ(Sim.J, j);
        return static_cast<int>(DrawsBetween(before, random_state(), 200));
    }

    // A colour the tests write before a call, to see whether the call recoloured the particle.
    static constexpr Colour kMarkColour = 0xFF123456;
};

// The pull of the Earth at (x, y): squares and powers in extended precision,
// stored values rounded to single precision.
void ExpectedPull(double x, double y, double step, float& ax, float& ay) {
    const long double dx = x - kCentreX, dy = y - kCentreY;
    // The squares are summed in long double but the distance is stored as a float, so the expected
    // value carries the same rounding as the code under test.
    const float d = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    const float acc = static_cast<float>(kEarthGM / (static_cast<long double>(d) * d) / 1e9L);
    const float perKm = acc / d;
    ax = static_cast<float>(step * perKm * (kCentreX - x));
    ay = static_cast<float>(step * perKm * (kCentreY - y));
}

TEST_F(SkipPhysics, ParticleOutsideTheEarthFallsTowardItsCentre) {
    struct Case {
        double dx, dy, accelStep;
    };
    // 7000 + 2^-12 lies halfway between two floats: its distance rounds to even.
    const Case cases[] = {{10000, 0, 1},         {0, -8000, 1}, {-6000, 6000, 1}, {7000.5, 3.25, 1},
                          {9000, -4000, 3},      {7000 + 0x1p-12, 0, 1}, {-12345.678, 9876.54321, 1},
                          {1e6 + 0.123, -77, 1}, {6371.001, 0.5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " step " << c.accelStep);
        Place(kCentreX + c.dx, kCentreY + c.dy, 1.7);
        Sim.AccelStep = c.accelStep;
        // A particle outside the Earth always costs exactly two draws.
        EXPECT_EQ(Call(), 2);

        float ax = 0, ay = 0;
        ExpectedPull(kCentreX + c.dx, kCentreY + c.dy, c.accelStep, ax, ay);
        // Exact equality: the stored accelerations must match the single-precision steps bit for
        // bit.
        EXPECT_EQ(Sim.AccelX, ax);
        EXPECT_EQ(Sim.AccelY, ay);
        // GM / d² / 1000³ km/s² along the unit vector to the centre.
        const double d = std::hypot(c.dx, c.dy);
        const double size = c.accelStep * kEarthGM / (d * d) / 1e9;
        EXPECT_NEAR(Sim.AccelX, -size * c.dx / d, size * 1e-6);
        EXPECT_NEAR(Sim.AccelY, -size * c.dy / d, size * 1e-6);

        EXPECT_EQ(Sim.ParticleState[kI][kJ], 1.7);
        EXPECT_EQ(Sim.ParticleVX[kI][kJ], 3);
        // The nucleus stays 20000 km left and 3000 km above the centre, so NucleusDist is about
        // 20223.7 km whatever the particle does.
        EXPECT_EQ(Sim.NucleusDist, std::sqrt(20000.0 * 20000.0 + 3000.0 * 3000.0));
    }
}

TEST_F(SkipPhysics, NucleusDistanceFollowsEveryMoveOfTheNucleusAndTheEarth) {
    // Each row is the nucleus offset from kCentre followed by the Earth centre, e.g. the last row
    // puts the nucleus at (-14490, 999.5) and the Earth at (5600, -2100).
    const double moves[][4] = {{-20000, 3000, 5500, -2000},
                               {-19990, 3000, 5500, -2000},
                               {-19990, 2999.5, 5500, -2000},
                               {-19990, 2999.5, 5600, -2000},
                               {-19990, 2999.5, 5600, -2100}};
    for (const auto& m : moves) {
        Sim.ParticleX[150][150] = kCentreX + m[0];
        Sim.ParticleY[150][150] = kCentreY + m[1];
        Sim.CentralX = m[2];
        Sim.CentralY = m[3];
        Call();
        const double dx = Sim.ParticleX[150][150] - m[2], dy = Sim.ParticleY[150][150] - m[3];
        // The distance is recomputed from the current nucleus and Earth positions on each call,
        // not kept from an earlier one.
        EXPECT_EQ(Sim.NucleusDist, std::sqrt(dx * dx + dy * dy));
    }
}

TEST_F(SkipPhysics, CallOutsideTheGridRowsOnlyDrawsTwice) {
    for (const int16_t i : {int16_t{0}, int16_t{301}, int16_t{-7}}) {
        Sim.I = i;
        Sim.AccelX = 1.25f;
        Sim.AccelY = -2.5f;
        Sim.NucleusDist = -1;
        EXPECT_EQ(Call(), 2);
        EXPECT_EQ(Sim.AccelX, 1.25f);
        EXPECT_EQ(Sim.AccelY, -2.5f);
        EXPECT_EQ(Sim.NucleusDist, -1);
    }
}

TEST_F(SkipPhysics, OnlyTheExactSolarSystemNamesLeaveTheSkipBranch) {
    struct Case {
        std::string scenario;
        bool skip;
    };
    // Only exact matches leave the skip branch: a lower-case letter, a trailing space or another
    // scene name keeps it.
    const Case cases[] = {
        {"Impact Jupiter then Earth a year later", false},
        {"Impact Jupiter then Earth twice at 1.5 and 1.6 years later", false},
        {"Impact Jupiter, near miss Earth, then impact Earth 8.1 years later", false},
        {"Impact Jupiter then Earth 10.2 years later", false},
        {"SwiftTuttle Impact at Start", false},
        {"SwiftTuttle Orbit, outgassing along the orbit", false},
        {"impact Jupiter then Earth a year later", true},
        {"SwiftTuttle Impact at Start ", true},
        {"Swifttuttle Orbit, outgassing along the orbit", true},
        {"Head On Impact as if Halley's comet hit - Relative Speed 70 km/s", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        Sim.Scenario = c.scenario;
        BeginParticlePass();
        // -1 serves as a marker; a measured distance replaces it.
        Sim.NucleusDist = -1;  // only the skip branch measures the nucleus
        Sim.I = kI;
        Sim.J = kJ;
        Call();
        EXPECT_EQ(Sim.NucleusDist != -1, c.skip);
    }
}

TEST_F(SkipPhysics, ParticleInsideTheEarthSinksAndStopsWhileTheCometPasses) {
    // 6000 km is within 2 × 50 + 6371 = 6471 km, so the comet still counts as passing.
    PlaceNucleus(kCentreX + 6000, kCentreY, 10, 5);  // within 2 radii + 6371 of the centre
    Sim.AccelStep = 5;                               // not applied inside the Earth
    struct Case {
        double state, after;
        bool stopped;
    };
    // The stop test rounds the state to single precision: 1.0999999999 counts as 1.1.
    const Case cases[] = {
        {1.0, 0.8, true}, {1.2, 1.0, true}, {1.3, 1.1, false}, {1.2999999999, 1.0999999999, false}, {2.6, 2.4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Place(kCentreX + 3000, kCentreY + 100, c.state);
        Sim.ParticleVX[kI][kJ] = 4;
        Sim.ParticleVY[kI][kJ] = -2;
        EXPECT_EQ(Call(), 2);
        EXPECT_NEAR(Sim.ParticleState[kI][kJ], c.after, 1e-12);
        if (c.stopped) {
            EXPECT_EQ(Sim.AccelX, 0);
            EXPECT_EQ(Sim.AccelY, 0);
            EXPECT_EQ(Sim.ParticleVX[kI][kJ], 0);
            EXPECT_EQ(Sim.ParticleVY[kI][kJ], 0);
        } else {
            float ax = 0, ay = 0;
            // Step 1, not the AccelStep of 5, because the step is not applied inside the Earth.
            ExpectedPull(kCentreX + 3000, kCentreY + 100, 1, ax, ay);
            EXPECT_EQ(Sim.AccelX, ax);
            EXPECT_EQ(Sim.AccelY, ay);
            EXPECT_EQ(Sim.ParticleVX[kI][kJ], 4);
            EXPECT_EQ(Sim.ParticleVY[kI][kJ], -2);
        }
    }
}

TEST_F(SkipPhysics, EarthSurfaceAndPassageLimitCountAsInsideAndPassed) {
    // Exactly at the radius: inside, so the state sinks.
    PlaceNucleus(kCentreX + 6000, kCentreY, 10, 5);
    // 6371 km out is exactly the radius, which counts as inside: 2.0 sinks to 1.8.
    Place(kCentreX + 6371, kCentreY, 2.0);
    Call();
    EXPECT_NEAR(Sim.ParticleState[kI][kJ], 1.8, 1e-12);

    // A nucleus exactly at 2 × 50 + 6371 km has passed: the particle is thrown out.
    PlaceNucleus(kCentreX + 6471, kCentreY, 10, 5);
    Place(kCentreX + 3000, kCentreY, 2.0);
    EXPECT_GT(Call(), 2);
    EXPECT_NEAR(Sim.ParticleState[kI][kJ], 2.1, 1e-12);

    // A particle at the very centre while the comet passes gets no pull, not NaN.
    PlaceNucleus(kCentreX + 6000, kCentreY, 10, 5);
    // At the centre the distance is zero; the call must give zero pull rather than dividing by it.
    Place(kCentreX, kCentreY, 2.0);
    Call();
    EXPECT_EQ(Sim.AccelX, 0);
    EXPECT_EQ(Sim.AccelY, 0);
}

// Predicts the seven layer velocities of a launch from the draws; returns the draws used.
int PredictLaunch(GeneratorCopy& r, double vx, double vy, float w, double epv[8][2]) {
    const uint32_t start = r.state;
    for (int m = 1; m <= 7; ++m) {
        const float fx = static_cast<float>(r.Next() + 0.5);
        const float fy = static_cast<float>(r.Next() + 0.5);
        r.Next();
        r.Next();
        double ex = vx * (r.Next() - 0.5) * 1.5;
        double ey = vy * (r.Next() - 0.5) * 1.5;
        if (r.Next() < 0.3) {
            const float ux = static_cast<float>(vx / w);
            const float uy = static_cast<float>(vy / w);
            const float a = r.Next();
            ex = ex + 1 + vx * (a - 0.3) * uy;
            const float b = r.Next();
            ey = ey + 1 + vy * (b - 0.3) * ux;
            if (ey < -12) {
                const float c = r.Next();
                ex = ex * (1.0f + c);
            }
            const float e = r.Next();
            if (std::fabs(vx) > std::fabs(vy)) {
                ex = ex + (e + 0.5) * vx;
            } else {
                ey = ey + (e + 0.5) * vy;
            }
        } else {
            const float a = r.Next();
            ex = ex + 1 + (a + 0.3) * vx;
            const float b = r.Next();
            ey = ey + 1 + (b + 0.3) * vy;
        }
        // A component more than 2.5 times the particle's own component is replaced by that
        // component times the fallback factor times 2.5.
        if (std::fabs(ex) > 2.5 * std::fabs(vx)) ex = vx * fx * 2.5;
        if (std::fabs(ey) > 2.5 * std::fabs(vy)) ey = vy * fy * 2.5;
        epv[m][0] = ex;
        epv[m][1] = ey;
    }
    return static_cast<int>(DrawsBetween(start, r.state, 200));
}

TEST_F(SkipPhysics, RelaunchThrowsTheParticleOutAndLaunchesTheColumnAboveIt) {
    // Nucleus velocities that give small and large throws, some below -12 km/s in y.
    const double nucleus[][2] = {{10, 5}, {25.5, -25}, {40, -3}, {-70, 5}};
    int fewest = 1000, most = 0;
    // 200 start states over four nucleus velocities, enough to take both launch branches and the
    // extra draw below -12 km/s.
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        CreateState();
        SetUp();
        const double vnx = nucleus[trial % 4][0];
        const double vny = nucleus[trial % 4][1];
        PlaceNucleus(kCentreX - 20000, kCentreY, vnx, vny);
        Place(kCentreX + 2000.5, kCentreY - 100, 1.0);  // column 2000.5 rounds to 2000
        // Each trial starts the generator 7919 states further on.
        const uint32_t start = kStartState + 7919u * trial;
        set_random_state(start);
        // Accelerations set to 9 show that the relaunch resets them to 0.
        Sim.AccelX = 9;
        Sim.AccelY = 9;
        const int used = Call();

        GeneratorCopy r{start};
        // Two draws every call makes plus one more, then the eight throw draws below: 2 + 9 in
        // total before the launch.
        r.Next();
        r.Next();
        r.Next();
        const float sn = static_cast<float>(std::sqrt(vnx * vnx + vny * vny));
        const float cx = r.Next(), sx = r.Next(), cy = r.Next(), sy = r.Next();
        const float ax1 = r.Next(), ax2 = r.Next(), ay1 = r.Next(), ay2 = r.Next();
        // A random spread scaled by the nucleus speed, plus a share of the nucleus velocity
        // between 0.25/1.5 and 2.25/1.5 of it.
        double vx = sn * (cx - 0.5) * sx;
        double vy = sn * (cy - 0.5) * sy;
        vx = vx + (ax1 + 0.5) * (ax2 + 0.5) * vnx / 1.5;
        vy = vy + (ay1 + 0.5) * (ay2 + 0.5) * vny / 1.5;
        ASSERT_LE(std::fabs(vx), 6 * std::fabs(vnx));  // these nuclei never reach the cap
        ASSERT_LE(std::fabs(vy), 6 * std::fabs(vny));
        EXPECT_EQ(Sim.ParticleVX[kI][kJ], vx);
        EXPECT_EQ(Sim.ParticleVY[kI][kJ], vy);
        EXPECT_EQ(Sim.AccelX, 0);
        EXPECT_EQ(Sim.AccelY, 0);
        // A relaunch raises the state by 0.1: 1.0 becomes 1.1.
        EXPECT_NEAR(Sim.ParticleState[kI][kJ], 1.1, 1e-12);

        double epv[8][2];
        const int launchDraws = PredictLaunch(r, vx, vy, sn, epv);
        EXPECT_EQ(used, 2 + 9 + launchDraws);
        for (int m = 1; m <= 7; ++m) {
            // Only column 2000 is launched, layers 1 to 7; neighbouring columns and layer 8 stay
            // at zero.
            EXPECT_EQ(Sim.EarthPartVX[2000][m], epv[m][0]) << "layer " << m;
            EXPECT_EQ(Sim.EarthPartVY[2000][m], epv[m][1]) << "layer " << m;
            EXPECT_EQ(Sim.EarthPartVX[2001][m], 0);
            EXPECT_EQ(Sim.EarthPartVX[1999][m], 0);
        }
        EXPECT_EQ(Sim.EarthPartVX[2000][8], 0);
        fewest = std::min(fewest, used);
        most = std::max(most, used);
    }
    // 2 + 9 + 63 = 74 draws at the fewest and 2 + 9 + 77 = 88 at the most.
    EXPECT_GE(fewest, 74);
    EXPECT_LE(most, 88);
    EXPECT_LT(fewest, most);  // both paths of the layer launch were taken
}

TEST_F(SkipPhysics, RelaunchCapsAComponentBeyondSixTimesTheNucleusComponent) {
    // With the nucleus moving along x only, any y throw exceeds 6 × 0 and is capped to 0.
    PlaceNucleus(kCentreX - 20000, kCentreY, 10, 0);
    for (int trial = 0; trial < 10; ++trial) {
        Place(kCentreX + 500, kCentreY, 1.0);
        Sim.ParticleVY[kI][kJ] = 7;
        set_random_state(kStartState + 31u * trial);
        Call();
        EXPECT_EQ(Sim.ParticleVY[kI][kJ], 0);
        EXPECT_NE(Sim.ParticleVX[kI][kJ], 0);
        EXPECT_LE(std::fabs(Sim.ParticleVX[kI][kJ]), 60);
    }
}

TEST_F(SkipPhysics, ColumnWhoseSurfaceFliesRightIsNotLaunchedAgain) {
    Place(kCentreX + 1200, kCentreY - 50, 1.5);
    // Layer 1 of column 1200 moving right (vx 0.5) means the column is not launched again.
    Sim.EarthPartVX[1200][1] = 0.5;
    Sim.EarthPartVX[1200][4] = -3;
    // Eleven draws: the two every call makes and nine for the throw, with no launch.
    EXPECT_EQ(Call(), 11);
    EXPECT_EQ(Sim.ParticleState[kI][kJ], 1.5);
    EXPECT_NE(Sim.ParticleVX[kI][kJ], 3);  // the particle is still thrown
    EXPECT_EQ(Sim.AccelX, 0);
    EXPECT_EQ(Sim.EarthPartVX[1200][1], 0.5);
    EXPECT_EQ(Sim.EarthPartVX[1200][4], -3);

    // A surface particle moving left is launched again, every layer anew.
    Sim.EarthPartVX[1200][1] = -0.5;
    EXPECT_GE(Call(), 74);
    EXPECT_NEAR(Sim.ParticleState[kI][kJ], 1.6, 1e-12);
    EXPECT_NE(Sim.EarthPartVX[1200][1], -0.5);
    EXPECT_NE(Sim.EarthPartVX[1200][4], -3);
}

TEST_F(SkipPhysics, ParticleLeftOfTheCentreLaunchesColumnOne) {
    // A particle 3000 km left of the centre launches column 1, leaving columns 0 and 2 untouched.
    Place(kCentreX - 3000, kCentreY + 200, 1.0);
    EXPECT_GE(Call(), 74);
    for (int m = 1; m <= 7; ++m) EXPECT_NE(Sim.EarthPartVX[1][m], 0) << "layer " << m;
    EXPECT_EQ(Sim.EarthPartVX[0][1], 0);
    EXPECT_EQ(Sim.EarthPartVX[2][1], 0);
}

TEST_F(SkipPhysics, LaunchThatReachesThreeAndAHalfRemovesTheParticle) {
    struct Case {
        double firstState;
        int removingLaunch;
    };
    // The test rounds the state to single precision: 3.4999999999 counts as 3.5.
    for (const Case c : {Case{1.0, 25}, Case{1.2, 23}, Case{3.4, 1}, Case{3.3999999999, 1}}) {
        SCOPED_TRACE(c.firstState);
        Sim.ParticleState[kI][kJ] = c.firstState;
        int launch = 0;
        int draws = 0;
        // The loop stops once the state is 0, the removed particle, or after 40 calls.
        while (Sim.ParticleState[kI][kJ] != 0 && launch < 40) {
            // Layers 1 to 7 of column 900 are cleared each round so every call can launch the
            // column again rather than skip it.
            for (int m = 1; m <= 7; ++m) Sim.EarthPartVX[900][m] = 0;
            Sim.ParticleX[kI][kJ] = kCentreX + 900;
            Sim.ParticleY[kI][kJ] = kCentreY;
            draws = Call();
            ++launch;
        }
        EXPECT_EQ(launch, c.removingLaunch);
        EXPECT_EQ(draws, 11);  // removed instead of launching
        EXPECT_EQ(Sim.EarthPartVX[900][1], 0);
        EXPECT_EQ(Sim.ParticleVX[kI][kJ], 0);
        EXPECT_EQ(Sim.ParticleVY[kI][kJ], 0);
        // A removed particle is stopped and coloured pure blue.
        EXPECT_EQ(Sim.ParticleColour[kI][kJ], rgb_colour(0, 0, 255));
        EXPECT_EQ(Sim.AccelX, 0);
        EXPECT_EQ(Sim.AccelY, 0);
    }
}

TEST_F(SkipPhysics, ThrownOutParticleIsColouredBySpeed) {
    // Four nucleus velocities that throw particles both below and above 11.2 km/s and sometimes
    // with both components non-positive.
    const double nucleus[][2] = {{10, 5}, {25.5, -25}, {-70, 5}, {-12, -4}};
    int blue = 0, red = 0, kept = 0;
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        PlaceNucleus(kCentreX - 20000, kCentreY, nucleus[trial % 4][0], nucleus[trial % 4][1]);
        Place(kCentreX + 300, kCentreY, 1.0);
        Sim.ParticleColour[kI][kJ] = kMarkColour;
        Sim.EarthPartVX[300][1] = 1;  // no launch: only the throw
        set_random_state(kStartState + 977u * trial);
        Call();
        const double vx = Sim.ParticleVX[kI][kJ];
        const double vy = Sim.ParticleVY[kI][kJ];
        const Colour colour = Sim.ParticleColour[kI][kJ];
        // A throw with neither component positive leaves the colour as it was.
        if (vx <= 0 && vy <= 0) {
            EXPECT_EQ(colour, kMarkColour);
            ++kept;
            continue;
        }
        const float v = static_cast<float>(std::sqrt(vx * vx + vy * vy));
        if (v <= 11.2f) {
            EXPECT_EQ(colour, rgb_colour(0, 0, 255));
            ++blue;
        } else {
            // Red, with green growing 10 per km/s above 11.2 and blue a fifth of it.
            const float q = static_cast<float>((v - 11.2) * 10);
            EXPECT_EQ(colour, rgb_colour(255, std::nearbyint(q), std::nearbyint(q / 5.0f))) << v;
            EXPECT_EQ(red_of(colour), 255);
            ++red;
        }
    }
    EXPECT_GT(blue, 0);
    EXPECT_GT(red, 0);
    EXPECT_GT(kept, 0);
}

class EarthDebris : public ::testing::Test {
protected:
    // Puts debris cell 40,3 1000 km right of the centre, inside the Earth, with velocity (2, -1),
    // and the nucleus moving at 20 km/s in x.
    void SetUp() override {
        CreateState();
        Sim.CentralX = kCentreX;
        Sim.CentralY = kCentreY;
        Sim.CentralRadius = 6371;
        Sim.CentralGM = kEarthGM;
        Sim.ParticleVX[150][150] = 20;
        k = 40;
        m = 3;
        PlaceDebris(kCentreX + 1000, kCentreY, 2, -1);
    }
    void PlaceDebris(double x, double y, double vx, double vy) {
        Sim.EarthPartX[40][3] = x;
        Sim.EarthPartY[40][3] = y;
        Sim.EarthPartVX[40][3] = vx;
        Sim.EarthPartVY[40][3] = vy;
    }
    // The debris call must not draw from the generator and must not change the cell numbers it is
    // given by reference.
    void Call() {
        const uint32_t before = random_state();
        EarthDebrisAcceleration(k, m, ax, ay);
        EXPECT_EQ(random_state(), before);
        EXPECT_EQ(k, 40);
        EXPECT_EQ(m, 3);
    }
    // ax and ay start at 99 so a call that fails to write them shows.
    float k = 0, m = 0, ax = 99, ay = 99;
};

TEST_F(EarthDebris, DragInsideTheEarthCompoundsWithTheStepsSinceTheExit) {
    struct Case {
        double nucleusVX, exitStep;
        int32_t step;
        double factor;  // 0: stopped
    };
    const double a = 0.95f, b = 0.98f;  // the drag factors as single-precision values
    // n = step - ExitStep; each row gives the total factor applied to the velocity, e.g. n = 11
    // gives a² × 0.9 and n = 101 stops the particle.
    const Case cases[] = {
        {20, 0, 5000, a},                    // the nucleus has not left contact yet
        {20, 100, 110, a},                   // n = 10
        {20, 100, 111, a * a * 0.9},         // n = 11
        {20, 100, 121, a * a * a * 0.9 * 0.8},
        {20, 100, 151, a * a * a * a * 0.9 * 0.8 * 0.8},
        {20, 100, 200, a * a * a * a * 0.9 * 0.8 * 0.8},  // n = 100
        {20, 100, 201, 0},                                  // n = 101
        {15, 100, 111, b * b * 0.9},                        // x velocity exactly 15: the weaker drag
        {-70, 0, 5, b},                                     // head-on: moving in -x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nucleusVX << " exit " << c.exitStep << " step " << c.step);
        SetUp();
        Sim.ParticleVX[150][150] = c.nucleusVX;
        Sim.ExitStep = c.exitStep;
        Sim.StepCount = c.step;
        Call();
        EXPECT_DOUBLE_EQ(Sim.EarthPartVX[40][3], 2 * c.factor);
        EXPECT_DOUBLE_EQ(Sim.EarthPartVY[40][3], -1 * c.factor);
        if (c.factor == 0) {
            EXPECT_EQ(ax, 0);
            EXPECT_EQ(ay, 0);
        } else {
            // Gravity 1000 km from the centre: GM / (10^6 m)² / 1000 km/s², toward the centre.
            EXPECT_NEAR(ax, -kEarthGM / 1e12 / 1000, 1e-6);
            EXPECT_EQ(ay, 0);
        }
    }
}

TEST_F(EarthDebris, ParticleOnOrOutsideTheSurfaceFeelsGravityOnly) {
    // 6371 km is exactly the surface; on it or outside it no drag is applied even long after the
    // exit.
    for (const double dx : {6371.0, 9000.0}) {
        SCOPED_TRACE(dx);
        SetUp();
        PlaceDebris(kCentreX - dx, kCentreY, 2, -1);
        Sim.ExitStep = 100;
        Sim.StepCount = 5000;  // long after the exit: a particle inside would be stopped
        Call();
        EXPECT_EQ(Sim.EarthPartVX[40][3], 2);
        EXPECT_EQ(Sim.EarthPartVY[40][3], -1);
        const double expected = kEarthGM / (dx * 1000 * dx * 1000) / 1000;
        // The debris lies left of the centre, so the pull points in +x.
        EXPECT_NEAR(ax, expected, expected * 1e-6);
        EXPECT_EQ(ay, 0);
    }
}

TEST_F(EarthDebris, PullIsRoundedLikeTheSinglePrecisionSteps) {
    PlaceDebris(kCentreX + 2345.25, kCentreY - 1500.5, 1, 1);
    Call();
    // The distance, metres, pull and km are each rounded to float in turn, and the expected values
    // repeat that chain for exact equality.
    const float d = static_cast<float>(std::sqrt(2345.25 * 2345.25 + 1500.5 * 1500.5));
    const float metres = static_cast<float>(1000.0 * d);
    const float g = static_cast<float>(kEarthGM / (static_cast<double>(metres) * metres) / 1000);
    const float km = static_cast<float>(metres / 1000.0);
    const float perKm = g / km;
    EXPECT_EQ(ax, static_cast<float>(-2345.25 * perKm));
    EXPECT_EQ(ay, static_cast<float>(1500.5 * perKm));
}

TEST_F(EarthDebris, DistanceBelowOneKilometreCountsAsOne) {
    // At the centre the pull is zero and the velocity stays finite.
    PlaceDebris(kCentreX, kCentreY, 2, -1);
    Call();
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 0);
    EXPECT_TRUE(std::isfinite(Sim.EarthPartVX[40][3]));

    // 0.6 km out: pulled as if 1 km away, GM / (1000 m)² / 1000 per km of offset.
    PlaceDebris(kCentreX + 0.6, kCentreY, 2, -1);
    Call();
    EXPECT_NEAR(ax, -0.6 * kEarthGM / 1e6 / 1000, 0.6 * kEarthGM / 1e6 / 1000 * 1e-6);
}

TEST_F(EarthDebris, ColumnAndLayerSubscriptsRoundTiesToEven) {
    // Column 2.5 and layer 1.5 round to cell 2,2 by ties to even; cell 3,2 on the other side of
    // the centre shows the wrong rounding.
    Sim.EarthPartX[2][2] = kCentreX + 100;
    Sim.EarthPartY[2][2] = kCentreY;
    Sim.EarthPartVX[2][2] = 1;
    Sim.EarthPartX[3][2] = kCentreX - 100;
    Sim.EarthPartVX[3][2] = 1;
    float col = 2.5f, layer = 1.5f;
    EarthDebrisAcceleration(col, layer, ax, ay);
    EXPECT_EQ(col, 2.5f);
    EXPECT_EQ(layer, 1.5f);
    // Cell 2,2 is inside the Earth with no exit step set, so it gets the 0.95 drag; cell 3,2 keeps
    // its velocity of 1.
    EXPECT_DOUBLE_EQ(Sim.EarthPartVX[2][2], static_cast<double>(0.95f));
    EXPECT_EQ(Sim.EarthPartVX[3][2], 1);
    EXPECT_LT(ax, 0);  // toward the centre from column 2's side
}

}  // namespace
