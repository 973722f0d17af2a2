// The hand-back of a loop's ending key to the main loop.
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
