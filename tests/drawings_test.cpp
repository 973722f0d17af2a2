// The debris-orbit diagram, the Moon and the Earth-tilt figure, drawn directly on a prepared state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "state/state.h"
#include "physics/debris_orbits.h"
#include "physics/physics.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

constexpr double kSunGM = 1.3275412528e11;  // km³/s²
constexpr Colour kRed = 0xFFFF0000;
constexpr Colour kBlue = 0xFF0000FF;
constexpr Colour kGreen = 0xFF00FF00;
constexpr Colour kEarthDebris = 0xFF9B9B00;
constexpr Colour kCometDebris = 0xFF009B9B;

// The speed in km/s at 1 AU whose orbit has semi-major axis `a` (1000 km).
double SpeedForAxis(double a) { return std::sqrt((2 * kSunGM / 149.6 - kSunGM * 1000 / a) / 1e6); }

struct Box {
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    long count = 0;
};

// The pixels of the screen in one of the given colours.
Box PixelsIn(std::initializer_list<Colour> colours) {
    const ImageHandle s = screen_image();
    Box b;
    for (int y = 0; y < image_height(s); ++y) {
        for (int x = 0; x < image_width(s); ++x) {
            const Colour c = screen_pixel(x, y);
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) continue;
            b.x1 = std::min(b.x1, x);
            b.x2 = std::max(b.x2, x);
            b.y1 = std::min(b.y1, y);
            b.y2 = std::max(b.y2, y);
            b.count += 1;
        }
    }
    return b;
}

class Drawings : public ::testing::Test {
protected:
    void SetUp() override {
        platform_reset(headless_hooks(script));
        set_screen(new_image(1777, 1000));
        CreateState();
        Sim.SunGM = kSunGM;
        Sim.TwoSunGM = 2 * kSunGM;
        Sim.Pi = 3.141592653589793;
        Sim.CentralX = 5500;
        Sim.CentralY = -2000;
        Sim.CentralRadius = 6371;
    }

    static void Nucleus(double vx, double vy) {
        Sim.ParticleVX[150][150] = vx;
        Sim.ParticleVY[150][150] = vy;
    }

    static std::vector<OrbitEllipse> InColour(Colour colour) {
        std::vector<OrbitEllipse> out;
        for (const OrbitEllipse& e : DebrisOrbitEllipses())
            if (e.colour == colour) out.push_back(e);
        return out;
    }

    // A world window of 16 : 9 about (x, y), `height` km high.
    static void Window(double x, double y, double height) {
        const double half = height / 2;
        set_window_coordinates(x - half * 1776 / 999, y - half, x + half * 1776 / 999, y + half);
    }

    HeadlessScript script;
};

// --- Debris-orbit diagram -------------------------------------------------------

TEST_F(Drawings, SemiMajorAxisFollowsVisVivaAtOneAstronomicalUnit) {
    struct Case {
        double speed, axis;
    };
    const Case cases[] = {{39.79, 693075}, {-40.21, 840516}, {std::sqrt(25.5 * 25.5 + 25 * 25), 265754},
                          {42.1, 55831330}, {42, 12305983}};
    // Within the rounding of the figures and of a 32-bit result.
    for (const Case& c : cases) EXPECT_NEAR(DebrisSemiMajorAxis(c.speed), c.axis, 1 + c.axis * 6e-8) << c.speed;
    // Beyond the escape speed at 1 AU (about 42.13 km/s) the orbit is open.
    EXPECT_LT(DebrisSemiMajorAxis(42.2), 0);
    EXPECT_LT(DebrisSemiMajorAxis(-70 + 29.79 - 20), 0);
}

TEST_F(Drawings, NucleusBandIsThreeEllipses1500ApartEndingOnTheEarthsOrbit) {
    struct Case {
        std::string scenario;
        double vx, vy, axis;
    };
    // The from-above scenes cap the speed at 42.1 km/s above 42 and leave 42 itself.
    const Case cases[] = {
        {kOvertaking, 10, 0, 693075},
        {kHeadOn, -70, 5, 840516},
        {kFromAbove, 25.5, -25, 265754},
        {kSwiftAbove, 45, 0, 55831330},
        {kSwiftAbove, 42, 0, 12305983},
    };
    for (const Case& c : cases) {
        Sim.Scenario = c.scenario;
        Nucleus(c.vx, c.vy);
        const std::vector<OrbitEllipse> band = InColour(kRed);
        ASSERT_EQ(band.size(), 3u) << c.scenario;
        EXPECT_NEAR(band[0].radius, c.axis, 1 + c.axis * 6e-8) << c.scenario;
        EXPECT_EQ(band[1].radius, band[0].radius + 1500);
        EXPECT_EQ(band[2].radius, band[0].radius - 1500);
        for (const OrbitEllipse& e : band) {
            EXPECT_EQ(e.x, 149600 - band[0].radius);
            EXPECT_EQ(e.y, 0);
            EXPECT_EQ(e.aspect, 0.5);
        }
    }
    // Head on: the band's centre lies near (-690,916, 0).
    Sim.Scenario = kHeadOn;
    Nucleus(-70, 5);
    EXPECT_NEAR(InColour(kRed)[0].x, -690916, 1);
}

