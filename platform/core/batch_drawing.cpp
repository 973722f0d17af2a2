// Points, circles and mixed shapes drawn in batches: the pixels of set_pixel, draw_line and draw_circle, with the mapping worked out once.
//
// Where the processor has AVX2, points are mapped four at a time: the same
// subtraction, product, quotient and rounding as PixelMapping, lane by lane
// (each correctly rounded, no multiply-add), and the pixels are then written
// one by one in the points' order, so that a later point on the same pixel
// still wins.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/core_state.h"
#include "platform/core/raster.h"

using namespace platform_core;

// The loops below round two coordinates per point; where the processor has
// the rounding instruction they use it instead of a library call (the same
// rounding, ties to even). The clones are chosen by an ifunc resolver that
// runs before ThreadSanitizer's run-time is ready, so that build uses the
// default version only.
#if defined(__SANITIZE_THREAD__)
#define QUELLAR_ROUNDING_CLONES
#else
#define QUELLAR_ROUNDING_CLONES [[gnu::target_clones("sse4.1", "default")]]
#endif
namespace {

QUELLAR_ROUNDING_CLONES void plot_points(Image& image, const PixelMapping& m, const PixelRect& view,
                                         uint32_t* pixels, std::size_t width, const PlotPoint* points,
                                         std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) {
        const double px = m.x(points[n].x), py = m.y(points[n].y);
        if (!inside(view, px, py)) continue;
        pixels[static_cast<std::size_t>(py) * width + static_cast<std::size_t>(px)] = points[n].colour;
        touch_pixel(image, static_cast<int64_t>(px), static_cast<int64_t>(py));
    }
}

// round_even on four lanes; a lane at or beyond 2^51 (or NaN) comes back
// cleared in `small`: it maps far outside any view port, as round_even's own answer does.
[[gnu::target("avx2")]] inline __m256d round_even_4(__m256d v, __m256d& small) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    small = _mm256_cmp_pd(magnitude, _mm256_set1_pd(2251799813685248.0), _CMP_LT_OQ);
    const __m256d shift = _mm256_set1_pd(6755399441055744.0);
    return _mm256_sub_pd(_mm256_add_pd(v, shift), shift);
}

// touch_pixel for a stream of points, with the chunk bits of a run of points
// on one row gathered first and written to the row's notes once: points that
// follow one another are mostly on one row, and each would wait on the last
// one's write. The notes end as touch_pixel leaves them; finish() before
// anything else reads or touches them.
class TouchedRun {
public:
    explicit TouchedRun(Image& image)
        : stamps_(image.row_stamp.data()), written_(image.notes.written.data()), stamp_(image.stamp),
          shift_(image.chunk_shift) {}
    void touch(int64_t x, int64_t y) {
        if (y != row_) {
            finish();
            row_ = y;
            stamps_[static_cast<std::size_t>(y)] = stamp_;
        }
        bits_ |= uint64_t{1} << (x >> shift_);
    }
    void finish() {
        if (row_ >= 0) written_[static_cast<std::size_t>(row_)] |= bits_;
        row_ = -1;
        bits_ = 0;
    }

private:
    uint64_t* stamps_;
    uint64_t* written_;
    uint64_t stamp_;
    int shift_;
    int64_t row_ = -1;
    uint64_t bits_ = 0;
};

