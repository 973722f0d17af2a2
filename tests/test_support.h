// What the tests share: the scenario names, the headless runs of the program and small readers of its screen and files.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "main/procedures.h"
#include "state/scenarios.h"
#include "state/state.h"
#include "platform/backends.h"
#include "platform/platform.h"

// ---------------------------------------------------------------------------
// Scenario names, as the scenario table spells them
// ---------------------------------------------------------------------------

inline const std::string kOvertaking = "Overtaking Earth from behind at 10 km/s";
inline const std::string kFromAbove = "From Above at 45 degrees - Relative Speed 40 km/s";
inline const std::string kSwiftAbove =
    "Swift Tuttle from above at 66.55 degrees after impact - Relative Speed 42 km/s";
inline const std::string kCrossing = "Crossing from Sun 100km comet - Relative Speed 40 km/s";
inline const std::string kHeadOn = "Head On Impact as if Halley's comet hit - Relative Speed 70 km/s";
inline const std::string kImpactAtStart = "SwiftTuttle Impact at Start";
inline const std::string kOrbit = "SwiftTuttle Orbit, outgassing along the orbit";
inline const std::string kJupiterNearMiss = "Impact Jupiter, near miss Earth, then impact Earth 8.1 years later";
inline const std::string kJupiter10 = "Impact Jupiter then Earth 10.2 years later";
inline const std::string kJupiterYear = "Impact Jupiter then Earth a year later";
inline const std::string kJupiterTwice = "Impact Jupiter then Earth twice at 1.5 and 1.6 years later";
inline const std::string kDemo = "Demonstration of impact probabilities";
inline const std::string kCarolina = "Carolina Bays";
inline const std::string kSaginaw1 = "Saginaw 1";
inline const std::string kSaginaw2 = "Saginaw 2";

// ---------------------------------------------------------------------------
// Headless runs of the program
// ---------------------------------------------------------------------------

// A script with the named keys (as key_from_name reads them) typed before the first frame.
inline HeadlessScript ScriptWithKeys(const std::vector<std::string>& keyNames) {
    HeadlessScript script;
    for (const std::string& name : keyNames) script.keys.push_back({0, key_from_name(name).value()});
    return script;
}

// Runs `body` in a headless program right after the start-up; returns the
// script, with the error boxes the run raised.
inline HeadlessScript AfterStartUp(const std::function<void()>& body, HeadlessScript script = {}) {
    run_headless(script, [&] {
        CreateState();
        StartUp();
        body();
    });
    return script;
}

// Runs `body` in a headless program after the set-up of `scene`, with the
// scene's world window in force.
inline HeadlessScript WithScene(const std::string& scene, const std::function<void()>& body,
                                HeadlessScript script = {}) {
    return AfterStartUp(
        [&] {
            Sim.Scenario = scene;
            RestartPoint();
            BuildParticles();
            set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
            body();
        },
        std::move(script));
}

// What a test slips into the restart loop of RunScene.
struct RunHooks {
    std::function<void()> beforeLoop = {};  // once, after the start-up has taken the scene
    std::function<void()> afterSetUp = {};  // after every particle set-up, as a key the set-up left alone would act
};

// The program's restart loop from `scene`, after the start-up; it ends only
// when the run does (the headless frame limit, or no key left to wait for).
[[noreturn]] inline void SceneRestartLoop(const std::string& scene, const RunHooks& hooks = {}) {
    Sim.Scenario = scene;
    if (hooks.beforeLoop) hooks.beforeLoop();
    for (;;) {
        RestartPoint();
        BuildParticles();
        if (hooks.afterSetUp) hooks.afterSetUp();
        MainLoop();
    }
}

// Runs the program's restart loop from `scene` with `keyNames` typed ahead
// (each pass dispatches one), until `frames` frames have been presented.
inline HeadlessScript RunScene(const std::string& scene, const std::vector<std::string>& keyNames, uint64_t frames,
                               const RunHooks& hooks = {}) {
    HeadlessScript script = ScriptWithKeys(keyNames);
    script.end_after_frames = frames;
    return AfterStartUp([&] { SceneRestartLoop(scene, hooks); }, std::move(script));
}

// Fails the test when the run raised any error box, and names the first.
inline void ExpectNoErrorBox(const HeadlessScript& script) {
    EXPECT_TRUE(script.error_boxes.empty()) << script.error_boxes.front();
}

// The key string of an extended key, as read_key returns it.
inline std::string ExtendedKey(int code) { return std::string(1, '\0') + static_cast<char>(code); }

// ---------------------------------------------------------------------------
// The random generator, written out again
// ---------------------------------------------------------------------------

// The program's 24-bit generator as documented (state = state × 16598013 +
// 12820163 mod 2^24, value = state / 2^24), kept apart from the program's
// own so that tests predict its draws independently.
struct GeneratorCopy {
    uint32_t state;

    float Value() const { return static_cast<float>(state) / 16777216.0f; }
    float Next() {
        state = (state * 16598013u + 12820163u) & 0xFFFFFFu;
        return Value();
    }
    void Skip(long long draws) {
        for (long long n = 0; n < draws; ++n) Next();
    }
};

