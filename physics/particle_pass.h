// What the particle physics works out once per integration pass and reads in every particle step.
#pragma once

#include "physics/solar_distance.h"
#include "platform/platform.h"

// A planet that may pull the Swift-Tuttle particles on this pass: its gravity
// is on, it lies far enough out on its orbit, and (the Earth) the scene is old enough.
struct PassPlanet {
    double x = 0, y = 0;  // the point it pulls from: (X, Z / 10), km
    PassGravity gravity;
    double reach = 0;             // pulls only closer than this, km
    double reachSquareBound = 0;  // reach² with a margin for the 64-bit sum of squares
    double colourWithin = 0;      // recolours particles closer than this, km
    Colour colour = 0;
    double stopWithin = 0;  // stops particles closer than this (1.4 radii), km
    double* dist = nullptr;  // its working fields in the shared state
    double* acc = nullptr;
};

struct ParticlePass {
    bool jupiter = false;      // the four Jupiter scenes
    bool swiftTuttle = false;  // the two Swift-Tuttle scenes

    double accelStep = 0;

    // The skip scenes: the central body, and the nucleus cell that every step
    // measures (when its indices lie in the grid, a step reads them without an error).
    double centreX = 0, centreY = 0;
    float centreRadius = 0;
    PassGravity central;
    bool nucleusInGrid = false;
    int nucleusI = 0, nucleusJ = 0;

    // The Sun of the solar-system scenes.
    double sunX = 0, sunY = 0;
    PassGravity sun;

    // The Swift-Tuttle scenes: the Sun captures particles after the first
    // steps, and the planets that can pull, in the order they act.
    bool sunCaptures = false;
    static constexpr int kMostPlanets = 8;
    int planetCount = 0;
    PassPlanet planets[kMostPlanets];
    // The planets' points and reach bounds again, side by side, so that one
    // step measures all of them at once; the places past planetCount never reach.
    alignas(32) double reachX[kMostPlanets] = {};
    alignas(32) double reachY[kMostPlanets] = {};
    alignas(32) double reachSquareBound[kMostPlanets] = {};
};

// The Sun and planet settings of the pass, for the family already set in `pass`.
void FillSolarSystemPass(ParticlePass& pass);

// As BeginParticlePass last left it.
const ParticlePass& CurrentParticlePass();
