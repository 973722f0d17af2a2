// Storage and creation of the shared simulation state.
#include "main/state.h"

#include <new>

namespace {
// Static storage, so the large arrays never live on a stack and a new run can
// rebuild the whole state in place.
alignas(SimulationState) unsigned char gStateStorage[sizeof(SimulationState)];
}  // namespace

SimulationState& Sim = *new (gStateStorage) SimulationState();

void CreateState() {
    Sim.~SimulationState();
    new (&Sim) SimulationState();
}
