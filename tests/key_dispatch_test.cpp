// The main loop's key step: scenario, digit, colour and save keys, the image-saving dialog and the screen sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "main/procedures.h"
#include "state/state.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

// Dispatches one key as the end of a pass does; true when a restart follows.
bool Dispatch(const std::string& key) {
    // DispatchKey takes no argument, so the key goes through Sim.KeyPress; the tests read KeyPress
    // back to see whether it was cleared to "" or replaced by "StartOver".
    Sim.KeyPress = key;
    return DispatchKey();
}

// ---------------------------------------------------------------------------
// Scenario keys and the hand-back
// ---------------------------------------------------------------------------

TEST(KeyDispatch, CtrlKeysChooseTheirScenariosInAnySceneAtAnyStep) {
    struct Case {
        int code;
        std::string scenario;
    };
    // Each code is a control character whose value is its letter's place in the alphabet. For
    // example, 23 is Ctrl+W, which the running-program test below also maps to kOrbit.
    const Case cases[] = {
        {17, kImpactAtStart},
        {23, kOrbit},
        {5, "Impact Jupiter then Earth twice at 1.5 and 1.6 years later"},
        {18, kJupiterYear},
        {20, "Impact Jupiter, near miss Earth, then impact Earth 8.1 years later"},
        {25, "Impact Jupiter then Earth 10.2 years later"},
        {1, "Demonstration of impact probabilities"},
        {4, "Saginaw 1"},
        {6, "Saginaw 2"},
        {19, "Carolina Bays"},
    };
    // Each scenario key is tried from two different scenes, so its target does not depend on where
    // it is pressed.
    for (const std::string& scene : {kOvertaking, kOrbit}) {
        WithScene(scene, [&] {
            for (const Case& c : cases) {
                // The scene is set back before every case because the previous dispatch has just
                // switched it.
                Sim.Scenario = scene;
                // Step 50000 is well past the digit keys' limit of 20000, so scenario keys have no
                // step bound.
                Sim.StepCount = 50000;
                // std::string(1, char) builds a one-byte key from the code.
                EXPECT_TRUE(Dispatch(std::string(1, static_cast<char>(c.code)))) << scene << ", code " << c.code;
                EXPECT_EQ(Sim.Scenario, c.scenario) << "code " << c.code;
                EXPECT_EQ(Sim.KeyPress, "StartOver");
            }
        });
    }
}

TEST(KeyDispatch, CtrlKeyRestartsTheRunningProgramInTheNewScene) {
    // Over five passes the key is read after pass 1, so the remaining passes count from 1 again in
    // the new scene.
    RunScene(kOvertaking, {"Ctrl+W"}, 5);
    EXPECT_EQ(Sim.Scenario, kOrbit);
    EXPECT_EQ(Sim.StepCount, 4) << "passes 2 to 5 belong to the new scene";
}

TEST(KeyDispatch, HandedBackStartOverRestartsBeforeItsLettersCount) {
    WithScene(kOvertaking, [] {
        // The handle is kept so a later comparison shows no size key replaced the screen image.
        const ImageHandle screen = screen_image();
        // StartOver names no scene itself; the restart keeps whatever scene was already stored.
        Sim.Scenario = kOrbit;  // as the procedure that handed it back chose
        EXPECT_TRUE(Dispatch("StartOver"));
        EXPECT_EQ(Sim.KeyPress, "StartOver");
        EXPECT_EQ(Sim.Scenario, kOrbit);
        // Its 'S' is no size key, its digits none either.
        EXPECT_EQ(Sim.ScreenSizeIndex, 9);
        EXPECT_EQ(screen_image(), screen);
        // The scene starts 1777 wide at size index 9, the same starting point the screen-size
        // table steps from.
        EXPECT_EQ(image_width(screen), 1777);
    });
}

TEST(KeyDispatch, EscEndsTheProgram) {
    RunScene(kOvertaking, {"Esc"}, 100);
    // Even with 100 frames allowed, the run stops after one pass.
    EXPECT_EQ(Sim.StepCount, 1);
    // The first pass, then the end prompt.
    EXPECT_EQ(frames_presented(), 2u);
    bool prompt = false;
    // The flag only ever turns on, so the prompt may appear in any presented frame.
    for (const DrawnText& t : presented_texts()) prompt = prompt || t.text == "Press any key to continue";
    EXPECT_TRUE(prompt);
}

