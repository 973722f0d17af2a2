// The platform layer: the only header the program includes for screen, keys, files and numbers.
//
// What the two backends (window and headless) plug into the core, and what
// the entry points, tools, benchmark and tests use to run the program, is in
// platform/backends.h; the program itself never includes that.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------

using Colour = uint32_t;      // 0xAARRGGBB
using ImageHandle = int32_t;  // 0 is never a valid handle

// Thrown by end_program, by a "No" in a runtime error box and by any platform
// call after the window has been closed. Caught only at the top of the program.
struct ProgramEnd {};

// Round to nearest, ties to even, as every assignment to an integer does.
int16_t to_i16(double v);
int32_t to_i32(double v);

// ---------------------------------------------------------------------------
// Runtime errors
// ---------------------------------------------------------------------------

enum ErrorNumber : int {
    kIllegalFunctionCall = 5,
    kOverflow = 6,
    kSubscriptOutOfRange = 9,
    kDivisionByZero = 11,
    kBadFileNameOrNumber = 52,
    kFileNotFound = 53,
    kDiskFull = 61,
    kPermissionDenied = 70,
    kPathFileAccessError = 75,
    kPathNotFound = 76,
};

// Shows the "Unhandled Error #n" box. Returns when the user answers Yes;
// throws ProgramEnd on No.
void raise_runtime_error(int number, std::string_view text,
                         std::source_location where = std::source_location::current());
std::string error_text(int number);

// Rounds a subscript ties-to-even and checks it against its bounds. Out of
// range raises "Subscript out of range" and returns nullopt (a read then uses
// the lower bound, a write does not take place).
std::optional<int> checked_subscript(double index, int lower, int upper,
                                     std::source_location where = std::source_location::current());

// ---------------------------------------------------------------------------
// Screen and images
// ---------------------------------------------------------------------------

ImageHandle new_image(int width, int height);
void set_screen(ImageHandle image);
ImageHandle screen_image();
void free_image(ImageHandle image);
void set_source_image(ImageHandle image);
ImageHandle current_source_image();
int image_width(ImageHandle image);
int image_height(ImageHandle image);
int image_pixel_size(ImageHandle image);  // 4 for every image of this system
Colour read_pixel(int x, int y);          // of the current source image
Colour screen_pixel(int x, int y);        // of the screen image (tests, tools)
int red_of(Colour c);
int green_of(Colour c);
int blue_of(Colour c);

// ---------------------------------------------------------------------------
// Frames and window
// ---------------------------------------------------------------------------

void display_frame();
void set_full_screen(bool on);
bool is_full_screen();
void move_window(int x, int y);
void set_window_title(std::string_view title);
void set_window_icon();
// Copies an inclusive rectangle of the (virtual) desktop, whose top-left
// corner holds the newest presented frame, into a new image.
ImageHandle capture_desktop(int x1, int y1, int x2, int y2);

// ---------------------------------------------------------------------------
// Colours and coordinates
// ---------------------------------------------------------------------------

Colour rgb_colour(double r, double g, double b);
void set_colour(Colour foreground);
void set_colour(Colour foreground, Colour background);
Colour foreground_colour();
Colour background_colour();

// Refuses ("Illegal function call") a rectangle that does not lie inside the
// screen; the view port then stays as it was.
void set_view_port(int x1, int y1, int x2, int y2, std::optional<Colour> fill = std::nullopt,
                   std::optional<Colour> border = std::nullopt);
// The same rectangle clipped to the current screen: for callers whose fixed
// rectangle stands for "the whole screen" or an inset that may not fit.
void set_view_port_clipped(int x1, int y1, int x2, int y2, std::optional<Colour> fill = std::nullopt,
                           std::optional<Colour> border = std::nullopt);
void set_whole_screen_view_port();
struct PixelRect {
    int x1, y1, x2, y2;
};
PixelRect view_port();
// Copies an inclusive pixel rectangle of the screen image out, row by row, or
// puts such a copy back: for redrawing an unchanged layer without drawing it
// again. A rectangle outside the screen, or a copy of the wrong size, is refused.
void read_screen_rect(const PixelRect& r, std::vector<Colour>& pixels);
void write_screen_rect(const PixelRect& r, const std::vector<Colour>& pixels);

