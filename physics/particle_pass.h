// What the particle physics works out once per integration pass and reads in every particle step.
#pragma once

struct ParticlePass {
    bool jupiter = false;      // the four Jupiter scenes
    bool swiftTuttle = false;  // the two Swift-Tuttle scenes
};

// As BeginParticlePass last left it.
const ParticlePass& CurrentParticlePass();
