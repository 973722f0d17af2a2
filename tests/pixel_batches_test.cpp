// Batched points, circles and mixed shapes give the pixels of one call each; screen rectangles come out and go back unchanged.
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
    std::vector<PlotPoint> points = Scatter();
    // Far out, where the rounding takes its other road, and halfway cases.
    for (double far : {4e15, -4e15, 1e300, -1e300}) points.push_back({far, 100, rgb_colour(9, 9, 9)});
    for (double half = 0.5; half < 40; half += 1) points.push_back({half * 3.125, half * 1.5, rgb_colour(7, 7, 7)});
    // A window turned upside down, one y down, and none (world units are pixels).
    for (int window = 0; window < 3; ++window) {
        SCOPED_TRACE(window);
        std::vector<Colour> single, batched;
        Headless([&] {
            set_view_port(10, 5, 300, 190);
            if (window == 0) set_window_coordinates(0, 600, 1000, 0);
            if (window == 1) set_window_coordinates_y_down(0, 0, 1000, 600);
            for (const PlotPoint& p : points) set_pixel(p.x, p.y, p.colour);
            single = ScreenPixels();
            set_view_port(0, 0, 319, 199, rgb_colour(0, 0, 0));
            set_view_port(10, 5, 300, 190);
            for (std::size_t count = 0; count <= 3; ++count) set_pixels(points.data(), count);  // short batches
            set_pixels(points.data(), points.size());
            batched = ScreenPixels();
        });
        EXPECT_EQ(batched, single);
    }
}

