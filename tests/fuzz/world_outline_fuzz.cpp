// Fuzz target of the world outline reader: any bytes as "WorldOutlineData.dat", read and then drawn in every view as the globe does.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "globe/globe_run.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

namespace fs = std::filesystem;

constexpr GlobeViewName kViews[] = {GlobeViewName::Top,   GlobeViewName::Bottom,   GlobeViewName::Back,
                                    GlobeViewName::Front, GlobeViewName::LeftSide, GlobeViewName::RightSide};

fs::path g_folder;
HeadlessScript g_script;

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);
}

// Once per fuzzing process: a folder of its own to read the file from, entered
// with the first input (once the fuzzer has found its folders by their names),
// and one headless platform with a small screen (the outline is clipped to
// it), past its automatic display. Every input then runs as a program body on
// it: a fresh platform per input would cost far more than the reading.
bool SetUp() {
    g_folder = fs::current_path() / ("outline-" + std::to_string(getpid()));
    fs::create_directories(g_folder);
    fs::current_path(g_folder);
    std::atexit(RemoveFolder);
    platform_reset(headless_hooks(g_script));
    run_program([] {
        CreateState();
        set_screen(new_image(320, 180));
        display_frame();
    });
    return true;
}

// The reader keeps only finite numbers and at most the table's points.
void CheckTable() {
    if (Sim.LastGlobeRun.OutlinePoints < 0 || Sim.LastGlobeRun.OutlinePoints > kWorldPointsLast) std::abort();
    for (int n = 0; n <= kWorldPointsLast; ++n) {
        if (!std::isfinite(Sim.WorldX[n]) || !std::isfinite(Sim.WorldY[n]) || !std::isfinite(Sim.WorldZ[n])) {
            std::fprintf(stderr, "outline point %d is not finite\n", n);
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = SetUp();
    (void)ready;
    {
        std::ofstream file("WorldOutlineData.dat", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A number beyond the range of a double raises the platform's Overflow
    // box, answered Yes as a user would; only a crash, a hang, a sanitizer
    // report or a non-finite point in the table fails.
    g_script.error_boxes.clear();
    run_program([] {
        // A fresh screen, as each globe frame starts, in the world window the
        // regional scenarios hand to the globe.
        clear_screen();
        set_window_coordinates(-14850, -8355, 14850, 8355);
        LoadWorldOutline();
        CheckTable();
        // Drawn as after the first contact, the points turning with the Earth.
        Sim.EarthRotation = "Yes";
        GlobeRun run;
        run.ImpactReached = true;
        for (GlobeViewName view : kViews) {
            run.GlobeView = view;
            DrawWorldOutline(run);
        }
    });
    return 0;
}
