// Images, colours, view port and world window, pixels, lines, boxes, circles and the desktop capture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/core_state.h"
#include "platform/backends.h"
#include "platform/platform.h"

namespace {

// Colours are 0xAARRGGBB with full alpha; kBlack is what a new image holds, so lit() counts
// anything else as drawn.
constexpr Colour kBlack = 0xFF000000;
constexpr Colour kRed = 0xFFFF0000;
constexpr Colour kBlue = 0xFF0000FF;
constexpr Colour kGreen = 0xFF00FF00;
// NaN and infinity feed the clipping and refused-window tests.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Pixel = std::pair<int, int>;

// A fresh platform with the program's 1777 x 1000 screen; error boxes are
// answered Yes and recorded.
class Raster : public ::testing::Test {
protected:
    // 1777 x 1000 gives pixel columns 0..1776 and rows 0..999, the ranges the tests below check.
    void SetUp() override { start(1777, 1000); }

    // Tests call start again partway through to get a fresh platform and a black screen of another
    // size.
    void start(int width, int height) {
        PlatformHooks hooks = headless_hooks(script);
        // The lambda captures this, so each Resize or other request lands in this fixture's
        // requests.
        hooks.window_request = [this](const WindowRequest& r) { requests.push_back(r); };
        platform_reset(hooks);
        // set_screen sends a Resize request with the image size;
        // SetScreenAsksTheWindowForTheImageSize checks it.
        set_screen(new_image(width, height));
    }

    // Every pixel of the screen that is not black.
    static std::set<Pixel> lit() {
        std::set<Pixel> out;
        const platform_core::Image& s = platform_core::screen();
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (s.pixels[static_cast<size_t>(y) * s.width + x] != kBlack) out.insert({x, y});
        return out;
    }

    // How many pixels of the screen are not black.
    static size_t lit_count() {
        const platform_core::Image& s = platform_core::screen();
        size_t n = 0;
        // The comparison adds 1 for each pixel that is not black.
        for (const Colour c : s.pixels) n += c != kBlack;
        return n;
    }

    HeadlessScript script;
    std::vector<WindowRequest> requests;
};

// --- Images and colours ---------------------------------------------------

TEST_F(Raster, NewImageIsOpaqueBlackWithWhiteOnBlackText) {
    const ImageHandle image = new_image(30, 20);
    ASSERT_NE(image, 0);
    EXPECT_EQ(image_width(image), 30);
    EXPECT_EQ(image_height(image), 20);
    // Four bytes per pixel, one Colour each.
    EXPECT_EQ(image_pixel_size(image), 4);
    set_screen(image);
    EXPECT_EQ(foreground_colour(), 0xFFFFFFFFu);
    EXPECT_EQ(background_colour(), kBlack);
    const PixelRect v = view_port();
    EXPECT_EQ(v.x1, 0);
    EXPECT_EQ(v.y1, 0);
    // The view port is inclusive, so its far corner is width - 1 and height - 1.
    EXPECT_EQ(v.x2, 29);
    EXPECT_EQ(v.y2, 19);
    EXPECT_TRUE(lit().empty());
}

TEST_F(Raster, SetScreenAsksTheWindowForTheImageSize) {
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().kind, WindowRequest::Resize);
    EXPECT_EQ(requests.back().a, 1777);
    EXPECT_EQ(requests.back().b, 1000);
    set_screen(new_image(800, 450));
    EXPECT_EQ(requests.back().a, 800);
    EXPECT_EQ(requests.back().b, 450);
}

