// The globe's debris step and display rows worked several cells at a time, held to the plain code: a real regional run frame by frame, and cells at the edges of every branch.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "main/procedures.h"
#include "tests/globe_test_support.h"

namespace {

const GlobeLanes kLanePaths[] = {GlobeLanes::Fastest, GlobeLanes::Avx2};

std::string PathName(GlobeLanes lanes) {
    return lanes == GlobeLanes::Fastest ? "fastest" : lanes == GlobeLanes::Avx2 ? "avx2" : "plain";
}

// Sets the path for one scope and puts the fastest back after it.
struct LanesFor {
    explicit LanesFor(GlobeLanes lanes) { SetGlobeLanes(lanes); }
    ~LanesFor() { SetGlobeLanes(GlobeLanes::Fastest); }
};

// Every bit of the grid's per-cell values.
uint64_t GridHash() {
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t k = 0; k < size; ++k) hash = (hash ^ bytes[k]) * 1099511628211ull;
    };
    for (const GridArray* a : {&Sim.ParticleState, &Sim.ParticleX, &Sim.ParticleY, &Sim.ParticleZ, &Sim.ParticleVX,
                               &Sim.ParticleVY, &Sim.ParticleVZ, &Sim.ParticlePrevX, &Sim.ParticlePrevY,
                               &Sim.ParticlePrevZ, &Sim.ParticlePrev2X, &Sim.ParticlePrev2Y, &Sim.ParticlePrev2Z}) {
        mix(a, sizeof(GridArray));
    }
    return hash;
}

struct RegionalRun {
    std::vector<uint64_t> frames;  // every presented frame's hash
    uint64_t grid = 0;             // the grid at the end
    Colour markColour = 0;
};

// "Saginaw 1" from the start-up: the regional phase, then the globe well past
// the impact, with keys that change the view, the zoom, the crater mode, the
// colours, the Earth's turn, fires and speed circles along the way.
RegionalRun RunSaginaw(GlobeLanes lanes) {
    LanesFor path(lanes);
    const std::vector<std::pair<uint64_t, std::string>> keys = {
        {545, "F6"},  {560, "Ctrl+X"}, {575, "PgDn"}, {590, "F6"},  {600, "`"},    {610, "F8"},
        {620, "F10"}, {625, "F10"},    {630, "F9"},   {635, "F9"},  {640, "Ctrl+X"}, {650, "PgUp"},
        {655, "PgUp"}, {665, "F7"},    {670, "Ctrl+Z"}, {675, "Ctrl+Z"}, {680, "Ctrl+Z"}};
    HeadlessScript script;
    for (const auto& [frame, name] : keys) script.keys.push_back({frame, key_from_name(name).value()});
    script.end_after_frames = 700;
    RegionalRun run;
    run.frames = PresentedFrameHashes(
        script,
        [] {
            CreateState();
            StartUp();
            set_screen(new_image(800, 450));
            SceneRestartLoop(kSaginaw1);
        },
        true);
    run.grid = GridHash();
    run.markColour = Sim.MarkColour;
    return run;
}

}  // namespace

TEST(GlobeLanes, ARegionalRunPresentsThePlainRunsFramesAndLeavesItsGrid) {
    const RegionalRun plain = RunSaginaw(GlobeLanes::Plain);
    ASSERT_EQ(plain.frames.size(), 700u);
    for (const GlobeLanes lanes : kLanePaths) {
        SCOPED_TRACE(PathName(lanes));
        const RegionalRun run = RunSaginaw(lanes);
        ASSERT_EQ(run.frames.size(), plain.frames.size());
        for (std::size_t n = 0; n < run.frames.size(); ++n) {
            if (run.frames[n] != plain.frames[n]) {
                ADD_FAILURE() << "frame " << n + 1 << " differs";
                break;
            }
        }
        EXPECT_EQ(run.grid, plain.grid);
        EXPECT_EQ(run.markColour, plain.markColour);
    }
}

