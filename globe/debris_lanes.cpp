// The globe's debris step and the pixels of its points and marks, four cells at a time (AVX2) or eight (AVX-512), where the processor has them.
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
//     landed debris far enough out for the removal test, and marks that do
//     not come out as one pixel or two in a row or column.
#include "globe/debris_lanes.h"

#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <iterator>

namespace {

GlobeLanes gLanes = GlobeLanes::Fastest;

constexpr int kDensityBands = static_cast<int>(std::size(kAirDensity));

// The bands' densities, and none past the last.
struct DensityTable {
    float density[32];
};
constexpr DensityTable MakeDensityTable() {
    DensityTable t{};
    for (int k = 0; k < kDensityBands; ++k) t.density[k] = kAirDensity[k].density;
    return t;
}
constexpr DensityTable kDensities = MakeDensityTable();

// Below this squared distance (km²) landed debris lies well within the removal distance.
constexpr double kSurelyWithinRemoval = 2.4e9;
constexpr float kRemovalDistance = 50000;

// Adds the cells j + k of the lanes k set in `lanes`.
inline void AddLanes(RowCells& cells, int j, unsigned lanes) {
    for (; lanes != 0; lanes &= lanes - 1) cells.add(j + std::countr_zero(lanes));
}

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
// The lanes set in `bits` as a mask.
[[gnu::target("avx2")]] inline D4 Lanes4(unsigned bits) {
    const __m256i lane = _mm256_set_epi64x(8, 4, 2, 1);
    return _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(bits), lane), lane));
}

// round_even: the shift trick below 2^51, else nearbyint.
[[gnu::target("avx2")]] inline D4 RoundEven4(D4 v) {
    const D4 shift = Set4(6755399441055744.0);
    const D4 small = _mm256_cmp_pd(Abs4(v), Set4(2251799813685248.0), _CMP_LT_OQ);
    const D4 shifted = _mm256_sub_pd(_mm256_add_pd(v, shift), shift);
    const D4 rounded = _mm256_round_pd(v, _MM_FROUND_CUR_DIRECTION);
    return _mm256_blendv_pd(rounded, shifted, small);
}

// One axis of PixelMapping: origin + round_even(w), of ((w - from) or (from - w)) × extent / size.
struct AxisMapping {
    double origin, from, extent, size;
    int form;  // 0: world units are pixels; 1: w - from; 2: from - w
};
AxisMapping XAxis(const PixelMapping& m) {
    return {m.origin_x, m.window_x, m.extent_x, m.window_w, m.window ? 1 : 0};
}
AxisMapping YAxis(const PixelMapping& m) {
    return {m.origin_y, m.window_y, m.extent_y, m.window_h, !m.window ? 0 : m.y_up ? 2 : 1};
}
[[gnu::target("avx2")]] inline D4 Map4(const AxisMapping& a, D4 w) {
    if (a.form == 0) return _mm256_add_pd(Set4(a.origin), RoundEven4(w));
    const D4 offset = a.form == 1 ? _mm256_sub_pd(w, Set4(a.from)) : _mm256_sub_pd(Set4(a.from), w);
    const D4 scaled = _mm256_div_pd(_mm256_mul_pd(offset, Set4(a.extent)), Set4(a.size));
    return _mm256_add_pd(Set4(a.origin), RoundEven4(scaled));
}

// The density of the first band whose bound lies above the altitude: the
// number of bounds the altitude is not below (all of them for NaN).
[[gnu::target("avx2")]] inline F4 AirDensity4(D4 altitude) {
    __m256i band = _mm256_setzero_si256();
    for (const DensityBand& b : kAirDensity) {
        const D4 notBelow = _mm256_cmp_pd(altitude, Set4(b.below), _CMP_NLT_UQ);
        band = _mm256_sub_epi64(band, _mm256_castpd_si256(notBelow));
    }
    return _mm256_i64gather_ps(kDensities.density, band, 4);
}

// A velocity component after the drag: unchanged at rest, stopped by a
// decrement not below the speed, else slowed in proportion.
[[gnu::target("avx2")]] inline D4 Slowed4(D4 v, D4 drag, D4 speed, D4 stops, D4 atRest) {
    const D4 slower = _mm256_sub_pd(v, _mm256_div_pd(_mm256_mul_pd(v, drag), speed));
    return _mm256_blendv_pd(_mm256_blendv_pd(slower, _mm256_setzero_pd(), stops), v, atRest);
}

// TurnWithEarth.
[[gnu::target("avx2")]] inline D4 TurnedX4(D4 x, D4 y, D4 c, D4 s) {
    return _mm256_sub_pd(_mm256_mul_pd(x, c), _mm256_mul_pd(y, s));
}
[[gnu::target("avx2")]] inline D4 TurnedY4(D4 x, D4 y, D4 c, D4 s) {
    return _mm256_add_pd(_mm256_mul_pd(x, s), _mm256_mul_pd(y, c));
}

