// The pause on Space: the help pages with the debris-orbit inset, and the pause page's own key loop.
#include <string>
#include <vector>

#include "image_saving/image_saving.h"
#include "main/procedures.h"
#include "state/scenarios.h"
#include "state/state.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

constexpr int kEsc = 27;
constexpr int kHelpX = 100;

// One row of the help pages: nullptr where a page has no line at that row.
struct HelpLine {
    int y;
    const char* swiftTuttle;
    const char* general;
};

// The rows step by 18 pixels; the three Jupiter lines after Ctrl E take rows
// of their own, and everything below them moves down by two rows.
constexpr HelpLine kHelpLines[] = {
    {40, "Change Simulation:", "Change Simulation:"},
    {60, "  F1:  Comet Swift Tuttle skip impact from above at 66.55 degrees after impact - Relative Speed 42 km/s",
     "  F1:  Comet Swift Tuttle skip impact from above at 66.55 degrees after impact - Relative Speed 42 km/s"},
    {78, "  F2:  Skip from above at 45 degrees, 40 km/sec", "  F2:  Skip from above at 45 degrees, 40 km/sec"},
    {96, "  F3:  Overtaking Earth from behind at 10 km/sec", "  F3:  Overtaking Earth from behind at 10 km/sec"},
    {114, "  F4:  Skip from 100 km comet crossing from Sun, 40 km/sec",
     "  F4:  Skip from 100 km comet crossing from Sun, 40 km/sec"},
    {132, "  F5:  Skip from head on impact such as Halley's comet would do, 70 km/sec",
     "  F5:  Skip from head on impact such as Halley's comet would do, 70 km/sec"},
    {150,
     "  Ctrl Q:  Simulation of comet Swift Tuttle Hitting Earth then continuing orbit, outgassing along its orbit",
     "  Ctrl Q:  Simulation of comet Swift Tuttle Hitting Earth then continuing orbit, outgassing along its orbit"},
    {168, "  Ctrl W:  Simulation of comet Swift Tuttle only outgassing along its orbit",
     "  Ctrl W:  Simulation of comet Swift Tuttle only outgassing along its orbit"},
    {186, "  Ctrl E:  Simulation of comet hitting Jupiter then Earth 1.5 and 1.6 years later",
     "  Ctrl E:  Simulation of comet hitting Jupiter then Earth 1.5 and 1.6 years later"},
    {204, "  Ctrl R:  Simulation of comet hitting Jupiter then Earth 1 year later",
     "  Ctrl R:  Simulation of comet hitting Jupiter then Earth 1 year later"},
    {222, "  Ctrl T:  Simulation of comet hitting Jupiter then Earth 8 years later",
     "  Ctrl T:  Simulation of comet hitting Jupiter then Earth 8 years later"},
    {240, "  Ctrl Y:  Simulation of comet hitting Jupiter then Earth 10 years later",
     "  Ctrl Y:  Simulation of comet hitting Jupiter then Earth 10 years later"},
    {258, "  Ctrl A:  Demonstration of many impact angles for various speeds",
     "  Ctrl A:  Demonstration of many impact angles for various speeds"},
    {276, "  F6:  Toggle ON or OFF Outgassing along orbit",
     "  F6:  Toggle Comet Diameter from 50 to 300 in steps of 50"},
    {294, "  F7:  Toggle ON or OFF the lines showing the comet's present path and orbital path",
     "  F7:  Toggle ON or OFF the lines showing the comet's present path and orbital path"},
    {312, "", ""},
    {330, "  F8:  Toggle ON or OFF Earth's Gravity", "  F8:  Shift Earth Tilt from -23.4 to +23.4"},
    {348, "  F9:  Toggle ON or OFF Mar's Gravity", "  F9:  Rotate Earth Counter-clockwise"},
    {366, "  F10: Toggle ON or OFF Jupiter's Gravity", "  F10: Rotate Earth Clockwise"},
    {384, "  F11: Toggle ON or OFF Saturn's Gravity",
     "  F11: Toggle ON or OFF the lines of latitude on the globe at 23.4 tilt"},
    {406, "  F12: Toggle ON or OFF Uranus & Neptune's Gravity", "  F12: Toggle ON or OFF the Auto Zooming"},
    {424, "", "  Cursor Keys - Change Viewpoint and Zoom (They work best while the program is running)"},
    {442, nullptr, "  Rectangles on Planet show the locations of Lake Michigan (Blue)"},
    {460, "  Cursor Keys - Change Viewpoint and Zoom (They work best while the program is running)",
     "                   and the locations of the Carolina Bays (Orange)"},
    {491, "  Press 0 - 9 to change density of Swift Tuttle Demo - this is not active after 1st orbit",
     "  The Impacted particles from Earth are white for the first 3 km and yellow for the next 4 km"},
    {509, "  ~`:  Change Colors of Swift Tuttle demo",
     "  Earth Particles are shown larger for clarity but are calculated at the same size as comet particles."},
    {544,
     "  SAVE SCREEN IMAGE to disk: Ctrl P does an immeadiate screen save. P or p without Ctrl call up a save menu.",
     "  SAVE SCREEN IMAGE to disk: Ctrl P does an immeadiate screen save. P or p without Ctrl call up a save menu."},
    {618, "  Simulation Paused. To continue, press SpaceBar.    To end press 'esc'",
     "  Simulation Paused. To continue, press SpaceBar.    To end press 'esc'"},
};