namespace {

constexpr double kR = 6371;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Deterministic values in [0, 1).
struct Draws {
    uint32_t seed;
    double next() {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    }
};

void PlaceCell(int i, int j, double state, double x, double y, double z, double vx, double vy, double vz,
               double size) {
    PlaceDebris(i, j, x, y, z, vx, vy, vz, size, rgb_colour(40 * (j % 7), 200, 30 * (i % 5)));
    Sim.ParticleState[i][j] = state;
}

// Rows 1 to 4 of flying debris: rows 1 and 2 spread over the altitudes of
// every density band with speeds of 0 to 12 km/s; row 3 at the edges of each
// branch of the step; row 4 landed debris near the surface and far out; and
// cells past the last column, which no step may touch.
void FlightCells() {
    Draws d{97531};
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= kGridCells; ++j) {
            const double lat = 3 * (d.next() - 0.5), lon = 6.283 * d.next();
            const double r = kR + 2 + (i == 1 ? 300 : 30) * d.next() * d.next();
            const double speed = 12 * d.next();
            PlaceCell(i, j, i == 4 ? 1 : 1.2 + d.next(), r * std::cos(lat) * std::cos(lon),
                      r * std::cos(lat) * std::sin(lon), r * std::sin(lat), speed * (d.next() - 0.5),
                      speed * (d.next() - 0.5), speed * (d.next() - 0.5), d.next() < 0.05 ? 0 : 400 * d.next());
            Sim.ParticlePrevX[i][j] = Sim.ParticleX[i][j] - 1;
            Sim.ParticlePrev2X[i][j] = Sim.ParticleX[i][j] - 2;
            Sim.ParticlePrev2Y[i][j] = Sim.ParticleY[i][j] + 1;
        }
    }
    int j = 1;
    const auto edge = [&](double state, double x, double y, double z, double vx, double vy, double vz, double size) {
        PlaceCell(3, j++, state, x, y, z, vx, vy, vz, size);
    };
    // Exactly on each band's bound, and a little below it.
    for (const DensityBand& band : kAirDensity) {
        edge(1.5, kR + band.below, 0, 0, 0, 3, 0, 100);
        edge(1.5, 0, -(kR + band.below) + 1e-4, 0, 0, 0, -2, 100);
    }
    edge(1.5, kR + 100, 0, 0, 0, 0, 0, 100);            // at rest: no drag
    edge(1.5, kR + 100, 0, 0, 0, 0, 0, 0);              // at rest, no mass
    edge(1.5, kR + 5, 0, 0, 0, 3, 0, 0);                // no mass: stopped
    edge(1.5, kR + 0.5, 0, 0, 0, 11, 0, 1e-3);          // the drag exceeds the speed
    edge(1.5, kR + 2, 0, 0, 0, 0, 0, 50);               // lands where it is
    edge(1.5, 0, 0, kR + 2.001, 0, 0, -0.0005, 50);     // lands near the bound
    edge(1.5, 49999, 0, 0, 2, 0, 0, 50);                // leaves past 50,000 km
    edge(1.5, 49999.99, 0, 0, 0.0001, 0, 0, 50);
    edge(1.5, 1e200, 0, 0, 0, 0, 0, 50);                // squares overflow
    edge(1.5, kNaN, 0, 0, 0, 1, 0, 50);
    edge(1.5, kR + 40, 0, 0, kNaN, 0, 0, 50);
    edge(1.5, kR + 40, 0, 0, 1, 0, 0, kNaN);
    edge(1.5, kR + 40, 0, 0, kInf, 0, 0, 50);
    edge(1.5, 0, 0, 0, 1, 0, 0, 50);                    // at the centre
    edge(0.5, kR + 1, 0, 0, 0, 0, 0, 50);               // between 0 and 1: only its landing test
    edge(0.5, 60000, 0, 0, 0, 0, 0, 50);
    edge(kNaN, kR + 40, 0, 0, 1, 1, 1, 50);
    edge(-1, kR + 40, 0, 0, 1, 1, 1, 50);
    edge(1, 48989, 0, 0, 0, 0, 0, 50);                  // landed, near the removal distance
    edge(1, 0, 50001, 0, 0, 0, 0, 50);
    edge(1, 35000, 35000, 0, 0, 0, 0, 50);
    edge(1, kNaN, 0, 0, 0, 0, 0, 50);
    edge(1, 1e200, 0, 0, 0, 0, 0, 50);
    // Row 4: some landed debris far out.
    for (int k = 1; k <= kGridCells; k += 7) Sim.ParticleX[4][k] = 40000 + 2000 * (k % 11);
    // Past the grid's last column: never stepped.
    for (int k = kGridCells + 1; k <= kLaneCells; ++k) {
        PlaceCell(3, k, 1.5, kR + 40, 0, 0, 1, 0, 0, 50);
        PlaceCell(4, k, 1, 45000, 10000, 0, 0, 0, 0, 50);
    }
}

}  // namespace

