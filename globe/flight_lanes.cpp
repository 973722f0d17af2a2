// The globe's debris step four cells at a time (AVX2) or eight (AVX-512), where the processor has them: flying debris whole, landed debris turned with the Earth.
#include <bit>
#include <cmath>
#include <iterator>
#include <tuple>

#include "globe/debris_lanes.h"
#include "globe/lane_ops.h"

namespace {

// Chooses which lane code runs. SetGlobeLanes sets it, and GlobeLaneWidth weighs it against what
// the processor supports.
GlobeLanes gLanes = GlobeLanes::Fastest;

// The number of density bands. It is also the gather index a lane gets when its altitude is not
// below any bound, or is NaN.
constexpr int kDensityBands = static_cast<int>(std::size(kAirDensity));

// The bands' densities, and none past the last.
struct DensityTable {
    // Value-initialised, so every entry from kDensityBands up is zero: a lane past the last bound
    // reads no density. This needs fewer than 32 bands, or the index one past the last would fall
    // outside the array.
    float density[32];
};
// Built at compile time so the gathers can read a flat float array, four bytes apart, by band
// index.
constexpr DensityTable MakeDensityTable() {
    DensityTable t{};
    for (int k = 0; k < kDensityBands; ++k) t.density[k] = kAirDensity[k].density;
    return t;
}
constexpr DensityTable kDensities = MakeDensityTable();

// Below this squared distance (km²) landed debris lies well within the removal distance.
constexpr double kSurelyWithinRemoval = 2.4e9;
// The square root of kSurelyWithinRemoval is about 48,990 km, under this 50,000 km. Landed lanes
// below that squared distance can skip the removal test, and the gap leaves room for float
// rounding.
constexpr float kRemovalDistance = 50000;

// Adds the cells j + k of the lanes k set in `lanes`.
inline void AddLanes(RowCells& cells, int j, unsigned lanes) {
    // `lanes &= lanes - 1` clears the lowest set bit, and countr_zero gives its index. For
    // example, lanes 0b1010 with j = 5 adds cells 6 and 8, in that order; zero adds nothing.
    for (; lanes != 0; lanes &= lanes - 1) cells.add(j + std::countr_zero(lanes));
}

// ---------------------------------------------------------------------------
// Four lanes
// ---------------------------------------------------------------------------

// The density of the first band whose bound lies above the altitude: the
// number of bounds the altitude is not below (all of them for NaN).
[[gnu::target("avx2")]] inline F4 AirDensity4(D4 altitude) {
    // Counts the bounds per lane without branching. A true compare is all ones, which is -1 as a
    // 64-bit integer, so subtracting it adds one. With rising bounds 10, 20, 30, an altitude of 15
    // counts 1 and reads band 1, whose bound 20 is the first above it.
    __m256i band = _mm256_setzero_si256();
    for (const DensityBand& b : kAirDensity) {
        // The unordered not-less-than is true for NaN, so a NaN altitude passes every bound and
        // reads a zero density.
        const D4 notBelow = _mm256_cmp_pd(altitude, Set4(b.below), _CMP_NLT_UQ);
        band = _mm256_sub_epi64(band, _mm256_castpd_si256(notBelow));
    }
    return _mm256_i64gather_ps(kDensities.density, band, 4);
}

// A velocity component after the drag: unchanged at rest, stopped by a
// decrement not below the speed, else slowed in proportion.
[[gnu::target("avx2")]] inline D4 Slowed4(D4 v, D4 drag, D4 speed, D4 stops, D4 atRest) {
    // Scales v by (1 - drag / speed), so all three components shrink by the same factor and the
    // direction is kept.
    const D4 slower = _mm256_sub_pd(v, _mm256_div_pd(_mm256_mul_pd(v, drag), speed));
    // At rest wins over stopping. This keeps v and hides the division by a zero speed, which would
    // otherwise give NaN.
    return _mm256_blendv_pd(_mm256_blendv_pd(slower, _mm256_setzero_pd(), stops), v, atRest);
}

// ApplyAirDrag on the lanes' velocities, from the distance and the speed
// taken before the step's gravity, with the sizes at `sizes`.
[[gnu::target("avx2")]] inline void Drag4(const FlightLaneInputs& in, const double* sizes, D4 dist, F4 speedF, D4& vx,
                                          D4& vy, D4& vz) {
    // The altitude is the distance less the central radius, taken in double and looked up in the
    // float table.
    const F4 density = AirDensity4(_mm256_sub_pd(dist, Set4(in.centralRadius)));
    const D4 size = _mm256_loadu_pd(sizes);
    const D4 sizeSquared = _mm256_mul_pd(size, size);
    const F4 crossSection = Narrow4(_mm256_mul_pd(sizeSquared, Set4(3.141592654)));
    const F4 mass = Narrow4(_mm256_mul_pd(_mm256_mul_pd(sizeSquared, size), Set4(4188.79)));
    // The speed is multiplied by 1000 here, and deltaV is divided by 1000 below, so the velocities
    // stay in their own units. The force is 0.5 × density × speed² × cross-section.
    const F4 speedMs = _mm_mul_ps(speedF, _mm_set1_ps(1000.0f));
    const F4 force =
        _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(density, _mm_set1_ps(0.5f)), _mm_mul_ps(speedMs, speedMs)), crossSection);
    F4 deltaV = _mm_div_ps(_mm_div_ps(force, mass), _mm_set1_ps(1000.0f));
    // A zero size gives 0/0, which is NaN. NaN would fail the stop test and spread NaN into v, so
    // it becomes infinity instead, and the lane stops unless it is at rest.
    deltaV = _mm_blendv_ps(deltaV, _mm_set1_ps(HUGE_VALF), _mm_cmpeq_ps(mass, _mm_setzero_ps()));
    const D4 atRest = WidenMask4(_mm_cmpeq_ps(speedF, _mm_setzero_ps()));
    // The ordered compare is false for NaN, so a NaN deltaV slows rather than stops.
    const D4 stops = WidenMask4(_mm_cmpge_ps(deltaV, speedF));
    const D4 drag = Widen4(deltaV), speed = Widen4(speedF);
    vx = Slowed4(vx, drag, speed, stops, atRest);
    vy = Slowed4(vy, drag, speed, stops, atRest);
    vz = Slowed4(vz, drag, speed, stops, atRest);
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
    // With no turning, the positions stay as they are but still get the far test.
    if (in.turning) {
        const D4 c = Set4(in.cosTheta), sn = Set4(in.sinTheta);
        // The unturned copies are needed because new2X is overwritten before TurnedY4 reads the
        // old x.
        const D4 old2X = new2X, old2Y = new2Y;
        new2X = _mm256_blendv_pd(new2X, TurnedX4(old2X, old2Y, c, sn), landedMask);
        new2Y = _mm256_blendv_pd(new2Y, TurnedY4(old2X, old2Y, c, sn), landedMask);
        // This starts from the loaded x and y. For landed lanes these equal newX and newY, since
        // flyMask (state > 1) and landedMask (state == 1) never share a lane.
        newX = _mm256_blendv_pd(newX, TurnedX4(x, y, c, sn), landedMask);
        newY = _mm256_blendv_pd(newY, TurnedY4(x, y, c, sn), landedMask);
    }
    const D4 squared = SumOfSquares4(newX, newY, z);
    // A NaN squared distance fails the ordered less-than, so such a lane counts as far and is left
    // to the removal test.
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
    // Exactly 1 marks a landed lane; only those lanes are turned.
    const D4 landedMask = _mm256_cmp_pd(_mm256_loadu_pd(&s.ParticleState[i][j]), Set4(1), _CMP_EQ_OQ);
    const unsigned far = TurnLanded4(in, landedMask, x, y, z, newX, newY, new2X, new2Y);
    // All four lanes are written back; lanes outside the mask get the values they were loaded
    // with.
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
    // State above 1 flies and exactly 1 has landed. A state of 0, between 0 and 1, or NaN matches
    // neither mask, so it keeps its cell data.
    const D4 flyMask = _mm256_cmp_pd(state, Set4(1), _CMP_GT_OQ);
    const D4 landedMask = _mm256_cmp_pd(state, Set4(1), _CMP_EQ_OQ);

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
    // The acceleration is gm / dist² / 1e9. Dividing it again by the distance gives a per-unit
    // pull, so subtracting x·pull takes the acceleration along the line to the centre.
    const F4 accF = Narrow4(_mm256_div_pd(_mm256_div_pd(Set4(in.gm), _mm256_mul_pd(dist, dist)), Set4(1e9)));
    const D4 pull = Widen4(_mm_div_ps(accF, distF));
    vx = _mm256_sub_pd(vx, _mm256_mul_pd(x, pull));
    vy = _mm256_sub_pd(vy, _mm256_mul_pd(y, pull));
    vz = _mm256_sub_pd(vz, _mm256_mul_pd(z, pull));
    if (in.drag) Drag4(in, &s.ParticleSize[i][j], dist, speedF, vx, vy, vz);
    const D4 movedX = _mm256_add_pd(x, vx), movedY = _mm256_add_pd(y, vy), movedZ = _mm256_add_pd(z, vz);
    // Velocities are worked out for every lane, but only flying lanes keep them. Memory is
    // reloaded for the blend, so lanes outside the mask, including any NaN or infinity from a zero
    // distance, are never stored.
    _mm256_storeu_pd(pvx, _mm256_blendv_pd(_mm256_loadu_pd(pvx), vx, flyMask));
    _mm256_storeu_pd(pvy, _mm256_blendv_pd(_mm256_loadu_pd(pvy), vy, flyMask));
    _mm256_storeu_pd(pvz, _mm256_blendv_pd(_mm256_loadu_pd(pvz), vz, flyMask));
    // The history shifts for flying lanes: two back takes one back, and one back takes the current
    // position. X and y of two back stay in registers because TurnLanded4 may still change them
    // for landed lanes; z, which the turn never touches, is stored at once.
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
    // Removal comes after landing, so a lane that meets both ends at state 0.
    if (in.removal) {
        const D4 leaves = WidenMask4(_mm_cmpgt_ps(newDist, _mm_set1_ps(kRemovalDistance)));
        newState = _mm256_blendv_pd(newState, _mm256_setzero_pd(), _mm256_and_pd(flyMask, leaves));
    }
    _mm256_storeu_pd(pz, newZ);
    _mm256_storeu_pd(&s.ParticleState[i][j], newState);

    // landedMask was taken before this step's landings, so a lane that lands now is first turned
    // on the next step.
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
    // Cells 1 .. kGridCells are walked in groups of four starting at j = 1.
    for (int j = 1; j <= kGridCells; j += 4) {
        const D4 state = _mm256_loadu_pd(states + j);
        const unsigned fly = Bits4(_mm256_cmp_pd(state, Set4(1), _CMP_GT_OQ));
        const unsigned landed = Bits4(_mm256_cmp_pd(state, Set4(1), _CMP_EQ_OQ));
        const unsigned above0 = Bits4(_mm256_cmp_pd(state, _mm256_setzero_pd(), _CMP_GT_OQ));
        // The plain cells are those with state above 0 that neither fly nor have landed, such as a
        // state between 0 and 1. NaN fails the compare against 0 and is left out.
        AddLanes(plain, j, above0 & ~fly & ~landed);
        // j is written to both lists every time, but a count moves on only when the group
        // qualifies, so a group that does not is overwritten by the next one. A group with both
        // flying and landed lanes goes only to the flying list, since FlyGroup4 turns its landed
        // lanes as well.
        flying[flyingCount] = j;
        landedOnly[landedCount] = j;
        flyingCount += fly != 0;
        landedCount += fly == 0 && landed != 0;
    }
    for (int k = 0; k < flyingCount; ++k) AddLanes(farLanded, flying[k], FlyGroup4(in, i, flying[k]));
    for (int k = 0; k < landedCount; ++k) AddLanes(farLanded, landedOnly[k], TurnGroup4(in, i, landedOnly[k]));
}