// The Earth's turn of the landed lanes of a group: their positions now and
// two steps back. Returns the lanes that lie far enough out for the removal test.
[[gnu::target("avx2")]] inline unsigned TurnLanded4(const FlightLaneInputs& in, D4 landedMask, D4 x, D4 y, D4 z,
                                                    D4& newX, D4& newY, D4& new2X, D4& new2Y) {
    if (in.turning) {
        const D4 c = Set4(in.cosTheta), sn = Set4(in.sinTheta);
        const D4 old2X = new2X, old2Y = new2Y;
        new2X = _mm256_blendv_pd(new2X, TurnedX4(old2X, old2Y, c, sn), landedMask);
        new2Y = _mm256_blendv_pd(new2Y, TurnedY4(old2X, old2Y, c, sn), landedMask);
        newX = _mm256_blendv_pd(newX, TurnedX4(x, y, c, sn), landedMask);
        newY = _mm256_blendv_pd(newY, TurnedY4(x, y, c, sn), landedMask);
    }
    const D4 squared = SumOfSquares4(newX, newY, z);
    const D4 near = _mm256_cmp_pd(squared, Set4(kSurelyWithinRemoval), _CMP_LT_OQ);
    return Bits4(_mm256_andnot_pd(near, landedMask));
}

// A group of four cells (i, j .. j + 3) with landed lanes and no flying ones.
[[gnu::target("avx2")]] unsigned TurnGroup4(const FlightLaneInputs& in, int i, int j) {
    SimulationState& s = Sim;
    double* const px = &s.ParticleX[i][j];
    double* const py = &s.ParticleY[i][j];
    double* const p2x = &s.ParticlePrev2X[i][j];
    double* const p2y = &s.ParticlePrev2Y[i][j];
    const D4 x = _mm256_loadu_pd(px), y = _mm256_loadu_pd(py), z = _mm256_loadu_pd(&s.ParticleZ[i][j]);
    D4 newX = x, newY = y;
    D4 new2X = _mm256_loadu_pd(p2x), new2Y = _mm256_loadu_pd(p2y);
    const D4 landedMask = _mm256_cmp_pd(_mm256_loadu_pd(&s.ParticleState[i][j]), Set4(1), _CMP_EQ_OQ);
    const unsigned far = TurnLanded4(in, landedMask, x, y, z, newX, newY, new2X, new2Y);
    _mm256_storeu_pd(px, newX);
    _mm256_storeu_pd(py, newY);
    _mm256_storeu_pd(p2x, new2X);
    _mm256_storeu_pd(p2y, new2Y);
    return far;
}

