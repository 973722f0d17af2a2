// Interim versions of the solar-system procedures that the main loop calls,
// until the planet motion, seeding and drawings land.
#include "physics/physics.h"

void DrawDebrisOrbits() {}
void DrawMoon() {}
void DrawEarthTiltDiagram() {}
