// The vector kernel of the integration pass in the skip and Swift-Tuttle scenes: the particle steps that touch nothing but their own cell.
//
// Why this gives the plain step's results bit for bit:
//   - Outside the central body (skip scenes), or beyond the Sun's capture
//     distance and every planet's reach (Swift-Tuttle scenes), a step reads
//     its own cell and the values of the pass, and writes only its own
//     velocity and position; the two draws it makes have no effect but to
//     advance the generator, which the pass's sweep does in visiting order.
//     So these steps can be taken in any order, four or eight cells at a time.
//   - Every operation is the plain one, lane by lane, at the same precision:
//     sums, products, quotients and square roots are correctly rounded in
//     vectors as in scalars; the 64-bit to 32-bit conversions round to nearest
//     even as static_cast<float> does; the 32-bit quotient is a 32-bit divide.
//     No multiply-add is formed (the kernels are built for AVX2, and for
//     AVX-512 F/DQ/VL, without FMA; -ffp-contract=off keeps the compiler from
//     forming one where the target would allow it).
//   - The fast distance and gravity forms are taken only where the plain step
//     takes them (the same test of the float rounding on the same bits); a cell
//     where the test fails, or that lies inside the body, or that ends far
//     enough out for the far cut, is not stored and is left to the plain step.
//   - Lanes that hold no moving particle, or whose step is left to the plain
//     step, are computed but not kept: the four-lane form writes their cells
//     back with the bits they were read with, before anything else runs; the
//     eight-lane form does not store them at all.
#include "main/particle_kernel.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kGroup = 4;

// Lane masks for the 16 patterns of four cells.
struct alignas(32) LaneMasks {
    int64_t lanes[16][kGroup];
};
constexpr LaneMasks MakeLaneMasks() {
    LaneMasks m{};
    for (int pattern = 0; pattern < 16; ++pattern) {
        for (int lane = 0; lane < kGroup; ++lane) m.lanes[pattern][lane] = (pattern >> lane) & 1 ? -1 : 0;
    }
    return m;
}
constexpr LaneMasks kLaneMasks = MakeLaneMasks();

// RoundsToFloatLikeExtended, lane by lane: all ones where `v` lies clearly
// away from a float rounding midpoint and well inside the normal floats.
[[gnu::target("avx2")]] inline __m256i RoundsLikeExtended(__m256d v) {
    const __m256i bits = _mm256_castpd_si256(v);
    const __m256i exponent = _mm256_and_si256(bits, _mm256_set1_epi64x(0x7FF0000000000000));
    const __m256i outside = _mm256_or_si256(
        _mm256_cmpgt_epi64(_mm256_set1_epi64x(int64_t{1023 - 125} << 52), exponent),
        _mm256_cmpgt_epi64(exponent, _mm256_set1_epi64x(int64_t{1023 + 126} << 52)));
    const __m256i dropped = _mm256_and_si256(bits, _mm256_set1_epi64x(0x1FFFFFFF));
    const __m256i fromMidpoint = _mm256_sub_epi64(dropped, _mm256_set1_epi64x(0x10000000));
    const __m256i clear = _mm256_or_si256(_mm256_cmpgt_epi64(fromMidpoint, _mm256_set1_epi64x(64)),
                                          _mm256_cmpgt_epi64(_mm256_set1_epi64x(-64), fromMidpoint));
    return _mm256_andnot_si256(outside, clear);
}

[[gnu::target("avx2")]] inline __m256d Widen(__m128 f) { return _mm256_cvtps_pd(f); }

