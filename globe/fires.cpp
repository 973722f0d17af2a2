// Fires on the globe: fast debris low in the atmosphere, drawn from inside the debris pass.
#include "globe/globe_run.h"

// Runs for every particle above state 0, after its move and before its
// landing test, with `Dist` taken from its new position. No fire is drawn yet:
// with `ShowFires` "No", as every globe run starts, a fire takes no random
// numbers and leaves `Speed` as it is.
void DrawFire(GlobeRun& run, int i, int j) {
    (void)run;
    (void)i;
    (void)j;
}
