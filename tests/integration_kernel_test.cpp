// The fast integration pass against the plain one it reproduces: whole runs of the skip and Swift-Tuttle scenes, pass by pass, and cells at the kernel's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "main/particle_kernel.h"
#include "test_support.h"

namespace {

// A 64-bit fingerprint of raw bytes, in four independent lanes.
struct Fingerprint {
    uint64_t lanes[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u, 0x27D4EB2F165667C5u};

    void Add(const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        std::size_t n = 0;
        for (; n + 32 <= bytes; n += 32) {
            for (int k = 0; k < 4; ++k) {
                uint64_t word;
                std::memcpy(&word, p + n + 8 * k, 8);
                lanes[k] = (lanes[k] ^ word) * 0x100000001B3u;
                lanes[k] ^= lanes[k] >> 29;
            }
        }
        for (; n + 8 <= bytes; n += 8) {
            uint64_t word;
            std::memcpy(&word, p + n, 8);
            lanes[0] = (lanes[0] ^ word) * 0x100000001B3u;
        }
        for (; n < bytes; ++n) lanes[0] = (lanes[0] ^ p[n]) * 0x100000001B3u;
    }
    uint64_t Value() const { return lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7); }
};

// Everything the integration pass reads or writes, with the screen it drew on.
uint64_t PassFingerprint() {
    const SimulationState& s = Sim;
    Fingerprint f;
    for (const auto* grid : {&s.ParticleState, &s.ParticleX, &s.ParticleY, &s.ParticleVX, &s.ParticleVY}) {
        f.Add(grid, sizeof *grid);
    }
    f.Add(&s.ParticleColour, sizeof s.ParticleColour);
    // The Earth surface columns that a relaunch may launch.
    for (int k = 1; k <= 7500; ++k) {
        f.Add(&s.EarthPartVX[k][1], 7 * sizeof(double));
        f.Add(&s.EarthPartVY[k][1], 7 * sizeof(double));
    }
    const uint32_t random = random_state();
    f.Add(&random, sizeof random);
    const float accel[2] = {s.AccelX, s.AccelY};
    f.Add(accel, sizeof accel);
    f.Add(&s.NucleusDist, sizeof s.NucleusDist);
    const std::vector<Colour> screen = ScreenPixels();
    f.Add(screen.data(), screen.size() * sizeof(Colour));
    return f.Value();
}

// A way of running the integration pass: the path, and how many threads
// share the fast pass's scan and kernel from how many moving cells on.
struct PassWay {
    const char* label;
    IntegrationPath path;
    int threads = 1;
    int fewestCells = kFewestCellsToSplit;
};

void Use(const PassWay& way) {
    SetIntegrationPath(way.path);
    SetIntegrationThreads(way.threads, way.fewestCells);
}
void UseDefaults() {
    SetIntegrationPath(IntegrationPath::Fastest);
    SetIntegrationThreads(kIntegrationThreads);
}

const PassWay kPlain{"plain", IntegrationPath::Plain};
// The fastest kernel the processor has and the four-lane one, on the calling
// thread alone and split across threads on every pass (even one with a single
// moving cell, so that rows without cells, and threads without rows, occur).
const PassWay kFastWays[] = {
    {"fastest", IntegrationPath::Fastest, 1},
    {"AVX2 on 3 threads", IntegrationPath::Avx2, 3, 1},
    {"fastest on 4 threads", IntegrationPath::Fastest, 4, 1},
};

// The fingerprint after every presented pass of a run of `scene` with `keys`.
std::vector<uint64_t> RunFingerprints(const PassWay& way, const std::string& scene,
                                      const std::vector<std::string>& keys, uint64_t passes) {
    Use(way);
    std::vector<uint64_t> prints;
    HeadlessScript script = ScriptWithKeys(keys);
    script.end_after_frames = passes;
    PlatformHooks hooks = headless_hooks(script);
    const auto presented = hooks.frame_presented;
    hooks.frame_presented = [&prints, presented](uint64_t number) {
        prints.push_back(PassFingerprint());
        if (presented) presented(number);
    };
    platform_reset(std::move(hooks));
    run_program([&] {
        CreateState();
        StartUp();
        SceneRestartLoop(scene);
    });
    UseDefaults();
    return prints;
}

