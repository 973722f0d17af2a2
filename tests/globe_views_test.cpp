// The globe's six views: where a point lands, which side of the Earth each kind of element is shown on, and the Earth's turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "globe/views.h"

namespace {

constexpr double kR = 6371;
constexpr GlobeViewName kViews[] = {GlobeViewName::Top,   GlobeViewName::Bottom,   GlobeViewName::Back,
                                    GlobeViewName::Front, GlobeViewName::LeftSide, GlobeViewName::RightSide};

TEST(GlobeViews, EachViewMapsTwoAxesWithItsSigns) {
    // The point (1000, 2000, 3000) in each view, as the view table gives u and v.
    const struct {
        GlobeViewName view;
        const char* name;
        double u, v;
    } cases[] = {
        {GlobeViewName::Top, "Top", 1000, 2000},          {GlobeViewName::Bottom, "Bottom", -1000, 2000},
        {GlobeViewName::Back, "Back", 2000, 3000},        {GlobeViewName::Front, "Front", -2000, 3000},
        {GlobeViewName::LeftSide, "LeftSide", 1000, 3000}, {GlobeViewName::RightSide, "RightSide", -1000, 3000},
    };
    for (const auto& c : cases) {
        const ViewPoint p = ProjectToView(c.view, 1000, 2000, 3000);
        EXPECT_EQ(p.u, c.u) << c.name;
        EXPECT_EQ(p.v, c.v) << c.name;
        EXPECT_EQ(GlobeViewText(c.view), c.name);
    }
    // The default view's example: (−6371, 2000, 1000) is drawn at u = −2000, v = 1000.
    const ViewPoint front = ProjectToView(GlobeViewName::Front, -6371, 2000, 1000);
    EXPECT_EQ(front.u, -2000);
    EXPECT_EQ(front.v, 1000);
}

// Whether each view shows a point; one letter per view in the order Top,
// Bottom, Back, Front, LeftSide, RightSide ('+' shown, '.' not).
std::string Shown(bool (*test)(GlobeViewName, double, double, double), double x, double y, double z) {
    std::string s;
    for (GlobeViewName view : kViews) s += test(view, x, y, z) ? '+' : '.';
    return s;
}

std::string BodyShownIn(double x, double y, double z) {
    std::string s;
    for (GlobeViewName view : kViews) s += BodyShown(view, x, y, z, kR) ? '+' : '.';
    return s;
}

TEST(GlobeViews, OutlineAndCratersAreStrictExceptSideOn) {
    // On the dividing planes: strict in Top, Bottom, Back and Front; the plane
    // y = 0 counts for both LeftSide and RightSide.
    struct Case {
        double x, y, z;
        const char* shown;
    } cases[] = {
        {100, 200, 300, "+.+..+"},
        {-100, -200, -300, ".+.++."},
        {100, 200, 0, "..+..+"},  // z = 0: neither Top nor Bottom
        {0, 200, 300, "+....+"},  // x = 0: neither Back nor Front
        {100, 0, 300, "+.+.++"},  // y = 0: both side views
        {0, 0, 0, "....++"},      // a record never written shows only side-on
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shown(OutlinePointShown, c.x, c.y, c.z), c.shown) << c.x << ' ' << c.y << ' ' << c.z;
        EXPECT_EQ(Shown(CraterShown, c.x, c.y, c.z), c.shown) << c.x << ' ' << c.y << ' ' << c.z;
    }
}

TEST(GlobeViews, LandingMarksIncludeTheDividingPlane) {
    EXPECT_EQ(Shown(LandingMarkShown, 100, 200, 300), "+.+..+");
    EXPECT_EQ(Shown(LandingMarkShown, 100, 200, 0), "+++..+");   // z = 0: Top and Bottom
    EXPECT_EQ(Shown(LandingMarkShown, 0, 200, 300), "+.++.+");   // x = 0: Back and Front
    EXPECT_EQ(Shown(LandingMarkShown, -100, 0, -300), ".+.+++");  // y = 0: both side views
}

TEST(GlobeViews, BodiesShowOnTheNearSideOrOutsideTheDisc) {
    // Near side, the plane included.
    EXPECT_EQ(BodyShownIn(100, 200, 300), "+.+..+");
    EXPECT_EQ(BodyShownIn(0, 0, 0), "++++++");
    // The Front view's far side inside the disc: not drawn.
    EXPECT_FALSE(BodyShown(GlobeViewName::Front, 100, 2000, 3000, kR));
    // Behind the Earth but outside its disc in that view: drawn; exactly on the
    // disc's edge counts as outside.
    EXPECT_TRUE(BodyShown(GlobeViewName::Top, 3000, 7000, -500, kR));
    EXPECT_TRUE(BodyShown(GlobeViewName::Top, kR, 0, -500, kR));
    EXPECT_FALSE(BodyShown(GlobeViewName::Top, 6370.999, 0, -500, kR));
    EXPECT_TRUE(BodyShown(GlobeViewName::Bottom, 0, kR, 500, kR));
    EXPECT_TRUE(BodyShown(GlobeViewName::Back, -500, 0, kR, kR));
    EXPECT_TRUE(BodyShown(GlobeViewName::LeftSide, kR, 500, 0, kR));
    EXPECT_TRUE(BodyShown(GlobeViewName::RightSide, 0, -500, kR, kR));
    // The worked example: (1000, 2000, 7000) lies behind in Front but outside
    // the disc there (√(2000² + 7000²) ≈ 7280).
    EXPECT_TRUE(BodyShown(GlobeViewName::Front, 1000, 2000, 7000, kR));
}

TEST(GlobeViews, TheEarthTurnsAnticlockwiseSeenFromAbove) {
    const double theta = 6.283185308 / 86400;
    EXPECT_EQ(theta, 7.272205217592593e-05);  // the rate the globe sets
    const EarthTurn turn = EarthTurnBy(theta);

    // One step: (6371, 0) to (6371 cos θ, 6371 sin θ).
    double x = kR, y = 0;
    TurnWithEarth(turn, x, y);
    EXPECT_EQ(x, kR * std::cos(theta));
    EXPECT_EQ(y, kR * std::sin(theta));

    // Both coordinates from the values before the turn: (x, y) = (3000, 4000)
    // worked by hand from cos and sin.
    double a = 3000, b = 4000;
    TurnWithEarth(turn, a, b);
    EXPECT_EQ(a, 3000 * std::cos(theta) - 4000 * std::sin(theta));
    EXPECT_EQ(b, 3000 * std::sin(theta) + 4000 * std::cos(theta));

    // A quarter of a day, 21,600 steps: a quarter turn, from +x to +y, the
    // distance from the axis kept.
    x = kR;
    y = 0;
    for (int step = 0; step < 21600; ++step) TurnWithEarth(turn, x, y);
    EXPECT_NEAR(x, 0, 1e-3);
    EXPECT_NEAR(y, kR, 1e-6);
    EXPECT_NEAR(std::hypot(x, y), kR, 1e-6);
    // A whole day (86,400 steps) brings a point back where it started.
    for (int step = 0; step < 3 * 21600; ++step) TurnWithEarth(turn, x, y);
    EXPECT_NEAR(x, kR, 1e-6);
    EXPECT_NEAR(y, 0, 1e-3);
}

}  // namespace