// The common step of the four cells (i, j .. j + 3) whose lanes `pattern`
// names; returns the lanes it stored.
[[gnu::target("avx2")]] inline unsigned StepGroup(const KernelInputs& in, KernelGrid& grid, int i, int j,
                                                  unsigned pattern) {
    SimulationState& s = Sim;
    double* const px = &s.ParticleX[i][j];
    double* const py = &s.ParticleY[i][j];
    double* const pvx = &s.ParticleVX[i][j];
    double* const pvy = &s.ParticleVY[i][j];
    const __m256d x = _mm256_loadu_pd(px);
    const __m256d y = _mm256_loadu_pd(py);
    const __m256d vx = _mm256_loadu_pd(pvx);
    const __m256d vy = _mm256_loadu_pd(pvy);
    const __m256d pullX = _mm256_set1_pd(in.pullX);
    const __m256d pullY = _mm256_set1_pd(in.pullY);

    // DistanceAsFloat(x - distanceX, y - distanceY) on its fast form.
    const __m256d dx = _mm256_sub_pd(x, _mm256_set1_pd(in.distanceX));
    const __m256d dy = _mm256_sub_pd(y, _mm256_set1_pd(in.distanceY));
    const __m256d fast = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
    __m256i ok = RoundsLikeExtended(fast);
    const __m128 dF = _mm256_cvtpd_ps(fast);
    const __m256d d = Widen(dF);
    // Outside the body or the capture distance (32-bit compares, exact in 64 bits).
    ok = _mm256_and_si256(ok, _mm256_castpd_si256(_mm256_cmp_pd(d, _mm256_set1_pd(in.lowest), _CMP_GT_OQ)));
    // Beyond every planet's reach, on the same sum of squares as the plain step.
    for (int k = 0; k < in.planetCount; ++k) {
        const __m256d fromPlanetX = _mm256_sub_pd(x, _mm256_set1_pd(in.planetX[k]));
        const __m256d fromPlanetY = _mm256_sub_pd(y, _mm256_set1_pd(in.planetY[k]));
        const __m256d square = _mm256_add_pd(_mm256_mul_pd(fromPlanetX, fromPlanetX),
                                             _mm256_mul_pd(fromPlanetY, fromPlanetY));
        const __m256d beyond = _mm256_cmp_pd(square, _mm256_set1_pd(in.planetReachSquare[k]), _CMP_GT_OQ);
        ok = _mm256_and_si256(ok, _mm256_castpd_si256(beyond));
    }

    // GravityAsFloat on its fast form, then the 32-bit quotient by d.
    const __m256d gravity = _mm256_div_pd(_mm256_set1_pd(in.gmOver1e9), _mm256_mul_pd(d, d));
    ok = _mm256_and_si256(ok, RoundsLikeExtended(gravity));
    const __m256d perKm = Widen(_mm_div_ps(_mm256_cvtpd_ps(gravity), dF));

    const __m256d stepPerKm = _mm256_mul_pd(_mm256_set1_pd(in.accelStep), perKm);
    const __m128 ax = _mm256_cvtpd_ps(_mm256_mul_pd(stepPerKm, _mm256_sub_pd(pullX, x)));
    const __m128 ay = _mm256_cvtpd_ps(_mm256_mul_pd(stepPerKm, _mm256_sub_pd(pullY, y)));

    const __m256d timeStep = _mm256_set1_pd(in.timeStep);
    const __m256d newVx = _mm256_add_pd(vx, Widen(ax));
    const __m256d newX = _mm256_add_pd(x, _mm256_mul_pd(newVx, timeStep));
    const __m256d newVy = _mm256_add_pd(vy, Widen(ay));
    const __m256d newY = _mm256_add_pd(y, _mm256_mul_pd(newVy, timeStep));

    // The far cut needs the extended root: left to the plain step.
    const __m256d square = _mm256_add_pd(_mm256_mul_pd(newX, newX), _mm256_mul_pd(newY, newY));
    const __m256d far = _mm256_cmp_pd(square, _mm256_set1_pd(kFarCutSquareSafe), _CMP_GE_OQ);
    ok = _mm256_andnot_si256(_mm256_castpd_si256(far), ok);

    // The other lanes get back the very bits they were read with.
    const __m256d store = _mm256_castsi256_pd(_mm256_and_si256(
        ok, _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneMasks.lanes[pattern]))));
    _mm256_storeu_pd(pvx, _mm256_blendv_pd(vx, newVx, store));
    _mm256_storeu_pd(px, _mm256_blendv_pd(x, newX, store));
    _mm256_storeu_pd(pvy, _mm256_blendv_pd(vy, newVy, store));
    _mm256_storeu_pd(py, _mm256_blendv_pd(y, newY, store));

    _mm_storeu_ps(&grid.plottedX[i][j], _mm256_cvtpd_ps(newX));
    _mm_storeu_ps(&grid.plottedY[i][j], _mm256_cvtpd_ps(newY));
    return static_cast<unsigned>(_mm256_movemask_pd(store));
}

[[gnu::target("avx2")]] void RunKernelAvx2(const KernelInputs& in, KernelGrid& grid, int firstRow, int lastRow) {
    for (int i = firstRow; i <= lastRow; ++i) {
        for (int w = 0; w < kCellWords; ++w) {
            uint64_t todo = grid.moving[i][w] & ~grid.plain[i][w];
            while (todo != 0) {
                const int bit = std::countr_zero(todo) & ~(kGroup - 1);
                const unsigned pattern = static_cast<unsigned>(todo >> bit) & 0xF;
                todo &= ~(uint64_t{0xF} << bit);
                const unsigned stored = StepGroup(in, grid, i, w * 64 + bit, pattern);
                grid.plain[i][w] |= static_cast<uint64_t>(pattern & ~stored) << bit;
            }
        }
    }
}

