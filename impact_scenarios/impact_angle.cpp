// The impact angle of a step, its 5-degree bin, the counts and shares of the bins, and the ring colours and texts that show them.
#include <cmath>
#include <string>

#include "impact_scenarios/impact_shared.h"
#include "key_commands/key_commands.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {
// `Pi`, which the flights read on any thread: fixed for the whole run.
constexpr double kPi = 3.141592653589793;
}  // namespace

float ImpactAngleOf(float px, float py, float pz, float x, float y, float z) {
    // P·(X − P) in single precision, in the order the recording procedures spell it.
    const float dx = x - px, dy = y - py, dz = z - pz;
    const float dot = dz * pz + px * dx + dy * py;
    const double step = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy +
                                  static_cast<double>(dz) * dz);
    const double reach = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                                   static_cast<double>(z) * z);
    const float denominator = static_cast<float>(step * reach);
    // Too short a step to tell, or one pointing at the centre (|q| > 1 when
    // P lies farther out than X): straight down, which ArcCos(1) = π gives.
    float q = 1;
    if (std::fabs(denominator) > 1e-7) q = dot / denominator;
    if (std::fabs(q) > 1) q = 1;
    return static_cast<float>(180 * ArcCos(q) / kPi - 90);
}

float AngleBinOf(float angle) {
    // The 0.0001 puts an angle of exactly 5, 10, ... 90 into the lower bin.
    float bin = static_cast<float>(1 + std::floor(angle / 5 - 0.0001));
    if (bin < 0) bin = 0;
    if (bin > 20) bin = 20;
    return bin;
}

double ShareOf(double count, double total) {
    // Before any comet has been counted in the total there is no share to show.
    if (total == 0) return 0;
    return 100 * count / total;
}

void StartImpactRun() {
    Sim.CometRadius = Sim.CometRadiusChoice != 0 ? Sim.CometRadiusChoice : 30;
    for (int b = 0; b <= kImpactBinsLast; ++b) {
        Sim.ImpactCount[b] = 0;
        Sim.ImpactPercent[b] = 0;
    }
    Sim.PendingKey = "";
}

void CountInBin(float bin, double calculated) {
    const int b = static_cast<int>(bin);
    Sim.ImpactCount[b] = Sim.ImpactCount[b] + 1;
    Sim.ImpactPercent[b] = ShareOf(Sim.ImpactCount[b], calculated);
}

Colour ContactRingColour(float angle) {
    if (angle < 2) return rgb_colour(255, 0, 0);
    if (angle < 5) return rgb_colour(255, 155, 155);
    if (angle < 10) return rgb_colour(255, 255, 155);
    if (angle < 15) return rgb_colour(155, 155, 255);
    if (angle > 40 && angle < 50) return rgb_colour(0, 205, 155);
    if (angle >= 80) return rgb_colour(0, 255, 255);
    return rgb_colour(0, 155, 155);
}

std::string CutSingle(float value, long n) { return left_string(single_to_string(value), n); }
std::string CutDouble(double value, long n) { return left_string(double_to_string(value), n); }

void ShowImpactTexts(float speed, float angle) {
    set_colour(rgb_colour(0, 0, 0), rgb_colour(215, 215, 215));
    print_text_at(800, 3, " Impact Speed:  " + CutSingle(speed, 6) + "  km/s");
    print_text_at(1100, 3, " Impact Angle:  " + CutSingle(angle, 6) + "   ");
    set_colour(rgb_colour(255, 255, 255), rgb_colour(0, 0, 0));
}
