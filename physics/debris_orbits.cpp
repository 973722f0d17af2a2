// The debris-orbit diagram of the pause page: the solar system out to Saturn and the orbits of the nucleus and its debris.
#include "physics/debris_orbits.h"

#include <cmath>
#include <optional>
#include <string>

#include "state/scenarios.h"
#include "state/state.h"
#include "physics/physics.h"

namespace {

// The diagram is in units of 1000 km; the Earth's orbit is 1 AU.
constexpr float kEarthOrbit = 149600;
constexpr double kEarthOrbitalSpeed = 29.79;  // km/s

constexpr double kWindowX1 = -1400000, kWindowY1 = -300000, kWindowX2 = 400000, kWindowY2 = 300000;
constexpr PixelRect kInset{1150, 200, 1750, 537};

enum class Scene { OvertakingOrHeadOn, Crossing, FromAbove, SwiftTuttle, Other };

Scene SceneOf(const std::string& scenario) {
    const std::optional<ScenarioId> id = ScenarioNamed(scenario);
    if (!id) return Scene::Other;
    switch (*id) {
        case ScenarioId::Overtaking:
        case ScenarioId::HeadOn: return Scene::OvertakingOrHeadOn;
        case ScenarioId::CrossingFromSun: return Scene::Crossing;
        case ScenarioId::SwiftTuttleFromAbove:
        case ScenarioId::FromAbove45: return Scene::FromAbove;
        case ScenarioId::ImpactAtStart:
        case ScenarioId::OrbitOutgassing: return Scene::SwiftTuttle;
        default: return Scene::Other;
    }
}

// Every stride-th moving Earth particle is drawn; the steeper impacts throw
// fewer of them, so they are sampled more densely.
int EarthDebrisStride(const std::string& scenario) {
    const std::optional<ScenarioId> id = ScenarioNamed(scenario);
    if (id == ScenarioId::FromAbove45 || id == ScenarioId::HeadOn || id == ScenarioId::SwiftTuttleFromAbove) return 4;
    return 8;
}

// The right end of the ellipse lies on the Earth's orbit, where the body was.
OrbitEllipse Standard(float a, Colour colour) { return {kEarthOrbit - a, 0, a, colour, 0.5}; }

// The crossing scene's orbits are shifted and, beyond a = 1,000,000, drawn
// with a centre that keeps a × f at 400,000.
OrbitEllipse Crossing(float a, float radius, Colour colour) {
    float f = 0.4f;
    if (a > 1000000) f = 1000000 * f / a;
    const float cx = 10000 - a * f;
    const float cy = static_cast<float>(100000 * static_cast<double>(f) - 0.29 * static_cast<double>(a));
    return {cx, cy, radius, colour, 0.5};
}

bool CrossingDrawn(float a) { return a > 0 && a < 5000000; }

// The Swift-Tuttle scenes hold heliocentric velocities in m/s and positions
// in km about the Sun: the orbit follows from the particle's own distance
// and speed, with the Sun's parameter in km³/s². Negative for an open orbit.
float SolarOrbitSemiMajorAxis(double x, double y, double vx, double vy) {
    const double sunGM = Sim.TwoSunGM / 2;
    const double r = std::sqrt((x - Sim.SunX) * (x - Sim.SunX) + (y - Sim.SunY) * (y - Sim.SunY));
    const double speed = std::sqrt(vx * vx + vy * vy) / 1000;
    return static_cast<float>(sunGM / (2 * sunGM / r - speed * speed) / 1000);
}

void AddEarthDebris(Scene scene, std::vector<OrbitEllipse>& out) {
    const Colour colour = rgb_colour(155, 155, 0);
    const int stride = EarthDebrisStride(Sim.Scenario);
    int counter = 0;
    for (int k = 1; k <= 7000; ++k) {
        for (int l = 1; l <= 7; ++l) {
            if (!(Sim.EarthPartVX[k][l] > 0)) continue;
            counter += 1;
            if (counter != stride) continue;
            counter = 0;
            const double vx = Sim.EarthPartVX[k][l];
            const double vy = Sim.EarthPartVY[k][l];
            if (scene == Scene::OvertakingOrHeadOn) {
                const float a = DebrisSemiMajorAxis(vx + kEarthOrbitalSpeed);
                if (a > 0) out.push_back(Standard(a, colour));
            } else if (scene == Scene::Crossing) {
                const float a =
                    DebrisSemiMajorAxis(std::sqrt(vx * vx + kEarthOrbitalSpeed * kEarthOrbitalSpeed + vy * vy));
                if (CrossingDrawn(a)) out.push_back(Crossing(a, a, colour));
            } else if (scene == Scene::FromAbove) {
                const float a =
                    DebrisSemiMajorAxis(std::sqrt(vx * vx + vy * vy + kEarthOrbitalSpeed * kEarthOrbitalSpeed));
                if (a > 0) out.push_back(Standard(a, colour));
            }
        }
    }
}

void AddCometDebris(Scene scene, std::vector<OrbitEllipse>& out) {
    const Colour colour = rgb_colour(0, 155, 155);
    int counter = 0;
    for (int i = 1; i <= kGridCells; ++i) {
        for (int j = 1; j <= kGridCells; ++j) {
            if (!(Sim.ParticleState[i][j] > 1)) continue;
            counter += 1;
            if (counter != 2) continue;
            counter = 0;
            const double vx = Sim.ParticleVX[i][j];
            const double vy = Sim.ParticleVY[i][j];
            if (scene == Scene::OvertakingOrHeadOn) {
                const float a = DebrisSemiMajorAxis(vx + kEarthOrbitalSpeed);
                if (a > 0) out.push_back(Standard(a, colour));
            } else if (scene == Scene::SwiftTuttle) {
                const float a = SolarOrbitSemiMajorAxis(Sim.ParticleX[i][j], Sim.ParticleY[i][j], vx, vy);
                if (a > 0) out.push_back(Standard(a, colour));
            } else if (scene == Scene::Crossing || scene == Scene::FromAbove) {
                const float a =
                    DebrisSemiMajorAxis(std::sqrt(vx * vx + vy * vy + kEarthOrbitalSpeed * kEarthOrbitalSpeed));
                if (scene == Scene::Crossing && CrossingDrawn(a)) out.push_back(Crossing(a, a, colour));
                if (scene == Scene::FromAbove && a > 0) out.push_back(Standard(a, colour));
            }
        }
    }
}

// The Sun, the orbits of Mercury to Saturn, Jupiter and Saturn with its ring.
// Seen from above the impact the orbits are flattened and the planets sit
// elsewhere on them.
void AddSolarSystem(bool flattened, std::vector<OrbitEllipse>& out) {
    const double orbitAspect = flattened ? 0.1 : 1;
    auto orbit = [&](float radius, Colour colour) { out.push_back({0, 0, radius, colour, orbitAspect}); };
    orbit(5000, rgb_colour(255, 255, 0));
    orbit(57910, rgb_colour(150, 50, 55));
    orbit(108200, rgb_colour(150, 150, 155));
    orbit(149600, rgb_colour(0, 0, 255));
    orbit(228000, rgb_colour(255, 100, 100));
    orbit(778000, rgb_colour(100, 255, 100));

    const float jupiterX = flattened ? -630000 : -730000;
    const float jupiterY = flattened ? 30000 : 160000;
    const float jupiterRadius = flattened ? 25000 : 28000;
    const double jupiterAspects[] = {0.1, 0.3, 0.5, 0.8, 1};
    const Colour jupiterColours[] = {rgb_colour(100, 100, 100), rgb_colour(255, 100, 100), rgb_colour(200, 200, 100),
                                     rgb_colour(255, 100, 100), rgb_colour(255, 255, 100)};
    for (int k = 0; k < 5; ++k) out.push_back({jupiterX, jupiterY, jupiterRadius, jupiterColours[k], jupiterAspects[k]});

    orbit(1434000, rgb_colour(100, 185, 100));
    const float saturnX = flattened ? -1060000 : -1360000;
    const float saturnY = flattened ? 65000 : 270000;
    for (float radius = 5000; radius <= 20000; radius += 5000) {
        out.push_back({saturnX, saturnY, radius, rgb_colour(255, 255, 100), 1});
    }
    out.push_back({saturnX, saturnY, 40000, rgb_colour(100, 255, 100), 0.2});
}

// The nucleus orbit as a band of three ellipses 1500 apart.
void AddNucleusBand(float a, bool crossing, std::vector<OrbitEllipse>& out) {
    const Colour red = rgb_colour(255, 0, 0);
    for (const float radius : {a, a + 1500, a - 1500}) {
        if (crossing) {
            if (CrossingDrawn(a)) out.push_back(Crossing(a, radius, red));
        } else {
            const OrbitEllipse centre = Standard(a, red);
            out.push_back({centre.x, centre.y, radius, red, 0.5});
        }
    }
}

void AddSolarSystemAndNucleus(Scene scene, std::vector<OrbitEllipse>& out) {
    const double vx = Sim.ParticleVX[150][150];
    const double vy = Sim.ParticleVY[150][150];
    switch (scene) {
        case Scene::SwiftTuttle: {
            out.push_back({0, 0, 10000, rgb_colour(0, 0, 255), 1});
            const float a = SolarOrbitSemiMajorAxis(Sim.ParticleX[150][150], Sim.ParticleY[150][150], vx, vy);
            if (a > 0) out.push_back(Standard(a, rgb_colour(255, 0, 0)));
            break;
        }
        case Scene::OvertakingOrHeadOn:
            AddSolarSystem(false, out);
            AddNucleusBand(DebrisSemiMajorAxis(vx + kEarthOrbitalSpeed), false, out);
            break;
        case Scene::Crossing:
            AddSolarSystem(false, out);
            AddNucleusBand(DebrisSemiMajorAxis(std::sqrt(vx * vx + vy * vy)), true, out);
            break;
        case Scene::FromAbove: {
            AddSolarSystem(true, out);
            double v = std::sqrt(vx * vx + vy * vy);
            if (v > 42) v = 42.1;  // just below the escape speed, so that the orbit stays closed
            AddNucleusBand(DebrisSemiMajorAxis(v), false, out);
            break;
        }
        case Scene::Other:
            break;
    }
}

// The black frame of the diagram with the window of the solar system. Full
// screen it covers the whole screen, whatever its size. The inset keeps its
// scale on a screen too small for it: the part beyond the edge is cut off.
// False when no pixel of the inset lies on the screen.
bool SetDiagramFrame(bool fullScreen) {
    const Colour black = rgb_colour(0, 0, 0);
    const Colour border = rgb_colour(100, 100, 50);
    const ImageHandle screen = screen_image();
    const int width = image_width(screen);
    const int height = image_height(screen);
    if (fullScreen) {
        set_view_port(0, 0, width - 1, height - 1, black, border);
        set_window_coordinates(kWindowX1, kWindowY1, kWindowX2, kWindowY2);
        clear_screen();
        display_frame();
        return true;
    }
    if (kInset.x1 > width - 1 || kInset.y1 > height - 1) return false;
    set_view_port_clipped(kInset.x1, kInset.y1, kInset.x2, kInset.y2, black, border);
    const PixelRect v = view_port();
    double x2 = kWindowX2;
    double y1 = kWindowY1;
    if (v.x2 < kInset.x2 && v.x2 > v.x1) {
        x2 = kWindowX1 + (kWindowX2 - kWindowX1) * (v.x2 - v.x1) / (kInset.x2 - kInset.x1);
    }
    if (v.y2 < kInset.y2 && v.y2 > v.y1) {
        y1 = kWindowY2 - (kWindowY2 - kWindowY1) * (v.y2 - v.y1) / (kInset.y2 - kInset.y1);
    }
    set_window_coordinates(kWindowX1, y1, x2, kWindowY2);
    return true;
}

}  // namespace

float DebrisSemiMajorAxis(double speed) {
    // 2GM/r at 1 AU in m²/s², against the speed in m/s; formed in extended precision.
    const double escapeTerm = Sim.TwoSunGM / 149.6;
    const double metresPerSecond = 1000 * speed;
    const long double square = static_cast<long double>(metresPerSecond) * metresPerSecond;
    const long double a = Sim.SunGM / (escapeTerm - square) * 1000;
    return static_cast<float>(a);
}

std::vector<OrbitEllipse> DebrisOrbitEllipses() {
    std::vector<OrbitEllipse> out;
    const Scene scene = SceneOf(Sim.Scenario);
    AddEarthDebris(scene, out);
    AddCometDebris(scene, out);
    AddSolarSystemAndNucleus(scene, out);
    return out;
}

void DrawDebrisOrbits() {
    if (!SetDiagramFrame(Sim.OrbitViewFull == "Yes")) return;
    for (const OrbitEllipse& e : DebrisOrbitEllipses()) {
        draw_circle(e.x, e.y, e.radius, e.colour, std::nullopt, std::nullopt, e.aspect);
    }
}
