// The scenario table: the start parameters that each scenario name selects.
#include <optional>

#include "main/procedures.h"
#include "platform/platform.h"
#include "state/scenarios.h"
#include "state/state.h"

namespace {

// One row per scenario, copied field by field into the shared state by ApplyScenarioRow before its
// family's settings run; those settings may overwrite what the row gave.
struct ScenarioRow {
    ScenarioId id;
    float cometVX, cometVY;
    float startX, startY;  // the regional rows compute startY from the central body
    double radius;
    float window[4];  // left, bottom, right, top; the Jupiter rows compute theirs
    double zoomStep[4];
    float zoomStep5;
    float earthTilt;
    const char* reemitOn;  // nullptr: the value of the scenario before stays
    const char* impactAtStart;  // nullptr: the restart's value stays
};

constexpr float kSkipWindowA[4] = {-3000, -10000, 35000, 11375};
constexpr float kSkipWindowB[4] = {-3000, -12000, 35000, 9375};
constexpr float kSwiftTuttleWindow[4] = {-900000000.0f, -2290000000.0f, 9000000000.0f, 4290000000.0f};
constexpr float kRegionalWindow[4] = {-52500, -60000, 179340, 64740};
constexpr float kNoWindow[4] = {0, 0, 0, 0};

// A C array member cannot be initialised from another array, so the macro spells out its four
// elements as a brace list.
#define W4(a) {a[0], a[1], a[2], a[3]}

// Looked up by a linear scan for the row whose id matches; the first match wins, so the order
// matters only if an id appeared twice.
const ScenarioRow kRows[] = {
    {ScenarioId::Overtaking, 10, 0, -1850, 5500, 50, W4(kSkipWindowA),
     {300, 800, 1450, 2000}, 5000, 17, "Yes", nullptr},
    {ScenarioId::FromAbove45, 25.5f, -25, 4000, 8000, 100,
     W4(kSkipWindowB), {50, 400, 550, 750}, 3000, -3, "Yes", nullptr},
    {ScenarioId::SwiftTuttleFromAbove, 18.95f,
     -36.7f, 6165, 10000, 50, W4(kSkipWindowB), {1, 200, 300, 850}, 3000, -23.4f, "Yes", nullptr},
    {ScenarioId::CrossingFromSun, 40, -3, -10500, 5440, 50,
     {-4000, -8000, 28000, 10000}, {1, 300, 500, 850}, 3000, 23.4f, "Yes", nullptr},
    {ScenarioId::HeadOn, -70, 5, 22000, 2950, 40,
     {-10000, -4000, 22000, 14000}, {1, 155, 270, 650}, 3000, 23.4f, "Yes", nullptr},
    {ScenarioId::ImpactAtStart, -7740, 42137, -149000000.0f, 1000, 50,
     W4(kSwiftTuttleWindow), {1, 300, 500, 850}, 3000, 23.4f, nullptr, "Yes"},
    {ScenarioId::OrbitOutgassing, -7740, 42137, -149000000.0f, 1000,
     50, W4(kSwiftTuttleWindow), {1, 300, 500, 850}, 3000, 23.4f, nullptr, "No"},
    {ScenarioId::JupiterNearMiss, 222.9f, -1800,
     -779570400.0f, 0, 50, W4(kNoWindow), {1, 300, 500, 850}, 3000, 23.4f, nullptr, nullptr},
    {ScenarioId::Jupiter10Years, 12000, 8000, -799000000.0f, 15430000.0f,
     50, W4(kNoWindow), {1, 300, 500, 850}, 3000, 23.4f, nullptr, nullptr},
    {ScenarioId::JupiterYearLater, 12050, 0, -1000000000.0f, 250000000.0f, 50,
     W4(kNoWindow), {1, 300, 500, 850}, 3000, 23.4f, nullptr, nullptr},
    {ScenarioId::JupiterTwice, 13468, 1500,
     -820750000.0f, 40000000.0f, 50, W4(kNoWindow), {1, 300, 500, 850}, 3000, 23.4f, nullptr, nullptr},
    {ScenarioId::Demonstration, -2, 0, 100000, 0, 25,
     W4(kRegionalWindow), {0, 0, 0, 0}, 0, 0, "No", nullptr},
    {ScenarioId::CarolinaBays, -40, 0, 100000, 0, 25, W4(kRegionalWindow), {0, 0, 0, 0}, 0, 0,
     "No", nullptr},
    {ScenarioId::Saginaw1, -40, 0, 100000, 0, 25, W4(kRegionalWindow), {0, 0, 0, 0}, 0, 0,
     "No", nullptr},
    {ScenarioId::Saginaw2, -40, 0, 100000, 0, 25, W4(kRegionalWindow), {0, 0, 0, 0}, 0, 0,
     "No", nullptr},
};

#undef W4

// CentralGM is derived from CentralMass, so the mass must be set first; the central body set
// before this call is replaced by the Sun for the Swift-Tuttle rows.
void ApplySwiftTuttleFamily(const ScenarioRow& row) {
    // The Sun is the central body; its radius is the drawn size, not the real one.
    Sim.CentralX = 0;
    Sim.CentralY = 0;
    Sim.CentralMass = 1.9891e30;
    Sim.CentralGM = Sim.GravConst * Sim.CentralMass;
    Sim.CentralRadius = 1400000.0 * 30;
    Sim.AccelStep = 182900000;
    Sim.TimeStep = 175;
    Sim.AutoZoom = 0;
    Sim.LatitudeLines = 0;
    Sim.Outgassing = "Yes";
    Sim.SwiftTuttleScene = "Yes";
    // Both Swift-Tuttle rows give a value here: "Yes" for ImpactAtStart, which makes
    // BuildParticles seed the outgassing cloud, and "No" for OrbitOutgassing.
    Sim.ImpactAtStart = row.impactAtStart;
    Sim.AlternateView = "No";
}

// AccelStep ends at 182900000 / 5 = 36580000 and TimeStep at 175 / 5 = 35.
void ApplyJupiterFamily() {
    // A fifth of the Swift-Tuttle step, as a division of the undivided values.
    Sim.AccelStep = 182900000;
    Sim.AccelStep = Sim.AccelStep / 5;
    Sim.TimeStep = 175;
    Sim.TimeStep = Sim.TimeStep / 5;
    Sim.AutoZoom = 0;
    Sim.LatitudeLines = 0;
    Sim.ShowPaths = 1;
    Sim.PathMode = 1;
    Sim.Outgassing = "No";
    Sim.SwiftTuttleScene = "No";
    Sim.DebrisColumns = 200;
    Sim.SunDrawRadius = 1400000.0 * 10;
    Sim.EarthNear = "No";
    Sim.JupiterBreakup = "No";
    Sim.EarthBreakupDone = "";
    Sim.ZoomScale = 1500000;
    Sim.BaseWindowX1 = -960;
    Sim.BaseWindowY1 = -540;
    Sim.BaseWindowX2 = 960;
    Sim.BaseWindowY2 = 540;
    // The window is the base rectangle scaled by ZoomScale: -960 * 1500000 gives -1.44e9 on the
    // left, -540 * 1500000 gives -8.1e8 at the bottom. These replace the zeros that kNoWindow put
    // there.
    Sim.WindowX1 = Sim.BaseWindowX1 * Sim.ZoomScale;
    Sim.WindowY1 = Sim.BaseWindowY1 * Sim.ZoomScale;
    Sim.WindowX2 = Sim.BaseWindowX2 * Sim.ZoomScale;
    Sim.WindowY2 = Sim.BaseWindowY2 * Sim.ZoomScale;
}

// The row of the scenario in `Scenario`; nullptr for a name the table does not hold.
const ScenarioRow* CurrentRow() {
    // An empty optional means the name in `Scenario` is not a known scenario, and the caller then
    // changes nothing.
    const std::optional<ScenarioId> id = CurrentScenario();
    if (!id) return nullptr;
    for (const ScenarioRow& row : kRows)
        if (row.id == *id) return &row;
    return nullptr;
}

void ApplyDemoOrRegionalFamily() {
    // This replaces the row's startY, which is 0 in these rows, and follows the central body: with
    // CentralY at 0, StartY is 25000.
    Sim.StartY = static_cast<float>(Sim.CentralY - 250 + 25250);
    Sim.AutoZoom = 0;
    Sim.LatitudeLines = 0;
    Sim.ShowPaths = 0;
    Sim.PathMode = 0;
    Sim.CometVZ = 0;
    Sim.SaveFileName = "D:/Halvoria/";
}

}  // namespace

