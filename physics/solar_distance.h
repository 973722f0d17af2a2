// Distance and inverse-square helpers of the solar-system physics, with their rounding points.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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

// The float nearest to `approx`, when `approx` lies within a relative 2^-49 of
// a value whose float rounding is wanted and no float rounding boundary lies
// that close: then both round alike. False when it cannot tell.
inline bool SameFloatRounding(double approx, float& out) {
    const float f = static_cast<float>(approx);
    if (!(f > std::numeric_limits<float>::min() && f < std::numeric_limits<float>::max())) return false;
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    const double below = std::bit_cast<float>(bits - 1);
    const double above = std::bit_cast<float>(bits + 1);
    const double margin = approx * 0x1p-49;
    // Midpoints of two neighbouring floats are exact in double.
    if (approx - (f + below) / 2 > margin && (f + above) / 2 - approx > margin) {
        out = f;
        return true;
    }
    return false;
}

// float(ExtendedDistance(dx, dy)), bit for bit. The particle loops run this per
// particle: the 64-bit sum is within 2^-51 of the extended one, and only a
// result next to a float rounding boundary needs the extended sum.
inline float DistanceAsFloat(double dx, double dy) {
    float d;
    if (SameFloatRounding(std::sqrt(dx * dx + dy * dy), d)) return d;
    return static_cast<float>(ExtendedDistance(dx, dy));
}

// float(ExtendedGravity(gm, d)), bit for bit, by the same reasoning: d² is
// exact in 64 bits, so the 64-bit quotient is within 2^-51 of the extended one.
inline float GravityAsFloat(double gm, float d) {
    float a;
    if (SameFloatRounding(gm / 1.0e9 / (static_cast<double>(d) * d), a)) return a;
    return static_cast<float>(ExtendedGravity(gm, d));
}
