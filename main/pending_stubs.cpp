// Interim versions of the status bars, key dispatch, pause page and key commands,
// enough to present frames and switch scenes until the full versions land.
#include <string>

#include "main/procedures.h"
#include "main/state.h"
#include "platform/platform.h"

void StatusBarsAndImageSeries() {
    set_colour(rgb_colour(255, 255, 255), rgb_colour(0, 0, 0));
    display_frame();
}

bool DispatchKey() {
    if (Sim.KeyPress.empty()) return false;
    Sim.KeyCode2 = 0;
    Sim.KeyCode1 = static_cast<float>(char_code(Sim.KeyPress));
    if (Sim.KeyPress.size() > 1) Sim.KeyCode2 = static_cast<float>(char_code_at(Sim.KeyPress, 2));
    if (Sim.KeyCode2 != 0) {
        HandleKey(Sim.KeyCode2, Sim.Scenario, Sim.KeyPress);
        if (Sim.KeyPress == "StartOver") return true;
    }
    if (Sim.KeyCode1 == 27) end_program();
    struct Choice {
        int code;
        const char* name;
    };
    static const Choice kChoices[] = {
        {17, "SwiftTuttle Impact at Start"},
        {23, "SwiftTuttle Orbit, outgassing along the orbit"},
        {5, "Impact Jupiter then Earth twice at 1.5 and 1.6 years later"},
        {18, "Impact Jupiter then Earth a year later"},
        {20, "Impact Jupiter, near miss Earth, then impact Earth 8.1 years later"},
        {25, "Impact Jupiter then Earth 10.2 years later"},
        {1, "Demonstration of impact probabilities"},
        {4, "Saginaw 1"},
        {6, "Saginaw 2"},
        {19, "Carolina Bays"},
    };
    for (const Choice& c : kChoices) {
        if (Sim.KeyCode1 == static_cast<float>(c.code)) {
            Sim.Scenario = c.name;
            Sim.KeyPress = "StartOver";
            return true;
        }
    }
    Sim.KeyPress = "";
    return false;
}

bool PausePage() { return false; }

void HandleKey(float& keyCode, std::string& scenario, std::string& keyString) {
    static const char* const kSkipScenes[] = {
        "Swift Tuttle from above at 66.55 degrees after impact - Relative Speed 42 km/s",
        "From Above at 45 degrees - Relative Speed 40 km/s",
        "Overtaking Earth from behind at 10 km/s",
        "Crossing from Sun 100km comet - Relative Speed 40 km/s",
        "Head On Impact as if Halley's comet hit - Relative Speed 70 km/s",
    };
    if (keyCode >= 59 && keyCode <= 63) {
        scenario = kSkipScenes[static_cast<int>(keyCode) - 59];
        keyString = "StartOver";
    }
}
