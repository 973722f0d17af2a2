// The debris-orbit diagram as plain data: the ellipses that DrawDebrisOrbits draws, for checking them directly.
#pragma once

#include <vector>

#include "platform/platform.h"

// One outline of the diagram, in units of 1000 km with the Sun at the origin.
struct OrbitEllipse {
    float x, y;     // centre
    float radius;   // horizontal semi-axis; negative ones are drawn with their magnitude
    Colour colour;
    double aspect;  // vertical : horizontal on the screen (1 = circle)
};

// Semi-major axis, in 1000 km, of the heliocentric orbit of a body at 1 AU
// moving at `speed` km/s (vis-viva); negative above the escape speed.
float DebrisSemiMajorAxis(double speed);

// Every outline of the diagram for the current scene, in drawing order: the
// Earth debris, the comet debris, the solar system and the nucleus band.
std::vector<OrbitEllipse> DebrisOrbitEllipses();
