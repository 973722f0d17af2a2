// The globe's two key stages: the key of a frame after it has been presented, and the key that ends the frame loop, handed back to the caller when it ends the globe.
#include <optional>
#include <string>

#include "globe/globe_run.h"
#include "globe/views.h"
#include "image_saving/image_saving.h"
#include "key_commands/key_commands.h"
#include "platform/platform.h"
#include "state/scenarios.h"
#include "state/state.h"

namespace {

// One-byte keys of key stage 1.
constexpr int kCtrlP = 16, kCtrlX = 24, kCtrlZ = 26, kEsc = 27, kSpace = 32, kBackquote = 96;
constexpr int kCtrlS = 19;               // a digit hands back the key of "Carolina Bays"
constexpr float kLastFilterStep = 3000;  // later, a digit only clears the speed filter

struct Window {
    double x1, y1, x2, y2;
};
constexpr Window kHandBackWindow{-14850, -8355, 14850, 8355};
constexpr Window kHomeWindow{-133250, -71940, 133250, 71940};
constexpr Window kCloseUpWindow{-1855, 2841, 1855, 4931};  // End: 3710 x 2090 km around (0, 3886)

void SetWindow(const Window& w) {
    Sim.WindowX1 = static_cast<float>(w.x1);
    Sim.WindowY1 = static_cast<float>(w.y1);
    Sim.WindowX2 = static_cast<float>(w.x2);
    Sim.WindowY2 = static_cast<float>(w.y2);
}

// The window the globe leaves behind when it hands a key back.
void SetHandBackWindow() {
    SetWindow(kHandBackWindow);
    Sim.AlternateView = "No";
}

// Ctrl+X steps Top, Bottom, Back, RightSide, Front, LeftSide and round again;
// Ctrl+Z the other way.
constexpr GlobeViewName kViewRing[] = {GlobeViewName::Top,       GlobeViewName::Bottom, GlobeViewName::Back,
                                       GlobeViewName::RightSide, GlobeViewName::Front,  GlobeViewName::LeftSide};
constexpr int kViews = 6;

GlobeViewName StepView(GlobeViewName view, int step) {
    for (int n = 0; n < kViews; ++n) {
        if (kViewRing[n] == view) return kViewRing[(n + step + kViews) % kViews];
    }
    return view;
}

void Toggle(std::string& yesNo) { yesNo = yesNo == "Yes" ? "No" : "Yes"; }
void Toggle(bool& on) { on = !on; }

void NextCraterMode() {
    std::string& mode = Sim.CraterMode;
    if (mode == "Both") {
        mode = "Words";
    } else if (mode == "Words") {
        mode = "Craters";
    } else if (mode == "Craters") {
        mode = "No";
    } else if (mode == "No") {
        mode = "Both";
    }
}

// F6 to F12: the globe's display switches.
std::optional<GlobeNext> GlobeSwitchKey(GlobeRun& run, int code) {
    switch (code) {
        case kF6: NextCraterMode(); return GlobeNext::ReenterWithoutClear;
        case kF7: Toggle(run.AirDrag); return GlobeNext::ReenterWithoutClear;
        case kF8: Toggle(Sim.EarthRotation); return GlobeNext::ReenterWithoutClear;
        case kF9: Toggle(Sim.ShowFires); return GlobeNext::ReenterWithoutClear;
        case kF10: Toggle(Sim.DisplaySpeeds); return GlobeNext::ReenterWithoutClear;
        case kF11: return GlobeNext::ReenterWithClear;
        case kF12: Toggle(run.KeepTrails); return GlobeNext::ReenterWithClear;
        default: return std::nullopt;
    }
}

// Home, End, the arrows, PgUp and PgDn: the arrows move the picture a tenth
// of the window their way, PgUp halves the window about its centre, PgDn
// makes it half as large again. Each new edge is formed in 64-bit from the
// window's width and height as they stood, and stored in 32 bits. A step that
// would leave a window later frames cannot map is not taken.
bool GlobeViewKey(int code) {
    const float viewWidth = Sim.WindowX2 - Sim.WindowX1;
    const float viewHeight = Sim.WindowY2 - Sim.WindowY1;
    Window n{Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2};
    switch (code) {
        case kHome: n = kHomeWindow; break;
        case kDown: n.y2 += 0.1 * viewHeight; n.y1 += 0.1 * viewHeight; break;
        case kUp: n.y2 -= 0.1 * viewHeight; n.y1 -= 0.1 * viewHeight; break;
        case kLeft: n.x1 += 0.1 * viewWidth; n.x2 += 0.1 * viewWidth; break;
        case kRight: n.x1 -= 0.1 * viewWidth; n.x2 -= 0.1 * viewWidth; break;
        case kPgUp:
            n = {n.x1 + 0.25 * viewWidth, n.y1 + 0.25 * viewHeight, n.x2 - 0.25 * viewWidth, n.y2 - 0.25 * viewHeight};
            break;
        case kPgDn:
            n = {n.x1 - 0.25 * viewWidth, n.y1 - 0.25 * viewHeight, n.x2 + 0.25 * viewWidth, n.y2 + 0.25 * viewHeight};
            break;
        case kEnd:
            if (Sim.AlternateView == "Yes") {
                n = kHandBackWindow;
                Sim.AlternateView = "No";
            } else {
                n = kCloseUpWindow;
                Sim.AlternateView = "Yes";
            }
            break;
        default: return false;
    }
    const float x1 = static_cast<float>(n.x1), y1 = static_cast<float>(n.y1);
    const float x2 = static_cast<float>(n.x2), y2 = static_cast<float>(n.y2);
    if (IsUsableViewWindow(x1, y1, x2, y2)) SetWindow({x1, y1, x2, y2});
    return true;
}

}  // namespace