TEST(GlobeLanes, TheDebrisStepOfEdgeCellsIsThePlainStep) {
    RunGlobe(kSaginaw1, 1, [] {
        FlightCells();
        const auto saved = std::make_unique<SimulationState>(Sim);
        struct Pass {
            float step;
            bool drag, turning;
        };
        // Before the landing, before the drag, with the drag, past the removal.
        const Pass passes[] = {{2, true, true}, {10, true, false}, {31, true, true}, {40, false, true},
                               {3600, true, true}};
        for (const Pass& p : passes) {
            SCOPED_TRACE(testing::Message() << "step " << p.step << " drag " << p.drag << " turning " << p.turning);
            GlobeRun run;
            run.AirDrag = p.drag;
            const auto stepThrice = [&](GlobeLanes lanes) {
                LanesFor path(lanes);
                Sim = *saved;
                Sim.EarthRotation = p.turning ? "Yes" : "No";
                Sim.ShowFires = "No";
                Sim.RotationStep = 0.01;  // a turn large enough to move every landed cell
                for (int n = 0; n < 3; ++n) {
                    run.GlobeStep = p.step + static_cast<float>(n);
                    FlyDebris(run);
                }
                return GridHash();
            };
            const uint64_t plain = stepThrice(GlobeLanes::Plain);
            for (const GlobeLanes lanes : kLanePaths) EXPECT_EQ(stepThrice(lanes), plain) << PathName(lanes);
        }
        Sim = *saved;
    });
}

namespace {

// Rows 1 to 3 as the marks' own test scatters them, with the edge cells of
// the display in row 4: positions and sizes that are no number or infinite,
// points on the dividing plane (both zeros), at the Earth's radius, marks far
// off the screen, whose pixels lie near the largest exactly rounded values,
// and marks whose ends lie on one pixel, two in a row, a column or a diagonal.
void DisplayCells(double windowWidth) {
    Draws d{2468};
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= kGridCells; ++j) {
            const double lat = 1.5 * (d.next() - 0.5), lon = 3.14159 + 1.5 * (d.next() - 0.5);
            const double r = kR + (d.next() < 0.5 ? 0 : 300 * d.next());
            const double x = r * std::cos(lat) * std::cos(lon), y = r * std::cos(lat) * std::sin(lon);
            const double z = r * std::sin(lat);
            // Marks of up to a few pixels long.
            const double step = 0.01 * windowWidth * d.next() * d.next();
            PlaceCell(i, j, d.next() < 0.3 ? 1.2 : 1, x, y, z, 3 * d.next(), 0, 1, d.next() < 0.05 ? 0 : 400 * d.next());
            Sim.ParticlePrev2X[i][j] = x + step * (d.next() - 0.5);
            Sim.ParticlePrev2Y[i][j] = y + step * (d.next() - 0.5);
            Sim.ParticlePrev2Z[i][j] = z + step * (d.next() - 0.5);
        }
    }
    int j = 1;
    const auto edge = [&](double state, double x, double y, double z, double qx, double qy, double qz, double size) {
        PlaceCell(4, j, state, x, y, z, 1, 2, 3, size);
        Sim.ParticlePrev2X[4][j] = qx;
        Sim.ParticlePrev2Y[4][j] = qy;
        Sim.ParticlePrev2Z[4][j] = qz;
        ++j;
    };
    const double pixel = windowWidth / 800;  // about a pixel of the smallest screen
    for (const double state : {1.0, 1.5}) {
        for (const double big : {kNaN, kInf, -kInf, 1e300, 2.9e17, -1.3e17, 1e17, 1e15, 3e14, -1e13}) {
            edge(state, big, -100, 5000, -100, -100, 5000, 100);
            edge(state, -100, big, 5000, -100, -100, 5000, 100);
            edge(state, -100, -100, big, -100, -100, 5000, 100);
            edge(state, -100, -100, 5000, big, big, big, 100);
            edge(state, -100, -100, 5000, -100, -100, 5000, big);
        }
        for (const double zero : {0.0, -0.0}) {
            edge(state, zero, zero, zero, zero, zero, zero, 100);
            edge(state, zero, 3000, 5000, 1, 3000, 5000, 100);
            edge(state, 3000, zero, 5000, 3000, 1, 5000, 100);
            edge(state, 3000, 5000, zero, 3000, 5000, 1, 100);
        }
        // At the Earth's radius as the views see it and as the distance rounds.
        edge(state, 100, kR, 0, 100, kR, 0, 100);
        edge(state, -100, 0, kR, -100, 0, kR, 100);
        edge(state, -100, kR, 0, -100, kR, 0, 100);
        edge(state, kR, 0, 0, kR, 0, 0, 100);
        edge(state, -kR, 0, 0, -kR, 0, 0, 100);
        edge(state, 0, 0, -kR, 0, 0, -kR, 100);
        edge(state, -kR * 0.6, kR * 0.8, 0, -kR * 0.6, kR * 0.8, 0, 100);
        // Mark ends a pixel apart in each direction, and across the largest size.
        for (const double dx : {0.0, 1.0, -1.0}) {
            for (const double dz : {0.0, 1.0, -1.0}) {
                edge(state, -3000, 1000, 2000, -3000, 1000 + dx * pixel, 2000 + dz * pixel, 250);
                edge(state, -3000, 1000, 2000, -3000, 1000 + 2 * dx * pixel, 2000 + 2 * dz * pixel, 250);
            }
        }
        edge(state, -3000, 1000, 2000, -3000, 1000, 2000, 0);
        edge(state, -3000, 1000, 2000, -3000, 1000, 2000, -250);
        edge(state, -3000, 1000, 2000, -3000, 1000, 2000, 1e6);
    }
    for (const double state : {0.5, 0.0, -1.0, kNaN}) edge(state, -3000, 1000, 2000, -3000, 1000, 2000, 100);
}

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