[[gnu::target("avx2")]] void plot_points_avx2(Image& image, const PixelMapping& m, const PixelRect& view,
                                              uint32_t* pixels, std::size_t width, const PlotPoint* points,
                                              std::size_t count) {
    const __m256d windowX = _mm256_set1_pd(m.window_x), windowY = _mm256_set1_pd(m.window_y);
    const __m256d extentX = _mm256_set1_pd(m.extent_x), extentY = _mm256_set1_pd(m.extent_y);
    const __m256d windowW = _mm256_set1_pd(m.window_w), windowH = _mm256_set1_pd(m.window_h);
    const __m256d originX = _mm256_set1_pd(m.origin_x), originY = _mm256_set1_pd(m.origin_y);
    const __m256d left = _mm256_set1_pd(view.x1), right = _mm256_set1_pd(view.x2);
    const __m256d top = _mm256_set1_pd(view.y1), bottom = _mm256_set1_pd(view.y2);
    TouchedRun run(image);
    std::size_t n = 0;
    for (; n + 4 <= count; n += 4) {
        const PlotPoint* p = points + n;
        const __m256d x = _mm256_set_pd(p[3].x, p[2].x, p[1].x, p[0].x);
        const __m256d y = _mm256_set_pd(p[3].y, p[2].y, p[1].y, p[0].y);
        __m256d tx = x, ty = y;
        if (m.window) {
            tx = _mm256_div_pd(_mm256_mul_pd(_mm256_sub_pd(x, windowX), extentX), windowW);
            const __m256d fromEdge = m.y_up ? _mm256_sub_pd(windowY, y) : _mm256_sub_pd(y, windowY);
            ty = _mm256_div_pd(_mm256_mul_pd(fromEdge, extentY), windowH);
        }
        __m256d smallX, smallY;
        const __m256d px = _mm256_add_pd(originX, round_even_4(tx, smallX));
        const __m256d py = _mm256_add_pd(originY, round_even_4(ty, smallY));
        __m256d in = _mm256_and_pd(smallX, smallY);
        in = _mm256_and_pd(in, _mm256_and_pd(_mm256_cmp_pd(px, left, _CMP_GE_OQ), _mm256_cmp_pd(px, right, _CMP_LE_OQ)));
        in = _mm256_and_pd(in, _mm256_and_pd(_mm256_cmp_pd(py, top, _CMP_GE_OQ), _mm256_cmp_pd(py, bottom, _CMP_LE_OQ)));
        const int lanes = _mm256_movemask_pd(in);
        if (lanes == 0) continue;
        alignas(16) int32_t column[4], row[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(column), _mm256_cvttpd_epi32(_mm256_and_pd(px, in)));
        _mm_store_si128(reinterpret_cast<__m128i*>(row), _mm256_cvttpd_epi32(_mm256_and_pd(py, in)));
        for (int k = 0; k < 4; ++k) {
            if ((lanes >> k) & 1) {
                pixels[static_cast<std::size_t>(row[k]) * width + static_cast<std::size_t>(column[k])] = p[k].colour;
                run.touch(column[k], row[k]);
            }
        }
    }
    run.finish();
    plot_points(image, m, view, pixels, width, points + n, count - n);
}

}  // namespace

void set_pixels(const PlotPoint* points, std::size_t count) {
    check_end();
    Image& image = screen();
    const PixelMapping m = pixel_mapping(image);
    const PixelRect view = image.view;
    uint32_t* const pixels = image.pixels.data();
    const std::size_t width = static_cast<std::size_t>(image.width);
    if (__builtin_cpu_supports("avx2")) {
        plot_points_avx2(image, m, view, pixels, width, points, count);
    } else {
        plot_points(image, m, view, pixels, width, points, count);
    }
    note_drawing();
}

namespace {

// The pixels of one whole circle of a given pixel radius, as offsets from its
// centre pixel. The centre always maps to a whole pixel and the outline is
// drawn around it, so every circle of that radius has the same offsets; only
// the view port clips them.
struct CircleShape {
    int box = 0;  // the offsets lie within [-box, box] in x and y
    std::vector<std::pair<int, int>> offsets;
};

// Learns the offsets from plot_circle, which plots a whole circle as
// draw_circle does: a circle is plotted over a patch filled with another
// colour and the patch is then put back as it was. The patch's writes leave
// the rows' stamps alone, so nothing may see the screen in between:
// draw_circle itself would not do here, as its note of the drawing may hand a
// snapshot of the patch to a frame slot, whose copy of those rows would then
// pass for current. False when no centre leaves room for the patch inside the
// view port.
bool learn_shape(Image& image, const PixelMapping& m, const PlotPoint* centres, std::size_t count, double rp,
                 CircleShape& shape) {
    shape.box = static_cast<int>(std::ceil(rp)) + 1;
    const PixelRect& v = image.view;
    for (std::size_t n = 0; n < count; ++n) {
        const double cx = m.x(centres[n].x), cy = m.y(centres[n].y);
        if (!(cx - shape.box >= v.x1 && cx + shape.box <= v.x2 && cy - shape.box >= v.y1 && cy + shape.box <= v.y2)) {
            continue;
        }
        const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
        const Colour ink = centres[n].colour;
        const Colour paper = ~ink;
        std::vector<Colour> saved;
        for (int dy = -shape.box; dy <= shape.box; ++dy) {
            for (int dx = -shape.box; dx <= shape.box; ++dx) {
                Colour& pixel = image.pixels[static_cast<std::size_t>(y0 + dy) * image.width + (x0 + dx)];
                saved.push_back(pixel);
                pixel = paper;
            }
        }
        plot_circle(image, cx, cy, rp, ink);
        std::size_t k = 0;
        for (int dy = -shape.box; dy <= shape.box; ++dy) {
            for (int dx = -shape.box; dx <= shape.box; ++dx) {
                Colour& pixel = image.pixels[static_cast<std::size_t>(y0 + dy) * image.width + (x0 + dx)];
                if (pixel == ink) shape.offsets.emplace_back(dx, dy);
                pixel = saved[k++];
            }
        }
        return true;
    }
    return false;
}

}  // namespace

