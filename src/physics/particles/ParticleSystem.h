// The particles of a physics world: liquids and soft bodies simulated beside
// the library's rigid bodies, stepped just before them, pushing on them and
// pushed back. Particles live in parallel buffers and are named by their
// index there; a group holds a run of consecutive indices. The system owns
// its groups; a group that loses its particles stays until it is destroyed.
// Lengths are metres, as in the library world.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

// Particle flags (bits of a particle's flag word).
enum ParticleFlag : uint32_t {
    kParticleWater = 0,
    kParticleZombie = 1u << 1,       // removed at the next step
    kParticleWall = 1u << 2,         // never moves
    kParticleSpring = 1u << 3,       // keeps its distance to its group neighbours
    kParticleElastic = 1u << 4,      // the same, as the group's shape
    kParticleViscous = 1u << 5,      // takes on its neighbours' velocity
    kParticlePowder = 1u << 6,       // pushes apart only, no pressure
    kParticleTensile = 1u << 7,      // surface tension
    kParticleColourMixing = 1u << 8, // colours blend with its neighbours'
    kParticleBarrier = 1u << 10,     // nothing passes between it and its group neighbours
    kParticleStaticPressure = 1u << 11, // resists being squeezed under a load
    kParticleReactive = 1u << 12,    // makes spring pairs with the particles it meets
    kParticleRepulsive = 1u << 13,   // pushes away particles of other groups
    kParticleFixtureContactListener = 1u << 14,  // its fixture contacts are reported
    kParticleParticleContactListener = 1u << 15, // its particle contacts are reported
    kParticleFixtureContactFilter = 1u << 16,    // its fixture contacts are asked about
    kParticleParticleContactFilter = 1u << 17,   // its particle contacts are asked about
};

// The flags that keep group neighbours paired.
constexpr uint32_t kParticlePairFlags = kParticleSpring | kParticleElastic | kParticleBarrier;

// The most lattice points a group's shape may span (the points of the
// boxes around its children): a larger group is refused, as one whose
// particles could neither be held nor walked.
constexpr int32_t kParticleGroupMaxLattice = 1 << 20;

// Group flags.
enum ParticleGroupFlag : uint32_t {
    kParticleGroupSolid = 1u << 0, // other particles are pushed out of it
    kParticleGroupRigid = 1u << 1, // moves as one body
    kParticleGroupCanBeEmpty = 1u << 2,
};

struct ParticleColour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct ParticleDef {
    uint32_t flags = 0;
    b2Vec2 position{0.0f, 0.0f};
    b2Vec2 velocity{0.0f, 0.0f};
    ParticleColour colour;
    int32_t userData = 0;
};

struct ParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    ParticleColour colour;
    float strength = 1.0f;
    int32_t userData = 0;
    const b2Shape* shape = nullptr; // filled with particles, in the group's frame
};

class CParticleSystem;

// Told of the contacts of particles with the listener flags as they begin
// and end, once a world step. A pair of particles comes lower index first.
class ParticleContactListener {
public:
    virtual ~ParticleContactListener() = default;
    virtual void BeginContact(b2Fixture* fixture, int32_t index) = 0;
    virtual void EndContact(b2Fixture* fixture, int32_t index) = 0;
    virtual void BeginContact(int32_t a, int32_t b) = 0;
    virtual void EndContact(int32_t a, int32_t b) = 0;
};

// Asked whether particles with the filter flags meet a fixture or another
// particle; a refused pair passes through each other.
class ParticleContactFilter {
public:
    virtual ~ParticleContactFilter() = default;
    virtual bool ShouldCollide(b2Fixture* fixture, int32_t index) = 0;
    virtual bool ShouldCollide(int32_t a, int32_t b) = 0;
};

class CParticleGroup {
public:
    int32_t firstIndex = 0, lastIndex = 0; // [first, last) in the system's buffers
    uint32_t groupFlags = 0;
    float strength = 1.0f;
    int32_t userData = 0;
    b2Transform transform;   // where it was made; rigid groups carry it along
    bool destroying = false; // its particles go at the next step, and it with them

    int32_t Count() const { return lastIndex - firstIndex; }
    // Mass, rotational inertia about the centre, centre of mass and its
    // velocity, from the particles as they are.
    float Mass(const CParticleSystem& system) const;
    float Inertia(const CParticleSystem& system) const;
    b2Vec2 Centre(const CParticleSystem& system) const;
    b2Vec2 LinearVelocity(const CParticleSystem& system) const;
    float AngularVelocity(const CParticleSystem& system) const;
};

