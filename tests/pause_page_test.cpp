// The pause on Space, driven through the real program: help pages, pause keys, the saved diagram, smaller screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "main/main_program.h"
#include "state/state.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// What the program showed with one presented frame.
struct FrameRecord {
    // The frame number the platform passed to frame_presented.
    uint64_t frame;
    int32_t step;
    std::string scenario;
    // Sim.WindowX1 at that frame, used to measure how far a cursor key moved the view.
    float windowX1;
    // The texts presented_texts() returned for that frame.
    std::vector<DrawnText> texts;
};

// A headless run of the whole program, keys given by name and frame, with
// every presented frame recorded. A watchdog ends a run that stops
// presenting frames (a pause loop waiting for a key nobody will press).
struct ProgramRun {
    HeadlessScript script;
    // One record per presented frame, in the order they were presented, so back() is the last
    // frame of the run.
    std::vector<FrameRecord> frames;

    // Converts the readable name with key_from_name and queues it for the given frame; an unknown
    // name fails the test at once and queues nothing.
    void key(uint64_t frame, const char* name) {
        const std::optional<std::string> k = key_from_name(name);
        ASSERT_TRUE(k.has_value()) << name;
        script.keys.push_back({frame, *k});
    }

    // Records each presented frame before handing it on to the hook it wraps, so the last frame is
    // in frames whatever that hook then does. The watchdog below gives the whole run 120 seconds
    // and then calls request_end, so a pause loop that waits for a key never queued fails its
    // checks instead of hanging the suite.
    void run(uint64_t endAfter) {
        script.end_after_frames = endAfter;
        PlatformHooks hooks = headless_hooks(script);
        const auto inner = hooks.frame_presented;
        // The lambda captures this, so the ProgramRun must outlive the hooks; it does, since
        // run_program returns before run does.
        hooks.frame_presented = [this, inner](uint64_t frame) {
            frames.push_back({frame, Sim.StepCount, Sim.Scenario, Sim.WindowX1, presented_texts()});
            inner(frame);
        };
        platform_reset(hooks);
        // Keys scripted for frame 0 are pushed into the queue here, after platform_reset and
        // before run_program starts.
        for (const HeadlessScript::Key& k : script.keys)
            if (k.frame == 0) push_key(k.key);

        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            // The predicate covers a notify that comes before the wait starts and any spurious
            // wakeup; only a real timeout asks the program to end.
            if (!done.wait_for(lock, std::chrono::seconds(120), [&] { return finished; })) request_end();
        });
        run_program(MainProgram);
        {
            // finished is set under the mutex before notifying, so the watchdog either sees it in
            // its predicate or is woken by the notify.
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_one();
        watchdog.join();
    }

    // Returns the first record with that frame number, or nullptr if the program never presented
    // it; callers assert on the pointer before using it.
    const FrameRecord* at(uint64_t frame) const {
        for (const FrameRecord& r : frames)
            if (r.frame == frame) return &r;
        return nullptr;
    }
};

// Matches a substring of any drawn text, wherever it was drawn, so it suits checks that a text is
// present or absent anywhere on the frame.
bool HasTextContaining(const std::vector<DrawnText>& texts, const std::string& part) {
    for (const DrawnText& t : texts)
        if (t.text.find(part) != std::string::npos) return true;
    return false;
}

// The frames of a run: the scene key at frame 1 leaves the start scenario,
// Space at frame 8 pauses, and the pause page's own two frames follow.
constexpr uint64_t kSceneKeyFrame = 1;
constexpr uint64_t kSpaceFrame = 8;
// Space at frame 8 plus the page's two frames gives 10: keys queued for frame 10 reach the loop
// that waits for a key.
constexpr uint64_t kPauseLoopFrame = kSpaceFrame + 2;

// One expected help line: the y it is drawn at and its exact text; x is 100 except for the diagram
// title.
struct HelpRow {
    int y;
    const char* text;
};

