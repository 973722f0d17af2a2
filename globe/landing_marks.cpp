// Landing marks: the debris that has come down, drawn in the display pass right after the flying-debris step of the same particle.
#include "globe/globe_run.h"

// Runs for every cell of rows 1 to 150 while the impact has been reached.
// Nothing is drawn yet.
void DrawLandingMark(GlobeRun& run, DisplayPass& pass, int i, int j) {
    (void)run;
    (void)pass;
    (void)i;
    (void)j;
}
