// What the globe's lane forms share: four-lane (AVX2) and eight-lane (AVX-512 F, DQ and VL) forms of the plain arithmetic, lane by lane.
//
// Why these give the plain code's results bit for bit:
//   - A cell's debris step and its drawing read the cell and the values of
//     the pass, and write only the cell (the pass's work values they also set
//     are read by nothing after the cell); the draws come out in cell order,
//     since the lanes only work out what each cell draws.
//   - Every operation is the plain one, lane by lane, at the same precision
//     and in the same order: sums, products, quotients and square roots are
//     correctly rounded in vectors as in scalars; the 64-bit to 32-bit
//     conversions round to nearest even as static_cast<float> does; 32-bit
//     arithmetic stays 32-bit. No multiply-add is formed (built for AVX2, and
//     AVX-512 F/DQ/VL, without FMA; -ffp-contract=off keeps the compiler from
//     forming one where the target would allow it). Branches become selects
//     that take the same comparisons, NaN included.
//   - The rest goes to the plain code: cells in a state between 0 and 1,
//     landed debris far enough out for the removal test, and marks whose
//     ends do not fall on one pixel or two neighbouring ones.
#pragma once

#include <immintrin.h>

// ---------------------------------------------------------------------------
// Four lanes (AVX2)
// ---------------------------------------------------------------------------

using D4 = __m256d;
using F4 = __m128;

[[gnu::target("avx2")]] inline D4 Set4(double v) { return _mm256_set1_pd(v); }
[[gnu::target("avx2")]] inline D4 Widen4(F4 f) { return _mm256_cvtps_pd(f); }
[[gnu::target("avx2")]] inline F4 Narrow4(D4 d) { return _mm256_cvtpd_ps(d); }
// A 32-bit lane mask as a 64-bit one.
[[gnu::target("avx2")]] inline D4 WidenMask4(F4 m) {
    return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(m)));
}
[[gnu::target("avx2")]] inline D4 Negate4(D4 v) { return _mm256_xor_pd(v, Set4(-0.0)); }
[[gnu::target("avx2")]] inline D4 Abs4(D4 v) { return _mm256_andnot_pd(Set4(-0.0), v); }
[[gnu::target("avx2")]] inline D4 SumOfSquares4(D4 a, D4 b, D4 c) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a, a), _mm256_mul_pd(b, b)), _mm256_mul_pd(c, c));
}
[[gnu::target("avx2")]] inline unsigned Bits4(D4 m) { return static_cast<unsigned>(_mm256_movemask_pd(m)); }

// ---------------------------------------------------------------------------
// Eight lanes (AVX-512 F, DQ and VL)
// ---------------------------------------------------------------------------

using D8 = __m512d;
using F8 = __m256;
using M8 = __mmask8;

[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 Set8(double v) { return _mm512_set1_pd(v); }
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline F8 Set8f(float v) { return _mm256_set1_ps(v); }
// The masked forms, all lanes on: the plain ones leave a register unset for the compiler to warn about.
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 Widen8(F8 f) { return _mm512_maskz_cvtps_pd(0xFF, f); }
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline F8 Narrow8(D8 d) { return _mm512_maskz_cvtpd_ps(0xFF, d); }
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 Sqrt8(D8 v) { return _mm512_maskz_sqrt_pd(0xFF, v); }
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 SumOfSquares8(D8 a, D8 b, D8 c) {
    return _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(a, a), _mm512_mul_pd(b, b)), _mm512_mul_pd(c, c));
}