// Lines drawn on both help pages. Texts must match the drawn strings character for character, so
// any change to the program's wording has to be copied here.
const HelpRow kSharedRows[] = {
    {40, "Change Simulation:"},
    {60, "  F1:  Comet Swift Tuttle skip impact from above at 66.55 degrees after impact - Relative Speed 42 km/s"},
    {78, "  F2:  Skip from above at 45 degrees, 40 km/sec"},
    {96, "  F3:  Overtaking Earth from behind at 10 km/sec"},
    {114, "  F4:  Skip from 100 km comet crossing from Sun, 40 km/sec"},
    {132, "  F5:  Skip from head on impact such as Halley's comet would do, 70 km/sec"},
    {150, "  Ctrl Q:  Simulation of comet Swift Tuttle Hitting Earth then continuing orbit, outgassing along its orbit"},
    {168, "  Ctrl W:  Simulation of comet Swift Tuttle only outgassing along its orbit"},
    {186, "  Ctrl E:  Simulation of comet hitting Jupiter then Earth 1.5 and 1.6 years later"},
    {204, "  Ctrl R:  Simulation of comet hitting Jupiter then Earth 1 year later"},
    {222, "  Ctrl T:  Simulation of comet hitting Jupiter then Earth 8 years later"},
    {240, "  Ctrl Y:  Simulation of comet hitting Jupiter then Earth 10 years later"},
    {258, "  Ctrl A:  Demonstration of many impact angles for various speeds"},
    {294, "  F7:  Toggle ON or OFF the lines showing the comet's present path and orbital path"},
    {544,
     "  SAVE SCREEN IMAGE to disk: Ctrl P does an immeadiate screen save. P or p without Ctrl call up a save menu."},
    {618, "  Simulation Paused. To continue, press SpaceBar.    To end press 'esc'"},
};

// Lines only the Swift-Tuttle page draws, in the y slots 276 to 509 that the shared rows leave
// open.
const HelpRow kSwiftTuttleRows[] = {
    {276, "  F6:  Toggle ON or OFF Outgassing along orbit"},
    {330, "  F8:  Toggle ON or OFF Earth's Gravity"},
    {348, "  F9:  Toggle ON or OFF Mar's Gravity"},
    {366, "  F10: Toggle ON or OFF Jupiter's Gravity"},
    {384, "  F11: Toggle ON or OFF Saturn's Gravity"},
    {406, "  F12: Toggle ON or OFF Uranus & Neptune's Gravity"},
    {460, "  Cursor Keys - Change Viewpoint and Zoom (They work best while the program is running)"},
    {491, "  Press 0 - 9 to change density of Swift Tuttle Demo - this is not active after 1st orbit"},
    {509, "  ~`:  Change Colors of Swift Tuttle demo"},
};

// Lines only the general page draws, in the same y slots as the Swift-Tuttle rows but with other
// texts.
const HelpRow kGeneralRows[] = {
    {276, "  F6:  Toggle Comet Diameter from 50 to 300 in steps of 50"},
    {330, "  F8:  Shift Earth Tilt from -23.4 to +23.4"},
    {348, "  F9:  Rotate Earth Counter-clockwise"},
    {366, "  F10: Rotate Earth Clockwise"},
    {384, "  F11: Toggle ON or OFF the lines of latitude on the globe at 23.4 tilt"},
    {406, "  F12: Toggle ON or OFF the Auto Zooming"},
    {424, "  Cursor Keys - Change Viewpoint and Zoom (They work best while the program is running)"},
    {442, "  Rectangles on Planet show the locations of Lake Michigan (Blue)"},
    {460, "                   and the locations of the Carolina Bays (Orange)"},
    {491, "  The Impacted particles from Earth are white for the first 3 km and yellow for the next 4 km"},
    {509,
     "  Earth Particles are shown larger for clarity but are calculated at the same size as comet particles."},
    {544, " Display of Solar System and orbits of the debris after impact"},  // at x = 1200, checked below
};

// The title and legend appear twice: on the general help page at x 1200, y 544 and 564, and on the
// saved full-screen diagram at x 800, y 914 and 934.
constexpr const char* kDiagramTitle = " Display of Solar System and orbits of the debris after impact";
constexpr const char* kDiagramLegend = "Red = Original Comet. Teal = Comet Debris. Yellow = Earth Debris";

