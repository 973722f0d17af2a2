// The regional scenarios' comets: presets, the flight of each comet with the parking of its fragments, its crater records and debris releases, its impact and its start marks.
#include <cmath>
#include <cstdint>

#include "impact_scenarios/regional.h"
#include "platform/platform.h"
#include "state/scenarios.h"
#include "state/state.h"

namespace {

constexpr float kStopBox = 250000;  // km from the Earth's centre on any axis

// The five comets of each scenario, one after another into the Earth. In
// "Saginaw 1" all five fly one line (comet 4 is 1 km smaller); in "Saginaw 2"
// comets 1 to 3 start 455 km further along +y.
constexpr RegionalPresets kCarolinaBays = {
    160000, -25.2f, 0, -33.5f, {{25, 0, 223550}, {15, -40, 223495}, {7, 30, 223535}, {6, -40, 223530}, {14, 0, 223400}}};
constexpr RegionalPresets kSaginaw1 = {
    100000,
    -12.635f,
    24.306f,
    -27,
    {{15, -201705, 228300}, {15, -201705, 228300}, {15, -201705, 228300}, {15, -201705, 228300}, {14, -201705, 228300}}};
constexpr RegionalPresets kSaginaw2 = {
    100000,
    -12.635f,
    24.306f,
    -27,
    {{15, -201705, 228300}, {15, -201250, 228300}, {15, -201250, 228300}, {15, -201250, 228300}, {14, -201705, 228300}}};

// What a full impact shows and counts: the texts on the top bar, the angle
// bin, and the grey circle where the comet went under.
void FullImpact(RegionalValues& v, const FlightEvent& e) {
    v.ImpactSpeed = e.ImpactSpeed;
    ShowImpactTexts(e.ImpactSpeed, e.ImpactAngle);
    v.AngleBin = AngleBinOf(e.ImpactAngle);
    CountInBin(v.AngleBin, v.CometsCalculated);
    v.CometsImpacting = v.CometsImpacting + 1;
    draw_circle(e.CometX, e.CometY, 1.5 * Sim.CometRadius, rgb_colour(200, 200, 200));
}

// Every deeper contact step: the ring, a crater record and a release; the
// first one parks the fragments before them. The first contact pass is always
// a deeper one: its depth, R + Rc less a distance below R + Rc (whole km), is
// above 0.
void DeeperContact(RegionalValues& v, int n, const FlightEvent& e, bool first) {
    RegionalRecord& record = Sim.LastRegionalRun;
    if (first) {
        ParkFragments(v, n, e);
        record.FirstContactPass[n] = e.Pass;
    }
    if (e.RadiusSet) v.ContactRadius = e.ContactRadius;
    draw_circle(e.CometX, e.CometY, 4 * v.ContactRadius, ContactRingColour(e.ImpactAngle));
    RecordCrater(n, e, v.ContactRadius);
    // The position before the pass's move and the velocity before its gravity.
    record.ReleasedCells.push_back(ReleaseImpactDebris(static_cast<float>(n), e.ContactDepth, e.CometX, e.CometY,
                                                       e.CometZ, e.FlightVX, e.FlightVY, e.FlightVZ));
    record.RandomStateAfterRelease.push_back(random_state());
}

// What the flight did, in the order of its passes: a flight touches no
// shared state, so it is flown first and its contacts acted on afterwards.
void ReplayFlight(RegionalValues& v, int n, const FlightRecord& flight) {
    bool first = true;
    for (const FlightEvent& e : flight.Events) {
        if (e.Kind == FlightEventKind::DeeperContact) {
            DeeperContact(v, n, e, first);
            first = false;
        } else if (e.Kind == FlightEventKind::FullImpact) {
            FullImpact(v, e);
            Sim.LastRegionalRun.ImpactPass[n] = e.Pass;
        }
    }
    const float keptAngle = v.Flight.ImpactAngle;
    v.Flight = flight.End;
    if (v.Flight.ContactFlag == 0) v.Flight.ImpactAngle = keptAngle;
}

// Skipped or missed, from the distance of the last pass; a full impact has
// been counted in its pass, and a comet still in contact when its steps ran
// out counts nowhere. With the presets every comet ends in a full impact.
void Classify(RegionalValues& v, double contactLimit) {
    if (!(v.Flight.CometDistance >= contactLimit)) return;
    if (v.Flight.ContactFlag == 1) {
        CountInBin(1, v.CometsCalculated);
        v.CometsImpacting = v.CometsImpacting + 1;
    } else {
        CountInBin(0, v.CometsCalculated);
    }
}

void StartMarks(const RegionalValues& v, int n) {
    const double R = Sim.CometRadius;
    const double xs = Sim.PathStartX - n * R;
    draw_circle(xs, Sim.PathStartY, 2 * R, rgb_colour(0, 255, 0));
    draw_circle(xs, v.BandTopY, 12 * R, rgb_colour(255, 255, 255));
}

}  // namespace

