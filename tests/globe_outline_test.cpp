// The world outline file: reading it into the outline table (good, bad, long, missing and unreadable files), drawing its polylines, and the shipped file on the turning globe.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "globe/globe_run.h"
#include "tests/globe_test_support.h"

namespace {

namespace fs = std::filesystem;

struct Point {
    double x, y, z;
};

// Runs each test in a folder of its own, the current folder while it runs.
class OutlineFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder_ / "WorldOutlineData.dat", fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    static void WriteOutline(const std::string& text) {
        std::ofstream file("WorldOutlineData.dat", std::ios::binary | std::ios::trunc);
        file << text;
    }

    // Loads the file in a headless program, the table first filled with `fill`
    // in every point; returns the run's script (error boxes) and sets `texts`
    // to the texts presented and `beeps` to the beeps sounded.
    HeadlessScript Load(double fill = 0) {
        return AfterStartUp([&] {
            for (int n = 0; n <= kWorldPointsLast; ++n) {
                Sim.WorldX[n] = fill;
                Sim.WorldY[n] = fill;
                Sim.WorldZ[n] = fill;
            }
            LoadWorldOutline();
            texts = presented_texts();
            beeps = beeps_played();
        });
    }

    static Point At(int n) { return {Sim.WorldX[n], Sim.WorldY[n], Sim.WorldZ[n]}; }

    std::vector<DrawnText> texts;
    uint64_t beeps = 0;

private:
    const ScratchFolder folder_{"outline", true};
};

void ExpectPoint(int n, double x, double y, double z) {
    EXPECT_EQ(Sim.WorldX[n], x) << "point " << n;
    EXPECT_EQ(Sim.WorldY[n], y) << "point " << n;
    EXPECT_EQ(Sim.WorldZ[n], z) << "point " << n;
}

// The message's text cell: row 20, column 20.
constexpr int kMessageX = 19 * 8;
constexpr int kMessageY = 19 * 16;

TEST_F(OutlineFileTest, ReadsOnePointPerLineWithACommaAndClearsTheRest) {
    WriteOutline(
        "1000,2000,3000\n"
        "\n"
        "1000\n"                      // no comma: skipped, not counted
        "1000,3000\n"                 // one comma: x and z
        "1000,2000,3000,4000\r\n"     // a fourth field is ignored
        " -1.5e3 , 2.5 ,7\n"
        "0,0,6371\n"                  // a break
        "12x,3y4,-5D1\n"              // each field's number ends where it stops being one
        "abc,def,ghi\n"               // no numbers: zeros, still a point
        "5,6,7");                     // the last line needs no end
    const HeadlessScript script = Load(99);
    ExpectNoErrorBox(script);
    ExpectPoint(0, 99, 99, 99);  // index 0 is never used
    ExpectPoint(1, 1000, 2000, 3000);
    ExpectPoint(2, 1000, 0, 3000);
    ExpectPoint(3, 1000, 2000, 3000);
    ExpectPoint(4, -1500, 2.5, 7);
    ExpectPoint(5, 0, 0, 6371);
    ExpectPoint(6, 12, 3, -50);
    ExpectPoint(7, 0, 0, 0);
    ExpectPoint(8, 5, 6, 7);
    // Points 9 to 755 are cleared: nothing of an earlier file stays.
    for (int n = 9; n <= kWorldPointsLast; ++n) ExpectPoint(n, 0, 0, 0);
    EXPECT_EQ(Sim.LastGlobeRun.OutlinePoints, 8);
    EXPECT_EQ(beeps, 0u);
    // "Word Data File found" is printed but not presented.
    EXPECT_FALSE(HasText(texts, kMessageX, kMessageY, "Word Data File found"));
}

TEST_F(OutlineFileTest, AShorterFileLeavesNothingOfALongerOne) {
    std::string longer;
    for (int n = 1; n <= 700; ++n) longer += std::to_string(n) + ",1,2\n";
    WriteOutline(longer);
    Load();
    ExpectPoint(700, 700, 1, 2);
    WriteOutline("7,8,9\n10,11,12\n");
    AfterStartUp([] { LoadWorldOutline(); });
    ExpectPoint(1, 7, 8, 9);
    ExpectPoint(2, 10, 11, 12);
    ExpectPoint(3, 0, 0, 0);
    ExpectPoint(700, 0, 0, 0);
    EXPECT_EQ(Sim.LastGlobeRun.OutlinePoints, 2);
}