TEST_F(Drawings, CrossingSceneShiftsItsOrbitsAndDrawsOnlyModerateOnes) {
    Sim.Scenario = kCrossing;
    struct Case {
        double axis;
        bool drawn;
        float x, y;
    };
    const Case cases[] = {
        {500000, true, -190000, -105000},
        {2000000, true, -390000, -560000},
        {6000000, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The crossing nucleus leaves out the Earth's orbital speed.
        Nucleus(SpeedForAxis(c.axis) * 0.6, -SpeedForAxis(c.axis) * 0.8);
        const std::vector<OrbitEllipse> band = InColour(kRed);
        if (!c.drawn) {
            EXPECT_TRUE(band.empty()) << c.axis;
            continue;
        }
        ASSERT_EQ(band.size(), 3u) << c.axis;
        EXPECT_NEAR(band[0].radius, c.axis, 1);
        EXPECT_NEAR(band[0].x, c.x, 1) << c.axis;
        EXPECT_NEAR(band[0].y, c.y, 1) << c.axis;
        EXPECT_EQ(band[1].radius, band[0].radius + 1500);
        EXPECT_EQ(band[1].x, band[0].x);
    }
    // Above the escape speed nothing of the nucleus is drawn.
    Nucleus(43, 0);
    EXPECT_TRUE(InColour(kRed).empty());
}

TEST_F(Drawings, EveryStrideThMovingEarthParticleIsDrawnWhenItsOrbitIsClosed) {
    struct Case {
        std::string scenario;
        std::vector<double> drawnVX;
    };
    // Twelve moving particles in column order, VX 1 to 12 but 20 for the
    // fourth, which head on leaves the Sun: counted, not drawn. The steep
    // scenes take every 4th, the others every 8th.
    const Case cases[] = {{kHeadOn, {8, 12}}, {kFromAbove, {20, 8, 12}}, {kOvertaking, {8}}, {kCrossing, {8}}};
    for (const Case& c : cases) {
        SetUp();
        Sim.Scenario = c.scenario;
        Sim.EarthPartVX[50][3] = -4;  // moving back towards the Earth: not counted
        for (int n = 0; n < 12; ++n) {
            const int k = 100 + n / 7, l = 1 + n % 7;
            Sim.EarthPartVX[k][l] = n == 3 ? 20 : 1 + n;
            Sim.EarthPartVY[k][l] = 0.5;
        }
        const std::vector<OrbitEllipse> debris = InColour(kEarthDebris);
        ASSERT_EQ(debris.size(), c.drawnVX.size()) << c.scenario;
        for (size_t n = 0; n < debris.size(); ++n) {
            const double vx = c.drawnVX[n];
            const std::string& scenario = c.scenario;
            double v = vx + 29.79;
            if (scenario == kFromAbove) v = std::sqrt(vx * vx + 0.25 + 29.79 * 29.79);
            if (scenario == kCrossing) v = std::sqrt(vx * vx + 29.79 * 29.79 + 0.25);
            const float a = DebrisSemiMajorAxis(v);
            EXPECT_EQ(debris[n].radius, a) << c.scenario;
            // The crossing scene shifts its ellipses: f = 0.4 below a = 1,000,000.
            EXPECT_EQ(debris[n].x, scenario == kCrossing ? 10000 - a * 0.4f : 149600 - a) << c.scenario;
        }
    }
}

TEST_F(Drawings, EverySecondCometCellAboveStateOneIsDrawnTeal) {
    Sim.Scenario = kOvertaking;
    const double states[] = {1.2, 1, 2.5, 1.2, 0.5, 1.4, 3};
    for (int n = 0; n < 7; ++n) {
        Sim.ParticleState[10][20 + n] = states[n];
        Sim.ParticleVX[10][20 + n] = n;
    }
    // Cells above 1: n = 0, 2, 3, 5, 6; every second of them: n = 2 and 5.
    const std::vector<OrbitEllipse> teal = InColour(kCometDebris);
    ASSERT_EQ(teal.size(), 2u);
    EXPECT_EQ(teal[0].radius, DebrisSemiMajorAxis(2 + 29.79));
    EXPECT_EQ(teal[1].radius, DebrisSemiMajorAxis(5 + 29.79));
}

TEST_F(Drawings, SwiftTuttleDiagramShowsTheSunsCircleAndBoundOrbitsOnly) {
    Sim.Scenario = kOrbit;
    Sim.SunGM = 6.67408e-11 * 1.9891e30;  // these scenes hold it in m³/s²
    // The nucleus 1 AU from the Sun, moving at 39.79 km/s (held in m/s).
    Sim.ParticleX[150][150] = -149.6e6;
    Sim.ParticleVY[150][150] = 39790;
    std::vector<OrbitEllipse> all = DebrisOrbitEllipses();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].colour, kBlue);
    EXPECT_EQ(all[0].radius, 10000);
    EXPECT_EQ(all[1].colour, kRed);
    EXPECT_NEAR(all[1].radius, 693075, 1);
    EXPECT_EQ(all[1].x, 149600 - all[1].radius);

    // Faster than the escape speed: an open orbit, which no ellipse shows.
    Sim.ParticleVY[150][150] = 42842;
    all = DebrisOrbitEllipses();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].colour, kBlue);
}

