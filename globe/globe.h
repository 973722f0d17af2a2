// The 3-D globe that the regional scenarios end on: its one entry.
#pragma once

#include <string>

// The globe flies, lands and draws rows 1 to 150 of the particle grid, where
// the regional scenarios release their debris.
constexpr int kGlobeRowsLast = 150;

// Runs the globe until a key ends it, one frame per simulated second, and
// hands that key back in `key` (whatever `key` held on entry is dropped):
//   - a one-byte scenario key (Ctrl+A, D, E, F, Q, R, S, T, W, Y), unchanged;
//   - for a digit, the key of Ctrl+S (code 19), with `SpeedBand` set to the digit;
//   - an extended key with which HandleKey chose a scenario, unchanged, with
//     `PendingKey` = "StartOver".
// Esc ends the program from inside the globe.
//
// At entry it reads, from the shared state: the particle grid (the speed
// filter looks at all 300 x 300 cells; the frames fly, land and draw rows 1
// to 150), `SpeedBand`, `CraterCount` and the crater table, `Scenario` (the
// bodies' presets), `CentralGM` and `CentralRadius`, the world window
// `WindowX1` .. `WindowY2` and the display switches `EarthRotation`,
// `UniformColourName` and `UniformColour`; and it reads "WorldOutlineData.dat"
// from the current folder.
void GlobeImpactSimulation(std::string& key);
