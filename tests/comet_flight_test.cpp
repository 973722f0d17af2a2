// The 3-D comet flight: side by side as one by one, flown ahead on helpers as on the drawing thread, and stopped by an end request.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "impact_scenarios/demonstration.h"
#include "impact_scenarios/flight_ahead.h"
#include "impact_scenarios/impact_shared.h"
#include "tests/test_support.h"

namespace {

// The default grid's rules: radius 30, 5 km/s.
FlightRules Rules(int16_t pathMode, float dotInterval) {
    return DemoFlightRules(30, 6371, 6.67408e-11 * 5.972e24, 2000000, pathMode, dotInterval);
}

// A column of the default grid's band: misses, skips and impacts at all angles.
std::vector<CometStart> Column() {
    std::vector<CometStart> starts;
    for (float k = 1; k <= 262; k += 13) starts.push_back({160000, 15720 - 120 * k, 15720 - 120 * 131, -5, 0, 0});
    return starts;
}

bool SameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

void ExpectSameRecord(const FlightRecord& a, const FlightRecord& b, const std::string& what) {
    EXPECT_TRUE(SameBytes(&a.End, &b.End, sizeof a.End)) << what;
    EXPECT_EQ(a.Passes, b.Passes) << what;
    ASSERT_EQ(a.Events.size(), b.Events.size()) << what;
    for (size_t e = 0; e < a.Events.size(); ++e) {
        const FlightEvent& x = a.Events[e];
        const FlightEvent& y = b.Events[e];
        EXPECT_TRUE(x.Kind == y.Kind && x.RadiusSet == y.RadiusSet && x.CometX == y.CometX && x.CometY == y.CometY &&
                    x.CometZ == y.CometZ && x.FlightVX == y.FlightVX && x.ContactDepth == y.ContactDepth &&
                    x.ContactRadius == y.ContactRadius && x.ImpactAngle == y.ImpactAngle &&
                    x.ImpactSpeed == y.ImpactSpeed)
            << what << ", event " << e;
    }
}

TEST(CometFlight, SideBySideGivesTheRecordsOfOneByOne) {
    const std::vector<CometStart> starts = Column();
    for (const FlightRules& rules : {Rules(0, -80), Rules(1, -80), Rules(2, -80)}) {
        std::vector<FlightRecord> together(starts.size()), alone(starts.size());
        const std::atomic<bool> never{false};
        ASSERT_TRUE(FlyComets(rules, starts.data(), together.data(), static_cast<int>(starts.size()), &never));
        for (size_t n = 0; n < starts.size(); ++n) ASSERT_TRUE(FlyComet(rules, starts[n], alone[n], &never));
        int impacts = 0, misses = 0, dots = 0;
        for (size_t n = 0; n < starts.size(); ++n) {
            ExpectSameRecord(together[n], alone[n], "path mode " + std::to_string(rules.PathMode));
            for (const FlightEvent& e : alone[n].Events) {
                impacts += e.Kind == FlightEventKind::FullImpact;
                dots += e.Kind == FlightEventKind::PathDot;
            }
            misses += alone[n].End.ContactFlag == 0;
        }
        // The column holds both kinds of comet, so both kinds of record were compared.
        EXPECT_GT(impacts, 3);
        EXPECT_GE(misses, 2);
        EXPECT_EQ(dots > 0, rules.PathMode != 0);
    }
}

TEST(CometFlight, AFlightEndsWithTheProgramOnceAnEndIsRequested) {
    // A miss flies some 56,000 passes; the flight asks every few thousand.
    const CometStart far{160000, 15600, 15600, -5, 0, 0};
    bool thrown = false;
    AfterStartUp([&] {
        request_end();
        FlightRecord record;
        try {
            FlyComet(Rules(0, -80), far, record);
        } catch (const ProgramEnd&) {
            thrown = true;
            EXPECT_LT(record.Passes, 10000u);
            throw;
        }
    });
    EXPECT_TRUE(thrown);
    std::atomic<bool> cancel{true};
    FlightRecord record;
    EXPECT_FALSE(FlyComet(Rules(0, -80), far, record, &cancel));
}

// The demonstration with the largest radius, so that its grid is small, in
// each path mode (F7 after the first comet, twice for mode 2); what it drew
// and counted by the end of the grid.
struct GridOutcome {
    std::vector<Colour> screen;
    std::vector<double> counts;
    float calculated = 0;
};

// The frames of the whole run: each F7 takes the set-up and the first comet
// of a grid, then the set-up, each comet and each layer of the last grid.
uint64_t RunFrames(int f7Presses, float band, float stepY, float stepZ) {
    const auto count = [&](float step) { return static_cast<uint64_t>((band - 1) / step) + 1; };
    const uint64_t layers = count(stepZ);
    return 2 * static_cast<uint64_t>(f7Presses) + 1 + layers * count(stepY) + layers;
}

GridOutcome RunSmallGrid(int helpers, int f7Presses) {
    RunHooks hooks;
    hooks.beforeLoop = [] { Sim.CometRadiusChoice = 160; };
    RunScene(kDemo, {}, 1, hooks);  // the set-up alone, for the size of the grid
    const DemonstrationTally t = Sim.DemoTally;

    SetFlightHelpers(helpers);
    GridOutcome outcome;
    RunScene(kDemo, std::vector<std::string>(static_cast<size_t>(f7Presses), "F7"),
             RunFrames(f7Presses, t.CaptureBand, t.GridStepY, t.GridStepZ), hooks);
    Frame last;  // the last frame presented: the end of the grid
    if (take_newest_frame(last)) outcome.screen = last.pixels;
    outcome.counts.assign(Sim.ImpactCount, Sim.ImpactCount + 21);
    outcome.calculated = Sim.DemoTally.CometsCalculated;
    SetFlightHelpers(-1);
    return outcome;
}

TEST(FlightsAhead, HelpersDrawAndCountWhatOneThreadDoes) {
    for (int f7 : {0, 1, 2}) {
        const GridOutcome alone = RunSmallGrid(0, f7);
        const GridOutcome helped = RunSmallGrid(3, f7);
        EXPECT_GT(alone.calculated, 50) << "path mode " << f7;  // the whole grid
        EXPECT_EQ(alone.calculated, Sim.DemoTally.CometsCalculated);
        EXPECT_EQ(helped.calculated, alone.calculated) << "path mode " << f7;
        EXPECT_EQ(helped.counts, alone.counts) << "path mode " << f7;
        EXPECT_FALSE(alone.screen.empty());
        EXPECT_TRUE(helped.screen == alone.screen) << "path mode " << f7;
    }
}

}  // namespace