TEST(PausePage, HelpPagesShowEveryLineAtItsRowOverTheStillScene) {
    struct Case {
        const char* sceneKey;
        std::string scenario;
        bool swiftTuttle;
    };
    // F3 leads to the general page, Ctrl+W to the Swift-Tuttle page.
    const Case cases[] = {{"F3", kOvertaking, false}, {"Ctrl+W", kOrbit, true}};
    for (const Case& c : cases) {
        ProgramRun run;
        run.key(kSceneKeyFrame, c.sceneKey);
        run.key(kSpaceFrame, "Space");
        run.run(kPauseLoopFrame);
        const FrameRecord* paused = run.at(kSpaceFrame);
        const FrameRecord* page = run.at(kPauseLoopFrame);
        ASSERT_TRUE(paused && page) << c.scenario;
        ASSERT_EQ(page->scenario, c.scenario);
        // Nothing moves while paused.
        EXPECT_EQ(page->step, paused->step);
        // The run ends at the frame asked for, so the pause page itself presented frame 10.
        EXPECT_EQ(run.frames.back().frame, kPauseLoopFrame);

        for (const HelpRow& row : kSharedRows) EXPECT_TRUE(HasText(page->texts, 100, row.y, row.text)) << row.text;
        if (c.swiftTuttle) {
            for (const HelpRow& row : kSwiftTuttleRows)
                EXPECT_TRUE(HasText(page->texts, 100, row.y, row.text)) << row.text;
            EXPECT_FALSE(HasTextContaining(page->texts, "Display of Solar System"));
        } else {
            for (const HelpRow& row : kGeneralRows) {
                // Only the title row at y 544 is drawn at x 1200; every other general row starts
                // at x 100.
                const int x = row.y == 544 && row.text == std::string(kDiagramTitle) ? 1200 : 100;
                EXPECT_TRUE(HasText(page->texts, x, row.y, row.text)) << row.text;
            }
            EXPECT_TRUE(HasText(page->texts, 1200, 564, kDiagramLegend));
        }
        // The bottom status bar of the last frame stays under the page.
        bool bottomBar = false;
        // Any text below y 900 is taken as the status bar left over from the frame before the
        // pause.
        for (const DrawnText& t : page->texts) bottomBar = bottomBar || t.y > 900;
        EXPECT_TRUE(bottomBar);
    }
}

// Keys pressed on the pause page, all queued once its loop waits.
TEST(PausePage, PauseKeysResumeRestartOrEndTheProgram) {
    struct Case {
        const char* name;
        const char* sceneKey;
        std::vector<const char*> pauseKeys;
        std::string scenarioAfter;
        bool resumesSameRun;   // the step count goes on from the paused step
        bool programEnds;
    };
    // Each case gives the keys queued at frame 10, the scenario expected on the last frame, and
    // whether the run resumes or the program ends.
    const Case cases[] = {
        {"Space resumes", "F3", {"Space"}, kOvertaking, true, false},
        {"scenario keys are ignored", "F3", {"Ctrl+S", "Ctrl+Q", "Ctrl+P", "x", "Space"}, kOvertaking, true, false},
        {"F2 chooses a scene at once", "F3", {"F2"}, kFromAbove, false, false},
        {"Esc ends the program", "F3", {"Esc"}, kOvertaking, false, true},
        {"Esc in the Swift-Tuttle page ends it too", "Ctrl+W", {"Esc"}, kOrbit, false, true},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        run.key(kSceneKeyFrame, c.sceneKey);
        run.key(kSpaceFrame, "Space");
        for (const char* k : c.pauseKeys) run.key(kPauseLoopFrame, k);
        // The run is allowed to go on to frame 16, six frames past the pause loop.
        run.run(kPauseLoopFrame + 6);
        const FrameRecord* paused = run.at(kSpaceFrame);
        ASSERT_TRUE(paused) << c.name;
        const FrameRecord& last = run.frames.back();
        EXPECT_EQ(last.scenario, c.scenarioAfter) << c.name;
        if (c.programEnds) {
            // An ending program stops before frame 16, and its last frame shows the closing
            // prompt.
            EXPECT_LT(last.frame, kPauseLoopFrame + 6) << c.name;
            EXPECT_TRUE(HasTextContaining(last.texts, "Press any key to continue")) << c.name;
            continue;
        }
        EXPECT_EQ(last.frame, kPauseLoopFrame + 6) << c.name;
        // Frame 11 is the first frame after the pause loop has taken its key.
        const FrameRecord* next = run.at(kPauseLoopFrame + 1);
        ASSERT_TRUE(next) << c.name;
        if (c.resumesSameRun) {
            // Resuming continues the same run: frame 11 is one step past the step paused at frame
            // 8.
            EXPECT_EQ(next->step, paused->step + 1) << c.name;
            EXPECT_FALSE(HasTextContaining(next->texts, "Simulation Paused")) << c.name;
        } else {
            EXPECT_EQ(next->step, 1) << c.name;  // a fresh restart
        }
    }
}

