// The hand-back of a loop's ending key to the main loop, and the colour step that every loop's backquote takes.
#include "key_commands/key_commands.h"

#include "platform/platform.h"
#include "state/state.h"

bool PassKeyToHandleKey(std::string& keyString) {
    Sim.PendingKey = "";
    float code = static_cast<float>(char_code_at(keyString, 2));
    HandleKey(code, Sim.Scenario, keyString);
    if (keyString != "StartOver") return false;
    Sim.PendingKey = "StartOver";
    Sim.ShowPaths = 1;
    Sim.PathMode = 1;
    return true;
}

void NextUniformColour() {
    if (Sim.UniformColourName == "No") {
        Sim.UniformColourName = "White";
        Sim.UniformColour = rgb_colour(255, 255, 255);
    } else if (Sim.UniformColourName == "White") {
        Sim.UniformColourName = "Yellow";
        Sim.UniformColour = rgb_colour(255, 255, 0);
    } else if (Sim.UniformColourName == "Yellow") {
        Sim.UniformColourName = "Green";
        Sim.UniformColour = rgb_colour(0, 255, 0);
    } else if (Sim.UniformColourName == "Green") {
        Sim.UniformColourName = "No";
    }
}
