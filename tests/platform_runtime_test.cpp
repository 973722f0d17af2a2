// Tests of the platform runtime: key and mouse queues, frames, the end of the program, the error box and the beep.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

constexpr Colour kWhite = 0xFFFFFFFF;
constexpr Colour kBlack = 0xFF000000;
const std::string kPrompt = "Press any key to continue";


// Fills the whole screen with one colour and presents it.
void present_filled(Colour colour) {
    set_whole_screen_view_port();
    set_colour(kWhite, colour);
    clear_screen();
    display_frame();
}

bool frame_is_uniform(const Frame& frame, Colour colour) {
    for (uint32_t pixel : frame.pixels)
        if (pixel != colour) return false;
    return !frame.pixels.empty();
}


}  // namespace

TEST(KeyQueue, HoldsFifteenKeysAndDropsTheSixteenth) {
    platform_reset(PlatformHooks{});
    for (char c = 'a'; c < 'a' + 16; ++c) push_key(std::string(1, c));
    for (char c = 'a'; c < 'a' + 15; ++c) EXPECT_EQ(read_key(), std::string(1, c));
    EXPECT_EQ(read_key(), "");  // 'p' was dropped
    push_key("q");  // room again once read
    EXPECT_EQ(read_key(), "q");
}

TEST(KeyQueue, KeyNamesGiveTheKeysReadKeyReturns) {
    const struct {
        const char* name;
        std::string key;
    } cases[] = {
        {"Esc", "\x1b"},            {"Enter", "\r"},            {"Space", " "},             {"Backspace", "\b"},
        {"F1", ExtendedKey(59)},    {"F10", ExtendedKey(68)},   {"F11", ExtendedKey(133)},  {"F12", ExtendedKey(134)},
        {"Up", ExtendedKey(72)},    {"Down", ExtendedKey(80)},  {"Left", ExtendedKey(75)},  {"Right", ExtendedKey(77)},
        {"Home", ExtendedKey(71)},  {"End", ExtendedKey(79)},   {"PgUp", ExtendedKey(73)},  {"PgDn", ExtendedKey(81)},
        {"Ctrl+A", "\x01"},         {"Ctrl+S", "\x13"},         {"Ctrl+Z", "\x1a"},         {"a", "a"},
        {"`", "`"},                 {"7", "7"},
    };
    for (const auto& c : cases) EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
    for (const char* unknown : {"", "F13", "Ctrl+1", "Ctrl+a", "Escape", "ab", "\x7f"})
        EXPECT_EQ(key_from_name(unknown), std::nullopt) << unknown;
}

