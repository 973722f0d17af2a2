// The globe's status bars: the title, the time before or since the impact and the speed filter on top, the help line with the switches below; they end every frame with its presentation.
#include <string>

#include "globe/globe_run.h"
#include "platform/platform.h"
#include "state/scenarios.h"
#include "state/state.h"

namespace {

constexpr int kTopTextY = 3;
constexpr int kBottomTextY = 982;
constexpr float kCountdownFrom = 516;     // s: the countdown shown before the impact
constexpr float kWholeMinutesFrom = 30000;  // s: from here on the minutes lose their tenth

const char* const kHelpLine =
    "Space Bar: Pause   End Program: 'Esc'   Cursor Keys: Zoom/View   F1-F5: 2D Skip Impacts   F6:          "
    "         F7:                           F8:                        F9:                       F10:       "
    "           ";

Colour TopBarColour() { return rgb_colour(215, 215, 215); }
Colour BottomBarColour() { return rgb_colour(215, 215, 185); }
Colour Black() { return rgb_colour(0, 0, 0); }
Colour White() { return rgb_colour(255, 255, 255); }
Colour On() { return rgb_colour(0, 0, 255); }
Colour Off() { return rgb_colour(255, 0, 0); }

// A filled box across the whole window, between two heights.
void Band(double y1, double y2, Colour colour) {
    draw_line(Sim.WindowX1, y1, Sim.WindowX2, y2, colour, LineKind::FilledBox);
}

const char* TitleText() {
    if (IsCurrentScenario(ScenarioId::Saginaw1)) {
        return "Simulation of Saginaw Bay Impact at ~ 20 degrees, forming the Carolina Bays";
    }
    if (IsCurrentScenario(ScenarioId::Saginaw2)) {
        return "Simulation of Saginaw Bay Impact and second impact at ~ 20 degrees, forming the Carolina Bays";
    }
    if (IsCurrentScenario(ScenarioId::CarolinaBays)) {
        return "Simulation of Swift Tuttle skip impacting at ~ 10 degrees, forming Lake Michigan and the Carolina Bays";
    }
    return "";
}

// The countdown before the first contact (from 516 s whatever the bodies
// need, so it can go below 0); from the contact frame on, the seconds since
// it, in minutes with a tenth (whole minutes from 30,000 s) and hours with a tenth.
void TimeTexts(const GlobeRun& run) {
    const float step = run.GlobeStep;
    if (!run.ImpactReached) {
        print_text_at(1100, kTopTextY, "Time before Impact: " + single_to_string(kCountdownFrom - step) + " Seconds  ");
        return;
    }
    print_text_at(1100, kTopTextY, "Time since Impact: " + single_to_string(step) + "  Seconds  ");
    const float minutes =
        step < kWholeMinutesFrom ? floor_single(step / 6.0f) / 10.0f : floor_single(step / 60.0f);
    print_text_at(1430, kTopTextY, single_to_string(minutes));
    print_text_at(1490, kTopTextY, " Minutes  ");
    print_text_at(1600, kTopTextY, single_to_string(floor_single(step / 360.0f) / 10.0f));
    print_text_at(1650, kTopTextY, " Hours   ");
}

const char* SpeedFilterText(int band) {
    static const char* const kTexts[] = {
        "Display: 0 - 2 km/s ", "Display: 2 - 3 km/s ", "Display: 3 - 4 km/s ",
        "Display: 4 - 5 km/s ", "Display: 5 - 6 km/s ", "Display: 6 - 7 km/s ",
        "Display: 7 - 8 km/s ", "Display: 8 - 10 km/s ", "Display: 0 - 10 km/s ",
    };
    return band >= 1 && band <= 9 ? kTexts[band - 1] : nullptr;
}

void TopBar(const GlobeRun& run) {
    const float h = Sim.WindowY2 - Sim.WindowY1;
    const double e = Sim.WindowY2 - 0.02 * h;
    const double s = 0.0008 * h;
    Band(Sim.WindowY2, e, TopBarColour());
    Band(e, e - s, rgb_colour(100, 100, 100));
    Band(e - s, e - 1.5 * s, rgb_colour(220, 220, 220));
    set_colour(Black(), TopBarColour());
    print_text_at(10, kTopTextY, TitleText());
    TimeTexts(run);
    if (const char* filter = SpeedFilterText(Sim.SpeedBand)) print_text_at(870, kTopTextY, filter);
    set_colour(White(), Black());
}

// One switch written into the help line after its label, in its colour.
void Indicator(int x, Colour colour, const char* text) {
    set_colour(colour);
    print_text_at(x, kBottomTextY, text);
}

void CraterModeIndicator() {
    const std::string& mode = Sim.CraterMode;
    if (mode == "Both") Indicator(758, On(), "Craters are ON  ");
    if (mode == "Words") Indicator(758, On(), "Labels  are ON  ");
    if (mode == "Craters") Indicator(758, On(), "Labels  are OFF ");
    if (mode == "No") Indicator(758, Off(), "Craters are OFF ");
}

// A switch that is on or off, written after its label.
struct OnOffIndicator {
    int x;
    bool on;
    const char *onText, *offText;
    Colour offColour;
};

void BottomBar(const GlobeRun& run) {
    const float h = Sim.WindowY2 - Sim.WindowY1;
    set_colour(rgb_colour(55, 55, 55), BottomBarColour());
    Band(Sim.WindowY1, Sim.WindowY1 + 0.02 * h, BottomBarColour());
    print_text_at(10, kBottomTextY, kHelpLine);
    CraterModeIndicator();
    // The comet-source display is a mode of its own, not a switch turned off:
    // dark blue rather than red.
    const OnOffIndicator indicators[] = {
        {935, run.AirDrag, "Atmospheric Drag is ON  ", "Atmospheric Drag is OFF ", Off()},
        {1174, Sim.EarthRotation == "Yes", "Earth rotation is ON  ", "Earth rotation is OFF ", Off()},
        {1389, Sim.ShowFires == "Yes", "Display Fires is ON ", "Display Fires is OFF", Off()},
        {1605, Sim.DisplaySpeeds == "Yes", "Display:Speeds       ", "Display:Comet Source ", rgb_colour(0, 0, 100)},
    };
    for (const OnOffIndicator& s : indicators) {
        Indicator(s.x, s.on ? On() : s.offColour, s.on ? s.onText : s.offText);
    }
}

}  // namespace

// Repainted whole in every frame, over the picture; laid out in fractions of
// the window, so zooming and panning leave them in place on the screen.
void DrawGlobeStatusBars(const GlobeRun& run) {
    TopBar(run);
    BottomBar(run);
    set_colour(White(), Black());
    display_frame();
}
