// The pixels of the globe's flying points and landing marks, four cells at a time (AVX2) or eight (AVX-512), where the processor has them.
#include <cmath>
#include <cstring>

#include "globe/debris_lanes.h"
#include "globe/lane_ops.h"

namespace {

// ---------------------------------------------------------------------------
// Four lanes
// ---------------------------------------------------------------------------

// round_even: the shift trick below 2^51, else nearbyint.
[[gnu::target("avx2")]] inline D4 RoundEven4(D4 v) {
    // Adding and then subtracting the shift leaves a whole number rounded by the processor's
    // current mode, which is round-half-even by default. The round instruction uses the same mode
    // and serves lanes at or above the bound, including NaN, because the ordered compare is false
    // for them.
    const D4 shift = Set4(6755399441055744.0);
    const D4 small = _mm256_cmp_pd(Abs4(v), Set4(2251799813685248.0), _CMP_LT_OQ);
    const D4 shifted = _mm256_sub_pd(_mm256_add_pd(v, shift), shift);
    const D4 rounded = _mm256_round_pd(v, _MM_FROUND_CUR_DIRECTION);
    return _mm256_blendv_pd(rounded, shifted, small);
}

// One axis of PixelMapping: origin + round_even(w), of ((w - from) or (from - w)) × extent / size.
struct AxisMapping {
    // The origin is added after rounding, so it moves the result by whole pixels; from, extent and
    // size matter only in forms 1 and 2.
    double origin, from, extent, size;
    int form;  // 0: world units are pixels; 1: w - from; 2: from - w
};
// x never flips: it takes form 1 with a window and form 0 without one.
AxisMapping XAxis(const PixelMapping& m) {
    return {m.origin_x, m.window_x, m.extent_x, m.window_w, m.window ? 1 : 0};
}
AxisMapping YAxis(const PixelMapping& m) {
    // With the window's y pointing up, y takes form 2, so a larger world y gives a smaller pixel
    // y.
    return {m.origin_y, m.window_y, m.extent_y, m.window_h, !m.window ? 0 : m.y_up ? 2 : 1};
}
[[gnu::target("avx2")]] inline D4 Map4(const AxisMapping& a, D4 w) {
    // Worked example in form 1: origin 10, from 0, extent 640, size 100 and w 12.5 give 12.5 × 640
    // / 100 = 80, so the pixel is 90. The product is taken before the divide; swapping them can
    // change the last bits.
    if (a.form == 0) return _mm256_add_pd(Set4(a.origin), RoundEven4(w));
    const D4 offset = a.form == 1 ? _mm256_sub_pd(w, Set4(a.from)) : _mm256_sub_pd(Set4(a.from), w);
    const D4 scaled = _mm256_div_pd(_mm256_mul_pd(offset, Set4(a.extent)), Set4(a.size));
    return _mm256_add_pd(Set4(a.origin), RoundEven4(scaled));
}

// Which of the cell's coordinates a view takes, and how: u from `across`
// (negated where the view looks back along an axis), v from `up`; `depth`
// the coordinate whose sign says which side faces the viewer.
struct ViewAxes {
    int across, up, depth;  // 0 x, 1 y, 2 z
    bool negateU;
    bool facingAtLeastZero;  // facing: depth >= 0, else depth <= 0
};
// Each view pairs two plane axes with a facing sign. For example, Bottom reads x and y like Top
// but mirrors u, and faces where z <= 0.
ViewAxes AxesOf(GlobeViewName view) {
    switch (view) {
        case GlobeViewName::Top: return {0, 1, 2, false, true};
        case GlobeViewName::Bottom: return {0, 1, 2, true, false};
        case GlobeViewName::Back: return {1, 2, 0, false, true};
        case GlobeViewName::Front: return {1, 2, 0, true, false};
        case GlobeViewName::LeftSide: return {0, 2, 1, false, false};
        case GlobeViewName::RightSide: return {0, 2, 1, true, true};
    }
    // A value outside the enum gets Top's axes.
    return {0, 1, 2, false, true};
}
// Any axis other than 0 or 1 gives z, here and in Prev2Coordinate.
const GridArray& Coordinate(int axis) {
    return axis == 0 ? Sim.ParticleX : axis == 1 ? Sim.ParticleY : Sim.ParticleZ;
}
const GridArray& Prev2Coordinate(int axis) {
    return axis == 0 ? Sim.ParticlePrev2X : axis == 1 ? Sim.ParticlePrev2Y : Sim.ParticlePrev2Z;
}

// What a row's lanes read, taken once a pass.
struct DisplayRowSetUp {
    ViewAxes axes;
    AxisMapping mapX, mapY;
};

[[gnu::target("avx2")]] inline D4 Facing4(const ViewAxes& a, D4 depth) {
    // Both compares are ordered, so a NaN depth faces neither way, while a depth of exactly zero
    // faces under both settings.
    if (a.facingAtLeastZero) return _mm256_cmp_pd(depth, _mm256_setzero_pd(), _CMP_GE_OQ);
    return _mm256_cmp_pd(depth, _mm256_setzero_pd(), _CMP_LE_OQ);
}
[[gnu::target("avx2")]] inline D4 ViewU4(const ViewAxes& a, D4 across) { return a.negateU ? Negate4(across) : across; }

// A kind for each lane, as four bytes.
[[gnu::target("avx2")]] inline void StoreKinds4(D4 kinds, CellDrawing* to) {
    // Kinds are small whole numbers, so truncation to 32-bit integers is exact. The two unsigned
    // saturating packs narrow these to 16 and then 8 bits, leaving lane k in byte k. For example,
    // kinds {2,0,3,1} become the low bytes 02 00 03 01.
    const __m128i words = _mm256_cvttpd_epi32(kinds);
    const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(words, words), _mm_setzero_si128());
    const int packed = _mm_cvtsi128_si32(bytes);
    std::memcpy(to, &packed, 4);
}
[[gnu::target("avx2")]] inline D4 Kind4(CellDrawing kind) { return Set4(static_cast<double>(kind)); }

