// The image-saving dialog: key and mouse scripts and the settings they leave, its texts, and the screen after closing.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image_saving/image_saving.h"
#include "state/state.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

// One scripted input, delivered once the dialog has presented the frame of
// the input before. A step may carry a key and a mouse event together.
struct Step {
    // A key name as key_from_name gives it; empty for steps that carry only a mouse event.
    std::optional<std::string> key;
    // Whether the step also pushes a mouse event at x, y.
    bool mouse = false;
    double x = 0, y = 0;
    // Button held down: a click rather than a hover.
    bool down = false;
};

// An unknown name fails the test but still yields a step, which then only advances the script by
// one frame.
Step Key(const char* name) {
    Step s;
    s.key = key_from_name(name);
    EXPECT_TRUE(s.key.has_value()) << name;
    return s;
}
Step Hover(double x, double y) { return Step{std::nullopt, true, x, y, false}; }
Step Click(double x, double y) { return Step{std::nullopt, true, x, y, true}; }

std::vector<Step> Keys(std::initializer_list<const char*> names) {
    std::vector<Step> steps;
    for (const char* n : names) steps.push_back(Key(n));
    return steps;
}
// Takes a by value, so the caller's list, such as a shared prefix, stays unchanged and can be
// reused.
std::vector<Step> Then(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Outcome {
    bool closed = false;
    // How many steps were pushed; a case that closes on its last step has used them all.
    size_t stepsUsed = 0;
    int16_t count = 0, interval = 0, item = 0;
    std::string fileName;
    std::vector<DrawnText> firstTexts;  // texts of the dialog's first frame
    // The view port at the dialog's first frame, checked against the screen size.
    PixelRect portWhileOpen{};
    PixelRect portAfter{};
    Colour foregroundAfter = 0, backgroundAfter = 0;
    Colour pixelsAfter[2] = {0, 0};   // (500, 300) and (420, 265) once closed
    Colour titleBarWhileOpen = 0;     // (420, 265)
    Colour bodyWhileOpen = 0;         // (420, 275)
    std::vector<std::string> errorBoxes;
};

const char* const kOpeningName = "D:/Halvoria/Comets";

struct DialogSetup {
    int width = 1777, height = 1000;
    std::string fileName = kOpeningName;
    int16_t interval = 10;
    std::vector<Step> staleMouse;  // queued before the dialog opens
};

// Wraps the headless frame hook so that, once armed, each presented frame first records the first
// frame's texts, port and pixels and then pushes the next step; the dialog thus sees step k after
// its k-th frame. When the steps run out with the dialog still open, the run is ended, closed
// stays false and the settings are read as they stand.
Outcome RunDialog(const std::vector<Step>& steps, const DialogSetup& setup = {}) {
    Outcome out;
    HeadlessScript script;
    PlatformHooks hooks = headless_hooks(script);
    // Off during the set-up frame, so display_frame neither takes a step nor counts as the
    // dialog's first frame.
    bool armed = false;
    bool firstFrame = true;
    size_t next = 0;
    // The headless hook is kept and called first, so its own frame handling still runs.
    const auto inner = hooks.frame_presented;
    hooks.frame_presented = [&](uint64_t frame) {
        if (inner) inner(frame);
        if (!armed) return;
        if (firstFrame) {
            firstFrame = false;
            out.firstTexts = presented_texts();
            out.portWhileOpen = view_port();
            out.titleBarWhileOpen = screen_pixel(420, 265);
            out.bodyWhileOpen = screen_pixel(420, 275);
        }
        if (next == steps.size()) {
            request_end();  // the script ran out with the dialog still open
            return;
        }
        const Step& s = steps[next++];
        if (s.key) push_key(*s.key);
        if (s.mouse) push_mouse_event(s.x, s.y, s.down);
    };
    platform_reset(hooks);
    run_program([&] {
        CreateState();
        Sim.SaveFileName = setup.fileName;
        Sim.SaveInterval = setup.interval;
        Sim.SaveCount = 0;
        // Set to 9 before opening, yet a lone Enter ends on item 1, so the dialog picks its own
        // starting item.
        Sim.SaveMenuItem = 9;
        Sim.WindowX1 = -3000;
        Sim.WindowY1 = -10000;
        Sim.WindowX2 = 35000;
        Sim.WindowY2 = 11375;
        set_screen(new_image(setup.width, setup.height));
        display_frame();
        // Queued before the dialog opens; at most three such events are discarded there.
        for (const Step& s : setup.staleMouse) push_mouse_event(s.x, s.y, s.down);
        armed = true;
        ImageSaveDialog();
        // Reached only when the dialog returns; an ended run skips the rest of this block.
        out.closed = true;
        out.portAfter = view_port();
        out.foregroundAfter = foreground_colour();
        out.backgroundAfter = background_colour();
        out.pixelsAfter[0] = screen_pixel(500, 300);
        out.pixelsAfter[1] = screen_pixel(420, 265);
    });
    // Read after the run however it ended, so an unclosed dialog's settings are still seen.
    out.stepsUsed = next;
    out.count = Sim.SaveCount;
    out.interval = Sim.SaveInterval;
    out.item = Sim.SaveMenuItem;
    out.fileName = Sim.SaveFileName;
    out.errorBoxes = script.error_boxes;
    return out;
}

struct ScriptCase {
    const char* name;
    std::vector<Step> steps;
    int16_t count, interval;
    std::string fileName;
    int16_t item;
};

// Each case runs in a fresh program; closed together with every step used means the dialog closed
// on the last step without waiting for another.
void CheckCases(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = RunDialog(c.steps);
        EXPECT_TRUE(out.closed);
        EXPECT_EQ(out.stepsUsed, c.steps.size()) << "the dialog closed early or never read every step";
        EXPECT_EQ(out.count, c.count);
        EXPECT_EQ(out.interval, c.interval);
        EXPECT_EQ(out.fileName, c.fileName);
        EXPECT_EQ(out.item, c.item);
        EXPECT_TRUE(out.errorBoxes.empty());
    }
}

