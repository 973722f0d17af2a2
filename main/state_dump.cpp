// A plain-text dump of the observable simulation state, for the headless runner and tests.
#include "main/state_dump.h"

#include <cstdio>
#include <string>

#include "globe/globe.h"
#include "state/state.h"
#include "platform/platform.h"

namespace {

constexpr int kEjectaColumnsMoved = 6300;
constexpr int kEarthLayersBuilt = 7;

// Round-trip exact: 17 significant digits are enough for any double.
std::string Exact(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// Printable ASCII as it stands; quotes, backslashes and other bytes escaped,
// so that every text stays on one line and reads back unambiguously.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
    }
    return out + "\"";
}

struct StateCounts {
    long empty = 0, idle = 0, comet = 0, debris = 0, parked = 0, moving = 0, other = 0;
};

StateCounts CountParticleStates() {
    StateCounts n;
    for (int i = 1; i <= kGridCells; ++i) {
        for (int j = 1; j <= kGridCells; ++j) {
            const double s = Sim.ParticleState[i][j];
            if (s == 0) {
                ++n.empty;
            } else if (s > 0 && s < 1) {
                ++n.idle;
            } else if (s == 1) {
                ++n.comet;
            } else if (s == 1.2) {
                ++n.debris;
            } else if (s == 2) {
                ++n.parked;
            } else if (s > 1 && s <= 3.5) {
                ++n.moving;
            } else {
                ++n.other;
            }
        }
    }
    return n;
}

