// Entry points of the impact-probability demonstration and the regional scenarios.
#pragma once

// Each runs its own loop inside one main-loop pass and returns with the key
// that ended it in `PendingKey` (empty when none).
void ImpactProbabilityDemo();
void RegionalImpactScenario();

// Record the impact angle of one comet into `ImpactStatistics`: its bin's
// count and share of `calculated` (the comets started). No scenario calls
// them; the scenarios record inline, by the same rules.
//
// From the previous position (x0, y0, z0) and the current one (x, y, z), km,
// Earth at the origin; shows the speed (km/s) and the angle on the top bar.
void RecordImpactAngle(float x0, float x, float y0, float y, float z0, float z, float calculated, float speed);
// While `PathMode` is 1: from the comet's heading and the planet angle of
// its position (x and y from the planet centre, r its distance), lists its
// values at x = 600 (`zValue` only shown) and records the angle. Then reads
// one key: Esc ends the program, Space waits for another.
void ReportImpactAngles(float zValue, float impactNumber, float x0, float x, float y0, float y, float z0, float z,
                        float r, float calculated, float speed);