// A group of four cells (i, j .. j + 3) with flying lanes: their whole step,
// and the landed lanes' turn. Returns the landed lanes for the removal test.
[[gnu::target("avx2")]] unsigned FlyGroup4(const FlightLaneInputs& in, int i, int j) {
    SimulationState& s = Sim;
    double* const px = &s.ParticleX[i][j];
    double* const py = &s.ParticleY[i][j];
    double* const pz = &s.ParticleZ[i][j];
    double* const p2x = &s.ParticlePrev2X[i][j];
    double* const p2y = &s.ParticlePrev2Y[i][j];
    const D4 x = _mm256_loadu_pd(px), y = _mm256_loadu_pd(py), z = _mm256_loadu_pd(pz);
    D4 newX = x, newY = y, newZ = z;
    D4 new2X = _mm256_loadu_pd(p2x), new2Y = _mm256_loadu_pd(p2y);
    const D4 state = _mm256_loadu_pd(&s.ParticleState[i][j]);
    D4 newState = state;
    const D4 flyMask = _mm256_cmp_pd(state, Set4(1), _CMP_GT_OQ);
    const D4 landedMask = _mm256_cmp_pd(state, Set4(1), _CMP_EQ_OQ);

    {
        double* const pvx = &s.ParticleVX[i][j];
        double* const pvy = &s.ParticleVY[i][j];
        double* const pvz = &s.ParticleVZ[i][j];
        double* const p1x = &s.ParticlePrevX[i][j];
        double* const p1y = &s.ParticlePrevY[i][j];
        double* const p1z = &s.ParticlePrevZ[i][j];
        D4 vx = _mm256_loadu_pd(pvx), vy = _mm256_loadu_pd(pvy), vz = _mm256_loadu_pd(pvz);
        const D4 prevX = _mm256_loadu_pd(p1x), prevY = _mm256_loadu_pd(p1y), prevZ = _mm256_loadu_pd(p1z);
        // The distance and speed as they stand, then gravity.
        const F4 distF = Narrow4(_mm256_sqrt_pd(SumOfSquares4(x, y, z)));
        const F4 speedF = Narrow4(_mm256_sqrt_pd(SumOfSquares4(vx, vy, vz)));
        const D4 dist = Widen4(distF);
        const F4 accF = Narrow4(_mm256_div_pd(_mm256_div_pd(Set4(in.gm), _mm256_mul_pd(dist, dist)), Set4(1e9)));
        const D4 pull = Widen4(_mm_div_ps(accF, distF));
        vx = _mm256_sub_pd(vx, _mm256_mul_pd(x, pull));
        vy = _mm256_sub_pd(vy, _mm256_mul_pd(y, pull));
        vz = _mm256_sub_pd(vz, _mm256_mul_pd(z, pull));
        if (in.drag) {
            const F4 density = AirDensity4(_mm256_sub_pd(dist, Set4(in.centralRadius)));
            const D4 size = _mm256_loadu_pd(&s.ParticleSize[i][j]);
            const D4 sizeSquared = _mm256_mul_pd(size, size);
            const F4 crossSection = Narrow4(_mm256_mul_pd(sizeSquared, Set4(3.141592654)));
            const F4 mass = Narrow4(_mm256_mul_pd(_mm256_mul_pd(sizeSquared, size), Set4(4188.79)));
            const F4 speedMs = _mm_mul_ps(speedF, _mm_set1_ps(1000.0f));
            const F4 force = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(density, _mm_set1_ps(0.5f)), _mm_mul_ps(speedMs, speedMs)),
                                        crossSection);
            F4 deltaV = _mm_div_ps(_mm_div_ps(force, mass), _mm_set1_ps(1000.0f));
            deltaV = _mm_blendv_ps(deltaV, _mm_set1_ps(HUGE_VALF), _mm_cmpeq_ps(mass, _mm_setzero_ps()));
            const D4 atRest = WidenMask4(_mm_cmpeq_ps(speedF, _mm_setzero_ps()));
            const D4 stops = WidenMask4(_mm_cmpge_ps(deltaV, speedF));
            const D4 drag = Widen4(deltaV), speed = Widen4(speedF);
            vx = Slowed4(vx, drag, speed, stops, atRest);
            vy = Slowed4(vy, drag, speed, stops, atRest);
            vz = Slowed4(vz, drag, speed, stops, atRest);
        }
        const D4 movedX = _mm256_add_pd(x, vx), movedY = _mm256_add_pd(y, vy), movedZ = _mm256_add_pd(z, vz);
        _mm256_storeu_pd(pvx, _mm256_blendv_pd(_mm256_loadu_pd(pvx), vx, flyMask));
        _mm256_storeu_pd(pvy, _mm256_blendv_pd(_mm256_loadu_pd(pvy), vy, flyMask));
        _mm256_storeu_pd(pvz, _mm256_blendv_pd(_mm256_loadu_pd(pvz), vz, flyMask));
        new2X = _mm256_blendv_pd(new2X, prevX, flyMask);
        new2Y = _mm256_blendv_pd(new2Y, prevY, flyMask);
        double* const p2z = &s.ParticlePrev2Z[i][j];
        _mm256_storeu_pd(p2z, _mm256_blendv_pd(_mm256_loadu_pd(p2z), prevZ, flyMask));
        _mm256_storeu_pd(p1x, _mm256_blendv_pd(prevX, x, flyMask));
        _mm256_storeu_pd(p1y, _mm256_blendv_pd(prevY, y, flyMask));
        _mm256_storeu_pd(p1z, _mm256_blendv_pd(prevZ, z, flyMask));
        newX = _mm256_blendv_pd(newX, movedX, flyMask);
        newY = _mm256_blendv_pd(newY, movedY, flyMask);
        newZ = _mm256_blendv_pd(newZ, movedZ, flyMask);
        // Landing, then removal far out.
        const F4 newDist = Narrow4(_mm256_sqrt_pd(SumOfSquares4(movedX, movedY, movedZ)));
        if (in.landing) {
            const D4 lands = WidenMask4(_mm_cmple_ps(newDist, _mm_set1_ps(in.landingDistance)));
            newState = _mm256_blendv_pd(newState, Set4(1), _mm256_and_pd(flyMask, lands));
        }
        if (in.removal) {
            const D4 leaves = WidenMask4(_mm_cmpgt_ps(newDist, _mm_set1_ps(kRemovalDistance)));
            newState = _mm256_blendv_pd(newState, _mm256_setzero_pd(), _mm256_and_pd(flyMask, leaves));
        }
        _mm256_storeu_pd(pz, newZ);
        _mm256_storeu_pd(&s.ParticleState[i][j], newState);
    }

    const unsigned far = TurnLanded4(in, landedMask, x, y, z, newX, newY, new2X, new2Y);
    _mm256_storeu_pd(px, newX);
    _mm256_storeu_pd(py, newY);
    _mm256_storeu_pd(p2x, new2X);
    _mm256_storeu_pd(p2y, new2Y);
    return far;
}

