// Saves whose write, flush, close or rename fails, from every place the program saves: the old image stays, nothing is left behind, nothing is announced.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "main/main_program.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

struct Key {
    uint64_t frame;
    std::string name;
};

// One way the user saves, run through the whole program from its start.
struct SaveWay {
    const char* what;
    std::vector<Key> keys;
    uint64_t frames;
    bool announces;           // a save that worked shows " SAVING SCREEN  " and beeps
    bool beepsOnSuccess;      // ... or only beeps
    uint64_t beepsRegardless;  // beeps that come whatever the save does
};

const SaveWay kSaveWays[] = {
    {"Ctrl+P in a skip scene", {{0, "F3"}, {10, "Ctrl+P"}}, 20, true, true, 0},
    {"Ctrl+P in a Swift-Tuttle scene", {{0, "Ctrl+W"}, {10, "Ctrl+P"}}, 20, true, true, 0},
    {"Ctrl+P in a Jupiter scene", {{0, "Ctrl+E"}, {10, "Ctrl+P"}}, 20, true, true, 0},
    {"the dialog's single image", {{0, "F3"}, {10, "P"}, {10, "Space"}, {10, "End"}, {10, "Space"}}, 30, false,
     false, 0},
    {"the dialog's series", {{0, "F3"}, {10, "P"}, {10, "Down"}, {10, "Space"}, {10, "End"}, {10, "Space"}}, 20,
     false, false, 0},
    // The pause page beeps as it shows the diagram, before it captures it.
    {"P on the pause page", {{0, "F3"}, {10, "Space"}, {10, "P"}}, 30, false, false, 1},
    {"Ctrl+P in the demonstration (stamped)", {{0, "Ctrl+A"}, {0, "Ctrl+P"}}, 3, false, true, 0},
    {"Ctrl+P on the globe (stamped)", {{0, "Ctrl+D"}, {5, "Ctrl+P"}}, 8, false, true, 0},
};

void PrintTo(const SaveWay& way, std::ostream* out) { *out << way.what; }

struct Outcome {
    std::map<std::string, std::string> files;  // every file under the working folder, with its bytes
    std::vector<std::string> boxes;
    uint64_t beeps = 0;
    bool announced = false;
};

// The program from its start in the current folder, with `way`'s keys; the
// step `failing` of writing any image fails with EIO.
Outcome RunSaving(const SaveWay& way, std::optional<FileStep> failing) {
    HeadlessScript script;
    script.end_after_frames = way.frames;
    script.idle_polls_before_next_key = 1000;
    for (const Key& key : way.keys)
        if (key.frame > 0) script.keys.push_back({key.frame, key_from_name(key.name).value()});
    Outcome outcome;
    PlatformHooks hooks = headless_hooks(script);
    hooks.file_fault = [failing](FileStep step, const std::string& name) {
        return failing && step == *failing && name.find(".qsave") != std::string::npos ? EIO : 0;
    };
    hooks.frame_presented = [&outcome, next = hooks.frame_presented](uint64_t number) {
        if (HasText(presented_texts(), 1600, 982, " SAVING SCREEN  ")) outcome.announced = true;
        next(number);
    };
    platform_reset(hooks);
    for (const Key& key : way.keys)
        if (key.frame == 0) push_key(key_from_name(key.name).value());
    run_program(MainProgram);
    outcome.files = ContentsUnder(fs::current_path());
    outcome.boxes = script.error_boxes;
    outcome.beeps = beeps_played();
    return outcome;
}

// A working folder as `make run` prepares it: the image folder and the outline file.
void PrepareWorkingFolder() {
    fs::create_directories("D:/Halvoria");
    fs::copy_file(fs::path(QUELLAR_SOURCE_DIR) / "data" / "WorldOutlineData.dat", "WorldOutlineData.dat");
}

class FailingSave : public ::testing::TestWithParam<SaveWay> {};

TEST_P(FailingSave, KeepsTheOldImageLeavesNothingAndAnnouncesNothing) {
    const SaveWay& way = GetParam();
    // A run where every save works gives the names this way saves under.
    std::vector<std::string> saved;
    {
        const ScratchFolder scratch("save_faults", true);
        PrepareWorkingFolder();
        const Outcome works = RunSaving(way, std::nullopt);
        EXPECT_TRUE(works.boxes.empty()) << works.boxes.front();
        EXPECT_EQ(works.announced, way.announces);
        EXPECT_EQ(works.beeps, way.beepsRegardless + (way.beepsOnSuccess ? 1 : 0));
        for (const auto& [name, bytes] : works.files)
            if (name.rfind("D:/Halvoria/", 0) == 0) saved.push_back(name);
        ASSERT_FALSE(saved.empty());
    }
    const FileStep steps[] = {FileStep::Write, FileStep::Flush, FileStep::Close, FileStep::Rename};
    for (const FileStep step : steps) {
        SCOPED_TRACE("failing step " + std::to_string(static_cast<int>(step)));
        const ScratchFolder scratch("save_faults", true);
        PrepareWorkingFolder();
        // Images of an earlier run stand under those names.
        for (const std::string& name : saved) std::ofstream(name, std::ios::binary) << "earlier image " << name;
        const std::map<std::string, std::string> before = ContentsUnder(fs::current_path());

        const Outcome fails = RunSaving(way, step);
        EXPECT_EQ(fails.files, before);  // byte for byte, and no temporary file
        // One box for each save, and the program went on after it.
        EXPECT_EQ(fails.boxes.size(), saved.size());
        for (const std::string& box : fails.boxes)
            EXPECT_EQ(box.rfind("Unhandled Error #75|", 0), 0u) << box;
        EXPECT_FALSE(fails.announced);
        EXPECT_EQ(fails.beeps, way.beepsRegardless);
    }
}

std::string WayName(const ::testing::TestParamInfo<SaveWay>& way) {
    std::string name;
    for (const char* c = way.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryWayToSave, FailingSave, ::testing::ValuesIn(kSaveWays), WayName);

}  // namespace
