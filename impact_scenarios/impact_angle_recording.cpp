// Two procedures that record one comet's impact angle into the bins: from its last step in 3-D, or from the planet and comet angles with a listing of them.
#include <cmath>
#include <string>

#include "impact_scenarios/impact_scenarios.h"
#include "impact_scenarios/impact_shared.h"
#include "key_commands/key_commands.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

constexpr float kShortest = 0.00001f;  // km: shorter steps and radii are taken as this

// Degrees of the inverse sine of `sine`.
float DegreesOfSine(float sine) { return static_cast<float>(180 * ArcSin(sine) / Sim.Pi); }

void WaitAfterReport() {
    const std::string key = read_key();
    if (key.size() != 1) return;
    if (char_code(key) == 27) end_program();
    if (char_code(key) == 32) {
        while (read_key().empty()) {
        }
    }
}

}  // namespace

void RecordImpactAngle(float x0, float x, float y0, float y, float z0, float z, float calculated, float speed) {
    const float angle = ImpactAngleOf(x0, y0, z0, x, y, z);
    ShowImpactTexts(speed, angle);
    CountInBin(AngleBinOf(angle), calculated);
}

void ReportImpactAngles(float zValue, float impactNumber, float x0, float x, float y0, float y, float z0, float z,
                        float r, float calculated, float speed) {
    if (Sim.PathMode == 1) {
        const double dx = x0 - x, dy = y0 - y, dz = z0 - z;
        float d = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
        if (d < kShortest) d = kShortest;
        const float c = DegreesOfSine((y0 - y) / d);
        const float radius = r < kShortest ? kShortest : r;
        const float p = 90 - std::fabs(DegreesOfSine(y / radius));
        float a = 0;
        if (x <= 0 && y >= 0) {
            a = c - p;
        } else if (x > 0 && y >= 0) {
            a = p + c;
        } else if (x > 0) {
            a = p - c;
        } else {
            a = std::fabs(c) - p;
        }
        const std::string number = single_to_string(impactNumber);
        print_text_at(600, 15, number + "  Z             " + CutSingle(zValue, 6) + "     ");
        print_text_at(600, 40, number + "  Planet Angle: " + CutSingle(p, 6) + "   ");
        print_text_at(600, 70, number + "  Comet Angle:  " + CutSingle(c, 6) + "   ");
        print_text_at(600, 90, number + "  Impact Angle: " + CutSingle(a, 6) + "   ");
        print_text_at(600, 120, number + "  Impact Speed: " + CutSingle(speed, 6) + "   km/s");
        CountInBin(AngleBinOf(a), calculated);
    }
    WaitAfterReport();
}
