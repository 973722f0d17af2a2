// The main loop's key step: extended keys to HandleKey, then the one-byte keys, image saving and the screen sizes.
#include <optional>
#include <string>

#include "image_saving/image_saving.h"
#include "main/procedures.h"
#include "state/scenarios.h"
#include "state/state.h"
#include "platform/platform.h"

namespace {

constexpr int kEsc = 27;
constexpr int kSpace = 32;
constexpr int kCtrlP = 16;
constexpr int kBackquote = 96;

// Digit keys set the debris-cloud width only this early in the impact-at-start scene.
constexpr int32_t kLastDebrisWidthStep = 20000;

// Width of the impact-at-start debris cloud for the digit keys 0 to 9.
constexpr double kDebrisColumnsByDigit[10] = {16.67, 33.34, 66.67, 100, 133.34, 166.67, 200, 233.34, 266.676, 300};

struct ScreenSize {
    int width, height;
};

// Screen sizes by step 2 to 9; step 10 is full screen, and the start-up
// screen of 1777 x 1000 counts as step 9.
constexpr int kSmallestStep = 2;
constexpr int kFullScreenStep = 10;
constexpr ScreenSize kScreenSizes[kFullScreenStep] = {
    {0, 0},     {0, 0},     {800, 450},   {900, 506},   {1080, 607},
    {1200, 675}, {1200, 675}, {1440, 810}, {1600, 900}, {1776, 999},
};

// The old screen image goes once the new one has taken its place.
void ReplaceScreen(int width, int height) {
    const ImageHandle old = screen_image();
    set_screen(new_image(width, height));
    if (old != 0 && old != screen_image()) free_image(old);
}

// L and s: one size step up, then full screen.
void LargerScreen() {
    const int step = Sim.ScreenSizeIndex;
    if (step >= kSmallestStep && step < kFullScreenStep - 1) {
        ReplaceScreen(kScreenSizes[step + 1].width, kScreenSizes[step + 1].height);
        Sim.ScreenSizeIndex = static_cast<int16_t>(step + 1);
    } else if (step == kFullScreenStep - 1) {
        set_full_screen(true);
        Sim.ScreenSizeIndex = kFullScreenStep;
    }
}

// S and l: out of full screen to 1776 x 999, then one size step down.
void SmallerScreen() {
    const int step = Sim.ScreenSizeIndex;
    if (step > kSmallestStep && step < kFullScreenStep) {
        ReplaceScreen(kScreenSizes[step - 1].width, kScreenSizes[step - 1].height);
        Sim.ScreenSizeIndex = static_cast<int16_t>(step - 1);
    } else if (step == kFullScreenStep) {
        set_full_screen(false);
        ReplaceScreen(kScreenSizes[kFullScreenStep - 1].width, kScreenSizes[kFullScreenStep - 1].height);
        Sim.ScreenSizeIndex = kFullScreenStep - 1;
    }
}

// The desktop rectangle where the window's screen lies.
ImageHandle CaptureScreen() { return capture_desktop(5, 5, 1772, 995); }

std::string StepFileName() { return Sim.SaveFileName + long_to_string(Sim.StepCount); }

// Ctrl+P: saves the screen now, unless a series is running, which it ends.
// Only a file actually written is announced with the text and the beep.
void SaveScreenNow() {
    Sim.CapturedImage = CaptureScreen();
    Sim.ImageFileName = StepFileName();
    bool saved = false;
    if (Sim.CapturedImage != 0) {
        if (Sim.SaveCount == 0) saved = SaveImage(Sim.CapturedImage, Sim.ImageFileName);
        free_image(Sim.CapturedImage);
    }
    if (saved) {
        set_colour(rgb_colour(255, 55, 55), rgb_colour(215, 215, 185));
        print_text_at(1600, 982, " SAVING SCREEN  ");
    }
    set_colour(rgb_colour(255, 255, 255), rgb_colour(0, 0, 0));
    display_frame();
    Sim.SaveCount = 0;
    if (saved) beep();
}

// P: the image-saving dialog. The first image of a series is the frame on
// which P was pressed, captured before the dialog covers it.
void OpenSaveDialog() {
    Sim.CapturedImage = CaptureScreen();
    ImageSaveDialog();
    if (Sim.SaveCount > 0) {
        Sim.SaveCount = static_cast<int16_t>(Sim.SaveCount - 1);
        Sim.ImageFileName = StepFileName();
        if (Sim.CapturedImage != 0) SaveImage(Sim.CapturedImage, Sim.ImageFileName);
    }
    if (Sim.CapturedImage != 0) free_image(Sim.CapturedImage);
}

bool Restart() {
    Sim.KeyPress = "StartOver";
    return true;
}

// The one-byte keys; true when the restart point is to be entered.
bool OneByteKey(int code) {
    if (IsCurrentScenario(ScenarioId::ImpactAtStart) && Sim.StepCount < kLastDebrisWidthStep && code >= '0' && code <= '9') {
        Sim.DebrisColumns = kDebrisColumnsByDigit[code - '0'];
        return Restart();
    }
    if (IsCurrentFamily(ScenarioFamily::SwiftTuttle) && code == kBackquote) NextUniformColour();
    if (code == kEsc) end_program();
    // The one-byte scenario keys; F1 to F5 choose the skip scenes in HandleKey.
    if (const std::optional<ScenarioId> chosen = ScenarioForCtrlKey(code)) {
        Sim.Scenario = ScenarioName(*chosen);
        return Restart();
    }
    if (code == kCtrlP) {
        SaveScreenNow();
    } else if (code == 'P' || code == 'p') {
        OpenSaveDialog();
    } else if (code == 'L' || code == 's') {
        LargerScreen();
    } else if (code == 'S' || code == 'l') {
        SmallerScreen();
    } else if (code == kSpace) {
        PausePage();
        // The pause page restarts at once, without dispatching the key again.
        if (Sim.PendingKey == "StartOver") return Restart();
    }
    return false;
}

}  // namespace

bool DispatchKey() {
    if (Sim.KeyPress.empty()) return false;
    Sim.KeyCode2 = 0;
    Sim.KeyCode1 = static_cast<float>(char_code(Sim.KeyPress));
    if (Sim.KeyPress.size() > 1) Sim.KeyCode2 = static_cast<float>(char_code_at(Sim.KeyPress, 2));

    // An extended key, or the "StartOver" that a scenario procedure hands
    // back: it restarts here, before its first letter could act as a key.
    if (Sim.KeyCode2 != 0) HandleKey(Sim.KeyCode2, Sim.Scenario, Sim.KeyPress);
    if (Sim.KeyPress == "StartOver") return true;

    if (Sim.KeyPress.size() == 1 && OneByteKey(char_code(Sim.KeyPress))) return true;
    Sim.KeyPress = "";
    return false;
}
