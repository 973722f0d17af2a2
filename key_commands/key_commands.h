// The key commands every loop shares: the extended keys, the angle helpers and how a loop hands its ending key back.
//
// The main loop, its pause page, the scenario loops and the globe all use
// these, so they sit on a floor of their own, below the scenario loops.
#pragma once

#include <string>

// The extended keys by the second byte of their key string.
enum ExtendedKeyCode : int {
    kF6 = 64,
    kF7 = 65,
    kF8 = 66,
    kF9 = 67,
    kF10 = 68,
    kHome = 71,
    kUp = 72,
    kPgUp = 73,
    kLeft = 75,
    kRight = 77,
    kEnd = 79,
    kDown = 80,
    kPgDn = 81,
    kF11 = 133,
    kF12 = 134,
};

// The extended keys (function, cursor and paging keys) of every scene, by the
// second byte of the key. When the key chooses a scenario, its name goes into
// `scenario` and "StartOver" into `keyString`; otherwise the key's switches or
// view change are applied, the world window is set and a frame is presented.
void HandleKey(float& keyCode, std::string& scenario, std::string& keyString);

// Backquote: the particles' own colours ("No"), then all white, yellow and
// green, in `UniformColourName` and `UniformColour`.
void NextUniformColour();

// Whether a view key may leave the world window (x1, y1)-(x2, y2): every
// later frame maps it onto the screen, so one zoomed in to under a kilometre
// or out to beyond 1e12 km, or with an edge that is not finite, is refused
// and the window before kept.
bool IsUsableViewWindow(float x1, float y1, float x2, float y2);

// Inverse sine and cosine in single precision.
float ArcSin(float& x);
float ArcCos(float& x);

// How a loop that takes over the screen ends. The pause page, the
// image-saving dialog, the demonstration, the regional scenarios and the globe
// each run a loop of their own inside one pass of the main loop, and each
// returns with the key that ended it in `PendingKey`:
//   - a one-byte scenario key: the main loop's key map chooses that scenario
//     and restarts;
//   - "StartOver": HandleKey has put a new scenario into `Scenario`, and the
//     main loop restarts with it;
//   - nothing: the main loop finishes its pass (status bars, frame, key read).
// The main loop dispatches a handed-back key exactly as a key it read itself.
//
// PassKeyToHandleKey is that ending for an extended key that the loop does not
// handle itself: it goes to HandleKey, and when HandleKey chooses a scenario,
// `PendingKey` becomes "StartOver" (the new scene starts with its paths shown)
// and the result is true: the loop returns at once. Otherwise `PendingKey` is
// left empty and the result is false.
bool PassKeyToHandleKey(std::string& keyString);
