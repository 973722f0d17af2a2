// Number texts, integer rounding and the mathematical functions of the platform.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "platform/platform.h"

namespace {

// What depends on the precision in the layout: how many digits fit in fixed
// notation and which letter marks the exponent.
struct TextFormat {
    int max_exponent;        // fixed notation while e <= this
    int min_exponent_gap;    // ... and e - d >= this
    char exponent_letter;
};

constexpr TextFormat kSingleFormat{6, -8, 'E'};
constexpr TextFormat kDoubleFormat{15, -17, 'D'};

// Splits "d.ddddde+XX" from std::to_chars into its digits (trailing zeros
// dropped) and decimal exponent.
void split_scientific(const char* begin, const char* end, std::string& digits, int& exponent) {
    digits.clear();
    const char* p = begin;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') digits.push_back(*p);
    }
    // to_chars always writes a sign and digits after the 'e'.
    const char* exponent_digits = p + 2;
    std::from_chars(exponent_digits, end, exponent);
    if (p[1] == '-') exponent = -exponent;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// Lays the rounded digits out as fixed or exponent notation.
std::string lay_out(bool negative, const std::string& digits, int e, const TextFormat& format) {
    const int d = static_cast<int>(digits.size());
    std::string text(1, negative ? '-' : ' ');
    if (e <= format.max_exponent && e - d >= format.min_exponent_gap) {
        if (e >= d - 1) {
            text += digits;
            text.append(static_cast<size_t>(e - d + 1), '0');
        } else if (e >= 0) {
            text.append(digits, 0, static_cast<size_t>(e + 1));
            text += '.';
            text.append(digits, static_cast<size_t>(e + 1));
        } else {
            // The lone zero before the point is dropped: one half is " .5".
            text += '.';
            text.append(static_cast<size_t>(-e - 1), '0');
            text += digits;
        }
        return text;
    }
    text += digits[0];
    if (d > 1) {
        text += '.';
        text.append(digits, 1);
    }
    text += format.exponent_letter;
    text += e < 0 ? '-' : '+';
    const int magnitude = std::abs(e);
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
    return text;
}

// NaN and the infinities cannot be written as digits; these texts keep the
// sign column like every other number text.
bool non_digit_text(double v, std::string& text) {
    if (std::isnan(v)) {
        text = " NaN";
        return true;
    }
    if (std::isinf(v)) {
        text = v < 0 ? "-Inf" : " Inf";
        return true;
    }
    if (v == 0) {  // -0 is not negative
        text = " 0";
        return true;
    }
    return false;
}

// Shared fallback when an integer conversion cannot hold the value: the
// overflow is reported and the nearest representable value is used.
template <typename Int>
[[gnu::noinline, gnu::cold]] Int overflowed(double v) {
    raise_runtime_error(kOverflow, error_text(kOverflow));
    if (std::isnan(v)) return 0;
    return v < 0 ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
}

// Round to nearest, ties to even, for a value known to lie within 64 bits.
// On x86-64 this is one instruction under the default rounding mode; lrint
// would be a library call, as it may set errno.
inline long round_in_range(double v) {
#if defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(v));
#else
    return std::lrint(v);
#endif
}

}  // namespace

std::string single_to_string(float v) {
    std::string text;
    if (non_digit_text(v, text)) return text;
    char buffer[32];
    // Seven significant digits, correctly rounded from the exact binary value.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific, 6);
    std::string digits;
    int exponent = 0;
    split_scientific(buffer, result.ptr, digits, exponent);
    return lay_out(std::signbit(v), digits, exponent, kSingleFormat);
}

std::string double_to_string(double v) {
    std::string text;
    if (non_digit_text(v, text)) return text;
    char buffer[40];
    const double magnitude = std::fabs(v);
    // Sixteen significant digits, or fifteen when the sixteenth comes out as 9.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 15);
    std::string digits;
    int exponent = 0;
    // The 16th digit sits just before the 'e' of "d.ddddddddddddddde+XX".
    const char* e_mark = std::char_traits<char>::find(buffer, static_cast<size_t>(result.ptr - buffer), 'e');
    if (e_mark[-1] == '9') {
        result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    }
    split_scientific(buffer, result.ptr, digits, exponent);
    return lay_out(std::signbit(v), digits, exponent, kDoubleFormat);
}

std::string long_to_string(int32_t v) {
    return (v < 0 ? "" : " ") + std::to_string(v);
}

std::string integer_to_string(int16_t v) {
    return (v < 0 ? "" : " ") + std::to_string(v);
}

// Ties to even (the default rounding mode). The first test keeps NaN and
// values beyond 32 bits away from the conversion.
int16_t to_i16(double v) {
    if (v > -32769.0 && v < 32768.0) [[likely]] {
        const long r = round_in_range(v);
        if (r >= -32768 && r <= 32767) return static_cast<int16_t>(r);
    }
    return overflowed<int16_t>(v);
}

int32_t to_i32(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) [[likely]] {
        const long r = round_in_range(v);
        if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(r);
    }
    return overflowed<int32_t>(v);
}

double square_root(double v) {
    if (v < 0) {
        raise_runtime_error(kIllegalFunctionCall, error_text(kIllegalFunctionCall));
        return 0;
    }
    return std::sqrt(v);
}

double sine(double v) { return std::sin(v); }
double cosine(double v) { return std::cos(v); }
double arc_tangent(double v) { return std::atan(v); }
double power(double x, double y) { return std::pow(x, y); }
float floor_single(float v) { return std::floor(v); }
double floor_double(double v) { return std::floor(v); }
float abs_single(float v) { return std::fabs(v); }
