// Particle physics of the Swift-Tuttle and Jupiter scenes: the Sun and planet pulls, captures and scene events.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cmath>
#include <iterator>
#include <string>

#include "state/state.h"
#include "physics/physics.h"
#include "physics/particle_pass.h"
#include "physics/solar_distance.h"
#include "platform/platform.h"

namespace {

// Stops the particle where it is: zero velocity and no increment this step.
void StopParticle(int i, int j, float& ax, float& ay) {
    ax = 0;
    ay = 0;
    Sim.ParticleVX[i][j] = 0;
    Sim.ParticleVY[i][j] = 0;
}

// Sets (not adds) the Sun's pull; a / d is a 32-bit quotient. A particle at the
// Sun's very point has no direction to fall in and gets no pull.
void SetSunPull(const ParticlePass& pass, float d, double x, double y, float& ax, float& ay) {
    if (d == 0) {
        ax = 0;
        ay = 0;
        return;
    }
    const float a = GravityAsFloat(pass.sun, d);
    const float q = a / d;
    ax = static_cast<float>(pass.accelStep * q * (pass.sunX - x));
    ay = static_cast<float>(pass.accelStep * q * (pass.sunY - y));
}

// Sets the body's acceleration field at the particle and adds its pull toward
// (bx, by). At a zero distance the body adds nothing and its field is 0, not a NaN.
void AddBodyPull(const ParticlePass& pass, double gm, double dist, double& acc, double bx, double by, double x,
                 double y, float& ax, float& ay) {
    if (dist == 0) {
        acc = 0;
        return;
    }
    acc = static_cast<double>(ExtendedGravity(gm, dist));
    const double q = acc / dist;
    ax = static_cast<float>(ax + pass.accelStep * q * (bx - x));
    ay = static_cast<float>(ay + pass.accelStep * q * (by - y));
}

// The event record that the headless dump shows; starts afresh on the first pass.
void RecordNucleusEarthDistance() {
    SimulationState& s = Sim;
    if (s.StepCount <= 1) {
        s.JupiterBreakupStep = 0;
        s.FirstEarthEncounterStep = 0;
        s.EarthEncounterCount = 0;
        s.ClosestEarthStep = 0;
        s.ClosestEarthDist = 0;
    }
    if (s.ClosestEarthStep == 0 || s.EarthPlanetDist < s.ClosestEarthDist) {
        s.ClosestEarthDist = s.EarthPlanetDist;
        s.ClosestEarthStep = s.StepCount;
    }
}

void JupiterBranch(const ParticlePass& pass, float& ax, float& ay) {
    SimulationState& s = Sim;
    const int i = s.I;
    const int j = s.J;
    const double x = s.ParticleX[i][j];
    const double y = s.ParticleY[i][j];
    const bool nucleus = i == 150 && j == 150;

    const float d = DistanceAsFloat(x - pass.sunX, y - pass.sunY);
    if (d < 5000000.0f) {
        StopParticle(i, j, ax, ay);
        s.ParticleState[i][j] = 0;
        return;
    }
    s.EarthPlanetDist = ExtendedDistance(x - s.EarthPlanetX, y - s.EarthPlanetY);
    s.JupiterDist = ExtendedDistance(x - s.JupiterX, y - s.JupiterY);
    if (nucleus) RecordNucleusEarthDistance();

    SetSunPull(pass, d, x, y, ax, ay);
    AddBodyPull(pass, s.EarthPlanetGM, s.EarthPlanetDist, s.EarthPlanetAcc, s.EarthPlanetX, s.EarthPlanetY, x, y, ax,
                ay);

    const double encounterRange = 200 * s.EarthPlanetRadius;
    if (nucleus && s.EarthPlanetDist < encounterRange && s.EarthNear != "Yes") {
        s.EarthNear = "Yes";
        if (s.EarthEncounterCount == 0) s.FirstEarthEncounterStep = s.StepCount;
        s.EarthEncounterCount += 1;
        SeedEarthEncounterDebris();
        s.EarthBreakupDone = "Yes";
    }
    if (nucleus && s.EarthNear == "Yes" && s.EarthPlanetDist > encounterRange) s.EarthNear = "No";

    // Mars pulls only far out on its orbit, and never the grid's middle row and
    // column. Its distance is a working field that nothing else reads, so it is
    // measured only where Mars can pull.
    if (std::fabs(s.MarsX) > 170000000 && i != 150 && j != 150) {
        s.MarsDist = ExtendedDistance(x - s.MarsX, y - s.MarsY);
        if (s.MarsDist < 15000000) {
            AddBodyPull(pass, s.MarsGM, s.MarsDist, s.MarsAcc, s.MarsX, s.MarsY, x, y, ax, ay);
            if (s.MarsDist < 2 * s.MarsRadius) StopParticle(i, j, ax, ay);
        }
    }

    AddBodyPull(pass, s.JupiterGM, s.JupiterDist, s.JupiterAcc, s.JupiterX, s.JupiterY, x, y, ax, ay);
    if (s.JupiterDist < 15000000) s.ParticleColour[i][j] = rgb_colour(255, 255, 0);
    if (nucleus && s.JupiterBreakup == "No" && s.JupiterDist < 100 * s.JupiterRadius) {
        s.JupiterBreakup = "Yes";
        s.JupiterBreakupStep = s.StepCount;
    }
}

// One planet of the Swift-Tuttle scenes; it acts from its point (X, Z / 10) of the screen plane.
struct OrbitPlanet {
    double SimulationState::*x;
    double SimulationState::*z;
    double SimulationState::*gm;
    double SimulationState::*radius;
    double SimulationState::*dist;
    double SimulationState::*acc;
    std::string SimulationState::*gravity;
    double reach;      // acts only closer than this, km
    double minOrbitX;  // ... and while |X| is beyond this, km
    double colourWithin;
    int red, green, blue;
};

constexpr double kAlways = INFINITY;
const OrbitPlanet kOrbitPlanets[] = {
    {&SimulationState::EarthPlanetX, &SimulationState::EarthPlanetZ, &SimulationState::EarthPlanetGM,
     &SimulationState::EarthPlanetRadius, &SimulationState::EarthPlanetDist, &SimulationState::EarthPlanetAcc,
     &SimulationState::EarthGravity, 15000000, 120000000, 3500000, 100, 100, 255},
    {&SimulationState::MarsX, &SimulationState::MarsZ, &SimulationState::MarsGM, &SimulationState::MarsRadius,
     &SimulationState::MarsDist, &SimulationState::MarsAcc, &SimulationState::MarsGravity, 8000000, 170000000,
     1000000, 255, 0, 0},
    {&SimulationState::JupiterX, &SimulationState::JupiterZ, &SimulationState::JupiterGM,
     &SimulationState::JupiterRadius, &SimulationState::JupiterDist, &SimulationState::JupiterAcc,
     &SimulationState::JupiterGravity, 70000000, 500000000, kAlways, 255, 255, 0},
    {&SimulationState::SaturnX, &SimulationState::SaturnZ, &SimulationState::SaturnGM,
     &SimulationState::SaturnRadius, &SimulationState::SaturnDist, &SimulationState::SaturnAcc,
     &SimulationState::SaturnGravity, 50000000, 1200000000, kAlways, 50, 255, 255},
    {&SimulationState::UranusX, &SimulationState::UranusZ, &SimulationState::UranusGM,
     &SimulationState::UranusRadius, &SimulationState::UranusDist, &SimulationState::UranusAcc,
     &SimulationState::OuterGravity, 50000000, 2600000000, kAlways, 255, 0, 255},
    {&SimulationState::NeptuneX, &SimulationState::NeptuneZ, &SimulationState::NeptuneGM,
     &SimulationState::NeptuneRadius, &SimulationState::NeptuneDist, &SimulationState::NeptuneAcc,
     &SimulationState::OuterGravity, 50000000, 4250000000, kAlways, 150, 25, 50},
};
static_assert(std::size(kOrbitPlanets) <= std::size(ParticlePass{}.planets));

// Most particles lie far beyond every planet's reach: the 64-bit sum of
// squares, within a few units of the extended one, tells so without it. The
// bits of the planets that may reach come back in their order; with SSE2 two
// planets are measured at once, with the same operations lane by lane.
unsigned PlanetsInReach(const ParticlePass& pass, double x, double y) {
    unsigned near = 0;
#if defined(__SSE2__)
    static_assert(ParticlePass::kMostPlanets % 2 == 0);
    const __m128d px = _mm_set1_pd(x), py = _mm_set1_pd(y);
    for (int first = 0; first < pass.planetCount; first += 2) {
        const __m128d dx = _mm_sub_pd(px, _mm_load_pd(pass.reachX + first));
        const __m128d dy = _mm_sub_pd(py, _mm_load_pd(pass.reachY + first));
        const __m128d square = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
        const int beyond = _mm_movemask_pd(_mm_cmpgt_pd(square, _mm_load_pd(pass.reachSquareBound + first)));
        near |= static_cast<unsigned>(~beyond & 3) << first;
    }
#else
    for (int k = 0; k < pass.planetCount; ++k) {
        const double dx = x - pass.reachX[k];
        const double dy = y - pass.reachY[k];
        near |= static_cast<unsigned>(!(dx * dx + dy * dy > pass.reachSquareBound[k])) << k;
    }
#endif
    return near & ((1u << pass.planetCount) - 1);
}

void SwiftTuttleBranch(const ParticlePass& pass, float& ax, float& ay) {
    SimulationState& s = Sim;
    const int i = s.I;
    const int j = s.J;
    const double x = s.ParticleX[i][j];
    const double y = s.ParticleY[i][j];
    // The whole middle row and column of the grid, not only the nucleus, are
    // spared the Sun's capture and every planet.
    const bool middleLine = i == 150 || j == 150;

    const float d = DistanceAsFloat(x, y);
    // The planet distances are working fields that nothing else reads: each is
    // measured only where it is used, the Earth's for the nucleus's record too.
    if (i == 150 && j == 150) {
        s.EarthPlanetDist = ExtendedDistance(x - s.EarthPlanetX, y - s.EarthPlanetZ / 10);
        RecordNucleusEarthDistance();
    }

    if (d < 35000000.0f && !middleLine && pass.sunCaptures) {
        StopParticle(i, j, ax, ay);
        s.ParticleState[i][j] = 0;
        return;
    }
    SetSunPull(pass, d, x, y, ax, ay);
    if (middleLine) return;

    for (unsigned near = PlanetsInReach(pass, x, y); near != 0; near &= near - 1) {
        const PassPlanet& p = pass.planets[std::countr_zero(near)];
        const double dx = x - p.x;
        const double dy = y - p.y;
        const double dist = ExtendedDistance(dx, dy);
        *p.dist = dist;
        if (!(dist < p.reach)) continue;
        AddBodyPull(pass, p.gravity.gm, dist, *p.acc, p.x, p.y, x, y, ax, ay);
        if (dist < p.colourWithin) s.ParticleColour[i][j] = p.colour;
        if (dist < p.stopWithin) {
            StopParticle(i, j, ax, ay);
            return;
        }
    }
}

}  // namespace