// Full-width forms whose plain intrinsics leave GCC 12 warning about their undefined pass-through operand.
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline __m512d Sqrt8(__m512d v) { return _mm512_maskz_sqrt_pd(0xFF, v); }
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline __m256 Narrow8(__m512d v) { return _mm512_maskz_cvtpd_ps(0xFF, v); }
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline __m512d Widen8(__m256 v) { return _mm512_maskz_cvtps_pd(0xFF, v); }

// RoundsLikeExtended on eight lanes, as a lane mask.
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline __mmask8 RoundsLikeExtended8(__m512d v) {
    const __m512i bits = _mm512_castpd_si512(v);
    const __m512i exponent = _mm512_and_si512(bits, _mm512_set1_epi64(0x7FF0000000000000));
    // The same two ranges, each as one unsigned compare of its distance from the range's low end.
    constexpr int64_t kLowest = int64_t{1023 - 125} << 52;
    constexpr int64_t kHighest = int64_t{1023 + 126} << 52;
    const __mmask8 inside = _mm512_cmple_epu64_mask(_mm512_sub_epi64(exponent, _mm512_set1_epi64(kLowest)),
                                                    _mm512_set1_epi64(kHighest - kLowest));
    const __m512i dropped = _mm512_and_si512(bits, _mm512_set1_epi64(0x1FFFFFFF));
    const __mmask8 nearMidpoint = _mm512_cmple_epu64_mask(
        _mm512_sub_epi64(dropped, _mm512_set1_epi64(0x10000000 - 64)), _mm512_set1_epi64(128));
    return inside & ~nearMidpoint;
}

// StepGroup on the eight cells (i, j .. j + 7) whose lanes `pattern` names,
// storing only the lanes it keeps.
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline unsigned StepOctet(const KernelInputs& in, KernelGrid& grid, int i,
                                                                      int j, __mmask8 pattern) {
    SimulationState& s = Sim;
    double* const px = &s.ParticleX[i][j];
    double* const py = &s.ParticleY[i][j];
    double* const pvx = &s.ParticleVX[i][j];
    double* const pvy = &s.ParticleVY[i][j];
    const __m512d x = _mm512_loadu_pd(px);
    const __m512d y = _mm512_loadu_pd(py);

    const __m512d dx = _mm512_sub_pd(x, _mm512_set1_pd(in.distanceX));
    const __m512d dy = _mm512_sub_pd(y, _mm512_set1_pd(in.distanceY));
    const __m512d fast = Sqrt8(_mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy)));
    __mmask8 ok = pattern & RoundsLikeExtended8(fast);
    const __m256 dF = Narrow8(fast);
    const __m512d d = Widen8(dF);
    ok &= _mm512_cmp_pd_mask(d, _mm512_set1_pd(in.lowest), _CMP_GT_OQ);
    for (int k = 0; k < in.planetCount; ++k) {
        const __m512d fromPlanetX = _mm512_sub_pd(x, _mm512_set1_pd(in.planetX[k]));
        const __m512d fromPlanetY = _mm512_sub_pd(y, _mm512_set1_pd(in.planetY[k]));
        const __m512d square = _mm512_add_pd(_mm512_mul_pd(fromPlanetX, fromPlanetX),
                                             _mm512_mul_pd(fromPlanetY, fromPlanetY));
        ok &= _mm512_cmp_pd_mask(square, _mm512_set1_pd(in.planetReachSquare[k]), _CMP_GT_OQ);
    }

    const __m512d gravity = _mm512_div_pd(_mm512_set1_pd(in.gmOver1e9), _mm512_mul_pd(d, d));
    ok &= RoundsLikeExtended8(gravity);
    const __m512d perKm = Widen8(_mm256_div_ps(Narrow8(gravity), dF));

    const __m512d stepPerKm = _mm512_mul_pd(_mm512_set1_pd(in.accelStep), perKm);
    const __m256 ax = Narrow8(_mm512_mul_pd(stepPerKm, _mm512_sub_pd(_mm512_set1_pd(in.pullX), x)));
    const __m256 ay = Narrow8(_mm512_mul_pd(stepPerKm, _mm512_sub_pd(_mm512_set1_pd(in.pullY), y)));

    const __m512d timeStep = _mm512_set1_pd(in.timeStep);
    const __m512d newVx = _mm512_add_pd(_mm512_loadu_pd(pvx), Widen8(ax));
    const __m512d newX = _mm512_add_pd(x, _mm512_mul_pd(newVx, timeStep));
    const __m512d newVy = _mm512_add_pd(_mm512_loadu_pd(pvy), Widen8(ay));
    const __m512d newY = _mm512_add_pd(y, _mm512_mul_pd(newVy, timeStep));

    const __m512d square = _mm512_add_pd(_mm512_mul_pd(newX, newX), _mm512_mul_pd(newY, newY));
    ok &= _mm512_cmp_pd_mask(square, _mm512_set1_pd(kFarCutSquareSafe), _CMP_LT_OQ);

    _mm512_mask_storeu_pd(pvx, ok, newVx);
    _mm512_mask_storeu_pd(px, ok, newX);
    _mm512_mask_storeu_pd(pvy, ok, newVy);
    _mm512_mask_storeu_pd(py, ok, newY);

    _mm256_storeu_ps(&grid.plottedX[i][j], Narrow8(newX));
    _mm256_storeu_ps(&grid.plottedY[i][j], Narrow8(newY));
    return ok;
}