namespace {

// The pixels a batch has set, each listed once, for handing back with the
// colours they end in.
struct DrawnList {
    std::vector<ScreenPixel>* out = nullptr;
    std::vector<uint8_t> marks;  // one per screen pixel, all clear between batches
    std::vector<std::size_t> order;

    void start(std::vector<ScreenPixel>* drawn, std::size_t area) {
        out = drawn;
        if (!out) return;
        out->clear();
        order.clear();
        if (marks.size() != area) marks.assign(area, 0);
    }
    void note(std::size_t index) {
        if (!out || marks[index]) return;
        marks[index] = 1;
        order.push_back(index);
    }
    void finish(const Image& image) {
        if (!out) return;
        const std::size_t width = static_cast<std::size_t>(image.width);
        for (std::size_t index : order) {
            out->push_back({static_cast<int>(index % width), static_cast<int>(index / width), image.pixels[index]});
            marks[index] = 0;
        }
    }
};

DrawnList g_drawn;  // scratch space, reused by every batch

}  // namespace

QUELLAR_ROUNDING_CLONES bool draw_circles(const PlotPoint* centres, std::size_t count,
                                                             double radius, std::vector<ScreenPixel>* drawn) {
    check_end();
    Image& image = screen();
    const PixelMapping m = pixel_mapping(image);
    const double rp = std::fabs(radius) * m.scale_x();
    const PixelRect view = image.view;
    uint32_t* const pixels = image.pixels.data();
    const std::size_t width = static_cast<std::size_t>(image.width);
    if (rp < 0.5) {
        // Under half a pixel a circle is the pixel at its centre.
        g_drawn.start(drawn, image.pixels.size());
        for (std::size_t n = 0; n < count; ++n) {
            const double cx = m.x(centres[n].x), cy = m.y(centres[n].y);
            if (!inside(view, cx, cy)) continue;  // NaN and infinities too
            const std::size_t index = static_cast<std::size_t>(cy) * width + static_cast<std::size_t>(cx);
            pixels[index] = centres[n].colour;
            touch_pixel(image, static_cast<int64_t>(cx), static_cast<int64_t>(cy));
            g_drawn.note(index);
        }
        g_drawn.finish(image);
        note_drawing();
        return true;
    }
    // Small circles: their common outline, learnt once. Larger ones (and a
    // radius that is no number) are few and costly anyway: one call each.
    constexpr double kLargestLearnt = 8;
    CircleShape shape;
    if (!(rp < kLargestLearnt) || !learn_shape(image, m, centres, count, rp, shape)) {
        for (std::size_t n = 0; n < count; ++n) draw_circle(centres[n].x, centres[n].y, radius, centres[n].colour);
        if (drawn) drawn->clear();
        return false;
    }
    g_drawn.start(drawn, image.pixels.size());
    for (std::size_t n = 0; n < count; ++n) {
        const double cx = m.x(centres[n].x), cy = m.y(centres[n].y);
        if (!std::isfinite(cx) || !std::isfinite(cy)) continue;
        if (cx + shape.box < view.x1 || cx - shape.box > view.x2 || cy + shape.box < view.y1 ||
            cy - shape.box > view.y2) {
            continue;
        }
        for (const auto& [dx, dy] : shape.offsets) {
            const double px = cx + dx, py = cy + dy;
            if (!inside(view, px, py)) continue;
            const std::size_t index = static_cast<std::size_t>(py) * width + static_cast<std::size_t>(px);
            pixels[index] = centres[n].colour;
            touch_pixel(image, static_cast<int64_t>(px), static_cast<int64_t>(py));
            g_drawn.note(index);
        }
    }
    g_drawn.finish(image);
    note_drawing();
    return true;
}

