// The demonstration's grid: each comet's start, flight marks, bin and progress marks, the table after every comet and the bars after every layer.
#include <cmath>
#include <cstddef>
#include <vector>

#include "impact_scenarios/demonstration.h"
#include "impact_scenarios/flight_ahead.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

double StartY(const DemoValues& v) { return v.BandTopY - 4 * Sim.CometRadius * v.GridIndexY; }
float LayerStartZ(const DemoValues& v) { return static_cast<float>(v.BandTopZ - 4 * Sim.CometRadius * v.GridIndexZ); }

// Every comet's start, layer by layer; the loop bounds are the band of the run.
std::vector<CometStart> GridStarts(DemoValues v) {
    std::vector<CometStart> starts;
    for (v.GridIndexZ = 1; v.GridIndexZ <= v.CaptureBand; v.GridIndexZ += v.GridStepZ) {
        const float z = LayerStartZ(v);
        for (v.GridIndexY = 1; v.GridIndexY <= v.CaptureBand; v.GridIndexY += v.GridStepY) {
            starts.push_back({static_cast<float>(Sim.PathStartX), static_cast<float>(StartY(v)), z, Sim.CometVX,
                              Sim.CometVY, Sim.CometVZ});
        }
    }
    return starts;
}

bool InFirstHalf(const DemoValues& v) { return v.GridIndexZ <= v.CaptureBand / 2; }

// Path dots by path mode: the grid's green to yellow by index, or yellow
// until the first comet of the run hits or skips.
void PathDot(const DemoValues& v, const FlightEvent& e) {
    if (Sim.PathMode == 1) {
        set_pixel(e.CometX, e.CometY, PathDotColour(v.GridIndexY));
    } else if (v.CometsImpacting == 0) {
        set_pixel(e.CometX, e.CometY, rgb_colour(255, 255, 0));
    }
}

void FullImpact(DemoValues& v, const FlightEvent& e) {
    const double R = Sim.CometRadius;
    v.ImpactSpeed = e.ImpactSpeed;
    ShowImpactTexts(e.ImpactSpeed, e.ImpactAngle);
    v.AngleBin = AngleBinOf(e.ImpactAngle);
    CountInBin(v.AngleBin, v.CometsCalculated);
    v.CometsImpacting = v.CometsImpacting + 1;
    if (InFirstHalf(v)) {
        draw_circle(e.CometX, e.CometY, 1.5 * R, rgb_colour(200, 200, 200));
    } else {
        draw_circle(e.CometX, e.CometY, 2 * R, rgb_colour(255, 255, 150));
    }
}

// What the flight drew and counted, in the order of its passes.
void ReplayFlight(DemoValues& v, const FlightRecord& record) {
    for (const FlightEvent& e : record.Events) {
        switch (e.Kind) {
            case FlightEventKind::DeeperContact:
                if (e.RadiusSet) v.ContactRadius = e.ContactRadius;
                draw_circle(e.CometX, e.CometY, 4 * v.ContactRadius, ContactRingColour(e.ImpactAngle));
                break;
            case FlightEventKind::FullImpact: FullImpact(v, e); break;
            case FlightEventKind::PathDot: PathDot(v, e); break;
        }
    }
    const float keptAngle = v.Flight.ImpactAngle;
    v.Flight = record.End;
    if (v.Flight.ContactFlag == 0) v.Flight.ImpactAngle = keptAngle;
    v.FlightSteps += static_cast<double>(record.Passes);
}

// Skipped or missed, from the distance of the last pass; a full impact has
// been counted in its pass, and a comet still in contact when its steps ran
// out counts nowhere.
void Classify(DemoValues& v) {
    if (!(v.Flight.CometDistance >= Sim.CometRadius + Sim.CentralRadius)) return;
    if (v.Flight.ContactFlag == 1) {
        CountInBin(1, v.CometsCalculated);
        v.CometsImpacting = v.CometsImpacting + 1;
        v.CometsSkipped = v.CometsSkipped + 1;
    } else {
        CountInBin(0, v.CometsCalculated);
        v.CometsMissed = v.CometsMissed + 1;
    }
}