// Ctrl+R starts a Jupiter scene; Space and Esc are both queued for frame 8, yet the run goes on
// through frame 12 with no help page and no end prompt.
TEST(PausePage, JupiterScenesOnlyWaitAndDropTheKeyEvenEsc) {
    ProgramRun run;
    run.key(kSceneKeyFrame, "Ctrl+R");
    run.key(kSpaceFrame, "Space");
    run.key(kSpaceFrame, "Esc");
    run.run(kSpaceFrame + 4);
    const FrameRecord* paused = run.at(kSpaceFrame);
    ASSERT_TRUE(paused);
    EXPECT_EQ(run.frames.back().frame, kSpaceFrame + 4);
    for (uint64_t f = kSpaceFrame + 1; f <= kSpaceFrame + 4; ++f) {
        const FrameRecord* r = run.at(f);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->scenario, kJupiterYear);
        // The step grows by one per frame, e.g. frame 10 is two steps past the paused frame 8.
        EXPECT_EQ(r->step, paused->step + static_cast<int32_t>(f - kSpaceFrame));
        EXPECT_FALSE(HasTextContaining(r->texts, "Simulation Paused"));
        EXPECT_FALSE(HasTextContaining(r->texts, "Press any key"));
    }
}

TEST(PausePage, CursorKeyMovesTheViewAndRedrawsOnlyEarthAndParticles) {
    ProgramRun run;
    run.key(kSceneKeyFrame, "F3");
    run.key(kSpaceFrame, "Space");
    run.key(kPauseLoopFrame, "Left");
    // Left is queued for frame 10 and the run ends at frame 12, the redraw after the key.
    run.run(kPauseLoopFrame + 2);
    const FrameRecord* page = run.at(kPauseLoopFrame);
    const FrameRecord* redrawn = run.at(kPauseLoopFrame + 2);
    ASSERT_TRUE(page && redrawn);
    // Left moves the picture by 5 % of the window, and the pause goes on.
    const float width = Sim.WindowX2 - Sim.WindowX1;
    // A shift of 5 % of the width, with 1 % of the width as tolerance, of WindowX1 between frames
    // 10 and 12.
    EXPECT_NEAR(redrawn->windowX1 - page->windowX1, 0.05 * width, 0.01 * width);
    EXPECT_EQ(redrawn->step, page->step);
    // No help page, no status bars, no tilt text: the redraw has no text at all.
    EXPECT_TRUE(redrawn->texts.empty());
    EXPECT_EQ(Sim.I, 301);
    EXPECT_EQ(Sim.J, 301);
}

// A folder "D:/Halvoria" below a fresh working directory, or none.
class SaveFolder {
public:
    // Creates the folder "D:/Halvoria" inside the scratch directory only when asked, so the save
    // can find or miss it.
    explicit SaveFolder(bool withFolder) {
        if (withFolder) fs::create_directories(dir_ / "D:" / "Halvoria");
    }
    // Gives the path whether or not the folder was created.
    fs::path file(const std::string& name) const { return dir_ / "D:" / "Halvoria" / name; }

private:
    // scratch_ is declared before dir_, so it is built first and dir_ binds to a live path;
    // swapping the two would bind the reference to an unbuilt object.
    const ScratchFolder scratch_{"pause", true};
    const fs::path& dir_ = scratch_.path();
};