// The cells (i, j .. j + 3) of a display row, `fly` and `landed` their lanes,
// without a branch on the cells' values: every lane's kind is chosen by
// selects. A lane is one or the other, so one mapping serves a flying
// point's pixel and a mark's landing pixel, (bx, by); a point's is also (ax, ay).
[[gnu::target("avx2")]] void DisplayGroup4(const DisplayLaneInputs& in, const DisplayRowSetUp& set, int i, int j,
                                           D4 fly, D4 landed, RowPixels& out) {
    // This runs only for groups with at least one flying or landed lane. Lanes that are neither
    // still get pixels computed and stored, but their kind stays Nothing.
    const ViewAxes& a = set.axes;
    const D4 across = _mm256_loadu_pd(&Coordinate(a.across)[i][j]);
    const D4 up = _mm256_loadu_pd(&Coordinate(a.up)[i][j]);
    const D4 depth = _mm256_loadu_pd(&Coordinate(a.depth)[i][j]);
    const D4 facing = Facing4(a, depth);
    const D4 u = ViewU4(a, across);
    // A mark's landing point is taken to single precision.
    const F4 x2 = Narrow4(u), y2 = Narrow4(up);
    // With marks off, landed lanes end as Plain or Nothing, so the full-precision u serves every
    // lane. With points off, flying lanes end as Plain, so all lanes may take the narrowed
    // coordinates.
    D4 landU = u, landV = up;
    if (in.marks) {
        landU = in.points ? _mm256_blendv_pd(Widen4(x2), u, fly) : Widen4(x2);
        landV = in.points ? _mm256_blendv_pd(Widen4(y2), up, fly) : Widen4(y2);
    }
    const D4 bx = Map4(set.mapX, landU), by = Map4(set.mapY, landV);
    // Landed lanes later replace ax, ay with the mark's start pixel, so only a flying point keeps
    // ax = bx and ay = by.
    D4 ax = bx, ay = by;
    D4 kind = Kind4(CellDrawing::Nothing);
    if (in.points) {
        // Above the surface, and facing the viewer or outside the Earth's disc.
        const D4 x = _mm256_loadu_pd(&Sim.ParticleX[i][j]);
        const D4 y = _mm256_loadu_pd(&Sim.ParticleY[i][j]);
        const D4 z = _mm256_loadu_pd(&Sim.ParticleZ[i][j]);
        // The distance is square-rooted in double, narrowed to float, and compared in single
        // precision with the narrowed radius. The ordered compare leaves a NaN distance not above.
        const F4 d = Narrow4(_mm256_sqrt_pd(SumOfSquares4(x, y, z)));
        const D4 above = WidenMask4(_mm_cmpgt_ps(d, _mm_set1_ps(static_cast<float>(in.centralRadius))));
        // This is the distance within the view plane. At or beyond the radius, a point on the far
        // side is still shown, because the disc does not hide it.
        const D4 onDisc = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(across, across), _mm256_mul_pd(up, up)));
        const D4 outside = _mm256_cmp_pd(onDisc, Set4(in.centralRadius), _CMP_GE_OQ);
        const D4 shown = _mm256_and_pd(above, _mm256_or_pd(facing, outside));
        // Only flying lanes can become Point; a flying lane that fails the test stays Nothing.
        kind = _mm256_blendv_pd(kind, _mm256_blendv_pd(kind, Kind4(CellDrawing::Point), shown), fly);
    } else {
        // Without points, every flying lane goes to the plain code wherever it lies.
        kind = _mm256_blendv_pd(kind, Kind4(CellDrawing::Plain), fly);
    }
    // A landed lane on the far side keeps Nothing in both branches below.
    const D4 shownMark = _mm256_and_pd(landed, facing);
    if (in.marks) {
        // The mark's start, the share ParticleSize / 250 of the way back to
        // where the particle was two steps before.
        const F4 shareF = Narrow4(_mm256_div_pd(_mm256_loadu_pd(&Sim.ParticleSize[i][j]), Set4(250)));
        const D4 share = Widen4(shareF);
        const D4 back = _mm256_loadu_pd(&Prev2Coordinate(a.across)[i][j]);
        const D4 backUp = _mm256_loadu_pd(&Prev2Coordinate(a.up)[i][j]);
        // The start is p + (back − p) × share: a share of 0 puts it on the landing point, and a
        // share of 1 on the earlier position.
        const D4 startAcross = _mm256_add_pd(across, _mm256_mul_pd(_mm256_sub_pd(back, across), share));
        const D4 startUp = _mm256_add_pd(up, _mm256_mul_pd(_mm256_sub_pd(backUp, up), share));
        // The start's u is mirrored like the landing's. Both ends are narrowed to float before
        // mapping, so they round the same way.
        const F4 x1 = Narrow4(ViewU4(a, startAcross)), y1 = Narrow4(startUp);
        const D4 mx1 = Map4(set.mapX, Widen4(x1));
        const D4 my1 = Map4(set.mapY, Widen4(y1));
        // Pixels near the screen, ends on one pixel or two neighbouring ones.
        const D4 nearLimit = Set4(1e6);
        // The ordered <= compares fail a NaN pixel. A shown mark with any end beyond a million
        // pixels is left to the plain code.
        D4 ok = _mm256_and_pd(_mm256_cmp_pd(Abs4(mx1), nearLimit, _CMP_LE_OQ),
                              _mm256_cmp_pd(Abs4(my1), nearLimit, _CMP_LE_OQ));
        ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(Abs4(bx), nearLimit, _CMP_LE_OQ),
                                             _mm256_cmp_pd(Abs4(by), nearLimit, _CMP_LE_OQ)));
        // Ends more than one pixel apart on either axis also fail. For example, bx 12 and mx1 14
        // differ by 2.
        const D4 acrossPixels = Abs4(_mm256_sub_pd(bx, mx1)), downPixels = Abs4(_mm256_sub_pd(by, my1));
        ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(acrossPixels, Set4(1), _CMP_LE_OQ),
                                             _mm256_cmp_pd(downPixels, Set4(1), _CMP_LE_OQ)));
        // If both differences are zero the ends share a pixel (MarkPixel); if one is zero they sit
        // side by side (MarkPixels); if neither is zero they are diagonal.
        const D4 sameColumn = _mm256_cmp_pd(acrossPixels, _mm256_setzero_pd(), _CMP_EQ_OQ);
        const D4 sameRow = _mm256_cmp_pd(downPixels, _mm256_setzero_pd(), _CMP_EQ_OQ);
        D4 twoKind = Kind4(CellDrawing::MarkPixels);
        if (in.craters) {
            // The largest crater radius under half a pixel; a radius that is no number fails.
            const F4 r = shareF;
            const F4 sign = _mm_set1_ps(-0.0f);
            // AND-NOT with the sign mask gives |r|, and the ordered compare below infinity fails
            // both infinities and NaN.
            const F4 finite = _mm_cmplt_ps(_mm_andnot_ps(sign, r), _mm_set1_ps(HUGE_VALF));
            // Each product's magnitude is taken and the maximum kept, so for finite r the result
            // is |3.3 r|. For example, r 0.01 gives 0.033, which with a scale of 10 is 0.33 pixels
            // and passes.
            F4 largest = _mm_andnot_ps(sign, _mm_mul_ps(_mm_set1_ps(2), r));
            largest = _mm_max_ps(largest, _mm_andnot_ps(sign, _mm_mul_ps(_mm_set1_ps(3), r)));
            largest = _mm_max_ps(largest, _mm_andnot_ps(sign, _mm_mul_ps(_mm_set1_ps(3.3f), r)));
            largest = _mm_max_ps(largest, _mm_andnot_ps(sign, _mm_mul_ps(_mm_set1_ps(2.5f), r)));
            largest = _mm_max_ps(largest, _mm_andnot_ps(sign, _mm_mul_ps(_mm_set1_ps(1.8f), r)));
            const D4 small = _mm256_cmp_pd(_mm256_mul_pd(Widen4(largest), Set4(in.scale)), Set4(0.5), _CMP_LT_OQ);
            ok = _mm256_and_pd(ok, _mm256_and_pd(WidenMask4(finite), small));
            // Ends on a diagonal: craters may fall on the other corners.
            twoKind = _mm256_blendv_pd(Kind4(CellDrawing::MarkDiagonal), twoKind, _mm256_or_pd(sameColumn, sameRow));
            // All four lanes' view coordinates are written whenever craters are on. They carry
            // meaning for MarkDiagonal lanes.
            _mm_storeu_ps(&out.x1[j], x1);
            _mm_storeu_ps(&out.x2[j], x2);
            _mm_storeu_ps(&out.y1[j], y1);
            _mm_storeu_ps(&out.y2[j], y2);
        }
        const D4 pixelsKind =
            _mm256_blendv_pd(twoKind, Kind4(CellDrawing::MarkPixel), _mm256_and_pd(sameColumn, sameRow));
        // A shown mark that failed any test goes to the plain code. An unshown landed lane keeps
        // Nothing, because fly and landed never overlap.
        kind = _mm256_blendv_pd(kind, _mm256_blendv_pd(Kind4(CellDrawing::Plain), pixelsKind, ok), shownMark);
        // Landed lanes take the start pixel even when their kind ended as Nothing or Plain.
        ax = _mm256_blendv_pd(ax, mx1, landed);
        ay = _mm256_blendv_pd(ay, my1, landed);
    } else {
        // Without marks, every landed lane that faces the viewer goes to the plain code.
        kind = _mm256_blendv_pd(kind, Kind4(CellDrawing::Plain), shownMark);
    }
    // Pixels are stored for every lane, including Nothing lanes, so a reader must check the kind
    // first.
    _mm256_storeu_pd(&out.ax[j], ax);
    _mm256_storeu_pd(&out.ay[j], ay);
    _mm256_storeu_pd(&out.bx[j], bx);
    _mm256_storeu_pd(&out.by[j], by);
    StoreKinds4(kind, &out.kind[j]);
}

