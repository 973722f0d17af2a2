// The planet table: gravity switches, constants and the start state of the Sun's planets.
#include "state/scenarios.h"
#include "state/state.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

struct BodyRow {
    double mass;    // kg, the correctly rounded mantissa × 10^exponent
    double radius;  // km
    double defaultX, defaultVZ;  // orbit in the x-z plane
    double jupiterX, jupiterVY;  // orbit in the x-y plane
};

// Earth, Mars, Jupiter, Jupiter's moon, Saturn, Uranus, Neptune.
constexpr BodyRow kEarth{5.972e24, 6371, -152600000, -29790, 150000000, -29790};
constexpr BodyRow kMars{6.417e23, 3396, 227939200, -24000, 227939200, -24000};
constexpr BodyRow kJupiter{1.8982e27, 69911, 778000000, -13071, -778000000, 13071};
constexpr BodyRow kSaturn{5.6834e26, 58000, 1433530000, -9680, 1433530000, -9680};
constexpr BodyRow kUranus{8.681e25, 25559, 2875000000, -6800, 2875000000, -6800};
constexpr BodyRow kNeptune{1.02413e26, 24764, 4500000000, -5430, 4500000000, -5430};

// Fills one body's constants and its default-layout start state; Dist and Acc
// are working fields that the planet motion and the particle physics fill.
void SetBody(const BodyRow& row, double& x, double& y, double& z, double& vx, double& vy, double& vz,
             double& mass, double& radius, double& gm) {
    mass = row.mass;
    x = row.defaultX;
    y = 0;
    z = 0;
    vx = 0;
    vy = 0;
    vz = row.defaultVZ;
    radius = row.radius;
    gm = mass * Sim.GravConst;
}

// All six components, so nothing of the default layout survives.
void UseJupiterLayout(const BodyRow& row, double& x, double& y, double& z, double& vx, double& vy,
                      double& vz) {
    x = row.jupiterX;
    y = 0;
    z = 0;
    vx = 0;
    vy = row.jupiterVY;
    vz = 0;
}

}  // namespace

#define QUELLAR_BODY(P) Sim.P##X, Sim.P##Y, Sim.P##Z, Sim.P##VX, Sim.P##VY, Sim.P##VZ
#define QUELLAR_BODY_CONSTANTS(P) QUELLAR_BODY(P), Sim.P##Mass, Sim.P##Radius, Sim.P##GM

void InitSolarSystem() {
    Sim.EarthGravity = "On";
    Sim.MarsGravity = "On";
    Sim.JupiterGravity = "On";
    Sim.SaturnGravity = "On";
    Sim.OuterGravity = "On";

    // Before any GM: at program start it is still 0.
    Sim.GravConst = 6.67408e-11;

    SetBody(kEarth, QUELLAR_BODY_CONSTANTS(EarthPlanet));
    SetBody(kMars, QUELLAR_BODY_CONSTANTS(Mars));
    SetBody(kJupiter, QUELLAR_BODY_CONSTANTS(Jupiter));

    // Jupiter's moon: the same start state in both layouts, on Jupiter's
    // x-axis side of the Jupiter scenes and moving with Jupiter there.
    Sim.JupiterMoonMass = 6.417e22;
    Sim.JupiterMoonX = -779570400;
    Sim.JupiterMoonY = 0;
    Sim.JupiterMoonZ = 0;
    Sim.JupiterMoonVX = 0;
    Sim.JupiterMoonVY = 13071;
    Sim.JupiterMoonVZ = 0;
    Sim.JupiterMoonRadius = 2634;
    Sim.JupiterMoonGM = Sim.JupiterMoonMass * Sim.GravConst;

    SetBody(kSaturn, QUELLAR_BODY_CONSTANTS(Saturn));
    SetBody(kUranus, QUELLAR_BODY_CONSTANTS(Uranus));
    SetBody(kNeptune, QUELLAR_BODY_CONSTANTS(Neptune));

    if (IsCurrentFamily(ScenarioFamily::Jupiter)) {
        UseJupiterLayout(kEarth, QUELLAR_BODY(EarthPlanet));
        UseJupiterLayout(kMars, QUELLAR_BODY(Mars));
        UseJupiterLayout(kJupiter, QUELLAR_BODY(Jupiter));
        UseJupiterLayout(kSaturn, QUELLAR_BODY(Saturn));
        UseJupiterLayout(kUranus, QUELLAR_BODY(Uranus));
        UseJupiterLayout(kNeptune, QUELLAR_BODY(Neptune));
    }
}

#undef QUELLAR_BODY_CONSTANTS
#undef QUELLAR_BODY
