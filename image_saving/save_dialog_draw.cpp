// Drawing of the image-saving dialog: its items, buttons and check boxes, in screen pixels.
#include <string>

#include "image_saving/image_saving.h"
#include "state/state.h"
#include "platform/platform.h"

namespace {

// A count row's count is what SaveCount must equal for its box to be checked, and its place in
// kCountRows is its item number minus one.
struct CountRow {
    int16_t count;
    const char* label;
};
constexpr CountRow kCountRows[] = {
    {1, " Save Next Image Only "}, {50, " Save 50 images "},     {100, " Save 100 images "},
    {500, " Save 500 images "},    {1000, " Save 1,000 images "}, {10000, " Save 10,000 images "},
};

struct IntervalBox {
    int16_t interval;
    const char* label;
    // For example, box 3 ("100") sits at x = 592, so its label starts at 563.
    int labelShift;  // how far left of the box's x its label starts
};
constexpr IntervalBox kIntervalBoxes[] = {
    {1, "1", 20},      {5, "5", 23},       {10, "10", 24},       {100, "100", 29},
    {500, "500", 29},  {1000, "1000", 31}, {2000, "2000 ", 30},
};

// These item numbers must match the ones the dialog's key and mouse loop uses, or the highlight
// will fall on the wrong item.
constexpr int kFirstIntervalItem = 7;
constexpr int kFileNameItem = 14;
constexpr int kCancelItem = 15;
constexpr int kBeginItem = 16;

Colour Grey(int level) { return rgb_colour(level, level, level); }

void FilledBox(double x1, double y1, double x2, double y2, Colour colour) {
    draw_line(x1, y1, x2, y2, colour, LineKind::FilledBox);
}

// A label in black on the body colour, or highlighted when its item is current.
void ItemLabel(double x, double y, const char* text, bool current, Colour highlight) {
    if (current) {
        set_colour(highlight, Grey(210));
    } else {
        set_colour(Grey(0), Grey(220));
    }
    print_text_at(x, y, text);
}

void DrawHintStrip() {
    set_colour(Grey(0), Grey(230));
    print_text_at(410, 740, "Use cursors to move    Space Bar to select");
    print_text_at(410, 760, "   Esc cancels    Return starts saving");
}

void DrawCountRows() {
    for (int n = 1; n <= 6; ++n) {
        // Rows are 36 pixels apart, from y = 350 for row 1 to y = 530 for row 6.
        const double y = 350 + 36 * (n - 1);
        const CountRow& row = kCountRows[n - 1];
        DrawCheckBox(465, y, Sim.SaveCount == row.count ? "Yes" : "");
        ItemLabel(480, y, row.label, Sim.SaveMenuItem == n, rgb_colour(145, 100, 0));
    }
}

void DrawIntervalBoxes() {
    // The heading lights up whenever any of the seven interval boxes (items 7 to 13) is current.
    const bool headingCurrent = Sim.SaveMenuItem >= kFirstIntervalItem && Sim.SaveMenuItem < kFileNameItem;
    ItemLabel(465, 564, " How Many Seconds Between Saves ", headingCurrent, rgb_colour(175, 120, 0));
    for (int b = 0; b < 7; ++b) {
        const IntervalBox& box = kIntervalBoxes[b];
        // Boxes sit 48 pixels apart, so box 0 is at x = 448 and its frame spans x 424 to 440,
        // inside its click range of 421 to 441.
        const double x = 448 + 48 * b;
        // The box is always drawn empty, and the chosen interval gets its X below.
        DrawCheckBox(x, 602, "");
        const bool current = Sim.SaveMenuItem == kFirstIntervalItem + b;
        set_colour(current ? rgb_colour(255, 0, 0) : Grey(0), Grey(220));
        print_text_at(x - box.labelShift, 582, box.label);
        if (Sim.SaveInterval == box.interval) {
            set_colour(rgb_colour(0, 255, 0), Grey(220));
            print_text_at(x - 20, 603.5, "X");
        }
    }
}

void DrawFileName() {
    const bool current = Sim.SaveMenuItem == kFileNameItem;
    ItemLabel(430, 638, " Change File name ", current, rgb_colour(145, 100, 0));
    // The field is repainted white each frame, so a name shortened by Backspace leaves no old
    // characters behind.
    FilledBox(420, 655, 730, 675, Grey(250));
    if (current) {
        // This overdraws the hint strip that DrawHintStrip has just printed, so the hint strip
        // must be drawn before the file name.
        FilledBox(400, 739, 765, 780, Grey(230));
        set_colour(rgb_colour(145, 100, 0), Grey(230));
        print_text_at(410, 760, "  Esc restores file name to original");
        // Drawn one cell longer in grey, then overdrawn: the grey cell left
        // after the name serves as the cursor.
        set_colour(rgb_colour(145, 100, 0), Grey(150));
        print_text_at(425, 656, Sim.SaveFileName + " ");
    }
    set_colour(Grey(0), Grey(255));
    print_text_at(425, 656, Sim.SaveFileName);
}

void DrawButtons() {
    const double y = 702.8;
    DrawButton(420, y, 125);
    // The label's background darkens to 190 on the current button, against the 220 face that
    // DrawButton paints.
    set_colour(rgb_colour(125, 25, 25), Grey(Sim.SaveMenuItem == kCancelItem ? 190 : 220));
    print_text_at(429, y, "Cancel Saving");
    DrawButton(570, y, 170);
    set_colour(rgb_colour(25, 125, 25), Grey(Sim.SaveMenuItem == kBeginItem ? 190 : 220));
    print_text_at(581, y, "Begin Saving Images");
}

}  // namespace

void DrawImageSaveDialog() {
    DrawHintStrip();
    DrawCountRows();
    DrawIntervalBoxes();
    DrawFileName();
    DrawButtons();
    // This leaves the body grey in force, which the dialog's closing clear_screen relies on.
    set_colour(rgb_colour(25, 125, 25), Grey(220));
    display_frame();
}

void DrawButton(double x, double y, double width) {
    // Four nested boxes, each one pixel inside the last, go from black to the grey face and form
    // the bevel.
    FilledBox(x - 3, y - 7, x + width + 3, y + 21, Grey(0));
    FilledBox(x - 2, y - 6, x + width + 2, y + 20, rgb_colour(110, 110, 0));
    FilledBox(x - 1, y - 5, x + width + 1, y + 19, rgb_colour(200, 180, 180));
    FilledBox(x, y - 4, x + width, y + 18, Grey(220));
}

void DrawCheckBox(double x, double y, const std::string& mark) {
    // A black frame 16 by 18 pixels, with a light face inset one pixel.
    FilledBox(x - 24, y - 1, x - 8, y + 17, Grey(0));
    FilledBox(x - 23, y, x - 9, y + 16, Grey(240));
    if (mark == "Yes") {
        set_colour(rgb_colour(0, 255, 0), Grey(240));
        print_text_at(x - 19, y + 1.5, "X");
    }
    // Restores black on the body grey for whatever is printed next.
    set_colour(Grey(0), Grey(220));
}