TEST_F(OutlineFileTest, PointsBeyondTheTableAreIgnoredWithoutErrorBoxes) {
    std::string text;
    for (int n = 1; n <= 760; ++n) text += std::to_string(n) + "," + std::to_string(-n) + ",5\n";
    WriteOutline(text);
    const HeadlessScript script = Load();
    ExpectNoErrorBox(script);
    ExpectPoint(kWorldPointsLast, 755, -755, 5);
    EXPECT_EQ(Sim.LastGlobeRun.OutlinePoints, kWorldPointsLast);
}

TEST_F(OutlineFileTest, ANumberTooLargeForTheFieldReadsZero) {
    // The number reader reports the overflow; the field reads 0, so no
    // infinity reaches the drawing.
    WriteOutline("1e999,2,3\n4,-1e400,6\n");
    Load();
    ExpectPoint(1, 0, 2, 3);
    ExpectPoint(2, 4, 0, 6);
    EXPECT_TRUE(std::isfinite(Sim.WorldX[1]) && std::isfinite(Sim.WorldY[2]));
}

// A missing file, a folder of that name and a file that may not be read all
// leave the table as it was, with the message presented and a beep.
void ExpectNotFound(const HeadlessScript& script, const std::vector<DrawnText>& texts, uint64_t beeps) {
    ExpectNoErrorBox(script);
    for (int n : {1, 2, 400, kWorldPointsLast}) ExpectPoint(n, 42, 42, 42);
    EXPECT_EQ(Sim.LastGlobeRun.OutlinePoints, 0);
    EXPECT_TRUE(HasText(texts, kMessageX, kMessageY, "Word Data File NOT found"));
    EXPECT_EQ(beeps, 1u);
}

TEST_F(OutlineFileTest, AMissingFileLeavesThePointsHeld) {
    const HeadlessScript script = Load(42);
    ExpectNotFound(script, texts, beeps);
}

