// The screens of the comet grids: the Earth disc, the status bars, the statistics table and the angle legend.
#include <cmath>
#include <string>

#include "impact_scenarios/impact_shared.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// The key line printed across the bottom bar at (10, 982).
const char* const kKeyLine =
    "Space Bar: Pause   Stop Program: 'Esc'     F1-F5: New Scenes     F6:Comet Radius       F7:Turn comet paths on/off       0-9 keys:Comet speed         Cursor Keys: Zoom, View ";
const char* const kCaptionTop =
    "           Skip       Elliptical            Slightly Elliptical                Near Circular                      Circular                                                               ";
// Column captions: Missed for column 0, then eighteen 5-degree bins from 0-5 to 85-90; the drawn
// columns line up under them.
const char* const kCaptionBins =
    " Missed    0-5      5-10    10-15    15-20    20-25    25-30    30-35    35-40    40-45    45-50    50-55    55-60    60-65    65-70    70-75    75-80    80-85    85-90       Totals";

constexpr double kEarthRadius = 6371;
// Last column index of the table: column 0 for missed comets, then 1 to 18 for the angle bins, so
// 19 columns.
constexpr int kTableBins = 18;

Colour White() { return rgb_colour(255, 255, 255); }
Colour Black() { return rgb_colour(0, 0, 0); }
Colour TopBarColour() { return rgb_colour(215, 215, 215); }
Colour BottomBarColour() { return rgb_colour(215, 215, 185); }
Colour TableColour() { return rgb_colour(50, 50, 100); }

float WindowHeight() { return Sim.WindowY2 - Sim.WindowY1; }

// A filled box across the whole window, between two heights.
void Band(double y1, double y2, Colour colour) {
    // Drawn as a filled box from corner to corner, so y2 may lie below y1.
    draw_line(Sim.WindowX1, y1, Sim.WindowX2, y2, colour, LineKind::FilledBox);
}

// The top bar with its two thin strips, laid out in fractions of the window.
void TopBar() {
    // With the start window, h = 16710: e = 8355 − 334.2 = 8020.8, and s = 13.368 km.
    const float h = WindowHeight();
    const double e = Sim.WindowY2 - 0.02 * h;
    const double s = 0.0008 * h;
    // Bar first, then a dark strip s thick below it and a light strip half that thick below the
    // dark one.
    Band(Sim.WindowY2, e, TopBarColour());
    Band(e, e - s, rgb_colour(100, 100, 100));
    Band(e - s, e - 1.5 * s, rgb_colour(220, 220, 220));
}

void BottomBar() {
    // The text colours for the key line, set before the band is drawn.
    set_colour(rgb_colour(55, 55, 55), BottomBarColour());
    Band(Sim.WindowY1, Sim.WindowY1 + 0.02 * WindowHeight(), BottomBarColour());
    print_text_at(10, 982, kKeyLine);
}

std::string DiameterText(double diameter) { return " Comet Diameter: " + CutDouble(diameter, 6) + " km "; }
std::string SpeedText(float speed) { return "Initial Speed: " + CutSingle(speed, 6) + "  km/s"; }

struct LegendLine {
    int y;
    const char* text;
    int r, g, b;
};

// The same colours as ContactRingColour. Every row that the ring rules leave to the default (15 to
// 40, 50 to 80) shares (0, 155, 155).
constexpr LegendLine kLegend[] = {
    {120, "    0 - 2  ", 255, 0, 0},     {140, "    2 - 5  ", 255, 155, 155}, {160, "    5 - 10 ", 255, 255, 155},
    {180, "   10 - 15 ", 155, 155, 255}, {200, "   15 - 20 ", 0, 155, 155},   {220, "   20 - 30 ", 0, 155, 155},
    {240, "   30 - 40 ", 0, 155, 155},   {260, "   40 - 50 ", 0, 205, 155},   {280, "   50 - 60 ", 0, 155, 155},
    {300, "   60 - 70 ", 0, 155, 155},   {320, "   70 - 80 ", 0, 155, 155},   {340, "   80 - 90 ", 0, 255, 255},
};

void Legend(const std::string& title) {
    set_colour(White(), Black());
    if (!title.empty()) {
        print_text_at(20, 80, title);
        // With a title, " Impact Angles " comes out red; without one, it stays white.
        set_colour(rgb_colour(255, 0, 0));
    }
    print_text_at(20, 100, " Impact Angles ");
    for (const LegendLine& line : kLegend) {
        set_colour(rgb_colour(line.r, line.g, line.b));
        print_text_at(20, line.y, line.text);
    }
}

}  // namespace

void SetStartWindow() {
    Sim.WindowX1 = -14850;
    Sim.WindowY1 = -8355;
    Sim.WindowX2 = 14850;
    Sim.WindowY2 = 8355;
}

