// Interim entry points of the demonstration and the regional scenarios: the scene's name and its keys.
#include <string>

#include "impact_scenarios/impact_scenarios.h"
#include "main/procedures.h"
#include "main/state.h"
#include "platform/platform.h"

namespace {

// The main loop's scenario keys that the demonstration hands back with the
// scenario already chosen (Ctrl+A restarts the demonstration inside it).
const char* DemoScenarioForKey(int code) {
    switch (code) {
        case 17: return "SwiftTuttle Impact at Start";
        case 23: return "SwiftTuttle Orbit, outgassing along the orbit";
        case 5: return "Impact Jupiter then Earth twice at 1.5 and 1.6 years later";
        case 18: return "Impact Jupiter then Earth a year later";
        case 20: return "Impact Jupiter, near miss Earth, then impact Earth 8.1 years later";
        case 25: return "Impact Jupiter then Earth 10.2 years later";
        case 4: return "Saginaw 1";
        case 6: return "Saginaw 2";
        case 19: return "Carolina Bays";
        default: return nullptr;
    }
}

bool IsRegionalScenarioKey(int code) {
    switch (code) {
        case 1: case 4: case 5: case 6: case 17: case 18: case 19: case 20: case 23: case 25: return true;
        default: return false;
    }
}

void SetEntryWindow() {
    Sim.WindowX1 = -14850;
    Sim.WindowY1 = -8355;
    Sim.WindowX2 = 14850;
    Sim.WindowY2 = 8355;
}

void SetCometRadius() { Sim.CometRadius = Sim.CometRadiusChoice != 0 ? Sim.CometRadiusChoice : 30; }

// An extended key goes to the shared key commands; a scenario they choose is
// handed back as "StartOver".
void PassExtendedKey(const std::string& key) {
    float code = static_cast<float>(char_code_at(key, 2));
    Sim.PendingKey = key;
    HandleKey(code, Sim.Scenario, Sim.PendingKey);
    if (Sim.PendingKey == "StartOver") {
        Sim.ShowPaths = 1;
        Sim.PathMode = 1;
    } else {
        Sim.PendingKey = "";
    }
}

// Shows the scenario's name, one frame per poll, until a key ends the visit.
// Returns the one-byte key that the caller's rules handle, or "" when the
// visit is already over (an extended key, or none left to handle).
std::string WaitForKey() {
    for (;;) {
        clear_screen();
        print_text_at(20, 20, Sim.Scenario);
        display_frame();
        const std::string key = read_key();
        if (key.empty()) continue;
        if (key.size() > 1) {
            PassExtendedKey(key);
            return "";
        }
        if (char_code(key) == 27) end_program();
        return key;
    }
}

}  // namespace

void ImpactProbabilityDemo() {
    Sim.CentralRadius = 6371;
    Sim.CometVX = -5;
    Sim.CometVY = 0;
    Sim.CometVZ = 0;
    SetEntryWindow();
    SetCometRadius();
    Sim.PendingKey = "";

    const std::string key = WaitForKey();
    if (key.empty()) return;
    const char* scenario = DemoScenarioForKey(char_code(key));
    if (scenario != nullptr) {
        Sim.Scenario = scenario;
        Sim.PendingKey = key;
    }
}

void RegionalImpactScenario() {
    Sim.CentralRadius = 6371;
    for (Sim.I = 1; Sim.I <= kGridCells; ++Sim.I) {
        for (Sim.J = 1; Sim.J <= kGridCells; ++Sim.J) {
            Sim.ParticleVX[Sim.I][Sim.J] = 0;
            Sim.ParticleVY[Sim.I][Sim.J] = 0;
            Sim.ParticleVZ[Sim.I][Sim.J] = 0;
            Sim.ParticleState[Sim.I][Sim.J] = 0;
            Sim.ParticleColour[Sim.I][Sim.J] = rgb_colour(0, 0, 0);
        }
    }
    for (int record = 1; record <= kCraterRecordsLast; ++record) {
        for (int comet = 0; comet <= kCraterCometsLast; ++comet) {
            Sim.CraterX[record][comet] = 0;
            Sim.CraterY[record][comet] = 0;
            Sim.CraterZ[record][comet] = 0;
            Sim.CraterRadius[record][comet] = 0;
        }
    }
    for (int bin = 0; bin <= kImpactBinsLast; ++bin) {
        Sim.ImpactCount[bin] = 0;
        Sim.ImpactPercent[bin] = 0;
    }
    SetEntryWindow();
    SetCometRadius();
    Sim.PendingKey = "";

    const std::string key = WaitForKey();
    if (key.empty()) return;
    if (IsRegionalScenarioKey(char_code(key))) {
        SetEntryWindow();
        Sim.AlternateView = "No";
        Sim.PendingKey = key;
    }
}