// The groups are sorted first, so that the loops over them branch on nothing
// the cells hold and the steps of neighbouring groups overlap.
[[gnu::target("avx2")]] void FlyRowAvx2(const FlightLaneInputs& in, int i, RowCells& plain, RowCells& farLanded) {
    const double* const states = Sim.ParticleState[i];
    int flying[kGridCells / 4], landedOnly[kGridCells / 4];
    int flyingCount = 0, landedCount = 0;
    for (int j = 1; j <= kGridCells; j += 4) {
        const D4 state = _mm256_loadu_pd(states + j);
        const unsigned fly = Bits4(_mm256_cmp_pd(state, Set4(1), _CMP_GT_OQ));
        const unsigned landed = Bits4(_mm256_cmp_pd(state, Set4(1), _CMP_EQ_OQ));
        const unsigned above0 = Bits4(_mm256_cmp_pd(state, _mm256_setzero_pd(), _CMP_GT_OQ));
        AddLanes(plain, j, above0 & ~fly & ~landed);
        flying[flyingCount] = j;
        landedOnly[landedCount] = j;
        flyingCount += fly != 0;
        landedCount += fly == 0 && landed != 0;
    }
    for (int k = 0; k < flyingCount; ++k) AddLanes(farLanded, flying[k], FlyGroup4(in, i, flying[k]));
    for (int k = 0; k < landedCount; ++k) AddLanes(farLanded, landedOnly[k], TurnGroup4(in, i, landedOnly[k]));
}

// Which of the cell's coordinates a view takes, and how: u from `across`
// (negated where the view looks back along an axis), v from `up`; `depth`
// the coordinate whose sign says which side faces the viewer.
struct ViewAxes {
    int across, up, depth;  // 0 x, 1 y, 2 z
    bool negateU;
    bool facingAtLeastZero;  // facing: depth >= 0, else depth <= 0
};
ViewAxes AxesOf(GlobeViewName view) {
    switch (view) {
        case GlobeViewName::Top: return {0, 1, 2, false, true};
        case GlobeViewName::Bottom: return {0, 1, 2, true, false};
        case GlobeViewName::Back: return {1, 2, 0, false, true};
        case GlobeViewName::Front: return {1, 2, 0, true, false};
        case GlobeViewName::LeftSide: return {0, 2, 1, false, false};
        case GlobeViewName::RightSide: return {0, 2, 1, true, true};
    }
    return {0, 1, 2, false, true};
}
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
    if (a.facingAtLeastZero) return _mm256_cmp_pd(depth, _mm256_setzero_pd(), _CMP_GE_OQ);
    return _mm256_cmp_pd(depth, _mm256_setzero_pd(), _CMP_LE_OQ);
}
[[gnu::target("avx2")]] inline D4 ViewU4(const ViewAxes& a, D4 across) { return a.negateU ? Negate4(across) : across; }
// A view coordinate taken to single precision and back, as the marks take them.
[[gnu::target("avx2")]] inline D4 AsFloat4(D4 v) { return Widen4(Narrow4(v)); }

