// Interim entry point of the regional scenarios: the scene's name and its keys.
#include <optional>
#include <string>

#include "impact_scenarios/impact_scenarios.h"
#include "key_commands/key_commands.h"
#include "platform/platform.h"
#include "state/scenarios.h"
#include "state/state.h"

namespace {

void SetEntryWindow() {
    Sim.WindowX1 = -14850;
    Sim.WindowY1 = -8355;
    Sim.WindowX2 = 14850;
    Sim.WindowY2 = 8355;
}

void SetCometRadius() { Sim.CometRadius = Sim.CometRadiusChoice != 0 ? Sim.CometRadiusChoice : 30; }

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
            std::string keyString = key;
            PassKeyToHandleKey(keyString);
            return "";
        }
        if (char_code(key) == 27) end_program();
        return key;
    }
}

}  // namespace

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
    if (ScenarioForCtrlKey(char_code(key))) {
        SetEntryWindow();
        Sim.AlternateView = "No";
        Sim.PendingKey = key;
    }
}