TEST_F(Raster, RefusedImageRequestsRaiseIllegalFunctionCall) {
    const ImageHandle other = new_image(4, 4);
    free_image(screen_image());  // the screen
    set_source_image(other);
    free_image(other);  // the current source
    set_source_image(screen_image());
    free_image(other);  // now allowed
    free_image(other);  // no longer exists
    EXPECT_EQ(new_image(0, 10), 0);
    EXPECT_EQ(image_width(other), 0);
    // There are five refusals: freeing the screen, freeing the current source, freeing other a
    // second time, a zero-width image, and the width of a freed handle. The free after the source
    // moves back is allowed.
    ASSERT_EQ(script.error_boxes.size(), 5u);
    for (const std::string& box : script.error_boxes)
        EXPECT_NE(box.find("Illegal function call"), std::string::npos) << box;
    // None of the refused calls touched the screen image.
    EXPECT_EQ(image_width(screen_image()), 1777);
}

TEST_F(Raster, SourceImageDefaultsToTheScreenAndReadsItsPixels) {
    EXPECT_EQ(current_source_image(), screen_image());
    set_pixel(3, 4, kRed);
    EXPECT_EQ(read_pixel(3, 4), kRed);
    const ImageHandle other = new_image(10, 10);
    set_source_image(other);
    EXPECT_EQ(current_source_image(), other);
    EXPECT_EQ(read_pixel(3, 4), kBlack);
    // Outside the image the result is 0, not opaque black, so a caller can tell an off-image read
    // apart.
    EXPECT_EQ(read_pixel(-1, 0), 0u);  // outside the image: nothing is read
    EXPECT_EQ(read_pixel(10, 0), 0u);
}

TEST_F(Raster, RgbColourRoundsTiesToEvenThenClamps) {
    struct Case {
        double r, g, b;
        Colour expected;
    };
    const Case cases[] = {
        {255, 25.5, 0, 0xFFFF1A00},   // 25.5 -> 26
        {255, 26.5, 0, 0xFFFF1A00},   // 26.5 -> 26
        {300, -4, 58.2, 0xFFFF003A},  // clamped both ways
        {2.5, 3.5, 0.5, 0xFF020400},
        {255.5, -0.5, 254.5, 0xFFFF00FE},
        {kNaN, kInf, -kInf, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rgb_colour(c.r, c.g, c.b), c.expected) << c.r << " " << c.g << " " << c.b;
    }
    const Colour c = rgb_colour(12, 34, 56);
    // The three getters take the channels back out of the packed colour.
    EXPECT_EQ(red_of(c), 12);
    EXPECT_EQ(green_of(c), 34);
    EXPECT_EQ(blue_of(c), 56);
}

// --- World window and view port --------------------------------------------

TEST_F(Raster, StartWindowMapsWorldPointsToKnownPixels) {
    set_whole_screen_view_port();
    // A width of 38000 units over 1776 pixel steps and a height of 21375 over 999 steps, with y
    // up. For example, x 5500 maps to 8500 * 1776 / 38000 ≈ 397.3, so column 397, and y -2000 maps
    // to 13375 * 999 / 21375 ≈ 625.1, so row 625.
    set_window_coordinates(-3000, -10000, 35000, 11375);
    const struct {
        double x, y;
        int px, py;
    } cases[] = {{-3000, 11375, 0, 0}, {35000, -10000, 1776, 999}, {5500, -2000, 397, 625}};
    for (const auto& c : cases) {
        set_pixel(c.x, c.y, kRed);
        EXPECT_EQ(screen_pixel(c.px, c.py), kRed) << c.x << ", " << c.y;
    }
    // Exactly three pixels are lit: each world point lit one pixel and no other.
    EXPECT_EQ(lit_count(), 3u);
}