bool SameShapes(const std::vector<Shape>& a, const std::vector<Shape>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t n = 0; n < a.size(); ++n) {
        const Shape &s = a[n], &t = b[n];
        if (s.kind != t.kind || s.joined != t.joined || s.colour != t.colour || !SameBits(s.x, t.x) ||
            !SameBits(s.y, t.y) || !SameBits(s.x2, t.x2) || !SameBits(s.y2, t.y2) || !SameBits(s.radius, t.radius)) {
            return false;
        }
    }
    return true;
}

// What the display pass hands to the drawing for rows 1 to 4, row by row,
// without drawing it; and the mark colour it leaves.
std::vector<std::vector<Shape>> RowsHandedOver(GlobeLanes lanes, GlobeViewName view, Colour& markColour) {
    LanesFor path(lanes);
    GlobeRun run;
    run.GlobeView = view;
    run.ImpactReached = true;
    DisplayPass pass = StartDisplayPass();
    std::vector<std::vector<Shape>> rows;
    Sim.MarkColour = 0;
    for (int i = 1; i <= 4; ++i) {
        DrawDisplayRow(run, pass, i);
        rows.emplace_back(pass.pending.begin(), pass.pending.begin() + static_cast<std::ptrdiff_t>(pass.pendingCount));
        pass.pendingCount = 0;
    }
    markColour = Sim.MarkColour;
    return rows;
}

}  // namespace

TEST(GlobeLanes, TheDisplayRowsOfEdgeCellsHandOverThePlainShapes) {
    AfterStartUp([] {
        Sim.CentralRadius = kR;
        enum class Mapping { Up, Down, Pixels };
        for (const MarkWindow& w : kMarkWindows) {
            DisplayCells(w.x2 - w.x1);
            for (const char* mode : {"Both", "Craters", "Words", "None"}) {
                for (const int colours : {0, 1, 2}) {  // own, uniform, speed circles
                    const bool uniform = colours == 1;
                    for (const Mapping mapping : {Mapping::Up, Mapping::Down, Mapping::Pixels}) {
                        for (const bool narrowPort : {false, true}) {
                            for (int v = 0; v < 6; ++v) {
                                const auto view = static_cast<GlobeViewName>(v);
                                SCOPED_TRACE(testing::Message()
                                             << w.x2 - w.x1 << " km, " << mode << ", colours " << colours
                                             << ", mapping " << static_cast<int>(mapping) << ", port "
                                             << narrowPort << ", " << GlobeViewText(view));
                                Sim.CraterMode = mode;
                                Sim.UniformColourName = uniform ? "Red" : "No";
                                Sim.UniformColour = rgb_colour(255, 0, 0);
                                Sim.DisplaySpeeds = colours == 2 ? "Yes" : "No";
                                SetWindow(w.x1, w.y1, w.x2, w.y2);
                                if (mapping == Mapping::Up) set_window_coordinates(w.x1, w.y1, w.x2, w.y2);
                                if (mapping == Mapping::Down) set_window_coordinates_y_down(w.x1, w.y1, w.x2, w.y2);
                                if (mapping == Mapping::Pixels) clear_window_coordinates();
                                if (narrowPort) set_view_port(300, 200, 700, 400);
                                Colour plainColour = 0;
                                const auto plain = RowsHandedOver(GlobeLanes::Plain, view, plainColour);
                                for (const GlobeLanes lanes : kLanePaths) {
                                    Colour colour = 0;
                                    const auto rows = RowsHandedOver(lanes, view, colour);
                                    for (int i = 0; i < 4; ++i) {
                                        EXPECT_TRUE(SameShapes(rows[i], plain[i])) << PathName(lanes) << " row " << i + 1;
                                    }
                                    EXPECT_EQ(colour, plainColour) << PathName(lanes);
                                }
                                set_whole_screen_view_port();
                            }
                        }
                    }
                }
            }
        }
    });
}
