// The predicted path: a test body integrated under one attractor alone and marked along its way.
#include "main/state.h"
#include "physics/physics.h"
#include "physics/solar_distance.h"
#include "platform/platform.h"

void DrawPredictedPath() {
    const SimulationState& s = Sim;
    const bool jupiterScene = find_substring(s.Scenario, "Jupiter") > 0;

    float x, y, vx, vy, limit, interval;
    double attractorX, attractorY, gm;
    if (jupiterScene) {
        // From the nucleus as it is now, so the chain moves with the comet.
        x = static_cast<float>(s.ParticleX[150][150]);
        y = static_cast<float>(s.ParticleY[150][150]);
        vx = static_cast<float>(s.ParticleVX[150][150]);
        vy = static_cast<float>(s.ParticleVY[150][150]);
        attractorX = s.SunX;
        attractorY = s.SunY;
        gm = s.SunGM;
        limit = 10000;
        interval = 100;
    } else {
        // From the comet's start, so the same curve is drawn on every pass.
        x = static_cast<float>(s.PathStartX);
        y = static_cast<float>(s.PathStartY);
        vx = static_cast<float>(s.PathStartVX);
        vy = static_cast<float>(s.PathStartVY);
        attractorX = s.CentralX;
        attractorY = s.CentralY;
        gm = s.CentralGM;
        const bool longArc = s.Outgassing == "Yes";
        limit = longArc ? 50000 : 4000;
        interval = longArc ? 100 : 10;
    }
    const Colour green = rgb_colour(0, 255, 0);
    const Colour white = rgb_colour(255, 255, 255);

    for (float n = 1; n < limit;) {
        const float d = DistanceAsFloat(x - attractorX, y - attractorY);
        // At the attractor's very point the path has no direction left: it ends there.
        if (d == 0) return;
        float a = GravityAsFloat(gm, d);
        a = static_cast<float>(s.AccelStep * a);
        const float q = a / d;
        vx = static_cast<float>(vx + (attractorX - x) * q);
        vy = static_cast<float>(vy + (attractorY - y) * q);
        x = static_cast<float>(x + s.TimeStep * vx);
        y = static_cast<float>(y + s.TimeStep * vy);
        n = n + 1;
        if (interval * floor_single(n / interval) == n) {
            if (jupiterScene) {
                draw_circle(x, y, 2000000, white);
            } else {
                set_pixel(x, y, green);
            }
        }
    }
}
