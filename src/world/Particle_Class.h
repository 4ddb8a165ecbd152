// The records of the particle machinery: a particle type (every property its
// particles are made from), one live particle, an emitter (a region that
// makes particles once or every step) and a particle system (its particles in
// creation order and its emitters). Types and systems live in the tables of
// Particle_Type.h and Particle_System.h and are named by index.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t kParticleShapeCount = 14;

enum ParticleColourMode : int32_t {
    kParticleColourOne = 0,
    kParticleColourTwo = 1,
    kParticleColourThree = 2,
    kParticleColourRGB = 3,
    kParticleColourHSV = 4,
    kParticleColourMix = 5,
};

enum ParticleDistribution : int32_t { kParticleLinear = 0, kParticleGaussian = 1, kParticleInvGaussian = 2 };
enum ParticleRegionShape : int32_t {
    kParticleRectangle = 0,
    kParticleEllipse = 1,
    kParticleDiamond = 2,
    kParticleLine = 3,
};

struct CParticleType {
    int32_t sprite = -1;  // -1: drawn with the shape
    bool animate = true;
    bool stretch = false;
    bool randomFrame = false;
    int32_t shape = 0;
    float sizeMin = 1.0f, sizeMax = 1.0f, sizeIncrease = 0.0f, sizeWiggle = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0, deathNumber = 0;
    int32_t stepType = 0, stepNumber = 0;
    float speedMin = 0.0f, speedMax = 0.0f, speedIncrease = 0.0f, speedWiggle = 0.0f;
    float directionMin = 0.0f, directionMax = 0.0f, directionIncrease = 0.0f, directionWiggle = 0.0f;
    float gravityAmount = 0.0f, gravityDirection = 270.0f;
    float angleMin = 0.0f, angleMax = 0.0f, angleIncrease = 0.0f, angleWiggle = 0.0f;
    bool angleRelative = false;
    int32_t colourMode = kParticleColourOne;
    // Modes 0-2 and 5: colours (engine form); modes 3 and 4: the ranges
    // red/hue min, max, green/saturation min, max, blue/value min, max.
    uint32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    float alpha1 = 1.0f, alpha2 = 1.0f, alpha3 = 1.0f;
    bool additive = false;
};

struct CParticle {
    bool alive = false;
    int32_t type = 0;
    int32_t age = 0;
    int32_t lifetime = 0;
    float x = 0.0f, y = 0.0f;
    float xprevious = 0.0f, yprevious = 0.0f;
    float speed = 0.0f;
    float direction = 0.0f;
    float angle = 0.0f;
    int32_t colour = 0;
    float alpha = 1.0f;
    float size = 1.0f;
    int32_t firstFrame = 0;
    int32_t phase = 0;  // 0 to 99999, offsets the wiggles
};

struct CParticleEmitter {
    bool active = true;
    int32_t streamNumber = 0;
    float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
    int32_t distribution = kParticleLinear;
    int32_t shape = kParticleRectangle;
    int32_t streamType = 0;
};

// Named apart from the physics engine's particle system (physics/particles).
struct CPartSystem {
    // Live particles, oldest first; removing the dead keeps the order.
    std::vector<CParticle> particles;
    // Emitter indices stay stable: a destroyed emitter is only made inactive.
    std::vector<CParticleEmitter> emitters;
    bool oldestFirst = true;
    float depth = 0.0f;
    float x = 0.0f, y = 0.0f;
    bool automaticUpdate = true;
    bool automaticDraw = true;
    int32_t elementId = -1;  // its layer element in the running room (newer model)
    int32_t layerId = -1;
    bool destroyAtRoomEnd = false;
};
