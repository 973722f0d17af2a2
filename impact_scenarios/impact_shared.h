// What the demonstration and the regional scenarios share: the 3-D comet flight, the impact angle and its bin, the statistics screens and the key poll between comets.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// ---------------------------------------------------------------------------
// The 3-D comet flight (comet_flight.cpp)
// ---------------------------------------------------------------------------

// What every flight of a run reads, fixed for the run. Distances in km,
// velocities in km/s, one step a second; the Earth's centre is the origin.
struct FlightRules {
    double R = 0;      // the comet's radius, `CometRadius`
    double Rc = 0;     // the Earth's radius, `CentralRadius`
    double GM = 0;     // `CentralGM`, m³/s²
    // Contact while the distance is below ContactLimit (R + Rc), a full
    // impact below FullImpactLimit (Rc - R). The demonstration compares with
    // the 64-bit sums, the regional flights with the sums rounded to 32 bits;
    // for radii of whole kilometres the two are the same numbers.
    double ContactLimit = 0;
    double FullImpactLimit = 0;
    float MaxSteps = 0;
    // A flight stops once its position leaves this box.
    float StopLowX = 0, StopHighX = 0, StopLowY = 0, StopHighY = 0, StopLowZ = 0, StopHighZ = 0;
    // Path dots: 0 none, 1 every 10th step, 2 every `DotInterval`th step
    // while outside contact distance and off the Earth's disc.
    int16_t PathMode = 0;
    float DotInterval = 0;
};

// The values of the comet being flown, 32-bit as the flights hold them.
struct CometFlight {
    float FlightStep = 0;
    float CometX = 0, CometY = 0, CometZ = 0;
    float FlightVX = 0, FlightVY = 0, FlightVZ = 0;
    float CometPrevX = 0, CometPrevY = 0, CometPrevZ = 0;
    float CometDistance = 0;
    float ContactFlag = 0;
    float MaxDepth = 0;
    float ContactDepth = 0;
    float ImpactAngle = 0;  // of the last contact pass
};

// What a flight leaves for the screen and the counts, in the order of its
// passes; drawing them in that order gives the picture of drawing in flight.
enum class FlightEventKind : uint8_t {
    DeeperContact,  // a contact pass deeper than any before it of this comet
    FullImpact,     // the whole comet below the surface
    PathDot,        // a path dot at the new position of the pass
};

struct FlightEvent {
    FlightEventKind Kind;
    uint32_t Pass = 0;       // the pass of the flight, from 1
    bool RadiusSet = false;  // deeper contact: a new contact radius (depth at most 2R)
    float CometX = 0, CometY = 0, CometZ = 0;        // at the pass's start; a dot: after the move
    float FlightVX = 0, FlightVY = 0, FlightVZ = 0;  // before the pass's gravity
    float ContactDepth = 0;
    float ContactRadius = 0;  // when RadiusSet
    float ImpactAngle = 0;    // contacts and full impacts
    float ImpactSpeed = 0;    // full impacts
};

struct FlightRecord {
    CometFlight End;  // the values after the last pass
    std::vector<FlightEvent> Events;
    uint64_t Passes = 0;
};

// A comet's start: position and velocity.
struct CometStart {
    float X = 0, Y = 0, Z = 0;
    float VX = 0, VY = 0, VZ = 0;
};

// Flies one comet until its step limit, a full impact or the stop box ends
// the flight, and records it. Touches no shared state and draws nothing, so
// flights can run on any thread; every few thousand passes it asks whether to
// go on: with `cancel` it returns false once that is set, without it asks the
// platform, which ends the program when an end has been requested.
bool FlyComet(const FlightRules& rules, const CometStart& start, FlightRecord& record,
              const std::atomic<bool>* cancel = nullptr);
// Flies several comets side by side on this thread: the same records as one
// by one, with the processor kept busy by several independent flights.
bool FlyComets(const FlightRules& rules, const CometStart* starts, FlightRecord* records, int count,
               const std::atomic<bool>* cancel = nullptr);

// ---------------------------------------------------------------------------
// Impact angle, bins and rings (impact_angle.cpp)
// ---------------------------------------------------------------------------

// The angle above the horizon, in degrees, of a comet that moved from P to X
// (km, Earth at the origin): 90 when the step is too short to tell or points
// at the centre.
float ImpactAngleOf(float px, float py, float pz, float x, float y, float z);
// The 5-degree bin of an angle: 1 + floor(angle / 5 - 0.0001), within 0 to 20.
float AngleBinOf(float angle);
// 100 * count / total, or 0 while the total is 0.
double ShareOf(double count, double total);
// The start of every run of the demonstration and the regional scenarios:
// `CometRadius` the chosen radius (30 km when none), the statistics cleared,
// no key pending.
void StartImpactRun();
// One more comet in `bin` of `ImpactCount`, and that bin's share of `calculated`.
void CountInBin(float bin, double calculated);
// The colour of a contact ring by its impact angle.
Colour ContactRingColour(float angle);
// At a full impact: its speed and angle on the top bar.
void ShowImpactTexts(float speed, float angle);
// The first n characters of a value's number text.
std::string CutSingle(float value, long n);
std::string CutDouble(double value, long n);

// ---------------------------------------------------------------------------
// Screens (impact_screens.cpp); all read the view window `WindowX1` .. `WindowY2`
// ---------------------------------------------------------------------------

// The view window (−14850, −8355)-(14850, 8355), in which every call of the
// demonstration and the regional scenarios starts.
void SetStartWindow();
// The shaded Earth disc, circles of radius 7 to 6367 km; each colour
// component divided by `dimming` before rounding (1 or 1.5).
void DrawEarthDisc(double dimming);
// The screen a grid starts on: the view window applied, the status bars with
// the diameter 2·`CometRadius` and the speed |`CometVX`|, the dim Earth disc.
void DrawGridStartScreen();
// The running total on the top bar and the statistics table, from the counts
// of the run; fills `ImpactPercent`(20 to 38).
void DrawStatisticsTable(float cometsCalculated, float cometsImpacting);

struct LayerTexts {
    double Diameter = 0;    // km
    float Speed = 0;        // km/s, as "Initial Speed"
    float ImpactSpeed = 0;  // km/s, at the last full impact
    float CometCount = 0;   // after " approx # Comets in Calculation  "
    // The last contact mark: at the position of the comet flown last, with
    // the radius and angle of the last contact.
    float MarkX = 0, MarkY = 0, ContactRadius = 0, ImpactAngle = 0;
    std::string Title;  // printed above the legend when not empty
};
// The bars, the last contact mark and the angle legend, after each layer.
void DrawLayerTexts(const LayerTexts& texts);
// The grid's comet count, INT(1 + band / stepZ) · INT(1 + band / stepY), in single precision.
float GridCometCount(float captureBand, float gridStepY, float gridStepZ);

// ---------------------------------------------------------------------------
// Keys between comets (comet_keys.cpp)
// ---------------------------------------------------------------------------

enum class CometLoop { Demonstration, Regional };
enum class AfterKey { GoOn, Restart, Return };

// Takes one key (read only when `PendingKey` is empty) and acts on it by the
// rules of the loop: the run goes on, restarts, or the loop returns with
// `PendingKey` holding what the main loop is to handle. Esc ends the program.
AfterKey PollKeyBetweenComets(CometLoop loop);
// Reads keys until one arrives; it becomes `PendingKey`.
void WaitForKey();