void put_screen_pixels(const std::vector<ScreenPixel>& pixels) {
    check_end();
    Image& image = screen();
    for (const ScreenPixel& p : pixels) {
        if (p.x < 0 || p.y < 0 || p.x >= image.width || p.y >= image.height) {
            refuse_illegal_call();
            return;
        }
    }
    const std::size_t width = static_cast<std::size_t>(image.width);
    uint32_t* const screen_pixels = image.pixels.data();
    TouchedRun run(image);
    for (const ScreenPixel& p : pixels) {
        screen_pixels[static_cast<std::size_t>(p.y) * width + static_cast<std::size_t>(p.x)] = p.colour;
        run.touch(p.x, p.y);
    }
    run.finish();
    note_drawing();
}

namespace {

void plot_point(Image& image, double px, double py, Colour colour) {
    if (!inside(image.view, px, py)) return;  // NaN and infinities too
    image.pixels[static_cast<std::size_t>(py) * image.width + static_cast<std::size_t>(px)] = colour;
    touch_pixel(image, static_cast<int64_t>(px), static_cast<int64_t>(py));
}

void plot_shape(Image& image, const PixelMapping& m, double scale, const Shape& s) {
    switch (s.kind) {
        case Shape::Kind::Point: plot_point(image, m.x(s.x), m.y(s.y), s.colour); return;
        case Shape::Kind::Line: plot_line(image, m.x(s.x), m.y(s.y), m.x(s.x2), m.y(s.y2), s.colour, 0xFFFF); return;
        case Shape::Kind::Circle: plot_circle(image, m.x(s.x), m.y(s.y), std::fabs(s.radius) * scale, s.colour); return;
        case Shape::Kind::Pixel: plot_point(image, s.x, s.y, s.colour); return;
    }
}

// The smallest box around every point of a group: its points, line ends and circle centres.
struct WorldBox {
    double left, right, bottom, top;
    bool finite = true;

