// The statistics table of the impact-probability demonstration as the screen finally shows it: every fixed text and value cell at its pixel position, later cells over the trailing blanks of earlier ones, and the box and rules at the rows their window fractions give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "impact_scenarios/impact_shared.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "state/state.h"
#include "tests/expected_screen.h"
#include "tests/test_support.h"

namespace {

constexpr int kWidth = 1777, kHeight = 1000;

std::string Blanks(size_t n) { return std::string(n, ' '); }

// The table's pixel rows on a screen showing `w`: the box from 0.021 to 0.15
// of the window height above its bottom edge, the blue line from the box's
// top up by 0.0002 of the height, the olive rule 0.035 to 0.0352 below it.
struct TableRows {
    int boxTop, boxBottom, blueTop, blueBottom, oliveTop, oliveBottom;
};

TableRows RowsOf(const WorldWindow& w) {
    const double h = w.y2 - w.y1;
    const double top = w.y1 + 0.15 * h;
    const auto row = [&w](double y) { return PixelOf(w, w.x1, y).y; };
    return {row(top), row(w.y1 + 0.021 * h), row(top + 0.0002 * h), row(top), row(top - 0.035 * h),
            row(top - 0.0352 * h)};
}

// What the value cells hold, as texts already cut to their widths. A share
// text "?" is one whose value is left open: its first four cells may show
// anything, its twelve trailing blanks still have to be there.
struct TableContents {
    std::string total;                     // `CometsCalculated` cut to 6, on the top bar
    std::string missedCount, missedShare;  // cut to 7 and to 6
    std::vector<std::string> counts;       // bins 1 to 18 (index 0 unused), cut to 5
    std::vector<std::string> shares;       // bins 1 to 18 (index 0 unused), cut to 4
    std::string calculated, impacting;     // cut to 7
};

const std::string kCaptionTop =
    "           Skip       Elliptical            Slightly Elliptical                Near Circular"
    "                      Circular                                                               ";
const std::string kCaptionBins =
    " Missed    0-5      5-10    10-15    15-20    20-25    25-30    30-35    35-40    40-45    45-50"
    "    50-55    55-60    60-65    65-70    70-75    75-80    80-85    85-90       Totals";

// The table step's drawing, in its order, on the expected screen.
void DrawExpectedTable(ExpectedScreen& s, const TableRows& rows, const TableContents& c) {
    const Colour box = rgb_colour(50, 50, 100);
    const Colour caption = rgb_colour(200, 200, 200);
    const Colour value = rgb_colour(255, 255, 155);
    s.Text("running total", 520, 3, " Total # calculated: " + c.total + Blanks(5), rgb_colour(0, 0, 0),
           rgb_colour(215, 215, 215));
    s.Box("table box", {0, rows.boxTop, kWidth - 1, rows.boxBottom}, box);
    s.Box("blue line along the top edge", {0, rows.blueTop, kWidth - 1, rows.blueBottom}, rgb_colour(0, 0, 200));
    s.Text("upper caption", 190, 865, kCaptionTop, caption, box);
    s.Text("bin caption", 190, 889, kCaptionBins, caption, box);
    s.Text("row label", 90, 910, "# Impacts", caption, box);
    s.Text("row label", 85, 930, "  % Missed", caption, box);
    s.Text("row label", 90, 950, "% Impacted", caption, box);
    s.Box("olive rule between the captions", {0, rows.oliveTop, kWidth - 1, rows.oliveBottom},
          rgb_colour(100, 100, 0));
    for (int b = 0; b <= 18; ++b) {
        const std::string bin = "bin " + std::to_string(b);
        if (b == 0) {
            s.Text("missed count", 198, 910, c.missedCount + Blanks(6), value, box);
            s.Text("missed share", 199, 930, c.missedShare + Blanks(7), value, box);
            continue;
        }
        const int x = 200 + 72 * b;
        s.Text(bin + " count", x, 910, c.counts[static_cast<size_t>(b)] + Blanks(11), value, box);
        const std::string& share = c.shares[static_cast<size_t>(b)];
        if (share == "?") {
            s.Text(bin + " share's blanks", x + 32, 950, Blanks(12), value, box);
            s.Open(bin + " share's value", {x, 950, x + 31, 965});
        } else {
            s.Text(bin + " share", x, 950, share + Blanks(12), value, box);
        }
    }
    s.Text("total", 1600, 910, c.calculated + "   # calculated", caption, box);
    s.Text("total", 1600, 950, c.impacting + "   # Impacting", caption, box);
}

constexpr WorldWindow kStartWindow{-14850, -8355, 14850, 8355};

TEST(StatisticsTable, EveryTextCellAndRuleShowsInPlaceWhateverTheZoom) {
    // The fractions put the box on rows 849 to 978 of the start window, the
    // blue line one pixel high over its top row and the olive rule on row 884.
    const TableRows start = RowsOf(kStartWindow);
    ASSERT_EQ(start.boxTop, 849);
    ASSERT_EQ(start.boxBottom, 978);
    ASSERT_EQ(start.blueTop, 849);
    ASSERT_EQ(start.oliveTop, 884);
    ASSERT_EQ(start.oliveBottom, 884);

    // Counts and shares as a long run could leave them, chosen for cells of
    // every width: a six-digit missed count kept whole, a five-digit count cut
    // to its first four digits, shares cut to four characters (30.8625 shows
    // " 30.", 12.37 " 12.", one half " .5"), and the top bar's total cut to 6
    // where the totals column keeps 7.
    struct Bin {
        double count;
        const char* countText;
        const char* shareText;  // of 40000 impacting
    };
    const Bin bins[19] = {
        {103456, " 103456", " 72.11"},  // missed: cut to 7, and the share of the comets started
        {12345, " 1234", " 30."},       {4948, " 4948", " 12."},  {200, " 200", " .5"},    {100, " 100", " .25"},
        {200, " 200", " .5"},           {300, " 300", " .75"},    {400, " 400", " 1"},     {500, " 500", " 1.2"},
        {600, " 600", " 1.5"},          {700, " 700", " 1.7"},    {800, " 800", " 2"},     {900, " 900", " 2.2"},
        {1000, " 1000", " 2.5"},        {1100, " 1100", " 2.7"},  {1200, " 1200", " 3"},   {1300, " 1300", " 3.2"},
        {1400, " 1400", " 3.5"},        {1500, " 1500", " 3.7"},
    };
    TableContents contents{" 14345", bins[0].countText, bins[0].shareText, {""}, {""}, " 143456", " 40000"};
    for (int b = 1; b <= 18; ++b) {
        contents.counts.push_back(bins[b].countText);
        contents.shares.push_back(bins[b].shareText);
    }
    // The table is laid out in fractions of the window: zoomed in (PgUp) or
    // out to the wide view (Home) it stays where it is on the screen.
    struct View {
        const char* name;
        WorldWindow w;
    };
    const View views[] = {{"start window", kStartWindow},
                          {"zoomed in", {-7425, -4177.5, 7425, 4177.5}},
                          {"wide view", {-60500, -69300, 206000, 74580}}};
    for (const auto& [name, w] : views) {
        SCOPED_TRACE(name);
        std::vector<Colour> shown;
        HeadlessScript script;
        run_headless(script, [&] {
            CreateState();
            set_screen(new_image(kWidth, kHeight));
            Sim.WindowX1 = static_cast<float>(w.x1);
            Sim.WindowY1 = static_cast<float>(w.y1);
            Sim.WindowX2 = static_cast<float>(w.x2);
            Sim.WindowY2 = static_cast<float>(w.y2);
            set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
            for (int b = 0; b <= 18; ++b) Sim.ImpactCount[b] = bins[b].count;
            Sim.ImpactPercent[0] = 100.0 * 103456 / 143456;
            DrawStatisticsTable(143456, 40000);
            shown = ScreenPixels();
        });
        ExpectNoErrorBox(script);

        ExpectedScreen expected(kWidth, kHeight);
        DrawExpectedTable(expected, RowsOf(w), contents);
        // The whole screen: nothing but the total and the table is drawn.
        expected.ExpectOnScreen(shown, {0, 0, kWidth - 1, kHeight - 1});
    }
}

TEST(StatisticsTable, TheDemonstrationPresentsTheTableAfterItsFirstComet) {
    // The first comet of the default grid misses: one comet started, none
    // impacting. Until one impacts the shares of the impacting are left open,
    // but not the blanks after them.
    const HeadlessScript script = RunScene(kDemo, {}, 2);  // the set-up's frame, then the first comet's
    ExpectNoErrorBox(script);
    const Frame frame = NewestFrame();
    ASSERT_EQ(frame.number, 2u);
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);

    TableContents contents{" 1", " 1", " 100", {""}, {""}, " 1", " 0"};
    for (int b = 1; b <= 18; ++b) {
        contents.counts.push_back(" 0");
        contents.shares.push_back("?");
    }
    const TableRows rows = RowsOf(kStartWindow);
    ExpectedScreen expected(kWidth, kHeight);
    DrawExpectedTable(expected, rows, contents);
    expected.ExpectOnScreen(frame.pixels, {0, rows.boxTop, kWidth - 1, rows.boxBottom});
    const int totalEnd = 520 + 8 * static_cast<int>((" Total # calculated:  1" + Blanks(5)).size()) - 1;
    expected.ExpectOnScreen(frame.pixels, {520, 3, totalEnd, 18});
}

}  // namespace
