// The shared simulation state: every program-wide variable, with its type and bounds, in one place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "state/globe_record.h"

constexpr int kGridLast = 305;       // particle grid arrays are (0 TO 305, 0 TO 305)
constexpr int kGridCells = 300;      // cells 1..300 hold the comet
constexpr int kEarthColumnsLast = 10000;
constexpr int kEarthLayersLast = 30;
constexpr int kCraterRecordsLast = 100;
constexpr int kCraterCometsLast = 5;
constexpr int kWorldPointsLast = 755;
constexpr int kImpactBinsLast = 100;

using GridArray = double[kGridLast + 1][kGridLast + 1];
using GridColours = Colour[kGridLast + 1][kGridLast + 1];
using EarthArray = double[kEarthColumnsLast + 1][kEarthLayersLast + 1];

// What the demonstration's last run of its grid counted. The counters are
// the procedure's own while it runs; it copies them here after its set-up and
// after every comet, so that they can be read (the headless dump) after the
// procedure has returned. The benchmark reads the flight steps.
struct DemonstrationTally {
    bool Ran;  // the demonstration has set up a grid in this program run
    float CaptureBand, GridStepY, GridStepZ;
    float CometsCalculated, CometsImpacting, CometsMissed, CometsSkipped;
    double FlightSteps;  // passes flown by the grid's comets
};

// What the last run of a regional scenario did before the globe, written as
// it flies so that it can be read afterwards (the headless dump, tests, the
// benchmark); nothing reads it back to decide anything. A call starts it
// afresh, and so does each run within the call (a key may restart the run),
// except the count of runs.
constexpr int kRegionalComets = 5;
struct RegionalRecord {
    bool Ran;        // a regional scenario has started a run in this program run
    int32_t Runs;    // runs started in the last call: 1, and one more per restart
    float MaxSteps;  // the step limit of the last run
    // The pass (from 1) of each comet's first contact and of its full impact; 0 when none.
    uint32_t FirstContactPass[kRegionalComets];
    uint32_t ImpactPass[kRegionalComets];
    // Per call of the debris release, in call order: the parked cells it
    // released, and the random generator's state when it returned.
    std::vector<int32_t> ReleasedCells;
    std::vector<uint32_t> RandomStateAfterRelease;
    // The random generator's state when the fifth comet's flight had ended.
    uint32_t RandomStateAfterFlights;
    // The comet whose column holds crater record r.
    int8_t CraterComet[kCraterRecordsLast + 1];
};

struct SimulationState {
    // --- Particle grid ---------------------------------------------------
    GridArray ParticleState;
    GridArray ParticleX, ParticleY, ParticleZ;
    GridArray ParticleVX, ParticleVY, ParticleVZ;
    GridArray ParticleSize;  // metres
    GridColours ParticleColour;
    GridArray ParticlePrevX, ParticlePrevY, ParticlePrevZ;
    GridArray ParticlePrev2X, ParticlePrev2Y, ParticlePrev2Z;
    Colour NewParticleColour;
    double NucleusI, NucleusJ;
    int16_t I, J;  // shared grid indices, the loop variables of every particle loop
    int16_t EmitRow, EmitSide;

    // --- Earth surface particles (column k, layer l) ---------------------
    EarthArray EarthPartX, EarthPartY, EarthPartVX, EarthPartVY;
    Colour EarthPartColour[kEarthColumnsLast + 1][kEarthLayersLast + 1];
    double SurfaceDY;

    // --- Central body ----------------------------------------------------
    double CentralX, CentralY, CentralMass, CentralGM, CentralRadius;

    // --- Sun and planets -------------------------------------------------
    double GravConst;
    double SunX, SunY, SunMass, SunGM, TwoSunGM, SunRadius, SunDrawRadius;
#define QUELLAR_PLANET(P)                                                               \
    double P##X, P##Y, P##Z, P##VX, P##VY, P##VZ, P##Mass, P##Radius, P##GM, P##Dist, \
        P##Acc
    QUELLAR_PLANET(EarthPlanet);
    QUELLAR_PLANET(Mars);
    QUELLAR_PLANET(Jupiter);
    QUELLAR_PLANET(JupiterMoon);
    QUELLAR_PLANET(Saturn);
    QUELLAR_PLANET(Uranus);
    QUELLAR_PLANET(Neptune);
#undef QUELLAR_PLANET
    std::string EarthGravity, MarsGravity, JupiterGravity, SaturnGravity, OuterGravity;  // "On"/"Off"

