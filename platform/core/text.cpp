// Text in 8 x 16 cells of the built-in font, the text cursor, and the log of texts on the screen.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/core_state.h"
#include "platform/core/raster.h"

// Generated at build time from the console font: 256 glyphs of 16 rows, leftmost pixel in the top bit.
extern const uint8_t kFontGlyphs[256 * 16];

namespace platform_core {
namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

std::vector<DrawnText>& text_log() {
    static std::vector<DrawnText> log;
    return log;
}

// The eight pixels of every glyph row pattern in one pair of colours, so that
// a whole cell row is one copy. The few pairs in use are kept; another pair
// takes the place of the one made longest ago.
using GlyphRows = uint32_t[256][8];
const GlyphRows& glyph_rows(Colour ink, Colour paper) {
    struct Made {
        Colour ink = 0, paper = 0;
        bool made = false;
        GlyphRows rows;
    };
    static Made made[4];
    static unsigned next = 0;
    for (const Made& m : made)
        if (m.made && m.ink == ink && m.paper == paper) return m.rows;
    Made& m = made[next++ % 4];
    for (unsigned b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i) m.rows[b][i] = b & (0x80u >> i) ? ink : paper;
    m.ink = ink;
    m.paper = paper;
    m.made = true;
    return m.rows;
}

// Draws opaque cells with their top-left corner at pixel (px, py), clipped to
// the view port; logs the text when any of it shows.
void draw_text(double px, double py, std::string_view text) {
    Image& image = screen();
    const PixelRect& v = image.view;
    const double right = px + static_cast<double>(text.size()) * kCellWidth - 1;
    const double bottom = py + kCellHeight - 1;
    if (text.empty() || right < v.x1 || px > v.x2 || bottom < v.y1 || py > v.y2) return;
    const int64_t left = static_cast<int64_t>(px), top = static_cast<int64_t>(py);
    const int64_t row_first = std::max<int64_t>(top, v.y1), row_last = std::min<int64_t>(top + kCellHeight - 1, v.y2);
    const int64_t col_first = std::max<int64_t>(left, v.x1), col_last = std::min<int64_t>(static_cast<int64_t>(right), v.x2);
    const Colour ink = image.foreground, paper = image.background;
    const GlyphRows& rows = glyph_rows(ink, paper);
    // Cell by cell, the columns of each cell that lie inside the view port:
    // a whole cell is a column of fixed-size row copies, a cell cut by the
    // view port's edge is drawn pixel by pixel.
    const int64_t cell_first = (col_first - left) / kCellWidth, cell_last = (col_last - left) / kCellWidth;
    for (int64_t y = row_first; y <= row_last; ++y) touch_span(image, y, col_first, col_last);
    const size_t stride = static_cast<size_t>(image.width);
    uint32_t* const first_row = image.pixels.data() + static_cast<size_t>(row_first) * stride;
    const int glyph_first = static_cast<int>(row_first - top);
    const int glyph_rows = static_cast<int>(row_last - row_first + 1);
    for (int64_t cell = cell_first; cell <= cell_last; ++cell) {
        const auto code = static_cast<unsigned char>(text[static_cast<size_t>(cell)]);
        const uint8_t* glyph = kFontGlyphs + code * kCellHeight + glyph_first;
        const int64_t cell_left = left + cell * kCellWidth;
        if (cell_left >= col_first && cell_left + kCellWidth - 1 <= col_last) {
            uint32_t* to = first_row + cell_left;
            for (int r = 0; r < glyph_rows; ++r, to += stride) std::memcpy(to, rows[glyph[r]], sizeof rows[0]);
            continue;
        }
        const int64_t x_first = std::max(cell_left, col_first);
        const int64_t x_last = std::min(cell_left + kCellWidth - 1, col_last);
        uint32_t* to = first_row;
        for (int r = 0; r < glyph_rows; ++r, to += stride) {
            const unsigned bits = glyph[r];
            for (int64_t x = x_first; x <= x_last; ++x) to[x] = (bits << (x - cell_left)) & 0x80u ? ink : paper;
        }
    }
    text_log_add(static_cast<int>(left), static_cast<int>(top), std::string(text));
    note_drawing();
}

}  // namespace

void text_log_clear() { text_log().clear(); }

void text_log_add(int x, int y, std::string text) {
    auto& log = text_log();
    for (DrawnText& entry : log) {
        if (entry.x == x && entry.y == y) {
            entry.text = std::move(text);
            return;
        }
    }
    log.push_back(DrawnText{x, y, std::move(text)});
}

std::vector<DrawnText> text_log_snapshot() { return text_log(); }

void text_log_forget_covered(const PixelRect& r) {
    auto& log = text_log();
    std::erase_if(log, [&r](const DrawnText& t) {
        const int64_t right = static_cast<int64_t>(t.x) + static_cast<int64_t>(t.text.size()) * kCellWidth - 1;
        return t.x >= r.x1 && right <= r.x2 && t.y >= r.y1 && t.y + kCellHeight - 1 <= r.y2;
    });
}

}  // namespace platform_core

using namespace platform_core;

void print_text_at(double x, double y, std::string_view text) {
    check_end();
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    draw_text(std::nearbyint(x), std::nearbyint(y), text);
}

void locate_cursor(int row, int column) {
    check_end();
    Image& image = screen_settings();
    if (row < 1 || column < 1 || row > image.height / kCellHeight || column > image.width / kCellWidth) {
        refuse_illegal_call();
        return;
    }
    image.cursor_row = row;
    image.cursor_column = column;
}

void print_string(std::string_view text, bool new_line) {
    check_end();
    Image& image = screen();
    draw_text(static_cast<double>(image.cursor_column - 1) * kCellWidth,
              static_cast<double>(image.cursor_row - 1) * kCellHeight, text);
    // The cursor only moves on; far beyond the screen its texts simply do not show.
    constexpr int kCursorLimit = 1 << 20;
    if (new_line) {
        image.cursor_row = std::min(image.cursor_row + 1, kCursorLimit);
        image.cursor_column = 1;
    } else {
        image.cursor_column += static_cast<int>(std::min<size_t>(text.size(), kCursorLimit));
        image.cursor_column = std::min(image.cursor_column, kCursorLimit);
    }
}