// Beside the start grid, far right of the usual view: where the run stands.
void ProgressMarks(const DemoValues& v) {
    const double R = Sim.CometRadius;
    const double xs = Sim.PathStartX - v.GridIndexZ * R;
    if (InFirstHalf(v)) {
        draw_circle(xs, Sim.PathStartY, 2 * R, rgb_colour(0, 255, 0));
        draw_circle(xs, 4 * v.GridIndexZ * R * v.GridIndexY / v.CaptureBand, 4 * R, rgb_colour(255, 0, 255));
        draw_circle(xs, v.BandTopY, 12 * R, rgb_colour(255, 255, 255));
    } else {
        draw_circle(xs, Sim.PathStartY, 5 * R, rgb_colour(255, 0, 0));
    }
}

void Comet(DemoValues& v, const FlightRecord& record) {
    v.CometsCalculated = v.CometsCalculated + 1;
    Sim.PathStartY = StartY(v);
    draw_circle(Sim.PathStartX - v.GridIndexZ * Sim.CometRadius, Sim.PathStartY, 5 * Sim.CometRadius,
                rgb_colour(0, 255, 0));
    ReplayFlight(v, record);
    Classify(v);
    ProgressMarks(v);
}

void LayerStep(const DemoValues& v) {
    LayerTexts texts;
    texts.Diameter = 2 * Sim.CometRadius;
    texts.Speed = std::fabs(Sim.CometVX);
    texts.ImpactSpeed = v.ImpactSpeed;
    texts.CometCount = GridCometCount(v.CaptureBand, v.GridStepY, v.GridStepZ);
    texts.MarkX = v.Flight.CometX;
    texts.MarkY = v.Flight.CometY;
    texts.ContactRadius = v.ContactRadius;
    texts.ImpactAngle = v.Flight.ImpactAngle;
    DrawLayerTexts(texts);
    display_frame();
}

}  // namespace

FlightRules DemoFlightRules(double R, double Rc, double GM, float maxSteps, int16_t pathMode, float dotInterval) {
    FlightRules r;
    r.R = R;
    r.Rc = Rc;
    r.GM = GM;
    r.ContactLimit = R + Rc;
    r.FullImpactLimit = Rc - R;
    r.MaxSteps = maxSteps;
    r.StopLowX = -120000;
    r.StopHighX = 170000;
    r.StopLowY = r.StopLowZ = -140000;
    r.StopHighY = r.StopHighZ = 140000;
    r.PathMode = pathMode;
    r.DotInterval = dotInterval;
    return r;
}

AfterKey FlyDemoGrid(DemoValues& v) {
    const FlightRules rules = DemoFlightRules(Sim.CometRadius, Sim.CentralRadius, Sim.CentralGM, v.MaxSteps,
                                              Sim.PathMode, v.DotInterval);
    FlightsAhead flights(rules, GridStarts(v));
    std::size_t n = 0;
    const float band = v.CaptureBand;
    for (v.GridIndexZ = 1; v.GridIndexZ <= band; v.GridIndexZ += v.GridStepZ) {
        v.GridStartZ = LayerStartZ(v);
        for (v.GridIndexY = 1; v.GridIndexY <= band; v.GridIndexY += v.GridStepY) {
            Comet(v, AwaitFlight(flights, n));
            FinishFlight(flights, n++);
            DrawStatisticsTable(v.CometsCalculated, v.CometsImpacting);
            display_frame();
            PublishDemoTally(v);
            const AfterKey after = PollKeyBetweenComets(CometLoop::Demonstration);
            if (after != AfterKey::GoOn) return after;
        }
        LayerStep(v);
    }
    // The grid is done: the last frame stands until a key comes. Space lets
    // it end once more.
    for (;;) {
        WaitForKey();
        const AfterKey after = PollKeyBetweenComets(CometLoop::Demonstration);
        if (after != AfterKey::GoOn) return after;
        LayerStep(v);
    }
}
