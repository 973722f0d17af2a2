// The impact-angle rule, the angle bins, the shares and the two impact-angle recording procedures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "impact_scenarios/impact_scenarios.h"
#include "impact_scenarios/impact_shared.h"
#include "tests/test_support.h"

namespace {

// The angle of a step straight down: q = 1 gives ArcCos = 3.1415927 and
// 180 · 3.1415927 (single) / π − 90 = 90.0000076 (single); worked out by hand
// with the single-precision roundings.
constexpr float kStraightDown = 90.00000762939453f;

TEST(ImpactAngle, RuleOnHandMadeSteps) {
    struct Case {
        const char* name;
        float p[3], x[3];
        float angle;  // degrees, single precision
        float bin;
    };
    // Worked out step by step in single precision (the dot product, q and the
    // angle), the lengths in double, in a short script written from the rule.
    const Case cases[] = {
        {"no movement: P = X", {5, 5, 5}, {5, 5, 5}, kStraightDown, 18},
        {"a tiny step: the denominator below 1e-7", {1e-5f, 0, 0}, {1.1e-5f, 0, 0}, kStraightDown, 18},
        {"straight at the centre: q below -1, clamped", {7000, 0, 0}, {6990, 0, 0}, kStraightDown, 18},
        {"at the centre off the axis: clamped", {7000, 700, 0}, {6900, 690, 0}, kStraightDown, 18},
        {"grazing: q = -0.0015625", {6400, -10, 0}, {6400, 10, 0}, 0.08952730894088745f, 1},
        {"square to the radius: q = 0, the bin of misses", {6400, 0, 0}, {6400, 20, 0}, 2.6562602215562947e-06f, 0},
        {"in between: q = -0.71807", {6500, 0, 0}, {6400, 100, 0}, 45.895164489746094f, 10},
    };
    for (const Case& c : cases) {
        const float angle = ImpactAngleOf(c.p[0], c.p[1], c.p[2], c.x[0], c.x[1], c.x[2]);
        EXPECT_EQ(angle, c.angle) << c.name;
        EXPECT_EQ(AngleBinOf(angle), c.bin) << c.name;
    }
}

TEST(ImpactAngle, BinsPutTheBoundariesIntoTheLowerBin) {
    struct Case {
        float angle, bin;
    };
    // 1 + floor(angle / 5 − 0.0001), within 0 to 20.
    const Case cases[] = {{0, 0},    {-3, 0},       {0.0004f, 0}, {0.001f, 1}, {5, 1},
                          {5.0004f, 1}, {5.001f, 2}, {44.9f, 9},   {90, 18},   {92, 19},
                          {97, 20},  {300, 20}};
    for (const Case& c : cases) EXPECT_EQ(AngleBinOf(c.angle), c.bin) << c.angle;
}

TEST(ImpactAngle, RingColoursByAngle) {
    struct Case {
        float angle;
        Colour colour;
    };
    const Case cases[] = {
        {1.9f, rgb_colour(255, 0, 0)},    {2, rgb_colour(255, 155, 155)},   {9.99f, rgb_colour(255, 255, 155)},
        {14.9f, rgb_colour(155, 155, 255)}, {15, rgb_colour(0, 155, 155)},  {40, rgb_colour(0, 155, 155)},
        {40.1f, rgb_colour(0, 205, 155)}, {50, rgb_colour(0, 155, 155)},    {79.9f, rgb_colour(0, 155, 155)},
        {80, rgb_colour(0, 255, 255)},    {90, rgb_colour(0, 255, 255)},
    };
    for (const Case& c : cases) EXPECT_EQ(ContactRingColour(c.angle), c.colour) << c.angle;
}

TEST(ImpactAngle, ShareOfNothingIsZero) {
    EXPECT_EQ(ShareOf(0, 0), 0);
    EXPECT_EQ(ShareOf(3, 0), 0);
    EXPECT_EQ(ShareOf(1, 8), 12.5);
}

// ---------------------------------------------------------------------------
// The two recording procedures
// ---------------------------------------------------------------------------

TEST(RecordImpactAngle, CountsTheBinAndShowsSpeedAndAngle) {
    std::vector<DrawnText> texts;
    AfterStartUp([&] {
        Sim.ImpactCount[18] = 3;
        // No movement: straight down, bin 18; then a graze in bin 1.
        RecordImpactAngle(5, 5, 5, 5, 5, 5, 8, 12.345678f);
        RecordImpactAngle(6400, 6400, -10, 10, 0, 0, 8, 20);
        display_frame();
        texts = presented_texts();
        EXPECT_EQ(foreground_colour(), rgb_colour(255, 255, 255));
        EXPECT_EQ(background_colour(), rgb_colour(0, 0, 0));
    });
    EXPECT_EQ(Sim.ImpactCount[18], 4);
    EXPECT_EQ(Sim.ImpactPercent[18], 50);  // 100 · 4 / 8
    EXPECT_EQ(Sim.ImpactCount[1], 1);
    EXPECT_EQ(Sim.ImpactPercent[1], 12.5);
    EXPECT_TRUE(HasText(texts, 800, 3, " Impact Speed:   20  km/s"));
    // 0.08952731 has the number text " 8.952731E-02".
    EXPECT_TRUE(HasText(texts, 1100, 3, " Impact Angle:   8.952   "));
}

TEST(ReportImpactAngles, ListsAndRecordsOnlyWithPathModeOneAndAlwaysTakesAKey) {
    struct Case {
        const char* name;
        int16_t pathMode;
        std::vector<std::string> keys;
        bool recorded;
        size_t keysLeft;
    };
    const Case cases[] = {
        {"path mode 1, a key", 1, {"x", "y"}, true, 1},
        {"path mode 0, a key", 0, {"x", "y"}, false, 1},
        {"path mode 0, no key", 0, {}, false, 0},
        {"Space waits for one more", 1, {"Space", "x", "y"}, true, 1},
    };
    for (const Case& c : cases) {
        std::vector<DrawnText> texts;
        size_t left = 0;
        AfterStartUp(
            [&] {
                Sim.PathMode = c.pathMode;
                // Falling straight down onto the top of the planet: comet angle 90,
                // planet angle 0 (the position lies on the y axis), impact angle 90.
                ReportImpactAngles(17, 3, 0, 0, 6500, 6400, 0, 0, 6400, 4, 11);
                display_frame();
                texts = presented_texts();
                while (!read_key().empty()) ++left;
            },
            ScriptWithKeys(c.keys));
        EXPECT_EQ(Sim.ImpactCount[18], c.recorded ? 1 : 0) << c.name;
        EXPECT_EQ(Sim.ImpactPercent[18], c.recorded ? 25 : 0) << c.name;
        EXPECT_EQ(left, c.keysLeft) << c.name;
        const std::vector<std::string> lines = {
            " 3  Z              17     ", " 3  Planet Angle:  0   ",     " 3  Comet Angle:   90   ",
            " 3  Impact Angle:  90   ",   " 3  Impact Speed:  11   km/s",
        };
        const int ys[] = {15, 40, 70, 90, 120};
        for (size_t k = 0; k < lines.size(); ++k)
            EXPECT_EQ(HasText(texts, 600, ys[k], lines[k]), c.recorded) << c.name << ": " << lines[k];
    }
}

TEST(ReportImpactAngles, EscapeEndsTheProgram) {
    bool returned = false;
    AfterStartUp(
        [&] {
            ReportImpactAngles(0, 1, 0, 0, 6500, 6400, 0, 0, 6400, 1, 1);
            returned = true;
        },
        ScriptWithKeys({"Esc"}));
    EXPECT_FALSE(returned);
}

}  // namespace
