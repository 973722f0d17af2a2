// The globe's benchmark run: "Saginaw 1" from its entry to the globe to 300 frames after the first contact.
#pragma once

struct GlobeBenchFigures {
    double entrySeconds = 0;         // from the scenario's set-up to the globe's first frame
    int frames = 0;                  // globe frames presented
    int contactFrame = 0;            // the frame of the first body contact
    double framesPerSecond = 0;      // over the globe's frames after its first
    double frameSeconds = 0;         // mean globe frame, all frames after the first
    double beforeImpactSeconds = 0;  // mean frame before the first contact
    double afterImpactSeconds = 0;   // mean frame from the contact frame on
    long debrisAtEntry = 0;          // flying debris the globe started with
};

GlobeBenchFigures RunGlobeBench(int framesAfterContact);
