// The quellar-headless runner: its dump, its screenshot and its refusal of bad arguments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

TEST(HeadlessTool, DumpOfASkipSceneAfterSomePasses) {
    // F3, typed at the start, leaves the start scenario after its first comet;
    // the hand-back presents frame 1 on its way to the restart, and each later
    // frame is one pass.
    const RunResult run = RunTool("--key 0:F3 --frames 10 --dump");
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = Lines(run.out);
    const char* const names[] = {"Scenario",        "StepCount",       "ScreenWidth",     "ScreenHeight",
                                 "RandomState",     "ParticlesEmpty",  "ParticlesIdle",   "ParticlesComet",
                                 "ParticlesDebris", "ParticlesParked", "ParticlesMoving", "ParticlesOther",
                                 "ContactStep",     "ExitStep",        "NucleusDist",     "NucleusX",
                                 "NucleusY",        "NucleusVX",       "NucleusVY",       "EjectaColumnsInFlight"};
    ASSERT_GE(lines.size(), std::size(names));
    for (size_t k = 0; k < std::size(names); ++k) EXPECT_EQ(lines[k].rfind(std::string(names[k]) + ": ", 0), 0u) << lines[k];
    // Later figures may follow as further `name: value` lines; the texts of the frame come last.
    const std::regex valueLine(R"([A-Za-z][A-Za-z0-9]*: .*)");
    const std::regex textLine(R"(text: -?\d+ -?\d+ ".*")");
    bool inTexts = false;
    for (size_t k = std::size(names); k < lines.size(); ++k) {
        inTexts = inTexts || lines[k].rfind("text: ", 0) == 0;
        EXPECT_TRUE(std::regex_match(lines[k], inTexts ? textLine : valueLine)) << lines[k];
    }

    EXPECT_EQ(Value(lines, "Scenario"), "Overtaking Earth from behind at 10 km/s");
    EXPECT_EQ(Value(lines, "StepCount"), "9");
    EXPECT_EQ(Value(lines, "ScreenWidth"), "1777");
    EXPECT_EQ(Value(lines, "ScreenHeight"), "1000");
    // Far from the Earth: the whole disc of radius 50 still flies as one body.
    EXPECT_EQ(Value(lines, "ParticlesComet"), "7845");
    EXPECT_EQ(Value(lines, "ParticlesEmpty"), "82155");
    EXPECT_EQ(Value(lines, "ParticlesMoving"), "0");
    EXPECT_EQ(Value(lines, "ParticlesOther"), "0");
    EXPECT_EQ(Value(lines, "ContactStep"), "0");
    EXPECT_EQ(Value(lines, "ExitStep"), "0");
    EXPECT_EQ(Value(lines, "EjectaColumnsInFlight"), "0");
}

TEST(HeadlessTool, SameArgumentsGiveTheSameDump) {
    const std::string arguments = "--key 2:F2 --key 20:F12 --frames 40 --dump";
    const RunResult first = RunTool(arguments);
    const RunResult second = RunTool(arguments);
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(Value(Lines(first.out), "Scenario"), "From Above at 45 degrees - Relative Speed 40 km/s");
}

TEST(HeadlessTool, ScreenshotIsA24BitBmpOfTheFrame) {
    const ScratchFolder scratch("headless");
    const std::filesystem::path file = scratch / "last.bmp";
    const RunResult run = RunTool("--frames 3 --screenshot " + file.string());
    ASSERT_EQ(run.exitCode, 0);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 1777 pixels of 3 bytes pad to 5332 bytes a row.
    ASSERT_EQ(bytes.size(), 54u + 5332u * 1000u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(bytes.substr(6, 4), "VARN");
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(u32(2), bytes.size());
    EXPECT_EQ(u32(18), 1777u);
    EXPECT_EQ(u32(22), 1000u);
    EXPECT_EQ(bytes[28], 24);
}

TEST(HeadlessTool, BadArgumentsGiveUsageAndExitCode2) {
    const char* const cases[] = {"--bogus",        "--frames",        "--frames x",    "--frames -1",
                                 "--key 5",        "--key x:Esc",     "--key 5:Nope",  "--key 5:Ctrl+1",
                                 "--mouse 5",      "--mouse 5:10",    "--mouse x:1,2", "--mouse 5:1,2,up",
                                 "--mouse 5:1,y",  "--idle-polls 0", "--screenshot",  "extra"};
    for (const char* arguments : cases) {
        const RunResult run = RunTool(arguments, true);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_EQ(run.out.rfind("usage: quellar-headless", 0), 0u) << arguments;
    }
}

// Mouse events take their turns with the keys: in the image-saving dialog a
// click on the 1000-step box sets the interval, a click on the file name
// makes it the item that typing edits, then Down and Esc close the dialog
// without a save.
TEST(HeadlessTool, ScriptedMouseEventsReachTheDialogInTurnWithKeys) {
    const RunResult run = RunTool(
        "--key 2:F3 --key 10:P --mouse 11:673,600 --mouse 12:673,600,down --mouse 13:500,660,down "
        "--key 14:x --key 15:Down --key 16:Esc --frames 40 --dump");
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_EQ(Value(lines, "SaveInterval"), "1000");
    EXPECT_EQ(Value(lines, "SaveCount"), "0");
    EXPECT_EQ(Value(lines, "SaveFileName"), "\"D:/Halvoria/x\"");
}

}  // namespace

// A run left waiting on the pause page presents no frames, so neither the
// frame limit nor a frame-scripted key could ever come: the script's next key
// is pressed at once, and without one the run ends.
TEST(HeadlessTool, RunWaitingForAKeyTakesTheNextScriptedKeyOrEnds) {
    const RunResult paused = RunTool("--key 0:F3 --key 10:Space --frames 1000 --dump");
    EXPECT_EQ(paused.exitCode, 0);
    EXPECT_EQ(Value(Lines(paused.out), "StepCount"), "9");

    // Space then Space again: the second, due at a frame that never comes
    // while paused, resumes the scene, which then runs to the frame limit.
    const RunResult resumed = RunTool("--key 0:F3 --key 10:Space --key 500:Space --frames 40 --dump");
    EXPECT_EQ(resumed.exitCode, 0);
    EXPECT_GT(std::stoi(Value(Lines(resumed.out), "StepCount")), 9);

    // A lower poll count only makes the wait shorter.
    const RunResult sooner =
        RunTool("--key 0:F3 --key 10:Space --key 500:Space --frames 40 --idle-polls 1000 --dump");
    EXPECT_EQ(sooner.exitCode, 0);
    EXPECT_EQ(sooner.out, resumed.out);
}
