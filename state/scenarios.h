// Which scenario is which: every scenario's name, family and scenario key, written once.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class ScenarioId : uint8_t {
    SwiftTuttleFromAbove,
    FromAbove45,
    Overtaking,
    CrossingFromSun,
    HeadOn,
    ImpactAtStart,
    OrbitOutgassing,
    JupiterNearMiss,
    Jupiter10Years,
    JupiterYearLater,
    JupiterTwice,
    Demonstration,
    CarolinaBays,
    Saginaw1,
    Saginaw2,
};
constexpr int kScenarioCount = 15;

// The skip scenes fly past the Earth in 2-D; the Swift-Tuttle and Jupiter
// scenes move under the Sun and the planets; the demonstration and the
// regional scenarios run their own 3-D loops.
enum class ScenarioFamily : uint8_t { Skip, SwiftTuttle, Jupiter, Demonstration, Regional };

// The name the screens show and `Scenario` holds.
std::string_view ScenarioName(ScenarioId id);
ScenarioFamily FamilyOf(ScenarioId id);
// The scenario of exactly this name (byte for byte), and its family; none for any other text.
std::optional<ScenarioId> ScenarioNamed(std::string_view name);
std::optional<ScenarioFamily> FamilyNamed(std::string_view name);

// The scenario in `Scenario` now, and its family; none when it holds a name
// the table does not know.
std::optional<ScenarioId> CurrentScenario();
std::optional<ScenarioFamily> CurrentFamily();
bool IsCurrentScenario(ScenarioId id);
bool IsCurrentFamily(ScenarioFamily family);

// The one-byte scenario keys (Ctrl+A, D, E, F, Q, R, S, T, W, Y) and the
// function keys F1 to F5 (the second byte of the extended key).
std::optional<ScenarioId> ScenarioForCtrlKey(int code);
std::optional<ScenarioId> ScenarioForFunctionKey(int code);