// A std::string, so cases can append to it, as in kName + "x".
const std::string kName = kOpeningName;

TEST(ImageSaveDialog, KeyScriptsSetTheSaveSettings) {
    // The expected items number the dialog's stops: 1 to 6 are the count rows (Down six times from
    // 1 reaches 7), 7 to 13 the interval boxes, 14 the file name (End, Up, Up from 16), 15 Cancel
    // and 16 Begin; the counts seen are 1 for item 1, 50 for item 2 and 1000 for item 5.
    CheckCases({
        {"Return at once saves the one captured image", Keys({"Enter"}), 1, 10, kName, 1},
        {"Esc closes with no save and keeps the chosen interval",
         Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Space", "Esc"}), 0, 1, kName, 7},
        {"Space on Cancel clears count and interval and restores the name",
         Keys({"End", "Up", "Up", "x", "Down", "Space"}), 0, 0, kName, 15},
        {"Return on Cancel ends with no save but keeps interval and name",
         Keys({"End", "Up", "Up", "x", "Down", "Enter"}), 0, 10, kName + "x", 15},
        {"Space on Begin keeps what was chosen",
         Keys({"Down", "Space", "PgDn", "Right", "Right", "Right", "Right", "Right", "Space", "End", "Space"}),
         50, 5, kName, 16},
        {"Up on the first item and Down on the last stay put",
         Keys({"Up", "PgUp", "Left", "Space", "End", "Down", "Enter"}), 1, 10, kName, 16},
        {"Home jumps back to the first item", Keys({"End", "Home", "Down", "Space", "Enter"}), 50, 10, kName, 2},
        {"Letters with cursor-key codes move like cursor keys",
         Keys({"Down", "Down", "Down", "Down", "Space", "G", "Enter"}), 1000, 10, kName, 1},
        {"Other keys do nothing", Keys({"Ctrl+A", "F1", "z", "Enter"}), 1, 10, kName, 1},
    });
}

TEST(ImageSaveDialog, FileNameEditing) {
    // End, Up, Up reaches the file-name item.
    const std::vector<Step> toName = Keys({"End", "Up", "Up"});
    // Trace of the first case: Comets loses s and t to the two Backspaces, t is typed back, : and
    // * are dropped, Enter on the name item does not close, S, Space, 9 and _ are appended, Ctrl+P
    // is dropped, and Home then Enter closes on item 1 with count 1.
    CheckCases({
        {"typed characters are appended, others ignored, Backspace removes",
         Then(toName, Keys({"Backspace", "Backspace", "t", ":", "*", "Enter", "S", "Space", "9", "_", "Ctrl+P", "Home",
                            "Enter"})),
         1, 10, "D:/Halvoria/CometS 9_", 1},
        {"letters that move elsewhere are typed on the name item", Then(toName, Keys({"G", "H", "P", "End", "Space"})),
         1, 10, kName + "GHP", 16},
        {"Esc on the name restores it and stays open; a second Esc elsewhere closes",
         Then(toName, Keys({"a", "b", "Esc", "Up", "Esc"})), 0, 10, kName, 13},
    });
}

TEST(ImageSaveDialog, BackspaceEmptiesTheNameAndStopsThere) {
    DialogSetup setup;
    setup.fileName = "ab";
    // Two Backspaces empty "ab" and the third has nothing to remove, so x alone remains; End,
    // Space then begins with the count 1 the dialog opened with.
    const Outcome out = RunDialog(Keys({"End", "Up", "Up", "Backspace", "Backspace", "Backspace", "x", "End", "Space"}),
                                  setup);
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.fileName, "x");
    EXPECT_EQ(out.count, 1);
}

