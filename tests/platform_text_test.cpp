// Text cells of the built-in font, text positions and cursor, and the log of texts on the screen.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/core/core_state.h"
#include "platform/backends.h"
#include "platform/platform.h"

namespace {

constexpr Colour kFore = 0xFF112233;
constexpr Colour kBack = 0xFF445566;
constexpr Colour kBlack = 0xFF000000;

// A fresh platform with the program's 1777 x 1000 screen and distinct text
// colours; error boxes are answered Yes and recorded.
class Text : public ::testing::Test {
protected:
    void SetUp() override {
        platform_reset(headless_hooks(script));
        set_screen(new_image(1777, 1000));
        set_colour(kFore, kBack);
    }

    // One glyph row as the screen shows it: '#' for the foreground, '.' for the background.
    static std::string row_at(int x, int y, int cells = 1) {
        std::string out;
        for (int i = 0; i < 8 * cells; ++i) {
            const Colour c = screen_pixel(x + i, y);
            out += c == kFore ? '#' : c == kBack ? '.' : '?';
        }
        return out;
    }

    static std::vector<std::pair<std::pair<int, int>, std::string>> log() {
        std::vector<std::pair<std::pair<int, int>, std::string>> out;
        for (const DrawnText& t : platform_core::text_log_snapshot()) out.push_back({{t.x, t.y}, t.text});
        return out;
    }
    using Entries = std::vector<std::pair<std::pair<int, int>, std::string>>;

    HeadlessScript script;
};

TEST_F(Text, GlyphPixelsTakeTheForegroundAndTheRestOfTheCellTheBackground) {
    print_text_at(10, 20, "A");
    EXPECT_EQ(row_at(10, 20), "........");  // the empty top row
    EXPECT_EQ(row_at(10, 22), "...#....");  // the apex
    EXPECT_EQ(row_at(10, 27), "#######.");  // the crossbar
    EXPECT_EQ(row_at(10, 35), "........");  // the last of the 16 rows
    EXPECT_EQ(screen_pixel(10, 36), kBlack);  // below the cell
    EXPECT_EQ(screen_pixel(18, 27), kBlack);  // right of the cell
}

TEST_F(Text, DegreeMarkIsARaisedRing) {
    print_text_at(0, 0, std::string(1, static_cast<char>(167)));
    EXPECT_EQ(row_at(0, 1), "..###...");
    EXPECT_EQ(row_at(0, 2), ".##.##..");
    EXPECT_EQ(row_at(0, 10), "........");
}

TEST_F(Text, CellsFollowEachOtherEightPixelsApart) {
    print_text_at(100, 50, "AA A");
    EXPECT_EQ(row_at(100, 57, 4), "#######.#######.........#######.");
}

TEST_F(Text, PositionsRoundTiesToEvenAndIgnoreTheWorldWindow) {
    set_window_coordinates(-3000, -10000, 35000, 11375);
    print_text_at(603.5, 702.8, "X");
    print_text_at(2.5, 351.5, "Y");
    EXPECT_EQ(log(), (Entries{{{604, 703}, "X"}, {{2, 352}, "Y"}}));
}

TEST_F(Text, TextIsClippedToTheViewPort) {
    set_view_port(0, 0, 11, 100);
    print_text_at(0, 0, "AB");
    EXPECT_EQ(row_at(0, 7), "#######.");
    EXPECT_EQ(row_at(8, 2).substr(0, 4), "####");  // the top of 'B', up to x = 11
    EXPECT_EQ(screen_pixel(12, 2), kBlack);
    EXPECT_EQ(log(), (Entries{{{0, 0}, "AB"}}));
}

TEST_F(Text, ClippingMidCellKeepsThePixelsInsideTheViewPort) {
    print_text_at(5, 3, "AB@W");
    std::vector<Colour> whole;
    for (int y = 3; y < 19; ++y) {
        for (int x = 9; x <= 30; ++x) whole.push_back(screen_pixel(x, y));
    }
    set_view_port(0, 0, 1776, 999, kBlack);
    // From the middle of the first cell to the middle of the fourth, below the top and above the bottom.
    set_view_port(9, 5, 30, 15);
    print_text_at(5, 3, "AB@W");
    std::size_t n = 0;
    for (int y = 3; y < 19; ++y) {
        for (int x = 9; x <= 30; ++x, ++n) {
            EXPECT_EQ(screen_pixel(x, y), y < 5 || y > 15 ? kBlack : whole[n]) << x << "," << y;
        }
    }
    EXPECT_EQ(screen_pixel(8, 10), kBlack);
    EXPECT_EQ(screen_pixel(31, 10), kBlack);
}

TEST_F(Text, TextBeyondTheScreenIsNeitherDrawnNorLogged) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    print_text_at(1777, 10, "off");
    print_text_at(-24, 10, "off");
    print_text_at(10, 1e12, "off");
    print_text_at(-1e300, 10, "off");
    print_text_at(nan, 10, "off");
    print_text_at(10, 10, "");
    EXPECT_TRUE(log().empty());
    for (int x = 0; x < 40; ++x) EXPECT_EQ(screen_pixel(x, 12), kBlack);
    print_text_at(-23, 10, "off");  // its last column shows
    EXPECT_EQ(log(), (Entries{{{-23, 10}, "off"}}));
}