// Round to nearest, ties to even, as std::nearbyint does in the default
// rounding mode, without its library call: adding and taking away 1.5 x 2^52
// leaves exactly the rounded value for |v| < 2^51.
inline double round_even(double v) {
    constexpr double kShift = 6755399441055744.0;
    if (std::fabs(v) < 2251799813685248.0) return (v + kShift) - kShift;
    return std::nearbyint(v);
}

// The mapping of world coordinates onto the pixels of one image's view port,
// taken once per drawing call. Results stay in double so that far or
// non-finite coordinates can be clipped before any conversion to an integer.
struct PixelMapping {
    double origin_x = 0, origin_y = 0;      // the view port's top-left pixel
    bool window = false;                    // false: world units are pixels of the view port
    bool y_up = true;
    double window_x = 0, window_y = 0;      // wx1, and wy2 (y up) or wy1 (y down)
    double extent_x = 0, extent_y = 0;      // view port: x2 - x1, y2 - y1
    double window_w = 1, window_h = 1;      // world window: x2 - x1, y2 - y1

    double x(double wx) const {
        if (!window) return origin_x + round_even(wx);
        return origin_x + round_even((wx - window_x) * extent_x / window_w);
    }
    double y(double wy) const {
        if (!window) return origin_y + round_even(wy);
        if (y_up) return origin_y + round_even((window_y - wy) * extent_y / window_h);
        return origin_y + round_even((wy - window_y) * extent_y / window_h);
    }
    // Pixels per world unit along x: circle radii scale by this alone.
    double scale_x() const { return window ? std::fabs(extent_x / window_w) : 1.0; }
};
// The screen's mapping as the drawing calls take it now: a point (x, y) is
// drawn on pixel (m.x(x), m.y(y)) when that lies in view_port(). For loops
// that work out many marks' pixels themselves and put them with put_screen_pixels.
PixelMapping screen_pixel_mapping();

// World window, y upwards. A zero-sized or non-finite window is refused with
// "Illegal function call" and the previous one kept.
void set_window_coordinates(double x1, double y1, double x2, double y2);
// The y-down form: (x1, y1) is the top-left corner.
void set_window_coordinates_y_down(double x1, double y1, double x2, double y2);
void clear_window_coordinates();  // identity: world units are screen pixels, y down
void clear_screen();              // fills the view port with the background colour
// clear_screen and then write_screen_rect(r, pixels) in one sweep over the
// screen: for a kept layer that every frame starts from.
void clear_screen_with(const PixelRect& r, const std::vector<Colour>& pixels);
// Keeps a copy of rectangle r of the screen with the screen (one at a time:
// keeping another drops it) and returns its number; a rectangle outside the
// screen is refused and 0 returned. clear_screen_to_kept(number) then does
// what clear_screen_with(r, that copy) does, writing only the pixels drawn on
// since the last such clear, and returns true; it returns false and does
// nothing when the screen does not keep that copy.
uint64_t keep_screen_rect(const PixelRect& r);
bool clear_screen_to_kept(uint64_t kept);

// ---------------------------------------------------------------------------
// Drawing in world coordinates (clipped to the view port)
// ---------------------------------------------------------------------------

enum class LineKind { Line, Box, FilledBox };

void set_pixel(double x, double y, Colour colour);
void draw_line(double x1, double y1, double x2, double y2, Colour colour, LineKind kind = LineKind::Line,
               uint16_t pattern = 0xFFFF);
// Radius scaled by the x scale only. Angles in radians, counter-clockwise from
// +x with y up. Aspect < 1: vertical radius = aspect × horizontal; aspect > 1:
// horizontal = radius / aspect, vertical = radius. Negative radius: magnitude.
void draw_circle(double x, double y, double radius, Colour colour, std::optional<double> start = std::nullopt,
                 std::optional<double> end = std::nullopt, double aspect = 1.0);
