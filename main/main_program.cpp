// The program body: start-up once, then the restart point, set-up and main loop for ever.
#include "main/main_program.h"

#include <cmath>

#include "main/procedures.h"
#include "state/scenarios.h"
#include "state/state.h"
#include "physics/physics.h"
#include "platform/platform.h"

void MainProgram() {
    CreateState();
    StartUp();
    // The main loop returns only to ask for a restart with the scenario now in
    // `Scenario`; the program ends by unwinding through ProgramEnd.
    for (;;) {
        RestartPoint();
        BuildParticles();
        MainLoop();
    }
}

void StartUp() {
    set_window_icon();
    set_screen(new_image(1777, 1000));
    // The image captures read the fixed desktop rectangle where the window lies.
    move_window(0, 0);
    Sim.ScreenSizeIndex = 9;
    set_window_title("Quellar");

    Sim.SunGM = 1.3275412528e11;  // km³/s²
    Sim.TwoSunGM = Sim.SunGM + Sim.SunGM;  // keeps this value for the whole run
    Sim.EarthRotation = "Yes";
    Sim.Scenario = ScenarioName(ScenarioId::Saginaw1);
    Sim.UniformColourName = "No";
    Sim.UniformColour = rgb_colour(255, 255, 0);
    Sim.Pi = 3.141592653589793;

    // ZoomDelta(edge, phase): per phase, the steps of WindowX1, WindowY1, WindowX2, WindowY2.
    static constexpr int16_t kZoomDelta[3][4] = {{19, 17, -21, -6}, {-10, -8, 10, 4}, {-15, -10, 15, 7}};
    for (int phase = 1; phase <= 3; ++phase) {
        for (int edge = 1; edge <= 4; ++edge) Sim.ZoomDelta[edge][phase] = kZoomDelta[phase - 1][edge - 1];
    }

    set_view_port(0, 0, 1776, 999);
    set_window_coordinates(-3000, -10000, 35000, 11375);
    Sim.DebrisColumns = 200;
}

void RestartPoint() {
    InitSolarSystem();
    seed_random(32);
    clear_screen();

    Sim.AccelStep = 1;
    Sim.TimeStep = 1;

    Sim.SunRadius = 695700;
    Sim.SunX = 0;
    Sim.SunY = 0;
    Sim.SunMass = 1.9891e30;
    Sim.GravConst = 6.67408e-11;
    Sim.SunGM = Sim.GravConst * Sim.SunMass;  // m³/s² from here on, except in the skip scenes

    Sim.CentralRadius = 6371;
    Sim.CentralX = 5500;
    Sim.CentralY = -2000;
    Sim.CentralMass = 5.972e24;
    Sim.CentralGM = Sim.GravConst * Sim.CentralMass;

    Sim.EmitRow = 300;
    Sim.NucleusI = 150;
    Sim.NucleusJ = 150;
    // Grid values, not km, until the main loop first shifts the delay line.
    Sim.PathOldX = Sim.NucleusI + 10;
    Sim.PathOldY = Sim.NucleusJ + 10;
    Sim.PathMidX = Sim.NucleusI + 20;
    Sim.PathMidY = Sim.NucleusJ + 20;
    Sim.PathNewX = Sim.NucleusI + 30;
    Sim.PathNewY = Sim.NucleusJ + 30;

    // From the width of the scenario before: the Jupiter rows reset it only afterwards.
    Sim.PointCount = std::floor(300 * Sim.DebrisColumns);

    Sim.Outgassing = "";
    Sim.SwiftTuttleScene = "";
    Sim.LatitudeLines = 1;
    Sim.ImpactAtStart = "No";
    Sim.PendingKey = "No";
    Sim.ShowPaths = 1;
    Sim.PathMode = 1;

    ApplyScenarioRow();
}