[[gnu::target("avx512f,avx512dq,avx512vl")]] void RunKernelAvx512(const KernelInputs& in, KernelGrid& grid, int firstRow,
                                                                   int lastRow) {
    constexpr int kOctet = 8;
    for (int i = firstRow; i <= lastRow; ++i) {
        for (int w = 0; w < kCellWords; ++w) {
            uint64_t todo = grid.moving[i][w] & ~grid.plain[i][w];
            while (todo != 0) {
                const int bit = std::countr_zero(todo) & ~(kOctet - 1);
                const unsigned pattern = static_cast<unsigned>(todo >> bit) & 0xFF;
                todo &= ~(uint64_t{0xFF} << bit);
                const unsigned stored = StepOctet(in, grid, i, w * 64 + bit, static_cast<__mmask8>(pattern));
                grid.plain[i][w] |= static_cast<uint64_t>(pattern & ~stored) << bit;
            }
        }
    }
}

// Four lanes' IsMoving: states from 1 to 3.5.
[[gnu::target("avx2")]] inline uint64_t Moves(__m256d state) {
    const __m256d from = _mm256_cmp_pd(state, _mm256_set1_pd(1), _CMP_GE_OQ);
    const __m256d to = _mm256_cmp_pd(state, _mm256_set1_pd(3.5), _CMP_LE_OQ);
    return static_cast<uint64_t>(_mm256_movemask_pd(_mm256_and_pd(from, to)));
}

// Sixteen cells at a time: most are empty, with states of exactly 0, which
// one test of their bit patterns passes over.
[[gnu::target("avx2")]] void FindMovingRowsAvx2(KernelGrid& grid, int firstRow, int lastRow) {
    constexpr int kBlock = 16;
    static_assert(kKernelColumns % kBlock == 0 && kKernelColumns <= kGridLast + 1);
    for (int i = firstRow; i <= lastRow; ++i) {
        const double* row = Sim.ParticleState[i];
        uint64_t* words = grid.moving[i];
        for (int w = 0; w < kCellWords; ++w) words[w] = 0;
        // Blocks over columns 0 to 303; the states of columns 301 to 303 are read but not kept.
        for (int j = 0; j < kKernelColumns; j += kBlock) {
            const __m256d a = _mm256_loadu_pd(row + j);
            const __m256d b = _mm256_loadu_pd(row + j + 4);
            const __m256d c = _mm256_loadu_pd(row + j + 8);
            const __m256d d = _mm256_loadu_pd(row + j + 12);
            const __m256i any = _mm256_castpd_si256(_mm256_or_pd(_mm256_or_pd(a, b), _mm256_or_pd(c, d)));
            if (_mm256_testz_si256(any, any)) continue;
            const uint64_t bits = Moves(a) | Moves(b) << 4 | Moves(c) << 8 | Moves(d) << 12;
            words[j / 64] |= bits << (j % 64);
        }
        // Column 0 and the columns past the grid never move in a pass.
        words[0] &= ~uint64_t{1};
        words[kCellWords - 1] &= (uint64_t{1} << (kGridCells + 1 - (kCellWords - 1) * 64)) - 1;
    }
}

