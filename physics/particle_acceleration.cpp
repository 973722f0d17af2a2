// Velocity increment of one comet particle per step: the entry every scene passes and the skip-scene physics.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "state/scenarios.h"
#include "state/state.h"
#include "physics/physics.h"
#include "physics/particle_pass.h"
#include "physics/solar_distance.h"
#include "platform/platform.h"

namespace {

ParticlePass gPass;

// Earth surface columns that a particle inside the Earth may launch.
constexpr float kFirstEjectaColumn = 1.0f;
constexpr float kLastEjectaColumn = 7500.0f;
constexpr int kEjectaLayers = 7;

// The factor of the relaunch cap: the layer caps of the same form use factors
// between 0.5 and 1.5, and the relaunch draws none of its own, so it takes the
// middle of that range. The capped value, 2.5 times the nucleus component,
// stays inside the cap bound of 6 times it.
constexpr double kRelaunchCapFactor = 1.0;

// The nucleus moves once per pass while every call measures it, so the last
// measurement is kept with the positions it came from.
struct NucleusMeasurement {
    double x = 0, y = 0, centreX = 0, centreY = 0;
    double distance = 0;
    bool valid = false;
};
NucleusMeasurement gLastNucleus;

double NucleusDistance(double x, double y) {
    NucleusMeasurement& m = gLastNucleus;
    if (!(m.valid && x == m.x && y == m.y && Sim.CentralX == m.centreX && Sim.CentralY == m.centreY)) {
        m = {x, y, Sim.CentralX, Sim.CentralY, ExtendedDistance(x - Sim.CentralX, y - Sim.CentralY), true};
    }
    return m.distance;
}

// A grid subscript that is only read: rounded ties-to-even; outside the grid
// it raises the runtime error and reads the lower bound.
[[gnu::noinline, gnu::cold]] int OutOfGridReadIndex(double index) {
    return checked_subscript(index, 0, kGridLast).value_or(0);
}

inline int GridReadIndex(double index) {
    if (index >= 0 && index <= kGridLast) [[likely]] {
        const int whole = static_cast<int>(index);
        if (whole == index) return whole;
        return static_cast<int>(std::nearbyint(index));
    }
    return OutOfGridReadIndex(index);
}

// New velocities for layer `layer` of the ejecta column: the particle that
// launches it moves at (vx, vy), the nucleus at speed w.
void LaunchLayer(int column, int layer, double vx, double vy, float w) {
    const float fx = static_cast<float>(random_number() + 0.5);
    const float fy = static_cast<float>(random_number() + 0.5);
    random_number();
    random_number();
    double epvx = vx * (random_number() - 0.5) * 1.5;
    double epvy = vy * (random_number() - 0.5) * 1.5;
    const float path = random_number();
    if (path < 0.3) {
        // A nucleus at rest gives no direction to spread along.
        const float ux = w != 0 ? static_cast<float>(vx / w) : 0.0f;
        const float uy = w != 0 ? static_cast<float>(vy / w) : 0.0f;
        const float rx = random_number();
        epvx = epvx + 1 + vx * (rx - 0.3) * uy;
        const float ry = random_number();
        epvy = epvy + 1 + vy * (ry - 0.3) * ux;
        if (epvy < -12) {
            const float boost = 1.0f + random_number();  // a 32-bit sum
            epvx = epvx * boost;
        }
        const float r = random_number();
        if (std::fabs(vx) > std::fabs(vy)) {
            epvx = epvx + (r + 0.5) * vx;
        } else {
            epvy = epvy + (r + 0.5) * vy;
        }
    } else {
        const float rx = random_number();
        epvx = epvx + 1 + (rx + 0.3) * vx;
        const float ry = random_number();
        epvy = epvy + 1 + (ry + 0.3) * vy;
    }
    if (std::fabs(epvx) > 2.5 * std::fabs(vx)) epvx = vx * fx * 2.5;
    if (std::fabs(epvy) > 2.5 * std::fabs(vy)) epvy = vy * fy * 2.5;
    Sim.EarthPartVX[column][layer] = epvx;
    Sim.EarthPartVY[column][layer] = epvy;
}

// Colour of a thrown-out particle by its speed (km/s): blue up to escape
// speed, then red shading to yellow.
Colour SpeedColour(float v) {
    if (v <= 11.2f) return rgb_colour(0, 0, 255);
    const float q = static_cast<float>((v - 11.2) * 10);
    return rgb_colour(255, std::nearbyint(q), std::nearbyint(q / 5.0f));
}

// After the comet has passed, a particle still inside the Earth is thrown out
// with a random velocity and launches the Earth surface column above it.
void Relaunch(float& ax, float& ay, int i, int j, int ni, int nj, double x) {
    float col = static_cast<float>(x - Sim.CentralX);
    if (!(col >= kFirstEjectaColumn)) col = kFirstEjectaColumn;  // NaN too: keeps the subscript in range
    if (col > kLastEjectaColumn) col = kLastEjectaColumn;
    const int column = static_cast<int>(std::nearbyint(col));

    const double vnx = Sim.ParticleVX[ni][nj];
    const double vny = Sim.ParticleVY[ni][nj];
    const float sn = static_cast<float>(ExtendedDistance(vnx, vny));

    random_number();
    const float centredX = random_number();
    const float scaleX = random_number();
    double vx = sn * (centredX - 0.5) * scaleX;
    const float centredY = random_number();
    const float scaleY = random_number();
    double vy = sn * (centredY - 0.5) * scaleY;
    const float alongX1 = random_number();
    const float alongX2 = random_number();
    vx = vx + (alongX1 + 0.5) * (alongX2 + 0.5) * vnx / 1.5;
    const float alongY1 = random_number();
    const float alongY2 = random_number();
    vy = vy + (alongY1 + 0.5) * (alongY2 + 0.5) * vny / 1.5;

    const float capX = static_cast<float>(6 * std::fabs(vnx));
    const float capY = static_cast<float>(6 * std::fabs(vny));
    if (static_cast<float>(std::fabs(vx)) > capX) vx = vnx * kRelaunchCapFactor * 2.5;
    if (static_cast<float>(std::fabs(vy)) > capY) vy = vny * kRelaunchCapFactor * 2.5;
    Sim.ParticleVX[i][j] = vx;
    Sim.ParticleVY[i][j] = vy;

    if (vx > 0 || vy > 0) Sim.ParticleColour[i][j] = SpeedColour(static_cast<float>(ExtendedDistance(vx, vy)));
    ax = 0;
    ay = 0;

    // A column whose surface particle already flies to the right is not launched again.
    if (Sim.EarthPartVX[column][1] > 0) return;

    double& state = Sim.ParticleState[i][j];
    state = state + 0.1;
    if (static_cast<float>(state) >= 3.5f) {
        Sim.ParticleVX[i][j] = 0;
        Sim.ParticleVY[i][j] = 0;
        state = 0;
        Sim.ParticleColour[i][j] = rgb_colour(0, 0, 255);
        return;
    }
    for (int layer = 1; layer <= kEjectaLayers; ++layer) LaunchLayer(column, layer, vx, vy, sn);
}

// The skip scenes: the Earth's gravity outside it; inside it, particles sink
// and stop while the comet passes and are thrown out once it has passed.
void SkipSceneAcceleration(float& ax, float& ay, int i, int j) {
    const int ni = GridReadIndex(Sim.NucleusI);
    const int nj = GridReadIndex(Sim.NucleusJ);
    Sim.NucleusDist = NucleusDistance(Sim.ParticleX[ni][nj], Sim.ParticleY[ni][nj]);

    const double x = Sim.ParticleX[i][j];
    const double y = Sim.ParticleY[i][j];
    const float d = DistanceAsFloat(x - Sim.CentralX, y - Sim.CentralY);
    const float limit = static_cast<float>(2 * Sim.CometRadius + Sim.CentralRadius);

    if (d > static_cast<float>(Sim.CentralRadius)) {
        const float accPerKm = GravityAsFloat(Sim.CentralGM, d) / d;  // a 32-bit quotient
        ax = static_cast<float>(Sim.AccelStep * accPerKm * (Sim.CentralX - x));
        ay = static_cast<float>(Sim.AccelStep * accPerKm * (Sim.CentralY - y));
        return;
    }

    if (static_cast<float>(Sim.NucleusDist) < limit) {
        double& state = Sim.ParticleState[i][j];
        state = state - 0.2;
        if (d > 0) {
            const float accPerKm = GravityAsFloat(Sim.CentralGM, d) / d;
            ax = static_cast<float>(accPerKm * (Sim.CentralX - x));
            ay = static_cast<float>(accPerKm * (Sim.CentralY - y));
        } else {
            // At the very centre the pull has no direction (and 0 / 0 is no number).
            ax = 0;
            ay = 0;
        }
        if (static_cast<float>(state) < 1.1f) {
            ax = 0;
            ay = 0;
            Sim.ParticleVX[i][j] = 0;
            Sim.ParticleVY[i][j] = 0;
        }
        return;
    }

    Relaunch(ax, ay, i, j, ni, nj, x);
}

// The Jupiter and Swift-Tuttle scenes. The integration pass goes on from the
// shared indices, whatever that branch loops over, so they are put back. `i`
// comes from the caller's own read: I and J are stored separately as 16-bit
// values just before every call, and one wide read of both would stall on
// those stores.
[[gnu::noinline]] void SolarSystemBranch(float& ax, float& ay, int16_t i) {
    const int16_t j = Sim.J;
    ParticleAccelerationSolarSystem(ax, ay);
    Sim.I = i;
    Sim.J = j;
}

}  // namespace