void DrawEarthDisc(double dimming) {
    // 637 circles from 7 to 6367 km. At r = 6367, b ≈ 155.06 and g ≈ 5.1; with dimming 1.5 these
    // become about 103.4 and 3.4.
    for (int r = 7; r <= 6371; r += 10) {
        const double b = 255 - 100.0 * r / kEarthRadius;
        const double g = 165 - 160.0 * r / kEarthRadius;
        // rgb_colour rounds each component to the nearest whole number, ties to even.
        draw_circle(0, 0, r, rgb_colour(g / dimming, g / dimming, b / dimming));
    }
}

void DrawGridStartScreen() {
    // The window is set first so that the bars, texts and disc that follow use its coordinates.
    set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
    TopBar();
    set_colour(Black(), TopBarColour());
    print_text_at(10, 3, DiameterText(2 * Sim.CometRadius));
    print_text_at(260, 3, SpeedText(std::fabs(Sim.CometVX)));
    BottomBar();
    set_colour(White(), Black());
    DrawEarthDisc(1.5);
}

void DrawStatisticsTable(float cometsCalculated, float cometsImpacting) {
    set_colour(Black(), TopBarColour());
    print_text_at(520, 3, " Total # calculated: " + CutSingle(cometsCalculated, 6) + "     ");

    const float h = WindowHeight();
    // The table runs from 2.1 % of the height, just above the 2 % bottom bar, up to 15 %.
    const double top = Sim.WindowY1 + 0.15 * h;
    Band(Sim.WindowY1 + 0.021 * h, top, TableColour());
    Band(top, top + 0.0002 * h, rgb_colour(0, 0, 200));

    set_colour(rgb_colour(200, 200, 200), TableColour());
    print_text_at(190, 865, kCaptionTop);
    print_text_at(190, 889, kCaptionBins);
    print_text_at(90, 910, "# Impacts");
    print_text_at(85, 930, "  % Missed");
    print_text_at(90, 950, "% Impacted");
    Band(top - 0.0352 * h, top - 0.035 * h, rgb_colour(100, 100, 0));

    // Bin by bin from the left: each cell's trailing blanks wipe what a longer
    // value left there and run into the next column, drawn after it.
    set_colour(rgb_colour(255, 255, 155), TableColour());
    for (int b = 0; b <= kTableBins; ++b) {
        // Bin 18 lands at x = 1496, which leaves room for the totals at 1600.
        const double x = 200 + 72 * b;
        if (b == 0) {
            // The missed column is cut wider (7 and 6 characters) than the bin columns (5).
            print_text_at(198, 910, CutDouble(Sim.ImpactCount[0], 7) + std::string(6, ' '));
            print_text_at(199, 930, CutDouble(Sim.ImpactPercent[0], 6) + std::string(7, ' '));
        } else {
            print_text_at(x, 910, CutDouble(Sim.ImpactCount[b], 5) + std::string(11, ' '));
        }
        // Fills entries 20 to 38 with each bin's share of the impacting comets. For example, 3 of
        // 12 gives 25, and 0 is stored while none have impacted. Entry 20 is computed for the
        // missed column but never printed.
        Sim.ImpactPercent[20 + b] = ShareOf(Sim.ImpactCount[b], cometsImpacting);
        // Only the first four characters of the share are shown.
        if (b > 0) print_text_at(x, 950, CutDouble(Sim.ImpactPercent[20 + b], 4) + std::string(12, ' '));
    }

    set_colour(rgb_colour(200, 200, 200), TableColour());
    print_text_at(1600, 910, CutSingle(cometsCalculated, 7) + "   # calculated");
    print_text_at(1600, 950, CutSingle(cometsImpacting, 7) + "   # Impacting");
    set_colour(White(), Black());
}

void DrawLayerTexts(const LayerTexts& texts) {
    // The top bar is redrawn first so that it covers the texts of the previous layer.
    TopBar();
    set_colour(Black(), TopBarColour());
    print_text_at(10, 3, DiameterText(texts.Diameter));
    print_text_at(260, 3, SpeedText(texts.Speed));
    print_text_at(800, 3, " Impact Speed:  " + CutSingle(texts.ImpactSpeed, 6) + "  km/s");
    // The count is printed in full, not cut like the other values.
    print_text_at(1350, 3, " approx # Comets in Calculation  " + single_to_string(texts.CometCount) + "   ");
    BottomBar();
    // Drawn once in the colour the ring rules leave it in.
    draw_circle(texts.MarkX, texts.MarkY, 4 * texts.ContactRadius, ContactRingColour(texts.ImpactAngle));
    Legend(texts.Title);
    set_colour(White(), Black());
}

float GridCometCount(float captureBand, float gridStepY, float gridStepZ) {
    // Single-precision floors. For example, band 1500, stepY 100 and stepZ 300 give floor(6) ·
    // floor(16) = 96 comets.
    return std::floor(1 + captureBand / gridStepZ) * std::floor(1 + captureBand / gridStepY);
}