// Columns the main loop moves in which any layer has left its rest (x velocity not 0).
long EjectaColumnsInFlight() {
    long columns = 0;
    for (int k = 1; k <= kEjectaColumnsMoved; ++k) {
        for (int l = 1; l <= kEarthLayersBuilt; ++l) {
            if (Sim.EarthPartVX[k][l] != 0) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

void Line(std::ostream& out, const char* name, const std::string& value) {
    out << name << ": " << value << '\n';
}

// The settings the keys and the image-saving dialog change: image series,
// display and planet gravity switches, comet radius, auto zoom, world window.
void KeySettingLines(std::ostream& out) {
    Line(out, "SaveCount", std::to_string(Sim.SaveCount));
    Line(out, "SaveInterval", std::to_string(Sim.SaveInterval));
    Line(out, "SaveFileName", Quoted(Sim.SaveFileName));
    Line(out, "ShowPaths", std::to_string(Sim.ShowPaths));
    Line(out, "PathMode", std::to_string(Sim.PathMode));
    Line(out, "LatitudeLines", std::to_string(Sim.LatitudeLines));
    Line(out, "UniformColourName", Sim.UniformColourName);
    Line(out, "EarthGravity", Sim.EarthGravity);
    Line(out, "MarsGravity", Sim.MarsGravity);
    Line(out, "JupiterGravity", Sim.JupiterGravity);
    Line(out, "SaturnGravity", Sim.SaturnGravity);
    Line(out, "OuterGravity", Sim.OuterGravity);
    Line(out, "CometRadius", Exact(Sim.CometRadius));
    Line(out, "AutoZoom", std::to_string(Sim.AutoZoom));
    Line(out, "WindowX1", Exact(Sim.WindowX1));
    Line(out, "WindowY1", Exact(Sim.WindowY1));
    Line(out, "WindowX2", Exact(Sim.WindowX2));
    Line(out, "WindowY2", Exact(Sim.WindowY2));
}

void NucleusLines(std::ostream& out) {
    const double ni = Sim.NucleusI;
    const double nj = Sim.NucleusJ;
    if (!(ni >= 0 && ni <= kGridLast && nj >= 0 && nj <= kGridLast)) {
        for (const char* name : {"NucleusX", "NucleusY", "NucleusVX", "NucleusVY"}) Line(out, name, "none");
        return;
    }
    const int i = to_i32(ni);
    const int j = to_i32(nj);
    Line(out, "NucleusX", Exact(Sim.ParticleX[i][j]));
    Line(out, "NucleusY", Exact(Sim.ParticleY[i][j]));
    Line(out, "NucleusVX", Exact(Sim.ParticleVX[i][j]));
    Line(out, "NucleusVY", Exact(Sim.ParticleVY[i][j]));
}

// The planets' positions and the solar-system scenes' events: the Jupiter
// break-up and the Earth encounters with their steps, the nucleus's closest Earth approach.
void SolarSystemLines(std::ostream& out) {
    const struct {
        const char* name;
        double x, y, z;
    } bodies[] = {
        {"EarthPlanet", Sim.EarthPlanetX, Sim.EarthPlanetY, Sim.EarthPlanetZ},
        {"Mars", Sim.MarsX, Sim.MarsY, Sim.MarsZ},
        {"Jupiter", Sim.JupiterX, Sim.JupiterY, Sim.JupiterZ},
        {"JupiterMoon", Sim.JupiterMoonX, Sim.JupiterMoonY, Sim.JupiterMoonZ},
        {"Saturn", Sim.SaturnX, Sim.SaturnY, Sim.SaturnZ},
        {"Uranus", Sim.UranusX, Sim.UranusY, Sim.UranusZ},
        {"Neptune", Sim.NeptuneX, Sim.NeptuneY, Sim.NeptuneZ},
    };
    for (const auto& b : bodies) {
        out << b.name << "XYZ: " << Exact(b.x) << ' ' << Exact(b.y) << ' ' << Exact(b.z) << '\n';
    }
    Line(out, "JupiterBreakup", Sim.JupiterBreakup);
    Line(out, "JupiterBreakupStep", std::to_string(Sim.JupiterBreakupStep));
    Line(out, "EarthNear", Sim.EarthNear);
    Line(out, "EarthBreakupDone", Sim.EarthBreakupDone);
    Line(out, "EarthEncounters", std::to_string(Sim.EarthEncounterCount));
    Line(out, "FirstEarthEncounterStep", std::to_string(Sim.FirstEarthEncounterStep));
    Line(out, "ClosestEarthDist", Exact(Sim.ClosestEarthDist));
    Line(out, "ClosestEarthStep", std::to_string(Sim.ClosestEarthStep));
}

// What the last globe run reached: its frames and step counter, the frame of
// the first body contact, its view, the outline points loaded, the debris of
// the rows it flies by state, and the five bodies.
void GlobeLines(std::ostream& out) {
    const GlobeRecord& record = Sim.LastGlobeRun;
    Line(out, "GlobeFrame", std::to_string(record.Frame));
    Line(out, "GlobeStep", Exact(record.GlobeStep));
    Line(out, "GlobeFirstContactFrame", std::to_string(record.FirstContactFrame));
    Line(out, "GlobeView", record.View);
    Line(out, "OutlinePoints", std::to_string(record.OutlinePoints));
    long flying = 0, landed = 0, idle = 0, empty = 0;
    for (int i = 1; i <= kGlobeRowsLast; ++i) {
        for (int j = 1; j <= kGridCells; ++j) {
            const double s = Sim.ParticleState[i][j];
            if (s > 1) {
                ++flying;
            } else if (s == 1) {
                ++landed;
            } else if (s > 0) {
                ++idle;
            } else {
                ++empty;
            }
        }
    }
    Line(out, "GlobeDebrisFlying", std::to_string(flying));
    Line(out, "GlobeDebrisLanded", std::to_string(landed));
    Line(out, "GlobeDebrisIdle", std::to_string(idle));
    Line(out, "GlobeCellsEmpty", std::to_string(empty));
    for (int b = 0; b < 5; ++b) {
        out << "GlobeBody" << b << "XYZ: " << Exact(record.BodyX[b]) << ' ' << Exact(record.BodyY[b]) << ' '
            << Exact(record.BodyZ[b]) << '\n';
    }
}

// The demonstration's counts, once it has set up a grid: its counters as
// the last comet left them, and the bins 0 to 20 of the statistics.
void DemonstrationLines(std::ostream& out) {
    const DemonstrationTally& t = Sim.DemoTally;
    if (!t.Ran) return;
    Line(out, "DemoCaptureWidth", Exact(t.CaptureBand));
    Line(out, "DemoGridStepY", Exact(t.GridStepY));
    Line(out, "DemoGridStepZ", Exact(t.GridStepZ));
    Line(out, "DemoCometsCalculated", Exact(t.CometsCalculated));
    Line(out, "DemoCometsImpacting", Exact(t.CometsImpacting));
    Line(out, "DemoCometsMissed", Exact(t.CometsMissed));
    Line(out, "DemoCometsSkipped", Exact(t.CometsSkipped));
    constexpr int kLastBin = 20;
    std::string counts, shares;
    for (int b = 0; b <= kLastBin; ++b) {
        counts += (b > 0 ? " " : "") + Exact(Sim.ImpactCount[b]);
        // The number text as the screens show it, without its leading blank.
        shares += (b > 0 ? " " : "") + trim_leading_spaces(double_to_string(Sim.ImpactPercent[b]));
    }
    Line(out, "DemoImpactCount", counts);
    Line(out, "DemoImpactPercent", shares);
}

// The crater table's count, and what the last regional run did before the
// globe: each comet's passes of first contact and full impact, the fragments
// each debris release freed, the random generator's state when the fifth
// comet's flight had ended, and the crater records it wrote.
void RegionalLines(std::ostream& out) {
    Line(out, "CraterCount", std::to_string(Sim.CraterCount));
    const RegionalRecord& record = Sim.LastRegionalRun;
    if (!record.Ran) return;
    std::string contact, impact, released;
    for (int n = 0; n < kRegionalComets; ++n) {
        contact += (n > 0 ? " " : "") + std::to_string(record.FirstContactPass[n]);
        impact += (n > 0 ? " " : "") + std::to_string(record.ImpactPass[n]);
    }
    for (size_t call = 0; call < record.ReleasedCells.size(); ++call) {
        released += (call > 0 ? " " : "") + std::to_string(record.ReleasedCells[call]);
    }
    Line(out, "RegionalFirstContactPass", contact);
    Line(out, "RegionalImpactPass", impact);
    Line(out, "RegionalReleasedCells", released);
    Line(out, "RegionalRandomState", std::to_string(record.RandomStateAfterFlights));
    const int last = Sim.CraterCount < kCraterRecordsLast ? Sim.CraterCount : kCraterRecordsLast;
    for (int r = 1; r <= last; ++r) {
        const int n = record.CraterComet[r];
        out << "Crater: " << r << ' ' << n << ' ' << Exact(Sim.CraterX[r][n]) << ' ' << Exact(Sim.CraterY[r][n]) << ' '
            << Exact(Sim.CraterZ[r][n]) << ' ' << Exact(Sim.CraterRadius[r][n]) << '\n';
    }
}

}  // namespace

void DumpState(std::ostream& out) {
    Line(out, "Scenario", Sim.Scenario);
    Line(out, "StepCount", std::to_string(Sim.StepCount));
    const ImageHandle screen = screen_image();
    Line(out, "ScreenWidth", std::to_string(screen != 0 ? image_width(screen) : 0));
    Line(out, "ScreenHeight", std::to_string(screen != 0 ? image_height(screen) : 0));
    Line(out, "RandomState", std::to_string(random_state()));

    const StateCounts n = CountParticleStates();
    Line(out, "ParticlesEmpty", std::to_string(n.empty));
    Line(out, "ParticlesIdle", std::to_string(n.idle));
    Line(out, "ParticlesComet", std::to_string(n.comet));
    Line(out, "ParticlesDebris", std::to_string(n.debris));
    Line(out, "ParticlesParked", std::to_string(n.parked));
    Line(out, "ParticlesMoving", std::to_string(n.moving));
    Line(out, "ParticlesOther", std::to_string(n.other));

    Line(out, "ContactStep", Exact(Sim.ContactStep));
    Line(out, "ExitStep", Exact(Sim.ExitStep));
    Line(out, "NucleusDist", Exact(Sim.NucleusDist));
    NucleusLines(out);
    Line(out, "EjectaColumnsInFlight", std::to_string(EjectaColumnsInFlight()));
    KeySettingLines(out);
    SolarSystemLines(out);
    GlobeLines(out);
    DemonstrationLines(out);
    RegionalLines(out);

    for (const DrawnText& t : presented_texts()) {
        out << "text: " << t.x << ' ' << t.y << ' ' << Quoted(t.text) << '\n';
    }
}