    // --- Scenario settings -----------------------------------------------
    std::string Scenario;
    float CometVX, CometVY, CometVZ;
    double CometRadius;
    int16_t CometRadiusChoice;
    float StartX, StartY;
    double AccelStep, TimeStep;
    float EarthTilt;
    std::string Outgassing, SwiftTuttleScene, ImpactAtStart, ReemitOn;
    double DebrisColumns;
    std::string EarthNear, JupiterBreakup, EarthBreakupDone;
    // Event record of the solar-system scenes for the headless dump (steps; the nucleus's closest Earth approach, km).
    int32_t JupiterBreakupStep, FirstEarthEncounterStep, EarthEncounterCount, ClosestEarthStep;
    double ClosestEarthDist;

    // --- View window and zoom --------------------------------------------
    float WindowX1, WindowY1, WindowX2, WindowY2;
    int16_t AutoZoom;
    double AutoZoomStep1, AutoZoomStep2, AutoZoomStep3, AutoZoomStep4;
    float AutoZoomStep5;
    int16_t ZoomDelta[5][5];  // (edge 0 TO 4, phase 0 TO 4)
    float ZoomScale;
    float BaseWindowX1, BaseWindowY1, BaseWindowX2, BaseWindowY2;
    std::string AlternateView;
    int16_t ScreenSizeIndex;

    // --- Display switches ------------------------------------------------
    int16_t ShowPaths, PathMode, LatitudeLines;
    std::string UniformColourName;
    Colour UniformColour;
    std::string OrbitViewFull;
    float TiltStep;
    std::string EarthRotation;
    int16_t SpeedBand;
    std::string CraterMode, DisplaySpeeds, ShowFires;
    double RotationStep;
    Colour MarkColour;

    // --- Nucleus bookkeeping ---------------------------------------------
    double PathOldX, PathOldY, PathMidX, PathMidY, PathNewX, PathNewY;
    double PathStartX, PathStartY, PathStartVX, PathStartVY;
    double NucleusDist, ContactStep, ExitStep;

    // --- Image-saving settings -------------------------------------------
    int16_t SaveCount, SaveInterval;
    std::string SaveFileName;
    int16_t SaveMenuItem;

    // --- Key strings and the step counter --------------------------------
    std::string KeyPress, PendingKey;
    float KeyCode1, KeyCode2;
    std::string PauseKey;
    int32_t StepCount;

    double Pi;

    // --- Debris random factors -------------------------------------------
    double RandA, RandB, RandC, RandD, RandE, RandF;

    // --- Other subsystems' tables, kept across restarts -------------------
    double CraterX[kCraterRecordsLast + 1][kCraterCometsLast + 1];
    double CraterY[kCraterRecordsLast + 1][kCraterCometsLast + 1];
    double CraterZ[kCraterRecordsLast + 1][kCraterCometsLast + 1];
    double CraterRadius[kCraterRecordsLast + 1][kCraterCometsLast + 1];
    int16_t CraterCount;
    double WorldX[kWorldPointsLast + 1], WorldY[kWorldPointsLast + 1], WorldZ[kWorldPointsLast + 1];
    GlobeRecord LastGlobeRun;
    RegionalRecord LastRegionalRun;
    double ImpactCount[kImpactBinsLast + 1], ImpactPercent[kImpactBinsLast + 1];
    DemonstrationTally DemoTally;

    // --- Working values of the main program ------------------------------
    float LoopK, LoopL;
    float DiscRadius, GridDistance;
    double CentreVX0, CentreVY0;
    float ReachTimeX, ReachTimeY, ReemitStart;
    float PathDX, PathDY;
    float ShadeBlue, ShadeRedGreen;
    float AccelX, AccelY;
    float OutgasLow, OutgasHigh, OutgasPick;
    float RingRadius;
    float BarEdgeY, BarLineHeight;
    std::string ScenarioTitle, SpeedText, GravityList;
    float NucleusSpeed, HeadingAngle, YearsFraction, SaveEvery;
    int32_t YearsShown;
    double PointCount;
    ImageHandle CapturedImage;
    std::string ImageFileName;
};

// The single shared instance. Every procedure reads and writes it directly.
extern SimulationState& Sim;

// Creates every variable afresh: numbers 0, strings empty, arrays zero-filled.
// Called once at the top of each program run.
void CreateState();