TEST(KeyDispatch, OtherOneByteKeysDoNothing) {
    WithScene(kOvertaking, [] {
        const uint64_t frames = frames_presented();
        // "7" and "`" are active keys elsewhere: the digit only in the impact-at-start scene, the
        // backquote only in the colour-cycling scenes. Here they must behave like plain unused
        // keys.
        for (const char* key : {"x", "7", "`", "\r", "Q"}) {
            EXPECT_FALSE(Dispatch(key)) << key;
            // An unused key is consumed: KeyPress is emptied rather than left for a later pass.
            EXPECT_EQ(Sim.KeyPress, "") << key;
        }
        EXPECT_EQ(Sim.Scenario, kOvertaking);
        EXPECT_EQ(Sim.DebrisColumns, 200);
        EXPECT_EQ(Sim.UniformColourName, "No");
        // No unused key presents a frame.
        EXPECT_EQ(frames_presented(), frames);
    });
}

// ---------------------------------------------------------------------------
// Debris-cloud width and colour cycle
// ---------------------------------------------------------------------------

TEST(DigitKeys, SetTheCloudWidthAndRestartTheImpactAtStartScene) {
    struct Case {
        const char* key;
        double columns;
        std::string points;  // shown until the first recount at step 200
    };
    // Columns are compared exactly, so each digit must give these very values, for example 266.676
    // for "8". The points shown are about 300 per column, for example 100 columns give 30000.
    const Case cases[] = {
        {"0", 16.67, " 5000"},   {"1", 33.34, " 10000"}, {"2", 66.67, " 20000"},     {"3", 100, " 30000"},
        {"4", 133.34, " 40000"}, {"5", 166.67, " 50000"}, {"6", 200, " 60000"},      {"7", 233.34, " 70000"},
        {"8", 266.676, " 80000"}, {"9", 300, " 90000"},
    };
    for (const Case& c : cases) {
        RunScene(kImpactAtStart, {c.key}, 4);
        EXPECT_EQ(Sim.DebrisColumns, c.columns) << c.key;
        EXPECT_EQ(Sim.Scenario, kImpactAtStart);
        EXPECT_EQ(Sim.StepCount, 3) << "restarted by the key at pass 1";
        // The points line sits at (390, 3) in the top bar and is padded with two trailing spaces.
        EXPECT_EQ(TextAt(390, 3), "Points displayed: " + c.points + "  ") << c.key;
    }
}

TEST(DigitKeys, OnlyBeforeStep20000AndOnlyInTheImpactAtStartScene) {
    struct Case {
        std::string scene;
        int32_t step;
        bool restarts;
    };
    // Step 19999 restarts and step 20000 does not, so the limit excludes 20000 itself.
    const Case cases[] = {{kImpactAtStart, 19999, true}, {kImpactAtStart, 20000, false}, {kOrbit, 5, false},
                          {kOvertaking, 5, false}};
    for (const Case& c : cases) {
        WithScene(c.scene, [&] {
            Sim.StepCount = c.step;
            EXPECT_EQ(Dispatch("3"), c.restarts) << c.scene << " at " << c.step;
            // 200 is the width the scene starts with; 100 is the width that "3" gives in the digit
            // table above.
            EXPECT_EQ(Sim.DebrisColumns, c.restarts ? 100 : 200);
            EXPECT_EQ(Sim.KeyPress, c.restarts ? "StartOver" : "");
        });
    }
}

TEST(ColourKey, BackquoteCyclesTheParticleColoursInTheSwiftTuttleScenes) {
    struct Step {
        std::string name;
        Colour colour;
    };
    // Colours are 32-bit with alpha 0xFF. "No" leaves UniformColour at green, so only the name
    // shows whether the uniform colour is in force.
    const Step cycle[] = {{"White", 0xFFFFFFFFu}, {"Yellow", 0xFFFFFF00u}, {"Green", 0xFF00FF00u},
                          {"No", 0xFF00FF00u},  // back to the particles' own colours; the colour stays
                          {"White", 0xFFFFFFFFu}};
    for (const std::string& scene : {kOrbit, kImpactAtStart}) {
        WithScene(scene, [&] {
            Sim.StepCount = 30000;  // past the digit keys' limit, the colours still cycle
            for (const Step& s : cycle) {
                EXPECT_FALSE(Dispatch("`"));
                EXPECT_EQ(Sim.UniformColourName, s.name) << scene;
                EXPECT_EQ(Sim.UniformColour, s.colour) << scene << ", " << s.name;
            }
        });
    }
    WithScene(kJupiterYear, [] {
        // In the Jupiter scene the key changes neither the name nor the colour.
        EXPECT_FALSE(Dispatch("`"));
        EXPECT_EQ(Sim.UniformColourName, "No");
        EXPECT_EQ(Sim.UniformColour, 0xFFFFFF00u);
    });
}