// Only a regular file is read: anything else of that name would never end
// (a device), hold the program (a pipe with no writer) or is no file at all.
TEST_F(OutlineFileTest, AnythingButARegularFileCountsAsMissing) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a folder", [] { fs::create_directory("WorldOutlineData.dat"); }},
        {"a link to /dev/zero", [] { fs::create_symlink("/dev/zero", "WorldOutlineData.dat"); }},
        {"a pipe", [] { ASSERT_EQ(::mkfifo("WorldOutlineData.dat", 0644), 0); }},
        {"a dangling link", [] { fs::create_symlink("nowhere.dat", "WorldOutlineData.dat"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const HeadlessScript script = Load(42);
        ExpectNotFound(script, texts, beeps);
        fs::remove("WorldOutlineData.dat");
    }
}

// Reading ends at a line over 4096 bytes or after 1 MiB, with the points read
// so far: a huge file costs neither the memory nor the time to read it whole.
TEST_F(OutlineFileTest, ReadingEndsAtAnOverLongLineOrAfterAMebibyte) {
    const std::string padded4096 = "4,5,6" + std::string(4091, ' ');
    struct Case {
        const char* what;
        std::string text;
        int points;
    };
    const Case cases[] = {
        {"a line of 4096 bytes is read", "1,2,3\n" + padded4096 + "\n7,8,9\n", 3},
        {"a line of 4097 bytes ends the reading", "1,2,3\n" + padded4096 + " \n7,8,9\n", 1},
        {"an over-long last line without its end", "1,2,3\n" + std::string(5000, '7'), 1},
        {"a point within the first mebibyte", std::string((1 << 20) - 6, '\n') + "1,2,3\n", 1},
        {"a point beyond it", std::string((1 << 20) - 5, '\n') + "1,2,3\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteOutline(c.text);
        const HeadlessScript script = Load(42);
        ExpectNoErrorBox(script);
        EXPECT_EQ(Sim.LastGlobeRun.OutlinePoints, c.points);
        if (c.points >= 1) ExpectPoint(1, 1, 2, 3);
        if (c.points == 3) ExpectPoint(2, 4, 5, 6);
        ExpectPoint(c.points + 1, 0, 0, 0);  // the rest of the table emptied
        EXPECT_EQ(beeps, 0u);
    }
    // A sparse file of 3 GB, all zero bytes: one line without end.
    WriteOutline("");
    fs::resize_file("WorldOutlineData.dat", 3ull << 30);
    const HeadlessScript script = Load(42);
    ExpectNoErrorBox(script);
    EXPECT_EQ(Sim.LastGlobeRun.OutlinePoints, 0);
    ExpectPoint(1, 0, 0, 0);
}

// Switches to an ordinary user while it lives when the tests run as root, who
// could read the file whatever its permissions.
class OrdinaryUser {
public:
    OrdinaryUser() : root_(::geteuid() == 0) {
        if (root_) {
            EXPECT_EQ(::seteuid(65534), 0);
        }
    }
    ~OrdinaryUser() {
        if (root_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }

private:
    bool root_;
};

TEST_F(OutlineFileTest, AFileThatMayNotBeReadCountsAsMissing) {
    WriteOutline("1,2,3\n");
    fs::permissions("WorldOutlineData.dat", fs::perms::none);
    // The folder must stay searchable for the ordinary user.
    fs::permissions(fs::current_path(), fs::perms::all);
    HeadlessScript script;
    {
        const OrdinaryUser user;
        script = Load(42);
    }
    ExpectNotFound(script, texts, beeps);
}

TEST_F(OutlineFileTest, SegmentsJoinNeighboursExceptAtBreaksAndStartOnTheViewersSide) {
    // A, B, a break, C, D, E: the segments A-B and C-D are drawn; B-break and
    // break-C are not; D-E is not either, as D lies behind in the Front view.
    WriteOutline(
        "-5000,-1000,1000\n"
        "-5000,1000,2000\n"
        "0,0,6371\n"
        "-5000,-2000,-1000\n"
        "3000,-3000,-2000\n"
        "-5000,3000,-3000\n");
    std::vector<Colour> drawn, expected;
    AfterStartUp([&] {
        LoadWorldOutline();
        SetGlobeEntryWindow();
        set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
        clear_screen();
        GlobeRun run;
        DrawWorldOutline(run);
        drawn = ScreenPixels();
        clear_screen();
        const Colour white = rgb_colour(255, 255, 255);
        draw_line(1000, 1000, -1000, 2000, white);   // A-B, by the Front view (−y, z)
        draw_line(2000, -1000, 3000, -2000, white);  // C-D
        expected = ScreenPixels();
    });
    EXPECT_TRUE(drawn == expected);
}

TEST_F(OutlineFileTest, TheOutlineTurnsWithTheEarthFromTheFrameAfterTheContact) {
    // A point on the equator turns once per frame after the contact frame,
    // which draws the outline before the contact; with the Earth's rotation
    // off it stays.
    WriteOutline("6371,0,0\n6000,100,200\n");
    const double theta = 6.283185308 / 86400;
    for (const bool rotating : {true, false}) {
        RunGlobe(kSaginaw1, kSaginaw1ContactFrame + 3, [rotating] { Sim.EarthRotation = rotating ? "Yes" : "No"; });
        if (rotating) {
            EXPECT_NEAR(Sim.WorldX[1], 6371 * std::cos(3 * theta), 1e-9);
            EXPECT_NEAR(Sim.WorldY[1], 6371 * std::sin(3 * theta), 1e-9);
        } else {
            ExpectPoint(1, 6371, 0, 0);
        }
        EXPECT_EQ(Sim.WorldZ[2], 200);
    }
}

// The shipped file on the turning globe of "Saginaw 1".
TEST_F(OutlineFileTest, TheShippedFileHoldsItsPointsAndTurnsSaginawBayWithTheEarth) {
    fs::copy_file(QUELLAR_SOURCE_DIR "/data/WorldOutlineData.dat", "WorldOutlineData.dat");
    // Point 704 of the shipped file is on the shore of Saginaw Bay, about 37 km
    // from where the "Saginaw 1" bodies first touch the Earth.
    const Point bay{-4596, -267, 4404};
    constexpr int kFramesAfterContact = 1000;
    const GlobeOutcome run = RunGlobe(kSaginaw1, kSaginaw1ContactFrame + kFramesAfterContact);
    ExpectNoErrorBox(run.script);
    EXPECT_EQ(Sim.LastGlobeRun.OutlinePoints, 750);
    EXPECT_EQ(Sim.LastGlobeRun.FirstContactFrame, kSaginaw1ContactFrame);
    // Turned once per frame after the contact frame: by 1000 steps of 2π/86400.
    const double angle = kFramesAfterContact * (6.283185308 / 86400);
    EXPECT_NEAR(Sim.WorldX[704], bay.x * std::cos(angle) - bay.y * std::sin(angle), 1e-6);
    EXPECT_NEAR(Sim.WorldY[704], bay.x * std::sin(angle) + bay.y * std::cos(angle), 1e-6);
    EXPECT_EQ(Sim.WorldZ[704], bay.z);
    // Points beyond the file are breaks.
    EXPECT_EQ(Sim.WorldX[751], 0);
    EXPECT_EQ(Sim.WorldY[751], 0);
}

}  // namespace
