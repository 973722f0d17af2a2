// The impact-probability demonstration's own values and its stages, shared by its files.
#pragma once

#include <cstdint>

#include "impact_scenarios/impact_shared.h"

// Made afresh, all 0, at every entry of the demonstration; the restart point
// resets the first group, the rest carries across it and from comet to comet.
struct DemoValues {
    // Reset at the restart point.
    float CaptureBand = 0;  // width of the band of start offsets, in steps of 4·R
    float BandTopY = 0, BandTopZ = 0;
    float MaxSteps = 0;
    float GridStepY = 0, GridStepZ = 0;
    float CometsCalculated = 0, CometsImpacting = 0;
    float CometsMissed = 0, CometsSkipped = 0;  // for the tally only
    float DotInterval = 0;
    double FlightSteps = 0;  // for the tally only
    // Kept.
    float GridIndexY = 0, GridIndexZ = 0, GridStartZ = 0;
    CometFlight Flight;
    float ContactRadius = 0, ImpactSpeed = 0, AngleBin = 0;
};

// The rules of the grid's flights: radii and GM of the run, its step limit,
// the demonstration's stop box and its path dots.
FlightRules DemoFlightRules(double R, double Rc, double GM, float maxSteps, int16_t pathMode, float dotInterval);

// The restart point: statistics, counters, the capture-width search, the grid
// steps, the sample paths and the screen the grid starts on.
void SetUpDemoRun(DemoValues& v);
// The grid, comet by comet with the table and a key after each, layer by
// layer, then the wait for a key; until a key restarts or leaves.
AfterKey FlyDemoGrid(DemoValues& v);
// The colour of the path dots of index k (trial or grid comet): blue for the
// hundreds, else from green towards yellow as k grows.
Colour PathDotColour(float k);
// Copies the run's counters into the shared tally.
void PublishDemoTally(const DemoValues& v);