// A kind for each lane, as four bytes.
[[gnu::target("avx2")]] inline void StoreKinds4(D4 kinds, CellDrawing* to) {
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
    const ViewAxes& a = set.axes;
    const D4 across = _mm256_loadu_pd(&Coordinate(a.across)[i][j]);
    const D4 up = _mm256_loadu_pd(&Coordinate(a.up)[i][j]);
    const D4 depth = _mm256_loadu_pd(&Coordinate(a.depth)[i][j]);
    const D4 facing = Facing4(a, depth);
    const D4 u = ViewU4(a, across);
    // A mark's landing point is taken to single precision.
    const F4 x2 = Narrow4(u), y2 = Narrow4(up);
    D4 landU = u, landV = up;
    if (in.marks) {
        landU = in.points ? _mm256_blendv_pd(Widen4(x2), u, fly) : Widen4(x2);
        landV = in.points ? _mm256_blendv_pd(Widen4(y2), up, fly) : Widen4(y2);
    }
    const D4 bx = Map4(set.mapX, landU), by = Map4(set.mapY, landV);
    D4 ax = bx, ay = by;
    D4 kind = Kind4(CellDrawing::Nothing);
    if (in.points) {
        // Above the surface, and facing the viewer or outside the Earth's disc.
        const D4 x = _mm256_loadu_pd(&Sim.ParticleX[i][j]);
        const D4 y = _mm256_loadu_pd(&Sim.ParticleY[i][j]);
        const D4 z = _mm256_loadu_pd(&Sim.ParticleZ[i][j]);
        const F4 d = Narrow4(_mm256_sqrt_pd(SumOfSquares4(x, y, z)));
        const D4 above = WidenMask4(_mm_cmpgt_ps(d, _mm_set1_ps(static_cast<float>(in.centralRadius))));
        const D4 onDisc = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(across, across), _mm256_mul_pd(up, up)));
        const D4 outside = _mm256_cmp_pd(onDisc, Set4(in.centralRadius), _CMP_GE_OQ);
        const D4 shown = _mm256_and_pd(above, _mm256_or_pd(facing, outside));
        kind = _mm256_blendv_pd(kind, _mm256_blendv_pd(kind, Kind4(CellDrawing::Point), shown), fly);
    } else {
        kind = _mm256_blendv_pd(kind, Kind4(CellDrawing::Plain), fly);
    }
    const D4 shownMark = _mm256_and_pd(landed, facing);
    if (in.marks) {
        // The mark's start, the share ParticleSize / 250 of the way back to
        // where the particle was two steps before.
        const F4 shareF = Narrow4(_mm256_div_pd(_mm256_loadu_pd(&Sim.ParticleSize[i][j]), Set4(250)));
        const D4 share = Widen4(shareF);
        const D4 back = _mm256_loadu_pd(&Prev2Coordinate(a.across)[i][j]);
        const D4 backUp = _mm256_loadu_pd(&Prev2Coordinate(a.up)[i][j]);
        const D4 startAcross = _mm256_add_pd(across, _mm256_mul_pd(_mm256_sub_pd(back, across), share));
        const D4 startUp = _mm256_add_pd(up, _mm256_mul_pd(_mm256_sub_pd(backUp, up), share));
        const F4 x1 = Narrow4(ViewU4(a, startAcross)), y1 = Narrow4(startUp);
        const D4 mx1 = Map4(set.mapX, Widen4(x1));
        const D4 my1 = Map4(set.mapY, Widen4(y1));
        // Pixels near the screen, ends on one pixel or two neighbouring ones.
        const D4 nearLimit = Set4(1e6);
        D4 ok = _mm256_and_pd(_mm256_cmp_pd(Abs4(mx1), nearLimit, _CMP_LE_OQ),
                              _mm256_cmp_pd(Abs4(my1), nearLimit, _CMP_LE_OQ));
        ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(Abs4(bx), nearLimit, _CMP_LE_OQ),
                                             _mm256_cmp_pd(Abs4(by), nearLimit, _CMP_LE_OQ)));
        const D4 acrossPixels = Abs4(_mm256_sub_pd(bx, mx1)), downPixels = Abs4(_mm256_sub_pd(by, my1));
        ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(acrossPixels, Set4(1), _CMP_LE_OQ),
                                             _mm256_cmp_pd(downPixels, Set4(1), _CMP_LE_OQ)));
        const D4 sameColumn = _mm256_cmp_pd(acrossPixels, _mm256_setzero_pd(), _CMP_EQ_OQ);
        const D4 sameRow = _mm256_cmp_pd(downPixels, _mm256_setzero_pd(), _CMP_EQ_OQ);
        D4 twoKind = Kind4(CellDrawing::MarkPixels);
        if (in.craters) {
            // The largest crater radius under half a pixel; a radius that is no number fails.
            const F4 r = shareF;
            const F4 sign = _mm_set1_ps(-0.0f);
            const F4 finite = _mm_cmplt_ps(_mm_andnot_ps(sign, r), _mm_set1_ps(HUGE_VALF));
            F4 largest = _mm_andnot_ps(sign, _mm_mul_ps(_mm_set1_ps(2), r));
            largest = _mm_max_ps(largest, _mm_andnot_ps(sign, _mm_mul_ps(_mm_set1_ps(3), r)));
            largest = _mm_max_ps(largest, _mm_andnot_ps(sign, _mm_mul_ps(_mm_set1_ps(3.3f), r)));
            largest = _mm_max_ps(largest, _mm_andnot_ps(sign, _mm_mul_ps(_mm_set1_ps(2.5f), r)));
            largest = _mm_max_ps(largest, _mm_andnot_ps(sign, _mm_mul_ps(_mm_set1_ps(1.8f), r)));
            const D4 small = _mm256_cmp_pd(_mm256_mul_pd(Widen4(largest), Set4(in.scale)), Set4(0.5), _CMP_LT_OQ);
            ok = _mm256_and_pd(ok, _mm256_and_pd(WidenMask4(finite), small));
            // Ends on a diagonal: craters may fall on the other corners.
            twoKind = _mm256_blendv_pd(Kind4(CellDrawing::MarkDiagonal), twoKind, _mm256_or_pd(sameColumn, sameRow));
            _mm_storeu_ps(&out.x1[j], x1);
            _mm_storeu_ps(&out.x2[j], x2);
            _mm_storeu_ps(&out.y1[j], y1);
            _mm_storeu_ps(&out.y2[j], y2);
        }
        const D4 pixelsKind =
            _mm256_blendv_pd(twoKind, Kind4(CellDrawing::MarkPixel), _mm256_and_pd(sameColumn, sameRow));
        kind = _mm256_blendv_pd(kind, _mm256_blendv_pd(Kind4(CellDrawing::Plain), pixelsKind, ok), shownMark);
        ax = _mm256_blendv_pd(ax, mx1, landed);
        ay = _mm256_blendv_pd(ay, my1, landed);
    } else {
        kind = _mm256_blendv_pd(kind, Kind4(CellDrawing::Plain), shownMark);
    }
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
        const D4 fly = _mm256_cmp_pd(state, Set4(1), _CMP_GT_OQ);
        const D4 landed = _mm256_cmp_pd(state, Set4(1), _CMP_EQ_OQ);
        if (_mm256_testz_pd(_mm256_or_pd(fly, landed), _mm256_or_pd(fly, landed))) {
            std::memset(&out.kind[j], 0, 4);
            continue;
        }
        DisplayGroup4(in, set, i, j, fly, landed, out);
    }
}