TEST_F(Raster, TopBarBoxesLandOnTheirPixelRows) {
    // The status bar's three filled boxes under the start window, handed over as floats.
    set_window_coordinates(-3000, -10000, 35000, 11375);
    const float h = 21375.0f;
    // edge lies 427.5 units under the top, about 19.98 pixel rows. The next two bounds, 444.6 and
    // 453.15 units, are about 20.78 and 21.18 rows, so they round to rows 20, 21 and 21.
    const float edge = 11375.0f - 0.02f * h;
    const float line = 0.0008f * h;
    const Colour light = rgb_colour(215, 215, 215), dark = rgb_colour(100, 100, 100), pale = rgb_colour(220, 220, 220);
    draw_line(-3000, 11375, 35000, edge, light, LineKind::FilledBox);
    draw_line(-3000, edge, 35000, edge - line, dark, LineKind::FilledBox);
    draw_line(-3000, edge - line, 35000, edge - 1.5f * line, pale, LineKind::FilledBox);
    // Each box overwrites the shared row of the one before: light keeps 0..19, dark keeps 20, pale
    // takes 21.
    for (int y = 0; y <= 19; ++y) EXPECT_EQ(screen_pixel(900, y), light) << y;
    EXPECT_EQ(screen_pixel(0, 20), dark);
    EXPECT_EQ(screen_pixel(1776, 21), pale);
    EXPECT_EQ(screen_pixel(900, 22), kBlack);
}

TEST_F(Raster, WithoutWindowWorldUnitsArePixelsFromTheViewPortOrigin) {
    set_view_port(100, 50, 300, 200);
    set_pixel(0, 0, kRed);
    // World units are pixels counted from the view port's corner (100, 50), so (0, 0) lands at
    // (100, 50).
    set_pixel(2.5, 3.5, kRed);  // ties to even: (2, 4)
    set_pixel(-1, 0, kBlue);    // left of the view port: clipped
    EXPECT_EQ((lit()), (std::set<Pixel>{{100, 50}, {102, 54}}));
}

TEST_F(Raster, YDownWindowOnTheDialogRectangleIsTheIdentity) {
    set_view_port(400, 250, 765, 780);
    set_window_coordinates_y_down(400, 250, 765, 780);
    set_pixel(400, 250, kRed);
    set_pixel(765, 780, kRed);
    // 500.4 rounds to 500 and 702.8 to 703, which shows the y-down window adds no offset or scale
    // here.
    set_pixel(500.4, 702.8, kRed);
    EXPECT_EQ((lit()), (std::set<Pixel>{{400, 250}, {765, 780}, {500, 703}}));
}

TEST_F(Raster, DegenerateOrNonFiniteWindowIsRefusedAndTheOldOneKept) {
    set_window_coordinates(0, 0, 1776, 999);  // y up, one unit a pixel
    // A window with no width, a NaN edge and an infinite edge are refused, one box each.
    set_window_coordinates(5, 0, 5, 10);
    set_window_coordinates(0, 0, 10, kNaN);
    set_window_coordinates_y_down(0, kInf, 10, 20);
    EXPECT_EQ(script.error_boxes.size(), 3u);
    set_pixel(10, 0, kRed);
    // The first window stays in force; with y up, world y 0 is the bottom row 999.
    EXPECT_EQ(screen_pixel(10, 999), kRed);
}

TEST_F(Raster, ViewPortOutsideTheScreenIsRefusedUnchangedAndUnpainted) {
    // This screen's last column is 1775, so a view port reaching 1776 lies partly off it.
    start(1776, 999);
    set_view_port(10, 10, 20, 20);
    // The refused call draws neither its fill nor its border.
    set_view_port(0, 0, 1776, 999, kRed, kBlue);
    ASSERT_EQ(script.error_boxes.size(), 1u);
    EXPECT_NE(script.error_boxes[0].find("Illegal function call"), std::string::npos);
    EXPECT_TRUE(lit().empty());
    const PixelRect v = view_port();
    EXPECT_EQ(v.x1, 10);
    EXPECT_EQ(v.y2, 20);
}

