// The regional impact scenarios' own values and their stages, shared by their files and their tests.
#pragma once

#include <cstdint>

#include "impact_scenarios/impact_shared.h"

// Made afresh, all 0, at every entry of `RegionalImpactScenario`. The restart
// point resets the first group and the run settings the second; the rest
// carries across restarts and from comet to comet.
struct RegionalValues {
    // Reset at the restart point.
    float CaptureBand = 0;  // 1500, fixed: a regional run has no band to search
    float BandTopY = 0;     // km: the y of the white start marks
    float MaxSteps = 0;
    float CometsCalculated = 0, CometsImpacting = 0;
    // Set by the run settings.
    float PresetStartX = 0;
    // Kept.
    float CometIndex = 0;
    float PresetStartZ = 0;
    float FragmentRowFirst = 0, FragmentRowLast = 0;
    CometFlight Flight;
    float ContactRadius = 0, ImpactSpeed = 0, AngleBin = 0;
};

// Each comet's fragment rows of the particle grid (columns 1 to 300) and
// the colour it parks them in, by comet index.
struct FragmentRows {
    int First, Last;
    int Red, Green, Blue;
};
constexpr FragmentRows kFragmentRows[5] = {
    {1, 75, 0, 255, 0}, {76, 95, 255, 0, 0}, {96, 110, 0, 0, 255}, {111, 125, 255, 255, 255}, {126, 150, 255, 255, 0},
};

// The comets each scenario flies: comet n's radius (km) and start (km), and
// the start x and velocity (km/s) that all five share.
struct RegionalComet {
    double Radius;
    double StartY;
    float StartZ;
};
struct RegionalPresets {
    double StartX;
    float VX, VY, VZ;
    RegionalComet Comets[5];
};
// The current scenario's presets; any scenario but the two Saginaw ones
// takes those of "Carolina Bays".
const RegionalPresets& CurrentRegionalPresets();

// The rules of a regional flight: contact and full impact against the sums
// rounded to 32 bits, the stop box ±250,000 km on every axis, no path dots.
FlightRules RegionalFlightRules(double R, double Rc, double GM, float maxSteps);

// Entry settings, once per call: the Earth's radius, the cleared grid and
// crater table, the start window.
void EnterRegionalScenario();
// The restart point: radius, statistics, counters, step limit.
void RestartRegionalRun(RegionalValues& v);
// The start screen ("Carolina Bays" only) and the run settings.
void StartRegionalRun(RegionalValues& v);
// Comet n from its presets to its start marks: its flight, with the parking
// of its fragments at the first contact and a crater record and a release of
// debris at every deeper contact step, its impact and its classification.
void FlyRegionalComet(RegionalValues& v, int n);
// What "Carolina Bays" draws after a comet, before and after the key poll;
// nothing in the other two scenarios.
void DrawRegionalTable(const RegionalValues& v);
void DrawRegionalLayer(const RegionalValues& v);

// Parks comet n's fragments: a sheet of its rows by 300 columns about the
// comet's position, moving with its velocity, in state 2.
void ParkFragments(RegionalValues& v, int n, const FlightEvent& contact);
// One more crater record of comet n at a deeper contact step; a record
// beyond the table's 100 is counted and not written.
void RecordCrater(int n, const FlightEvent& contact, float contactRadius);

// Turns a share of comet `cometIndex`'s parked fragments into flying debris
// (state 1.2), growing with the depth (km) the comet has reached, from its
// position (km) and velocity (km/s) at this step; then resets the reference
// block of cells (1..5, 1..5). Returns the number of fragments released.
int32_t ReleaseImpactDebris(float cometIndex, float depth, float x, float y, float z, float vx, float vy, float vz);
