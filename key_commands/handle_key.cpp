// The extended keys shared by every scene: options, comet radius, skip-scene choice, paths, view pan and zoom.
#include <cmath>
#include <optional>
#include <string>

#include "key_commands/key_commands.h"
#include "state/scenarios.h"
#include "state/state.h"
#include "platform/platform.h"

namespace {


// Scene choice is over in the Swift-Tuttle scenes from this step on.
constexpr int32_t kLastSceneChoiceStep = 20000;

// A view key may not leave a window that later frames cannot map.
constexpr double kNarrowestWindow = 1;     // km
constexpr double kWidestWindow = 1e12;     // km

bool InFamily(const std::string& scenario, ScenarioFamily family) { return FamilyNamed(scenario) == family; }

void ToggleOnOff(std::string& gravity) { gravity = gravity == "On" ? "Off" : "On"; }
void ToggleOneZero(int16_t& flag) { flag = flag == 0 ? 1 : 0; }

// F8 to F12 and F6 in the two Swift-Tuttle scenes: planet gravity and outgassing.
void SwiftTuttleOption(int code) {
    switch (code) {
        case kF8: ToggleOnOff(Sim.EarthGravity); break;
        case kF9: ToggleOnOff(Sim.MarsGravity); break;
        case kF10: ToggleOnOff(Sim.JupiterGravity); break;
        case kF11: ToggleOnOff(Sim.SaturnGravity); break;
        case kF12: ToggleOnOff(Sim.OuterGravity); break;
        case kF6: Sim.Outgassing = Sim.Outgassing == "No" ? "Yes" : "No"; break;
        default: break;
    }
}

// One tilt step: the 0.001 and the floor land every result on the 32-bit
// value nearest a tenth of a degree, in either direction.
void StepTilt() {
    const float sum = Sim.EarthTilt + Sim.TiltStep;
    Sim.EarthTilt = static_cast<float>(static_cast<double>(sum) + 0.001);
    Sim.EarthTilt = std::floor(10.0f * Sim.EarthTilt) / 10.0f;
}

void TiltUp() {
    Sim.TiltStep = Sim.EarthTilt > 22 ? 0.1f : 1.0f;
    StepTilt();
    if (Sim.EarthTilt > 23.4f) Sim.EarthTilt = 23.4f;
}

void TiltDown() {
    Sim.TiltStep = Sim.EarthTilt < -22 ? -0.1f : -1.0f;
    StepTilt();
    if (Sim.EarthTilt < -23.4f) Sim.EarthTilt = -23.4f;
}

// F8 swings the axis between the two extremes, starting with +23.4.
void SwingTilt() {
    if (Sim.TiltStep >= 0) {
        Sim.EarthTilt = 23.4f;
        Sim.TiltStep = -1;
    } else {
        Sim.EarthTilt = -23.4f;
        Sim.TiltStep = 1;
    }
}

// F6 outside the Swift-Tuttle scenes: the next comet radius, and a fresh
// full-size disc of it around the nucleus, flying with the nucleus's velocity.
// Nothing else of the scene is reset.
void NewCometDisc() {
    Sim.CometRadiusChoice = static_cast<int16_t>(Sim.CometRadiusChoice + 25);
    if (Sim.CometRadiusChoice > 150) Sim.CometRadiusChoice = 25;
    Sim.CometRadius = Sim.CometRadiusChoice;

    Sim.CometVX = static_cast<float>(Sim.ParticleVX[150][150]);
    Sim.CometVY = static_cast<float>(Sim.ParticleVY[150][150]);
    const float x0 = static_cast<float>(Sim.ParticleX[150][150]);
    const float y0 = static_cast<float>(Sim.ParticleY[150][150]);
    for (Sim.I = 1; Sim.I <= kGridCells; ++Sim.I) {
        for (Sim.J = 1; Sim.J <= kGridCells; ++Sim.J) {
            const int i = Sim.I;
            const int j = Sim.J;
            Sim.ParticleState[i][j] = 0;
            const int di = i - 150;
            const int dj = j - 150;
            const float d = static_cast<float>(std::sqrt(static_cast<double>(di * di + dj * dj)));
            Sim.ParticleX[i][j] = x0 + static_cast<float>(di);
            Sim.ParticleY[i][j] = y0 + static_cast<float>(dj);
            if (d <= Sim.CometRadius) {
                Sim.ParticleColour[i][j] = rgb_colour(255, std::nearbyint(i / 6.0), std::nearbyint(j / 3.0));
                Sim.ParticleVX[i][j] = Sim.CometVX;
                Sim.ParticleVY[i][j] = Sim.CometVY;
                Sim.ParticleState[i][j] = 1;
            }
        }
    }
}

// F6 and F8 to F12 in every scene but the Swift-Tuttle ones: tilt, latitude
// lines, auto zoom and the comet radius.
void SceneOption(int code) {
    switch (code) {
        case kF8: SwingTilt(); break;
        case kF9: TiltUp(); break;
        case kF10: TiltDown(); break;
        case kF11: ToggleOneZero(Sim.LatitudeLines); break;
        case kF12: ToggleOneZero(Sim.AutoZoom); break;
        case kF6: NewCometDisc(); break;
        default: break;
    }
}

struct Window {
    double x1, y1, x2, y2;
};

Window HomeWindow(const std::string& scenario) {
    if (InFamily(scenario, ScenarioFamily::Jupiter)) return {-4.8e9, -2.7e9, 4.8e9, 2.7e9};
    if (InFamily(scenario, ScenarioFamily::Demonstration)) return {-60500, -69300, 206000, 74580};
    if (InFamily(scenario, ScenarioFamily::SwiftTuttle)) return {-9e8, -2.29e9, 9e9, 4.29e9};
    return {1440, -4500, 28800, 10890};
}

// End: a wide view of the Earth's neighbourhood; in the Swift-Tuttle scenes
// it alternates between a window on the nucleus and one on the Sun; the
// Jupiter scenes have a window of their own.
Window EndWindow(const std::string& scenario) {
    Window w{-43740, -132000, 445477, 143198};
    if (InFamily(scenario, ScenarioFamily::SwiftTuttle)) {
        if (Sim.AlternateView == "No") {
            const double xn = Sim.ParticleX[150][150];
            const double yn = Sim.ParticleY[150][150];
            w = {xn - 9.9e8, yn - 6.58e8, xn + 9.9e8, yn + 6.58e8};
            Sim.AlternateView = "Yes";
        } else {
            w = {-9.9e8, -6.58e8, 9.9e8, 6.58e8};
            Sim.AlternateView = "No";
        }
    }
    if (InFamily(scenario, ScenarioFamily::Jupiter)) w = {-9.6e8, -5.4e8, 9.6e8, 5.4e8};
    return w;
}

bool IsUsableExtent(float extent) { return std::isfinite(extent) && extent >= kNarrowestWindow && extent <= kWidestWindow; }

// Home, End, the arrows, PgUp and PgDn. Each new edge is formed in 64-bit
// from the 32-bit edges and stored as a 32-bit float.
void ViewKey(int code, const std::string& scenario) {
    const float w = Sim.WindowX2 - Sim.WindowX1;
    const float h = Sim.WindowY2 - Sim.WindowY1;
    Sim.AutoZoom = 0;
    Sim.PendingKey = "";

    Window n{Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2};
    switch (code) {
        case kHome: n = HomeWindow(scenario); break;
        case kEnd: n = EndWindow(scenario); break;
        case kUp: n.y1 -= 0.05 * h; n.y2 -= 0.05 * h; break;
        case kDown: n.y1 += 0.05 * h; n.y2 += 0.05 * h; break;
        case kLeft: n.x1 += 0.05 * w; n.x2 += 0.05 * w; break;
        case kRight: n.x1 -= 0.05 * w; n.x2 -= 0.05 * w; break;
        case kPgUp: n = {n.x1 + 0.25 * w, n.y1 + 0.25 * h, n.x2 - 0.25 * w, n.y2 - 0.25 * h}; break;
        case kPgDn: n = {n.x1 - 0.25 * w, n.y1 - 0.25 * h, n.x2 + 0.25 * w, n.y2 + 0.25 * h}; break;
        default: return;  // 74, 76 and 78 only end auto zoom
    }
    const float x1 = static_cast<float>(n.x1), y1 = static_cast<float>(n.y1);
    const float x2 = static_cast<float>(n.x2), y2 = static_cast<float>(n.y2);
    // Zoomed in to nothing or out to infinity, every later frame would divide
    // by a zero or infinite extent: such a step is not taken.
    if (!IsUsableViewWindow(x1, y1, x2, y2)) return;
    Sim.WindowX1 = x1;
    Sim.WindowY1 = y1;
    Sim.WindowX2 = x2;
    Sim.WindowY2 = y2;
}

}  // namespace

bool IsUsableViewWindow(float x1, float y1, float x2, float y2) {
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2) &&
           IsUsableExtent(x2 - x1) && IsUsableExtent(y2 - y1);
}

void HandleKey(float& keyCode, std::string& scenario, std::string& keyString) {
    const int code = keyCode == std::floor(keyCode) && std::fabs(keyCode) < 1000 ? static_cast<int>(keyCode) : -1;
    const bool swiftTuttle = InFamily(scenario, ScenarioFamily::SwiftTuttle);

    if (swiftTuttle) {
        SwiftTuttleOption(code);
    } else {
        SceneOption(code);
    }

    const std::optional<ScenarioId> chosen = ScenarioForFunctionKey(code);
    if (chosen && (!swiftTuttle || Sim.StepCount < kLastSceneChoiceStep)) {
        scenario = ScenarioName(*chosen);
        keyString = "StartOver";
        return;
    }

    if (code == kF7) {
        ToggleOneZero(Sim.ShowPaths);
        ToggleOneZero(Sim.PathMode);
    }
    if (code >= kHome && code <= kPgDn) ViewKey(code, scenario);

    set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
    display_frame();
}
