// The BMP writer: file bytes, names, overwriting, and failures that leave no file and no lost image.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "image_saving/image_saving.h"
#include "platform/backends.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The 54-byte header for a small image; every field spelled out in bytes.
Bytes SmallHeader(uint8_t width, uint8_t height, uint8_t imageBytes) {
    const uint8_t fileBytes = static_cast<uint8_t>(54 + imageBytes);
    return {'B',  'M', fileBytes, 0, 0, 0, 'V',        'A', 'R', 'N', 54, 0, 0, 0, 40, 0, 0, 0,
            width, 0,  0,         0, height, 0, 0, 0, 1,  0,   24,  0,   0, 0, 0, 0, imageBytes, 0, 0, 0,
            0,     0,  0,         0, 0,      0, 0, 0, 0,  0,   0,   0,   0, 0, 0, 0};
}

// Every regular file under `dir`, as relative paths.
std::set<std::string> FilesUnder(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), dir).string());
    }
    return names;
}

class SaveImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quellar-save-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    // Runs `body` on the headless platform, in the temporary working folder.
    void Run(const std::function<void()>& body) { run_headless(script_, body); }

    // A new image of the given size, made the screen, with the listed pixels set.
    struct Pixel {
        int x, y;
        Colour colour;
    };
    static ImageHandle ImageWith(int width, int height, const std::vector<Pixel>& pixels) {
        const ImageHandle image = new_image(width, height);
        set_screen(image);
        clear_window_coordinates();
        for (const Pixel& p : pixels) set_pixel(p.x, p.y, p.colour);
        return image;
    }

    HeadlessScript script_;
    fs::path dir_;
    fs::path previous_;
};

const Colour kA = 0xFF102030;  // red 0x10, green 0x20, blue 0x30
const Colour kB = 0xFF405060;
const Colour kC = 0xFF708090;
const Colour kD = 0xFFA0B0C0;

TEST_F(SaveImageTest, StandardCaptureHasTheFixedHeaderAndSize) {
    Run([&] {
        fs::create_directories("D:/Halvoria");
        ImageWith(1777, 1000, {{5, 5, rgb_colour(255, 0, 0)}, {1772, 995, rgb_colour(0, 0, 255)}});
        display_frame();
        display_frame();
        const ImageHandle capture = capture_desktop(5, 5, 1772, 995);
        EXPECT_TRUE(SaveImage(capture, "D:/Halvoria/Comets 1234"));
        free_image(capture);
    });
    const Bytes file = ReadFile("D:/Halvoria/Comets 1234.bmp");
    ASSERT_EQ(file.size(), 5256318u);
    const Bytes header = {'B', 'M', 0x7E, 0x34, 0x50, 0x00, 'V',  'A',  'R',  'N',  54,   0, 0, 0,
                          40,  0,   0,    0,    0xE8, 0x06, 0x00, 0x00, 0xDF, 0x03, 0x00, 0x00, 1, 0,
                          24,  0,   0,    0,    0,    0,    0x48, 0x34, 0x50, 0x00, 0,    0, 0, 0,
                          0,   0,   0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), header);
    // Rows of 5,304 bytes, no padding, bottom row first: the screen's (5, 5)
    // is the first pixel of the last row, (1772, 995) the last of the first.
    const size_t lastRow = 54 + 990u * 5304u;
    EXPECT_EQ(Bytes(file.begin() + lastRow, file.begin() + lastRow + 3), (Bytes{0x00, 0x00, 0xFF}));
    EXPECT_EQ(Bytes(file.begin() + 54 + 5301, file.begin() + 54 + 5304), (Bytes{0xFF, 0x00, 0x00}));
    EXPECT_EQ(FilesUnder(dir_), (std::set<std::string>{"D:/Halvoria/Comets 1234.bmp"}));
}