TEST_F(Drawings, OtherScenesDrawTheFrameAlone) {
    Sim.Scenario = kJupiterYear;
    Nucleus(10, 0);
    Sim.EarthPartVX[1][1] = 5;
    Sim.ParticleState[1][1] = 1.2;
    Sim.ParticleState[1][2] = 1.2;
    EXPECT_TRUE(DebrisOrbitEllipses().empty());
}

TEST_F(Drawings, InsetKeepsItsScaleOnASmallerScreenAndIsSkippedWhereItCannotShow) {
    Sim.Scenario = kOvertaking;
    Nucleus(10, 0);
    // On the full-size screen, the Earth's orbit crosses row 368 about 50 pixels left of the Sun.
    DrawDebrisOrbits();
    PixelRect v = view_port();
    EXPECT_EQ(v.x1, 1150);
    EXPECT_EQ(v.x2, 1750);
    EXPECT_EQ(v.y2, 537);
    auto earthOrbitColumn = [] {
        for (int x = 1555; x <= 1580; ++x)
            if (screen_pixel(x, 368) == kBlue) return x;
        return -1;
    };
    const int fullColumn = earthOrbitColumn();
    ASSERT_GT(fullColumn, 0);

    // 1600 x 900: the inset is cut at the screen's right edge, not squeezed.
    set_screen(new_image(1600, 900));
    DrawDebrisOrbits();
    v = view_port();
    EXPECT_EQ(v.x1, 1150);
    EXPECT_EQ(v.y1, 200);
    EXPECT_EQ(v.x2, 1599);
    EXPECT_EQ(v.y2, 537);
    EXPECT_EQ(earthOrbitColumn(), fullColumn);

    // 1080 x 607 holds no pixel of the inset: nothing is drawn, nothing refused.
    set_screen(new_image(1080, 607));
    DrawDebrisOrbits();
    v = view_port();
    EXPECT_EQ(v.x2, 1079);
    EXPECT_EQ(v.y2, 606);
    EXPECT_EQ(PixelsIn({kRed, kBlue}).count, 0);

    // Full screen covers whichever screen there is.
    Sim.OrbitViewFull = "Yes";
    DrawDebrisOrbits();
    v = view_port();
    EXPECT_EQ(v.x1, 0);
    EXPECT_EQ(v.x2, 1079);
    EXPECT_EQ(v.y2, 606);
    EXPECT_GT(PixelsIn({kRed}).count, 0);
    EXPECT_TRUE(script.error_boxes.empty()) << script.error_boxes.front();
}

TEST_F(Drawings, FullScreenNucleusBandSpansItsAxisOnTheScreen) {
    Sim.Scenario = kOvertaking;
    Nucleus(10, 0);
    Sim.OrbitViewFull = "Yes";
    DrawDebrisOrbits();
    // 1776 pixels for 1,800,000 across, 999 for 600,000 down; the outer
    // ellipse (a + 1500) about 149600 - a runs from 148100 - 2a to 151100.
    const double a = 693075;
    const double sx = 1776.0 / 1800000, sy = 999.0 / 600000;
    const Box red = PixelsIn({kRed});
    EXPECT_NEAR(red.x1, (148100 - 2 * a + 1400000) * sx, 1.5);
    EXPECT_NEAR(red.x2, (151100 + 1400000) * sx, 1.5);
    // Aspect 0.5 halves the height on the screen, against the x scale.
    EXPECT_NEAR(red.y1, 300000 * sy - 0.5 * (a + 1500) * sx, 1.5);
    EXPECT_NEAR(red.y2, 300000 * sy + 0.5 * (a + 1500) * sx, 1.5);
}

