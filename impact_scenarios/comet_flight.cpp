// The 3-D comet flight of the demonstration and the regional scenarios: one-second passes under the Earth's gravity, recorded as events.
//
// A pass depends on the one before it all the way through (square root, two
// divisions, the move), so one flight keeps the processor waiting on each
// result in turn; flying several comets side by side, pass by pass, lets
// their independent work overlap. Each flight still does exactly its own
// passes, so the records are the same as flown one at a time.
#include <cmath>
#include <cstdint>

#include "impact_scenarios/impact_shared.h"
#include "platform/platform.h"

namespace {

// Passes between two questions whether to go on: frequent enough to end
// within milliseconds, rare enough to cost nothing.
constexpr int kPassesBetweenAsks = 4096;
constexpr int kMaxLanes = 8;

void StartFlight(const CometStart& start, CometFlight& f, FlightRecord& record) {
    f = CometFlight{};
    f.FlightStep = 1;
    f.CometX = start.X;
    f.CometY = start.Y;
    f.CometZ = start.Z;
    f.FlightVX = start.VX;
    f.FlightVY = start.VY;
    f.FlightVZ = start.VZ;
    f.MaxDepth = 0;
    f.ContactFlag = 0;
    // The previous position is written in every pass before the move; the
    // first pass, which would read the comet flown before, never touches
    // the Earth, as every comet starts over 100,000 km away.
    f.CometPrevX = start.X;
    f.CometPrevY = start.Y;
    f.CometPrevZ = start.Z;
    record.Events.clear();
    record.Passes = 0;
}

// An event at the comet's position and velocity of this pass.
FlightEvent EventOf(FlightEventKind kind, const CometFlight& f, const FlightRecord& record) {
    FlightEvent e{kind};
    e.Pass = static_cast<uint32_t>(record.Passes);
    e.CometX = f.CometX;
    e.CometY = f.CometY;
    e.CometZ = f.CometZ;
    e.FlightVX = f.FlightVX;
    e.FlightVY = f.FlightVY;
    e.FlightVZ = f.FlightVZ;
    e.ContactDepth = f.ContactDepth;
    e.ImpactAngle = f.ImpactAngle;
    return e;
}

void ContactPass(const FlightRules& r, CometFlight& f, FlightRecord& record) {
    f.ImpactAngle = ImpactAngleOf(f.CometPrevX, f.CometPrevY, f.CometPrevZ, f.CometX, f.CometY, f.CometZ);
    f.ContactFlag = 1;
    f.ContactDepth = static_cast<float>(r.R + r.Rc - f.CometDistance);
    if (!(f.ContactDepth > f.MaxDepth)) return;
    FlightEvent e = EventOf(FlightEventKind::DeeperContact, f, record);
    // The circle in which the comet's sphere cuts the surface, while the
    // comet is less than a diameter deep.
    if (f.ContactDepth <= 2 * r.R) {
        const double below = r.R - f.ContactDepth;
        e.RadiusSet = true;
        e.ContactRadius = static_cast<float>(std::sqrt(r.R * r.R - below * below));
    }
    f.MaxDepth = f.ContactDepth;
    record.Events.push_back(e);
}

void FullImpactPass(const FlightRules& r, CometFlight& f, FlightRecord& record) {
    FlightEvent e = EventOf(FlightEventKind::FullImpact, f, record);
    const double vx = f.FlightVX, vy = f.FlightVY, vz = f.FlightVZ;
    e.ImpactSpeed = static_cast<float>(std::sqrt(vx * vx + vy * vy + vz * vz));
    record.Events.push_back(e);
    f.FlightStep = r.MaxSteps;
}

bool IsDotStep(const FlightRules& r, const CometFlight& f) {
    if (r.PathMode == 1) return static_cast<int32_t>(f.FlightStep) % 10 == 0;
    // A multiple of the interval's size; an infinite interval (speed 0) never holds.
    if (f.FlightStep != r.DotInterval * std::floor(f.FlightStep / r.DotInterval)) return false;
    const double x = f.CometX, y = f.CometY;
    return f.CometDistance >= r.ContactLimit && std::sqrt(x * x + y * y) > r.Rc;
}

// One pass: contact, full impact, gravity and move, path dot, stop box.
inline void FlightPass(const FlightRules& r, CometFlight& f, FlightRecord& record) {
    ++record.Passes;
    const double x = f.CometX, y = f.CometY, z = f.CometZ;
    f.CometDistance = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    if (f.CometDistance < r.ContactLimit) [[unlikely]]
        ContactPass(r, f, record);
    if (f.CometDistance < r.FullImpactLimit) [[unlikely]]
        FullImpactPass(r, f, record);

    const double d = f.CometDistance;
    const float a = static_cast<float>(r.GM / (d * d) / 1e9);  // km/s²
    const float pull = a / f.CometDistance;
    f.FlightVX = f.FlightVX + (-f.CometX) * pull;
    f.FlightVY = f.FlightVY + (-f.CometY) * pull;
    f.FlightVZ = f.FlightVZ + (-f.CometZ) * pull;
    f.CometPrevX = f.CometX;
    f.CometPrevY = f.CometY;
    f.CometPrevZ = f.CometZ;
    f.CometX = f.CometX + f.FlightVX;
    f.CometY = f.CometY + f.FlightVY;
    f.CometZ = f.CometZ + f.FlightVZ;
    f.FlightStep = f.FlightStep + 1;

    if (r.PathMode != 0 && IsDotStep(r, f)) [[unlikely]] {
        FlightEvent e{FlightEventKind::PathDot};
        e.Pass = static_cast<uint32_t>(record.Passes);
        e.CometX = f.CometX;
        e.CometY = f.CometY;
        e.CometZ = f.CometZ;
        record.Events.push_back(e);
    }
    if (f.CometX < r.StopLowX || f.CometX > r.StopHighX || f.CometY < r.StopLowY || f.CometY > r.StopHighY ||
        f.CometZ < r.StopLowZ || f.CometZ > r.StopHighZ) {
        f.FlightStep = r.MaxSteps;
    }
}

bool GoOn(const std::atomic<bool>* cancel) {
    if (cancel) return !cancel->load(std::memory_order_relaxed);
    check_end_request();
    return true;
}

}  // namespace

