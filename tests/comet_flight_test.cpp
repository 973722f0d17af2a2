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

TEST(FlightsAhead, HelpersHandOverTheRecordsOfOneByOneInOrder) {
    // The column flown twice over, so that helpers wait for free room.
    std::vector<CometStart> starts = Column();
    starts.insert(starts.end(), starts.begin(), starts.end());
    const FlightRules rules = Rules(2, -80);
    std::vector<FlightRecord> alone(starts.size());
    const std::atomic<bool> never{false};
    for (size_t n = 0; n < starts.size(); ++n) ASSERT_TRUE(FlyComet(rules, starts[n], alone[n], &never));
    for (int helpers : {0, 3}) {
        SetFlightHelpers(helpers);
        AfterStartUp([&] {
            FlightsAhead flights(rules, starts);
            for (size_t n = 0; n < starts.size(); ++n) {
                ExpectSameRecord(AwaitFlight(flights, n), alone[n], std::to_string(helpers) + " helpers");
                FinishFlight(flights, n);
            }
            // Left with flights under way: the helpers stop and are waited for.
            FlightsAhead abandoned(rules, starts);
            AwaitFlight(abandoned, 0);
        });
    }
    SetFlightHelpers(-1);
}

TEST(FlightsAhead, AFlightAwaitedOnceTheEndIsRequestedEndsTheProgram) {
    SetFlightHelpers(0);  // flown on the waiting thread, which asks the platform
    bool ended = false;
    AfterStartUp([&] {
        FlightsAhead flights(Rules(0, -80), Column());
        request_end();
        try {
            AwaitFlight(flights, 0);
        } catch (const ProgramEnd&) {
            ended = true;
            throw;
        }
    });
    SetFlightHelpers(-1);
    EXPECT_TRUE(ended);
}

}  // namespace
