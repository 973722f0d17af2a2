// Expected pictures for pixel tests: boxes and texts drawn by the platform's own routines where the layout puts them, compared with what the program left on the screen, each differing pixel named by the item that should show there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

inline std::string RgbText(Colour c) {
    return "(" + std::to_string(red_of(c)) + ", " + std::to_string(green_of(c)) + ", " + std::to_string(blue_of(c)) +
           ")";
}

// A picture drawn item by item on a fresh screen, the later items over the
// earlier ones as on the real screen. Making one resets the platform, so make
// it after the run under test has left its pixels.
class ExpectedScreen {
public:
    ExpectedScreen(int width, int height) : width_(width), height_(height) {
        platform_reset(headless_hooks(script_));
        set_screen(new_image(width, height));
        clear_window_coordinates();  // world units are pixels, y down
    }

    // A filled box, corners included.
    void Box(std::string name, PixelRect r, Colour colour) {
        draw_line(r.x1, r.y1, r.x2, r.y2, colour, LineKind::FilledBox);
        const PixelRect ordered{std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
        items_.push_back({std::move(name), ordered, true});
    }

    // A text in 8 × 16 cells with its top-left corner at (x, y).
    void Text(std::string name, int x, int y, std::string_view text, Colour ink, Colour paper) {
        set_colour(ink, paper);
        print_text_at(x, y, text);
        const PixelRect r{x, y, x + 8 * static_cast<int>(text.size()) - 1, y + 15};
        items_.push_back({std::move(name) + " \"" + std::string(text) + "\"", r, true});
    }

    // An area whose pixels are left open: whatever the program shows there passes.
    void Open(std::string name, PixelRect r) { items_.push_back({std::move(name), r, false}); }

    // Compares `actual` (a whole screen, row by row) with the picture within
    // `area`; one failure per item that shows wrong pixels, with the first of them.
    void ExpectOnScreen(const std::vector<Colour>& actual, PixelRect area) const {
        const std::vector<Colour> expected = ScreenPixels();
        ASSERT_EQ(actual.size(), expected.size()) << "the screen is not " << width_ << " x " << height_;
        struct Difference {
            size_t count = 0;
            int x = 0, y = 0;
            Colour shown = 0, wanted = 0;
        };
        std::map<int, Difference> byItem;  // -1: the untouched screen
        for (int y = area.y1; y <= area.y2; ++y) {
            for (int x = area.x1; x <= area.x2; ++x) {
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
                if (actual[at] == expected[at]) continue;
                const int item = TopItemAt(x, y);
                if (item >= 0 && !items_[static_cast<size_t>(item)].compared) continue;
                Difference& d = byItem[item];
                if (d.count++ == 0) d = {1, x, y, actual[at], expected[at]};
            }
        }
        for (const auto& [item, d] : byItem) {
            ADD_FAILURE() << (item < 0 ? std::string("the untouched screen") : items_[static_cast<size_t>(item)].name)
                          << ": " << d.count << " pixels differ, the first at (" << d.x << ", " << d.y
                          << "): shown " << RgbText(d.shown) << ", expected " << RgbText(d.wanted);
        }
    }

private:
    struct Item {
        std::string name;
        PixelRect rect;
        bool compared;
    };

    // The item drawn last over pixel (x, y), or -1.
    int TopItemAt(int x, int y) const {
        for (size_t i = items_.size(); i-- > 0;) {
            const PixelRect& r = items_[i].rect;
            if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) return static_cast<int>(i);
        }
        return -1;
    }

    HeadlessScript script_;
    int width_, height_;
    std::vector<Item> items_;
};
