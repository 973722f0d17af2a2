// Distance and inverse-square helpers of the solar-system physics, with their rounding points.
#pragma once

#include <cmath>

// The squares are summed in extended precision, the sum is rounded to 64 bits
// and its root taken in 64 bits: the orbits depend on these rounding points.
inline double ExtendedDistance(double dx, double dy) {
    const long double x = dx;
    const long double y = dy;
    return std::sqrt(static_cast<double>(x * x + y * y));
}

// GM / d² / 1000³ with the power and both divisions in extended precision
// (GM in m³/s², d in km, result in km/s²); the caller rounds it where it stores it.
inline long double ExtendedGravity(double gm, double d) {
    const long double dl = d;
    return static_cast<long double>(gm) / (dl * dl) / 1.0e9L;
}
