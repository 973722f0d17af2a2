// Procedures of the main program and scenario control, shared across its files.
#pragma once

#include <string>

#include "key_commands/key_commands.h"

// Start-up and restart.
void StartUp();           // once per run: screen, window, one-time defaults
void RestartPoint();      // planet table, seed, constants, scenario row
void ApplyScenarioRow();  // the scenario table
void BuildParticles();    // comet disc, Earth surface particles, counters, first key

// The main loop: one simulation step and one presented frame per pass.
// Returns when a restart with the scenario now in `Scenario` is asked for.
void MainLoop();
void ApplyZoomStep(float& phase);
void IntegrateParticles();         // velocity and position of every active particle
// Which integration pass runs: the fastest that the processor and the scene
// allow, the fast pass held to its AVX2 kernel, or always the plain one that
// the fast pass reproduces bit for bit (for the tests that hold them equal,
// and the benchmark).
enum class IntegrationPath { Fastest, Avx2, Plain };
void SetIntegrationPath(IntegrationPath path);
// How many threads share the fast pass's scan of the states and its kernel:
// 0 for parallel_threads(), 1 for the calling thread alone; a pass shares them
// only when it moves at least `fewestCells` cells. Any split gives the same
// results. The program keeps to one thread: on a machine shared with other
// work, helper threads made its passes slower, not faster (the benchmark
// measures both).
constexpr int kIntegrationThreads = 1;
constexpr int kFewestCellsToSplit = 2000;
void SetIntegrationThreads(int threads, int fewestCells = kFewestCellsToSplit);
void OutgassingRingsAndEjecta();   // outgassing, range rings, Earth ejecta
void StatusBarsAndImageSeries();   // status bars, the presented frame, a due series image
// Dispatches `KeyPress`; returns true when the restart point is to be entered.
bool DispatchKey();
// The pause page (entered on Space). A scenario chosen there is handed back as
// "StartOver" in `PendingKey`, which is empty otherwise.
void PausePage();