// Callers must set `Scenario` first, because the row is found from it. An unknown name returns at
// once and leaves every value as it was.
void ApplyScenarioRow() {
    const ScenarioRow* found = CurrentRow();
    if (found == nullptr) return;
    const ScenarioRow& row = *found;

    Sim.CometVX = row.cometVX;
    Sim.CometVY = row.cometVY;
    Sim.StartX = row.startX;
    Sim.StartY = row.startY;
    // A nonzero radius choice overrides the row's radius; for example, a choice of 150 replaces
    // the 50 of the Overtaking row. A choice of 0 keeps the row's value.
    Sim.CometRadius = Sim.CometRadiusChoice != 0 ? Sim.CometRadiusChoice : row.radius;
    Sim.WindowX1 = row.window[0];
    Sim.WindowY1 = row.window[1];
    Sim.WindowX2 = row.window[2];
    Sim.WindowY2 = row.window[3];
    Sim.AutoZoomStep1 = row.zoomStep[0];
    Sim.AutoZoomStep2 = row.zoomStep[1];
    Sim.AutoZoomStep3 = row.zoomStep[2];
    Sim.AutoZoomStep4 = row.zoomStep[3];
    Sim.AutoZoomStep5 = row.zoomStep5;
    Sim.EarthTilt = row.earthTilt;
    // The Swift-Tuttle and Jupiter rows hold nullptr here, so they keep ReemitOn from the scenario
    // that ran before.
    if (row.reemitOn != nullptr) Sim.ReemitOn = row.reemitOn;

    // This runs after the common copy so that the family values win: the Jupiter window replaces
    // the row's zeros, and the regional StartY replaces the row's.
    switch (FamilyOf(row.id)) {
        case ScenarioFamily::Skip:
            // The skip family sets only SunGM; its central body, steps and window come from
            // elsewhere or from the row.
            Sim.SunGM = 1.3275412528e11;  // km³/s² in the skip scenes
            break;
        case ScenarioFamily::SwiftTuttle:
            ApplySwiftTuttleFamily(row);
            break;
        case ScenarioFamily::Jupiter:
            ApplyJupiterFamily();
            break;
        case ScenarioFamily::Demonstration:
        case ScenarioFamily::Regional:
            ApplyDemoOrRegionalFamily();
            break;
    }
}
