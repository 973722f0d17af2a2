// What the last globe run reached, kept in the shared state so that it can be read after the run (headless dump, tests).
#pragma once

#include <cstdint>
#include <string>

// Written by the globe as it runs, once per frame; nothing reads it back to
// decide anything. Reset when a globe run starts.
struct GlobeRecord {
    int32_t Frame;                  // frames begun since the globe was entered
    float GlobeStep;                // the globe's step counter as the last frame left it
    int32_t FirstContactFrame;      // the frame in which the first body touched the Earth; 0 before
    std::string View;               // the view of the last frame
    int32_t OutlinePoints;          // points the last outline load stored; 0 when the file was not read
    double BodyX[5], BodyY[5], BodyZ[5];  // the five bodies after the last frame's step (km)
};