// Groups shaped like small marks (a line with circles along it and at its
// ends) scattered so that they overlap, most of them on one or two pixels;
// single points, long lines and circles of a few pixels between them; groups
// that mix colours; positions off the view port, far away or no number.
std::vector<Shape> MixedShapes() {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<Shape> shapes;
    unsigned seed = 777;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
    };
    // Radii in world units: at 0.32 pixels a unit, dots up to 1.5 and circles of a few pixels.
    const double radii[] = {0.2, 0.9, 1.5, 1.6, 3.0, 4.6, 12.0};
    for (int n = 0; n < 900; ++n) {
        const double x = -30 + next(1060) + next(100) / 100.0, y = -20 + next(640) + next(100) / 100.0;
        const Colour colour = rgb_colour(n % 256, 40 + n % 7, 200);
        switch (next(5)) {
            case 0:
                shapes.push_back({.kind = Shape::Kind::Point, .colour = colour, .x = x, .y = y});
                break;
            case 1:
                shapes.push_back({.kind = Shape::Kind::Line, .colour = colour, .x = x, .y = y,
                                  .x2 = x + next(200) - 100, .y2 = y + next(200) - 100});
                break;
            default: {
                const double dx = (next(90) - 45) / 10.0, dy = (next(90) - 45) / 10.0;
                const double r = radii[next(7)] * (next(3) == 0 ? 1 : 0.1);
                const bool mixed = next(8) == 0;
                shapes.push_back({.kind = Shape::Kind::Circle, .colour = colour, .x = x + dx, .y = y + dy,
                                  .radius = 0.5});
                shapes.push_back({.kind = Shape::Kind::Line, .joined = true, .colour = colour, .x = x, .y = y,
                                  .x2 = x + dx, .y2 = y + dy});
                for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                    shapes.push_back({.kind = Shape::Kind::Circle, .joined = true,
                                      .colour = mixed && t == 1.0 ? colour ^ 0xFFu : colour, .x = x + t * dx,
                                      .y = y + t * dy, .radius = (1 + t) * r});
                }
            }
        }
    }
    // A mark on one pixel but for one point that is no number or infinite:
    // that shape draws nothing and the rest their pixel.
    for (double bad : {kNaN, kInf, -kInf}) {
        const Colour colour = rgb_colour(1, 2, 3);
        shapes.push_back({.kind = Shape::Kind::Line, .colour = colour, .x = 500, .y = 300, .x2 = 500.5, .y2 = 300});
        shapes.push_back({.kind = Shape::Kind::Circle, .joined = true, .colour = colour, .x = bad, .y = 300,
                          .radius = 0.1});
        shapes.push_back({.kind = Shape::Kind::Point, .joined = true, .colour = colour, .x = 500.2, .y = bad});
        shapes.push_back({.kind = Shape::Kind::Line, .joined = true, .colour = colour, .x = 500, .y = 300,
                          .x2 = bad, .y2 = 300});
    }
    // A group whose only whole point is the end of a line that draws nothing.
    shapes.push_back({.kind = Shape::Kind::Line, .colour = rgb_colour(1, 2, 4), .x = 400, .y = 200, .x2 = kNaN,
                      .y2 = 200});
    shapes.push_back({.kind = Shape::Kind::Point, .joined = true, .colour = rgb_colour(1, 2, 4), .x = kNaN, .y = 200});
    shapes.push_back({.kind = Shape::Kind::Circle, .colour = rgb_colour(4, 5, 6), .x = 200, .y = 200, .radius = kNaN});
    shapes.push_back({.kind = Shape::Kind::Circle, .joined = true, .colour = rgb_colour(4, 5, 6), .x = 200, .y = 200,
                      .radius = 0.1});
    // A line from far out, which is cut before it is drawn, ending on a dot.
    shapes.push_back({.kind = Shape::Kind::Line, .colour = rgb_colour(3, 3, 3), .x = 3e17, .y = -7e16, .x2 = 501.3,
                      .y2 = 299.6});
    shapes.push_back({.kind = Shape::Kind::Circle, .joined = true, .colour = rgb_colour(3, 3, 3), .x = 501.3,
                      .y = 299.6, .radius = 0.1});
    // The same along one row, with dots between its ends.
    shapes.push_back({.kind = Shape::Kind::Line, .colour = rgb_colour(3, 3, 2), .x = 3e17, .y = 299.6, .x2 = 501.3,
                      .y2 = 299.6});
    for (double x : {501.3, 530.7, 512.2}) {
        shapes.push_back({.kind = Shape::Kind::Circle, .joined = true, .colour = rgb_colour(3, 3, 2), .x = x,
                          .y = 299.6, .radius = 0.1});
    }
    // Far beyond the view port, alone and as a group.
    for (double far : {4e15, -4e15, 1e300, -1e300}) {
        shapes.push_back({.kind = Shape::Kind::Point, .colour = rgb_colour(9, 9, 9), .x = far, .y = 100});
        shapes.push_back({.kind = Shape::Kind::Line, .joined = true, .colour = rgb_colour(9, 9, 9), .x = far,
                          .y = 100, .x2 = far, .y2 = 100.1});
        shapes.push_back({.kind = Shape::Kind::Line, .colour = rgb_colour(9, 9, 8), .x = far, .y = -far, .x2 = 500,
                          .y2 = 300});
    }
    return shapes;
}