class CParticleSystem {
public:
    explicit CParticleSystem(b2World* world);
    ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    // The new particle's index; -1 when the maximum count is reached.
    int32_t CreateParticle(const ParticleDef& def);
    // Marks it to go at the next step; an index out of range is ignored.
    void DestroyParticle(int32_t index);
    // Every particle whose centre lies in the shape placed by the transform.
    int32_t DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform);
    // Particles on a lattice filling the shape, up to the maximum count;
    // null when none fits in it, or when the shape spans more lattice
    // points than kParticleGroupMaxLattice.
    CParticleGroup* CreateGroup(const ParticleGroupDef& def);
    // The lattice points of the boxes around the shape's children.
    double LatticePoints(const b2Shape& shape) const;
    // B's particles join A's, and B goes.
    void JoinGroups(CParticleGroup* a, CParticleGroup* b);
    // The group's particles go at the next step, and the group with them.
    void DestroyGroup(CParticleGroup* group);

    // One world step of dt seconds: particles move, meet each other and the
    // world's fixtures, and push the bodies they meet.
    void Solve(float dt);

    int32_t Count() const { return int32_t(flags.size()); }
    int32_t MaxCount() const { return m_maxCount; }
    void SetMaxCount(int32_t count) { m_maxCount = count; }
    float Radius() const { return 0.5f * m_diameter; }
    void SetRadius(float radius);
    float Density() const { return m_density; }
    void SetDensity(float density) { m_density = density; }
    float Damping() const { return m_damping; }
    void SetDamping(float damping) { m_damping = damping; }
    float GravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale) { m_gravityScale = scale; }
    // Fixtures the particles pass by as if they were not there; null (the
    // default) hides none. A world that keeps a second copy of a shape
    // beside the first hides the copy, so particles meet it once.
    using FixtureTest = bool (*)(const b2Fixture* fixture);
    void SetHiddenFixtures(FixtureTest hidden) { m_hidden = hidden; }
    // Neither is owned; null (the default) reports and asks nothing.
    void SetContactListener(ParticleContactListener* listener) { m_listener = listener; }
    void SetContactFilter(ParticleContactFilter* filter) { m_filter = filter; }
    // The lattice spacing of groups and the mass each particle stands for.
    float Stride() const;
    float ParticleMass() const;

    // Two particles held at their distance: group neighbours of the pair
    // flags and what reactive particles meet. Lower index first.
    struct Pair {
        int32_t a, b;
        float strength, distance;
    };
    const std::vector<Pair>& Pairs() const { return m_pairs; }

    // The particle buffers, one entry per particle.
    std::vector<uint32_t> flags;
    std::vector<b2Vec2> positions;
    std::vector<b2Vec2> velocities;
    std::vector<ParticleColour> colours;
    std::vector<int32_t> userData;

private:
    struct Contact {
        int32_t a, b;
        float weight; // 1 touching centres, 0 a diameter apart
        b2Vec2 normal; // from a to b
    };
    struct BodyContact {
        int32_t index;
        b2Fixture* fixture;
        b2Body* body;
        float weight;
        b2Vec2 normal; // from the fixture's surface out to the particle
        float mass;    // the pair's effective mass along the normal
    };
    struct Proxy {
        uint64_t key;
        int32_t index;
        int32_t x, y;
    };

    void Append(const ParticleDef& def);
    // Proxies of the particles [first, last) on a grid of the cell size,
    // sorted by cell.
    void SortedProxies(int32_t first, int32_t last, float cell, std::vector<Proxy>& proxies) const;
    void AddPairs(int32_t first, int32_t last, float strength);
    // Each particle's group, null for none; filled when a solver needs it.
    void FindGroups();
    bool ShouldCollide(b2Fixture* fixture, int32_t index) const;
    void RemoveZombies();
    // Moves [mid, end) before [start, mid) in every buffer and index.
    void Rotate(int32_t start, int32_t mid, int32_t end);
    void FindContacts();
    void FindBodyContacts();
    // The pressure that moves a particle a diameter in a step of dt.
    float CriticalPressure(float dt) const;
    void SolvePressure(float dt);
    void SolveDamping(float dt);
    void SolveViscous();
    void SolvePowder(float dt);
    void SolveTensile(float dt);
    void SolveColourMixing();
    void SolveSprings(float dt);
    void SolveRigid(float dt);
    void SolveRepulsion(float dt);
    void SolveStaticPressure(float dt);
    void SolveBarrier(float dt);
    void AddReactivePairs();
    void ReportContacts();
    // Keeps the reported contacts' particles named after indices change;
    // the new index of each, -1 for one that went.
    void RemapTouching(const std::function<int32_t(int32_t)>& remap);
    void SolveCollision(float dt);
    void LimitVelocity(float dt);
    uint32_t AllFlags() const;

    b2World* m_world;
    std::vector<std::unique_ptr<CParticleGroup>> m_groups;
    std::vector<Contact> m_contacts;
    std::vector<BodyContact> m_bodyContacts;
    std::vector<Pair> m_pairs;
    std::vector<Proxy> m_proxies; // sorted by cell, from the last contact search
    std::vector<const CParticleGroup*> m_groupOf;
    std::vector<float> m_staticPressures;
    std::vector<std::pair<int32_t, int32_t>> m_touching; // reported particle pairs, sorted
    std::vector<std::pair<int32_t, b2Fixture*>> m_touchingFixtures; // sorted
    FixtureTest m_hidden = nullptr;
    ParticleContactListener* m_listener = nullptr;
    ParticleContactFilter* m_filter = nullptr;
    std::vector<float> m_weights;
    std::vector<float> m_accumulation;
    std::vector<b2Vec2> m_accumulation2;
    int32_t m_maxCount = 0; // 0: no limit
    float m_diameter = 2.0f;
    float m_density = 1.0f;
    float m_damping = 1.0f;
    float m_gravityScale = 1.0f;
};
