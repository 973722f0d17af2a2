// The BMP writer: file bytes, names, overwriting, and failures that leave no file and no lost image.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "image_saving/image_saving.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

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

fs::perms PermissionsOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

// While it lives, writes past `bytes` bytes fail part way, as on a full disk.
struct FileSizeLimit {
    struct rlimit saved {};
    void (*previousHandler)(int) = SIG_DFL;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
};

// While it lives, this thread meets file permissions as the unprivileged
// user "nobody" would, when the tests run as root (as in CI), who may write
// any file; an ordinary user meets them as they are. Only the file-system
// identity changes, and only for this thread, so the switch back is sure.
struct OrdinaryUserFiles {
    static constexpr uid_t kNobody = 65534;
    bool switched = geteuid() == 0;
    uid_t previousUser = 0;
    gid_t previousGroup = 0;
    OrdinaryUserFiles() {
        if (!switched) return;
        previousGroup = static_cast<gid_t>(setfsgid(kNobody));
        previousUser = static_cast<uid_t>(setfsuid(kNobody));
        // An id that is not valid changes nothing and reports the one in force.
        EXPECT_EQ(static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))), kNobody);
    }
    ~OrdinaryUserFiles() {
        if (!switched) return;
        setfsuid(previousUser);
        setfsgid(previousGroup);
    }
};

class SaveImageTest : public ::testing::Test {
protected:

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
    const ScratchFolder scratch_{"save", true};
    const fs::path& dir_ = scratch_.path();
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
    bool ok = true;
    Run([&] {
        const FileSizeLimit fullDisk(100);
        ok = SaveImage(ImageWith(20, 20, {}), "keep");
    });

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

// How the user meets the error box of a failing save.
enum class BoxAnswer { Yes, No, CloseWindow };

// Ctrl+P at step 48, as the user saves a screen, against what lay in the
// folder before: the file written or refused, its boxes, the success text
// and the beep, and nothing else left on disk on any way out.
TEST_F(SaveImageTest, CtrlPSaveCases) {
    const std::string folder = "D:/Halvoria/";
    const std::string target = folder + " 48.bmp";
    const Bytes older = Concat({SmallHeader(1, 1, 4), {1, 2, 3, 0}});
    struct Existing {
        std::string name;
        Bytes bytes;
        fs::perms mode;
    };
    struct Case {
        const char* what;
        std::string stem = "D:/Halvoria/";  // the step count follows
        std::vector<Existing> before = {};
        bool makeFolder = true;
        bool ordinaryUser = false;
        rlim_t fileSizeLimit = 0;  // 0: no limit
        BoxAnswer answer = BoxAnswer::Yes;
        bool saved = true;
        int box = 0;  // the number of the one error box, 0 for none
        std::string boxText = "";
    };
    const std::string longStem = folder + std::string(243, 'n');  // + " 48.bmp": a 250-byte name part
    const Case cases[] = {
        {.what = "read-only existing target",
         .before = {{target, older, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read}},
         .ordinaryUser = true,
         .saved = false,
         .box = 70,
         .boxText = "Permission denied"},
        {.what = "existing target, its permissions kept",
         .before = {{target, older, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}}},
        {.what = "250-byte name part", .stem = longStem},
        {.what = "a file of the user's named like the old temporary file",
         .before = {{target + ".partial", {'m', 'i', 'n', 'e'}, fs::perms::owner_read | fs::perms::owner_write}}},
        {.what = "No in the disk-full box",
         .before = {{target, older, fs::perms::owner_read | fs::perms::owner_write}},
         .fileSizeLimit = 1000,
         .answer = BoxAnswer::No,
         .saved = false,
         .box = 61,
         .boxText = "Disk full"},
        {.what = "window closed while the disk-full box is up",
         .fileSizeLimit = 1000,
         .answer = BoxAnswer::CloseWindow,
         .saved = false,
         .box = 61,
         .boxText = "Disk full"},
        {.what = "missing folder", .makeFolder = false, .saved = false, .box = 76, .boxText = "Path not found"},
    };
    const mode_t umaskBits = umask(0);
    umask(umaskBits);
    // The folders open to anyone, so that an ordinary user is refused by the file alone.
    fs::permissions(dir_, fs::perms::all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.makeFolder) {
            fs::create_directories(folder);
            fs::permissions("D:", fs::perms::all);
            fs::permissions(folder, fs::perms::all);
        }
        for (const Existing& e : c.before) {
            WriteFile(e.name, e.bytes);
            fs::permissions(e.name, e.mode);
        }
        const std::map<std::string, std::string> contentsBefore = ContentsUnder(dir_);
        HeadlessScript script;
        script.answer = [&](const std::string&, const std::string&) {
            if (c.answer == BoxAnswer::CloseWindow) request_end();
            return c.answer == BoxAnswer::Yes;
        };
        script = WithScene(
            kOvertaking,
            [&] {
                Sim.SaveFileName = c.stem;
                Sim.SaveCount = 0;
                Sim.StepCount = 48;
                clear_screen();
                std::optional<FileSizeLimit> fullDisk;
                if (c.fileSizeLimit > 0) fullDisk.emplace(c.fileSizeLimit);
                std::optional<OrdinaryUserFiles> user;
                if (c.ordinaryUser) user.emplace();
                Sim.KeyPress = "\x10";  // Ctrl+P
                DispatchKey();
            },
            std::move(script));
        const std::string written = c.stem + " 48.bmp";
        EXPECT_EQ(TextAt(1600, 982), c.saved ? " SAVING SCREEN  " : "<none>");
        EXPECT_EQ(beeps_played(), c.saved ? 1u : 0u);  // counted from the run's start
        if (c.box == 0) {
            ExpectNoErrorBox(script);
        } else {
            EXPECT_EQ(script.error_boxes.size(), 1u);
            const std::string box = script.error_boxes.empty() ? "" : script.error_boxes[0];
            EXPECT_EQ(box.rfind("Unhandled Error #" + std::to_string(c.box) + "|", 0), 0u) << box;
            EXPECT_NE(box.find("\n" + c.boxText + "\n"), std::string::npos) << box;
        }
        // Files that were there keep their bytes, unless replaced, and their permissions in any case.
        std::map<std::string, std::string> contentsAfter = ContentsUnder(dir_);
        std::map<std::string, std::string> expected = contentsBefore;
        for (const Existing& e : c.before) EXPECT_EQ(PermissionsOf(e.name), e.mode) << e.name;
        if (c.saved) {
            EXPECT_EQ(contentsAfter[written].size(), 5256318u);
            if (expected.count(written) == 0) {
                EXPECT_EQ(PermissionsOf(written), static_cast<fs::perms>(0666 & ~umaskBits));  // as a plain open makes it
            }
            contentsAfter.erase(written);
            expected.erase(written);
        }
        EXPECT_EQ(contentsAfter, expected);
        fs::remove_all("D:");
    }
}

}  // namespace