// ---------------------------------------------------------------------------
// Eight lanes
// ---------------------------------------------------------------------------

[[gnu::target("avx512f,avx512dq,avx512vl")]] inline F8 AirDensity8(D8 altitude) {
    __m512i band = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi64(1);
    for (const DensityBand& b : kAirDensity) {
        const M8 notBelow = _mm512_cmp_pd_mask(altitude, Set8(b.below), _CMP_NLT_UQ);
        // The masked add counts the bounds a lane is not below, as the subtraction does in
        // AirDensity4.
        band = _mm512_mask_add_epi64(band, notBelow, band, one);
    }
    // Every lane is gathered (mask 0xFF), four bytes per index.
    return _mm512_mask_i64gather_ps(_mm256_setzero_ps(), 0xFF, band, kDensities.density, 4);
}
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline D8 Slowed8(D8 v, D8 drag, D8 speed, M8 stops, M8 atRest) {
    const D8 slower = _mm512_sub_pd(v, _mm512_div_pd(_mm512_mul_pd(v, drag), speed));
    // In a mask blend the second source wins where the mask is set, so at rest keeps v and stops
    // gives zero, with the same priority as Slowed4.
    return _mm512_mask_blend_pd(atRest, _mm512_mask_blend_pd(stops, slower, _mm512_setzero_pd()), v);
}
// Drag4 on eight lanes.
[[gnu::target("avx512f,avx512dq,avx512vl")]] inline void Drag8(const FlightLaneInputs& in, const double* sizes, D8 dist,
                                                                F8 speedF, D8& vx, D8& vy, D8& vz) {
    const F8 density = AirDensity8(_mm512_sub_pd(dist, Set8(in.centralRadius)));
    const D8 size = _mm512_loadu_pd(sizes);
    const D8 sizeSquared = _mm512_mul_pd(size, size);
    const F8 crossSection = Narrow8(_mm512_mul_pd(sizeSquared, Set8(3.141592654)));
    const F8 mass = Narrow8(_mm512_mul_pd(_mm512_mul_pd(sizeSquared, size), Set8(4188.79)));
    const F8 speedMs = _mm256_mul_ps(speedF, Set8f(1000.0f));
    const F8 force = _mm256_mul_ps(
        _mm256_mul_ps(_mm256_mul_ps(density, Set8f(0.5f)), _mm256_mul_ps(speedMs, speedMs)), crossSection);
    F8 deltaV = _mm256_div_ps(_mm256_div_ps(force, mass), Set8f(1000.0f));
    // The zero-mass rule of Drag4: an infinite deltaV so the lane stops.
    deltaV =
        _mm256_mask_blend_ps(_mm256_cmp_ps_mask(mass, _mm256_setzero_ps(), _CMP_EQ_OQ), deltaV, Set8f(HUGE_VALF));
    const M8 atRest = _mm256_cmp_ps_mask(speedF, _mm256_setzero_ps(), _CMP_EQ_OQ);
    const M8 stops = _mm256_cmp_ps_mask(deltaV, speedF, _CMP_GE_OQ);
    const D8 drag = Widen8(deltaV), speed = Widen8(speedF);
    vx = Slowed8(vx, drag, speed, stops, atRest);
    vy = Slowed8(vy, drag, speed, stops, atRest);
    vz = Slowed8(vz, drag, speed, stops, atRest);
}