TEST(HeadlessScript, KeysArriveWhenTheirFrameHasBeenPresented) {
    HeadlessScript script;
    script.keys = {{0, "a"}, {2, "b"}, {2, "c"}, {3, *key_from_name("F1")}};
    std::vector<std::string> seen;  // key read after each frame count
    run_headless(script, [&] {
        for (int frame = 0; frame <= 3; ++frame) {
            std::string keys;
            for (std::string k = read_key(); !k.empty(); k = read_key()) keys += k + ",";
            seen.push_back(keys);
            display_frame();
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a,", "", "b,c,", ExtendedKey(59) + ","}));
}

TEST(Frames, CountsPresentedFramesAndKeepsTheNewestPixels) {
    HeadlessScript script;
    bool automatic_before = false, automatic_after = true;
    run_headless(script, [&] {
        ImageHandle big = new_image(320, 200);
        set_screen(big);
        automatic_before = automatic_display();
        present_filled(0xFF112233);
        automatic_after = automatic_display();
        present_filled(0xFF445566);
        set_pixel(5, 7, 0xFFABCDEF);
        print_text_at(8, 16, "shown");
        display_frame();
        clear_screen();  // drawing after the last frame changes nothing presented
        print_text_at(8, 32, "later");
    });
    const std::vector<DrawnText> texts = presented_texts();
    EXPECT_TRUE(HasText(texts, 8, 16, "shown"));
    EXPECT_FALSE(HasText(texts, 8, 32, "later"));
    EXPECT_TRUE(automatic_before);
    EXPECT_FALSE(automatic_after);
    EXPECT_EQ(frames_presented(), 3u);
    Frame frame;
    ASSERT_TRUE(take_newest_frame(frame));
    EXPECT_EQ(frame.number, 3u);
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    EXPECT_EQ(frame.pixels[7 * 320 + 5], 0xFFABCDEFu);
    EXPECT_EQ(frame.pixels[0], 0xFF445566u);
    EXPECT_FALSE(take_newest_frame(frame)) << "a frame is taken once";
}

TEST(Frames, TheWindowGetsOnlyTheNewestOfSeveralWaitingFrames) {
    HeadlessScript script;
    Frame first, second;
    bool took_first = false, took_again = true, took_second = false;
    run_headless(script, [&] {
        for (Colour c : {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u}) present_filled(c);
        took_first = take_newest_frame(first);
        took_again = take_newest_frame(first);
        present_filled(0xFF000006u);
        took_second = take_newest_frame(second);
    });
    ASSERT_TRUE(took_first);
    EXPECT_FALSE(took_again);
    ASSERT_TRUE(took_second);
    EXPECT_EQ(first.number, 5u);
    EXPECT_TRUE(frame_is_uniform(first, 0xFF000005u));
    EXPECT_EQ(second.number, 6u);
    EXPECT_TRUE(frame_is_uniform(second, 0xFF000006u));
}

namespace {

struct DrawingCase {
    const char* name;
    std::function<void(Colour c, int n)> draw;
};

// An 80 × 40 copy of many colours, to be put back with a clear.
std::vector<Colour> KeptPattern() {
    std::vector<Colour> pixels(80 * 40);
    for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = 0xFF000000u | static_cast<Colour>(k * 2654435761u >> 8);
    return pixels;
}

// Every way of drawing on a 320 × 200 screen with a world window of one unit
// a pixel; round n of each draws somewhere new.
std::vector<DrawingCase> DrawingCases() {
    const auto centre = [](int n) { return PlotPoint{20.0 + 30 * n, 150.0 - 7 * n, 0}; };
    return {
        {"set_pixel", [](Colour c, int n) { set_pixel(10 + n, 90 + 3 * n, c); }},
        {"line", [](Colour c, int n) { draw_line(5, 5 + 9 * n, 300, 60 + 9 * n, c); }},
        {"steep line", [](Colour c, int n) { draw_line(40 + 5 * n, 0, 60 + 5 * n, 199, c); }},
        {"box", [](Colour c, int n) { draw_line(30 + n, 30 + 2 * n, 200, 170 - n, c, LineKind::Box); }},
        {"dashed box", [](Colour c, int n) { draw_line(31 + n, 33 + n, 201, 169, c, LineKind::Box, 0xF0F0); }},
        {"filled box", [](Colour c, int n) { draw_line(100, 10 + 20 * n, 140, 25 + 20 * n, c, LineKind::FilledBox); }},
        {"circle", [](Colour c, int n) { draw_circle(160, 100, 20 + 15 * n, c); }},
        {"dot circle", [](Colour c, int n) { draw_circle(7 * n, 199 - 5 * n, 0.2, c); }},
        {"arc", [](Colour c, int n) { draw_circle(160, 100, 30 + 10 * n, c, 0.5, 2.5); }},
        {"ellipse", [](Colour c, int n) { draw_circle(160, 100, 60, c, std::nullopt, std::nullopt, 0.2 + 0.3 * n); }},
        {"points", [&](Colour c, int n) {
             PlotPoint p[2] = {centre(n), centre(n + 1)};
             p[0].colour = p[1].colour = c;
             set_pixels(p, 2);
         }},
        {"small circles", [&](Colour c, int n) {
             PlotPoint p[2] = {centre(n), centre(n + 2)};
             p[0].colour = p[1].colour = c;
             draw_circles(p, 2, 3);
         }},
        {"large circles", [&](Colour c, int n) {
             PlotPoint p[1] = {centre(n)};
             p[0].colour = c;
             draw_circles(p, 1, 25);
         }},
        {"tiny circles", [&](Colour c, int n) {
             PlotPoint p[1] = {centre(n)};
             p[0].colour = c;
             draw_circles(p, 1, 0.1);
         }},
        {"screen pixels", [](Colour c, int n) { put_screen_pixels({{3 * n, 180, c}, {250, 20 + n, c}}); }},
        {"screen rectangle", [](Colour c, int n) {
             write_screen_rect({200 + n, 120 + 10 * n, 209 + n, 125 + 10 * n}, std::vector<Colour>(60, c));
         }},
        {"text", [](Colour c, int n) {
             set_colour(c, ~c | 0xFF000000u);
             print_text_at(8 * n, 40 + 16 * n, "text");
         }},
        {"text cursor", [](Colour c, int n) {
             set_colour(c, kBlack);
             locate_cursor(2 + n, 3);
             print_string("cursor");
         }},
        {"clear view port", [](Colour c, int n) {
             set_view_port(50 + n, 60, 90, 80 + n);
             set_colour(kWhite, c);
             clear_screen();
             set_whole_screen_view_port();
         }},
        {"view port fill and frame", [](Colour c, int n) {
             set_view_port(220, 150 + n, 300, 190, c, ~c | 0xFF000000u);
             set_whole_screen_view_port();
         }},
        {"another screen and back", [](Colour c, int) {
             const ImageHandle before = screen_image();
             const ImageHandle other = new_image(320, 200);
             set_screen(other);
             present_filled(c);
             present_filled(~c | 0xFF000000u);
             set_screen(before);
             free_image(other);
         }},
    };
}

}  // namespace

// A frame slot copies only the rows drawn on since it last took the screen:
// each way of drawing must mark its rows, or an older copy shows through.
TEST(Frames, EveryWayOfDrawingReachesThePresentedFrame) {
    const std::vector<DrawingCase> cases = DrawingCases();
    HeadlessScript script;
    run_headless(script, [&] {
        set_screen(new_image(320, 200));
        set_window_coordinates(0, 199, 319, 0);  // y upwards, one world unit a pixel
        present_filled(0xFF102030);
        uint32_t colour = 0xFF000100;
        for (const DrawingCase& c : cases) {
            // Four rounds: every one of the three slots holds an older copy by then.
            for (int n = 0; n < 4; ++n) {
                c.draw(colour += 0x010305, n);
                display_frame();
                Frame frame;
                ASSERT_TRUE(take_newest_frame(frame)) << c.name;
                ASSERT_EQ(frame.pixels, ScreenPixels()) << c.name << ", round " << n;
            }
        }
    });
}

// A present may hand the screen's pixels to the frame slot and leave it an
// older copy whose changed rows come back only when needed. Whatever follows
// a present (a partial redraw, a clear, a read of the screen, another
// present), the frames must be those of a screen read back whole after each
// present. A line down every row before each present leaves each row changed.
TEST(Frames, WhatFollowsAPresentSeesTheScreenAsPresented) {
    const std::vector<Colour> kept = KeptPattern();
    std::vector<DrawingCase> cases = DrawingCases();
    const std::vector<DrawingCase> after_present = {
        {"whole clear", [](Colour c, int) {
             set_colour(kWhite, c);
             clear_screen();
         }},
        {"clear of a band of whole rows", [](Colour c, int n) {
             set_view_port(0, 40 + 10 * n, 319, 120, std::nullopt, c);
             set_colour(kWhite, c);
             clear_screen();
             set_whole_screen_view_port();
         }},
        {"clear with a kept copy", [&kept](Colour c, int n) {
             set_colour(kWhite, c);
             clear_screen_with({60 + n, 50 + n, 139 + n, 89 + n}, kept);
         }},
        {"clear with a kept copy reaching beyond a band", [&kept](Colour c, int n) {
             set_view_port(0, 70 + n, 319, 120);
             set_colour(kWhite, c);
             clear_screen_with({10 + 7 * n, 60 + 9 * n, 89 + 7 * n, 99 + 9 * n}, kept);
             set_whole_screen_view_port();
         }},
        {"clear with a kept copy in a narrow view port", [&kept](Colour c, int n) {
             set_view_port(30 + n, 30, 200, 180);
             set_colour(kWhite, c);
             clear_screen_with({20 + 7 * n, 20 + 9 * n, 99 + 7 * n, 59 + 9 * n}, kept);
             set_whole_screen_view_port();
         }},
        {"clear with a refused copy", [&kept](Colour c, int n) {
             set_view_port(0, 10 * n, 319, 150);
             set_colour(kWhite, c);
             clear_screen_with({300, 0, 379, 39}, kept);
             set_whole_screen_view_port();
         }},
        // Each read is the first thing after a present; what it read is drawn,
        // and the place read is painted anew for the next round.
        {"point", [](Colour c, int n) {
             draw_line(10, 10, 60, 40 + n, screen_pixel(100, 100), LineKind::FilledBox);
             draw_line(90, 90, 110, 110, c, LineKind::FilledBox);
         }},
        {"pixel of the source image", [](Colour c, int n) {
             set_source_image(screen_image());
             draw_line(70, 10, 120, 40 + n, read_pixel(50, 150), LineKind::FilledBox);
             draw_line(40, 40, 60, 160, c, LineKind::FilledBox);
         }},
        {"screen rectangle read", [](Colour c, int n) {
             std::vector<Colour> rect;
             read_screen_rect({0, 0, 319, 9}, rect);
             write_screen_rect({0, 190 - n, 319, 199 - n}, rect);
             draw_line(0, 190, 319, 199, c, LineKind::FilledBox);
         }},
        {"desktop capture", [](Colour c, int n) {
             const ImageHandle captured = capture_desktop(0, 0, 319, 199);
             set_source_image(captured);
             const Colour desktop = read_pixel(7, 130);
             set_source_image(screen_image());
             free_image(captured);
             draw_line(130, 10, 180, 40 + n, desktop, LineKind::FilledBox);
             draw_line(0, 60, 20, 140, c, LineKind::FilledBox);
         }},
        {"present twice", [](Colour c, int n) {
             display_frame();
             set_pixel(3 * n, 3 * n, c);
         }},
        {"a smaller screen and back", [](Colour c, int) {
             const ImageHandle before = screen_image();
             const ImageHandle other = new_image(160, 100);
             set_screen(other);
             present_filled(c);
             set_screen(before);
             free_image(other);
         }},
    };
    cases.insert(cases.end(), after_present.begin(), after_present.end());
    const auto body = [&] {
        set_screen(new_image(320, 200));
        set_window_coordinates(0, 199, 319, 0);  // one world unit a pixel
        present_filled(0xFF102030);
        uint32_t colour = 0xFF000100;
        int line_x = 0;
        for (const DrawingCase& c : cases) {
            for (int n = 0; n < 4; ++n) {
                c.draw(colour += 0x010305, n);
                draw_line(line_x, 0, line_x, 199, colour ^ 0x00FFFFFF);
                line_x = (line_x + 7) % 320;
                display_frame();
            }
        }
    };
    HeadlessScript taken_script, settled_script;
    const std::vector<uint64_t> taken = PresentedFrameHashes(taken_script, body, false);
    const std::vector<uint64_t> settled = PresentedFrameHashes(settled_script, body, true);
    EXPECT_EQ(taken_script.error_boxes.size(), 4u) << "the refused copies alone";
    EXPECT_EQ(taken_script.error_boxes, settled_script.error_boxes);
    ASSERT_EQ(taken.size(), settled.size());
    EXPECT_GT(taken.size(), 4 * cases.size());
    for (size_t frame = 0; frame < taken.size(); ++frame)
        ASSERT_EQ(taken[frame], settled[frame]) << "frame " << frame + 1;
}

// The first row in which a frame of the 320 × 200 screen differs from the
// screen read back, or -1.
int FirstRowOffScreen(const Frame& frame) {
    const std::vector<Colour> screen = ScreenPixels();
    if (frame.pixels.size() != screen.size()) return 0;
    const auto [ours, theirs] = std::mismatch(frame.pixels.begin(), frame.pixels.end(), screen.begin());
    return ours == frame.pixels.end() ? -1 : static_cast<int>((ours - frame.pixels.begin()) / 320);
}

// Before the first present the platform hands snapshots of the screen to the
// frame slots from inside drawing calls, and the first present may then swap
// the screen with any of them. With a snapshot at every drawing call and poll,
// each way of drawing must leave every snapshot, the first presented frame and
// the screen read back after it alike: no call may leave a row changed behind
// a snapshot's back. The lines drawn before the present turn the slots round,
// so that it meets each of them; the window takes the snapshots, or not.
TEST(Frames, SnapshotsBeforeTheFirstPresentLeaveTheScreenAsDrawn) {
    for (const DrawingCase& c : DrawingCases()) {
        for (int lines = 0; lines < 3; ++lines) {
            for (const bool taken : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << lines << " lines, taken " << taken);
                HeadlessScript script;
                PlatformHooks hooks = headless_hooks(script);
                hooks.snapshot_every_drawing = true;
                platform_reset(hooks);
                run_program([&] {
                    set_screen(new_image(320, 200));
                    set_window_coordinates(0, 199, 319, 0);  // one world unit a pixel
                    set_colour(kWhite, 0xFF102030);
                    clear_screen();
                    uint32_t colour = 0xFF000100;
                    Frame frame;
                    for (int n = 0; n < 4; ++n) {
                        c.draw(colour += 0x010305, n);
                        read_key();  // a loop's poll, which also snapshots
                        if (taken && automatic_display() && take_newest_frame(frame)) {
                            ASSERT_EQ(FirstRowOffScreen(frame), -1) << "snapshot after round " << n;
                        }
                    }
                    for (int k = 0; k < lines; ++k) draw_line(300 + 3 * k, 0, 300 + 3 * k, 199, colour);
                    display_frame();
                    ASSERT_TRUE(take_newest_frame(frame));
                    ASSERT_EQ(FirstRowOffScreen(frame), -1) << "the first present";
                });
            }
        }
    }
}

// A clear writes only the pixels drawn on since the row was last cleared to
// the same picture, wherever the screen's pixels have been since (frame slots
// hand older copies back). After any drawing and a present, each kind of clear
// must leave exactly what a clear of every pixel would: the frame as presented,
// with the view port cleared and the kept rectangle put back.
TEST(Frames, AClearAfterAnyDrawingLeavesWhatAClearOfEveryPixelWould) {
    constexpr Colour kBackground = 0xFF203040;
    constexpr PixelRect kKeptRect{60, 50, 139, 89};
    const std::vector<Colour> kept = KeptPattern();
    // Pixels put over the kept copy: inside it, on its edges and beyond it (left out).
    const std::vector<ScreenPixel> overlay = {{60, 50, 0xFF0A0B0C}, {100, 70, 0xFF0D0E0F}, {139, 89, 0xFF101112},
                                              {61, 50, 0xFF131415}, {140, 70, 0xFF161718}, {100, 49, 0xFF191A1B}};
    std::vector<Colour> overlaid = kept;
    for (const ScreenPixel& p : overlay) {
        if (p.x >= kKeptRect.x1 && p.x <= kKeptRect.x2 && p.y >= kKeptRect.y1 && p.y <= kKeptRect.y2)
            overlaid[static_cast<size_t>(p.y - kKeptRect.y1) * 80 + (p.x - kKeptRect.x1)] = p.colour;
    }
    struct Clear {
        const char* name;
        PixelRect view;
        bool with_kept;
        bool with_overlay = false;
    };
    const Clear clears[] = {
        {"whole clear", {0, 0, 319, 199}, false},
        {"whole clear with the kept copy", {0, 0, 319, 199}, true},
        {"band with the kept copy", {0, 30, 319, 170}, true},
        {"narrow view port", {40, 20, 250, 190}, false},
        {"narrow view port with the kept copy overlaid", {40, 20, 250, 190}, true, true},
        {"narrow view port with the kept copy", {40, 20, 250, 190}, true},
        {"kept copy reaching beyond a band", {0, 70, 319, 120}, true},
        {"whole clear with the kept copy overlaid", {0, 0, 319, 199}, true, true},
        {"kept copy overlaid reaching beyond a band", {0, 70, 319, 120}, true, true},
    };
    const std::vector<DrawingCase> cases = DrawingCases();
    HeadlessScript script;
    run_headless(script, [&] {
        set_screen(new_image(320, 200));
        set_window_coordinates(0, 199, 319, 0);
        write_screen_rect(kKeptRect, kept);
        const uint64_t number = keep_screen_rect(kKeptRect);
        ASSERT_NE(number, 0u);
        const uint64_t overlaid_number = keep_screen_rect_overlaid(number, overlay);
        ASSERT_NE(overlaid_number, 0u);
        EXPECT_NE(overlaid_number, number);
        EXPECT_EQ(keep_screen_rect_overlaid(number + 7, overlay), 0u);
        present_filled(kBackground);
        uint32_t colour = 0xFF000100;
        size_t next_clear = 0;
        for (const DrawingCase& c : cases) {
            for (int n = 0; n < 6; ++n) {
                c.draw(colour += 0x010305, n);
                display_frame();
                Frame before;
                ASSERT_TRUE(take_newest_frame(before));
                const Clear& clear = clears[next_clear++ % std::size(clears)];
                set_view_port(clear.view.x1, clear.view.y1, clear.view.x2, clear.view.y2);
                set_colour(kWhite, kBackground);
                if (clear.with_kept) {
                    ASSERT_TRUE(clear_screen_to_kept(clear.with_overlay ? overlaid_number : number));
                } else {
                    clear_screen();
                }
                set_whole_screen_view_port();
                std::vector<Colour> expected = before.pixels;
                const PixelRect& v = clear.view;
                for (int y = v.y1; y <= v.y2; ++y)
                    for (int x = v.x1; x <= v.x2; ++x) expected[static_cast<size_t>(y) * 320 + x] = kBackground;
                if (clear.with_kept) {
                    for (int y = kKeptRect.y1; y <= kKeptRect.y2; ++y)
                        for (int x = kKeptRect.x1; x <= kKeptRect.x2; ++x)
                            expected[static_cast<size_t>(y) * 320 + x] =
                                (clear.with_overlay ? overlaid : kept)[static_cast<size_t>(y - kKeptRect.y1) * 80 +
                                                                       (x - kKeptRect.x1)];
                }
                ASSERT_EQ(ScreenPixels(), expected) << c.name << ", round " << n << ", " << clear.name;
            }
        }
        // The overlay put again over its own clear changes only its pixels
        // beyond the copy; a clear to the copy alone takes them all away.
        set_colour(kWhite, kBackground);
        ASSERT_TRUE(clear_screen_to_kept(overlaid_number));
        std::vector<Colour> with_overlay = ScreenPixels();
        with_overlay[70 * 320 + 140] = 0xFF161718;
        with_overlay[49 * 320 + 100] = 0xFF191A1B;
        put_screen_pixels(overlay);
        EXPECT_EQ(ScreenPixels(), with_overlay);
        display_frame();
        ASSERT_TRUE(clear_screen_to_kept(number));
        std::vector<Colour> expected(320 * 200, kBackground);
        for (int y = kKeptRect.y1; y <= kKeptRect.y2; ++y)
            for (int x = kKeptRect.x1; x <= kKeptRect.x2; ++x)
                expected[static_cast<size_t>(y) * 320 + x] =
                    kept[static_cast<size_t>(y - kKeptRect.y1) * 80 + (x - kKeptRect.x1)];
        EXPECT_EQ(ScreenPixels(), expected);
        // The overlay put back as a layer: after a clear to the copy alone,
        // and after a clear to the overlaid copy with pixels drawn over it,
        // under a view port that differs from the clear's, it leaves what
        // put_screen_pixels would.
        for (const bool overlaid_clear : {false, true}) {
            for (const bool other_view : {false, true}) {
                ASSERT_TRUE(clear_screen_to_kept(overlaid_clear ? overlaid_number : number));
                set_pixel(100, 70, kWhite);
                set_pixel(61, 50, kWhite);
                draw_line(60, 150, 139, 111, kWhite);
                if (other_view) set_view_port(0, 0, 250, 199);
                std::vector<Colour> as_put = ScreenPixels();
                for (const ScreenPixel& p : overlay) as_put[static_cast<size_t>(p.y) * 320 + p.x] = p.colour;
                ASSERT_TRUE(put_kept_overlay(overlaid_number));
                EXPECT_EQ(ScreenPixels(), as_put) << overlaid_clear << other_view;
                set_whole_screen_view_port();
                display_frame();
            }
        }
        EXPECT_FALSE(put_kept_overlay(number));
        EXPECT_EQ(keep_screen_rect_overlaid(number, {{320, 10, kWhite}}), 0u);
        EXPECT_EQ(script.error_boxes.size(), 1u);
        script.error_boxes.clear();
        // Keeping another copy drops the overlaid one with the first.
        ASSERT_NE(keep_screen_rect(kKeptRect), 0u);
        EXPECT_FALSE(clear_screen_to_kept(overlaid_number));
        EXPECT_FALSE(put_kept_overlay(overlaid_number));
        // Rows drawn on before a present wait in the frame slot; a clear of a
        // band brings those beside it back, and with them what was drawn there.
        for (int n = 0; n < 4; ++n) present_filled(kBackground);
        set_pixel(5, 5, kWhite);
        display_frame();
        set_view_port(0, 100, 319, 199);
        clear_screen();
        set_whole_screen_view_port();
        clear_screen();
        EXPECT_EQ(ScreenPixels(), std::vector<Colour>(320 * 200, kBackground));
        // A copy the screen does not keep does nothing.
        EXPECT_FALSE(clear_screen_to_kept(number + 1));
        EXPECT_FALSE(clear_screen_to_kept(0));
    });
    EXPECT_TRUE(script.error_boxes.empty());
}

TEST(ProgramEnd, FrameLimitUnwindsTheProgramLikeAClosedWindow) {
    HeadlessScript script;
    script.end_after_frames = 4;
    int frames = 0;
    bool unwound = false, returned = false;
    struct Guard {
        bool& flag;
        ~Guard() { flag = true; }
    };
    run_headless(script, [&] {
        Guard guard{unwound};
        for (;;) {
            display_frame();
            ++frames;
        }
        returned = true;
    });
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(frames_presented(), 4u);
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(returned);
    EXPECT_TRUE(end_requested());
}

TEST(ProgramEnd, ALongComputationThatAsksEndsOnceTheEndIsRequested) {
    HeadlessScript script;
    long passes = 0;
    run_headless(script, [&] {
        for (;; ++passes) {
            if (passes == 1000) request_end();  // as the window thread would
            check_end_request();
        }
    });
    EXPECT_EQ(passes, 1000);
}

TEST(ErrorBox, ShowsTitleAndTextAndContinuesOnYes) {
    HeadlessScript script;
    unsigned line = 0;
    bool continued = false;
    run_headless(script, [&] {
        line = __LINE__ + 1;
        raise_runtime_error(kSubscriptOutOfRange, "Subscript out of range");
        continued = true;
    });
    EXPECT_TRUE(continued);
    ASSERT_EQ(script.error_boxes.size(), 1u);
    EXPECT_EQ(script.error_boxes[0],
              "Unhandled Error #9|Line: " + std::to_string(line) + " (in main module)\nSubscript out of range\nContinue?");
}

TEST(ErrorBox, NoEndsTheProgramWithoutThePrompt) {
    HeadlessScript script;
    std::vector<std::string> titles;
    script.answer = [&](const std::string& title, const std::string&) {
        titles.push_back(title);
        return titles.size() < 2;  // Yes to the first box, No to the second
    };
    int reached = 0;
    run_headless(script, [&] {
        raise_runtime_error(kPathNotFound, "Path not found");
        reached = 1;
        raise_runtime_error(kBadFileNameOrNumber, "Bad file name or number");
        reached = 2;
    });
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(titles, (std::vector<std::string>{"Unhandled Error #76", "Unhandled Error #52"}));
    EXPECT_EQ(frames_presented(), 0u) << "No ends at once, with no end prompt";
}

TEST(EndProgram, ShowsThePromptInWhiteOnBlackOnTheLastWholeTextRow) {
    const struct {
        int width, height, prompt_y;
    } screens[] = {{1777, 1000, 976}, {1776, 999, 976}, {800, 450, 432}, {640, 400, 384}};
    for (const auto& s : screens) {
        HeadlessScript script;
        script.keys = {{1, "x"}};
        bool returned = false;
        run_headless(script, [&] {
            set_screen(new_image(s.width, s.height));
            set_colour(0xFF00FF00, 0xFF0000FF);
            set_view_port(10, 10, 20, 20);  // the prompt is not clipped to it
            end_program();
            returned = true;
        });
        EXPECT_FALSE(returned);
        EXPECT_EQ(frames_presented(), 1u);
        EXPECT_TRUE(HasText(presented_texts(), 0, s.prompt_y, kPrompt)) << s.height;
        Frame frame;
        ASSERT_TRUE(take_newest_frame(frame));
        int white = 0, black = 0;
        for (int y = s.prompt_y; y < s.prompt_y + 16; ++y) {
            for (int x = 0; x < int(kPrompt.size()) * 8; ++x) {
                const uint32_t p = frame.pixels[size_t(y) * frame.width + x];
                white += p == kWhite;
                black += p == kBlack;
            }
        }
        EXPECT_GT(white, 0) << s.height;
        EXPECT_EQ(white + black, int(kPrompt.size()) * 8 * 16) << s.height;
    }
}

TEST(EndProgram, DiscardsKeysQueuedBeforeThePrompt) {
    // Keys typed earlier are still queued; only the key due with the prompt's frame may end it.
    HeadlessScript early;
    early.keys = {{0, "x"}, {0, "y"}};
    run_headless(early, [] { end_program(); });
    EXPECT_TRUE(end_requested()) << "no new key came, so the run ended as a closed window would";

    HeadlessScript answered;
    answered.keys = {{0, "x"}, {0, "y"}, {1, "z"}};
    run_headless(answered, [] { end_program(); });
    EXPECT_FALSE(end_requested()) << "the key pressed after the prompt ended the program";
}

TEST(Beep, IsCountedAndPlayedThroughTheBackend) {
    HeadlessScript script;
    run_headless(script, [] {
        beep();
        beep();
    });
    EXPECT_EQ(beeps_played(), 2u);

    int played = 0;
    PlatformHooks hooks;
    hooks.play_beep = [&] { ++played; };
    hooks.beep_hold_seconds = 0;
    platform_reset(hooks);
    EXPECT_EQ(beeps_played(), 0u);
    run_program([] {
        for (int i = 0; i < 3; ++i) beep();
    });
    EXPECT_EQ(played, 3);
    EXPECT_EQ(beeps_played(), 3u);
}

TEST(Mouse, QueueKeepsTheSixteenNewestEvents) {
    platform_reset(PlatformHooks{});
    for (int i = 0; i < 20; ++i) push_mouse_event(i, 100 + i, i % 2 == 1);
    for (int i = 4; i < 20; ++i) {
        ASSERT_TRUE(take_mouse_event());
        EXPECT_EQ(mouse_x(), i);
        EXPECT_EQ(mouse_y(), 100 + i);
        EXPECT_EQ(mouse_button(1), i % 2 == 1);
        EXPECT_FALSE(mouse_button(2));
    }
    EXPECT_FALSE(take_mouse_event());
    EXPECT_EQ(mouse_x(), 19) << "the last event stays current";
}

TEST(Window, ProgramRequestsReachTheBackendInOrder) {
    std::vector<std::string> requests;
    PlatformHooks hooks;
    hooks.window_request = [&](const WindowRequest& r) {
        requests.push_back(std::to_string(r.kind) + ":" + std::to_string(r.a) + "," + std::to_string(r.b) + ":" + r.text);
    };
    platform_reset(hooks);
    run_program([] {
        set_window_icon();
        move_window(0, 0);
        set_window_title("Quellar");
        set_full_screen(true);
        EXPECT_TRUE(is_full_screen());
        set_full_screen(false);
        EXPECT_FALSE(is_full_screen());
    });
    EXPECT_EQ(requests, (std::vector<std::string>{"1:0,0:", "2:0,0:Quellar", "3:0,0:", "4:0,0:"}));
}

TEST(Runs, ManyRunsInOneProcessEachStartClean) {
    for (int run = 0; run < 30; ++run) {
        HeadlessScript script;
        script.keys = {{0, "k"}, {2, "\x1b"}};
        script.end_after_frames = 5;
        bool clean = false;
        int escapes = 0;
        run_headless(script, [&] {
            clean = frames_presented() == 0 && automatic_display() && beeps_played() == 0 && !is_full_screen();
            EXPECT_EQ(read_key(), "k");
            EXPECT_EQ(read_key(), "");
            if (run % 3 == 1) raise_runtime_error(kIllegalFunctionCall, "Illegal function call");
            beep();
            set_full_screen(true);
            for (;;) {
                display_frame();
                if (read_key() == "\x1b") {
                    ++escapes;
                    if (run % 2 == 0) end_program();
                }
            }
        });
        EXPECT_TRUE(clean) << run;
        EXPECT_EQ(escapes, 1) << run;
        // An even run ends at its prompt's frame (3) for want of a key; an odd one at the frame limit.
        EXPECT_EQ(frames_presented(), run % 2 == 0 ? 3u : 5u) << run;
        EXPECT_EQ(script.error_boxes.size(), run % 3 == 1 ? 1u : 0u) << run;
    }
}

// The window thread takes frames and types keys while the program presents:
// every frame it gets must be whole, and a closed window must end the program.
TEST(Threads, WindowThreadSeesWholeFramesAndItsCloseEndsTheProgram) {
    platform_reset(PlatformHooks{});
    std::atomic<bool> done{false}, shown_automatic{false};
    int misread = 0;
    std::thread program([&] {
        run_program([&] {
            set_screen(new_image(200, 100));
            // Automatic display first: the program itself hands snapshots of a
            // screen that keeps changing, until the window has shown one.
            for (uint32_t i = 0; !shown_automatic; ++i) {
                set_colour(kWhite, 0xFF000000u | ((i & 0xFF) << 8));
                clear_screen();
                read_key();
            }
            for (uint32_t i = 1;; ++i) {
                // A read after a present brings the screen's pixels back
                // from the slot the window may be reading at that moment.
                if (i > 1 && i % 2 == 0 && screen_pixel(150, 80) != (0xFF000000u | (i - 1))) ++misread;
                set_colour(kWhite, 0xFF000000u | i);
                clear_screen();
                display_frame();
                read_key();
                if (i == 2000) end_program();  // waits for a key or the window's close
            }
        });
        done = true;
    });
    uint64_t last_number = 0;
    int frames = 0, broken = 0, backwards = 0;
    Frame frame;
    while (!done) {
        if (frames_presented() < 1000) push_key("k");
        if (take_newest_frame(frame)) {
            ++frames;
            if (frame.number == 0) shown_automatic = true;
            if (frame.number == 0) shown_automatic = true;
            const Colour expected = frame.pixels.empty() ? 0 : frame.pixels.front();
            const bool prompt = frame.number > 2000;  // the end prompt is drawn on it
            if (!prompt && !frame_is_uniform(frame, expected)) ++broken;
            if (frame.number < last_number) ++backwards;
            last_number = frame.number;
        }
        if (frames_presented() > 2000) request_end();  // the prompt is up: close the window
        std::this_thread::yield();
    }
    program.join();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(misread, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(frames_presented(), 2001u) << "the prompt's frame is the last";
}

// A program that only polls for keys waits a while at each empty poll (the
// window backend's few milliseconds, an hour here), and a key or the window's
// close cuts the wait short. A scene, which draws and presents between polls,
// never waits. Should a poll wait when it must not, the watchdog ends the run
// long before the hour and the counts fall short.
TEST(KeyPolls, OnlyAProgramThatDrawsNothingBetweenPollsWaits) {
    PlatformHooks hooks;
    hooks.idle_poll_wait_seconds = 3600;
    platform_reset(hooks);
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!done) request_end();
    });
    std::atomic<int> phase{0};
    std::thread typist([&] {
        // Types once the program has reached its bare polling loop; the key
        // may come before the first wait or during one.
        while (phase < 1 && !done) std::this_thread::yield();
        push_key("k");
        while (phase < 2 && !done) std::this_thread::yield();
        // A while of bare polls: after a thousand quick ones, a poll or two
        // that wait, not hundreds of thousands.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        request_end();  // the window's close, during a wait
    });
    int scene_polls = 0, drawing_polls = 0, row_polls = 0, bare_polls = 0;
    std::string key;
    bool ended = false;
    run_program([&] {
        set_screen(new_image(64, 32));
        // Automatic display: drawing between polls, nothing presented.
        for (; drawing_polls < 200; ++drawing_polls) {
            set_pixel(drawing_polls % 64, 0, kWhite);
            read_key();
        }
        // A scene: a frame per poll.
        for (; scene_polls < 200; ++scene_polls) {
            display_frame();
            read_key();
        }
        // A frame loop that polls after each of 150 rows, drawing nothing in
        // them, then presents its frame.
        for (int frame = 0; frame < 20; ++frame) {
            for (int row = 0; row < 150; ++row, ++row_polls) read_key();
            display_frame();
        }
        phase = 1;
        while (key.empty()) key = read_key();
        phase = 2;
        ended = true;
        for (;; ++bare_polls) read_key();
    });
    done = true;
    typist.join();
    watchdog.join();
    EXPECT_EQ(drawing_polls, 200);
    EXPECT_EQ(scene_polls, 200);
    EXPECT_EQ(row_polls, 3000);
    EXPECT_EQ(key, "k");
    EXPECT_TRUE(ended);
    EXPECT_LE(bare_polls, 1002);
    EXPECT_TRUE(end_requested());
}
