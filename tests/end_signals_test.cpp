// The real headless program under a failing or crawling disk: writes that fail keep the old image, and SIGTERM, SIGINT and SIGHUP end it as a closed window does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// quellar-headless started in `folder` with `arguments`, its output in
// folder/out and folder/err; `environment` is added to this process's own, and
// the fault library is preloaded when `faults` is set.
class HeadlessProcess {
public:
    HeadlessProcess(const fs::path& folder, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, bool faults)
        : folder_(folder) {
        std::vector<std::string> args = {QUELLAR_HEADLESS_BIN};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0) env.push_back(entry);
        }
        env.insert(env.end(), environment.begin(), environment.end());
        if (faults) {
            env.push_back(std::string("LD_PRELOAD=") + QUELLAR_FAULT_SHIM);
            // A sanitizer runtime wants to come first; the preloaded library only passes calls on.
            const char* asan = std::getenv("ASAN_OPTIONS");
            env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                          "verify_asan_link_order=0");
        }
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string out = (folder / "out").string(), err = (folder / "err").string();
        pid_ = fork();
        if (pid_ == 0) {
            const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outFd < 0 || errFd < 0 || chdir(folder.c_str()) != 0) _exit(126);
            dup2(outFd, 1);
            dup2(errFd, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~HeadlessProcess() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void Signal(int number) const { kill(pid_, number); }

    // The exit status, or -1 when it has not ended by itself within `seconds`
    // (or ended by a signal's default action).
    int Wait(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (status_ < 0 && Clock::now() < until) {
            int raw = 0;
            if (waitpid(pid_, &raw, WNOHANG) == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_ >= 1000 ? -1 : status_;
    }

    std::string Errors() const { return FileContents(folder_ / "err"); }

private:
    fs::path folder_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// Lines of `text` that begin with `start`.
int LinesStartingWith(const std::string& text, const std::string& start) {
    int count = 0;
    for (const std::string& line : Lines(text))
        if (line.rfind(start, 0) == 0) ++count;
    return count;
}

// A skip scene saved with Ctrl+P at frame 20, in a working folder whose image
// folder holds an earlier image under the name that save takes.
class SaveOverAnEarlierImage : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(images);
        HeadlessProcess dry(scratch.path(), kArguments, {}, false);
        ASSERT_EQ(dry.Wait(60), 0);
        const std::map<std::string, std::string> saved = ContentsUnder(images);
        ASSERT_EQ(saved.size(), 1u);
        name = saved.begin()->first;
        std::ofstream(images / name, std::ios::binary) << "an earlier image";
    }

    void ExpectOnlyTheEarlierImage() const {
        EXPECT_EQ(ContentsUnder(images), (std::map<std::string, std::string>{{name, "an earlier image"}}));
    }

    const std::vector<std::string> kArguments = {"--key", "0:F3", "--key", "20:Ctrl+P", "--frames", "30"};
    const ScratchFolder scratch{"end_signals"};
    const fs::path images = scratch / "D:/Halvoria";
    std::string name;
};

TEST_F(SaveOverAnEarlierImage, AnyFailingStepOfTheRealSaveKeepsTheEarlierImage) {
    for (const char* step : {"write", "fsync", "close", "rename"}) {
        SCOPED_TRACE(step);
        HeadlessProcess run(scratch.path(), kArguments, {std::string("QUELLAR_FAULT_STEP=") + step}, true);
        EXPECT_EQ(run.Wait(60), 0);
        ExpectOnlyTheEarlierImage();
        EXPECT_EQ(LinesStartingWith(run.Errors(), "Unhandled Error #75"), 1) << run.Errors();
    }
}

TEST_F(SaveOverAnEarlierImage, EachEndSignalDuringASaveEndsTheProgramAndTakesAwayTheUnfinishedFile) {
    struct Case {
        int number;
        const char* line;
    };
    const Case cases[] = {{SIGTERM, "quellar-headless: ended by SIGTERM"},
                          {SIGINT, "quellar-headless: ended by SIGINT"},
                          {SIGHUP, "quellar-headless: ended by SIGHUP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path mark = scratch / "writing";
        fs::remove(mark);
        // The save's write crawls for two seconds, whatever signal comes.
        HeadlessProcess run(scratch.path(), kArguments,
                            {"QUELLAR_SLOW_WRITE_MS=2000", "QUELLAR_SLOW_WRITE_MARK=" + mark.string()}, true);
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (!fs::exists(mark) && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(mark)) << "the save never began";
        run.Signal(c.number);
        EXPECT_EQ(run.Wait(60), 128 + c.number);
        EXPECT_EQ(LinesStartingWith(run.Errors(), c.line), 1) << run.Errors();
        ExpectOnlyTheEarlierImage();
    }
}

TEST(EndSignals, ASignalEndsARunningSceneWithItsStatus) {
    const ScratchFolder scratch("end_signals");
    HeadlessProcess run(scratch.path(), {"--key", "0:F3"}, {}, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(60), 128 + SIGTERM);
    EXPECT_EQ(run.Errors(), "quellar-headless: ended by SIGTERM\n");
}

}  // namespace
