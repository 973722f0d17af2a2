// The runtime error box as the window shows it: a picture drawn with the program's own font, and its buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BoxRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct ErrorBoxPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row-major
    BoxRect yes, no;               // the buttons, in box pixels
};

// Draws the box with its title bar, the text's lines and the Yes and No buttons.
void render_error_box(ErrorBoxPicture& box, const std::string& title, const std::string& text);