// ---------------------------------------------------------------------------
// Eight lanes (AVX-512 F, DQ and VL): the debris step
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
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline F8 AirDensity8(D8 altitude) {
    __m512i band = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi64(1);
    for (const DensityBand& b : kAirDensity) {
        const M8 notBelow = _mm512_cmp_pd_mask(altitude, Set8(b.below), _CMP_NLT_UQ);
        band = _mm512_mask_add_epi64(band, notBelow, band, one);
    }
    return _mm512_mask_i64gather_ps(_mm256_setzero_ps(), 0xFF, band, kDensities.density, 4);
}
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 Slowed8(D8 v, D8 drag, D8 speed, M8 stops, M8 atRest) {
    const D8 slower = _mm512_sub_pd(v, _mm512_div_pd(_mm512_mul_pd(v, drag), speed));
    return _mm512_mask_blend_pd(atRest, _mm512_mask_blend_pd(stops, slower, _mm512_setzero_pd()), v);
}
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 TurnedX8(D8 x, D8 y, const FlightLaneInputs& in) {
    return _mm512_sub_pd(_mm512_mul_pd(x, Set8(in.cosTheta)), _mm512_mul_pd(y, Set8(in.sinTheta)));
}
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 TurnedY8(D8 x, D8 y, const FlightLaneInputs& in) {
    return _mm512_add_pd(_mm512_mul_pd(x, Set8(in.sinTheta)), _mm512_mul_pd(y, Set8(in.cosTheta)));
}

// The Earth's turn of the landed lanes of eight cells (i, j ..), stored, and
// the lanes that lie far enough out for the removal test.
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline M8 TurnLanded8(const FlightLaneInputs& in, int i, int j,
                                                                    M8 landed) {
    SimulationState& s = Sim;
    double* const px = &s.ParticleX[i][j];
    double* const py = &s.ParticleY[i][j];
    D8 x = _mm512_loadu_pd(px), y = _mm512_loadu_pd(py);
    if (in.turning) {
        double* const p2x = &s.ParticlePrev2X[i][j];
        double* const p2y = &s.ParticlePrev2Y[i][j];
        const D8 x2 = _mm512_loadu_pd(p2x), y2 = _mm512_loadu_pd(p2y);
        _mm512_mask_storeu_pd(p2x, landed, TurnedX8(x2, y2, in));
        _mm512_mask_storeu_pd(p2y, landed, TurnedY8(x2, y2, in));
        const D8 turnedX = TurnedX8(x, y, in), turnedY = TurnedY8(x, y, in);
        x = turnedX;
        y = turnedY;
        _mm512_mask_storeu_pd(px, landed, x);
        _mm512_mask_storeu_pd(py, landed, y);
    }
    const D8 squared = SumOfSquares8(x, y, _mm512_loadu_pd(&s.ParticleZ[i][j]));
    return landed & ~_mm512_cmp_pd_mask(squared, Set8(kSurelyWithinRemoval), _CMP_LT_OQ);
}

