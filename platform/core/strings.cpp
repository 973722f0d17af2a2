// Byte-string operations with 1-based positions, number parsing, and the local date and time.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/platform.h"

namespace {

// A refused argument: the box, then the operation gives its empty result.
void illegal_call(std::source_location where = std::source_location::current()) {
    raise_runtime_error(kIllegalFunctionCall, error_text(kIllegalFunctionCall), where);
}

std::tm local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string time_text(const std::tm& local, const char* format) {
    char buffer[32];
    const size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

constexpr const char* kDateFormat = "%m-%d-%Y";
constexpr const char* kTimeFormat = "%H:%M:%S";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string left_string(std::string_view s, long n) {
    if (n < 0) {
        illegal_call();
        return {};
    }
    return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string right_string(std::string_view s, long n) {
    if (n < 0) {
        illegal_call();
        return {};
    }
    if (static_cast<size_t>(n) >= s.size()) return std::string(s);
    return std::string(s.substr(s.size() - static_cast<size_t>(n)));
}

// A length of -1 (the default) means "to the end".
std::string mid_string(std::string_view s, long start, long length) {
    if (start < 1 || length < -1) {
        illegal_call();
        return {};
    }
    const size_t first = static_cast<size_t>(start - 1);
    if (first >= s.size()) return {};
    if (length == -1) return std::string(s.substr(first));
    return std::string(s.substr(first, static_cast<size_t>(length)));
}

// Overwrites characters from `start` on; the length of `s` never changes, so
// a replacement running past the end is cut.
std::string replace_substring(std::string_view s, long start, std::string_view replacement) {
    if (start < 1 || static_cast<size_t>(start) > s.size()) {
        illegal_call();
        return std::string(s);
    }
    std::string result(s);
    const size_t first = static_cast<size_t>(start - 1);
    const size_t count = std::min(replacement.size(), result.size() - first);
    result.replace(first, count, replacement.substr(0, count));
    return result;
}

// The position of `what` in `s` at or after `start`, or 0 when absent.
long find_substring(std::string_view s, std::string_view what, long start) {
    if (start < 1) {
        illegal_call();
        return 0;
    }
    const size_t first = static_cast<size_t>(start - 1);
    if (first >= s.size()) return 0;
    if (what.empty()) return start;
    const size_t at = s.find(what, first);
    return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

std::string trim_leading_spaces(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string lower_case(std::string_view s) {
    std::string result(s);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string char_string(int code) {
    if (code < 0 || code > 255) {
        illegal_call();
        return {};
    }
    return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

int char_code(std::string_view s) {
    if (s.empty()) {
        illegal_call();
        return 0;
    }
    return static_cast<unsigned char>(s[0]);
}

int char_code_at(std::string_view s, long position) {
    if (position < 1 || static_cast<size_t>(position) > s.size()) {
        illegal_call();
        return 0;
    }
    return static_cast<unsigned char>(s[static_cast<size_t>(position - 1)]);
}

std::string repeat_char(long count, char c) {
    if (count < 0) {
        illegal_call();
        return {};
    }
    return std::string(static_cast<size_t>(count), c);
}

std::string int16_bytes(int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

std::string int32_bytes(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return bytes;
}

// Reads the number at the start of `s`: leading blanks, a sign, digits with
// an optional point, and an exponent with E or D. It stops at the first
// character that cannot continue the number; no number at all gives 0.
double string_to_number(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;

    std::string text;  // normalised for from_chars: [-]digits[.digits][e[-]digits]
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') text += '-';
        ++i;
    }
    int mantissa_digits = 0;
    // Decimal place of the first non-zero digit (0 for the units), so that an
    // out-of-range result can be told apart as too large or too small.
    long leading_place = 0;
    bool seen_nonzero = false;
    for (; i < s.size() && is_digit(s[i]); ++i) {
        text += s[i];
        ++mantissa_digits;
        if (s[i] != '0') seen_nonzero = true;
        if (seen_nonzero) ++leading_place;
    }
    --leading_place;
    if (i < s.size() && s[i] == '.') {
        text += '.';
        long fraction_place = 0;
        for (++i; i < s.size() && is_digit(s[i]); ++i) {
            text += s[i];
            ++mantissa_digits;
            ++fraction_place;
            if (!seen_nonzero && s[i] != '0') {
                seen_nonzero = true;
                leading_place = -fraction_place;
            }
        }
    }
    if (mantissa_digits == 0) return 0;

    long exponent = 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        bool exponent_negative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent_negative = s[j++] == '-';
        for (; j < s.size() && is_digit(s[j]); ++j) {
            // Capped far beyond any double so that a long exponent cannot overflow.
            if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }
    text += 'e';
    text += std::to_string(exponent);

    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small underflows quietly to 0; too large is an overflow.
        if (leading_place + exponent > 0) {
            raise_runtime_error(kOverflow, error_text(kOverflow));
        }
        return 0;
    }
    return value;
}

std::string date_string() { return time_text(local_time_now(), kDateFormat); }

std::string time_string() { return time_text(local_time_now(), kTimeFormat); }

DateAndTime date_and_time_strings() {
    const std::tm local = local_time_now();
    return {time_text(local, kDateFormat), time_text(local, kTimeFormat)};
}
