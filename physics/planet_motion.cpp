// Planet motion and drawing of the solar-system scenes: the orbit view and the Jupiter view.
#include "state/state.h"
#include "physics/physics.h"
#include "physics/solar_distance.h"
#include "platform/platform.h"

namespace {

// One step of a body about an attracting point, in the view's plane (b1, b2)
// with velocities (v1, v2). Dist and Acc are left as the step found them.
void StepBody(double& b1, double& b2, double& v1, double& v2, double& dist, double& acc, double a1, double a2,
              double gm) {
    dist = ExtendedDistance(b1 - a1, b2 - a2);
    if (dist < 1000) dist = 1000;
    acc = static_cast<double>(ExtendedGravity(gm, dist));
    const double q = static_cast<double>(static_cast<long double>(acc) / dist);
    v1 = v1 + Sim.AccelStep * (q * (a1 - b1));
    v2 = v2 + Sim.AccelStep * (q * (a2 - b2));
    b1 = b1 + Sim.TimeStep * v1;
    b2 = b2 + Sim.TimeStep * v2;
}

void DrawRings(double x, double y, double r1, double r2, double r3, Colour colour) {
    draw_circle(x, y, r1, colour);
    draw_circle(x, y, r2, colour);
    draw_circle(x, y, r3, colour);
}

// The Earth is drawn mirrored in z, though it pulls from its unmirrored point.
void DrawOrbitViewEarth() {
    DrawRings(Sim.EarthPlanetX, -Sim.EarthPlanetZ / 10, 5000000, 6000000, 7000000, rgb_colour(0, 0, 255));
}

void DrawOrbitViewMars() {
    DrawRings(Sim.MarsX, Sim.MarsZ / 10, 3000000, 4000000, 5000000, rgb_colour(255, 0, 0));
}

// Steps a body of the orbit view (x-z plane) about the central body.
#define QUELLAR_ORBIT_STEP(P) \
    StepBody(s.P##X, s.P##Z, s.P##VX, s.P##VZ, s.P##Dist, s.P##Acc, s.CentralX, s.CentralY, s.SunGM)
// Steps a body of the Jupiter view (x-y plane) about a point.
#define QUELLAR_PLANE_STEP(P, AX, AY, GM) \
    StepBody(s.P##X, s.P##Y, s.P##VX, s.P##VY, s.P##Dist, s.P##Acc, AX, AY, GM)

}  // namespace

void MovePlanetsOrbitView() {
    SimulationState& s = Sim;
    QUELLAR_ORBIT_STEP(EarthPlanet);
    DrawOrbitViewEarth();
    QUELLAR_ORBIT_STEP(Mars);
    DrawOrbitViewMars();
    QUELLAR_ORBIT_STEP(Jupiter);
    DrawRings(s.JupiterX, s.JupiterZ / 10, 10000000, 12000000, 15000000, rgb_colour(255, 255, 0));
    QUELLAR_ORBIT_STEP(Saturn);
    draw_line(s.SaturnX - 30000000, s.SaturnZ / 10, s.SaturnX + 30000000, s.SaturnZ / 10, rgb_colour(255, 250, 0));
    DrawRings(s.SaturnX, s.SaturnZ / 10, 11000000, 13000000, 16000000, rgb_colour(50, 255, 255));
    QUELLAR_ORBIT_STEP(Uranus);
    DrawRings(s.UranusX, s.UranusZ / 10, 11000000, 13000000, 16000000, rgb_colour(255, 0, 255));
    QUELLAR_ORBIT_STEP(Neptune);
    DrawRings(s.NeptuneX, s.NeptuneZ / 10, 11000000, 13000000, 16000000, rgb_colour(150, 255, 50));
}

void DrawInnerPlanetsInFront() {
    if (Sim.EarthPlanetVX > 0) DrawOrbitViewEarth();
    if (Sim.MarsVX > 0) DrawOrbitViewMars();
}

namespace {

// The Jupiter view's own direction line, delay-line shift and contact
// bookkeeping against the Sun; the main loop repeats them after this.
void JupiterViewNucleusBookkeeping() {
    SimulationState& s = Sim;
    const double xn = s.ParticleX[150][150];
    const double yn = s.ParticleY[150][150];
    if (s.ShowPaths == 1 && s.StepCount > 10) {
        const float dx = static_cast<float>(100 * (xn - s.PathOldX));
        const float dy = static_cast<float>(100 * (yn - s.PathOldY));
        draw_line(xn - dx, yn - dy, xn + dx, yn + dy, rgb_colour(255, 0, 0));
    }
    s.PathOldX = s.PathMidX;
    s.PathOldY = s.PathMidY;
    s.PathMidX = s.PathNewX;
    s.PathMidY = s.PathNewY;
    s.PathNewX = xn;
    s.PathNewY = yn;
    s.NucleusDist = ExtendedDistance(xn - s.SunX, yn - s.SunY);
    if (s.ContactStep == 0 && s.NucleusDist - s.CometRadius < s.SunRadius) s.ContactStep = s.StepCount;
    if (s.ContactStep > 0 && s.ExitStep == 0 && s.NucleusDist - s.CometRadius > s.SunRadius) {
        s.ExitStep = s.StepCount;
    }
}

}  // namespace

void MovePlanetsJupiterView() {
    SimulationState& s = Sim;
    const Colour yellow = rgb_colour(255, 255, 0);
    const Colour magenta = rgb_colour(255, 0, 255);

    QUELLAR_PLANE_STEP(EarthPlanet, s.SunX, s.SunY, s.SunGM);
    DrawRings(s.EarthPlanetX, s.EarthPlanetY, 5000000, 6000000, 7000000, rgb_colour(0, 0, 255));
    QUELLAR_PLANE_STEP(Mars, s.SunX, s.SunY, s.SunGM);
    DrawRings(s.MarsX, s.MarsY, 2500000, 3000000, 3500000, rgb_colour(255, 0, 0));
    QUELLAR_PLANE_STEP(Jupiter, s.SunX, s.SunY, s.SunGM);
    draw_circle(s.JupiterX, s.JupiterY, 10000, yellow);
    DrawRings(s.JupiterX, s.JupiterY, 10000000, 12000000, 14000000, rgb_colour(255, 155, 50));
    // The moon takes a whole step about the Sun and then another about Jupiter.
    QUELLAR_PLANE_STEP(JupiterMoon, s.SunX, s.SunY, s.SunGM);
    QUELLAR_PLANE_STEP(JupiterMoon, s.JupiterX, s.JupiterY, s.JupiterGM);
    draw_circle(s.JupiterMoonX, s.JupiterMoonY, 250000, rgb_colour(255, 155, 255));
    draw_circle(s.JupiterMoonX, s.JupiterMoonY, 300000, rgb_colour(255, 155, 255));
    draw_circle(s.JupiterMoonX, s.JupiterMoonY, 350000, rgb_colour(255, 255, 255));
    QUELLAR_PLANE_STEP(Saturn, s.SunX, s.SunY, s.SunGM);
    DrawRings(s.SaturnX, s.SaturnY, 11000000, 13000000, 16000000, yellow);
    QUELLAR_PLANE_STEP(Uranus, s.SunX, s.SunY, s.SunGM);
    DrawRings(s.UranusX, s.UranusY, 11000000, 13000000, 16000000, magenta);
    QUELLAR_PLANE_STEP(Neptune, s.SunX, s.SunY, s.SunGM);
    DrawRings(s.NeptuneX, s.NeptuneY, 11000000, 13000000, 16000000, rgb_colour(0, 255, 255));

    const double step = s.SunDrawRadius / 30;
    for (float r = 1; r <= s.SunDrawRadius; r = static_cast<float>(r + step)) {
        draw_circle(s.SunX, s.SunY, r, yellow);
    }

    JupiterViewNucleusBookkeeping();
}