// Many points, or many circles of one radius, in one call: the same pixels as
// set_pixel or draw_circle(x, y, radius, colour) on each in turn, with the
// world mapping worked out once. For the loops that plot every particle.
struct PlotPoint {
    double x, y;
    Colour colour;
};
void set_pixels(const PlotPoint* points, std::size_t count);
// With `drawn`, the circles also leave in it every pixel they set, once, with
// the colour it ends in (true when they could: not for circles above a few
// pixels): a picture that put_screen_pixels puts back, for a layer drawn again
// and again unchanged.
struct ScreenPixel {
    int x, y;
    Colour colour;
};
bool draw_circles(const PlotPoint* centres, std::size_t count, double radius,
                  std::vector<ScreenPixel>* drawn = nullptr);
void put_screen_pixels(const std::vector<ScreenPixel>& pixels);
// The kept copy with pixels put over it (those outside its rectangle are left
// out), kept beside it under a number of its own, which clear_screen_to_kept
// then takes; the copy's own number still puts back the copy alone. For a
// layer that every frame puts over the kept copy again: its pixels are then
// back with the clear, and put_kept_overlay(number) puts the layer as
// put_screen_pixels(pixels) would, leaving alone the pixels that came back
// with the clear and were not drawn on since. 0 when the screen does not keep
// that copy; a pixel outside the screen is refused and 0 returned. The
// overlaid copy goes when another copy is kept; put_kept_overlay then returns
// false and does nothing.
uint64_t keep_screen_rect_overlaid(uint64_t kept, const std::vector<ScreenPixel>& pixels);
bool put_kept_overlay(uint64_t overlaid);
// Points, solid lines and whole circles, mixed, in one call: the pixels of
// set_pixel(x, y, colour), draw_line(x, y, x2, y2, colour) or
// draw_circle(x, y, radius, colour) on each in turn, with the world mapping
// worked out once. A shape `joined` to the one before it belongs to its group:
// a group of one colour whose circles stay under half a pixel and whose
// points all fall on one pixel is set as that pixel alone (a small mark drawn
// from far away). A `Pixel` is a point already mapped (with
// screen_pixel_mapping()): (x, y) is its pixel, set when it lies in the view
// port; a group holding one is drawn shape by shape.
struct Shape {
    enum class Kind : uint8_t { Point, Line, Circle, Pixel };
    Kind kind = Kind::Point;
    bool joined = false;
    Colour colour = 0;
    double x = 0, y = 0;    // the point, the line's start or the circle's centre
    double x2 = 0, y2 = 0;  // the line's end
    double radius = 0;      // the circle's
};
void draw_shapes(const Shape* shapes, std::size_t count);

// ---------------------------------------------------------------------------
// Text: 8 × 16 cells, code page 437
// ---------------------------------------------------------------------------

void print_text_at(double x, double y, std::string_view text);
void locate_cursor(int row, int column);  // both from 1
void print_string(std::string_view text, bool new_line = true);

struct DrawnText {
    int x, y;
    std::string text;
};
// Texts on the screen as last presented, in drawing order (for the headless
// dump and tests).
std::vector<DrawnText> presented_texts();

// ---------------------------------------------------------------------------
// Keyboard and mouse
// ---------------------------------------------------------------------------

