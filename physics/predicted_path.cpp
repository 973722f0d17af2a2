// The predicted path: a test body integrated under one attractor alone and marked along its way.
#include <cstring>

#include "state/scenarios.h"
#include "state/state.h"
#include "physics/physics.h"
#include "physics/solar_distance.h"
#include "platform/platform.h"

namespace {

// Everything a path depends on, compared bit for bit between passes.
struct PathInputs {
    float x, y, vx, vy, limit, interval;
    double attractorX, attractorY, gm, accelStep, timeStep;
};
static_assert(sizeof(PathInputs) == 6 * sizeof(float) + 5 * sizeof(double), "compared bytewise: no padding");

// Up to 500 marks: step limit / marking interval in every branch.
constexpr int kMostMarks = 500;

struct PathMarks {
    int count = 0;
    float x[kMostMarks];
    float y[kMostMarks];
};

// Integrates the test body and records where the marks fall.
void IntegratePath(const PathInputs& in, PathMarks& marks) {
    float x = in.x, y = in.y, vx = in.vx, vy = in.vy;
    marks.count = 0;
    for (float n = 1; n < in.limit;) {
        const float d = DistanceAsFloat(x - in.attractorX, y - in.attractorY);
        // At the attractor's very point the path has no direction left: it ends there.
        if (d == 0) return;
        float a = GravityAsFloat(in.gm, d);
        a = static_cast<float>(in.accelStep * a);
        const float q = a / d;
        vx = static_cast<float>(vx + (in.attractorX - x) * q);
        vy = static_cast<float>(vy + (in.attractorY - y) * q);
        x = static_cast<float>(x + in.timeStep * vx);
        y = static_cast<float>(y + in.timeStep * vy);
        n = n + 1;
        if (in.interval * floor_single(n / in.interval) == n && marks.count < kMostMarks) {
            marks.x[marks.count] = x;
            marks.y[marks.count] = y;
            ++marks.count;
        }
    }
}

}  // namespace

void DrawPredictedPath() {
    const SimulationState& s = Sim;
    const bool jupiterScene = IsCurrentFamily(ScenarioFamily::Jupiter);

    PathInputs in;
    if (jupiterScene) {
        // From the nucleus as it is now, so the chain moves with the comet.
        in = {static_cast<float>(s.ParticleX[150][150]),
              static_cast<float>(s.ParticleY[150][150]),
              static_cast<float>(s.ParticleVX[150][150]),
              static_cast<float>(s.ParticleVY[150][150]),
              10000,
              100,
              s.SunX,
              s.SunY,
              s.SunGM,
              s.AccelStep,
              s.TimeStep};
    } else {
        // From the comet's start, so the same curve is drawn on every pass.
        const bool longArc = s.Outgassing == "Yes";
        in = {static_cast<float>(s.PathStartX),
              static_cast<float>(s.PathStartY),
              static_cast<float>(s.PathStartVX),
              static_cast<float>(s.PathStartVY),
              longArc ? 50000.0f : 4000.0f,
              longArc ? 100.0f : 10.0f,
              s.CentralX,
              s.CentralY,
              s.CentralGM,
              s.AccelStep,
              s.TimeStep};
    }

    // The same inputs give the same marks, so a path that did not change since
    // the last pass (every pass of a skip or Swift-Tuttle scene) is not integrated again.
    static PathInputs lastInputs;
    static PathMarks marks;
    static bool known = false;
    if (!known || std::memcmp(&in, &lastInputs, sizeof in) != 0) {
        IntegratePath(in, marks);
        lastInputs = in;
        known = true;
    }

    const Colour colour = jupiterScene ? rgb_colour(255, 255, 255) : rgb_colour(0, 255, 0);
    for (int m = 0; m < marks.count; ++m) {
        if (jupiterScene) {
            draw_circle(marks.x[m], marks.y[m], 2000000, colour);
        } else {
            set_pixel(marks.x[m], marks.y[m], colour);
        }
    }
}
