// Byte strings with 1-based positions, number parsing, date and time texts, and numbered files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the string tests: each test starts from a reset platform whose headless hooks record
// every error box text in script.error_boxes, where the tests read them directly or through
// box_numbers.
class PlatformStrings : public ::testing::Test {
protected:
    // Resetting before each test means no file number or box from an earlier test carries over;
    // PlatformResetClosesEveryFile shows the reset closes open numbers.
    void SetUp() override { platform_reset(headless_hooks(script)); }

    // The numbers of the boxes shown so far, in order.
    std::vector<int> box_numbers() const {
        std::vector<int> numbers;
        for (const std::string& box : script.error_boxes) {
            // Each box text is taken to begin with "Unhandled Error #"; substr skips that prefix
            // and stoi reads the leading digits, stopping at the first non-digit, so "Unhandled
            // Error #55" followed by more text gives 55.
            numbers.push_back(std::stoi(box.substr(std::string("Unhandled Error #").size())));
        }
        return numbers;
    }

    HeadlessScript script;
};

// Files are made in a fresh folder of their own, removed afterwards.
class PlatformFiles : public PlatformStrings {
protected:
    // Runs before the members are destroyed, so any number a test left open is closed before
    // ScratchFolder removes the folder.
    void TearDown() override {
        platform_reset(headless_hooks(script));  // closes whatever a test left open
    }

    // Names with slashes, such as "nowhere/x", become paths below the scratch folder, which lets
    // tests aim at folders that do not exist.
    std::string path(const std::string& name) const { return (folder / name).string(); }