[[gnu::target("avx2")]] void DisplayRowAvx2(const DisplayLaneInputs& in, const DisplayRowSetUp& set, int i,
                                            RowPixels& out) {
    const double* const states = Sim.ParticleState[i];
    for (int j = 1; j <= kGridCells; j += 4) {
        const D4 state = _mm256_loadu_pd(states + j);
        // A state above 1 means flying and exactly 1 means landed. A state below 1, or NaN, is
        // neither and draws Nothing.
        const D4 fly = _mm256_cmp_pd(state, Set4(1), _CMP_GT_OQ);
        const D4 landed = _mm256_cmp_pd(state, Set4(1), _CMP_EQ_OQ);
        // testz checks sign bits and is true when no lane is flying or landed. Those four kinds
        // are then zeroed, since Nothing is 0, and the pixel arrays are left untouched.
        if (_mm256_testz_pd(_mm256_or_pd(fly, landed), _mm256_or_pd(fly, landed))) {
            std::memset(&out.kind[j], 0, 4);
            continue;
        }
        DisplayGroup4(in, set, i, j, fly, landed, out);
    }
}

// ---------------------------------------------------------------------------
// Eight lanes
// ---------------------------------------------------------------------------

[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 Abs8(D8 v) { return _mm512_andnot_pd(Set8(-0.0), v); }
// This is the same rounding as RoundEven4, with a compare mask in place of a blend vector.
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 RoundEven8(D8 v) {
    const D8 shift = Set8(6755399441055744.0);
    const M8 small = _mm512_cmp_pd_mask(Abs8(v), Set8(2251799813685248.0), _CMP_LT_OQ);
    const D8 shifted = _mm512_sub_pd(_mm512_add_pd(v, shift), shift);
    // With a scale of 0 and this flag, roundscale rounds to whole numbers in the current mode, as
    // _mm256_round_pd does.
    const D8 rounded = _mm512_maskz_roundscale_pd(0xFF, v, _MM_FROUND_CUR_DIRECTION);
    return _mm512_mask_blend_pd(small, rounded, shifted);
}
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 Map8(const AxisMapping& a, D8 w) {
    // Map8 keeps Map4's forms and order of operations, so both widths give the same pixels.
    if (a.form == 0) return _mm512_add_pd(Set8(a.origin), RoundEven8(w));
    const D8 offset = a.form == 1 ? _mm512_sub_pd(w, Set8(a.from)) : _mm512_sub_pd(Set8(a.from), w);
    const D8 scaled = _mm512_div_pd(_mm512_mul_pd(offset, Set8(a.extent)), Set8(a.size));
    return _mm512_add_pd(Set8(a.origin), RoundEven8(scaled));
}
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline M8 Facing8(const ViewAxes& a, D8 depth) {
    if (a.facingAtLeastZero) return _mm512_cmp_pd_mask(depth, _mm512_setzero_pd(), _CMP_GE_OQ);
    return _mm512_cmp_pd_mask(depth, _mm512_setzero_pd(), _CMP_LE_OQ);
}
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 ViewU8(const ViewAxes& a, D8 across) {
    // XOR with −0.0 flips only the sign bit, so it negates exactly, also for zeros and NaN.
    return a.negateU ? _mm512_xor_pd(across, Set8(-0.0)) : across;
}
// Kinds stay as 64-bit integers per lane and are narrowed to bytes only at the store.
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline __m512i Kind8(CellDrawing kind) {
    return _mm512_set1_epi64(static_cast<int64_t>(kind));
}

// DisplayGroup4 on eight cells (i, j ..).
[[gnu::target("avx512f,avx512dq,avx512vl")]] void DisplayGroup8(const DisplayLaneInputs& in,
                                                                 const DisplayRowSetUp& set, int i, int j, M8 fly,
                                                                 M8 landed, RowPixels& out) {
    const ViewAxes& a = set.axes;
    const D8 across = _mm512_loadu_pd(&Coordinate(a.across)[i][j]);
    const D8 up = _mm512_loadu_pd(&Coordinate(a.up)[i][j]);
    const M8 facing = Facing8(a, _mm512_loadu_pd(&Coordinate(a.depth)[i][j]));
    const D8 u = ViewU8(a, across);
    // A mark's landing point is taken to single precision.
    const F8 x2 = Narrow8(u), y2 = Narrow8(up);
    D8 landU = u, landV = up;
    if (in.marks) {
        // mask_blend takes its second vector where the mask bit is set, so flying lanes keep the
        // full-precision u, as in DisplayGroup4.
        landU = in.points ? _mm512_mask_blend_pd(fly, Widen8(x2), u) : Widen8(x2);
        landV = in.points ? _mm512_mask_blend_pd(fly, Widen8(y2), up) : Widen8(y2);
    }
    const D8 bx = Map8(set.mapX, landU), by = Map8(set.mapY, landV);
    D8 ax = bx, ay = by;
    __m512i kind = Kind8(CellDrawing::Nothing);
    if (in.points) {
        // Above the surface, and facing the viewer or outside the Earth's disc.
        const D8 x = _mm512_loadu_pd(&Sim.ParticleX[i][j]);
        const D8 y = _mm512_loadu_pd(&Sim.ParticleY[i][j]);
        const D8 z = _mm512_loadu_pd(&Sim.ParticleZ[i][j]);
        const F8 d = Narrow8(Sqrt8(SumOfSquares8(x, y, z)));
        const M8 above = _mm256_cmp_ps_mask(d, Set8f(static_cast<float>(in.centralRadius)), _CMP_GT_OQ);
        const D8 onDisc = Sqrt8(_mm512_add_pd(_mm512_mul_pd(across, across), _mm512_mul_pd(up, up)));
        const M8 outside = _mm512_cmp_pd_mask(onDisc, Set8(in.centralRadius), _CMP_GE_OQ);
        // One mask joins the tests: a lane becomes Point only where it is flying, above the
        // surface, and either facing or off the disc.
        kind = _mm512_mask_blend_epi64(fly & above & (facing | outside), kind, Kind8(CellDrawing::Point));
    } else {
        kind = _mm512_mask_blend_epi64(fly, kind, Kind8(CellDrawing::Plain));
    }
    // fly and landed never share a lane, so a lane counts as a shown mark only if it is not
    // flying.
    const M8 shownMark = landed & facing;
    if (in.marks) {
        // The mark's start, the share ParticleSize / 250 of the way back to
        // where the particle was two steps before.
        const F8 shareF = Narrow8(_mm512_div_pd(_mm512_loadu_pd(&Sim.ParticleSize[i][j]), Set8(250)));
        const D8 share = Widen8(shareF);
        const D8 back = _mm512_loadu_pd(&Prev2Coordinate(a.across)[i][j]);
        const D8 backUp = _mm512_loadu_pd(&Prev2Coordinate(a.up)[i][j]);
        const D8 startAcross = _mm512_add_pd(across, _mm512_mul_pd(_mm512_sub_pd(back, across), share));
        const D8 startUp = _mm512_add_pd(up, _mm512_mul_pd(_mm512_sub_pd(backUp, up), share));
        const F8 x1 = Narrow8(ViewU8(a, startAcross)), y1 = Narrow8(startUp);
        const D8 mx1 = Map8(set.mapX, Widen8(x1));
        const D8 my1 = Map8(set.mapY, Widen8(y1));
        // Pixels near the screen, ends on one pixel or two neighbouring ones.
        const D8 nearLimit = Set8(1e6);
        M8 ok = _mm512_cmp_pd_mask(Abs8(mx1), nearLimit, _CMP_LE_OQ) & _mm512_cmp_pd_mask(Abs8(my1), nearLimit, _CMP_LE_OQ) &
                _mm512_cmp_pd_mask(Abs8(bx), nearLimit, _CMP_LE_OQ) & _mm512_cmp_pd_mask(Abs8(by), nearLimit, _CMP_LE_OQ);
        const D8 acrossPixels = Abs8(_mm512_sub_pd(bx, mx1)), downPixels = Abs8(_mm512_sub_pd(by, my1));
        ok &= _mm512_cmp_pd_mask(acrossPixels, Set8(1), _CMP_LE_OQ) & _mm512_cmp_pd_mask(downPixels, Set8(1), _CMP_LE_OQ);
        const M8 sameColumn = _mm512_cmp_pd_mask(acrossPixels, _mm512_setzero_pd(), _CMP_EQ_OQ);
        const M8 sameRow = _mm512_cmp_pd_mask(downPixels, _mm512_setzero_pd(), _CMP_EQ_OQ);
        __m512i twoKind = Kind8(CellDrawing::MarkPixels);
        if (in.craters) {
            // The largest crater radius under half a pixel; a radius that is no number fails.
            const F8 r = shareF;
            const F8 sign = Set8f(-0.0f);
            // The ordered compare of |r| below infinity fails infinities and NaN.
            const M8 finite = _mm256_cmp_ps_mask(_mm256_andnot_ps(sign, r), Set8f(HUGE_VALF), _CMP_LT_OQ);
            F8 largest = _mm256_andnot_ps(sign, _mm256_mul_ps(Set8f(2), r));
            largest = _mm256_max_ps(largest, _mm256_andnot_ps(sign, _mm256_mul_ps(Set8f(3), r)));
            largest = _mm256_max_ps(largest, _mm256_andnot_ps(sign, _mm256_mul_ps(Set8f(3.3f), r)));
            largest = _mm256_max_ps(largest, _mm256_andnot_ps(sign, _mm256_mul_ps(Set8f(2.5f), r)));
            largest = _mm256_max_ps(largest, _mm256_andnot_ps(sign, _mm256_mul_ps(Set8f(1.8f), r)));
            // ok keeps only lanes with a finite radius whose largest crater is under half a pixel.
            ok &= finite & _mm512_cmp_pd_mask(_mm512_mul_pd(Widen8(largest), Set8(in.scale)), Set8(0.5), _CMP_LT_OQ);
            // Ends on a diagonal: craters may fall on the other corners.
            twoKind = _mm512_mask_blend_epi64(sameColumn | sameRow, Kind8(CellDrawing::MarkDiagonal), twoKind);
            _mm256_storeu_ps(&out.x1[j], x1);
            _mm256_storeu_ps(&out.x2[j], x2);
            _mm256_storeu_ps(&out.y1[j], y1);
            _mm256_storeu_ps(&out.y2[j], y2);
        }
        // Matching on both axes means one pixel.
        const __m512i pixelsKind = _mm512_mask_blend_epi64(sameColumn & sameRow, twoKind, Kind8(CellDrawing::MarkPixel));
        kind = _mm512_mask_blend_epi64(shownMark, kind,
                                       _mm512_mask_blend_epi64(ok, Kind8(CellDrawing::Plain), pixelsKind));
        // As in DisplayGroup4, landed lanes take the start pixel whatever their kind.
        ax = _mm512_mask_blend_pd(landed, ax, mx1);
        ay = _mm512_mask_blend_pd(landed, ay, my1);
    } else {
        kind = _mm512_mask_blend_epi64(shownMark, kind, Kind8(CellDrawing::Plain));
    }
    _mm512_storeu_pd(&out.ax[j], ax);
    _mm512_storeu_pd(&out.ay[j], ay);
    _mm512_storeu_pd(&out.bx[j], bx);
    _mm512_storeu_pd(&out.by[j], by);
    // Each kind is truncated to its low byte, and the eight bytes go to kind[j .. j+7] at once.
    // Lanes outside the row have clear fly and landed bits, so their bytes are 0, Nothing.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out.kind[j]), _mm512_maskz_cvtepi64_epi8(0xFF, kind));
}

[[gnu::target("avx512f,avx512dq,avx512vl")]] void DisplayRowAvx512(const DisplayLaneInputs& in,
                                                                    const DisplayRowSetUp& set, int i,
                                                                    RowPixels& out) {
    const double* const states = Sim.ParticleState[i];
    for (int j = 1; j <= kGridCells; j += 8) {
        // This masks off the last group's lanes past kGridCells. For a row of 300 cells, the last
        // j is 297, j + 7 = 304, and the mask is (1 << 4) − 1 = 0x0F for cells 297 to 300.
        const M8 valid = j + 7 <= kGridCells ? M8{0xFF} : static_cast<M8>((1u << (kGridCells - j + 1)) - 1);
        // All eight states are loaded even for a partial group; lanes beyond the row drop out only
        // through `valid`.
        const D8 state = _mm512_loadu_pd(states + j);
        const M8 fly = valid & _mm512_cmp_pd_mask(state, Set8(1), _CMP_GT_OQ);
        const M8 landed = valid & _mm512_cmp_pd_mask(state, Set8(1), _CMP_EQ_OQ);
        // With no lane to draw, eight Nothing bytes are written and the pixels are left as they
        // were.
        if ((fly | landed) == 0) {
            std::memset(&out.kind[j], 0, 8);
            continue;
        }
        DisplayGroup8(in, set, i, j, fly, landed, out);
    }
}

}  // namespace

void RowPixelsInLanes(const DisplayLaneInputs& in, int i, int width, RowPixels& out) {
    // The view axes and both mappings are worked out once per call and shared by every group of
    // the row.
    const DisplayRowSetUp set{AxesOf(in.view), XAxis(in.map), YAxis(in.map)};
    // Only a width of 8 takes the AVX-512 form; any other width takes the four-lane form.
    if (width == 8) {
        DisplayRowAvx512(in, set, i, out);
        return;
    }
    DisplayRowAvx2(in, set, i, out);
}
