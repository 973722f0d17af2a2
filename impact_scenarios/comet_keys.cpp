// The keys between comets of the demonstration and the regional scenarios: speed, radius, paths, colours, view, pause, image and the way out.
#include <optional>
#include <string>

#include "image_saving/image_saving.h"
#include "impact_scenarios/impact_shared.h"
#include "key_commands/key_commands.h"
#include "platform/platform.h"
#include "state/scenarios.h"
#include "state/state.h"

namespace {

enum KeyCode : int {
    kCtrlP = 16,
    kEsc = 27,
    kSpace = 32,
    kBackquote = 96,
};

// km/s for the digits 0 to 9; the comets fly towards −x.
constexpr float kSpeedByDigit[10] = {0, -1, -2, -3, -5, -10, -20, -40, -60, -80};

void SetViewWindow(float x1, float y1, float x2, float y2) {
    Sim.WindowX1 = x1;
    Sim.WindowY1 = y1;
    Sim.WindowX2 = x2;
    Sim.WindowY2 = y2;
}

// A pan or zoom step: one that would zoom in to nothing or out to infinity
// is not taken, as in the main loop, since every later screen and the globe
// divide by the window's extent. The run restarts either way.
void StepViewWindow(float x1, float y1, float x2, float y2) {
    if (IsUsableViewWindow(x1, y1, x2, y2)) SetViewWindow(x1, y1, x2, y2);
}


// The key that ends a pause is read and forgotten, whatever it is.
void Pause() {
    while (read_key().empty()) {
    }
}

// F6: 5, 10, 15, 20, 30, 40, 50, 60, 85, 110, 135, 160 and round again.
void NextCometRadius(CometLoop loop) {
    const int v = Sim.CometRadiusChoice;
    int next = 5;
    if (v >= 0 && v <= 15) {
        next = v + 5;
    } else if (v >= 20 && v <= 50) {
        next = v + 10;
    } else if (v >= 51 && v <= 150) {
        next = v + 25;
    }
    Sim.CometRadiusChoice = static_cast<int16_t>(next);
    Sim.CometRadius = Sim.CometRadiusChoice;
    // The note stands while the restarted run searches, until its first frame.
    print_text_at(220, 25, " Comet Diameter  " + CutDouble(2 * Sim.CometRadius, 6) + "     ");
    if (loop == CometLoop::Demonstration) display_frame();
}

// The one-byte keys that act before the general handling; none for the
// keys that go on to it.
std::optional<AfterKey> OneByteKey(CometLoop loop, int code) {
    if (code == kEsc) end_program();
    if (const std::optional<ScenarioId> chosen = ScenarioForCtrlKey(code)) {
        if (loop == CometLoop::Regional) {
            // The main loop's key map chooses the scenario.
            SetStartWindow();
            Sim.AlternateView = "No";
            return AfterKey::Return;
        }
        Sim.Scenario = ScenarioName(*chosen);
        return *chosen == ScenarioId::Demonstration ? AfterKey::Restart : AfterKey::Return;
    }
    if (code == kSpace) {
        Pause();
        Sim.PendingKey = "";
        return AfterKey::GoOn;
    }
    if (code >= '0' && code <= '9') {
        Sim.CometVX = kSpeedByDigit[code - '0'];
        return AfterKey::Restart;
    }
    if (code == kBackquote) {
        Sim.CometVX = -1.8f;
        NextUniformColour();
        return AfterKey::Restart;
    }
    // Ctrl+P in the demonstration: the screen as shown, under a time-stamped name.
    if (code == kCtrlP && loop == CometLoop::Demonstration) SaveStampedScreen(Sim.SaveFileName + "Impacts", false);
    return std::nullopt;
}

// An extended key's own effect, each ending in a restart; false for the keys
// the shared key commands take.
bool ViewOrPathKey(CometLoop loop, int code) {
    const float w = Sim.WindowX2 - Sim.WindowX1;
    const float h = Sim.WindowY2 - Sim.WindowY1;
    const float x1 = Sim.WindowX1, y1 = Sim.WindowY1, x2 = Sim.WindowX2, y2 = Sim.WindowY2;
    switch (code) {
        case kF6: NextCometRadius(loop); break;
        case kF7: Sim.PathMode = static_cast<int16_t>(Sim.PathMode + 1 == 3 ? 0 : Sim.PathMode + 1); break;
        case kHome: SetViewWindow(-60500, -69300, 206000, 74580); break;
        case kEnd:
            if (loop == CometLoop::Regional) {
                SetStartWindow();
            } else {
                SetViewWindow(-29700, -16710, 29700, 16710);
            }
            break;
        case kUp: StepViewWindow(x1, static_cast<float>(y1 - 0.02 * h), x2, static_cast<float>(y2 - 0.02 * h)); break;
        case kDown: StepViewWindow(x1, static_cast<float>(y1 + 0.02 * h), x2, static_cast<float>(y2 + 0.02 * h)); break;
        case kLeft: StepViewWindow(static_cast<float>(x1 + 0.02 * w), y1, static_cast<float>(x2 + 0.02 * w), y2); break;
        case kRight: StepViewWindow(static_cast<float>(x1 - 0.02 * w), y1, static_cast<float>(x2 - 0.02 * w), y2); break;
        case kPgUp:
            StepViewWindow(static_cast<float>(x1 + 0.25 * w), static_cast<float>(y1 + 0.25 * h),
                           static_cast<float>(x2 - 0.25 * w), static_cast<float>(y2 - 0.25 * h));
            break;
        case kPgDn:
            StepViewWindow(static_cast<float>(x1 - 0.25 * w), static_cast<float>(y1 - 0.25 * h),
                           static_cast<float>(x2 + 0.25 * w), static_cast<float>(y2 + 0.25 * h));
            break;
        default: return false;
    }
    return true;
}

AfterKey GeneralHandling(CometLoop loop) {
    std::string keyString = Sim.PendingKey;
    Sim.PendingKey = "";
    const int code = keyString.size() > 1 ? char_code_at(keyString, 2) : 0;
    if (code == 0) return AfterKey::Return;
    if (ViewOrPathKey(loop, code)) return AfterKey::Restart;
    PassKeyToHandleKey(keyString);
    return AfterKey::Return;
}

}  // namespace

AfterKey PollKeyBetweenComets(CometLoop loop) {
    if (Sim.PendingKey.empty()) Sim.PendingKey = read_key();
    if (Sim.PendingKey.size() == 1) {
        if (const std::optional<AfterKey> after = OneByteKey(loop, char_code(Sim.PendingKey))) return *after;
    }
    if (Sim.PendingKey.empty()) return AfterKey::GoOn;
    return GeneralHandling(loop);
}

void WaitForKey() {
    std::string key;
    while (key.empty()) key = read_key();
    Sim.PendingKey = key;
}
