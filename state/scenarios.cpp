// The scenario identity table: names, families and scenario keys.
#include "state/scenarios.h"

#include "state/state.h"

namespace {

struct Identity {
    ScenarioId id;
    std::string_view name;
    ScenarioFamily family;
    int ctrlKey;      // one-byte key code, 0 for none
    int functionKey;  // second byte of the extended key, 0 for none
};

// Rows must follow the enum's order, which the static_assert below checks. Each nonzero key code
// appears in only one row, so the key searches find exactly one scenario.
constexpr Identity kIdentities[kScenarioCount] = {
    {ScenarioId::SwiftTuttleFromAbove,
     "Swift Tuttle from above at 66.55 degrees after impact - Relative Speed 42 km/s", ScenarioFamily::Skip, 0, 59},
    {ScenarioId::FromAbove45, "From Above at 45 degrees - Relative Speed 40 km/s", ScenarioFamily::Skip, 0, 60},
    {ScenarioId::Overtaking, "Overtaking Earth from behind at 10 km/s", ScenarioFamily::Skip, 0, 61},
    {ScenarioId::CrossingFromSun, "Crossing from Sun 100km comet - Relative Speed 40 km/s", ScenarioFamily::Skip, 0,
     62},
    {ScenarioId::HeadOn, "Head On Impact as if Halley's comet hit - Relative Speed 70 km/s", ScenarioFamily::Skip, 0,
     63},
    {ScenarioId::ImpactAtStart, "SwiftTuttle Impact at Start", ScenarioFamily::SwiftTuttle, 17, 0},
    {ScenarioId::OrbitOutgassing, "SwiftTuttle Orbit, outgassing along the orbit", ScenarioFamily::SwiftTuttle, 23,
     0},
    {ScenarioId::JupiterNearMiss, "Impact Jupiter, near miss Earth, then impact Earth 8.1 years later",
     ScenarioFamily::Jupiter, 20, 0},
    {ScenarioId::Jupiter10Years, "Impact Jupiter then Earth 10.2 years later", ScenarioFamily::Jupiter, 25, 0},
    {ScenarioId::JupiterYearLater, "Impact Jupiter then Earth a year later", ScenarioFamily::Jupiter, 18, 0},
    {ScenarioId::JupiterTwice, "Impact Jupiter then Earth twice at 1.5 and 1.6 years later", ScenarioFamily::Jupiter,
     5, 0},
    {ScenarioId::Demonstration, "Demonstration of impact probabilities", ScenarioFamily::Demonstration, 1, 0},
    {ScenarioId::CarolinaBays, "Carolina Bays", ScenarioFamily::Regional, 19, 0},
    {ScenarioId::Saginaw1, "Saginaw 1", ScenarioFamily::Regional, 4, 0},
    {ScenarioId::Saginaw2, "Saginaw 2", ScenarioFamily::Regional, 6, 0},
};

// Runs at compile time, so reordering the rows or the enum without the other stops the build.
constexpr bool RowsInIdOrder() {
    for (int k = 0; k < kScenarioCount; ++k)
        if (static_cast<int>(kIdentities[k].id) != k) return false;
    return true;
}
static_assert(RowsInIdOrder(), "the identity rows are indexed by their id");

// Indexes directly, so id must be one of the enum's named values.
const Identity& IdentityOf(ScenarioId id) { return kIdentities[static_cast<int>(id)]; }

}  // namespace

std::string_view ScenarioName(ScenarioId id) { return IdentityOf(id).name; }
ScenarioFamily FamilyOf(ScenarioId id) { return IdentityOf(id).family; }

// Linear search with exact comparison, so a name differing in case or spacing gives none.
std::optional<ScenarioId> ScenarioNamed(std::string_view name) {
    for (const Identity& row : kIdentities)
        if (name == row.name) return row.id;
    return std::nullopt;
}

// Unknown names give none rather than a family.
std::optional<ScenarioFamily> FamilyNamed(std::string_view name) {
    const std::optional<ScenarioId> id = ScenarioNamed(name);
    if (!id) return std::nullopt;
    return FamilyOf(*id);
}

// Reads Sim.Scenario on each call, so the result follows whatever name the state holds now.
std::optional<ScenarioId> CurrentScenario() { return ScenarioNamed(Sim.Scenario); }
std::optional<ScenarioFamily> CurrentFamily() { return FamilyNamed(Sim.Scenario); }

// Compares against the name without a search; a name the table does not know gives false for every
// id.
bool IsCurrentScenario(ScenarioId id) { return Sim.Scenario == ScenarioName(id); }
// An unknown scenario gives none, which compares unequal to every family, so the result is false.
bool IsCurrentFamily(ScenarioFamily family) { return CurrentFamily() == family; }

std::optional<ScenarioId> ScenarioForCtrlKey(int code) {
    // Code 0 marks "no key" in the table; without this check it would match the first skip row,
    // which has no Ctrl key.
    if (code == 0) return std::nullopt;
    for (const Identity& row : kIdentities)
        if (row.ctrlKey == code) return row.id;
    return std::nullopt;
}

std::optional<ScenarioId> ScenarioForFunctionKey(int code) {
    // Every non-skip row has function key 0, so without this check code 0 would match
    // ImpactAtStart.
    if (code == 0) return std::nullopt;
    for (const Identity& row : kIdentities)
        if (row.functionKey == code) return row.id;
    return std::nullopt;
}
