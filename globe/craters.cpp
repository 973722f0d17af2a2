// Craters on the globe: the regional scenarios' crater records, drawn after the display pass.
#include "globe/globe_run.h"

// Runs once in every frame after the impact whose display pass ran to its
// end. Nothing is drawn or turned yet.
void DrawCraters(GlobeRun& run) { (void)run; }