TEST(PixelBatches, MixedShapesGiveThePixelsOfSingleCallsInTheirOrder) {
    const std::vector<Shape> shapes = MixedShapes();
    // World 1000 x 600 on a 290 x 185 view port, the same upside down, one y
    // down, and none (world units are pixels).
    for (int window = 0; window < 4; ++window) {
        SCOPED_TRACE(window);
        std::vector<Colour> single, batched, premapped;
        const auto setUp = [window] {
            set_view_port(0, 0, 319, 199, rgb_colour(0, 0, 0));
            set_view_port(10, 5, 300, 190);
            if (window == 0) set_window_coordinates(0, 0, 1000, 600);
            if (window == 1) set_window_coordinates(0, 600, 1000, 0);
            if (window == 2) set_window_coordinates_y_down(0, 0, 1000, 600);
        };
        Headless([&] {
            setUp();
            for (const Shape& s : shapes) {
                switch (s.kind) {
                    case Shape::Kind::Point: set_pixel(s.x, s.y, s.colour); break;
                    case Shape::Kind::Line: draw_line(s.x, s.y, s.x2, s.y2, s.colour); break;
                    case Shape::Kind::Circle: draw_circle(s.x, s.y, s.radius, s.colour); break;
                    case Shape::Kind::Pixel: ADD_FAILURE() << "the list holds world shapes only"; break;
                }
            }
            single = ScreenPixels();
            setUp();
            draw_shapes(shapes.data(), 0);
            draw_shapes(shapes.data(), 5);  // a batch that ends inside a group, drawn again below
            draw_shapes(shapes.data(), shapes.size());
            batched = ScreenPixels();
            // Every point mapped beforehand with the screen's own mapping, alone
            // or inside a group (which is then drawn shape by shape).
            setUp();
            std::vector<Shape> mapped = shapes;
            const PixelMapping m = screen_pixel_mapping();
            for (Shape& s : mapped) {
                if (s.kind != Shape::Kind::Point) continue;
                s.kind = Shape::Kind::Pixel;
                s.x = m.x(s.x);
                s.y = m.y(s.y);
            }
            draw_shapes(mapped.data(), mapped.size());
            premapped = ScreenPixels();
        });
        EXPECT_EQ(batched, single);
        EXPECT_EQ(premapped, single);
    }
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

TEST(ScreenRect, ClearingWithACopyEqualsClearingThenPuttingTheCopyBack) {
    // Copies inside the view port, across each of its edges, beyond it, and the whole screen.
    const PixelRect copies[] = {{40, 30, 120, 90},  {0, 0, 60, 50},   {250, 150, 319, 199}, {5, 100, 200, 120},
                                {100, 0, 110, 199}, {300, 2, 319, 8}, {0, 0, 319, 199}};
    for (const PixelRect& r : copies) {
        SCOPED_TRACE(testing::Message() << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2);
        std::vector<Colour> separate, together;
        std::vector<DrawnText> textsSeparate, textsTogether;
        Headless([&] {
            std::vector<Colour> kept;
            for (int n = 0; n < 6; ++n) draw_line(0, 30 * n, 319, 199 - 20 * n, rgb_colour(40 * n, 255, 0));
            read_screen_rect(r, kept);
            set_view_port(20, 10, 290, 180);
            set_colour(rgb_colour(255, 255, 255), rgb_colour(0, 0, 90));
            const auto scene = [&](bool together_) {
                draw_line(-5000, -5000, 5000, 5000, rgb_colour(255, 0, 0));
                print_text_at(30, 40, "inside");
                print_text_at(2, 2, "outside");
                if (together_) {
                    clear_screen_with(r, kept);
                } else {
                    clear_screen();
                    write_screen_rect(r, kept);
                }
                display_frame();
            };
            // The presented frame holds every row the clear and the copy changed.
            Frame frame;
            scene(false);
            separate = ScreenPixels();
            textsSeparate = presented_texts();
            ASSERT_TRUE(take_newest_frame(frame));
            EXPECT_EQ(frame.pixels, separate);
            scene(true);
            together = ScreenPixels();
            textsTogether = presented_texts();
            ASSERT_TRUE(take_newest_frame(frame));
            EXPECT_EQ(frame.pixels, together);
        });
        EXPECT_EQ(together, separate);
        ASSERT_EQ(textsTogether.size(), textsSeparate.size());
        for (std::size_t n = 0; n < textsSeparate.size(); ++n) EXPECT_EQ(textsTogether[n].text, textsSeparate[n].text);
    }
    // A copy that does not fit is refused after the clear.
    std::vector<std::string> errors;
    Headless(
        [] {
            draw_line(0, 0, 319, 199, rgb_colour(255, 0, 0));
            std::vector<Colour> kept(10, rgb_colour(1, 2, 3));
            clear_screen_with({0, 0, 10, 0}, kept);
            EXPECT_EQ(ScreenPixels(), std::vector<Colour>(320 * 200, rgb_colour(0, 0, 0)));
        },
        &errors);
    ASSERT_EQ(errors.size(), 1u);
}

}  // namespace