// Eight points from the first eight lanes of packed positions and colours,
// laid out as PlotPoint: x, y and the colour (its padding cleared) in each
// point's three 64-bit places.
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline void StorePoints8(__m256 xs, __m256 ys, __m256i colours,
                                                                      PlotPoint* out) {
    static_assert(sizeof(PlotPoint) == 24 && offsetof(PlotPoint, x) == 0 && offsetof(PlotPoint, y) == 8 &&
                  offsetof(PlotPoint, colour) == 16);
    const __m512i x = _mm512_castpd_si512(Widen8(xs));
    const __m512i y = _mm512_castpd_si512(Widen8(ys));
    const __m512i c = _mm512_maskz_cvtepu32_epi64(0xFF, colours);
    // Places 0 to 7 of x and 8 to 15 of y, then the colours into the places left.
    const __m512i first = _mm512_mask_permutexvar_epi64(
        _mm512_permutex2var_epi64(x, _mm512_setr_epi64(0, 8, 0, 1, 9, 0, 2, 10), y), 0x24,
        _mm512_setr_epi64(0, 0, 0, 0, 0, 1, 0, 0), c);
    const __m512i second = _mm512_mask_permutexvar_epi64(
        _mm512_permutex2var_epi64(x, _mm512_setr_epi64(0, 3, 11, 0, 4, 12, 0, 5), y), 0x49,
        _mm512_setr_epi64(2, 0, 0, 3, 0, 0, 4, 0), c);
    const __m512i third = _mm512_mask_permutexvar_epi64(
        _mm512_permutex2var_epi64(x, _mm512_setr_epi64(13, 0, 6, 14, 0, 7, 15, 0), y), 0x92,
        _mm512_setr_epi64(0, 5, 0, 0, 6, 0, 0, 7), c);
    auto* const places = reinterpret_cast<__m512i*>(out);
    _mm512_storeu_si512(places, first);
    _mm512_storeu_si512(places + 1, second);
    _mm512_storeu_si512(places + 2, third);
}

[[gnu::target("avx512f,avx512dq,avx512vl")]] std::size_t RowWordPointsAvx512(const KernelGrid& grid, int i, int w,
                                                                            uint64_t bits, const Colour* uniform,
                                                                            PlotPoint* out) {
    constexpr int kChunk = 16;
    std::size_t count = 0;
    for (int chunk = 0; chunk < 64 / kChunk; ++chunk) {
        const auto lanes = static_cast<__mmask16>(bits >> (chunk * kChunk));
        if (lanes == 0) continue;
        // Lanes outside `lanes` are not read: the last chunks may lie past the row.
        const int j = w * 64 + chunk * kChunk;
        const __m512 xs = _mm512_maskz_compress_ps(lanes, _mm512_maskz_loadu_ps(lanes, &grid.plottedX[i][j]));
        const __m512 ys = _mm512_maskz_compress_ps(lanes, _mm512_maskz_loadu_ps(lanes, &grid.plottedY[i][j]));
        const __m512i colours =
            uniform ? _mm512_set1_epi32(static_cast<int>(*uniform))
                    : _mm512_maskz_compress_epi32(lanes, _mm512_maskz_loadu_epi32(lanes, &Sim.ParticleColour[i][j]));
        const int n = std::popcount(static_cast<unsigned>(lanes));
        StorePoints8(_mm512_maskz_extractf32x8_ps(0xFF, xs, 0), _mm512_maskz_extractf32x8_ps(0xFF, ys, 0),
                     _mm512_maskz_extracti32x8_epi32(0xFF, colours, 0), out + count);
        if (n > 8) {
            StorePoints8(_mm512_maskz_extractf32x8_ps(0xFF, xs, 1), _mm512_maskz_extractf32x8_ps(0xFF, ys, 1),
                         _mm512_maskz_extracti32x8_epi32(0xFF, colours, 1), out + count + 8);
        }
        count += static_cast<std::size_t>(n);
    }
    return count;
}

}  // namespace

bool ParticleKernelAvailable() { return __builtin_cpu_supports("avx2"); }

