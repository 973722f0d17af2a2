// A plain-text dump of the observable simulation state, for the headless runner and tests.
#pragma once

#include <ostream>

// Writes `name: value` lines (scenario, step, screen, random state, particle
// counts by state, nucleus figures, Earth ejecta in flight), then one
// `text: x y "..."` line per text on the last presented frame. Numbers are
// printed with enough digits to be exact.
void DumpState(std::ostream& out);