// ---------------------------------------------------------------------------
// Saving the screen
// ---------------------------------------------------------------------------

TEST(SaveKeys, CtrlPSavesAndAnnouncesOnlyAFileActuallyWritten) {
    struct Case {
        const char* what;
        int16_t seriesLeft;
        bool folderExists;
        bool written;
    };
    const Case cases[] = {
        {"no series", 0, true, true},
        {"a series running, which it ends", 5, true, false},
        {"a folder that does not exist", 0, false, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so the file checks see only that case's output.
        const ScratchFolder scratch("keys_ctrlp");
        const std::filesystem::path& folder = scratch.path();
        // The "missing" subfolder is never created, so writing the image there fails.
        const std::filesystem::path stem = c.folderExists ? folder / "now" : folder / "missing" / "now";
        uint64_t beeps = 0, frames = 0;
        std::string text;
        const HeadlessScript script = WithScene(kOvertaking, [&] {
            // SaveFileName is a stem; a space, the step and ".bmp" are appended, so step 77 gives
            // "now 77.bmp".
            Sim.SaveFileName = stem.string();
            Sim.SaveCount = c.seriesLeft;
            Sim.StepCount = 77;
            // The screen is cleared first, so TextAt sees only what the key itself drew.
            clear_screen();
            const uint64_t framesBefore = frames_presented();
            // '\x10' is Ctrl+P, because P is the 16th letter.
            EXPECT_FALSE(Dispatch(std::string(1, '\x10')));
            beeps = beeps_played();
            frames = frames_presented() - framesBefore;
            text = TextAt(1600, 982);
        });
        // In every case the series count ends at zero: Ctrl+P also stops a running series.
        EXPECT_EQ(Sim.SaveCount, 0) << c.what;
        EXPECT_EQ(frames, 1u) << c.what;
        EXPECT_EQ(std::filesystem::exists(folder / "now 77.bmp"), c.written) << c.what;
        EXPECT_EQ(text, c.written ? " SAVING SCREEN  " : "<none>") << c.what;
        EXPECT_EQ(beeps, c.written ? 1u : 0u) << c.what;
        // Only the missing folder raises an error box. An ended series writes nothing and reports
        // nothing.
        EXPECT_EQ(script.error_boxes.size(), c.folderExists ? 0u : 1u) << c.what;
        if (c.written) {
            EXPECT_EQ(FileNames(folder), std::vector<std::string>{"now 77.bmp"});
        }
    }
}

// The colour of desktop pixel (x, y) in a BMP of the capture rectangle, which starts at (5, 5).
Colour CapturedPixel(const std::filesystem::path& file, int x, int y) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr int kHeight = 991, kRowBytes = 5304;
    // 54 is the BMP file header plus the info header. Rows are stored bottom-up, hence kHeight - 1
    // - row. A row is 5304 bytes, which is 1768 pixels at 3 bytes each, a multiple of 4, so there
    // is no padding.
    const size_t at = 54 + static_cast<size_t>(kHeight - 1 - (y - 5)) * kRowBytes + static_cast<size_t>(x - 5) * 3;
    // A missing or short file gives 0, whose equal blue and red make the test's blue-over-red
    // check fail.
    if (bytes.size() < at + 3) return 0;
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // Pixels are stored blue, green, red, so the red byte comes last.
    return rgb_colour(byte(at + 2), byte(at + 1), byte(at));
}

TEST(SaveKeys, PStartsASeriesWithTheFrameOnWhichItWasPressed) {
    const ScratchFolder scratch("keys_dialog");
    const std::filesystem::path& folder = scratch.path();
    // 50 images every 100 steps: the count's second item, the interval's fourth item, then Begin.
    const std::vector<std::string> keys = {"P",    "Down", "Space", "Down", "Down",  "Down", "Down",
                                           "Down", "Down", "Down",  "Down", "Space", "End",  "Space"};
    // The stem is set before the loop, so the first image of the series uses it.
    RunScene(kOvertaking, keys, 20, {.beforeLoop = [&] { Sim.SaveFileName = (folder / "p").string(); }});
    // 50 images with the first already written leaves 49 to go.
    EXPECT_EQ(Sim.SaveCount, 49);
    EXPECT_EQ(Sim.SaveInterval, 100);
    // ASSERT stops here so that CapturedPixel never reads a file that does not exist.
    ASSERT_EQ(FileNames(folder), std::vector<std::string>{"p 1.bmp"});
    // Inside the Earth disc of the first pass, where the dialog later stood.
    const Colour c = CapturedPixel(folder / "p 1.bmp", 500, 400);
    // The pixel must not be the light grey of the dialog. The saved frame is the one from before
    // the dialog was drawn.
    EXPECT_NE(c, rgb_colour(220, 220, 220));
    EXPECT_GT(blue_of(c), red_of(c));
}

