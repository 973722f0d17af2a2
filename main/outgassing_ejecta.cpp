// After the particles: outgassing along the Swift-Tuttle orbit, range rings round the nucleus, and the Earth ejecta.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main/procedures.h"
#include "state/scenarios.h"
#include "state/state.h"
#include "main/view_key.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

constexpr int kNucleus = 150;  // the nucleus cell, in both indices
constexpr int kEjectaColumns = 6300;
constexpr int kEjectaLayers = 7;
constexpr double kEjectaCircleRadius = 10;  // km

// One empty cell of the outgassing square: a random pick decides whether it
// becomes a yellow debris particle at the nucleus with a small velocity kick.
void OutgasCell(int i, int j, double xn, double yn, double vxn, double vyn) {
    Sim.OutgasPick = floor_single(1800 * random_number());
    if (xn < 100000000) Sim.OutgasPick = floor_single(300 * random_number());
    if (i != Sim.OutgasPick && j != Sim.OutgasPick) return;
    Sim.ParticleX[i][j] = xn;
    Sim.ParticleY[i][j] = yn;
    const double centredX = random_number();
    const double scaleX = random_number();
    Sim.ParticleVX[i][j] = vxn + (centredX - 0.5) * 145 * scaleX;
    const double centredY = random_number();
    const double scaleY = random_number();
    Sim.ParticleVY[i][j] = vyn + (centredY - 0.5) * 145 * scaleY;
    Sim.ParticleState[i][j] = 1.2;
    Sim.ParticleColour[i][j] = rgb_colour(255, 255, 0);
}

// Every 400th step of a Swift-Tuttle scene with outgassing on, empty cells of
// a square round the nucleus may come to life. The square's bounds are
// rounded ties-to-even when the loops start; the shared I and J are the loop
// variables and end one past the upper bound.
void Outgassing() {
    const double xn = Sim.ParticleX[kNucleus][kNucleus];
    if (!(Sim.Outgassing == "Yes" && xn < 1500000000)) return;
    if (Sim.StepCount % 400 != 0) return;
    if (Sim.SwiftTuttleScene != "Yes") return;

    Sim.OutgasLow = static_cast<float>(150 - 1.5 * Sim.CometRadius);
    if (Sim.OutgasLow < 1) Sim.OutgasLow = 1;
    Sim.OutgasHigh = static_cast<float>(150 + 1.5 * Sim.CometRadius);
    if (Sim.OutgasHigh > 300) Sim.OutgasHigh = 300;
    const int16_t low = to_i16(Sim.OutgasLow);
    const int16_t high = to_i16(Sim.OutgasHigh);

    const double yn = Sim.ParticleY[kNucleus][kNucleus];
    const double vxn = Sim.ParticleVX[kNucleus][kNucleus];
    const double vyn = Sim.ParticleVY[kNucleus][kNucleus];
    for (Sim.I = low; Sim.I <= high; ++Sim.I) {
        for (Sim.J = low; Sim.J <= high; ++Sim.J) {
            const int i = Sim.I, j = Sim.J;
            if (Sim.ParticleState[i][j] != 0 || (i == kNucleus && j == kNucleus)) continue;
            OutgasCell(i, j, xn, yn, vxn, vyn);
        }
    }
}

// Six circles round the nucleus: fixed radii along the Swift-Tuttle orbit; in
// the Jupiter scenes smaller during an Earth encounter and after the break-up.
void RangeRings() {
    const double xn = Sim.ParticleX[kNucleus][kNucleus];
    const double yn = Sim.ParticleY[kNucleus][kNucleus];
    const Colour red = rgb_colour(255, 0, 0);
    const Colour yellow = rgb_colour(255, 255, 0);
    if (Sim.Outgassing == "Yes" || IsCurrentFamily(ScenarioFamily::SwiftTuttle)) {
        for (int k = 1; k <= 5; ++k) draw_circle(xn, yn, 3000000.0 * k, red);
        draw_circle(xn, yn, 18000000, yellow);
    }
    if (IsCurrentFamily(ScenarioFamily::Jupiter)) {
        Sim.RingRadius = 1000000;
        if (Sim.EarthNear == "Yes") Sim.RingRadius = static_cast<float>(Sim.RingRadius / 1.3);
        if (Sim.JupiterBreakup == "Done") Sim.RingRadius = static_cast<float>(Sim.RingRadius / 1.3);
        for (int k = 1; k <= 5; ++k) draw_circle(xn, yn, static_cast<float>(k) * Sim.RingRadius, red);
        draw_circle(xn, yn, 6.0f * Sim.RingRadius, yellow);
    }
}

// The circles of a run of Earth particles, drawn together: nothing else
// draws while the ejecta move, so the pixels are those of one call each.
// While every particle rests, the pixels they leave are kept as well.
struct EjectaBatch {
    static constexpr std::size_t kSize = 7 * 64;
    PlotPoint centres[kSize];
    std::size_t count = 0;
    std::vector<ScreenPixel>* kept = nullptr;  // the picture being kept, if any
    bool keptWhole = true;
    std::vector<ScreenPixel> drawn;
};

void FlushEjecta(EjectaBatch& batch) {
    if (batch.kept) {
        batch.keptWhole = draw_circles(batch.centres, batch.count, kEjectaCircleRadius, &batch.drawn) && batch.keptWhole;
        batch.kept->insert(batch.kept->end(), batch.drawn.begin(), batch.drawn.end());
    } else {
        draw_circles(batch.centres, batch.count, kEjectaCircleRadius);
    }
    batch.count = 0;
}

