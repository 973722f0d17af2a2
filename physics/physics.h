// Orbital physics and the solar-system model: what the main program calls.
#pragma once

// Works out what stays fixed for a whole integration pass (the scene family
// of `Scenario`, the gravity switches, the Sun and the planets that can pull,
// constants such as GM / 1e9), so that the particle steps do not ask it again.
// Called at the start of every pass, before the first ParticleAcceleration,
// and again whenever anything it reads has changed.
void BeginParticlePass();
// Velocity increment of particle (`I`, `J`) for this step.
void ParticleAcceleration(float& ax, float& ay);
// Velocity increment of Earth surface particle (k, m) for this step.
void EarthDebrisAcceleration(float& k, float& m, float& ax, float& ay);
// The branch of ParticleAcceleration for the Swift-Tuttle and Jupiter scenes.
void ParticleAccelerationSolarSystem(float& ax, float& ay);

void InitSolarSystem();

void RollDebrisFactors();
void RollLinkedDebrisFactors();
void SeedOutgassingCloud();
void SeedEarthEncounterDebris();
void SeedJupiterBreakup();
void ReemitNearNucleus();

void MovePlanetsOrbitView();
void DrawInnerPlanetsInFront();
void MovePlanetsJupiterView();
void DrawPredictedPath();
void DrawDebrisOrbits();
void DrawMoon();
void DrawEarthTiltDiagram();  // the text, then the figure:
void DrawEarthTiltText();
// The figure reads the central body, the tilt and the view, nothing else, and
// never the screen; it lies within this distance of the body's centre (km).
void DrawEarthTiltFigure();
constexpr double kEarthTiltFigureReach = 9100;
