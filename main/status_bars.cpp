// The closing stretch of a main-loop pass: top and bottom status bars, the save indicator, the frame and a due series image.
#include <cmath>
#include <limits>
#include <string>

#include "image_saving/image_saving.h"
#include "main/procedures.h"
#include "state/scenarios.h"
#include "state/state.h"
#include "platform/platform.h"

namespace {

// Every top-bar text sits on this pixel row, every bottom-bar text on the other.
constexpr double kTopTextY = 3;
constexpr double kBottomTextY = 982;

Colour BottomBarColour() { return rgb_colour(215, 215, 185); }

// The first n characters of a text, or all of it when it is shorter.
std::string FirstChars(const std::string& text, long n) { return left_string(text, n); }

// √(VX² + VY²) of the nucleus: squares and sum wider than 64 bits, the root in 64.
double NucleusVelocityLength() {
    const long double vx = Sim.ParticleVX[150][150];
    const long double vy = Sim.ParticleVY[150][150];
    return std::sqrt(static_cast<double>(vx * vx + vy * vy));
}

void TopBarBoxes(float height) {
    Sim.BarEdgeY = Sim.WindowY2 - 0.02f * height;
    Sim.BarLineHeight = 0.0008f * height;
    draw_line(Sim.WindowX1, Sim.WindowY2, Sim.WindowX2, Sim.BarEdgeY, rgb_colour(215, 215, 215), LineKind::FilledBox);
    draw_line(Sim.WindowX1, Sim.BarEdgeY, Sim.WindowX2, Sim.BarEdgeY - Sim.BarLineHeight, rgb_colour(100, 100, 100),
              LineKind::FilledBox);
    draw_line(Sim.WindowX1, Sim.BarEdgeY - Sim.BarLineHeight, Sim.WindowX2, Sim.BarEdgeY - 1.5f * Sim.BarLineHeight,
              rgb_colour(220, 220, 220), LineKind::FilledBox);
    set_colour(rgb_colour(0, 0, 0), rgb_colour(215, 215, 215));
}

// The values every layout draws from, computed on every pass.
void BarValues() {
    Sim.ScenarioTitle = Sim.Scenario;
    if (IsCurrentScenario(ScenarioId::SwiftTuttleFromAbove)) {
        Sim.ScenarioTitle = "Swift Tuttle from above at 66.55 degrees after impact";
    }
    Sim.NucleusSpeed = static_cast<float>(NucleusVelocityLength());
    // These scenes hold velocities in m/s; the bar shows km/s.
    if (IsCurrentFamily(ScenarioFamily::SwiftTuttle) || IsCurrentFamily(ScenarioFamily::Jupiter)) {
        Sim.NucleusSpeed = Sim.NucleusSpeed / 1000;
    }
    Sim.SpeedText = FirstChars(single_to_string(Sim.NucleusSpeed), Sim.NucleusSpeed > 10 ? 6 : 4);
    Sim.YearsShown = to_i32(Sim.StepCount / 183.0);

    if (Sim.StepCount % 10 == 0) {
        Sim.HeadingAngle = static_cast<float>(NucleusVelocityLength());
        // A nucleus at rest gives 0 / 0, for which the inverse sine answers 0.
        float sine = Sim.HeadingAngle != 0
                         ? static_cast<float>(Sim.ParticleVX[150][150] / Sim.HeadingAngle)
                         : std::numeric_limits<float>::quiet_NaN();
        const float degrees = 180.0f * ArcSin(sine);
        Sim.HeadingAngle = static_cast<float>(90 - degrees / Sim.Pi);
    }
}

std::string AngleText() { return "Angle:" + FirstChars(single_to_string(Sim.HeadingAngle), 6); }
std::string SpeedLabel() { return "Speed: " + Sim.SpeedText + " Km/s"; }
std::string DiameterText() { return "Comet Diameter: " + double_to_string(2 * Sim.CometRadius) + " Km"; }

// Which planets pull the comet; each name keeps its columns whether or not the others are on.
std::string GravityText() {
    if (Sim.EarthGravity != "On" && Sim.MarsGravity != "On" && Sim.JupiterGravity != "On" &&
        Sim.SaturnGravity != "On" && Sim.OuterGravity != "On") {
        return "This Simulation is NOT calculatiing the Gravitational effects of planets       ";
    }
    Sim.GravityList = Sim.EarthGravity == "On" ? "Earth  " : std::string(7, ' ');
    Sim.GravityList += Sim.MarsGravity == "On" ? "Mars  " : std::string(6, ' ');
    Sim.GravityList += Sim.JupiterGravity == "On" ? "Jupiter  " : std::string(9, ' ');
    Sim.GravityList += Sim.SaturnGravity == "On" ? "Saturn  " : std::string(8, ' ');
    Sim.GravityList += Sim.OuterGravity == "On" ? "Uranus Neptune" : std::string(14, ' ');
    return "Gravity ON for: " + Sim.GravityList;
}

// Cells holding any particle, idle ones included, counted with the shared grid indices.
void RecountPoints() {
    Sim.PointCount = 0;
    for (Sim.I = 1; Sim.I <= kGridCells; ++Sim.I) {
        for (Sim.J = 1; Sim.J <= kGridCells; ++Sim.J) {
            if (Sim.ParticleState[Sim.I][Sim.J] > 0) Sim.PointCount = Sim.PointCount + 1;
        }
    }
}

// The two Swift-Tuttle layouts; they differ in the title and in the multiple
// to which the point count is rounded down.
void SwiftTuttleTopTexts(const std::string& title, double pointStep) {
    print_text_at(10, kTopTextY, title);
    if (Sim.StepCount % 200 == 0) RecountPoints();
    print_text_at(390, kTopTextY,
                  "Points displayed: " + double_to_string(pointStep * std::floor(Sim.PointCount / pointStep)) + "  ");
    print_text_at(650, kTopTextY, SpeedLabel());
    print_text_at(850, kTopTextY, AngleText());
    print_text_at(1000, kTopTextY, GravityText());
    print_text_at(1600, kTopTextY, "TIME: " + long_to_string(Sim.YearsShown) + "  Years");
}

// Years to two decimals, or to one from ten years on, cut rather than rounded.
std::string JupiterYearsText() {
    Sim.YearsFraction = static_cast<float>(Sim.StepCount) / 833.0f;
    if (Sim.YearsFraction > 10) return single_to_string(std::floor(10.0f * Sim.YearsFraction) / 10.0f);
    return single_to_string(std::floor(100.0f * Sim.YearsFraction) / 100.0f);
}

void JupiterTopTexts() {
    print_text_at(10, kTopTextY, "Simulation:   " + Sim.ScenarioTitle);
    print_text_at(700, kTopTextY, DiameterText());
    print_text_at(950, kTopTextY, AngleText());
    print_text_at(1100, kTopTextY, SpeedLabel());
    Sim.SpeedText = JupiterYearsText();
    print_text_at(1550, kTopTextY, "TIME: " + Sim.SpeedText);
    print_text_at(1670, kTopTextY, "Years");
}

void GeneralTopTexts() {
    print_text_at(10, kTopTextY, "Simulation:   " + Sim.ScenarioTitle);
    print_text_at(1360, kTopTextY, "Earth Tilt:" + single_to_string(Sim.EarthTilt) + std::string(8, ' '));
    print_text_at(700, kTopTextY, DiameterText());
    print_text_at(940, kTopTextY, SpeedLabel());
    if (!IsCurrentScenario(ScenarioId::Demonstration)) print_text_at(1140, kTopTextY, AngleText());
    print_text_at(1600, kTopTextY, "TIME: " + long_to_string(Sim.StepCount));
}

void TopBarTexts() {
    if (IsCurrentScenario(ScenarioId::OrbitOutgassing)) {
        SwiftTuttleTopTexts("Swift Tuttle Orbit, Outgas along orbit", 25);
    } else if (IsCurrentScenario(ScenarioId::ImpactAtStart)) {
        SwiftTuttleTopTexts(
            Sim.Outgassing == "Yes" ? "Swift Tuttle Impact at Start, Then Outgas" : "Swift Tuttle Impact at Start", 50);
    } else if (IsCurrentFamily(ScenarioFamily::Jupiter)) {
        JupiterTopTexts();
    } else {
        GeneralTopTexts();
    }
}

void BottomBar(float height) {
    Sim.BarEdgeY = Sim.WindowY1 + 0.02f * height;
    set_colour(rgb_colour(55, 55, 55), BottomBarColour());
    draw_line(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.BarEdgeY, BottomBarColour(), LineKind::FilledBox);
    print_text_at(10, kBottomTextY, "Space Bar: Pause   Stop Program: 'Esc'");
    if (IsCurrentFamily(ScenarioFamily::SwiftTuttle)) {
        print_text_at(370, kBottomTextY,
                      "F1-F5: New Scenes   F6:Outgasing ON/OFf   F7:Path   F8-F12:Toggle Gravity of Planets on/off");
        print_text_at(1180, kBottomTextY, "Cursor Keys: Zoom, View.");
    } else if (IsCurrentFamily(ScenarioFamily::Jupiter)) {
        print_text_at(370, kBottomTextY,
                      "Cursor Keys: Zoom, View     F1-F5, Ctrl Q-Y, A, S: New Scenes      F6:Comet Radius       F7:Path    ");
    } else {
        print_text_at(370, kBottomTextY,
                      "F1-F5: New Scenes   F6:Comet Radius   F7:Path   F8-F10:Tilt   F11:North America   F12:Auto Zoom");
        print_text_at(1180, kBottomTextY, "Cursor Keys: Zoom, View.   'S', 'L' Screen size");
    }
}

// A series saves on the passes whose step is a multiple of its interval, or
// on every pass for interval 0; single precision, as the indicator shows it.
bool IsSavingPass() {
    Sim.SaveEvery = static_cast<float>(Sim.SaveInterval);
    if (Sim.SaveEvery == 0) Sim.SaveEvery = 1;
    const float step = static_cast<float>(Sim.StepCount);
    return Sim.SaveInterval == 0 || Sim.SaveEvery * std::floor(step / Sim.SaveEvery) == step;
}

void SaveIndicator() {
    if (Sim.SaveCount <= 0) {
        print_text_at(1580, kBottomTextY, " 'P' Save Screen");
        return;
    }
    set_colour(IsSavingPass() ? rgb_colour(255, 0, 0) : rgb_colour(100, 0, 0), BottomBarColour());
    print_text_at(1580, kBottomTextY, " SAVING SCREEN " + integer_to_string(Sim.SaveCount));
}

// The frame just handed over, taken from the desktop and saved under the step number.
void SeriesImage() {
    if (Sim.SaveCount <= 0 || !IsSavingPass()) return;
    Sim.SaveCount = static_cast<int16_t>(Sim.SaveCount - 1);
    Sim.CapturedImage = capture_desktop(5, 5, 1772, 995);
    Sim.ImageFileName = Sim.SaveFileName + long_to_string(Sim.StepCount);
    if (Sim.CapturedImage == 0) return;
    SaveImage(Sim.CapturedImage, Sim.ImageFileName);
    free_image(Sim.CapturedImage);
}

}  // namespace

void StatusBarsAndImageSeries() {
    const float height = Sim.WindowY2 - Sim.WindowY1;
    TopBarBoxes(height);
    BarValues();
    TopBarTexts();
    BottomBar(height);
    SaveIndicator();

    set_colour(rgb_colour(255, 255, 255), rgb_colour(0, 0, 0));
    display_frame();
    SeriesImage();
}