// The picture of the Earth particles while none of them moves: put back
// unchanged on the next pass if still none moves and the view is the same.
// Only the ejecta step moves these particles (the set-up builds them anew with
// the same places and colours from the same central body), so a picture kept
// on the pass before, with every particle at rest since, is the picture now.
// It is kept only for consecutive passes, as a guard for anything else.
struct RestingEjecta {
    bool valid = false;
    ViewKey view{};
    double centreX = 0, centreY = 0, centreRadius = 0;
    int32_t step = 0;
    std::vector<ScreenPixel> pixels;
};
RestingEjecta gResting;  // a picture of the drawing, not a part of the simulation

bool RestingPictureFits(const std::optional<ViewKey>& view) {
    return gResting.valid && view && *view == gResting.view && Sim.StepCount == gResting.step + 1 &&
           Sim.CentralX == gResting.centreX && Sim.CentralY == gResting.centreY &&
           Sim.CentralRadius == gResting.centreRadius;
}

// A velocity is at rest when it compares equal to 0: its bits, the sign
// dropped, are all 0 (a NaN compares unequal and has bits left). The bits of
// a group of columns are gathered two layers at a time and tested once, since
// this runs over every column on every pass while the particles lie still.
// The drawing of the pass has pushed the columns out of the caches; the
// column 64 ahead (about 16 KB on) is asked for while this one is read, far
// enough for its lines to arrive in time.
bool AllEjectaAtRest() {
    static_assert(kEjectaLayers == 7, "the loads below cover layers 1 to 7");
    constexpr int kAhead = 64;
    constexpr int kGroup = 16;
    const __m128i magnitude = _mm_set1_epi64x(0x7FFFFFFFFFFFFFFF);
    for (int first = 1; first <= kEjectaColumns; first += kGroup) {
        const int last = std::min(first + kGroup - 1, kEjectaColumns);
        __m128i bits = _mm_setzero_si128();
        for (int k = first; k <= last; ++k) {
            if (k + kAhead <= kEjectaColumns) {
                __builtin_prefetch(&Sim.EarthPartVX[k + kAhead][1]);
                __builtin_prefetch(&Sim.EarthPartVX[k + kAhead][kEjectaLayers]);
            }
            const double* vx = Sim.EarthPartVX[k];
            bits = _mm_or_si128(bits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&vx[1])));
            bits = _mm_or_si128(bits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&vx[3])));
            bits = _mm_or_si128(bits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&vx[5])));
            bits = _mm_or_si128(bits, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&vx[7])));
        }
        bits = _mm_and_si128(bits, magnitude);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128())) != 0xFFFF) return false;
    }
    return true;
}

// The Earth surface particles of columns 1..6300: those thrown up move one
// 1-second step under the debris physics, and every one is drawn, the deepest
// layer of a column first. LoopK and LoopL are the loop variables the physics reads.
void EarthEjecta() {
    const bool atRest = AllEjectaAtRest();
    const std::optional<ViewKey> view = CurrentViewKey();
    if (atRest && RestingPictureFits(view)) {
        put_screen_pixels(gResting.pixels);
        gResting.step = Sim.StepCount;
        Sim.LoopK = kEjectaColumns + 1;  // where the loops would have left their variables
        Sim.LoopL = 0;
        return;
    }

    static EjectaBatch batch;  // scratch space only, empty between calls
    gResting.valid = false;
    gResting.pixels.clear();
    batch.kept = atRest && view ? &gResting.pixels : nullptr;
    batch.keptWhole = true;
    for (Sim.LoopK = 1; Sim.LoopK <= kEjectaColumns; Sim.LoopK = Sim.LoopK + 1) {
        const int k = static_cast<int>(Sim.LoopK);
        for (Sim.LoopL = kEjectaLayers; Sim.LoopL >= 1; Sim.LoopL = Sim.LoopL - 1) {
            const int l = static_cast<int>(Sim.LoopL);
            if (Sim.EarthPartVX[k][l] != 0) {
                EarthDebrisAcceleration(Sim.LoopK, Sim.LoopL, Sim.AccelX, Sim.AccelY);
                Sim.EarthPartVX[k][l] = Sim.EarthPartVX[k][l] + static_cast<double>(Sim.AccelX);
                Sim.EarthPartVY[k][l] = Sim.EarthPartVY[k][l] + static_cast<double>(Sim.AccelY);
                Sim.EarthPartX[k][l] = Sim.EarthPartX[k][l] + Sim.EarthPartVX[k][l];
                Sim.EarthPartY[k][l] = Sim.EarthPartY[k][l] + Sim.EarthPartVY[k][l];
            }
            batch.centres[batch.count++] = {Sim.EarthPartX[k][l], Sim.EarthPartY[k][l], Sim.EarthPartColour[k][l]};
        }
        if (batch.count == EjectaBatch::kSize) FlushEjecta(batch);
    }
    FlushEjecta(batch);

    if (batch.kept && batch.keptWhole) {
        gResting.valid = true;
        gResting.view = *view;
        gResting.centreX = Sim.CentralX;
        gResting.centreY = Sim.CentralY;
        gResting.centreRadius = Sim.CentralRadius;
        gResting.step = Sim.StepCount;
    }
    batch.kept = nullptr;
}

}  // namespace

void OutgassingRingsAndEjecta() {
    Outgassing();
    RangeRings();
    if (!IsCurrentFamily(ScenarioFamily::Jupiter) && !IsCurrentFamily(ScenarioFamily::SwiftTuttle)) EarthEjecta();
}
