// The demonstration's entry and restart point: step limit, capture-width search by 2-D trial flights, grid steps, sample paths and the screen the grid starts on.
#include <cmath>
#include <optional>

#include "impact_scenarios/demonstration.h"
#include "impact_scenarios/impact_scenarios.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// A grid of more comets than this is thinned once.
constexpr float kMostComets = 30000;
constexpr int kPassesBetweenAsks = 4096;

float MaxStepsFor(float speed) {
    if (speed < 1.1f) return 200000;
    if (speed <= 10) return 2000000;
    if (speed <= 50) return 800000;
    return 10000;
}

// A 2-D flight from (`PathStartX`, `PathStartY`) in the x-y plane, with a
// path dot every 10th step when a colour is given. Ends at the step limit,
// within contact distance, or outside the stop box.
void TrialFlight(DemoValues& v, std::optional<Colour> dots) {
    const double R = Sim.CometRadius, Rc = Sim.CentralRadius, GM = Sim.CentralGM;
    CometFlight& f = v.Flight;
    f.FlightStep = 1;
    f.CometX = static_cast<float>(Sim.PathStartX);
    f.CometY = static_cast<float>(Sim.PathStartY);
    f.FlightVX = Sim.CometVX;
    f.FlightVY = Sim.CometVY;
    for (int pass = 1; f.FlightStep < v.MaxSteps; ++pass) {
        const double x = f.CometX, y = f.CometY;
        f.CometDistance = static_cast<float>(std::sqrt(x * x + y * y));
        if (f.CometDistance < R + Rc) f.FlightStep = v.MaxSteps;  // the pass is completed all the same
        const double d = f.CometDistance;
        const float a = static_cast<float>(GM / (d * d) / 1e9);
        const float pull = a / f.CometDistance;
        f.FlightVX = f.FlightVX + (-f.CometX) * pull;
        f.FlightVY = f.FlightVY + (-f.CometY) * pull;
        f.CometX = f.CometX + f.FlightVX;
        f.CometY = f.CometY + f.FlightVY;
        f.FlightStep = f.FlightStep + 1;
        if (dots && static_cast<int32_t>(f.FlightStep) % 10 == 0) set_pixel(f.CometX, f.CometY, *dots);
        if (f.CometX < -120000 || f.CometX > 170000 || f.CometY < -140000 || f.CometY > 140000) {
            f.FlightStep = v.MaxSteps;
        }
        if (pass % kPassesBetweenAsks == 0) check_end_request();
    }
}

double StartY(const DemoValues& v, float k) { return v.BandTopY - 4 * Sim.CometRadius * k; }

void SetBandTop(DemoValues& v) {
    v.BandTopY = static_cast<float>(v.CaptureBand * Sim.CometRadius * 2);
    v.BandTopZ = v.BandTopY;
}

// From the offset that aims at the Earth's centre outwards in steps of 40·R,
// until the first comet that misses: the band of offsets the Earth captures.
void SearchCaptureWidth(DemoValues& v) {
    const double contact = Sim.CometRadius + Sim.CentralRadius;
    const float last = v.CaptureBand;
    for (v.GridIndexY = v.CaptureBand / 2; v.GridIndexY <= last; v.GridIndexY += 10) {
        Sim.PathStartY = StartY(v, v.GridIndexY);
        TrialFlight(v, std::nullopt);
        if (v.Flight.CometDistance > contact) {
            v.CaptureBand = 2 + 2 * (v.GridIndexY - v.CaptureBand / 2);
            SetBandTop(v);
            return;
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
// start circles, between Earth discs.
void DrawSamplePaths(DemoValues& v) {
    DrawEarthDisc(1);
    for (v.GridIndexY = 0; v.GridIndexY <= v.CaptureBand; v.GridIndexY += 20) {
        Sim.PathStartY = StartY(v, v.GridIndexY);
        TrialFlight(v, PathDotColour(v.GridIndexY));
        draw_circle(Sim.PathStartX, Sim.PathStartY, 5 * Sim.CometRadius, rgb_colour(255, 0, 0));
    }
    DrawEarthDisc(1);
}

}  // namespace

void SetUpDemoRun(DemoValues& v) {
    Sim.CometRadius = Sim.CometRadiusChoice != 0 ? Sim.CometRadiusChoice : 30;
    for (int b = 0; b <= kImpactBinsLast; ++b) {
        Sim.ImpactCount[b] = 0;
        Sim.ImpactPercent[b] = 0;
    }
    Sim.PendingKey = "";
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
    DrawSamplePaths(v);

    // The overview stays under everything the grid draws.
    display_frame();
    DrawGridStartScreen();
    v.DotInterval = std::floor(400 / Sim.CometVX);  // infinite at speed 0, and left so
    PublishDemoTally(v);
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
    Sim.WindowX1 = -14850;
    Sim.WindowY1 = -8355;
    Sim.WindowX2 = 14850;
    Sim.WindowY2 = 8355;
    for (;;) {
        SetUpDemoRun(v);
        if (FlyDemoGrid(v) == AfterKey::Return) return;
    }
}
