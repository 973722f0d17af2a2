// The globe's two key stages: the key of a frame after it has been presented, and the key that ends the frame loop, handed back to the caller when it ends the globe.
#include <optional>
#include <string>

#include "globe/globe_run.h"
#include "key_commands/key_commands.h"
#include "platform/platform.h"
#include "state/scenarios.h"
#include "state/state.h"

namespace {

constexpr int kEsc = 27;
constexpr int kCtrlS = 19;            // a digit hands back the key of "Carolina Bays"
constexpr float kLastFilterStep = 3000;  // later, a digit only clears the speed filter

// Extended keys, by their second byte.
constexpr int kF6 = 64, kF10 = 68, kF11 = 133, kF12 = 134;
constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81;

// The window the globe leaves behind when it hands a key back.
void SetHandBackWindow() {
    Sim.WindowX1 = -14850;
    Sim.WindowY1 = -8355;
    Sim.WindowX2 = 14850;
    Sim.WindowY2 = 8355;
    Sim.AlternateView = "No";
}

// The extended keys the globe keeps for its own switches and view: they never
// reach HandleKey. None of them changes anything yet; each goes on as its
// change will.
std::optional<GlobeNext> GlobeExtendedKey(GlobeRun& run, int code) {
    (void)run;
    if (code >= kF6 && code <= kF10) return GlobeNext::ReenterWithoutClear;
    switch (code) {
        case kF11:
        case kF12:
        case kHome:
        case kUp:
        case kPgUp:
        case kLeft:
        case kRight:
        case kEnd:
        case kDown:
        case kPgDn: return GlobeNext::ReenterWithClear;
        default: return std::nullopt;
    }
}

}  // namespace

// At the end of every frame, and at once when a row poll catches an extended
// key. A one-byte key caught during the rows waited in `HeldKey` until now.
GlobeNext GlobeKeyStage1(GlobeRun& run, std::string& key) {
    if (!run.HeldKey.empty()) key = run.HeldKey;
    if (key.empty()) return GlobeNext::LoopTest;
    if (char_code(key) == kEsc) end_program();
    return GlobeNext::LoopTest;
}

// The key that ended the frame loop. Scenario keys and digits end the globe;
// an extended key that is not the globe's own goes to HandleKey, and ends the
// globe when HandleKey chooses a scenario with it.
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
    if (const std::optional<GlobeNext> next = GlobeExtendedKey(run, extendedCode)) return *next;
    if (PassKeyToHandleKey(run.LastKey)) return GlobeNext::Return;
    return GlobeNext::ReenterWithClear;
}
