// The BMP writer: a captured screen as an uncompressed 24-bit Windows BMP file.
//
// A save is written to a new file beside its target and renamed over the
// target only once every step has succeeded: the write, the flush of the
// file's data to the disk (fsync) and the close. The flush comes before the
// rename so that after a crash the target's name holds the old image or the
// whole new one, never an empty or partial file. A step that fails shows its
// one error box, and the new file is removed.
#include <cstdint>
#include <string>
#include <vector>

#include "image_saving/image_saving.h"
#include "platform/platform.h"

namespace {

constexpr int kHeaderBytes = 54;      // file header (14) + information header (40)
constexpr int kInfoHeaderBytes = 40;

// Zero bytes after each row, so that every row fills whole 4-byte words.
int RowPadding(int width) {
    const int rowBytes = (3 * width) % 4;
    return rowBytes == 0 ? 0 : 4 - rowBytes;
}

std::string Header(int width, int height, uint32_t imageBytes) {
    std::string h;
    h.reserve(kHeaderBytes);
    h += "BM";
    h += int32_bytes(static_cast<int32_t>(kHeaderBytes + imageBytes));
    h += "VARN";  // our tag, in the two reserved words
    h += int32_bytes(kHeaderBytes);
    h += int32_bytes(kInfoHeaderBytes);
    h += int32_bytes(width);
    h += int32_bytes(height);  // positive: rows are stored bottom-up
    h += int16_bytes(1);       // planes
    h += int16_bytes(24);      // bits per pixel
    h += int32_bytes(0);       // no compression
    h += int32_bytes(static_cast<int32_t>(imageBytes));
    h += std::string(16, '\0');  // resolutions, colours used, important colours
    return h;
}

// The pixels of `image`, row by row from the top.
std::vector<Colour> ImagePixels(ImageHandle image) {
    const int width = image_width(image);
    const int height = image_height(image);
    std::vector<Colour> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    const ImageHandle previousSource = current_source_image();
    set_source_image(image);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(read_pixel(x, y));
    set_source_image(previousSource);
    return pixels;
}

// `fileName` + ".bmp", unless its last four characters already read ".bmp"
// in any letter case.
std::string BmpFileName(const std::string& fileName) {
    if (lower_case(right_string(fileName, 4)) == ".bmp") return fileName;
    return fileName + ".bmp";
}

// The file that is to replace the target, until it has: removed on every
// other way out of the save, a "No" in an error box, a closed window and an
// ending signal (all unwind as ProgramEnd) included.
struct PendingReplacement {
    int number = 0;  // 0 once closed
    std::string name;
    bool placed = false;
    ~PendingReplacement() {
        if (!placed && !name.empty()) discard_file(number, name);
    }
};

}  // namespace

std::string EncodeBmp(int width, int height, const uint32_t* pixels) {
    const int padding = RowPadding(width);
    const uint32_t imageBytes = static_cast<uint32_t>(height) * static_cast<uint32_t>(3 * width + padding);

    std::string file = Header(width, height, imageBytes);
    file.reserve(kHeaderBytes + imageBytes);
    for (int y = height - 1; y >= 0; --y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            file += static_cast<char>(row[x] & 0xFF);
            file += static_cast<char>((row[x] >> 8) & 0xFF);
            file += static_cast<char>((row[x] >> 16) & 0xFF);
        }
        file.append(static_cast<size_t>(padding), '\0');
    }
    return file;
}

bool SaveImage(ImageHandle image, const std::string& fileName) {
    if (image_pixel_size(image) == 0) {
        print_string("Text modes unsupported!");
        end_program();
    }
    const std::vector<Colour> pixels = ImagePixels(image);
    const std::string bytes = EncodeBmp(image_width(image), image_height(image), pixels.data());
    const std::string target = BmpFileName(fileName);
    // Built beside the target and renamed over it only once complete, so a
    // failed save never costs the image already stored under that name. Each
    // failing step has shown its box; the incomplete file must not replace anything.
    PendingReplacement replacement;
    replacement.number = find_free_file_number();
    replacement.name = open_replacement_file(target, replacement.number);
    if (replacement.name.empty()) return false;
    if (!write_bytes(replacement.number, bytes) || !flush_file_to_disk(replacement.number)) return false;
    const int number = replacement.number;
    replacement.number = 0;
    if (!close_file(number) || !rename_file(replacement.name, target)) return false;
    replacement.placed = true;
    return true;
}