constexpr int kKeyQueueCapacity = 15;
// "" when empty; one byte for an ordinary key; "\0" + code for an extended key.
std::string read_key();
bool take_mouse_event();
double mouse_x();
double mouse_y();
bool mouse_button(int button);

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// Every step of writing a file returns false when it failed, after the error
// box has named the failure: a writer must then not take the file as written.
enum class FileMode { Output, Binary, Input };
int find_free_file_number();
void open_file(std::string_view name, FileMode mode, int number);
// Opens `name` for reading lines under `number` only when it is a regular
// file, checked on what was opened and without waiting on anything else (a
// pipe with no writer, a device). At most `byte_limit` bytes are read from it
// in all: past them the file reads as ended, and a line they cut short reads
// as empty. False, without a box, when there is no such file, the program may
// not read it, or it is no regular file.
bool open_regular_input(std::string_view name, int number, size_t byte_limit);
// Closing a number that is not open does nothing (true).
bool close_file(int number);
bool write_bytes(int number, std::string_view bytes);
// Makes the system write what it holds of the file to the disk (fsync).
bool flush_file_to_disk(int number);
// A line longer than `max_length` gives its first max_length + 1 bytes, so
// the caller can tell; the next read goes on where this one stopped.
std::string read_line(int number, size_t max_length = SIZE_MAX);
bool end_of_file(int number);
bool file_exists(std::string_view name);
// Atomically replaces `to` by `from`; raises the error box and returns false on failure.
bool rename_file(std::string_view from, std::string_view to);
void remove_file(std::string_view name);  // silent when missing
// Opens, under `number` for byte access, a new file to take the place of
// `target` once complete: created exclusively under a short name of its own
// in the folder of `target`, never an existing file, with the permission bits
// of `target` when that exists. A `target` that the plain open for writing
// would refuse (read-only, not the user's to write, a folder) is refused the
// same way. Returns the new file's name, or "" after the error box.
std::string open_replacement_file(std::string_view target, int number);
// Closes `number` if it is open and removes `name`, silently and without
// throwing: the clean-up of a half-made file on any way out, unwinding included.
void discard_file(int number, std::string_view name) noexcept;

// ---------------------------------------------------------------------------
// Strings (byte strings, 1-based positions)
// ---------------------------------------------------------------------------

std::string left_string(std::string_view s, long n);
std::string right_string(std::string_view s, long n);
std::string mid_string(std::string_view s, long start, long length = -1);
std::string replace_substring(std::string_view s, long start, std::string_view replacement);
long find_substring(std::string_view s, std::string_view what, long start = 1);
std::string trim_leading_spaces(std::string_view s);
std::string lower_case(std::string_view s);
std::string char_string(int code);
int char_code(std::string_view s);
int char_code_at(std::string_view s, long position);
std::string repeat_char(long count, char c);
std::string int16_bytes(int16_t v);
std::string int32_bytes(int32_t v);
double string_to_number(std::string_view s);
std::string date_string();
std::string time_string();
// Both texts from one reading of the clock: two calls could straddle a minute
// or a midnight and give a time that never was.
struct DateAndTime {
    std::string date, time;
};
DateAndTime date_and_time_strings();

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

std::string single_to_string(float v);
std::string double_to_string(double v);
std::string long_to_string(int32_t v);
std::string integer_to_string(int16_t v);

float random_number(float n = 1.0f);
// Advances the generator as `count` draws would, without working out their values.
void skip_random(uint64_t count);
void seed_random(double seed);
uint32_t random_state();
void set_random_state(uint32_t state);

double square_root(double v);
double sine(double v);
double cosine(double v);
double arc_tangent(double v);
double power(double x, double y);
float floor_single(float v);
double floor_double(double v);
float abs_single(float v);

// ---------------------------------------------------------------------------
// Program control
// ---------------------------------------------------------------------------

void beep();
[[noreturn]] void end_program();
// Throws ProgramEnd once the end of the program has been asked for (the window
// closed, the headless frame limit reached), as every other call here does by
// then: for a long computation that calls nothing else here for a while.
void check_end_request();

// ---------------------------------------------------------------------------
// Work shared across cores
// ---------------------------------------------------------------------------

// How many threads run_chunks is worth at most here: the processor's cores, at most 4.
int parallel_threads();
// Runs work(chunk) for every chunk from 0 to chunks - 1, on the calling thread
// and up to threads - 1 helper threads, in any order and at the same time;
// returns when all have run. Thread k (the caller is 0) runs chunks k,
// k + threads, ... unless another has taken them first, so a chunk that
// covers the same data on every call tends to stay with one cache. Calls
// from several threads take turns; `work` must not throw nor call this. The helpers start on first
// use and stay, spinning briefly after each call and then sleeping. With
// threads <= 1 every chunk runs here, in order.
void run_chunks(int threads, int chunks, const std::function<void(int)>& work);
