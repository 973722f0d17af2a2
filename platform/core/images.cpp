// The image table: creating, switching and freeing images, the source image, pixels and colours.
#include <cmath>
#include <memory>
#include <unordered_map>

#include "platform/core/core_state.h"
#include "platform/core/raster.h"

namespace platform_core {
namespace {

// Images larger than this per side are refused: the pixel count then stays far
// below what an int index can hold.
constexpr int kMaxImageSide = 16384;
// The window's size before the program sets its own screen.
constexpr int kStartWidth = 640;
constexpr int kStartHeight = 400;

struct ImageTable {
    std::unordered_map<ImageHandle, std::unique_ptr<Image>> images;
    ImageHandle next_handle = 1;
    ImageHandle screen = 0;
    Image* screen_image = nullptr;
    ImageHandle source = 0;  // 0: whichever image is the screen
    uint64_t next_id = 1;
};

ImageTable& table() {
    static ImageTable t;
    return t;
}

ImageHandle add_image(int width, int height) {
    auto image = std::make_unique<Image>();
    image->width = width;
    image->height = height;
    image->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    image->view = PixelRect{0, 0, width - 1, height - 1};
    image->row_stamp.assign(static_cast<size_t>(height), 0);
    image->notes.cleared_to.assign(static_cast<size_t>(height), 0);
    image->notes.written.assign(static_cast<size_t>(height), ~uint64_t{0});
    while (((width - 1) >> image->chunk_shift) > 63) ++image->chunk_shift;
    ImageTable& t = table();
    image->id = t.next_id++;
    ImageHandle handle = t.next_handle++;
    t.images.emplace(handle, std::move(image));
    return handle;
}

// The image behind a handle, its pixels perhaps still waiting: for calls
// that ask its size or take or drop it whole.
Image* image_entry(ImageHandle handle) {
    auto& images = table().images;
    auto it = images.find(handle);
    return it == images.end() ? nullptr : it->second.get();
}

Image* image_or_refuse(ImageHandle handle) {
    Image* image = image_entry(handle);
    if (!image) refuse_illegal_call();
    return image;
}

Colour pixel_of(const Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    return image.pixels[static_cast<size_t>(y) * image.width + x];
}

int clamp_component(double v) {
    if (std::isnan(v)) return 0;
    v = std::nearbyint(v);
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<int>(v);
}

}  // namespace

Image* find_image(ImageHandle handle) {
    Image* image = image_entry(handle);
    if (image) settle_pixels(*image);
    return image;
}

Image& screen_settings() {
    // Before the first platform_reset there is still the window's start screen.
    if (!table().screen_image) [[unlikely]]
        reset_images();
    return *table().screen_image;
}

Image& screen() {
    Image& image = screen_settings();
    settle_pixels(image);
    return image;
}

ImageHandle screen_handle() { return table().screen; }

void reset_images() {
    ImageTable& t = table();
    g_pixels_away = nullptr;  // its image goes with the table
    t = ImageTable{};
    t.screen = add_image(kStartWidth, kStartHeight);
    t.screen_image = image_entry(t.screen);
    text_log_clear();
}

void refuse_illegal_call(std::source_location where) {
    raise_runtime_error(kIllegalFunctionCall, error_text(kIllegalFunctionCall), where);
}

}  // namespace platform_core

using namespace platform_core;

ImageHandle new_image(int width, int height) {
    check_end();
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        refuse_illegal_call();
        return 0;
    }
    return add_image(width, height);
}

void set_screen(ImageHandle image) {
    check_end();
    Image* target = image_or_refuse(image);
    if (!target) return;
    ImageTable& t = table();
    t.screen = image;
    t.screen_image = target;
    text_log_clear();
    if (hooks().window_request) {
        hooks().window_request(WindowRequest{WindowRequest::Resize, target->width, target->height, {}});
    }
}

ImageHandle screen_image() { return table().screen; }

void free_image(ImageHandle image) {
    check_end();
    const Image* found = image_or_refuse(image);
    if (!found) return;
    if (image == screen_handle() || image == current_source_image()) {
        refuse_illegal_call();
        return;
    }
    if (found == g_pixels_away) g_pixels_away = nullptr;  // nothing will read them now
    table().images.erase(image);
}

void set_source_image(ImageHandle image) {
    check_end();
    if (!image_or_refuse(image)) return;
    // The screen is stored as "the screen", so that the source follows a later set_screen.
    table().source = image == screen_handle() ? 0 : image;
}

ImageHandle current_source_image() {
    const ImageTable& t = table();
    return t.source == 0 ? t.screen : t.source;
}

int image_width(ImageHandle image) {
    const Image* found = image_or_refuse(image);
    return found ? found->width : 0;
}

int image_height(ImageHandle image) {
    const Image* found = image_or_refuse(image);
    return found ? found->height : 0;
}

int image_pixel_size(ImageHandle image) { return image_or_refuse(image) ? 4 : 0; }

Colour read_pixel(int x, int y) {
    const Image* source = find_image(current_source_image());
    return source ? pixel_of(*source, x, y) : 0;
}

Colour screen_pixel(int x, int y) { return pixel_of(screen(), x, y); }

int red_of(Colour c) { return static_cast<int>((c >> 16) & 255u); }
int green_of(Colour c) { return static_cast<int>((c >> 8) & 255u); }
int blue_of(Colour c) { return static_cast<int>(c & 255u); }

Colour rgb_colour(double r, double g, double b) {
    return 0xFF000000u + static_cast<Colour>(clamp_component(r)) * 65536u +
           static_cast<Colour>(clamp_component(g)) * 256u + static_cast<Colour>(clamp_component(b));
}

void set_colour(Colour foreground) { screen_settings().foreground = foreground; }

void set_colour(Colour foreground, Colour background) {
    screen_settings().foreground = foreground;
    screen_settings().background = background;
}

Colour foreground_colour() { return screen_settings().foreground; }
Colour background_colour() { return screen_settings().background; }
