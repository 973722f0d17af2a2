// The globe's status bars, which end every frame with its presentation.
#include "globe/globe_run.h"
#include "platform/platform.h"

// The bars are not drawn yet; the frame is presented.
void DrawGlobeStatusBars(const GlobeRun& run) {
    (void)run;
    display_frame();
}
