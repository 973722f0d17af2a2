// The demonstration's part of the benchmark.
#pragma once

// Prints the figures of the demonstration runs; true when its targets are met.
bool RunDemonstrationBench();