void FillSolarSystemPass(ParticlePass& pass) {
    SimulationState& s = Sim;
    pass.sunX = s.SunX;
    pass.sunY = s.SunY;
    pass.sun = MakePassGravity(s.SunGM);
    pass.sunCaptures = s.StepCount > 5;
    pass.planetCount = 0;
    if (!pass.swiftTuttle) return;
    for (const OrbitPlanet& p : kOrbitPlanets) {
        if (!(std::fabs(s.*p.x) > p.minOrbitX) || s.*p.gravity != "On") continue;
        if (p.gravity == &SimulationState::EarthGravity && s.StepCount <= 100) continue;
        PassPlanet& planet = pass.planets[pass.planetCount++];
        planet.x = s.*p.x;
        planet.y = s.*p.z / 10;
        planet.gravity = MakePassGravity(s.*p.gm);
        planet.reach = p.reach;
        planet.reachSquareBound = p.reach * p.reach * (1 + 0x1p-40);
        pass.reachX[pass.planetCount - 1] = planet.x;
        pass.reachY[pass.planetCount - 1] = planet.y;
        pass.reachSquareBound[pass.planetCount - 1] = planet.reachSquareBound;
        planet.colourWithin = p.colourWithin;
        planet.colour = rgb_colour(p.red, p.green, p.blue);
        planet.stopWithin = 1.4 * (s.*p.radius);
        planet.dist = &(s.*p.dist);
        planet.acc = &(s.*p.acc);
    }
}

void ParticleAccelerationSolarSystem(float& ax, float& ay) {
    const ParticlePass& pass = CurrentParticlePass();
    if (pass.jupiter) {
        JupiterBranch(pass, ax, ay);
    } else if (pass.swiftTuttle) {
        SwiftTuttleBranch(pass, ax, ay);
    }
}