TEST_F(Raster, ViewPortFillAndBorderJustOutsideClippedToTheScreen) {
    // The fill covers 10..20, 11 x 11 pixels; the border is the one-pixel ring around it, 9..21,
    // so 13 x 13 pixels are lit in all.
    set_view_port(10, 10, 20, 20, kRed, kBlue);
    EXPECT_EQ(screen_pixel(10, 10), kRed);
    EXPECT_EQ(screen_pixel(20, 20), kRed);
    EXPECT_EQ(screen_pixel(9, 9), kBlue);
    EXPECT_EQ(screen_pixel(21, 15), kBlue);
    EXPECT_EQ(screen_pixel(15, 21), kBlue);
    EXPECT_EQ(screen_pixel(8, 8), kBlack);
    EXPECT_EQ(lit_count(), 13u * 13u);
    // At the screen's corner the frame keeps only its inner sides.
    set_view_port(0, 0, 1776, 999, kGreen, kBlue);
    EXPECT_EQ(lit_count(), 1777u * 1000u);
    EXPECT_EQ(screen_pixel(0, 0), kGreen);
    EXPECT_TRUE(script.error_boxes.empty());
}

TEST_F(Raster, ClippedViewPortFitsASmallerScreen) {
    start(800, 450);
    // Unlike set_view_port, this call cuts the rectangle to the 800 x 450 screen instead of
    // refusing it.
    set_view_port_clipped(0, 0, 1776, 999);
    const PixelRect v = view_port();
    EXPECT_EQ(v.x2, 799);
    EXPECT_EQ(v.y2, 449);
    EXPECT_TRUE(script.error_boxes.empty());
}

TEST_F(Raster, ClearScreenFillsOnlyTheViewPortWithTheBackground) {
    set_colour(kGreen, kRed);
    set_view_port(5, 6, 7, 8);
    clear_screen();
    // The view port is 3 x 3 pixels.
    EXPECT_EQ(lit_count(), 9u);
    EXPECT_EQ(screen_pixel(5, 6), kRed);
    EXPECT_EQ(screen_pixel(7, 8), kRed);
}

// --- Clipping of far and non-finite coordinates ----------------------------

TEST_F(Raster, FarAndNonFiniteCoordinatesAreClippedNotConverted) {
    // None of these calls may convert a non-finite or huge coordinate to an integer; each is
    // clipped away before that.
    set_pixel(kNaN, 10, kRed);
    set_pixel(kInf, 10, kRed);
    set_pixel(1e300, -1e300, kRed);
    draw_line(kNaN, 0, 10, 10, kRed);
    draw_line(0, 0, kInf, 10, kRed);
    draw_line(-kInf, -kInf, kInf, kInf, kRed, LineKind::Box);
    draw_circle(kNaN, 10, 5, kRed);
    draw_circle(10, 10, kInf, kRed);
    draw_circle(10, 10, kNaN, kRed);
    draw_circle(10, 10, 5, kRed, std::nullopt, std::nullopt, kNaN);
    EXPECT_TRUE(lit().empty());
    // A box reaching to infinity still fills what lies on the screen.
    draw_line(-kInf, 990, kInf, kInf, kGreen, LineKind::FilledBox);
    EXPECT_EQ(lit_count(), 1777u * 10u);
}

TEST_F(Raster, HugeLinesAreCutToTheViewPortAndKeepTheirCourse) {
    draw_line(-1e15, 10, 1e15, 10, kRed);
    draw_line(-1e18, -1e18, 1e18, 1e18, kBlue);
    // The diagonal crosses row 10 at x = 10; it is drawn second, so that pixel is blue.
    for (int x = 0; x <= 1776; ++x) ASSERT_EQ(screen_pixel(x, 10), x == 10 ? kBlue : kRed) << x;
    for (int k = 0; k <= 999; ++k) ASSERT_NE(screen_pixel(k, k), kBlack) << k;
    // The diagonal runs through rows 0..999; one of its pixels is shared with the row, hence 1777
    // + 999.
    EXPECT_EQ(lit_count(), 1777u + 999u);
}

