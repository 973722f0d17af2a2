// Inverse sine and cosine in single precision, with the fixed answers at ±1 and outside [-1, 1] that callers rely on.
#include <cmath>

#include "key_commands/key_commands.h"
#include "platform/platform.h"

namespace {

constexpr float kHalfPi = 1.5707964f;  // the 32-bit value nearest π/2
constexpr float kPi = 3.1415927f;      // the 32-bit value nearest π

// arctangent(x / √(1 − x²)) in 64-bit, for |x| < 1; 1 − x² is a 32-bit
// difference of a 32-bit square, which stays above 0 even for the largest
// 32-bit value below 1.
double ArcTangentOfSineRatio(float x) {
    const float s = 1.0f - x * x;
    return std::atan(static_cast<double>(x) / std::sqrt(static_cast<double>(s)));
}

}  // namespace

float ArcSin(float& x) {
    // The odd symmetry holds at the ends too, so a heading straight down, or
    // a sine of −1, keeps its sign.
    if (x == 1.0f) return kHalfPi;
    if (x == -1.0f) return -kHalfPi;
    if (std::fabs(x) < 1.0f) return static_cast<float>(ArcTangentOfSineRatio(x));
    return 0.0f;  // outside [−1, 1], or not a number: silently 0
}

float ArcCos(float& x) {
    // π at +1 as well: the impact-angle rule replaces any |q| > 1 by 1 and
    // counts on the angle 180 · π / π − 90 = 90 degrees that this gives.
    if (std::fabs(x) == 1.0f) return kPi;
    if (std::fabs(x) < 1.0f) return static_cast<float>(2.0 * std::atan(1.0) - ArcTangentOfSineRatio(x));
    beep();
    return 0.0f;
}