    explicit WorldBox(double x, double y) : left(x), right(x), bottom(y), top(y) {}
    void take(double x, double y) {
        finite = finite && std::isfinite(x) && std::isfinite(y);
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
};

// A group of one colour whose circles all stay dots and whose points all map
// onto one pixel sets that pixel and nothing else. Each step of the mapping
// (a difference, a product and a quotient, each correctly rounded, and the
// rounding to a whole pixel) keeps the order of its inputs, or turns it round
// throughout, so every point of the group maps into the pixel box spanned by
// the pixels of its world box's edges. Spread over more pixels, such a group
// is still all one colour, so the order of its shapes no longer matters: a
// dot adds nothing where a line of the group has set its pixel already, at
// the line's ends, or anywhere in a box one pixel high or wide that the line
// runs through from end to end. False, with nothing drawn, for any other group.
bool plot_dot_group(Image& image, const PixelMapping& m, double scale, const Shape* group, std::size_t count) {
    const Colour colour = group[0].colour;
    WorldBox box(group[0].x, group[0].y);
    for (std::size_t k = 0; k < count; ++k) {
        const Shape& s = group[k];
        if (s.colour != colour || s.kind == Shape::Kind::Pixel) return false;
        box.take(s.x, s.y);
        if (s.kind == Shape::Kind::Line) box.take(s.x2, s.y2);
        if (s.kind == Shape::Kind::Circle && !(std::fabs(s.radius) * scale < 0.5)) return false;
    }
    if (!box.finite) return false;
    const double left = m.x(box.left), right = m.x(box.right);
    const double bottom = m.y(box.bottom), top = m.y(box.top);
    if (left == right && bottom == top) {
        plot_point(image, left, bottom, colour);
        return true;
    }
    // The box's edges are mostly the line's own ends: their pixels are known.
    const auto mapX = [&](double x) { return x == box.left ? left : x == box.right ? right : m.x(x); };
    const auto mapY = [&](double y) { return y == box.bottom ? bottom : y == box.top ? top : m.y(y); };
    const bool oneRun = left == right || bottom == top;
    // A line reaching far out is cut first, and its cut end may miss its own pixel.
    bool endsDrawn = true, boxCovered = false;
    for (std::size_t k = 0; k < count; ++k) {
        const Shape& s = group[k];
        if (s.kind != Shape::Kind::Line) continue;
        const double x1 = mapX(s.x), y1 = mapY(s.y), x2 = mapX(s.x2), y2 = mapY(s.y2);
        const bool exact =
            std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)}) <= kExactLineLimit;
        endsDrawn = endsDrawn && exact;
        const bool acrossBox = std::min(x1, x2) == std::min(left, right) && std::max(x1, x2) == std::max(left, right) &&
                               std::min(y1, y2) == std::min(bottom, top) && std::max(y1, y2) == std::max(bottom, top);
        boxCovered = boxCovered || (exact && oneRun && acrossBox);
        plot_line(image, x1, y1, x2, y2, colour, 0xFFFF);
    }
    if (boxCovered) return true;
    const auto onLineEnd = [&](const Shape& dot) {
        for (std::size_t k = 0; k < count; ++k) {
            const Shape& s = group[k];
            if (s.kind != Shape::Kind::Line) continue;
            if ((dot.x == s.x && dot.y == s.y) || (dot.x == s.x2 && dot.y == s.y2)) return true;
        }
        return false;
    };
    for (std::size_t k = 0; k < count; ++k) {
        const Shape& s = group[k];
        if (s.kind == Shape::Kind::Line || (endsDrawn && onLineEnd(s))) continue;
        plot_point(image, mapX(s.x), mapY(s.y), colour);
    }
    return true;
}

// A run of mapped pixels, each set when it lies in the view port, in order
// (a later one on the same pixel wins), with the row notes written once per
// run of pixels on one row. Returns where the run ends: the first shape that
// is not a mapped pixel.
std::size_t plot_pixel_run(Image& image, const Shape* shapes, std::size_t n, std::size_t count) {
    const PixelRect view = image.view;
    const std::size_t width = static_cast<std::size_t>(image.width);
    uint32_t* const pixels = image.pixels.data();
    TouchedRun run(image);
    for (; n < count && shapes[n].kind == Shape::Kind::Pixel; ++n) {
        const Shape& s = shapes[n];
        if (!inside(view, s.x, s.y)) continue;  // NaN and infinities too
        pixels[static_cast<std::size_t>(s.y) * width + static_cast<std::size_t>(s.x)] = s.colour;
        run.touch(static_cast<int64_t>(s.x), static_cast<int64_t>(s.y));
    }
    run.finish();
    return n;
}

}  // namespace

void draw_shapes(const Shape* shapes, std::size_t count) {
    check_end();
    Image& image = screen();
    const PixelMapping m = pixel_mapping(image);
    const double scale = m.scale_x();
    for (std::size_t n = 0; n < count;) {
        if (shapes[n].kind == Shape::Kind::Pixel) {
            // A group holding a mapped pixel is drawn shape by shape, so the
            // pixels go first and the rest of the last one's group after them.
            n = plot_pixel_run(image, shapes, n, count);
            for (; n < count && shapes[n].joined; ++n) plot_shape(image, m, scale, shapes[n]);
            continue;
        }
        std::size_t end = n + 1;
        while (end < count && shapes[end].joined) ++end;
        if (end - n == 1 || !plot_dot_group(image, m, scale, shapes + n, end - n)) {
            for (std::size_t k = n; k < end; ++k) plot_shape(image, m, scale, shapes[k]);
        }
        n = end;
    }
    note_drawing();
}