// Ends some 1e36 pixels out (a far outline point, in single precision, on a
// zoomed-out globe): the cut's own rounding is then some 1e20 pixels, too far
// for an exact course. Such a line may be left out, but no end may be
// converted to a whole number it cannot fit, and nothing lands off its course.
TEST_F(Raster, LinesTooFarOutForAnExactCutAreNeverConvertedOutOfRange) {
    draw_line(-1e36, 10, 1e36, 10, kRed);
    // 1.7e308 - (-1.7e308) overflows to infinity.
    draw_line(-1.7e308, 20, 1.7e308, 20, kRed);  // the ends' difference is no number
    draw_line(-3e38, -3e38, 3e38, 3e38, kBlue);
    // Only the course is checked: missing pixels are allowed, stray ones are not.
    for (const Pixel& p : lit()) {
        const bool onCourse = p.second == 10 || p.second == 20 || p.first == p.second;
        EXPECT_TRUE(onCourse) << p.first << ", " << p.second;
    }
}

TEST_F(Raster, ZoomedInWindowMapsFarPointsOffTheScreen) {
    // Deep zoom: a world unit spans about a hundred million pixels.
    set_window_coordinates(0, 0, 1e-5, 1e-5);
    // Each call maps far beyond any int range, and nothing may land on the screen.
    set_pixel(35000, -10000, kRed);
    draw_line(-3000, 5, 35000, 5, kRed);
    draw_circle(5500, -2000, 6371, kRed);
    EXPECT_TRUE(lit().empty());
}

// --- Lines and boxes ---------------------------------------------------------

TEST_F(Raster, LineIncludesBothEndsWithOnePixelPerMajorStep) {
    // The major axis is x, with 11 columns from 0 to 10; the second line's major axis is y, with
    // 11 rows from 20 to 30.
    draw_line(0, 0, 10, 3, kRed);
    draw_line(20, 30, 23, 20, kRed);
    const std::set<Pixel> pixels = lit();
    EXPECT_EQ(pixels.size(), 11u + 11u);
    for (const Pixel& end : {Pixel{0, 0}, Pixel{10, 3}, Pixel{20, 30}, Pixel{23, 20}})
        EXPECT_TRUE(pixels.count(end)) << end.first << ", " << end.second;
    for (int y = 20; y <= 30; ++y) {
        int in_row = 0;
        for (int x = 20; x <= 23; ++x) in_row += pixels.count({x, y});
        EXPECT_EQ(in_row, 1) << y;
    }
}

TEST_F(Raster, LinePatternStartsAtBit15OfEachLinesFirstPixelAndClearBitsLeaveThePixel) {
    draw_line(0, 0, 40, 0, kBlue);
    // 0xC001 sets bits 15, 14 and 0. Pixel k uses bit 15 - k mod 16, so k mod 16 in {0, 1, 15} is
    // drawn, and the rest keep the blue line underneath.
    draw_line(0, 0, 40, 0, kRed, LineKind::Line, 0xC001);
    // Counting starts from the line's first end, x = 40, and runs leftward.
    draw_line(40, 1, 0, 1, kRed, LineKind::Line, 0xC001);  // reversed: starts at x = 40
    const std::set<int> red0 = {0, 1, 15, 16, 17, 31, 32, 33};
    const std::set<int> red1 = {40, 39, 25, 24, 23, 9, 8, 7};
    for (int x = 0; x <= 40; ++x) {
        EXPECT_EQ(screen_pixel(x, 0), red0.count(x) ? kRed : kBlue) << x;
        EXPECT_EQ(screen_pixel(x, 1), red1.count(x) ? kRed : kBlack) << x;
    }
}

TEST_F(Raster, PatternOfACutLineKeepsItsPhase) {
    // The first pixel lies far off the screen, 2^40 + 3 pixels to the left.
    const double start = -1099511627776.0 - 3;
    // Bit 15 alone draws every 16th pixel from the first end. 2^40 is a multiple of 16, so column
    // x is lit when (x + 3) mod 16 is 0.
    draw_line(start, 5, 40, 5, kRed, LineKind::Line, 0x8000);
    for (int x = 0; x <= 40; ++x) EXPECT_EQ(screen_pixel(x, 5), (x + 3) % 16 == 0 ? kRed : kBlack) << x;
}

