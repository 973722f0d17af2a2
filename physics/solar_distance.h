// Distance and inverse-square helpers of the particle physics, with their rounding points.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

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

// The extended-precision forms above cost x87 round trips. The same formulas
// in 64 bits differ from them by a few units in the last place of a double,
// which changes the single-precision result only when the value lies that
// close to a midpoint between two floats. True when `v` lies clearly away from
// such a midpoint (and well inside the normal floats): then the 64-bit value
// and the extended one round to the same float.
inline bool RoundsToFloatLikeExtended(double v) {
    constexpr uint64_t kExponentMask = 0x7FF0000000000000u;
    constexpr uint64_t kSmallest = static_cast<uint64_t>(1023 - 125) << 52;
    constexpr uint64_t kLargest = static_cast<uint64_t>(1023 + 126) << 52;
    constexpr uint32_t kDroppedBits = 0x1FFFFFFF;  // the 29 mantissa bits a float drops
    constexpr uint32_t kMidpoint = 0x10000000;
    constexpr uint32_t kMargin = 64;  // units of the double's last place
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const uint64_t exponent = bits & kExponentMask;
    if (exponent < kSmallest || exponent > kLargest) return false;
    const uint32_t dropped = static_cast<uint32_t>(bits) & kDroppedBits;
    const uint32_t fromMidpoint = dropped > kMidpoint ? dropped - kMidpoint : kMidpoint - dropped;
    return fromMidpoint > kMargin;
}

// float(ExtendedDistance(dx, dy)), bit for bit. The particle loops run this per
// particle; only a result next to a float rounding boundary needs the extended sum.
inline float DistanceAsFloat(double dx, double dy) {
    const double fast = std::sqrt(dx * dx + dy * dy);
    if (RoundsToFloatLikeExtended(fast)) [[likely]] return static_cast<float>(fast);
    return static_cast<float>(ExtendedDistance(dx, dy));
}

// A body's GM with GM / 1e9, the first rounding of the 64-bit pull below,
// formed once for the many particle steps of a pass.
struct PassGravity {
    double gm = 0;
    double gmOver1e9 = 0;
};

inline PassGravity MakePassGravity(double gm) { return {gm, gm / 1.0e9}; }

// float(ExtendedGravity(gm, d)), bit for bit, by the same reasoning: d² is
// exact in 64 bits, so the 64-bit quotient is within a few units of the extended one.
inline float GravityAsFloat(const PassGravity& g, float d) {
    const double fast = g.gmOver1e9 / (static_cast<double>(d) * d);
    if (RoundsToFloatLikeExtended(fast)) [[likely]] return static_cast<float>(fast);
    return static_cast<float>(ExtendedGravity(g.gm, d));
}

inline float GravityAsFloat(double gm, float d) { return GravityAsFloat(MakePassGravity(gm), d); }
