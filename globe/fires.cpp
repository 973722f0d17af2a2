// Fires on the globe: fast debris low in the atmosphere, drawn from inside the debris pass.
#include <cmath>

#include "globe/globe_run.h"
#include "globe/views.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

constexpr float kFireCeiling = 190;        // km above the surface
constexpr float kFiresStartAfterStep = 70;
constexpr float kBurningSpeed = 6;         // km/s; only faster debris burns
constexpr int kFireLines = 30;

}  // namespace

// Runs for every particle above state 0, after its move (or its turn with the
// Earth) and before its landing test, with `Dist` taken from where it now
// stands. A landed particle keeps the velocity it landed with, so one that
// came down fast goes on burning where it lies. A fire drawn takes two random
// numbers per line from the shared sequence; one not drawn takes none.
void DrawFire(GlobeRun& run, int i, int j) {
    if (!(run.Dist <= static_cast<float>(Sim.CentralRadius + kFireCeiling))) return;
    if (!(run.GlobeStep > kFiresStartAfterStep) || Sim.ShowFires != "Yes") return;
    const double vx = Sim.ParticleVX[i][j], vy = Sim.ParticleVY[i][j], vz = Sim.ParticleVZ[i][j];
    run.Speed = static_cast<float>(std::sqrt(vx * vx + vy * vy + vz * vz));
    if (!(run.Speed > kBurningSpeed)) return;
    // 2.5 km at the ceiling, 50 km at the surface, more below it.
    run.FireSize = static_cast<float>((200 + Sim.CentralRadius - run.Dist) / 4);
    const double x = Sim.ParticleX[i][j], y = Sim.ParticleY[i][j], z = Sim.ParticleZ[i][j];
    if (!BodyShown(run.GlobeView, x, y, z, Sim.CentralRadius)) return;
    const ViewPoint at = ProjectToView(run.GlobeView, x, y, z);
    // Redder towards the ground: 250 less the altitude in km; rgb_colour
    // holds it at 255 below the surface.
    const Colour colour = rgb_colour(std::nearbyint(run.FireSize * 4.0f + 50.0f), 50, 0);
    const float u = static_cast<float>(at.u), v = static_cast<float>(at.v);
    for (int line = 0; line < kFireLines; ++line) {
        const float up = random_number();
        const double endV = at.v + (up - 0.5) * run.FireSize;
        const float across = random_number();
        const double endU = at.u + (across - 0.5) * run.FireSize;
        draw_line(u, v, static_cast<float>(endU), static_cast<float>(endV), colour);
    }
}
