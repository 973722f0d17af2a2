// Interim versions of the solar-system procedures that the main loop calls,
// until the planet motion, seeding and drawings land.
#include "physics/physics.h"

void ParticleAccelerationSolarSystem(float& ax, float& ay) {
    ax = 0;
    ay = 0;
}
void RollDebrisFactors() {}
void RollLinkedDebrisFactors() {}
void SeedOutgassingCloud() {}
void SeedEarthEncounterDebris() {}
void SeedJupiterBreakup() {}
void ReemitNearNucleus() {}
void MovePlanetsOrbitView() {}
void DrawInnerPlanetsInFront() {}
void MovePlanetsJupiterView() {}
void DrawPredictedPath() {}
void DrawDebrisOrbits() {}
void DrawMoon() {}
void DrawEarthTiltDiagram() {}
