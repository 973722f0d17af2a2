// Velocity increment of one Earth surface particle thrown up as ejecta: drag inside the Earth, gravity everywhere.
#include <cmath>
#include <optional>

#include "state/state.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

// Steps after the nucleus left contact from which each stronger damping applies.
constexpr double kSecondDragAfter = 10;
constexpr double kThirdDragAfter = 20;
constexpr double kFourthDragAfter = 50;
constexpr double kStopAfter = 100;

}  // namespace

void EarthDebrisAcceleration(float& k, float& m, float& ax, float& ay) {
    const float roundedK = std::nearbyint(k);
    const float roundedM = std::nearbyint(m);
    int column = 0;
    int layer = 0;
    bool writable = true;
    if (roundedK >= 0 && roundedK <= kEarthColumnsLast && roundedM >= 0 && roundedM <= kEarthLayersLast) [[likely]] {
        column = static_cast<int>(roundedK);
        layer = static_cast<int>(roundedM);
    } else {
        // Outside the arrays: report it, read the lower bounds, write nothing.
        const std::optional<int> checkedColumn = checked_subscript(k, 0, kEarthColumnsLast);
        const std::optional<int> checkedLayer = checked_subscript(m, 0, kEarthLayersLast);
        writable = checkedColumn && checkedLayer;
        column = checkedColumn.value_or(0);
        layer = checkedLayer.value_or(0);
    }

    const double px = Sim.EarthPartX[column][layer];
    const double py = Sim.EarthPartY[column][layer];
    const double dx = px - Sim.CentralX;
    const double dy = py - Sim.CentralY;
    float d = static_cast<float>(
        std::sqrt(static_cast<double>(static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy)));
    // The damping follows the nucleus's x velocity, not its speed.
    const float drag = Sim.ParticleVX[150][150] > 15 ? 0.95f : 0.98f;
    if (d < 1) d = 1;

    if (d < static_cast<float>(Sim.CentralRadius)) {
        const double n = Sim.StepCount - Sim.ExitStep;
        const bool exited = Sim.ExitStep > 0;
        double vx = Sim.EarthPartVX[column][layer];
        double vy = Sim.EarthPartVY[column][layer];
        vx = vx * drag;
        vy = vy * drag;
        if (exited && n > kSecondDragAfter) {
            vx = vx * (drag * 0.9);
            vy = vy * (drag * 0.9);
        }
        if (exited && n > kThirdDragAfter) {
            vx = vx * (drag * 0.8);
            vy = vy * (drag * 0.8);
        }
        if (exited && n > kFourthDragAfter) {
            vx = vx * (drag * 0.8);
            vy = vy * (drag * 0.8);
        }
        if (exited && n > kStopAfter) {
            vx = 0;
            vy = 0;
        }
        if (writable) {
            Sim.EarthPartVX[column][layer] = vx;
            Sim.EarthPartVY[column][layer] = vy;
        }
        if (exited && n > kStopAfter) {
            ax = 0;
            ay = 0;
            return;
        }
    }

    // Gravity, with the pull formed in metres and applied per kilometre.
    d = static_cast<float>(1000.0 * d);
    const float g = static_cast<float>(Sim.CentralGM / (static_cast<long double>(d) * d) / 1000.0L);
    d = static_cast<float>(d / 1000.0);
    const float gPerKm = g / d;  // a 32-bit quotient
    ax = static_cast<float>((Sim.CentralX - px) * gPerKm);
    ay = static_cast<float>((Sim.CentralY - py) * gPerKm);
}
