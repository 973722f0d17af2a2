// Storage and creation of the shared simulation state.
#include "state/state.h"

#include <new>

namespace {
// Static storage, so the large arrays never live on a stack and a new run can
// rebuild the whole state in place. The storage starts zero-filled, so the
// first construction leaves the arrays alone (default-initialised) and only
// builds the strings: touching the ~22 MB of arrays at start-up costs a
// noticeable fraction of a second for nothing.
alignas(SimulationState) unsigned char gStateStorage[sizeof(SimulationState)];
bool gStatePristine = true;
}  // namespace

SimulationState& Sim = *new (gStateStorage) SimulationState;

void CreateState() {
    if (gStatePristine) {
        gStatePristine = false;
        return;
    }
    Sim.~SimulationState();
    new (&Sim) SimulationState();
}
