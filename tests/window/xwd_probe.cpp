// Reads a window screenshot taken with xwd (32-bit TrueColor) for the window test: where the Earth lies, and a hash of a rectangle.
//
//   xwd_probe FILE earth            -> "WIDTH HEIGHT X Y W H LEFT RIGHT": the picture's size, the box
//                                      around the Earth's blue pixels, and the fully black columns at
//                                      the left and right edges
//   xwd_probe FILE hash X Y W H     -> a hash of the rectangle's colours
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row-major
};

uint32_t big_endian_word(const std::vector<unsigned char>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The colour component under `mask`, scaled to 0..255.
uint32_t component(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t top = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / top;
}

bool read_xwd(const char* path, Picture& picture) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.size() < 100) return false;
    auto field = [&bytes](int index) { return big_endian_word(bytes, size_t(index) * 4); };
    const uint32_t header_size = field(0), format = field(2), width = field(4), height = field(5);
    const uint32_t lsb_first = field(7) == 0, bits_per_pixel = field(11), bytes_per_line = field(12);
    const uint32_t red_mask = field(14), green_mask = field(15), blue_mask = field(16), colours = field(19);
    if (field(1) != 7 || format != 2 || bits_per_pixel != 32) return false;  // ZPixmap, 32 bits a pixel
    const size_t data = size_t(header_size) + size_t(colours) * 12;
    if (bytes.size() < data + size_t(bytes_per_line) * height) return false;
    picture.width = int(width);
    picture.height = int(height);
    picture.rgb.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &bytes[data + size_t(y) * bytes_per_line + size_t(x) * 4];
            const uint32_t pixel = lsb_first ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                                   uint32_t(p[3]) << 24
                                             : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 |
                                                   uint32_t(p[0]) << 24;
            picture.rgb[size_t(y) * width + x] = component(pixel, red_mask) << 16 |
                                                 component(pixel, green_mask) << 8 | component(pixel, blue_mask);
        }
    }
    return true;
}

// The Earth is shaded from light to deep blue; nothing else on a skip scene's
// screen is that blue.
bool earth_blue(uint32_t rgb) {
    const int r = int(rgb >> 16), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return b >= 96 && b > r + 48 && b > g + 48;
}

bool column_black(const Picture& picture, int x) {
    for (int y = 0; y < picture.height; ++y)
        if (picture.rgb[size_t(y) * picture.width + x] != 0) return false;
    return true;
}

void print_earth(const Picture& picture) {
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!earth_blue(picture.rgb[size_t(y) * picture.width + x])) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    int black_left = 0, black_right = 0;
    while (black_left < picture.width && column_black(picture, black_left)) ++black_left;
    while (black_right < picture.width && column_black(picture, picture.width - 1 - black_right)) ++black_right;
    std::printf("%d %d %d %d %d %d %d %d\n", picture.width, picture.height, left, top, right - left + 1,
                bottom - top + 1, black_left, black_right);
}

void print_hash(const Picture& picture, int x0, int y0, int w, int h) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (int y = y0; y < y0 + h && y < picture.height; ++y) {
        for (int x = x0; x < x0 + w && x < picture.width; ++x) {
            hash ^= picture.rgb[size_t(y) * picture.width + x];
            hash *= 1099511628211ull;
        }
    }
    std::printf("%016llx\n", static_cast<unsigned long long>(hash));
}

}  // namespace

int main(int argc, char** argv) {
    Picture picture;
    if (argc < 3 || !read_xwd(argv[1], picture)) {
        std::fprintf(stderr, "usage: xwd_probe FILE earth | xwd_probe FILE hash X Y W H (32-bit xwd dumps)\n");
        return 2;
    }
    const std::string what = argv[2];
    if (what == "earth") {
        print_earth(picture);
        return 0;
    }
    if (what == "hash" && argc == 7) {
        print_hash(picture, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
        return 0;
    }
    std::fprintf(stderr, "xwd_probe: unknown request\n");
    return 2;
}