TEST(ImageSaveDialog, MouseScriptsSetTheSaveSettings) {
    // Coordinates are screen pixels. Count rows take hovers only for 440 < x < 650, and a click
    // beside a row acts only on the current one; interval boxes lie around y 600, where x right of
    // 720 means 2000; the button row takes clicks from y 699. The last case builds one Step
    // holding both a key and a mouse event, so both arrive in the same pass.
    CheckCases({
        {"a click inside a count row makes it current and sets its count",
         {Click(500, 430), Key("Enter")}, 100, 10, kName, 3},
        {"a click beside a count row that is not current does nothing",
         {Click(430, 394), Key("Enter")}, 1, 10, kName, 1},
        {"a click beside the current count row sets its count",
         {Hover(600, 384), Click(430, 404), Key("Enter")}, 50, 10, kName, 2},
        {"count rows hover only strictly between 440 and 650",
         {Hover(440, 420), Hover(650, 420), Key("Enter")}, 1, 10, kName, 1},
        {"a click on the first interval box makes it current and sets 1",
         {Click(425, 600), Key("Enter")}, 1, 1, kName, 7},
        {"a click right of 720 sets 2000 but leaves the current item",
         {Click(725, 600), Key("Enter")}, 1, 2000, kName, 1},
        {"hovering the last interval box needs 710 to 720", {Hover(715, 625), Key("Enter")}, 1, 10, kName, 13},
        {"moving with the button held keeps setting intervals",
         {Click(530, 585), Click(575, 610), Click(620, 620), Key("Enter")}, 1, 500, kName, 11},
        {"a click at y 699 cancels though hovering starts at 700",
         {Key("Down"), Click(500, 699)}, 0, 0, kName, 2},
        {"a click on Cancel Saving cancels", {Click(421, 725)}, 0, 0, kName, 15},
        {"a click on Begin Saving Images closes with the settings kept",
         {Click(600, 420), Click(600, 710)}, 100, 10, kName, 16},
        {"Begin right of 720 closes without becoming current", {Click(739, 698)}, 1, 10, kName, 1},
        {"the gap between the buttons does nothing",
         {Click(535, 710), Click(570, 710), Key("Enter")}, 1, 10, kName, 16},
        {"a click right of 720 on the name field still selects it for typing",
         {Click(739, 660), Key("Q"), Key("Enter"), Click(600, 705)}, 1, 10, kName + "Q", 16},
        {"a key in the same pass as a mouse event is lost",
         {Step{key_from_name("End"), true, 100, 100, false}, Key("Enter")}, 1, 10, kName, 1},
    });
}