const RegionalPresets& CurrentRegionalPresets() {
    if (IsCurrentScenario(ScenarioId::Saginaw1)) return kSaginaw1;
    if (IsCurrentScenario(ScenarioId::Saginaw2)) return kSaginaw2;
    return kCarolinaBays;
}

FlightRules RegionalFlightRules(double R, double Rc, double GM, float maxSteps) {
    FlightRules r;
    r.R = R;
    r.Rc = Rc;
    r.GM = GM;
    r.ContactLimit = static_cast<float>(R + Rc);
    r.FullImpactLimit = static_cast<float>(Rc - R);
    r.MaxSteps = maxSteps;
    r.StopLowX = r.StopLowY = r.StopLowZ = -kStopBox;
    r.StopHighX = r.StopHighY = r.StopHighZ = kStopBox;
    r.PathMode = 0;
    return r;
}

void FlyRegionalComet(RegionalValues& v, int n) {
    const RegionalComet& preset = CurrentRegionalPresets().Comets[n];
    v.CometIndex = static_cast<float>(n);
    Sim.CometRadius = preset.Radius;
    Sim.PathStartY = preset.StartY;
    v.PresetStartZ = preset.StartZ;

    v.CometsCalculated = v.CometsCalculated + 1;
    const CometStart start{static_cast<float>(Sim.PathStartX), static_cast<float>(Sim.PathStartY), v.PresetStartZ,
                           Sim.CometVX, Sim.CometVY, Sim.CometVZ};
    const FlightRules rules = RegionalFlightRules(Sim.CometRadius, Sim.CentralRadius, Sim.CentralGM, v.MaxSteps);
    FlightRecord flight;
    FlyComet(rules, start, flight);
    ReplayFlight(v, n, flight);
    Classify(v, rules.ContactLimit);
    StartMarks(v, n);
}

void ParkFragments(RegionalValues& v, int n, const FlightEvent& contact) {
    const FragmentRows& rows = kFragmentRows[n];
    v.FragmentRowFirst = static_cast<float>(rows.First);
    v.FragmentRowLast = static_cast<float>(rows.Last);
    Sim.NewParticleColour = rgb_colour(rows.Red, rows.Green, rows.Blue);
    // A sheet shifted from the comet's centre by j km in x, i km in y and
    // (i + j)/2 km in z; the sums formed in 32 bits.
    for (int i = rows.First; i <= rows.Last; ++i) {
        for (int j = 1; j <= kGridCells; ++j) {
            Sim.ParticleX[i][j] = contact.CometX + static_cast<float>(j);
            Sim.ParticleY[i][j] = contact.CometY + static_cast<float>(i);
            Sim.ParticleZ[i][j] = contact.CometZ + static_cast<float>(i + j) / 2;
            Sim.ParticleVX[i][j] = contact.FlightVX;
            Sim.ParticleVY[i][j] = contact.FlightVY;
            Sim.ParticleVZ[i][j] = contact.FlightVZ;
            Sim.ParticleState[i][j] = 2;
            Sim.ParticleColour[i][j] = Sim.NewParticleColour;
        }
    }
}

void RecordCrater(int n, const FlightEvent& contact, float contactRadius) {
    if (Sim.CraterCount < INT16_MAX) Sim.CraterCount = static_cast<int16_t>(Sim.CraterCount + 1);
    const int r = Sim.CraterCount;
    // The table holds 100 records; the globe draws no more than that.
    if (r < 1 || r > kCraterRecordsLast) return;
    Sim.CraterX[r][n] = contact.CometX;
    Sim.CraterY[r][n] = contact.CometY;
    Sim.CraterZ[r][n] = contact.CometZ;
    Sim.CraterRadius[r][n] = contactRadius;
    Sim.LastRegionalRun.CraterComet[r] = static_cast<int8_t>(n);
}
