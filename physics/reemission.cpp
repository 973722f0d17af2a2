// Re-emission near the nucleus: particles in the band round the nucleus are put back at its corner points.
#include "state/state.h"
#include "physics/physics.h"
#include "physics/solar_distance.h"
#include "platform/platform.h"

namespace {

// Nucleus ± 1.5 comet radii on one axis, the side chosen by a fresh draw.
double CornerCoordinate(double nucleus) {
    Sim.EmitSide = to_i16(random_number());
    return nucleus + 3 * ((Sim.EmitSide - 0.5) * Sim.CometRadius);
}

}  // namespace

void ReemitNearNucleus() {
    SimulationState& s = Sim;
    s.EmitRow = static_cast<int16_t>(s.EmitRow - 1);
    if (s.EmitRow < 1) s.EmitRow = 299;

    const int ni = to_i16(s.NucleusI);
    const int nj = to_i16(s.NucleusJ);
    const float outer = static_cast<float>(3 * s.CometRadius);
    const float inner = static_cast<float>(1.5 * s.CometRadius);
    for (int j = s.EmitRow; j <= s.EmitRow + 1; ++j) {
        for (int i = 1; i <= 300; ++i) {
            if (!(s.ParticleState[i][j] >= 1)) continue;
            // Three tests in a row: a placed particle lies inside the band again,
            // so it is placed three times and the third placement stands.
            for (int pass = 0; pass < 3; ++pass) {
                const double xn = s.ParticleX[ni][nj];
                const double yn = s.ParticleY[ni][nj];
                const float d = static_cast<float>(ExtendedDistance(s.ParticleX[i][j] - xn, s.ParticleY[i][j] - yn));
                if (d < outer && d > inner) {
                    s.ParticleX[i][j] = CornerCoordinate(xn);
                    s.ParticleY[i][j] = CornerCoordinate(yn);
                }
            }
        }
    }
}