// The runs start by stepping the screen down to its smallest size (S), which
// keeps the fingerprints of the screen cheap.
const std::vector<std::string> kSmallest = {"S", "S", "S", "S", "S", "S", "S"};

std::vector<std::string> Keys(std::vector<std::string> more) {
    std::vector<std::string> keys = kSmallest;
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// Fewer passes where the sanitizers slow every step down.
// Under ThreadSanitizer, whose part is the split across threads, only the split runs.
#if defined(__SANITIZE_THREAD__)
constexpr uint64_t kPasses = 60;
constexpr bool kSplitRunsOnly = true;
#elif defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kPasses = 300;
constexpr bool kSplitRunsOnly = false;
#else
constexpr uint64_t kPasses = 1200;
constexpr bool kSplitRunsOnly = false;
#endif

struct SceneRun {
    const char* label;
    const std::string* scene;
    std::vector<std::string> keys;  // typed ahead, one dispatched per pass
    uint64_t passes;
};

void PrintTo(const SceneRun& run, std::ostream* out) { *out << run.label; }

class FastPassRuns : public ::testing::TestWithParam<SceneRun> {};

// The runs reach the impacts, the relaunches and the ejecta of every skip
// scene, with the tilt figure, the views and the colours changed on the way.
TEST_P(FastPassRuns, EveryPassEqualsThePlainPass) {
    const SceneRun& run = GetParam();
    const std::vector<uint64_t> plain = RunFingerprints(kPlain, *run.scene, run.keys, run.passes);
    ASSERT_EQ(plain.size(), run.passes);
    for (const PassWay& way : kFastWays) {
        if (kSplitRunsOnly && way.threads == 1) continue;
        SCOPED_TRACE(way.label);
        const std::vector<uint64_t> fast = RunFingerprints(way, *run.scene, run.keys, run.passes);
        ASSERT_EQ(fast.size(), plain.size());
        for (std::size_t n = 0; n < plain.size(); ++n) ASSERT_EQ(fast[n], plain[n]) << "pass " << n + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, FastPassRuns,
    ::testing::Values(SceneRun{"Overtaking", &kOvertaking, kSmallest, kPasses},
                      SceneRun{"FromAbove", &kFromAbove, kSmallest, kPasses},
                      SceneRun{"SwiftAbove", &kSwiftAbove, kSmallest, kPasses},
                      SceneRun{"Crossing", &kCrossing, kSmallest, kPasses},
                      SceneRun{"HeadOn", &kHeadOn, kSmallest, kPasses},
                      SceneRun{"KeysOnTheWay", &kFromAbove, Keys({"F8", "F12", "F9", "F11", "PgDn", "Left", "F7"}),
                               kPasses * 4 / 5},
                      // The Swift-Tuttle scenes: the planets' pulls from step 100, gravity
                      // switched off and on again, outgassing and the colour cycle.
                      SceneRun{"ImpactAtStart", &kImpactAtStart, Keys({"F9", "F9", "`", "F6", "`"}), kPasses},
                      SceneRun{"Orbit", &kOrbit, kSmallest, kPasses}),
    [](const ::testing::TestParamInfo<SceneRun>& param) { return std::string(param.param.label); });

// ---------------------------------------------------------------------------
// Cells at the kernel's edges, one pass each
// ---------------------------------------------------------------------------

// One pass with each way from the same state; the fingerprints and the
// shared values the pass leaves must agree.
void ExpectOnePassEqual(const std::function<void()>& place, const std::string& scene = kOvertaking,
                        int32_t step = 300) {
    auto before = std::make_unique<SimulationState>();
    constexpr int kWays = 1 + std::size(kFastWays);
    uint64_t prints[kWays];
    uint32_t randoms[kWays];
    const PassWay* ways[kWays] = {&kPlain};
    for (int k = 1; k < kWays; ++k) ways[k] = &kFastWays[k - 1];
    WithScene(scene, [&] {
        Sim.StepCount = step;
        place();
        *before = Sim;
        const uint32_t random = random_state();
        for (int k = 0; k < kWays; ++k) {
            Sim = *before;
            set_random_state(random);
            clear_screen();
            Use(*ways[k]);
            for (int pass = 0; pass < 2; ++pass) {
                Sim.StepCount += 1;  // one pass of each visiting order
                IntegrateParticles();
            }
            prints[k] = PassFingerprint();
            randoms[k] = random_state();
        }
        UseDefaults();
    });
    for (int k = 1; k < kWays; ++k) {
        EXPECT_EQ(prints[k], prints[0]) << ways[k]->label;
        EXPECT_EQ(randoms[k], randoms[0]) << ways[k]->label;
    }
}

void Put(int i, int j, double x, double y, double vx, double vy, double state = 1) {
    Sim.ParticleX[i][j] = x;
    Sim.ParticleY[i][j] = y;
    Sim.ParticleVX[i][j] = vx;
    Sim.ParticleVY[i][j] = vy;
    Sim.ParticleState[i][j] = state;
}

TEST(FastPassCells, CellsAtEveryBoundaryOfTheKernelStepAsThePlainPass) {
    ExpectOnePassEqual([] {
        const double cx = Sim.CentralX, cy = Sim.CentralY, r = Sim.CentralRadius;
        int n = 0;
        const auto next = [&n](double x, double y, double vx = 1, double vy = -1, double state = 1) {
            ++n;
            Put(1 + n % 300, 1 + (n * 7) % 300, x, y, vx, vy, state);
        };
        // On and about the Earth's surface, inside it, at its centre.
        for (double d : {r, std::nextafter(r, 0.0), std::nextafter(r, 1e9), r + 0.5, r - 0.5, 0.0, 10.0}) {
            next(cx + d, cy);
            next(cx, cy - d);
        }
        // Distances at float rounding midpoints, so the fast forms defer.
        for (float f = 7000.0f; f < 7000.01f; f = std::nextafter(f, 8000.0f)) {
            const double midpoint = (static_cast<double>(f) + std::nextafter(f, 8000.0f)) / 2;
            next(cx + midpoint, cy);
            next(cx + std::nextafter(midpoint, 0.0), cy);
        }
        // Near the far cut, beyond it, and numbers that are none.
        next(1.99999e10, 0, 1e6, 0);
        next(2.1e10, 0);
        next(-1.9975e10, 1e8, -5e7, 0);
        next(NAN, 0);
        next(cx + 9000, INFINITY);
        // States at the ends of the moving range, and idle ones beside them.
        next(cx + 20000, cy, 1, 1, 3.5);
        next(cx + 20001, cy, 1, 1, std::nextafter(3.5, 4.0));
        next(cx + 20002, cy, 1, 1, std::nextafter(1.0, 0.0));
        next(cx + 20003, cy, 1, 1, 2.75);
        // Cells on the grid's edges.
        Put(1, 1, cx + 30000, cy, 1, 1);
        Put(300, 300, cx + 30001, cy, 1, 1);
        Put(300, 1, cx - 30000, cy, 1, 1);
        Put(1, 300, cx, cy + 30000, 1, 1);
    });
}

TEST(FastPassCells, ParticlesRelaunchedAfterTheNucleusHasPassedAsThePlainPass) {
    ExpectOnePassEqual([] {
        const double cx = Sim.CentralX, cy = Sim.CentralY;
        // The nucleus far past the Earth; particles inside it are thrown out
        // and launch the surface columns above them, drawing as they go.
        Put(150, 150, cx + 50000, cy + 20000, 10, 2);
        for (int k = 0; k < 40; ++k) Put(100 + k, 120 + k % 7, cx + 100 * k - 2000, cy + 50 * k, 0.5, -0.25, 1.5);
        for (int k = 0; k < 40; ++k) Put(140 + k % 5, 90 + k, cx + 30000 + k, cy - 2000, 3, 1);
    });
}

TEST(FastPassCells, TheNucleusAsTheLastCellAndTheOnlyOne) {
    ExpectOnePassEqual([] {
        for (int i = 1; i <= kGridCells; ++i) {
            for (int j = 1; j <= kGridCells; ++j) Sim.ParticleState[i][j] = 0;
        }
        Put(150, 150, Sim.CentralX + 40000, Sim.CentralY, 5, 5);
    });
    // Last in both visiting orders: no particle beyond its row or column.
    ExpectOnePassEqual([] {
        for (int i = 1; i <= kGridCells; ++i) {
            for (int j = 1; j <= kGridCells; ++j) {
                if (i > 150 || j > 150) Sim.ParticleState[i][j] = 0;
            }
        }
    });
}

TEST(FastPassCells, SwiftTuttleCellsAtTheCaptureDistanceThePlanetsAndTheMiddleLine) {
    for (const int32_t step : {3, 300}) {  // before the Sun captures, and after (with the Earth's pull on)
        SCOPED_TRACE(step);
        ExpectOnePassEqual(
            [] {
                int n = 0;
                const auto next = [&n](double x, double y, double vx = 1000, double vy = -1000) {
                    ++n;
                    Put(1 + n % 300, 1 + (n * 7) % 300, x, y, vx, vy);
                };
                // About the capture distance (its float and the neighbours), and at the Sun.
                const float capture = 35000000.0f;
                for (float f : {capture, std::nextafter(capture, 0.0f), std::nextafter(capture, 1e9f)}) {
                    next(f, 0);
                    next(0, -static_cast<double>(f));
                }
                next(0, 0);
                next(Sim.SunX + 1e-3, Sim.SunY);
                // Within, at and beyond each planet's reach.
                for (double planetX : {Sim.EarthPlanetX, Sim.MarsX, Sim.JupiterX, Sim.SaturnX}) {
                    for (double off : {1e6, 8e6, 14.99e6, 15e6, 15.01e6, 50e6, 70e6, 70.1e6}) next(planetX + off, 0);
                }
                // On the middle row and column.
                Put(150, 40, 2e8, 1e8, 5, 5);
                Put(40, 150, -2e8, 1e8, 5, 5);
            },
            kImpactAtStart, step);
    }
}

// The cell bits by column, against the bits turned one by one: blocks empty,
// full, on the grid's last lines, and scattered at random, densely and sparsely
// (each block is transposed whole or cell by cell).
TEST(FastPassCells, CellsByColumnAreTheCellsByRowTurned) {
    struct Bits {
        CellBits byRow, byColumn;
    };
    const auto bits = std::make_unique<Bits>();
    CellBits* const byRow = &bits->byRow;
    CellBits* const byColumn = &bits->byColumn;
    uint64_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return seed >> 33;
    };
    const std::function<bool(int, int)> fills[] = {
        [](int, int) { return false; },
        [](int, int) { return true; },
        [](int i, int j) { return i >= 250 || j >= 250; },
        [&next](int, int) { return next() % 7 == 0; },
        [&next](int, int) { return next() % 500 == 0; },  // a few cells a block, as the plain ones
        [](int i, int j) { return i == j || i + j == kGridCells || (i - 150) * (i - 150) + (j - 150) * (j - 150) < 1600; },
    };
    for (const auto& fill : fills) {
        for (auto& row : *byRow) {
            for (uint64_t& word : row) word = 0;
        }
        for (int i = 0; i <= kGridCells; ++i) {
            for (int j = 0; j <= kGridCells; ++j) {
                if (fill(i, j)) AddCell(*byRow, i, j);
            }
        }
        for (auto& column : *byColumn) {
            for (uint64_t& word : column) word = ~uint64_t{0};  // all overwritten
        }
        ByColumn(*byRow, *byColumn);
        for (int i = 0; i <= kGridCells; ++i) {
            for (int j = 0; j <= kGridCells; ++j) {
                ASSERT_EQ(HasCell(*byColumn, j, i), HasCell(*byRow, i, j)) << i << ", " << j;
            }
        }
        for (int j = 0; j <= kGridCells; ++j) ASSERT_EQ((*byColumn)[j][kCellWords - 1] >> (kGridCells + 1 - 256), 0u) << j;
    }
}

}  // namespace