constexpr const char* kDiagramTitle = " Display of Solar System and orbits of the debris after impact";
constexpr const char* kDiagramLegend = "Red = Original Comet. Teal = Comet Debris. Yellow = Earth Debris";

// Back to drawing the main view over the whole screen, whatever its size.
void RestoreMainView() {
    set_whole_screen_view_port();
    set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
}

// Written over the last frame, in the colours the status bars left.
void PrintHelpPage(bool swiftTuttle) {
    for (const HelpLine& line : kHelpLines) {
        const char* text = swiftTuttle ? line.swiftTuttle : line.general;
        if (text != nullptr) print_text_at(kHelpX, line.y, text);
    }
}

// The general page also shows the debris orbits in an inset at the right.
void ShowDebrisInset() {
    if (Sim.Outgassing == "Yes") return;
    print_text_at(1200, 544, kDiagramTitle);
    print_text_at(1200, 564, kDiagramLegend);
    Sim.OrbitViewFull = "";
    DrawDebrisOrbits();
}

// P: the diagram full screen, saved under the step number.
void SaveDebrisImage() {
    Sim.OrbitViewFull = "Yes";
    DrawDebrisOrbits();
    print_text_at(800, 914, kDiagramTitle);
    print_text_at(800, 934, kDiagramLegend);
    display_frame();
    beep();
    Sim.CapturedImage = capture_desktop(5, 5, 1772, 995);
    Sim.ImageFileName = "D:/Halvoria/DebrisImage" + long_to_string(Sim.StepCount);
    if (Sim.CapturedImage != 0) {
        SaveImage(Sim.CapturedImage, Sim.ImageFileName);
        free_image(Sim.CapturedImage);
    }
    Sim.OrbitViewFull = "";
}

// After an extended key: the Earth, its surface particles and every comet
// cell, whatever its state, in the window the key left.
void RedrawSimplifiedScene() {
    set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
    clear_screen();

    // The shading always uses the Earth's radius, in single precision.
    for (Sim.LoopK = 7; Sim.LoopK <= 6371; Sim.LoopK = Sim.LoopK + 5) {
        Sim.ShadeBlue = 255 - 100 * Sim.LoopK / 6371.0f;
        Sim.ShadeRedGreen = 165 - 160 * Sim.LoopK / 6371.0f;
        draw_circle(Sim.CentralX, Sim.CentralY, Sim.LoopK,
                    rgb_colour(Sim.ShadeRedGreen, Sim.ShadeRedGreen, Sim.ShadeBlue));
    }

    std::vector<PlotPoint> points;
    points.reserve(6300 * 7);
    for (Sim.LoopK = 1; Sim.LoopK <= 6300; Sim.LoopK = Sim.LoopK + 1) {
        const int k = static_cast<int>(Sim.LoopK);
        for (Sim.LoopL = 1; Sim.LoopL <= 7; Sim.LoopL = Sim.LoopL + 1) {
            const int l = static_cast<int>(Sim.LoopL);
            points.push_back({Sim.EarthPartX[k][l], Sim.EarthPartY[k][l], Sim.EarthPartColour[k][l]});
        }
    }
    draw_circles(points.data(), points.size(), 15);

    points.clear();
    points.reserve(static_cast<std::size_t>(kGridCells) * kGridCells);
    for (Sim.I = 1; Sim.I <= kGridCells; ++Sim.I) {
        for (Sim.J = 1; Sim.J <= kGridCells; ++Sim.J) {
            points.push_back({static_cast<float>(Sim.ParticleX[Sim.I][Sim.J]),
                              static_cast<float>(Sim.ParticleY[Sim.I][Sim.J]), Sim.ParticleColour[Sim.I][Sim.J]});
        }
    }
    set_pixels(points.data(), points.size());
    display_frame();
}

// The pause page's keys until Space, or until a scenario is chosen.
void PauseLoop() {
    display_frame();
    Sim.KeyPress = "";
    while (Sim.KeyPress != " ") {
        Sim.KeyPress = read_key();  // polls; nothing is drawn while no key comes
        if (Sim.KeyPress == std::string(1, static_cast<char>(kEsc))) end_program();
        if (Sim.KeyPress.empty()) continue;
        Sim.KeyCode2 = 0;
        Sim.KeyCode1 = static_cast<float>(char_code(Sim.KeyPress));
        if (Sim.KeyPress.size() == 1) {
            // Every one-byte key but P is ignored here, the scenario keys included.
            if (Sim.KeyCode1 == 'P' || Sim.KeyCode1 == 'p') SaveDebrisImage();
            continue;
        }
        Sim.KeyCode2 = static_cast<float>(char_code_at(Sim.KeyPress, 2));
        if (Sim.KeyCode2 != 0) {
            HandleKey(Sim.KeyCode2, Sim.Scenario, Sim.KeyPress);
            if (Sim.KeyPress == "StartOver") {
                Sim.PendingKey = Sim.KeyPress;
                return;
            }
        }
        RedrawSimplifiedScene();
    }
}

}  // namespace

void PausePage() {
    Sim.PendingKey = "";
    if (IsCurrentFamily(ScenarioFamily::Jupiter)) {
        // Only a wait: the key that ends it is dropped, Esc included.
        Sim.PauseKey = "";
        while (Sim.PauseKey.empty()) Sim.PauseKey = read_key();
        return;
    }
    if (IsCurrentFamily(ScenarioFamily::SwiftTuttle)) {
        PrintHelpPage(true);
    } else {
        PrintHelpPage(false);
        ShowDebrisInset();
    }
    display_frame();
    RestoreMainView();
    PauseLoop();
}