TEST_F(Raster, OutlineAndFilledBoxesCoverTheirInclusiveRectangles) {
    draw_line(10, 10, 20, 15, kRed, LineKind::Box);
    // The box spans 10..20 by 10..15. Its outline is two rows of 11 plus two side columns of 4
    // between them.
    EXPECT_EQ(lit_count(), 2u * 11u + 2u * 4u);
    EXPECT_EQ(screen_pixel(15, 12), kBlack);
    EXPECT_EQ(screen_pixel(20, 15), kRed);
    draw_line(40, 35, 30, 30, kGreen, LineKind::FilledBox);  // corners in any order
    // The filled box spans 30..40 by 30..35, 66 pixels, and does not meet the outline.
    EXPECT_EQ(lit_count(), 30u + 11u * 6u);
    EXPECT_EQ(screen_pixel(30, 30), kGreen);
    EXPECT_EQ(screen_pixel(40, 35), kGreen);
}

TEST_F(Raster, DrawingIsClippedToTheViewPort) {
    set_view_port(100, 100, 199, 199);
    // With no window, world units are pixels counted from the view port's corner (100, 100).
    clear_window_coordinates();
    draw_line(-50, 50, 150, 50, kRed, LineKind::FilledBox);
    draw_line(-50, -50, 300, 300, kRed);
    draw_circle(50, 50, 80, kRed);
    for (const Pixel& p : lit()) {
        EXPECT_GE(p.first, 100);
        EXPECT_LE(p.first, 199);
        EXPECT_GE(p.second, 100);
        EXPECT_LE(p.second, 199);
    }
    // The one-row box runs from absolute x 50 to 250 on row 150 and is cut at column 199.
    EXPECT_EQ(screen_pixel(199, 150), kRed);  // the box, cut at the right edge
}

// --- Circles -------------------------------------------------------------------

TEST_F(Raster, CircleUnderHalfAPixelSetsOnlyItsCentre) {
    set_window_coordinates(-3000, -10000, 35000, 11375);
    // 10 units at 1776 / 38000 pixels per unit is about 0.467 pixel.
    draw_circle(5500, -2000, 10, kRed);  // 0.467 pixel
    EXPECT_EQ((lit()), (std::set<Pixel>{{397, 625}}));
}

TEST_F(Raster, CircleBelowOneAndAHalfPixelsKeepsItsCentreDot) {
    // 0.6 pixel gives the plus shape; -1.2 below is treated by its size and fills the 3 x 3 block.
    draw_circle(50, 60, 0.6, kRed);  // the centre and its four neighbours
    EXPECT_EQ((lit()), (std::set<Pixel>{{50, 60}, {49, 60}, {51, 60}, {50, 59}, {50, 61}}));
    start(1777, 1000);
    draw_circle(50, 60, -1.2, kRed);  // the whole 3 x 3 block
    EXPECT_EQ(lit_count(), 9u);
    EXPECT_EQ(screen_pixel(50, 60), kRed);
    EXPECT_EQ(screen_pixel(49, 59), kRed);
}