// Set8 is taken from `in` on each call; x and y must both be unturned, as in TurnedX4.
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
    // x and y are taken from memory and, when turning, replaced by their turned values, so the far
    // test sees the turned position.
    D8 x = _mm512_loadu_pd(px), y = _mm512_loadu_pd(py);
    if (in.turning) {
        double* const p2x = &s.ParticlePrev2X[i][j];
        double* const p2y = &s.ParticlePrev2Y[i][j];
        // Loaded before either store, so TurnedY8 reads the unturned x of two back.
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
    // Only landed lanes that are not surely within the removal distance are returned; NaN counts
    // as far.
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
    if (in.drag) Drag8(in, &s.ParticleSize[i][j], dist, speedF, vx, vy, vz);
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
    // Each mask is empty when its test is off.
    const M8 lands = in.landing ? fly & _mm256_cmp_ps_mask(newDist, Set8f(in.landingDistance), _CMP_LE_OQ) : 0;
    const M8 leaves = in.removal ? fly & _mm256_cmp_ps_mask(newDist, Set8f(kRemovalDistance), _CMP_GT_OQ) : 0;
    double* const state = &s.ParticleState[i][j];
    // Landing is stored only where removal does not apply, so removal wins, matching the four-lane
    // order.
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
        // The last group may run past kGridCells. Only its first kGridCells − j + 1 lanes count:
        // with kGridCells = 100, j = 97 keeps four lanes, mask 0b1111, cells 97..100.
        const M8 valid = j + 7 <= kGridCells ? M8{0xFF} : static_cast<M8>((1u << (kGridCells - j + 1)) - 1);
        const D8 state = _mm512_loadu_pd(states + j);
        const M8 fly = valid & _mm512_cmp_pd_mask(state, Set8(1), _CMP_GT_OQ);
        const M8 landed = valid & _mm512_cmp_pd_mask(state, Set8(1), _CMP_EQ_OQ);
        const M8 above0 = valid & _mm512_cmp_pd_mask(state, _mm512_setzero_pd(), _CMP_GT_OQ);
        AddLanes(plain, j, above0 & ~fly & ~landed);
        // The landed lanes first: their cells are not the flying ones'.
        if (landed != 0) AddLanes(farLanded, j, TurnLanded8(in, i, j, landed));
        // The same branch-free append as FlyRowAvx2, keeping each group's flying lanes for
        // FlyLanes8.
        flying[flyingCount] = j;
        flyingLanes[flyingCount] = fly;
        flyingCount += fly != 0;
    }
    for (int k = 0; k < flyingCount; ++k) FlyLanes8(in, i, flying[k], flyingLanes[k]);
}

}  // namespace

// Changes which width GlobeLaneWidth reports from its next call.
void SetGlobeLanes(GlobeLanes lanes) { gLanes = lanes; }

int GlobeLaneWidth() {
    // The processor is asked once, on the first call; later calls reuse the answers.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                               __builtin_cpu_supports("avx512vl");
    // Plain, or a processor without AVX2, gives 0. Eight needs Fastest and all three AVX-512
    // features; any other case with AVX2 gives 4.
    if (gLanes == GlobeLanes::Plain || !avx2) return 0;
    return gLanes == GlobeLanes::Fastest && avx512 ? 8 : 4;
}

void FlyRowInLanes(const FlightLaneInputs& in, int i, int width, RowCells& plain, RowCells& farLanded) {
    // Both lists start each row with a count of zero.
    plain.count = 0;
    farLanded.count = 0;
    // Any width other than 8, 0 included, runs the four-lane path, which needs AVX2.
    if (width == 8) {
        FlyRowAvx512(in, i, plain, farLanded);
        return;
    }
    FlyRowAvx2(in, i, plain, farLanded);
}