// The whole step of the flying lanes `fly` of eight cells (i, j ..).
[[gnu::target("avx512f,avx512dq,avx512vl")]] void FlyLanes8(const FlightLaneInputs& in, int i, int j, M8 fly) {
    SimulationState& s = Sim;
    double* const px = &s.ParticleX[i][j];
    double* const py = &s.ParticleY[i][j];
    double* const pz = &s.ParticleZ[i][j];
    double* const pvx = &s.ParticleVX[i][j];
    double* const pvy = &s.ParticleVY[i][j];
    double* const pvz = &s.ParticleVZ[i][j];
    const D8 x = _mm512_loadu_pd(px), y = _mm512_loadu_pd(py), z = _mm512_loadu_pd(pz);
    D8 vx = _mm512_loadu_pd(pvx), vy = _mm512_loadu_pd(pvy), vz = _mm512_loadu_pd(pvz);
    // The distance and speed as they stand, then gravity.
    const F8 distF = Narrow8(Sqrt8(SumOfSquares8(x, y, z)));
    const F8 speedF = Narrow8(Sqrt8(SumOfSquares8(vx, vy, vz)));
    const D8 dist = Widen8(distF);
    const F8 accF = Narrow8(_mm512_div_pd(_mm512_div_pd(Set8(in.gm), _mm512_mul_pd(dist, dist)), Set8(1e9)));
    const D8 pull = Widen8(_mm256_div_ps(accF, distF));
    vx = _mm512_sub_pd(vx, _mm512_mul_pd(x, pull));
    vy = _mm512_sub_pd(vy, _mm512_mul_pd(y, pull));
    vz = _mm512_sub_pd(vz, _mm512_mul_pd(z, pull));
    if (in.drag) {
        const F8 density = AirDensity8(_mm512_sub_pd(dist, Set8(in.centralRadius)));
        const D8 size = _mm512_loadu_pd(&s.ParticleSize[i][j]);
        const D8 sizeSquared = _mm512_mul_pd(size, size);
        const F8 crossSection = Narrow8(_mm512_mul_pd(sizeSquared, Set8(3.141592654)));
        const F8 mass = Narrow8(_mm512_mul_pd(_mm512_mul_pd(sizeSquared, size), Set8(4188.79)));
        const F8 speedMs = _mm256_mul_ps(speedF, Set8f(1000.0f));
        const F8 force = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(density, Set8f(0.5f)), _mm256_mul_ps(speedMs, speedMs)),
                                       crossSection);
        F8 deltaV = _mm256_div_ps(_mm256_div_ps(force, mass), Set8f(1000.0f));
        deltaV = _mm256_mask_blend_ps(_mm256_cmp_ps_mask(mass, _mm256_setzero_ps(), _CMP_EQ_OQ), deltaV,
                                      Set8f(HUGE_VALF));
        const M8 atRest = _mm256_cmp_ps_mask(speedF, _mm256_setzero_ps(), _CMP_EQ_OQ);
        const M8 stops = _mm256_cmp_ps_mask(deltaV, speedF, _CMP_GE_OQ);
        const D8 drag = Widen8(deltaV), speed = Widen8(speedF);
        vx = Slowed8(vx, drag, speed, stops, atRest);
        vy = Slowed8(vy, drag, speed, stops, atRest);
        vz = Slowed8(vz, drag, speed, stops, atRest);
    }
    // The history of positions, then the move.
    for (const auto& [prev, prev2, now] : {std::tuple{&s.ParticlePrevX, &s.ParticlePrev2X, x},
                                           std::tuple{&s.ParticlePrevY, &s.ParticlePrev2Y, y},
                                           std::tuple{&s.ParticlePrevZ, &s.ParticlePrev2Z, z}}) {
        double* const p1 = &(*prev)[i][j];
        _mm512_mask_storeu_pd(&(*prev2)[i][j], fly, _mm512_loadu_pd(p1));
        _mm512_mask_storeu_pd(p1, fly, now);
    }
    const D8 movedX = _mm512_add_pd(x, vx), movedY = _mm512_add_pd(y, vy), movedZ = _mm512_add_pd(z, vz);
    _mm512_mask_storeu_pd(pvx, fly, vx);
    _mm512_mask_storeu_pd(pvy, fly, vy);
    _mm512_mask_storeu_pd(pvz, fly, vz);
    _mm512_mask_storeu_pd(px, fly, movedX);
    _mm512_mask_storeu_pd(py, fly, movedY);
    _mm512_mask_storeu_pd(pz, fly, movedZ);
    // Landing, then removal far out.
    const F8 newDist = Narrow8(Sqrt8(SumOfSquares8(movedX, movedY, movedZ)));
    const M8 lands = in.landing ? fly & _mm256_cmp_ps_mask(newDist, Set8f(in.landingDistance), _CMP_LE_OQ) : 0;
    const M8 leaves = in.removal ? fly & _mm256_cmp_ps_mask(newDist, Set8f(kRemovalDistance), _CMP_GT_OQ) : 0;
    double* const state = &s.ParticleState[i][j];
    _mm512_mask_storeu_pd(state, lands & ~leaves, Set8(1));
    _mm512_mask_storeu_pd(state, leaves, _mm512_setzero_pd());
}

[[gnu::target("avx512f,avx512dq,avx512vl")]] void FlyRowAvx512(const FlightLaneInputs& in, int i, RowCells& plain,
                                                                RowCells& farLanded) {
    const double* const states = Sim.ParticleState[i];
    int flying[kLaneCells / 8];
    M8 flyingLanes[kLaneCells / 8];
    int flyingCount = 0;
    for (int j = 1; j <= kGridCells; j += 8) {
        const M8 valid = j + 7 <= kGridCells ? M8{0xFF} : static_cast<M8>((1u << (kGridCells - j + 1)) - 1);
        const D8 state = _mm512_loadu_pd(states + j);
        const M8 fly = valid & _mm512_cmp_pd_mask(state, Set8(1), _CMP_GT_OQ);
        const M8 landed = valid & _mm512_cmp_pd_mask(state, Set8(1), _CMP_EQ_OQ);
        const M8 above0 = valid & _mm512_cmp_pd_mask(state, _mm512_setzero_pd(), _CMP_GT_OQ);
        AddLanes(plain, j, above0 & ~fly & ~landed);
        // The landed lanes first: their cells are not the flying ones'.
        if (landed != 0) AddLanes(farLanded, j, TurnLanded8(in, i, j, landed));
        flying[flyingCount] = j;
        flyingLanes[flyingCount] = fly;
        flyingCount += fly != 0;
    }
    for (int k = 0; k < flyingCount; ++k) FlyLanes8(in, i, flying[k], flyingLanes[k]);
}

// ---------------------------------------------------------------------------
// Eight lanes (AVX-512 F, DQ and VL): the display row
// ---------------------------------------------------------------------------