void BeginParticlePass() {
    // The Swift-Tuttle and Jupiter scenes move their particles under the Sun
    // and the planets; every other scene, and a name the table does not know,
    // is a skip scene.
    const std::optional<ScenarioFamily> family = CurrentFamily();
    gPass.jupiter = family == ScenarioFamily::Jupiter;
    gPass.swiftTuttle = family == ScenarioFamily::SwiftTuttle;
    gPass.accelStep = Sim.AccelStep;
    gPass.centreX = Sim.CentralX;
    gPass.centreY = Sim.CentralY;
    gPass.centreRadius = static_cast<float>(Sim.CentralRadius);
    gPass.central = MakePassGravity(Sim.CentralGM);
    const auto inGrid = [](double index) { return index >= 0 && index <= kGridLast; };
    gPass.nucleusInGrid = inGrid(Sim.NucleusI) && inGrid(Sim.NucleusJ);
    gPass.nucleusI = gPass.nucleusInGrid ? GridReadIndex(Sim.NucleusI) : 0;
    gPass.nucleusJ = gPass.nucleusInGrid ? GridReadIndex(Sim.NucleusJ) : 0;
    FillSolarSystemPass(gPass);
}

const ParticlePass& CurrentParticlePass() { return gPass; }

void ParticleAcceleration(float& ax, float& ay) {
    // Two draws on every call, whatever follows: the sequence depends on them.
    skip_random(2);
    const int16_t i = Sim.I;
    if (i > kGridCells || i < 1) return;

    if (gPass.jupiter || gPass.swiftTuttle) {
        SolarSystemBranch(ax, ay, i);
        return;
    }
    const int16_t j = Sim.J;
    if (j < 0 || j > kGridLast) [[unlikely]] {
        // Only a caller outside the grid loops gets here: report it, touch nothing.
        checked_subscript(j, 0, kGridLast);
        return;
    }
    SkipSceneAcceleration(ax, ay, i, j);
}