TEST(PausePage, PSavesTheFullScreenDiagramNamedByTheStep) {
    struct Case {
        const char* sceneKey;
        bool withFolder;
    };
    // Both help pages with the folder present, and the general page without it.
    const Case cases[] = {{"F3", true}, {"Ctrl+W", true}, {"F3", false}};
    for (const Case& c : cases) {
        SaveFolder folder(c.withFolder);
        ProgramRun run;
        run.key(kSceneKeyFrame, c.sceneKey);
        run.key(kSpaceFrame, "Space");
        run.key(kPauseLoopFrame, "P");
        run.key(kPauseLoopFrame + 2, "p");
        run.key(kPauseLoopFrame + 4, "Space");
        // P at 10, p at 12 and Space at 14, so frame 11 is the blanked screen, 12 the diagram, 14
        // still paused and 15 one step on.
        run.run(kPauseLoopFrame + 6);
        const FrameRecord* paused = run.at(kSpaceFrame);
        const FrameRecord* blank = run.at(kPauseLoopFrame + 1);
        const FrameRecord* diagram = run.at(kPauseLoopFrame + 2);
        ASSERT_TRUE(paused && blank && diagram) << c.sceneKey;
        // The diagram first blanks the whole screen and presents that.
        EXPECT_TRUE(blank->texts.empty());
        EXPECT_TRUE(HasText(diagram->texts, 800, 914, kDiagramTitle));
        EXPECT_TRUE(HasText(diagram->texts, 800, 934, kDiagramLegend));
        EXPECT_FALSE(HasTextContaining(diagram->texts, "Simulation Paused"));
        // P again saves another copy under the same name; Space then resumes.
        EXPECT_EQ(run.at(kPauseLoopFrame + 4)->step, paused->step);
        EXPECT_EQ(run.at(kPauseLoopFrame + 5)->step, paused->step + 1);

        // The file name carries the step the pause began at, so both saves write the same file.
        const fs::path saved = folder.file("DebrisImage " + std::to_string(paused->step) + ".bmp");
        if (c.withFolder) {
            ASSERT_TRUE(fs::exists(saved)) << saved;
            // The 1768 x 991 capture at 24 bits, rows padded to 4 bytes.
            EXPECT_EQ(fs::file_size(saved), 54u + 5304u * 991u);
            ExpectNoErrorBox(run.script);
        } else {
            EXPECT_FALSE(fs::exists(saved));
            EXPECT_FALSE(run.script.error_boxes.empty());  // answered Yes: the pause went on
        }
    }
}

TEST(PausePage, PausingOnASmallerScreenLeavesTheWholeScreenDrawable) {
    struct Case {
        int shrinkSteps;
        int width, height;
        bool saveDiagram;
    };
    // 1600 x 900 holds a cut inset, 800 x 450 none of it.
    const Case cases[] = {{1, 1600, 900, false}, {7, 800, 450, false}, {4, 1200, 675, true}};
    for (const Case& c : cases) {
        SaveFolder folder(true);
        ProgramRun run;
        run.key(kSceneKeyFrame, "F3");
        // S presses fall on frames 3 onward, e.g. seven presses on frames 3 to 9, all before Space
        // at frame 14.
        for (int n = 0; n < c.shrinkSteps; ++n) run.key(3 + static_cast<uint64_t>(n), "S");
        constexpr uint64_t space = 14;
        run.key(space, "Space");
        // Space again at 16 resumes; with a saved diagram P takes frame 16 and the resume moves to
        // 18.
        uint64_t resume = space + 2;
        if (c.saveDiagram) {
            run.key(resume, "P");
            resume += 2;
        }
        run.key(resume, "Space");
        run.run(resume + 4);
        const ImageHandle screen = screen_image();
        ASSERT_EQ(image_width(screen), c.width);
        ASSERT_EQ(image_height(screen), c.height);
        // Any error box is allowed except one reporting an illegal function call.
        for (const std::string& box : run.script.error_boxes)
            EXPECT_EQ(box.find("Illegal function call"), std::string::npos) << box;
        // The view port must cover the whole smaller screen, e.g. (0, 0) to (799, 449) on 800 x
        // 450.
        const PixelRect v = view_port();
        EXPECT_EQ(v.x1, 0);
        EXPECT_EQ(v.y1, 0);
        EXPECT_EQ(v.x2, c.width - 1) << c.width;
        EXPECT_EQ(v.y2, c.height - 1) << c.width;
        // The status bars show again after the pause, from the left edge on.
        const FrameRecord& last = run.frames.back();
        EXPECT_EQ(last.frame, resume + 4);
        bool leftText = false;
        // A text left of x 400 is taken as a status bar starting from the left edge.
        for (const DrawnText& t : last.texts) leftText = leftText || t.x < 400;
        EXPECT_TRUE(leftText) << c.width;
    }
}

}  // namespace