[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 Abs8(D8 v) { return _mm512_andnot_pd(Set8(-0.0), v); }
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 RoundEven8(D8 v) {
    const D8 shift = Set8(6755399441055744.0);
    const M8 small = _mm512_cmp_pd_mask(Abs8(v), Set8(2251799813685248.0), _CMP_LT_OQ);
    const D8 shifted = _mm512_sub_pd(_mm512_add_pd(v, shift), shift);
    const D8 rounded = _mm512_maskz_roundscale_pd(0xFF, v, _MM_FROUND_CUR_DIRECTION);
    return _mm512_mask_blend_pd(small, rounded, shifted);
}
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 Map8(const AxisMapping& a, D8 w) {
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
    return a.negateU ? _mm512_xor_pd(across, Set8(-0.0)) : across;
}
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
        kind = _mm512_mask_blend_epi64(fly & above & (facing | outside), kind, Kind8(CellDrawing::Point));
    } else {
        kind = _mm512_mask_blend_epi64(fly, kind, Kind8(CellDrawing::Plain));
    }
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
            const M8 finite = _mm256_cmp_ps_mask(_mm256_andnot_ps(sign, r), Set8f(HUGE_VALF), _CMP_LT_OQ);
            F8 largest = _mm256_andnot_ps(sign, _mm256_mul_ps(Set8f(2), r));
            largest = _mm256_max_ps(largest, _mm256_andnot_ps(sign, _mm256_mul_ps(Set8f(3), r)));
            largest = _mm256_max_ps(largest, _mm256_andnot_ps(sign, _mm256_mul_ps(Set8f(3.3f), r)));
            largest = _mm256_max_ps(largest, _mm256_andnot_ps(sign, _mm256_mul_ps(Set8f(2.5f), r)));
            largest = _mm256_max_ps(largest, _mm256_andnot_ps(sign, _mm256_mul_ps(Set8f(1.8f), r)));
            ok &= finite & _mm512_cmp_pd_mask(_mm512_mul_pd(Widen8(largest), Set8(in.scale)), Set8(0.5), _CMP_LT_OQ);
            // Ends on a diagonal: craters may fall on the other corners.
            twoKind = _mm512_mask_blend_epi64(sameColumn | sameRow, Kind8(CellDrawing::MarkDiagonal), twoKind);
            _mm256_storeu_ps(&out.x1[j], x1);
            _mm256_storeu_ps(&out.x2[j], x2);
            _mm256_storeu_ps(&out.y1[j], y1);
            _mm256_storeu_ps(&out.y2[j], y2);
        }
        const __m512i pixelsKind = _mm512_mask_blend_epi64(sameColumn & sameRow, twoKind, Kind8(CellDrawing::MarkPixel));
        kind = _mm512_mask_blend_epi64(shownMark, kind,
                                       _mm512_mask_blend_epi64(ok, Kind8(CellDrawing::Plain), pixelsKind));
        ax = _mm512_mask_blend_pd(landed, ax, mx1);
        ay = _mm512_mask_blend_pd(landed, ay, my1);
    } else {
        kind = _mm512_mask_blend_epi64(shownMark, kind, Kind8(CellDrawing::Plain));
    }
    _mm512_storeu_pd(&out.ax[j], ax);
    _mm512_storeu_pd(&out.ay[j], ay);
    _mm512_storeu_pd(&out.bx[j], bx);
    _mm512_storeu_pd(&out.by[j], by);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out.kind[j]), _mm512_maskz_cvtepi64_epi8(0xFF, kind));
}

[[gnu::target("avx512f,avx512dq,avx512vl")]] void DisplayRowAvx512(const DisplayLaneInputs& in,
                                                                    const DisplayRowSetUp& set, int i,
                                                                    RowPixels& out) {
    const double* const states = Sim.ParticleState[i];
    for (int j = 1; j <= kGridCells; j += 8) {
        const M8 valid = j + 7 <= kGridCells ? M8{0xFF} : static_cast<M8>((1u << (kGridCells - j + 1)) - 1);
        const D8 state = _mm512_loadu_pd(states + j);
        const M8 fly = valid & _mm512_cmp_pd_mask(state, Set8(1), _CMP_GT_OQ);
        const M8 landed = valid & _mm512_cmp_pd_mask(state, Set8(1), _CMP_EQ_OQ);
        if ((fly | landed) == 0) {
            std::memset(&out.kind[j], 0, 8);
            continue;
        }
        DisplayGroup8(in, set, i, j, fly, landed, out);
    }
}

}  // namespace

void SetGlobeLanes(GlobeLanes lanes) { gLanes = lanes; }

int GlobeLaneWidth() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                               __builtin_cpu_supports("avx512vl");
    if (gLanes == GlobeLanes::Plain || !avx2) return 0;
    return gLanes == GlobeLanes::Fastest && avx512 ? 8 : 4;
}

void FlyRowInLanes(const FlightLaneInputs& in, int i, int width, RowCells& plain, RowCells& farLanded) {
    plain.count = 0;
    farLanded.count = 0;
    if (width == 8) {
        FlyRowAvx512(in, i, plain, farLanded);
        return;
    }
    FlyRowAvx2(in, i, plain, farLanded);
}

void RowPixelsInLanes(const DisplayLaneInputs& in, int i, int width, RowPixels& out) {
    const DisplayRowSetUp set{AxesOf(in.view), XAxis(in.map), YAxis(in.map)};
    if (width == 8) {
        DisplayRowAvx512(in, set, i, out);
        return;
    }
    DisplayRowAvx2(in, set, i, out);
}
