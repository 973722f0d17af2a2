// The scene of one main-loop pass: the three scene families, the direction line and the nucleus bookkeeping.
#pragma once

// Clears the screen for the pass's scene; in the skip scenes the kept Earth
// disc, when it still fits the view, comes back with the clear.
void ClearForScene();

// Draws the scene of the current scenario (skip, Swift-Tuttle or Jupiter
// family) with its direction line, and updates the nucleus delay line,
// `NucleusDist`, `ContactStep` and `ExitStep`.
void DrawScene();

// The red direction line through the nucleus (`scale` times its displacement
// since the oldest delay-line sample, on each side), the delay-line shift and
// the contact bookkeeping against the body at (bodyX, bodyY) of radius bodyRadius.
void DirectionLineAndBookkeeping(double scale, double bodyX, double bodyY, double bodyRadius);
