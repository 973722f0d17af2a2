// The demonstration's entry and restart point: step limit, capture-width search by 2-D trial flights, grid steps, sample paths and the screen the grid starts on.
#include <cmath>
#include <limits>

#include "impact_scenarios/demonstration.h"
#include "impact_scenarios/impact_scenarios.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// A grid of more comets than this is thinned once.
constexpr float kMostComets = 30000;
// Trials of the search flown side by side.
constexpr int kTrialBatch = 8;

float MaxStepsFor(float speed) {
    if (speed < 1.1f) return 200000;
    if (speed <= 10) return 2000000;
    if (speed <= 50) return 800000;
    return 10000;
}

// The 2-D trial flights in the x-y plane: the 3-D flight from z = 0, which
// stays there, ended by contact instead of by a full impact, with a path dot
// every 10th step when asked for.
FlightRules TrialRules(const DemoValues& v, bool dots) {
    FlightRules r = DemoFlightRules(Sim.CometRadius, Sim.CentralRadius, Sim.CentralGM, v.MaxSteps, dots ? 1 : 0, 0);
    r.ContactLimit = -std::numeric_limits<double>::infinity();
    r.FullImpactLimit = r.R + r.Rc;
    return r;
}

// The start offset in y of index k.
double StartY(const DemoValues& v, float k) { return v.BandTopY - 4 * Sim.CometRadius * k; }

CometStart TrialStart(const DemoValues& v, float k) {
    return {static_cast<float>(Sim.PathStartX), static_cast<float>(StartY(v, k)), 0, Sim.CometVX, Sim.CometVY, 0};
}

void SetBandTop(DemoValues& v) {
    v.BandTopY = static_cast<float>(v.CaptureBand * Sim.CometRadius * 2);
    v.BandTopZ = v.BandTopY;
}

// From the offset that aims at the Earth's centre outwards in steps of 40·R,
// until the first comet that misses: the band of offsets the Earth captures.
// Trials are flown a batch at a time and taken in order; those after the
// first miss are simply not looked at.
void SearchCaptureWidth(DemoValues& v) {
    const FlightRules rules = TrialRules(v, false);
    const double contact = Sim.CometRadius + Sim.CentralRadius;
    const float last = v.CaptureBand;
    CometStart starts[kTrialBatch];
    FlightRecord records[kTrialBatch];
    v.GridIndexY = v.CaptureBand / 2;
    while (v.GridIndexY <= last) {
        int count = 0;
        for (float k = v.GridIndexY; k <= last && count < kTrialBatch; k += 10) starts[count++] = TrialStart(v, k);
        FlyComets(rules, starts, records, count);
        for (int n = 0; n < count; ++n, v.GridIndexY += 10) {
            Sim.PathStartY = StartY(v, v.GridIndexY);
            if (records[n].End.CometDistance > contact) {
                v.CaptureBand = 2 + 2 * (v.GridIndexY - v.CaptureBand / 2);
                SetBandTop(v);
                return;
            }
        }
    }
}

void SetGridSteps(DemoValues& v) {
    const float speed = std::fabs(Sim.CometVX);
    if (speed <= 2) {
        v.GridStepY = 14;
        v.GridStepZ = 5;
    } else if (speed <= 5) {
        v.GridStepY = 10;
        v.GridStepZ = 4;
    } else if (speed <= 10) {
        v.GridStepY = 6;
        v.GridStepZ = 3;
    } else {
        v.GridStepY = 4;
        v.GridStepZ = 1;
    }
    if (GridCometCount(v.CaptureBand, v.GridStepY, v.GridStepZ) > kMostComets) {
        v.GridStepZ = v.GridStepZ + 15;
        v.GridStepY = v.GridStepY + 10;
    }
}

// Flights across the whole band every 20 steps, with their path dots and
// start circles, between Earth discs; flown a batch at a time.
void DrawSamplePaths(DemoValues& v) {
    const FlightRules rules = TrialRules(v, true);
    CometStart starts[kTrialBatch];
    FlightRecord records[kTrialBatch];
    DrawEarthDisc(1);
    v.GridIndexY = 0;
    while (v.GridIndexY <= v.CaptureBand) {
        int count = 0;
        for (float k = v.GridIndexY; k <= v.CaptureBand && count < kTrialBatch; k += 20) {
            starts[count++] = TrialStart(v, k);
        }
        FlyComets(rules, starts, records, count);
        for (int n = 0; n < count; ++n, v.GridIndexY += 20) {
            Sim.PathStartY = StartY(v, v.GridIndexY);
            const Colour colour = PathDotColour(v.GridIndexY);
            for (const FlightEvent& e : records[n].Events)
                if (e.Kind == FlightEventKind::PathDot) set_pixel(e.CometX, e.CometY, colour);
            draw_circle(Sim.PathStartX, Sim.PathStartY, 5 * Sim.CometRadius, rgb_colour(255, 0, 0));
        }
    }
    DrawEarthDisc(1);
}

}  // namespace

void SetUpDemoRun(DemoValues& v) {
    StartImpactRun();
    v.CometsImpacting = 0;
    v.CometsCalculated = 0;
    v.CometsMissed = 0;
    v.CometsSkipped = 0;
    v.FlightSteps = 0;
    v.CaptureBand = 1500;
    SetBandTop(v);
    Sim.PathStartX = 160000;
    v.MaxSteps = MaxStepsFor(std::fabs(Sim.CometVX));

    // The wide search window: nothing is presented until the sample paths stand.
    set_window_coordinates(-800000, -500000, 200000, 60000);
    clear_screen();
    DrawEarthDisc(1);
    SearchCaptureWidth(v);
    SetGridSteps(v);
    PublishDemoTally(v);
    DrawSamplePaths(v);

    // The overview stays under everything the grid draws.
    display_frame();
    DrawGridStartScreen();
    v.DotInterval = std::floor(400 / Sim.CometVX);  // infinite at speed 0, and left so
}

Colour PathDotColour(float k) {
    if (std::fmod(k, 100.0f) == 0) return rgb_colour(0, 0, 255);
    return rgb_colour(k / 2, 255, 0);  // the red part rounded, ties to even, and held at 255
}

void PublishDemoTally(const DemoValues& v) {
    DemonstrationTally& t = Sim.DemoTally;
    t.Ran = true;
    t.CaptureBand = v.CaptureBand;
    t.GridStepY = v.GridStepY;
    t.GridStepZ = v.GridStepZ;
    t.CometsCalculated = v.CometsCalculated;
    t.CometsImpacting = v.CometsImpacting;
    t.CometsMissed = v.CometsMissed;
    t.CometsSkipped = v.CometsSkipped;
    t.FlightSteps = v.FlightSteps;
}

void ImpactProbabilityDemo() {
    DemoValues v;
    Sim.CentralRadius = 6371;
    Sim.CometVX = -5;
    Sim.CometVY = 0;
    Sim.CometVZ = 0;
    // (−29700, −16710)-(29700, 16710), each edge moved in by a quarter of
    // the width or the height.
    SetStartWindow();
    for (;;) {
        SetUpDemoRun(v);
        if (FlyDemoGrid(v) == AfterKey::Return) return;
    }
}