TEST_F(Raster, CircleRadiusOnAHalfPixelRoundsToEven) {
    // Worked by hand: the outline's point on each axis lies the radius away,
    // rounded half to even; the whole outline stays within that square.
    struct Case {
        double radius;
        int reach;
    };
    // 2.5 and 4.5 round down to the even 2 and 4, while 3.5 rounds up to 4.
    const Case cases[] = {{2.5, 2}, {3.5, 4}, {4.5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        // A fresh screen for each radius, so the pixels of one case do not mix into the next.
        start(1777, 1000);
        draw_circle(50, 60, c.radius, kRed);
        const std::set<Pixel> pixels = lit();
        for (const Pixel& p : {Pixel{50 + c.reach, 60}, Pixel{50 - c.reach, 60}, Pixel{50, 60 + c.reach},
                               Pixel{50, 60 - c.reach}}) {
            EXPECT_TRUE(pixels.count(p)) << p.first << ", " << p.second;
        }
        for (const auto& [x, y] : pixels) {
            EXPECT_LE(std::abs(x - 50), c.reach) << x << ", " << y;
            EXPECT_LE(std::abs(y - 60), c.reach) << x << ", " << y;
        }
    }
}

TEST_F(Raster, CircleOutlineIsClosedAndOnItsRadius) {
    draw_circle(300, 300, 40, kRed);
    const std::set<Pixel> pixels = lit();
    for (const Pixel& p : {Pixel{340, 300}, Pixel{260, 300}, Pixel{300, 260}, Pixel{300, 340}})
        EXPECT_TRUE(pixels.count(p));
    for (const auto& [x, y] : pixels) {
        // 0.75 allows for each outline pixel's rounding.
        EXPECT_NEAR(std::hypot(x - 300.0, y - 300.0), 40.0, 0.75) << x << ", " << y;
        int neighbours = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) neighbours += (dx || dy) && pixels.count({x + dx, y + dy});
        // Each outline pixel has at least two lit neighbours out of eight, so the outline has no
        // gaps.
        EXPECT_GE(neighbours, 2) << x << ", " << y;
    }
    // A negative radius draws the same outline.
    start(1777, 1000);
    draw_circle(300, 300, -40, kRed);
    EXPECT_EQ(lit(), pixels);
}

TEST_F(Raster, AspectSquashesTheVerticalOrTheHorizontalRadius) {
    // Gives the outline's bounding box as x1, y1, x2, y2.
    const auto extent = [] {
        int x1 = 1 << 30, x2 = -1, y1 = 1 << 30, y2 = -1;
        for (const auto& [x, y] : lit()) {
            x1 = std::min(x1, x);
            x2 = std::max(x2, x);
            y1 = std::min(y1, y);
            y2 = std::max(y2, y);
        }
        return std::vector<int>{x1, y1, x2, y2};
    };
    draw_circle(200, 200, 40, kRed, std::nullopt, std::nullopt, 0.5);
    // Aspect 0.5 halves the vertical reach to 20 pixels.
    EXPECT_EQ(extent(), (std::vector<int>{160, 180, 240, 220}));
    start(1777, 1000);
    draw_circle(200, 200, 40, kRed, std::nullopt, std::nullopt, 2.0);
    // Aspect 2 keeps the vertical reach at 40 and halves the horizontal one.
    EXPECT_EQ(extent(), (std::vector<int>{180, 160, 220, 240}));
}

TEST_F(Raster, RadiusScalesWithTheXScaleOnly) {
    // The window puts 888 units over 1776 columns, so 2 pixels per unit across, and 999 units over
    // 999 rows, with y up.
    set_window_coordinates(0, 0, 888, 999);  // 2 pixels per unit across, 1 down
    draw_circle(100, 500, 10, kRed);
    const std::set<Pixel> pixels = lit();
    // The centre maps to (200, 499), and the radius of 10 becomes 20 pixels both across and down,
    // so the vertical scale is not used.
    EXPECT_TRUE(pixels.count({220, 499}));
    EXPECT_TRUE(pixels.count({200, 479}));
    EXPECT_TRUE(pixels.count({200, 519}));
}