TEST(SaveKeys, PThenCancelWritesNothing) {
    const ScratchFolder scratch("keys_cancel");
    const std::filesystem::path& folder = scratch.path();
    // Esc closes the dialog without starting a series, so no frame is saved.
    RunScene(kOvertaking, {"P", "Esc"}, 6, {.beforeLoop = [&] { Sim.SaveFileName = (folder / "p").string(); }});
    EXPECT_EQ(Sim.SaveCount, 0);
    EXPECT_TRUE(FileNames(folder).empty());
}

// ---------------------------------------------------------------------------
// Screen sizes
// ---------------------------------------------------------------------------

TEST(ScreenSizes, LAndSmallSEnlargeWhileCapitalSAndSmallLShrink) {
    struct Step {
        const char* key;
        int index, width, height;
        bool fullScreen;
    };
    // L and s enlarge and stop at index 10, which is full screen. S and l shrink and stop at index
    // 2. Full screen keeps the size it was reached from: 1777x1000 at first, 1776x999 when reached
    // from index 9.
    const Step steps[] = {
        {"L", 10, 1777, 1000, true},  {"s", 10, 1777, 1000, true}, {"L", 10, 1777, 1000, true},
        {"S", 9, 1776, 999, false},   {"l", 8, 1600, 900, false},  {"S", 7, 1440, 810, false},
        {"l", 6, 1200, 675, false},   {"S", 5, 1200, 675, false},  {"S", 4, 1080, 607, false},
        {"S", 3, 900, 506, false},    {"S", 2, 800, 450, false},   {"l", 2, 800, 450, false},
        {"S", 2, 800, 450, false},    {"s", 3, 900, 506, false},   {"L", 4, 1080, 607, false},
        {"s", 5, 1200, 675, false},   {"L", 6, 1200, 675, false},  {"s", 7, 1440, 810, false},
        {"L", 8, 1600, 900, false},   {"s", 9, 1776, 999, false},  {"L", 10, 1776, 999, true},
        {"l", 9, 1776, 999, false},
    };
    size_t replaced = 0;
    const HeadlessScript script = WithScene(kOvertaking, [&] {
        for (const Step& s : steps) {
            const ImageHandle before = screen_image();
            EXPECT_FALSE(Dispatch(s.key));
            const ImageHandle after = screen_image();
            EXPECT_EQ(Sim.ScreenSizeIndex, s.index) << s.key << " to step " << s.index;
            EXPECT_EQ(image_width(after), s.width) << s.key << " to step " << s.index;
            EXPECT_EQ(image_height(after), s.height) << s.key << " to step " << s.index;
            EXPECT_EQ(is_full_screen(), s.fullScreen) << s.key << " to step " << s.index;
            const PixelRect port = view_port();
            // The view port's corners are inclusive, so it ends one pixel short of the new width
            // and height.
            EXPECT_EQ(port.x2, s.width - 1);
            EXPECT_EQ(port.y2, s.height - 1);
            if (after != before) {
                ++replaced;
                // The replaced image is gone: asking for it is refused.
                EXPECT_EQ(image_width(before), 0) << s.key << " to step " << s.index;
            }
        }
    });
    // One refusal per replaced image, and no other box.
    EXPECT_EQ(replaced, 16u);
    // 16 of the 22 steps replace the image; every refusal comes from reading one of the old
    // handles.
    EXPECT_EQ(script.error_boxes.size(), replaced);
    for (const std::string& box : script.error_boxes) EXPECT_NE(box.find("Illegal function call"), std::string::npos) << box;
}

TEST(ScreenSizes, TheRunningProgramDrawsOnTheSmallerScreen) {
    // Two S keys take index 9 down to 7, which is 1440x810 in the table above.
    const HeadlessScript script = RunScene(kOvertaking, {"S", "S"}, 6);
    EXPECT_EQ(Sim.ScreenSizeIndex, 7);
    EXPECT_EQ(image_width(screen_image()), 1440);
    EXPECT_EQ(image_height(screen_image()), 810);
    ExpectNoErrorBox(script);
    // The bars keep their places for the full screen: what lies beyond the edge is not shown.
    EXPECT_EQ(TextAt(10, 3), "Simulation:   Overtaking Earth from behind at 10 km/s");
    EXPECT_EQ(TextAt(1600, 3), "<none>");
    // No presented text lies below the 810-pixel height.
    for (const DrawnText& t : presented_texts()) EXPECT_LT(t.y, 810) << t.text;
}

}  // namespace
