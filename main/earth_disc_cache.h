// A kept copy of the drawn Earth disc of the skip scenes, reused while nothing it depends on changes.
#pragma once

// Puts the kept disc back and returns true when it was drawn for the same
// screen size, view port, world window, background colour and central body;
// returns false when the disc has to be drawn. Called right after the screen
// has been cleared, before anything else is drawn.
bool PutCachedEarthDisc();

// Keeps the disc just drawn over the cleared screen for the passes that follow.
void CacheEarthDisc();

// Drops the kept disc, so that the next pass draws it again.
void ForgetEarthDiscCache();
