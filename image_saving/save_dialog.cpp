// The image-saving dialog: opening, its key and mouse loop, and closing back to the main view.
#include <string>

#include "image_saving/image_saving.h"
#include "state/state.h"
#include "platform/platform.h"

namespace {

constexpr int kFirstItem = 1;
constexpr int kLastCountItem = 6;
constexpr int kFirstIntervalItem = 7;
constexpr int kLastIntervalItem = 13;
constexpr int kFileNameItem = 14;
constexpr int kCancelItem = 15;
constexpr int kLastItem = 16;

constexpr int16_t kCounts[] = {1, 50, 100, 500, 1000, 10000};  // items 1..6

// Items 7..13: the x ranges of the interval boxes and their intervals.
struct IntervalHit {
    int xLow, xHigh;
    int16_t interval;
};
constexpr IntervalHit kIntervalHits[] = {
    {421, 441, 1},     {470, 490, 5},     {520, 540, 10},   {565, 585, 100},
    {615, 635, 500},   {663, 683, 1000},  {710, 730, 2000},
};

// The y band of count row n (1..6).
bool InCountRow(int y, int n) { return y >= 348 + 36 * (n - 1) && y <= 368 + 36 * (n - 1); }
bool InIntervalBand(int y) { return y >= 585 && y <= 625; }
bool InFileNameBand(int x, int y) { return y >= 640 && y <= 680 && x > 420 && x < 740; }

void Cancel(const std::string& openingName) {
    Sim.SaveCount = 0;
    Sim.SaveInterval = 0;
    Sim.SaveFileName = openingName;
}

void Hover(int x, int y) {
    if (x < 420 || x > 720) return;
    for (int n = 1; n <= kLastCountItem; ++n) {
        if (InCountRow(y, n)) {
            if (x > 440 && x < 650) Sim.SaveMenuItem = static_cast<int16_t>(n);
            return;
        }
    }
    if (InIntervalBand(y)) {
        for (int b = 0; b < 7; ++b) {
            if (x >= kIntervalHits[b].xLow && x <= kIntervalHits[b].xHigh) {
                Sim.SaveMenuItem = static_cast<int16_t>(kFirstIntervalItem + b);
            }
        }
    } else if (InFileNameBand(x, y)) {
        Sim.SaveMenuItem = kFileNameItem;
    } else if (y >= 700 && y <= 725) {
        if (x > 420 && x < 535) Sim.SaveMenuItem = kCancelItem;
        if (x > 535 && x < 735) Sim.SaveMenuItem = kLastItem;
    }
}

// A left-button event after its hover. Returns true when it closes the dialog.
bool Click(int x, int y, const std::string& openingName) {
    for (int n = 1; n <= kLastCountItem; ++n) {
        // A click sets a count only on the row that is already current.
        if (InCountRow(y, n) && Sim.SaveMenuItem == n) Sim.SaveCount = kCounts[n - 1];
    }
    if (InIntervalBand(y)) {
        for (const IntervalHit& hit : kIntervalHits) {
            if (x >= hit.xLow && x <= hit.xHigh) Sim.SaveInterval = hit.interval;
        }
    }
    if (InFileNameBand(x, y)) Sim.SaveMenuItem = kFileNameItem;
    if (y >= 698 && y <= 725) {
        if (x > 420 && x < 535) {
            Cancel(openingName);
            return true;
        }
        if (x > 570 && x < 740) return true;
    }
    return false;
}

// Typing on the file-name item. Every one-character key is used up here.
void EditFileName(int code, const std::string& openingName) {
    if (code == 27) {
        Sim.SaveFileName = openingName;
    } else if (code == 8) {
        if (!Sim.SaveFileName.empty()) Sim.SaveFileName.pop_back();
    } else if (code == 32 || (code >= 43 && code <= 57) || (code >= 65 && code <= 122)) {
        Sim.SaveFileName += static_cast<char>(code);
    }
}

// Space on the current item. Returns true when it closes the dialog.
bool Select(const std::string& openingName) {
    const int item = Sim.SaveMenuItem;
    if (item >= kFirstItem && item <= kLastCountItem) {
        Sim.SaveCount = kCounts[item - kFirstItem];
    } else if (item >= kFirstIntervalItem && item <= kLastIntervalItem) {
        Sim.SaveInterval = kIntervalHits[item - kFirstIntervalItem].interval;
    } else if (item == kCancelItem) {
        Cancel(openingName);
        return true;
    } else if (item == kLastItem) {
        return true;
    }
    return false;
}

// Returns true when the key closes the dialog.
bool HandleDialogKey(const std::string& key, const std::string& openingName) {
    if (Sim.SaveMenuItem == kFileNameItem && key.size() == 1) {
        EditFileName(char_code(key), openingName);
        return false;
    }
    // An extended key counts by its scan code, so the letters with those
    // codes (G, H, I, K, M, O, P, Q) move like the cursor keys.
    const int code = char_code(right_string(key, 1));
    switch (code) {
        case 71:  // Home
            Sim.SaveMenuItem = kFirstItem;
            break;
        case 72:  // Up
        case 73:  // PgUp
        case 75:  // Left
            if (Sim.SaveMenuItem > kFirstItem) --Sim.SaveMenuItem;
            break;
        case 80:  // Down
        case 81:  // PgDn
        case 77:  // Right
            if (Sim.SaveMenuItem < kLastItem) ++Sim.SaveMenuItem;
            break;
        case 79:  // End
            Sim.SaveMenuItem = kLastItem;
            break;
        case 32:
            return Select(openingName);
        case 27:
        case 13:
            if (code == 27 || Sim.SaveMenuItem == kCancelItem) Sim.SaveCount = 0;
            return true;
        default:
            break;
    }
    return false;
}

void OpenDialog() {
    // On a screen too small for the whole dialog, the part that fits is shown.
    set_view_port_clipped(400, 250, 765, 780, rgb_colour(0, 0, 0), rgb_colour(100, 100, 50));
    const PixelRect port = view_port();
    // World units are screen pixels, whatever part of the dialog fits.
    set_window_coordinates_y_down(port.x1, port.y1, port.x2, port.y2);
    draw_line(400, 250, 765, 780, rgb_colour(220, 220, 220), LineKind::FilledBox);
    draw_line(400, 250, 765, 270, rgb_colour(240, 240, 240), LineKind::FilledBox);
    draw_line(400, 739, 765, 780, rgb_colour(230, 230, 230), LineKind::FilledBox);
    set_colour(rgb_colour(0, 0, 0), rgb_colour(240, 240, 240));
    print_text_at(480, 253, "Brannock Image Saving");
    set_colour(rgb_colour(100, 50, 0), rgb_colour(220, 220, 220));
    print_text_at(410, 280, "Hitting  Ctrl P  with graphics running will");
    print_text_at(410, 300, "do an immeadiate Save & end multiple saving.");
    // Stale events (from before the dialog opened) are not meant for it.
    for (int k = 0; k < 3; ++k) {
        if (!take_mouse_event()) break;
    }
}

void CloseDialog() {
    clear_screen();  // the dialog's area, in its body colour still in force
    set_whole_screen_view_port();
    set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
    set_colour(rgb_colour(255, 255, 255), rgb_colour(0, 0, 0));
}

}  // namespace

void ImageSaveDialog() {
    OpenDialog();
    Sim.SaveCount = 1;
    Sim.SaveMenuItem = kFirstItem;
    const std::string openingName = Sim.SaveFileName;
    DrawImageSaveDialog();
    std::string key;
    for (;;) {
        key = read_key();
        if (take_mouse_event()) {
            const int x = to_i32(mouse_x());
            const int y = to_i32(mouse_y());
            Hover(x, y);
            if (mouse_button(1) && Click(x, y, openingName)) break;
            key.clear();  // a key read in the same pass as a mouse event is dropped
            DrawImageSaveDialog();
        }
        if (!key.empty()) {
            if (HandleDialogKey(key, openingName)) break;
            key.clear();
            DrawImageSaveDialog();
        }
    }
    CloseDialog();
}