TEST(ImageSaveDialog, UpToThreeStaleMouseEventsAreDiscardedAtOpening) {
    DialogSetup setup;
    // Clicks on Cancel Saving, queued before opening.
    setup.staleMouse = {Click(450, 710), Click(450, 710), Click(450, 710)};
    Outcome out = RunDialog({Key("Enter")}, setup);
    EXPECT_EQ(out.count, 1) << "three stale clicks on Cancel are dropped";
    EXPECT_EQ(out.interval, 10);

    // A fourth stale click reaches the dialog and cancels, clearing count and interval.
    setup.staleMouse.push_back(Click(450, 710));
    out = RunDialog({Key("Enter")}, setup);
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.count, 0) << "a fourth reaches the dialog";
    EXPECT_EQ(out.interval, 0);
}

TEST(ImageSaveDialog, ShowsItsTitleItemsAndTheFileName) {
    // Only the first frame's texts are kept; Enter then closes the dialog.
    const Outcome out = RunDialog({Key("Enter")});
    const std::vector<DrawnText>& t = out.firstTexts;
    EXPECT_TRUE(HasText(t, 480, 253, "Brannock Image Saving"));
    EXPECT_TRUE(HasText(t, 410, 300, "do an immeadiate Save & end multiple saving."));
    EXPECT_TRUE(HasText(t, 480, 350, " Save Next Image Only "));
    EXPECT_TRUE(HasText(t, 480, 530, " Save 10,000 images "));
    EXPECT_TRUE(HasText(t, 446, 352, "X")) << "the mark of the count 1 row";
    EXPECT_TRUE(HasText(t, 465, 564, " How Many Seconds Between Saves "));
    EXPECT_TRUE(HasText(t, 524, 604, "X")) << "the mark of the interval 10 box";
    EXPECT_TRUE(HasText(t, 706, 582, "2000 "));
    EXPECT_TRUE(HasText(t, 425, 656, kOpeningName));
    EXPECT_TRUE(HasText(t, 429, 703, "Cancel Saving"));
    EXPECT_TRUE(HasText(t, 581, 703, "Begin Saving Images"));
    EXPECT_TRUE(HasText(t, 410, 760, "   Esc cancels    Return starts saving"));
}

TEST(ImageSaveDialog, ClosingRestoresTheWholeScreenAtEverySize) {
    // The program's own screen, one pixel smaller each way, and the smallest size; at 800 x 450
    // the port is clipped to x2 765 and y2 449, since 780 is past the last row.
    const std::pair<int, int> sizes[] = {{1777, 1000}, {1776, 999}, {800, 450}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        DialogSetup setup;
        setup.width = w;
        setup.height = h;
        const Outcome out = RunDialog({Key("Esc")}, setup);
        ASSERT_TRUE(out.closed);
        EXPECT_TRUE(out.errorBoxes.empty()) << out.errorBoxes.front();
        EXPECT_EQ(out.portWhileOpen.x1, 400);
        EXPECT_EQ(out.portWhileOpen.y1, 250);
        EXPECT_EQ(out.portWhileOpen.x2, std::min(765, w - 1));
        EXPECT_EQ(out.portWhileOpen.y2, std::min(780, h - 1));
        // Drawn in screen pixels even where only part of the dialog fits.
        EXPECT_EQ(out.titleBarWhileOpen, rgb_colour(240, 240, 240));
        EXPECT_EQ(out.bodyWhileOpen, rgb_colour(220, 220, 220));
        EXPECT_EQ(out.portAfter.x1, 0);
        EXPECT_EQ(out.portAfter.y1, 0);
        EXPECT_EQ(out.portAfter.x2, w - 1);
        EXPECT_EQ(out.portAfter.y2, h - 1);
        EXPECT_EQ(out.foregroundAfter, rgb_colour(255, 255, 255));
        EXPECT_EQ(out.backgroundAfter, rgb_colour(0, 0, 0));
        // The dialog's area is cleared in its body colour.
        EXPECT_EQ(out.pixelsAfter[0], rgb_colour(220, 220, 220));
        EXPECT_EQ(out.pixelsAfter[1], rgb_colour(220, 220, 220));
    }
}

}  // namespace