TEST_F(SaveImageTest, SmallImagesArePaddedBottomUpAndBlueGreenRed) {
    struct Case {
        int width, height;
        std::vector<Pixel> pixels;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {1, 1, {{0, 0, kA}}, Concat({SmallHeader(1, 1, 4), {0x30, 0x20, 0x10, 0}})},
        {2, 2, {{0, 0, kA}, {1, 0, kB}, {0, 1, kC}, {1, 1, kD}},
         Concat({SmallHeader(2, 2, 16),
                 {0x90, 0x80, 0x70, 0xC0, 0xB0, 0xA0, 0, 0, 0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0}})},
        {3, 1, {{0, 0, kA}, {1, 0, kB}, {2, 0, kC}},
         Concat({SmallHeader(3, 1, 12), {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0}})},
        {4, 1, {{3, 0, kD}}, Concat({SmallHeader(4, 1, 12), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xB0, 0xA0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Run([&] {
            const ImageHandle image = ImageWith(c.width, c.height, c.pixels);
            const ImageHandle other = new_image(2, 2);
            set_source_image(other);
            EXPECT_TRUE(SaveImage(image, "small"));
            // The writer borrows the source image and hands it back; the
            // image itself stays the caller's.
            EXPECT_EQ(current_source_image(), other);
            EXPECT_EQ(image_width(image), c.width);
        });
        EXPECT_EQ(ReadFile("small.bmp"), c.expected);
        // The same bytes straight from the pixels, as the headless tool encodes a frame.
        std::vector<uint32_t> pixels(static_cast<size_t>(c.width * c.height), 0xFF000000u);
        for (const Pixel& p : c.pixels) pixels[static_cast<size_t>(p.y * c.width + p.x)] = p.colour;
        const std::string encoded = EncodeBmp(c.width, c.height, pixels.data());
        EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), c.expected);
    }
}

TEST_F(SaveImageTest, BmpEndingIsAddedUnlessPresentInAnyCase) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"shot", "shot.bmp"},          {"shot.bmp", "shot.bmp"}, {"shot.Bmp", "shot.Bmp"},
        {"shot.BMP", "shot.BMP"},      {"shot.bm", "shot.bm.bmp"}, {"abc", "abc.bmp"},
        {"bmp", "bmp.bmp"},            {"D:/Halvoria/Comets 1234", "D:/Halvoria/Comets 1234.bmp"},
    };
    for (const auto& [given, written] : cases) {
        SCOPED_TRACE(given);
        fs::create_directories("D:/Halvoria");
        Run([&] { EXPECT_TRUE(SaveImage(ImageWith(1, 1, {}), given)); });
        EXPECT_EQ(FilesUnder(dir_), (std::set<std::string>{written}));
        fs::remove(written);
    }
}

TEST_F(SaveImageTest, SavingTwiceUnderOneNameKeepsOnlyTheSecondImage) {
    Run([&] {
        EXPECT_TRUE(SaveImage(ImageWith(1, 1, {{0, 0, kA}}), "same"));
        EXPECT_TRUE(SaveImage(ImageWith(2, 1, {{0, 0, kB}}), "same.bmp"));
    });
    const Bytes file = ReadFile("same.bmp");
    ASSERT_EQ(file.size(), 62u);
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 57), (Bytes{0x60, 0x50, 0x40}));
    EXPECT_EQ(FilesUnder(dir_), (std::set<std::string>{"same.bmp"}));
    EXPECT_TRUE(script_.error_boxes.empty());
}

TEST_F(SaveImageTest, MissingFolderFailsWithOneBoxAndNoFile) {
    bool saved = true;
    Run([&] { saved = SaveImage(ImageWith(4, 4, {}), "D:/Halvoria/Comets 1"); });
    EXPECT_FALSE(saved);
    ASSERT_EQ(script_.error_boxes.size(), 1u);
    EXPECT_NE(script_.error_boxes[0].find("Unhandled Error #76"), std::string::npos) << script_.error_boxes[0];
    EXPECT_NE(script_.error_boxes[0].find("Path not found"), std::string::npos) << script_.error_boxes[0];
    EXPECT_TRUE(FilesUnder(dir_).empty());
}

TEST_F(SaveImageTest, FailedWriteLeavesTheOlderImageIntact) {
    const Bytes older = Concat({SmallHeader(1, 1, 4), {1, 2, 3, 0}});
    WriteFile("keep.bmp", older);
    // A file-size limit makes the write fail part way, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = true;
    Run([&] { ok = SaveImage(ImageWith(20, 20, {}), "keep"); });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    ASSERT_EQ(script_.error_boxes.size(), 1u);
    EXPECT_NE(script_.error_boxes[0].find("Disk full"), std::string::npos) << script_.error_boxes[0];
    EXPECT_EQ(ReadFile("keep.bmp"), older);
    EXPECT_EQ(FilesUnder(dir_), (std::set<std::string>{"keep.bmp"}));
}

TEST_F(SaveImageTest, NameTakenByAFolderFailsWithOneBoxAndLeavesNothingBehind) {
    fs::create_directories("taken.bmp/inside");
    bool ok = true;
    Run([&] { ok = SaveImage(ImageWith(1, 1, {}), "taken"); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(script_.error_boxes.size(), 1u);
    EXPECT_TRUE(FilesUnder(dir_).empty());
    EXPECT_TRUE(fs::is_directory("taken.bmp/inside"));
}

}  // namespace
