// Entry points of the impact-probability demonstration and the regional scenarios.
#pragma once

// Each runs its own loop inside one main-loop pass and returns with the key
// that ended it in `PendingKey` (empty when none).
void ImpactProbabilityDemo();
void RegionalImpactScenario();
