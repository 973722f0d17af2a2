// The buttons of the image-saving dialog in pixels: every side of each nested, bevelled frame, the faces, and the labels in their colours as the current item changes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "image_saving/image_saving.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "state/state.h"
#include "tests/expected_screen.h"
#include "tests/test_support.h"

namespace {

constexpr int kWidth = 1777, kHeight = 1000;

// The screen of the open dialog once it has handled `keyNames`, each typed
// after the frame before it was presented; the run then ends with the dialog
// still open.
std::vector<Colour> DialogScreenAfter(const std::vector<std::string>& keyNames) {
    std::vector<Colour> shown;
    HeadlessScript script;
    PlatformHooks hooks = headless_hooks(script);
    size_t typed = 0;
    const auto inner = hooks.frame_presented;
    hooks.frame_presented = [&](uint64_t frame) {
        if (inner) inner(frame);
        if (typed < keyNames.size()) {
            push_key(key_from_name(keyNames[typed++]).value());
            return;
        }
        shown = ScreenPixels();
        request_end();
    };
    platform_reset(hooks);
    run_program([&] {
        CreateState();
        Sim.SaveFileName = "D:/Halvoria/Comets";
        set_screen(new_image(kWidth, kHeight));
        ImageSaveDialog();
    });
    EXPECT_TRUE(script.error_boxes.empty()) << script.error_boxes.front();
    EXPECT_EQ(shown.size(), static_cast<size_t>(kWidth) * kHeight) << "the dialog closed or never drew";
    return shown;
}

int Px(double v) { return static_cast<int>(std::nearbyint(v)); }

// Both buttons stand on the row y = 702.8, rounded to whole pixels when drawn.
constexpr double kButtonY = 702.8;

struct Button {
    const char* label;
    double x, width, labelX;
    int item;
    Colour ink;
};

const Button kButtons[] = {
    {"Cancel Saving", 420, 125, 429, 15, rgb_colour(125, 25, 25)},
    {"Begin Saving Images", 570, 170, 581, 16, rgb_colour(25, 125, 25)},
};

// The nested boxes of a button, `in` pixels in from the outermost one
// (x − 3, y − 7)-(x + width + 3, y + 21), 3 the face; −1 is the ring of
// dialog body just outside.
PixelRect NestedBox(const Button& b, int in) {
    return {Px(b.x - 3 + in), Px(kButtonY - 7 + in), Px(b.x + b.width + 3 - in), Px(kButtonY + 21 - in)};
}

struct Ring {
    int in;
    const char* name;
    Colour colour;
};

const Ring kRings[] = {
    {-1, "dialog body just outside", rgb_colour(220, 220, 220)},
    {0, "black outer frame", rgb_colour(0, 0, 0)},
    {1, "olive frame", rgb_colour(110, 110, 0)},
    {2, "light frame", rgb_colour(200, 180, 180)},
    {3, "face", rgb_colour(220, 220, 220)},
};

TEST(DialogButtons, EverySideOfEachNestedFrameShowsItsColour) {
    const std::vector<Colour> shown = DialogScreenAfter({});
    ASSERT_FALSE(shown.empty());
    const auto pixel = [&shown](int x, int y) {
        return shown[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
    };
    for (const Button& button : kButtons) {
        for (const Ring& ring : kRings) {
            const PixelRect r = NestedBox(button, ring.in);
            struct Side {
                const char* name;
                int x1, y1, x2, y2;
            };
            const Side sides[] = {{"top", r.x1, r.y1, r.x2, r.y1},
                                  {"bottom", r.x1, r.y2, r.x2, r.y2},
                                  {"left", r.x1, r.y1, r.x1, r.y2},
                                  {"right", r.x2, r.y1, r.x2, r.y2}};
            for (const Side& side : sides) {
                int wrong = 0, firstX = 0, firstY = 0;
                for (int y = side.y1; y <= side.y2; ++y) {
                    for (int x = side.x1; x <= side.x2; ++x) {
                        if (pixel(x, y) == ring.colour) continue;
                        if (wrong++ == 0) firstX = x, firstY = y;
                    }
                }
                EXPECT_EQ(wrong, 0) << button.label << ", " << ring.name << " " << RgbText(ring.colour) << ", "
                                    << side.name << " side (" << side.x1 << ", " << side.y1 << ")-(" << side.x2
                                    << ", " << side.y2 << "): first wrong pixel (" << firstX << ", " << firstY
                                    << ") shows " << RgbText(pixel(firstX, firstY));
            }
        }
    }
}

TEST(DialogButtons, LabelsSitOnTheFacesAndTheCurrentButtonsLabelIsHighlighted) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        int current;
    };
    const Case cases[] = {
        {"the first item current", {}, 1},
        {"Cancel Saving current", {"End", "Up"}, 15},
        {"Begin Saving Images current", {"End"}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Colour> shown = DialogScreenAfter(c.keys);
        ASSERT_FALSE(shown.empty());

        // The band of the dialog between the file name field and the hint
        // strip holds the two buttons on the dialog's body and nothing else.
        const PixelRect band{400, 680, 765, 738};
        ExpectedScreen expected(kWidth, kHeight);
        expected.Box("dialog body", band, rgb_colour(220, 220, 220));
        for (const Button& b : kButtons) {
            for (const Ring& ring : kRings) {
                if (ring.in >= 0) expected.Box(std::string(b.label) + ": " + ring.name, NestedBox(b, ring.in), ring.colour);
            }
            const int paper = c.current == b.item ? 190 : 220;
            expected.Text(std::string(b.label) + ": label", Px(b.labelX), Px(kButtonY), b.label, b.ink,
                          rgb_colour(paper, paper, paper));
        }
        expected.ExpectOnScreen(shown, band);
    }
}

}  // namespace