// At the end of every frame, and at once when a row poll catches an extended
// key. A one-byte key caught during the rows waited in `HeldKey` until now.
// A key left in `key` goes on to key stage 2.
GlobeNext GlobeKeyStage1(GlobeRun& run, std::string& key) {
    if (!run.HeldKey.empty()) key = run.HeldKey;
    if (key.empty()) return GlobeNext::LoopTest;
    switch (char_code(key)) {
        case kSpace:
            // The pause draws nothing; the key that ends it is key stage 2's.
            do {
                key = read_key();
            } while (key.empty());
            return GlobeNext::LoopTest;
        case kCtrlP:
            // The screen as last presented, stamped to the second.
            SaveStampedScreen(Sim.SaveFileName + "Brannock", true);
            return GlobeNext::ReenterWithoutClear;
        case kCtrlX: run.GlobeView = StepView(run.GlobeView, 1); return GlobeNext::ReenterWithClear;
        case kCtrlZ: run.GlobeView = StepView(run.GlobeView, -1); return GlobeNext::ReenterWithClear;
        case kEsc: end_program();
        case kBackquote: NextUniformColour(); return GlobeNext::LoopTest;
        default: return GlobeNext::LoopTest;
    }
}

// The key that ended the frame loop. Scenario keys and digits end the globe;
// the globe's own extended keys switch its display and move its view; any
// other extended key goes to HandleKey, and ends the globe when HandleKey
// chooses a scenario with it. Every other key clears the screen and the
// globe goes on.
GlobeNext GlobeKeyStage2(GlobeRun& run, std::string& key) {
    run.LastKey = key;
    if (key.size() == 1) {
        const int code = char_code(key);
        if (ScenarioForCtrlKey(code)) {
            SetHandBackWindow();
            return GlobeNext::Return;
        }
        if (code >= '0' && code <= '9') {
            Sim.SpeedBand = static_cast<int16_t>(code - '0');
            if (run.GlobeStep > kLastFilterStep) {
                Sim.SpeedBand = 0;
                return GlobeNext::ReenterWithClear;
            }
            SetHandBackWindow();
            key = char_string(kCtrlS);
            return GlobeNext::Return;
        }
    }
    const int extendedCode = run.LastKey.size() > 1 ? char_code_at(run.LastKey, 2) : 0;
    if (extendedCode == 0) return GlobeNext::ReenterWithClear;
    if (const std::optional<GlobeNext> next = GlobeSwitchKey(run, extendedCode)) return *next;
    if (GlobeViewKey(extendedCode)) return GlobeNext::ReenterWithClear;
    if (PassKeyToHandleKey(run.LastKey)) return GlobeNext::Return;
    return GlobeNext::ReenterWithClear;
}
