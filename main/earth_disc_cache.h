// Kept pictures of the skip scenes' Earth (the shaded disc and the tilt figure), reused while nothing they depend on changes.
#pragma once

// Clears the screen for a skip-scene pass. When the kept disc was drawn for
// the same screen size, view port, world window, background colour and
// central body, it is put back in the same sweep and true is returned;
// otherwise the screen is only cleared and false is returned. The skip
// scene's drawing follows: a kept tilt figure that it will put back may come
// back with the disc.
bool ClearWithKeptEarthDisc();

// Keeps the disc just drawn over the cleared screen for the passes that follow.
void CacheEarthDisc();

// The Earth-tilt figure at its turn in the drawing: its kept pixels are put
// back when it was drawn for the same screen size, view port, world window,
// central body and tilt; otherwise it is drawn. Drawn twice in a row for the
// same view, the pixels it sets are kept.
void DrawKeptEarthTiltFigure();

// Drops what is kept, so that the next pass draws it again.
void ForgetEarthDiscCache();