namespace {

// Turns a 64 x 64 block of bits about its diagonal: bit c of word r trades
// places with bit r of word c (halves, then quarters, and so on down to single
// bits). These are the swaps from `width` down, `mask` holding the low bits of
// each pair of runs `width` long.
inline void SwapRuns(uint64_t (&a)[64], int width, uint64_t mask) {
    for (; width != 0; width >>= 1, mask ^= mask << width) {
        for (int k = 0; k < 64; k = ((k | width) + 1) & ~width) {
            const uint64_t t = ((a[k] >> width) ^ a[k | width]) & mask;
            a[k] ^= t << width;
            a[k | width] ^= t;
        }
    }
}

// The same, with the swaps between words four or more apart made four words at a time.
[[gnu::target("avx2")]] void TransposeBlockAvx2(uint64_t (&a)[64]) {
    uint64_t mask = 0x00000000FFFFFFFFu;
    int width = 32;
    for (; width >= 4; width >>= 1, mask ^= mask << width) {
        const __m256i m = _mm256_set1_epi64x(static_cast<int64_t>(mask));
        const __m128i shift = _mm_cvtsi32_si128(width);
        for (int base = 0; base < 64; base += 2 * width) {
            for (int k = base; k < base + width; k += 4) {
                auto* const low = reinterpret_cast<__m256i*>(&a[k]);
                auto* const high = reinterpret_cast<__m256i*>(&a[k + width]);
                const __m256i lo = _mm256_loadu_si256(low);
                const __m256i hi = _mm256_loadu_si256(high);
                const __m256i t = _mm256_and_si256(_mm256_xor_si256(_mm256_srl_epi64(lo, shift), hi), m);
                _mm256_storeu_si256(low, _mm256_xor_si256(lo, _mm256_sll_epi64(t, shift)));
                _mm256_storeu_si256(high, _mm256_xor_si256(hi, t));
            }
        }
    }
    SwapRuns(a, width, mask);
}

}  // namespace

namespace {

// ByColumn's body; with AVX2 its counts and transpositions use the processor's instructions.
template <bool kAvx2>
[[gnu::always_inline]] inline void ByColumnWith(const CellBits& byRow, CellBits& byColumn) {
    constexpr int kLines = kGridCells + 1;
    constexpr int kFewCells = 48;  // below this, cell by cell costs less than a transposition
    for (int rowBlock = 0; rowBlock < kCellWords; ++rowBlock) {
        const int firstRow = rowBlock * 64;
        const int rows = std::min(64, kLines - firstRow);
        for (int w = 0; w < kCellWords; ++w) {
            const int firstColumn = w * 64;
            const int columns = std::min(64, kLines - firstColumn);
            uint64_t block[64];
            uint64_t any = 0;
            for (int r = 0; r < 64; ++r) {
                block[r] = r < rows ? byRow[firstRow + r][w] : 0;
                any |= block[r];
            }
            int count = 0;
            if (any != 0) {
                for (const uint64_t word : block) count += std::popcount(word);
            }
            if (count > kFewCells) {
                if constexpr (kAvx2) {
                    TransposeBlockAvx2(block);
                } else {
                    SwapRuns(block, 32, 0x00000000FFFFFFFFu);
                }
                for (int c = 0; c < columns; ++c) byColumn[firstColumn + c][rowBlock] = block[c];
                continue;
            }
            // A few cells (the plain ones mostly): each set where it goes.
            for (int c = 0; c < columns; ++c) byColumn[firstColumn + c][rowBlock] = 0;
            for (int r = 0; r < rows && count > 0; ++r) {
                for (uint64_t bits = block[r]; bits != 0; bits &= bits - 1) {
                    byColumn[firstColumn + std::countr_zero(bits)][rowBlock] |= uint64_t{1} << r;
                }
            }
        }
    }
}

[[gnu::target("avx2,popcnt,bmi")]] void ByColumnAvx2(const CellBits& byRow, CellBits& byColumn) {
    ByColumnWith<true>(byRow, byColumn);
}

}  // namespace

void ByColumn(const CellBits& byRow, CellBits& byColumn) {
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                             __builtin_cpu_supports("bmi");
    if (avx2) {
        ByColumnAvx2(byRow, byColumn);
    } else {
        ByColumnWith<false>(byRow, byColumn);
    }
}

void FindMovingRows(KernelGrid& grid, int firstRow, int lastRow) { FindMovingRowsAvx2(grid, firstRow, lastRow); }

bool WideKernelAvailable() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl");
}

std::size_t RowWordPoints(const KernelGrid& grid, int i, int w, uint64_t bits, const Colour* uniform, PlotPoint* out) {
    return RowWordPointsAvx512(grid, i, w, bits, uniform, out);
}

void RunParticleKernel(const KernelInputs& in, KernelGrid& grid, bool wide, int firstRow, int lastRow) {
    if (wide) {
        RunKernelAvx512(in, grid, firstRow, lastRow);
    } else {
        RunKernelAvx2(in, grid, firstRow, lastRow);
    }
}
