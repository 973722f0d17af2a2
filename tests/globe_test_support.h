// What the globe's tests share: a headless globe run from the start-up, with the grid and keys a test sets up, and what it handed back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "globe/globe.h"
#include "globe/globe_run.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "state/state.h"
#include "tests/test_support.h"

// The frames of the first body contact of each scenario's presets, worked out
// apart from the program by a short script that steps the bodies in double
// precision, rounding the distance, the pull and the contact margin to single
// precision as the globe does. The distances before the move in the frame
// before contact and in the contact frame: "Saginaw 1" 6391.54 and 6376.64 km
// against the margin 6386 (body 0), "Saginaw 2" 6391.63 and 6378.56 (bodies 1
// to 3, from their own start), "Carolina Bays" 6398.66 and 6393.34 against 6396
// (body 0, the 25 km one).
constexpr int kSaginaw1ContactFrame = 518;
constexpr int kSaginaw2ContactFrame = 517;
constexpr int kCarolinaContactFrame = 512;

// The world window `WindowX1` .. `WindowY2`.
inline void SetWindow(float x1, float y1, float x2, float y2) {
    Sim.WindowX1 = x1;
    Sim.WindowY1 = y1;
    Sim.WindowX2 = x2;
    Sim.WindowY2 = y2;
}

// The window the regional scenarios give the globe.
inline void SetGlobeEntryWindow() { SetWindow(-14850, -8355, 14850, 8355); }

// Windows in which the landing marks take each of their forms: the entry
// window (marks with dots), 9000 km (dots of more than half a pixel), 6000
// and 1500 km (no dot; craters of a pixel or more), and a narrow one whose
// marks are labelled.
struct MarkWindow {
    float x1, y1, x2, y2;
};
inline constexpr MarkWindow kMarkWindows[] = {{-14850, -8355, 14850, 8355},
                                              {-4500, -2531, 4500, 2531},
                                              {-3000, -1688, 3000, 1688},
                                              {-2000, 3000, -500, 3844},
                                              {-200, -150, 200, 150}};

// Clears the screen under the world window `WindowX1` .. `WindowY2`, lets
// `draw` draw and returns the screen.
inline std::vector<Colour> ScreenWith(const std::function<void()>& draw) {
    set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
    clear_screen();
    draw();
    return ScreenPixels();
}

// One flying particle (state 1.2) at a position, with a velocity, a size (m) and a colour.
inline void PlaceDebris(int i, int j, double x, double y, double z, double vx, double vy, double vz,
                        double size = 100, Colour colour = 0xFFFFFF00u) {
    Sim.ParticleState[i][j] = 1.2;
    Sim.ParticleX[i][j] = x;
    Sim.ParticleY[i][j] = y;
    Sim.ParticleZ[i][j] = z;
    Sim.ParticleVX[i][j] = vx;
    Sim.ParticleVY[i][j] = vy;
    Sim.ParticleVZ[i][j] = vz;
    Sim.ParticleSize[i][j] = size;
    Sim.ParticleColour[i][j] = colour;
}

struct GlobeOutcome {
    HeadlessScript script;
    bool returned = false;  // the globe returned (else the run ended inside it)
    std::string key;        // what it handed back
    uint64_t framesPresented = 0;  // globe frames
    uint32_t randomStateAtEntry = 0;
};

// Runs the program's start-up and the restart of `scenario` (which sets the
// Earth's gravity and radius), lets `prepare` set up the debris in the empty
// grid, and enters the globe with the regional scenarios' window. The run
// ends when the globe returns, or after `frames` globe frames. Keys are
// (frame, key name) pairs: pressed once that many globe frames have been
// presented. A missing outline file presents a frame of its own first, which
// is not counted. The globe runs on the smallest screen, or with `fullScreen`
// on the program's own 1777 x 1000, where every text of the bars shows.
inline GlobeOutcome RunGlobe(const std::string& scenario, uint64_t frames, const std::function<void()>& prepare = {},
                             const std::vector<std::pair<uint64_t, std::string>>& keys = {},
                             bool fullScreen = false) {
    GlobeOutcome outcome;
    const uint64_t messageFrames = std::filesystem::is_regular_file("WorldOutlineData.dat") ? 0 : 1;
    for (const auto& [frame, name] : keys) {
        outcome.script.keys.push_back({frame + messageFrames, key_from_name(name).value()});
    }
    outcome.script.end_after_frames = frames + messageFrames;
    run_headless(outcome.script, [&] {
        CreateState();
        StartUp();
        // The smallest screen the size keys give: the globe's results do not
        // depend on it, and its frames cost a fifth of the full screen's.
        if (!fullScreen) set_screen(new_image(800, 450));
        Sim.Scenario = scenario;
        RestartPoint();
        SetGlobeEntryWindow();
        if (prepare) prepare();
        outcome.randomStateAtEntry = random_state();
        std::string key = "left by the caller";
        GlobeImpactSimulation(key);
        outcome.returned = true;
        outcome.key = key;
        outcome.framesPresented = frames_presented() - messageFrames;
    });
    if (!outcome.returned) outcome.framesPresented = frames_presented() - messageFrames;
    return outcome;
}