bool FlyComets(const FlightRules& rules, const CometStart* starts, FlightRecord* records, int count,
               const std::atomic<bool>* cancel) {
    for (int first = 0; first < count; first += kMaxLanes) {
        const int lanes = count - first < kMaxLanes ? count - first : kMaxLanes;
        CometFlight flights[kMaxLanes];
        bool flying[kMaxLanes] = {};
        int stillFlying = 0;
        for (int k = 0; k < lanes; ++k) {
            StartFlight(starts[first + k], flights[k], records[first + k]);
            flying[k] = flights[k].FlightStep < rules.MaxSteps;
            if (flying[k]) {
                ++stillFlying;
            } else {
                records[first + k].End = flights[k];
            }
        }
        while (stillFlying > 0) {
            for (int pass = 0; pass < kPassesBetweenAsks && stillFlying > 0; ++pass) {
                for (int k = 0; k < lanes; ++k) {
                    if (!flying[k]) continue;
                    FlightPass(rules, flights[k], records[first + k]);
                    if (flights[k].FlightStep < rules.MaxSteps) continue;
                    flying[k] = false;
                    --stillFlying;
                    records[first + k].End = flights[k];
                }
            }
            if (stillFlying > 0 && !GoOn(cancel)) return false;
        }
    }
    return true;
}

bool FlyComet(const FlightRules& rules, const CometStart& start, FlightRecord& record,
              const std::atomic<bool>* cancel) {
    return FlyComets(rules, &start, &record, 1, cancel);
}