// --- Moon and Earth tilt ------------------------------------------------------------

TEST_F(Drawings, MoonsOutermostRingLies1737kmFromItsCentre) {
    const double mx = 5500 + 384400, my = -2000;
    Window(mx, my, 4000);  // 999 pixels for 4000 km
    DrawMoon();
    const Box lit = PixelsIn({0xFFC8C8C8, 0xFF646464, 0xFF505050, 0xFFFFFFFF});
    const double scale = 999.0 / 4000;
    EXPECT_NEAR(lit.x1, 888 - 1737 * scale, 1);
    EXPECT_NEAR(lit.x2, 888 + 1737 * scale, 1);
    EXPECT_NEAR(lit.y1, 499.5 - 1737 * scale, 1);
    EXPECT_NEAR(lit.y2, 499.5 + 1737 * scale, 1);
    // The white patch lies below and left of the centre.
    const Box white = PixelsIn({0xFFFFFFFF});
    ASSERT_GT(white.count, 0);
    EXPECT_NEAR((white.x1 + white.x2) / 2.0, 888 - 350 * scale, 2);
    EXPECT_NEAR((white.y1 + white.y2) / 2.0, 499.5 + 900 * scale, 2);
}

TEST_F(Drawings, TiltFigureTurnsWithTheTiltAndShowsItsText) {
    struct Case {
        float tilt;
        const char* text;
    };
    const Case cases[] = {{0, " Earth Tilt: 0        "},
                          {23.4f, " Earth Tilt: 23.4        "},
                          {-23.4f, " Earth Tilt:-23.4        "}};
    const double height = 19200;  // the arcs reach 9057 km from the centre
    const double scale = 999.0 / height;
    const double px0 = 888, py0 = 499.5;  // the Earth's centre on the screen
    std::vector<bool> untilted;
    for (const Case& c : cases) {
        set_screen(new_image(1777, 1000));
        Window(5500, -2000, height);
        Sim.EarthTilt = c.tilt;
        DrawEarthTiltDiagram();
        display_frame();
        const std::vector<DrawnText> texts = presented_texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].x, 100);
        EXPECT_EQ(texts[0].y, 10);
        EXPECT_EQ(texts[0].text, c.text);

        // The equator: blue with red dashes, through the centre, turned up on the right by the tilt.
        const double t = c.tilt * 3.141592653589793 / 180;
        const double dx = 6371 * std::cos(t) * scale, dy = 6371 * std::sin(t) * scale;
        const Box equator = PixelsIn({kBlue, kRed});
        EXPECT_NEAR(equator.x1, px0 - dx, 1.5) << c.tilt;
        EXPECT_NEAR(equator.x2, px0 + dx, 1.5) << c.tilt;
        EXPECT_NEAR(equator.y1, py0 - std::fabs(dy), 1.5) << c.tilt;
        EXPECT_NEAR(equator.y2, py0 + std::fabs(dy), 1.5) << c.tilt;
        EXPECT_GT(PixelsIn({kRed}).count, 0);

        // North America, lines and arcs alike, turns about the centre with
        // the tilt: turned back, each of its pixels meets the untilted figure.
        std::vector<std::pair<double, double>> green;
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1777; ++x)
                if (screen_pixel(x, y) == kGreen) green.push_back({x - px0, py0 - y});
        ASSERT_GT(green.size(), 500u);
        if (c.tilt == 0) {
            untilted.assign(1777 * 1000, false);
            for (const auto& [x, y] : green) untilted[static_cast<size_t>(py0 - y) * 1777 + static_cast<size_t>(x + px0)] = true;
            continue;
        }
        long matched = 0;
        for (const auto& [x, y] : green) {
            const double bx = x * std::cos(t) + y * std::sin(t) + px0;
            const double by = py0 - (-x * std::sin(t) + y * std::cos(t));
            bool found = false;
            for (int oy = -2; oy <= 2 && !found; ++oy)
                for (int ox = -2; ox <= 2 && !found; ++ox) {
                    const long qx = std::lround(bx) + ox, qy = std::lround(by) + oy;
                    found = qx >= 0 && qx < 1777 && qy >= 0 && qy < 1000 && untilted[static_cast<size_t>(qy * 1777 + qx)];
                }
            matched += found;
        }
        EXPECT_GT(static_cast<double>(matched) / static_cast<double>(green.size()), 0.99) << c.tilt;
    }
}

}  // namespace
