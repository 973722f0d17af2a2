// Batched points and circles give the pixels of one call each; screen rectangles come out and go back unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

void Headless(const std::function<void()>& body, std::vector<std::string>* errors = nullptr) {
    HeadlessScript script;
    run_headless(script, [&] {
        set_screen(new_image(320, 200));
        body();
    });
    if (errors) *errors = script.error_boxes;
}

// Centres scattered over the view port and beyond its edges, close enough
// together that circles overlap, in several colours, with a few that are no number.
std::vector<PlotPoint> Scatter() {
    std::vector<PlotPoint> points;
    unsigned seed = 12345;
    for (int n = 0; n < 600; ++n) {
        seed = seed * 1103515245u + 12345u;
        const double x = -50 + (seed >> 8) % 1100;
        seed = seed * 1103515245u + 12345u;
        const double y = -40 + (seed >> 8) % 680;
        points.push_back({x + 0.37, y - 0.61, rgb_colour(n % 256, (n * 7) % 256, 255 - n % 256)});
    }
    points.push_back({std::numeric_limits<double>::quiet_NaN(), 10, rgb_colour(1, 2, 3)});
    points.push_back({10, std::numeric_limits<double>::infinity(), rgb_colour(1, 2, 3)});
    return points;
}

TEST(PixelBatches, CirclesOfAnyRadiusGiveThePixelsOfSingleCalls) {
    const std::vector<PlotPoint> points = Scatter();
    // World 1000 x 600 on a 320 x 200 view port: 0.32 pixels per unit, so these
    // radii cover dots, the small plus shapes, learnt outlines and large circles.
    for (double radius : {0.5, 1.0, 1.6, 2.0, 3.1, 4.4, 9.0, 30.0, -2.0}) {
        SCOPED_TRACE(radius);
        std::vector<Colour> single, batched;
        Headless([&] {
            set_view_port(10, 5, 300, 190);
            set_window_coordinates(0, 0, 1000, 600);
            for (const PlotPoint& p : points) draw_circle(p.x, p.y, radius, p.colour);
            single = ScreenPixels();
            set_view_port(0, 0, 319, 199, rgb_colour(0, 0, 0));
            set_view_port(10, 5, 300, 190);
            draw_circles(points.data(), points.size(), radius);
            batched = ScreenPixels();
        });
        EXPECT_EQ(batched, single);
    }
}

TEST(PixelBatches, PointsGiveThePixelsOfSingleCalls) {
    const std::vector<PlotPoint> points = Scatter();
    std::vector<Colour> single, batched;
    Headless([&] {
        set_view_port(10, 5, 300, 190);
        set_window_coordinates(0, 600, 1000, 0);  // a window turned upside down
        for (const PlotPoint& p : points) set_pixel(p.x, p.y, p.colour);
        single = ScreenPixels();
        set_view_port(0, 0, 319, 199, rgb_colour(0, 0, 0));
        set_view_port(10, 5, 300, 190);
        set_pixels(points.data(), points.size());
        batched = ScreenPixels();
    });
    EXPECT_EQ(batched, single);
}

TEST(ScreenRect, ACopyPutBackRestoresThePixelsAndBadRectanglesAreRefused) {
    std::vector<std::string> errors;
    Headless(
        [] {
            draw_line(20, 20, 200, 150, rgb_colour(255, 0, 0));
            std::vector<Colour> kept;
            read_screen_rect({10, 10, 210, 160}, kept);
            const std::vector<Colour> before = ScreenPixels();
            clear_screen();
            write_screen_rect({10, 10, 210, 160}, kept);
            EXPECT_EQ(ScreenPixels(), before);

            std::vector<Colour> outside;
            read_screen_rect({300, 150, 320, 160}, outside);  // one column beyond the screen
            EXPECT_TRUE(outside.empty());
            kept.pop_back();
            write_screen_rect({10, 10, 210, 160}, kept);  // one pixel short
            EXPECT_EQ(ScreenPixels(), before);
        },
        &errors);
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& e : errors) EXPECT_NE(e.find("Illegal function call"), std::string::npos) << e;
}

}  // namespace