TEST_F(Raster, ArcRunsCounterClockwiseFromPlusXWithYUp) {
    constexpr double pi = std::numbers::pi;
    // With y up, the quarter from 0 to pi/2 lies right of the centre and above it, at smaller
    // rows.
    draw_circle(300, 300, 40, kRed, 0.0, pi / 2);  // upper right quarter
    std::set<Pixel> pixels = lit();
    EXPECT_TRUE(pixels.count({340, 300}));
    EXPECT_TRUE(pixels.count({300, 260}));
    for (const auto& [x, y] : pixels) {
        EXPECT_GE(x, 300);
        EXPECT_LE(y, 300);
    }
    start(1777, 1000);
    // The start angle is larger than the end, so the arc wraps through angle 0.
    draw_circle(300, 300, 40, kRed, 3 * pi / 2, pi / 2);  // through 0: the right half
    pixels = lit();
    EXPECT_TRUE(pixels.count({300, 340}));
    EXPECT_TRUE(pixels.count({340, 300}));
    for (const auto& [x, y] : pixels) EXPECT_GE(x, 300);
}

TEST_F(Raster, EnormousCircleDrawsOnlyItsVisibleStretch) {
    // Centre 10^13 pixels below row 500: the visible arc is row 500 itself.
    draw_circle(888, 500 + 1e13, 1e13, kRed);
    // The top of the circle touches row 500, and at this size the visible arc is that row alone.
    EXPECT_EQ(lit_count(), 1777u);
    for (int x = 0; x <= 1776; x += 111) EXPECT_EQ(screen_pixel(x, 500), kRed) << x;
    // A circle that encloses the whole screen draws nothing on it.
    draw_circle(888, 500, 1e13, kBlue);
    EXPECT_EQ(lit_count(), 1777u);
}

// --- Desktop capture -------------------------------------------------------------

TEST_F(Raster, CaptureOfTheSaveRectangleIs1768By991) {
    // The corners are inclusive: 5..1772 is 1768 wide and 5..995 is 991 high.
    const ImageHandle image = capture_desktop(5, 5, 1772, 995);
    EXPECT_EQ(image_width(image), 1768);
    EXPECT_EQ(image_height(image), 991);
    free_image(image);
    EXPECT_TRUE(script.error_boxes.empty());
}

TEST_F(Raster, CaptureIsClippedToASmallerDesktop) {
    script.desktop_width = 1024;
    script.desktop_height = 768;
    start(1777, 1000);
    const ImageHandle image = capture_desktop(5, 5, 1772, 995);
    // Cut to the 1024 x 768 desktop, 5..1023 is 1019 wide and 5..767 is 763 high.
    EXPECT_EQ(image_width(image), 1019);
    EXPECT_EQ(image_height(image), 763);
    // A rectangle wholly off the desktop gives handle 0 and the one box counted.
    EXPECT_EQ(capture_desktop(2000, 0, 2100, 10), 0);  // wholly off the desktop
    EXPECT_EQ(script.error_boxes.size(), 1u);
}

TEST_F(Raster, CaptureBeforeAnyFrameCopiesTheLiveScreenAndBlackBeyondIt) {
    start(800, 450);
    set_pixel(5, 5, kRed);
    set_pixel(799, 449, kGreen);
    const ImageHandle image = capture_desktop(5, 5, 1772, 995);
    ASSERT_EQ(image_width(image), 1768);
    set_source_image(image);
    // Capture pixel (0, 0) is screen pixel (5, 5), and (794, 444) is the screen's last pixel (799,
    // 449).
    EXPECT_EQ(read_pixel(0, 0), kRed);
    EXPECT_EQ(read_pixel(794, 444), kGreen);
    EXPECT_EQ(read_pixel(795, 444), kBlack);  // right of the frame
    EXPECT_EQ(read_pixel(794, 445), kBlack);  // below it
    set_source_image(screen_image());
    free_image(image);
}

TEST_F(Raster, CaptureTakesTheNewestPresentedFrameNotLaterDrawing) {
    display_frame();  // switches the automatic display off
    set_pixel(10, 10, kRed);
    display_frame();
    set_pixel(10, 10, kBlue);  // drawn, not yet presented
    const ImageHandle image = capture_desktop(0, 0, 20, 20);
    set_source_image(image);
    // The capture reads the frame presented with red; the blue drawn after it is not seen.
    EXPECT_EQ(read_pixel(10, 10), kRed);
}

}  // namespace