    // The file is read in binary so that CR, LF and NUL bytes compare exactly against what was
    // written.
    static std::string contents(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    static void put(const std::string& name, const std::string& bytes) {
        // The temporary stream flushes and closes at the end of the statement, so the file is
        // complete before the platform opens it.
        std::ofstream(name, std::ios::binary) << bytes;
    }

    // scratch must be declared before folder: folder is a reference bound to scratch.path() during
    // member initialisation, and the other order would bind it to an object not yet built.
    const ScratchFolder scratch{"files"};
    const fs::path& folder = scratch.path();
};

TEST_F(PlatformStrings, PositionsCountFromOneAndLengthsBeyondTheEndTakeTheRest) {
    EXPECT_EQ(left_string("Saginaw 1", 4), "Sagi");
    EXPECT_EQ(left_string("abc", 10), "abc");
    EXPECT_EQ(left_string("abc", 0), "");
    EXPECT_EQ(right_string("image.BMP", 4), ".BMP");
    EXPECT_EQ(right_string("abc", 10), "abc");
    EXPECT_EQ(right_string("", 3), "");
    EXPECT_EQ(mid_string("14:25:03", 1, 2), "14");
    EXPECT_EQ(mid_string("14:25:03", 4, 2), "25");
    EXPECT_EQ(mid_string("14:25:03", 7), "03");
    EXPECT_EQ(mid_string("abc", 3, 10), "c");
    EXPECT_EQ(mid_string("abc", 4), "");
    EXPECT_EQ(mid_string("abc", 2, 0), "");
    // The replacement starts at 1-based position 3, so "XY" covers "cd".
    EXPECT_EQ(replace_substring("abcdef", 3, "XY"), "abXYef");
    // From position 5 only two bytes of "abcdef" remain, so only "XY" of "XYZ" is written.
    EXPECT_EQ(replace_substring("abcdef", 5, "XYZ"), "abcdXY");  // the length never changes
    EXPECT_TRUE(script.error_boxes.empty());
}

TEST_F(PlatformStrings, FindSubstringGivesTheOneBasedPositionOrZero) {
    EXPECT_EQ(find_substring("Impact Jupiter then Earth a year later", "Jupiter"), 8);
    EXPECT_EQ(find_substring("Impact Jupiter", "jupiter"), 0);  // letter case counts
    EXPECT_EQ(find_substring("1000,2000,3000", ","), 5);
    // The commas sit at 5 and 10; searching from 6 skips the first and finds 10.
    EXPECT_EQ(find_substring("1000,2000,3000", ",", 6), 10);
    EXPECT_EQ(find_substring("abc", ",", 1), 0);
    EXPECT_EQ(find_substring("abc", "c", 4), 0);
    EXPECT_EQ(find_substring("", "a"), 0);
    // An empty needle matches at the start position itself, yet an empty haystack gives 0 even for
    // an empty needle.
    EXPECT_EQ(find_substring("abc", "", 2), 2);
    EXPECT_EQ(find_substring("", ""), 0);
    EXPECT_TRUE(script.error_boxes.empty());
}

TEST_F(PlatformStrings, CharacterCodesAreBytes) {
    EXPECT_EQ(char_string(167), "\xA7");
    EXPECT_EQ(char_string(0), std::string(1, '\0'));
    EXPECT_EQ(char_code("\x1B"), 27);
    EXPECT_EQ(char_code("\xFF"), 255);
    // The explicit length keeps the embedded NUL; byte 1 is 0 and byte 2 is '?', code 63.
    const std::string f5("\0?", 2);
    EXPECT_EQ(char_code(f5), 0);
    EXPECT_EQ(char_code_at(f5, 2), 63);
    EXPECT_EQ(char_code_at("StartOver", 2), 116);
    EXPECT_EQ(repeat_char(3, '-'), "---");
    EXPECT_EQ(repeat_char(0, '-'), "");
    // Only A to Z are lowered; the byte 0xC4 passes through unchanged.
    EXPECT_EQ(lower_case("D:/Halvoria/IMAGE.BMP \xC4"), "d:/halvoria/image.bmp \xC4");  // A to Z only
    EXPECT_EQ(trim_leading_spaces("   12.3 km/s "), "12.3 km/s ");
    EXPECT_EQ(trim_leading_spaces("   "), "");
    EXPECT_TRUE(script.error_boxes.empty());
}

TEST_F(PlatformStrings, IllegalArgumentsRaiseTheBoxAndGiveAnEmptyResult) {
    EXPECT_EQ(left_string("abc", -1), "");
    EXPECT_EQ(right_string("abc", -1), "");
    EXPECT_EQ(mid_string("abc", 0, 1), "");
    EXPECT_EQ(replace_substring("abc", 4, "x"), "abc");
    EXPECT_EQ(find_substring("abc", "a", 0), 0);
    EXPECT_EQ(char_string(256), "");
    EXPECT_EQ(char_code(""), 0);
    EXPECT_EQ(char_code_at("abc", 4), 0);
    EXPECT_EQ(repeat_char(-1, 'x'), "");
    // Each of the nine calls above raises exactly one box, all with kIllegalFunctionCall, and
    // returns an empty or zero result, or its input unchanged.
    EXPECT_EQ(box_numbers(), std::vector<int>(9, kIllegalFunctionCall));
}

TEST_F(PlatformStrings, LittleEndianIntegerBytes) {
    // The length is given because the high byte is NUL; 24 is 0x0018, least significant byte
    // first.
    EXPECT_EQ(int16_bytes(24), std::string("\x18\x00", 2));
    EXPECT_EQ(int16_bytes(-2), "\xFE\xFF");
    // 5256318 is 0x0050347E, so the bytes run 7E 34 50 00.
    EXPECT_EQ(int32_bytes(5256318), std::string("\x7E\x34\x50\x00", 4));
    EXPECT_EQ(int32_bytes(-1), "\xFF\xFF\xFF\xFF");
}

TEST_F(PlatformStrings, StringToNumberStopsAtTheFirstCharacterThatCannotContinueTheNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12.5, 3", 12.5},   {" -1.5E3", -1500},   {"1D2", 100},       {"", 0},
        {"abc", 0},          {"1000,2000,3000", 1000}, {"-6371,0", -6371}, {".5", 0.5},
        {"+7", 7},           {"1.2.3", 1.2},       {"1E", 1},          {"2e-1x", 0.2},
        {"-", 0},            {".", 0},             {"\t 42", 42},      {"0.1", 0.1},
        {"1E-400", 0},       {"12 34", 12},        {"6371.000000000000000000001", 6371},
    };
    // Exact comparison of doubles; the streamed text names the failing case.
    for (const auto& c : cases) {
        EXPECT_EQ(string_to_number(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_TRUE(script.error_boxes.empty());
    // "1D2" shows D reads as an exponent mark, and 1E-400 underflows to 0 with no box, whereas
    // 1D400 overflows: one kOverflow box and a result of 0.
    EXPECT_EQ(string_to_number("1D400"), 0);
    EXPECT_EQ(box_numbers(), std::vector<int>{kOverflow});
}

TEST_F(PlatformStrings, DateAndTimeTextsHaveTheirFixedShapes) {
    const DateAndTime both = date_and_time_strings();
    for (const std::string& date : {date_string(), both.date}) {
        // Only the shape mm-dd-yyyy is checked, for both the standalone and the combined form, so
        // the calls may straddle midnight without failing.
        EXPECT_TRUE(std::regex_match(date, std::regex(R"((0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-[0-9]{4})"))) << date;
    }
    for (const std::string& time : {time_string(), both.time}) {
        // 24-hour hh:mm:ss, hours limited to 00 to 23.
        EXPECT_TRUE(std::regex_match(time, std::regex(R"(([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9])"))) << time;
    }
}

// Every byte value plus mixed CR and LF must come back unchanged, so no line-end translation may
// happen in Binary mode.
TEST_F(PlatformFiles, BinaryWriteRoundTripsEveryByte) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    bytes += "\r\n\n\r";
    const std::string name = path("image.bmp");
    const int number = find_free_file_number();
    EXPECT_EQ(number, 1);
    // The Output open and close first creates or empties the file; Binary mode then writes into
    // it.
    open_file(name, FileMode::Output, number);
    close_file(number);
    open_file(name, FileMode::Binary, number);
    write_bytes(number, bytes);
    close_file(number);
    EXPECT_EQ(contents(name), bytes);
    EXPECT_TRUE(script.error_boxes.empty());
}

TEST_F(PlatformFiles, OutputEmptiesAFileAndBinaryWritesOverItsStart) {
    const std::string name = path("f");
    put(name, "0123456789");
    // Binary mode opens an existing file without truncating it and writes from the start, each
    // write continuing after the last: "ab" then "c" over "0123456789" leaves "abc3456789".
    open_file(name, FileMode::Binary, 1);
    write_bytes(1, "ab");
    write_bytes(1, "c");
    close_file(1);
    EXPECT_EQ(contents(name), "abc3456789");
    open_file(name, FileMode::Output, 1);
    close_file(1);
    EXPECT_EQ(contents(name), "");
}

TEST_F(PlatformFiles, ReadLineDropsLfAndCrLfLineEnds) {
    const std::string name = path("WorldOutlineData.dat");
    // LF and CRLF end lines, a lone CR stays inside its line, and a last line without an end still
    // comes back whole.
    put(name, "1000,2000,3000\r\n\nlone\rcr\n-6371,0\n4,5");
    open_file(name, FileMode::Input, 2);
    std::vector<std::string> lines;
    while (!end_of_file(2)) lines.push_back(read_line(2));
    close_file(2);
    EXPECT_EQ(lines, (std::vector<std::string>{"1000,2000,3000", "", "lone\rcr", "-6371,0", "4,5"}));
    EXPECT_TRUE(script.error_boxes.empty());
}

TEST_F(PlatformFiles, LongLinesAndEmptyFilesReadWhole) {
    const std::string long_line(200000, 'x');
    put(path("long"), long_line + "\nend\n");
    open_file(path("long"), FileMode::Input, 1);
    EXPECT_EQ(read_line(1), long_line);
    EXPECT_EQ(read_line(1), "end");
    EXPECT_TRUE(end_of_file(1));
    close_file(1);

    put(path("empty"), "");
    open_file(path("empty"), FileMode::Input, 1);
    EXPECT_TRUE(end_of_file(1));
    EXPECT_EQ(read_line(1), "");  // reading past the end is refused
    close_file(1);
    // Only the read past the end of the empty file raises a box, number 62; the 200000-byte line
    // needs no box.
    EXPECT_EQ(box_numbers(), std::vector<int>{62});
}

// The image writer's steps against a folder that does not exist: each failing
// step shows its own box, and nothing is written.
TEST_F(PlatformFiles, SavingIntoAMissingFolderRaisesPathNotFoundTwiceThenBadFileNumber) {
    // The folder is missing, so both opens fail with kPathNotFound, both closes of the
    // never-opened number stay silent, and the write on it gives kBadFileNameOrNumber, three boxes
    // in all.
    const std::string name = path("Halvoria/Comets 1234.bmp");
    const int number = find_free_file_number();
    open_file(name, FileMode::Output, number);
    close_file(number);
    open_file(name, FileMode::Binary, number);
    write_bytes(number, "BM");
    close_file(number);
    EXPECT_EQ(box_numbers(), (std::vector<int>{kPathNotFound, kPathNotFound, kBadFileNameOrNumber}));
    EXPECT_NE(script.error_boxes[0].find("|Line: "), std::string::npos);
    EXPECT_NE(script.error_boxes[0].find(" (in main module)\nPath not found\nContinue?"), std::string::npos);
    EXPECT_NE(script.error_boxes[2].find("\nBad file name or number\nContinue?"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "Halvoria"));
    // No open succeeded, so number 1 is still free.
    EXPECT_EQ(find_free_file_number(), 1);
}

// A missing file in an existing folder is kFileNotFound; a missing folder, or a plain file used as
// a folder, is kPathNotFound; opening the folder itself is kPathFileAccessError.
TEST_F(PlatformFiles, InputTellsAMissingFileFromAMissingFolder) {
    open_file(path("missing.dat"), FileMode::Input, 2);
    open_file(path("nowhere/missing.dat"), FileMode::Input, 2);
    put(path("plain"), "x");
    open_file(path("plain/below"), FileMode::Input, 2);  // a file where a folder should be
    open_file(folder.string(), FileMode::Input, 2);      // a folder is not a file
    EXPECT_EQ(box_numbers(), (std::vector<int>{kFileNotFound, kPathNotFound, kPathNotFound, kPathFileAccessError}));
    EXPECT_EQ(find_free_file_number(), 1);
}

TEST_F(PlatformFiles, TheDefaultSaveFolderIsAnOrdinaryRelativePath) {
    const fs::path previous = fs::current_path();
    // The working folder is changed so that "D:/Halvoria" resolves relative to the scratch folder,
    // and it is restored afterwards.
    fs::current_path(folder);
    fs::create_directories("D:/Halvoria");
    open_file("D:/Halvoria/x.bmp", FileMode::Output, 1);
    write_bytes(1, "VARN");
    close_file(1);
    fs::current_path(previous);
    // The name was taken as an ordinary relative path, so the file sits in a folder named "D:"
    // inside the scratch folder.
    EXPECT_EQ(contents(path("D:/Halvoria/x.bmp")), "VARN");
    EXPECT_TRUE(script.error_boxes.empty());
}

TEST_F(PlatformFiles, FileNumbersAreTheLowestFreeAndMisuseIsRefused) {
    open_file(path("a"), FileMode::Output, 1);
    open_file(path("b"), FileMode::Output, 2);
    // With 1 and 2 open the lowest free is 3; after closing 1 it is 1 again.
    EXPECT_EQ(find_free_file_number(), 3);
    close_file(1);
    EXPECT_EQ(find_free_file_number(), 1);
    close_file(1);  // not open: silent
    EXPECT_TRUE(script.error_boxes.empty());

    open_file(path("c"), FileMode::Output, 2);  // already open: the first file stays
    write_bytes(2, "still b");
    open_file(path("d"), FileMode::Output, 0);
    open_file(path("d"), FileMode::Output, 256);
    open_file("", FileMode::Output, 3);
    open_file(std::string("e\0f", 3), FileMode::Output, 3);
    write_bytes(7, "x");
    EXPECT_EQ(read_line(2), "");      // written, not read
    EXPECT_TRUE(end_of_file(7));      // true, so that a reading loop ends
    close_file(2);
    EXPECT_EQ(contents(path("b")), "still b");
    EXPECT_FALSE(fs::exists(folder / "c"));
    EXPECT_FALSE(fs::exists(folder / "e"));
    // In order: reopening open number 2 gives 55, numbers 0 and 256 the bad-number box, the empty
    // name and the name with a NUL 64 each, writing to unopened 7 bad number, reading from
    // Output-mode 2 gives 54, and end_of_file on 7 bad number.
    EXPECT_EQ(box_numbers(), (std::vector<int>{55, kBadFileNameOrNumber, kBadFileNameOrNumber, 64, 64,
                                               kBadFileNameOrNumber, 54, kBadFileNameOrNumber}));
}

TEST_F(PlatformFiles, WritingToAnInputFileIsABadFileMode) {
    put(path("in"), "keep");
    open_file(path("in"), FileMode::Input, 1);
    write_bytes(1, "x");
    close_file(1);
    EXPECT_EQ(contents(path("in")), "keep");
    // Writing to an Input-mode number gives box 54 and leaves the file as it was.
    EXPECT_EQ(box_numbers(), std::vector<int>{54});
}

TEST_F(PlatformFiles, ExistsRenameAndRemove) {
    put(path("tmp"), "new");
    put(path("target"), "old");
    EXPECT_TRUE(file_exists(path("tmp")));
    EXPECT_FALSE(file_exists(path("none")));
    // A folder and an empty name both count as not existing.
    EXPECT_FALSE(file_exists(folder.string()));
    EXPECT_FALSE(file_exists(""));

    // Renaming onto an existing target replaces it.
    EXPECT_TRUE(rename_file(path("tmp"), path("target")));
    EXPECT_EQ(contents(path("target")), "new");
    EXPECT_FALSE(file_exists(path("tmp")));
    EXPECT_TRUE(script.error_boxes.empty());

    EXPECT_FALSE(rename_file(path("tmp"), path("target")));
    EXPECT_FALSE(rename_file(path("target"), path("nowhere/target")));
    EXPECT_EQ(contents(path("target")), "new");
    EXPECT_EQ(box_numbers(), (std::vector<int>{kFileNotFound, kPathNotFound}));

    remove_file(path("target"));
    remove_file(path("target"));  // silent when missing
    remove_file(path("nowhere/x"));
    EXPECT_FALSE(file_exists(path("target")));
    // The two rename failures are the only boxes: removing a missing file, even in a missing
    // folder, adds none.
    EXPECT_EQ(script.error_boxes.size(), 2u);
}

TEST_F(PlatformFiles, ReplacementFilesAreNewShortNamesBesideTheTargetUntilDiscarded) {
    put(path("target"), "old");
    const std::string first = open_replacement_file(path("target"), 1);
    const std::string second = open_replacement_file(path("target"), 2);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), folder);
    // The replacement name lies in the target's folder, is at most 12 characters and differs on
    // each call, while the target keeps its contents until replaced.
    EXPECT_LE(fs::path(first).filename().string().size(), 12u);
    write_bytes(1, "new");
    close_file(1);
    EXPECT_EQ(contents(first), "new");
    EXPECT_EQ(contents(path("target")), "old");
    // Discarding closes the number and removes the file, with no box even
    // for a number or a name that is gone already.
    discard_file(2, second);
    discard_file(2, second);
    discard_file(1, first);
    EXPECT_EQ(find_free_file_number(), 1);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(script.error_boxes.empty());
    // The folder is the target's, so a missing one is named as such.
    EXPECT_EQ(open_replacement_file(path("nowhere/target"), 1), "");
    EXPECT_EQ(open_replacement_file(folder.string(), 1), "");
    // Both failures return an empty name; the missing folder gives kPathNotFound and a folder as
    // target kPathFileAccessError.
    EXPECT_EQ(box_numbers(), (std::vector<int>{kPathNotFound, kPathFileAccessError}));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    // Only the target remains, so discard_file and the failed opens leave no stray files.
    EXPECT_EQ(left, std::vector<std::string>{"target"});
}

TEST_F(PlatformFiles, PlatformResetClosesEveryFile) {
    open_file(path("a"), FileMode::Output, 1);
    open_file(path("b"), FileMode::Output, 5);
    platform_reset(headless_hooks(script));
    EXPECT_EQ(find_free_file_number(), 1);
    write_bytes(5, "x");
    // After the reset number 5 is closed, so writing to it is refused.
    EXPECT_EQ(box_numbers(), std::vector<int>{kBadFileNameOrNumber});
}

TEST_F(PlatformFiles, NoInTheBoxEndsTheProgramWithoutOpeningAnything) {
    script.answer = [](const std::string&, const std::string&) { return false; };
    platform_reset(headless_hooks(script));
    // A No answer turns the box into a ProgramEnd exception thrown out of open_file, and number 1
    // is not left open.
    EXPECT_THROW(open_file(path("nowhere/x"), FileMode::Output, 1), ProgramEnd);
    EXPECT_EQ(find_free_file_number(), 1);
}

}  // namespace
