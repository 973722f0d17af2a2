// The program's one random generator: a 24-bit linear congruential sequence.
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/core/core_state.h"

namespace {

constexpr uint32_t kStateMask = 0xFFFFFF;  // 24 bits
constexpr uint32_t kStartState = 0x50000;

// Only the program thread draws, so no lock: every draw stays cheap.
uint32_t g_state = kStartState;

// The value of a state: state / 2^24, exact in a 32-bit float.
float value_of(uint32_t state) {
    return static_cast<float>(state) * (1.0f / 16777216.0f);
}

void step() {
    // Wrap-around in 32 bits leaves the low 24 bits as the full product would.
    g_state = (g_state * 16598013u + 12820163u) & kStateMask;
}

}  // namespace

float random_number(float n) {
    if (n == 0) return value_of(g_state);  // the last value again
    if (n < 0) {
        // A reseed from the argument's own bit pattern, folded to 24 bits.
        const uint32_t bits = std::bit_cast<uint32_t>(n);
        g_state = (bits & kStateMask) ^ (bits >> 24);
    }
    step();
    return value_of(g_state);
}

void skip_random(uint64_t count) {
    if (count <= 4) {
        for (; count > 0; --count) step();
        return;
    }
    // count steps of x -> a x + c compose to x -> A x + C, built up by squaring.
    // Every product wraps in 32 bits, which leaves the low 24 bits exact.
    uint32_t a = 16598013u, c = 12820163u;
    uint32_t totalA = 1, totalC = 0;
    for (; count > 0; count >>= 1) {
        if (count & 1) {
            totalA *= a;
            totalC = totalC * a + c;
        }
        c = (a + 1) * c;
        a *= a;
    }
    g_state = (g_state * totalA + totalC) & kStateMask;
}

void seed_random(double seed) {
    // Bits 8..23 come from the seed: the XOR of the two 16-bit halves of the
    // upper 32 bits of its double pattern. The low 8 bits carry over.
    const uint32_t upper = static_cast<uint32_t>(std::bit_cast<uint64_t>(seed) >> 32);
    const uint32_t folded = (upper >> 16) ^ (upper & 0xFFFF);
    g_state = (folded << 8) | (g_state & 0xFF);
}

uint32_t random_state() { return g_state; }

void set_random_state(uint32_t state) { g_state = state & kStateMask; }

namespace platform_core {

void reset_random() { g_state = kStartState; }

}  // namespace platform_core