TEST_F(Text, LogKeepsDrawingOrderAndATextAtTheSamePlaceReplacesItsEntry) {
    print_text_at(3, 3, "TIME:  12");
    print_text_at(10, 982, "F1: help");
    print_text_at(3, 3, "TIME:  13");
    print_text_at(4, 3, "shifted");
    EXPECT_EQ(log(), (Entries{{{3, 3}, "TIME:  13"}, {{10, 982}, "F1: help"}, {{4, 3}, "shifted"}}));
}

TEST_F(Text, ClearingTheWholeScreenOrSwitchingScreensEmptiesTheLog) {
    print_text_at(3, 3, "one");
    clear_screen();
    EXPECT_TRUE(log().empty());
    print_text_at(3, 3, "two");
    set_screen(new_image(800, 450));
    EXPECT_TRUE(log().empty());
}

TEST_F(Text, OpaqueFillsForgetOnlyTheTextsTheyCover) {
    print_text_at(410, 300, "inside");
    print_text_at(760, 300, "across");
    print_text_at(10, 10, "outside");
    set_view_port(400, 250, 765, 780, kBlack);  // the dialog's fill
    EXPECT_EQ(log(), (Entries{{{760, 300}, "across"}, {{10, 10}, "outside"}}));
    clear_screen();  // the dialog's rectangle only
    EXPECT_EQ(log(), (Entries{{{760, 300}, "across"}, {{10, 10}, "outside"}}));
    set_whole_screen_view_port();
    draw_line(0, 0, 100, 40, kBlack, LineKind::FilledBox);
    EXPECT_EQ(log(), (Entries{{{760, 300}, "across"}}));
}

TEST_F(Text, CursorCountsFromOneAndANewLineReturnsToColumnOne) {
    locate_cursor(20, 20);
    print_string("Word Data File found");
    print_string("ab", false);
    print_string("cd");
    EXPECT_EQ(log(), (Entries{{{152, 304}, "Word Data File found"}, {{0, 320}, "ab"}, {{16, 320}, "cd"}}));
}

TEST_F(Text, CursorOutsideTheTextGridIsRefused) {
    locate_cursor(0, 1);
    locate_cursor(1, 223);  // 1777 pixels hold 222 columns
    locate_cursor(63, 1);   // 1000 pixels hold 62 rows
    EXPECT_EQ(script.error_boxes.size(), 3u);
    locate_cursor(62, 222);
    print_string("Z");
    EXPECT_EQ(log(), (Entries{{{1768, 976}, "Z"}}));
}

}  // namespace
