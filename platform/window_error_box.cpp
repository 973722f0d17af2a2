// The runtime error box as the window shows it: drawn with the program's own 8 x 16 font, title bar, lines and buttons.
#include "platform/window_error_box.h"

#include <algorithm>

// Glyph table with 16 bytes per character code, one byte per pixel row, and the high bit as the
// leftmost pixel.
extern const uint8_t kFontGlyphs[256 * 16];

namespace {

// Clips the rectangle to the picture, so parts outside it are dropped, and a zero or negative
// width or height draws nothing.
void fill_box_rect(ErrorBoxPicture& box, const BoxRect& r, uint32_t colour) {
    for (int y = std::max(0, r.y); y < std::min(box.height, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(box.width, r.x + r.w); ++x)
            box.pixels[size_t(y) * box.width + x] = colour;
}

void draw_box_text(ErrorBoxPicture& box, int x, int y, const std::string& text, uint32_t colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast to uint8_t makes characters above 127 index glyphs 128 to 255 rather than a
        // negative offset.
        const uint8_t* glyph = kFontGlyphs + static_cast<uint8_t>(text[i]) * 16;
        for (int row = 0; row < 16; ++row)
            for (int bit = 0; bit < 8; ++bit)
                if (glyph[row] & (0x80 >> bit)) fill_box_rect(box, {x + int(i) * 8 + bit, y + row, 1, 1}, colour);
    }
}

void draw_box_button(ErrorBoxPicture& box, const BoxRect& r, const std::string& label) {
    fill_box_rect(box, r, 0xFF404040);
    // Filling the inner rectangle over the dark one leaves a one-pixel dark border.
    fill_box_rect(box, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, 0xFFE8E8E8);
    // Centres the label, e.g. "Yes" in an 80 x 24 button starts (80 - 24) / 2 = 28 pixels in and
    // (24 - 16) / 2 = 4 down.
    draw_box_text(box, r.x + (r.w - int(label.size()) * 8) / 2, r.y + (r.h - 16) / 2, label, 0xFF000000);
}

}  // namespace

void render_error_box(ErrorBoxPicture& box, const std::string& title, const std::string& text) {
    std::vector<std::string> lines;
    // Empty text gives one empty line, and a trailing newline gives a final empty line.
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Width in 8-pixel columns is at least 28, the title plus 2, or any line plus 4; a
    // 40-character line gives 44 columns, 352 pixels.
    size_t columns = std::max<size_t>(title.size() + 2, 28);
    for (const std::string& line : lines) columns = std::max(columns, line.size() + 4);
    constexpr int kTitleHeight = 24, kButtonWidth = 80, kButtonHeight = 24;
    const int text_top = kTitleHeight + 12;
    // With one line the text starts at 36, the buttons at 64, and the picture is 100 pixels high.
    const int buttons_top = text_top + int(lines.size()) * 16 + 12;
    box.width = int(columns) * 8;
    box.height = buttons_top + kButtonHeight + 12;
    box.pixels.assign(size_t(box.width) * box.height, 0xFF404040);
    fill_box_rect(box, {1, 1, box.width - 2, box.height - 2}, 0xFFD4D0C8);
    fill_box_rect(box, {1, 1, box.width - 2, kTitleHeight - 1}, 0xFF0A246A);
    draw_box_text(box, 8, 4, title, 0xFFFFFFFF);
    for (size_t i = 0; i < lines.size(); ++i) draw_box_text(box, 16, text_top + int(i) * 16, lines[i], 0xFF000000);
    // Centres the two buttons with their 16-pixel gap; at the minimum width of 224 this gives left
    // = (224 - 176) / 2 = 24.
    const int left = (box.width - 2 * kButtonWidth - 16) / 2;
    // The button rectangles are kept in picture pixels so that contains() can hit-test clicks
    // against them.
    box.yes = {left, buttons_top, kButtonWidth, kButtonHeight};
    box.no = {left + kButtonWidth + 16, buttons_top, kButtonWidth, kButtonHeight};
    draw_box_button(box, box.yes, "Yes");
    draw_box_button(box, box.no, "No");
}