// The generator state `draws` draws after `state`.
inline uint32_t AdvanceGenerator(uint32_t state, long long draws) {
    GeneratorCopy g{state};
    g.Skip(draws);
    return g.state;
}

// How many draws lead from one generator state to another (-1: not within `limit`).
inline long long DrawsBetween(uint32_t from, uint32_t to, long long limit = 200000) {
    GeneratorCopy g{from};
    for (long long n = 0; n <= limit; ++n) {
        if (g.state == to) return n;
        g.Next();
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Reading what the program left
// ---------------------------------------------------------------------------

// Grid cells 1..300 holding exactly this state.
inline long CountState(double state) {
    long n = 0;
    for (int i = 1; i <= kGridCells; ++i)
        for (int j = 1; j <= kGridCells; ++j) n += Sim.ParticleState[i][j] == state;
    return n;
}

// The text presented at (x, y), or "<none>".
inline std::string TextAt(int x, int y) {
    for (const DrawnText& t : presented_texts())
        if (t.x == x && t.y == y) return t.text;
    return "<none>";
}

inline bool HasText(const std::vector<DrawnText>& texts, int x, int y, const std::string& text) {
    for (const DrawnText& t : texts)
        if (t.x == x && t.y == y && t.text == text) return true;
    return false;
}

// The newest frame the run presented, as a window would have shown it.
inline Frame NewestFrame() {
    Frame frame;
    take_newest_frame(frame);
    return frame;
}

// A pixel of a frame; 0, which no drawn colour is, outside it.
inline Colour FramePixel(const Frame& frame, int x, int y) {
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return 0;
    return frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)];
}

// A world window (y up) shown on the whole of a screen of width × height pixels.
struct WorldWindow {
    double x1, y1, x2, y2;
    int width = 1777, height = 1000;

    // Pixels per km across: circle radii scale by this alone.
    double Scale() const { return (width - 1) / (x2 - x1); }
};

struct PixelPoint {
    int x, y;
};

// The pixel of a world point: its offsets from the window's top-left corner
// scaled onto the screen and rounded half to even.
inline PixelPoint PixelOf(const WorldWindow& w, double x, double y) {
    return {static_cast<int>(std::nearbyint((x - w.x1) * (w.width - 1) / (w.x2 - w.x1))),
            static_cast<int>(std::nearbyint((w.y2 - y) * (w.height - 1) / (w.y2 - w.y1)))};
}

// Every pixel of the screen image, row by row.
inline std::vector<Colour> ScreenPixels() {
    const ImageHandle screen = screen_image();
    std::vector<Colour> pixels;
    read_screen_rect({0, 0, image_width(screen) - 1, image_height(screen) - 1}, pixels);
    return pixels;
}

// A hash of an image's size and pixels.
inline uint64_t PixelsHash(int width, int height, const std::vector<Colour>& pixels) {
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    mix(static_cast<uint64_t>(width));
    mix(static_cast<uint64_t>(height));
    for (const Colour pixel : pixels) mix(pixel);
    return hash;
}

// Runs `body` headless under `script` and hashes every frame it presents: as
// the window gets it from the frame slot, or (`settled`) the whole screen read
// back at once, before anything else draws. However presenting hands the
// pixels over, the two runs must give the same frames. Scripted keys must be
// due at frame 1 or later.
inline std::vector<uint64_t> PresentedFrameHashes(HeadlessScript& script, const std::function<void()>& body,
                                                  bool settled) {
    std::vector<uint64_t> hashes;
    PlatformHooks hooks = headless_hooks(script);
    hooks.frame_presented = [&hashes, settled, next = hooks.frame_presented](uint64_t number) {
        if (settled) {
            const ImageHandle screen = screen_image();
            hashes.push_back(PixelsHash(image_width(screen), image_height(screen), ScreenPixels()));
        } else {
            Frame frame;
            hashes.push_back(take_newest_frame(frame) ? PixelsHash(frame.width, frame.height, frame.pixels) : 0);
        }
        next(number);
    };
    platform_reset(hooks);
    run_program(body);
    return hashes;
}

// A new folder of its own in the temporary directory (TMPDIR when set),
// removed with all it holds when the test is done with it, pass or fail;
// with `enter`, the working folder until then.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name, bool enter = false) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("quellar_" + name + "_XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
        path_ = pattern;
        if (enter) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
        // A test may have taken away write or search rights inside.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The names of the entries of `folder`, sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes of a file ("" when it cannot be read).
inline std::string FileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file under `folder`, by its path relative to it, with its bytes.
inline std::map<std::string, std::string> ContentsUnder(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = FileContents(entry.path());
    return files;
}

// ---------------------------------------------------------------------------
// The quellar-headless tool
// ---------------------------------------------------------------------------

struct RunResult {
    int exitCode = -1;
    std::string out;
};

// Runs the built tool with `arguments` (no shell quoting needed for these),
// capturing standard output, and standard error too when asked.
inline RunResult RunTool(const std::string& arguments, bool withErrors = false) {
    const std::string command =
        std::string(QUELLAR_HEADLESS_BIN) + " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The value of the dump's line `name: value`, or "<missing>".
inline std::string Value(const std::vector<std::string>& lines, const std::string& name) {
    for (const std::string& line : lines)
        if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
    return "<missing>";
}
