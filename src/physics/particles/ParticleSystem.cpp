/*
 * Simulates a fluid of equal particles kept in parallel arrays, where one index names one particle
 * in all of them. Solve removes what was marked for destruction, splits the step into iterations
 * and in each finds contacts through a sorted grid, lets the forces change velocities, and moves
 * the positions last. Groups are runs of neighbouring indices, and pairs and remembered contacts
 * hold indices too, so whatever reorders the arrays (Rotate, RemoveZombies) must renumber those as
 * well. The order inside an iteration matters: contacts and weights feed the forces, and the speed
 * limit comes before the barrier and collision passes that rely on it.
 */
#include "physics/particles/ParticleSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>

namespace {

// Strengths of the particle forces, as fractions of what one step can undo.
constexpr float kStrideRatio = 0.75f;        // lattice spacing over the diameter
constexpr float kPressureStrength = 0.05f;
// Reached at a weight of 6: five above rest, at 0.05 each.
constexpr float kMaxPressure = 0.25f;         // of the critical pressure
constexpr float kMinWeight = 1.0f;            // a particle's neighbours at rest
constexpr float kViscousStrength = 0.25f;
constexpr float kPowderStrength = 0.5f;
constexpr float kSpringStrength = 0.25f;
constexpr float kTensionPressure = 0.2f;
constexpr float kTensionNormal = 0.2f;
// Bounds the push of the tensile force only from above; its pull is not held back by it.
constexpr float kMaxVelocityChange = 0.5f;    // of the critical velocity
constexpr float kRepulsiveStrength = 0.5f;
// Adds to the repulsive strength when both apply, which makes 1.0 times the critical velocity at
// full weight.
constexpr float kEjectionStrength = 0.5f;     // out of a solid group
constexpr float kStaticPressureStrength = 0.05f;
// Added to the weight in the divisor, which so stays above 0 for a particle without neighbours.
constexpr float kStaticPressureRelaxation = 0.2f;
// The pressures start from 0 at each call and travel one contact a round after the first, so a
// load is felt at most seven contacts away.
constexpr int32_t kStaticPressureIterations = 8;
constexpr int32_t kColourMixing = 128;        // of 256
constexpr int32_t kMaxIterations = 8;

// Where along the segment from a to b the point lies square to it: 0 at a,
// 1 at b, outside [0, 1] past the ends.
float Along(b2Vec2 a, b2Vec2 b, b2Vec2 p)
{
    // For a = (0, 0), b = (4, 0) and p = (1, 3) the answer is 4 / 16 = 0.25. When a and b coincide
    // the product is 0 and the epsilon in the divisor makes the answer 0 instead of a division by
    // zero.
    const b2Vec2 e = b - a;
    return b2Dot(p - a, e) / b2Max(b2Dot(e, e), b2_epsilon);
}

// Whether a point (in the chain's frame) that lies past an end of the
// chain's segment is the neighbouring segment's to meet. Two segments share
// each inner point of a chain, and a point past the end of one lies beside
// the other or off the shared point of both: it meets the chain there once,
// as it would meet an edge along the same line. The shared point goes to
// the segment that ends there. The ends of an open chain have no
// neighbour: the ghost points beyond them only bend the library's contacts.
bool ChainNeighbourTakes(const b2ChainShape& chain, int32_t child, b2Vec2 p)
{
    // Take the chain (0, 0), (4, 0), (8, 0). The point (5, 1) lies at 1.25 of the first segment
    // and at 0.25 of the second, so the first passes it on and the second keeps it. The point (4,
    // 1) lies at 1 of the first, which keeps it, and at 0 of the second, which passes it on.
    const b2Vec2* v = chain.m_vertices;
    const int32_t last = chain.m_count - 1;
    // A loop stores its first point again as its last, so the wrapped neighbours below step over
    // that copy: last - 1 before the start, 1 after the end.
    const bool closed = v[0] == v[last];
    const float along = Along(v[child], v[child + 1], p);
    if (along <= 0.0f && (child > 0 || closed)) {
        const b2Vec2 before = v[child > 0 ? child - 1 : last - 1];
        return Along(before, v[child], p) > 0.0f;
    }
    if (along >= 1.0f && (child + 1 < last || closed)) {
        const b2Vec2 after = v[child + 1 < last ? child + 2 : 1];
        const float next = Along(v[child + 1], after, p);
        // Off the shared point (0 or less) this segment keeps the point, as it is the one that
        // ends there. Beyond the far end of the next segment it keeps it too.
        return next > 0.0f && next < 1.0f;
    }
    return false;
}

// The distance from a point to a fixture's surface (negative inside) and the
// outward normal there; false when the fixture child has no contact to give
// the point (a chain segment whose neighbour meets it).
bool ShapeDistance(const b2Fixture* fixture, int32_t child, b2Vec2 p, float& distance,
                   b2Vec2& normal)
{
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    const b2Shape* shape = fixture->GetShape();
    switch (shape->GetType()) {
    case b2Shape::e_circle: {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        const b2Vec2 d = p - b2Mul(xf, circle->m_p);
        const float length = d.Length();
        distance = length - circle->m_radius;
        // A point on the centre has no direction of its own, so a fixed one is given rather than
        // dividing by zero.
        normal = length > b2_epsilon ? (1.0f / length) * d : b2Vec2(0.0f, -1.0f);
        return true;
    }
    case b2Shape::e_polygon: {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        // The point is brought into the body's frame once, which spares turning each corner and
        // normal of the polygon into the world's.
        const b2Vec2 local = b2MulT(xf, p);
        float maxSeparation = -FLT_MAX;
        b2Vec2 localNormal(0.0f, 0.0f);
        // The face with the largest separation is the nearest way out. In a box with half extents
        // 2 and 1 the point (1.5, 0) has -0.5 to the right face, -3.5 to the left and -1 to the
        // others, so the distance is -0.5 and the normal points right.
        for (int32_t i = 0; i < polygon->m_count; ++i) {
            const float s = b2Dot(polygon->m_normals[i], local - polygon->m_vertices[i]);
            if (s > maxSeparation) {
                maxSeparation = s;
                localNormal = polygon->m_normals[i];
            }
        }
        // Past a corner the distance to a face's line is too short: for the same box the point (5,
        // 5) has separations of 3 and 4, but the corner (2, 1) is 5 away.
        if (maxSeparation > 0.0f) {
            // Outside: the nearest point of the outline.
            float best = FLT_MAX;
            for (int32_t i = 0; i < polygon->m_count; ++i) {
                const b2Vec2 v1 = polygon->m_vertices[i];
                const b2Vec2 v2 = polygon->m_vertices[(i + 1) % polygon->m_count];
                const float t = b2Clamp(Along(v1, v2, local), 0.0f, 1.0f);
                const b2Vec2 d = local - (v1 + t * (v2 - v1));
                const float length = d.Length();
                if (length < best && length > b2_epsilon) {
                    best = length;
                    localNormal = (1.0f / length) * d;
                }
            }
            maxSeparation = best;
        }
        distance = maxSeparation;
        // A normal is a direction, so it is turned by the body's rotation and not moved by its
        // position.
        normal = b2Mul(xf.q, localNormal);
        return true;
    }
    case b2Shape::e_edge:
    case b2Shape::e_chain: {
        b2EdgeShape edge;
        if (shape->GetType() == b2Shape::e_chain) {
            const auto* chain = static_cast<const b2ChainShape*>(shape);
            // The vertices are in the body's frame, so the point is taken there for the test; the
            // segment itself is measured in the world's frame below.
            if (ChainNeighbourTakes(*chain, child, b2MulT(xf, p))) return false;
            chain->GetChildEdge(&edge, child);
        } else {
            edge = *static_cast<const b2EdgeShape*>(shape);
        }
        const b2Vec2 v1 = b2Mul(xf, edge.m_vertex1), v2 = b2Mul(xf, edge.m_vertex2);
        const b2Vec2 e = v2 - v1;
        const float t = Along(v1, v2, p);
        b2Vec2 d;
        if (t <= 0.0f) {
            d = p - v1;
        } else if (t >= 1.0f) {
            d = p - v2;
        } else {
            // Beside the segment: the offset square to its line, which is
            // the same whichever way and wherever along the line the
            // segment was drawn, so a line split into segments meets a
            // point exactly as the whole line would.
            b2Vec2 across(-e.y, e.x);
            across.Normalize();
            d = b2Dot(p - v1, across) * across;
        }
        // A line has no inside, so unlike the other shapes this distance is never negative, and
        // the normal points to whichever side the particle is on.
        distance = d.Length();
        // A point on the line itself takes the segment's own perpendicular, which has the
        // segment's length until it is normalized.
        normal = distance > b2_epsilon ? (1.0f / distance) * d : b2Vec2(-e.y, e.x);
        normal.Normalize();
        return true;
    }
    default: return false;
    }
}

// Calls fn(fixture, child) once for each solid fixture child whose box meets
// the box, but those the test hides. The broad phase holds a box for each
// child and names the child it holds: the world's query names only the
// fixture, once for each of its children there, and a chain of many
// segments met through it would have each segment met as often.
template <typename Fn>
void ForFixturesIn(b2World* world, CParticleSystem::FixtureTest hidden, const b2AABB& box, Fn&& fn)
{
    const b2BroadPhase& broadPhase = world->GetContactManager().m_broadPhase;
    struct Query {
        const b2BroadPhase* broadPhase;
        const b2AABB* box;
        CParticleSystem::FixtureTest hidden;
        Fn* fn;
        // Answers true even for fixtures it skips: false would end the whole query at the first of
        // them.
        bool QueryCallback(int32_t proxyId)
        {
            const auto* proxy =
                static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            b2Fixture* fixture = proxy->fixture;
            if (fixture->IsSensor() || (hidden != nullptr && hidden(fixture))) return true;
            // The broad phase searches with enlarged boxes, so the fixture's tight box is compared
            // once more before fn is called.
            if (b2TestOverlap(proxy->aabb, *box)) (*fn)(fixture, proxy->childIndex);
            return true;
        }
    } query{&broadPhase, &box, hidden, &fn};
    broadPhase.Query(&query, box);
}

// A ray against a fixture child. A chain holds on both sides, as an edge
// does: the library's chains stop rays from one side only. The normal faces
// back along the ray: a ray that sets off from the very line of an edge or a
// chain is met from the side it comes from, whichever way the line was drawn.
bool RayCastChild(const b2Fixture* fixture, int32_t child, const b2RayCastInput& input,
                  b2RayCastOutput& output)
{
    bool hit;
    // A temporary edge stands in for the chain's segment, and clearing its one-sided mark makes it
    // stop rays from both sides.
    if (fixture->GetType() == b2Shape::e_chain) {
        b2EdgeShape edge;
        static_cast<const b2ChainShape*>(fixture->GetShape())->GetChildEdge(&edge, child);
        edge.m_oneSided = false;
        hit = edge.RayCast(&output, input, fixture->GetBody()->GetTransform(), 0);
    } else {
        hit = fixture->RayCast(&output, input, child);
    }
    if (hit && b2Dot(output.normal, input.p2 - input.p1) > 0.0f) output.normal = -output.normal;
    return hit;
}

// A cell of the neighbour grid, rows above columns, for sorting.
uint64_t CellKey(int32_t x, int32_t y)
{
    // Flipping the sign bit makes unsigned order follow signed order: -1 becomes 0x7FFFFFFF and 0
    // becomes 0x80000000. With the row in the upper half, the cells of one row from x0 to x1 form
    // one unbroken range of keys, which the searches below depend on.
    return (uint64_t(uint32_t(y) ^ 0x80000000u) << 32) | uint64_t(uint32_t(x) ^ 0x80000000u);
}

// The grid cell of a coordinate; far-off coordinates share the outermost
// cells, which keeps the neighbour cells of every cell in range.
int32_t CellOf(float coordinate, float inverseCell)
{
    // Leaves room to add or subtract 1 from a cell without overflowing 32 bits.
    constexpr float kOutermost = float(1 << 30);
    // Rounds down rather than towards zero, so that -0.5 falls in cell -1 and the cells on both
    // sides of 0 are equally wide.
    const float cell = std::floor(coordinate * inverseCell);
    // Written as a negation so that a coordinate that is not a number also ends in an outermost
    // cell, not in an undefined conversion.
    if (!(cell > -kOutermost)) return -(1 << 30);
    if (!(cell < kOutermost)) return 1 << 30;
    return int32_t(cell);
}

// Calls fn(a, b) once for each two proxies in the same or in neighbouring
// cells; the proxies sorted by cell.
template <typename Proxy, typename Fn>
void ForNeighbours(const std::vector<Proxy>& proxies, Fn&& fn)
{
    const auto lower = [&](uint64_t key) {
        return std::lower_bound(proxies.begin(), proxies.end(), key,
                                [](const Proxy& p, uint64_t k) { return p.key < k; });
    };
    // Half of the eight neighbour cells is enough: from (0, 0) it looks at (1, 0), (-1, 1), (0, 1)
    // and (1, 1), and the other four find this cell when their own proxies have their turn. That
    // is why no pair comes twice.
    for (auto it = proxies.begin(); it != proxies.end(); ++it) {
        // The rest of this cell and the next one on the row.
        const uint64_t rowEnd = CellKey(it->x + 1, it->y);
        for (auto other = it + 1; other != proxies.end() && other->key <= rowEnd; ++other)
            fn(it->index, other->index);
        // The three cells of the row below.
        const uint64_t belowEnd = CellKey(it->x + 1, it->y + 1);
        // The row's three cells lie next to each other in key order, so one search finds the start
        // and a plain walk covers them.
        for (auto other = lower(CellKey(it->x - 1, it->y + 1));
             other != proxies.end() && other->key <= belowEnd; ++other)
            fn(it->index, other->index);
    }
}

// The lattice points of a box, in lattice steps: columns [x0, x1), rows [y0, y1).
struct Lattice {
    int64_t x0, x1, y0, y1;
    // Multiplied as doubles, since the product of two such widths can exceed 64 bits.
    double Points() const { return double(x1 - x0) * double(y1 - y0); }
};

// Rounds outwards: a side from -1 to 1 with a stride of 0.75 spans -1.33 to 1.33 steps and gives
// the columns -2 to 1.
Lattice LatticeOf(const b2AABB& box, float stride)
{
    // Steps past what 64 bits hold are held at a bound within them: a box
    // that reaches there spans far too many points and is refused anyway.
    const auto step = [&](float v, bool up) {
        const double s = double(v) / double(stride);
        // With both ends held within 4e18 their difference is at most 8e18, which still fits a
        // signed 64-bit number.
        return int64_t(std::clamp(up ? std::ceil(s) : std::floor(s), -4e18, 4e18));
    };
    Lattice lattice{step(box.lowerBound.x, false), step(box.upperBound.x, true),
                    step(box.lowerBound.y, false), step(box.upperBound.y, true)};
    // A box turned inside out becomes an empty range; two negative widths would otherwise multiply
    // to a positive number of points.
    lattice.x1 = std::max(lattice.x1, lattice.x0);
    lattice.y1 = std::max(lattice.y1, lattice.y0);
    return lattice;
}

} // namespace

// ---- Groups ----------------------------------------------------------------

float CParticleGroup::Mass(const CParticleSystem& system) const
{
    return system.ParticleMass() * float(Count());
}

// The plain mean is the centre of mass because all particles weigh the same. An empty group
// answers (0, 0).
b2Vec2 CParticleGroup::Centre(const CParticleSystem& system) const
{
    b2Vec2 sum(0.0f, 0.0f);
    for (int32_t i = firstIndex; i < lastIndex; ++i) sum += system.positions[i];
    return Count() > 0 ? (1.0f / float(Count())) * sum : sum;
}

b2Vec2 CParticleGroup::LinearVelocity(const CParticleSystem& system) const
{
    b2Vec2 sum(0.0f, 0.0f);
    for (int32_t i = firstIndex; i < lastIndex; ++i) sum += system.velocities[i];
    return Count() > 0 ? (1.0f / float(Count())) * sum : sum;
}

// Treats the particles as points, so a group of one has no inertia.
float CParticleGroup::Inertia(const CParticleSystem& system) const
{
    const b2Vec2 centre = Centre(system);
    float sum = 0.0f;
    for (int32_t i = firstIndex; i < lastIndex; ++i)
        sum += (system.positions[i] - centre).LengthSquared();
    return system.ParticleMass() * sum;
}

// Angular momentum over inertia about the centre, with the common particle mass cancelled out.
// Particles at (1, 0) and (-1, 0) with velocities (0, 2) and (0, -2) give 4 / 2 = 2 radians per
// second.
float CParticleGroup::AngularVelocity(const CParticleSystem& system) const
{
    const b2Vec2 centre = Centre(system), velocity = LinearVelocity(system);
    float angular = 0.0f, inertia = 0.0f;
    for (int32_t i = firstIndex; i < lastIndex; ++i) {
        const b2Vec2 r = system.positions[i] - centre;
        angular += b2Cross(r, system.velocities[i] - velocity);
        inertia += r.LengthSquared();
    }
    return inertia > 0.0f ? angular / inertia : 0.0f;
}

// ---- The system --------------------------------------------------------------

CParticleSystem::CParticleSystem(b2World* world) : m_world(world) {}

CParticleSystem::~CParticleSystem() = default;

// Spacing, mass and contact range all follow from the diameter, so a change affects the particles
// already there; stored pairs keep the length they were made with.
void CParticleSystem::SetRadius(float radius)
{
    m_diameter = 2.0f * radius;
}

float CParticleSystem::Stride() const
{
    return kStrideRatio * m_diameter;
}

// A particle weighs what its lattice square would: with a radius of 1 the stride is 1.5 and the
// mass 2.25 times the density. A filled shape so weighs about its area times the density.
float CParticleSystem::ParticleMass() const
{
    return m_density * Stride() * Stride();
}

uint32_t CParticleSystem::AllFlags() const
{
    uint32_t all = 0;
    for (uint32_t f : flags) all |= f;
    return all;
}

// The arrays must grow together: a push left out here would shift that property by one particle
// for all that follow.
void CParticleSystem::Append(const ParticleDef& def)
{
    flags.push_back(def.flags);
    positions.push_back(def.position);
    velocities.push_back(def.velocity);
    colours.push_back(def.colour);
    userData.push_back(def.userData);
}

// Answers the new index, or -1 when the system is full; a limit of 0 means none. The index holds
// until Rotate or RemoveZombies moves particles.
int32_t CParticleSystem::CreateParticle(const ParticleDef& def)
{
    if (m_maxCount > 0 && Count() >= m_maxCount) return -1;
    Append(def);
    return Count() - 1;
}

// The particle is only marked and stays in place until the next Solve, so indices stay valid while
// a caller loops over them. An index out of range is ignored.
void CParticleSystem::DestroyParticle(int32_t index)
{
    if (index >= 0 && index < Count()) flags[size_t(index)] |= kParticleZombie;
}

// Counts the particles found inside the shape, marked earlier or not. Edges and chains contain no
// points, so they destroy nothing.
int32_t CParticleSystem::DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform)
{
    int32_t destroyed = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (shape.TestPoint(transform, positions[size_t(i)])) {
            DestroyParticle(i);
            ++destroyed;
        }
    }
    return destroyed;
}

// Tells how many points CreateGroup would have to test, which can be far more than the particles
// it makes: the box of each child is counted, not the shape.
double CParticleSystem::LatticePoints(const b2Shape& shape) const
{
    const float stride = Stride();
    if (!(stride > 0.0f)) return 0.0;
    double points = 0.0;
    for (int32_t child = 0; child < shape.GetChildCount(); ++child) {
        b2AABB box;
        shape.ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), child);
        points += LatticeOf(box, stride).Points();
    }
    return points;
}

CParticleGroup* CParticleSystem::CreateGroup(const ParticleGroupDef& def)
{
    // Tested before anything is added, so a refusal leaves the system as it was.
    if (def.shape != nullptr && LatticePoints(*def.shape) > double(kParticleGroupMaxLattice))
        return nullptr;
    const b2Transform transform(def.position, b2Rot(def.angle));
    auto group = std::make_unique<CParticleGroup>();
    // New particles go to the end of the arrays, which is what makes the group one unbroken run.
    group->firstIndex = group->lastIndex = Count();
    group->groupFlags = def.groupFlags;
    group->strength = def.strength;
    group->userData = def.userData;
    group->transform = transform;
    const float stride = Stride();
    const b2Transform identity(b2Vec2(0, 0), b2Rot(0));
    // Lattice points are counted in whole steps: a float coordinate added to
    // step by step stops moving once the step is below its precision.
    const auto fill = [&](const Lattice& lattice) {
        for (int64_t y = lattice.y0; y < lattice.y1; ++y) {
            for (int64_t x = lattice.x0; x < lattice.x1; ++x) {
                // The lattice belongs to the shape's own frame and passes through its origin; the
                // group's position and angle are applied afterwards, so a turned group has a
                // turned lattice.
                const b2Vec2 local(float(double(x) * stride), float(double(y) * stride));
                if (!def.shape->TestPoint(identity, local)) continue;
                // Leaves the fill of this child; the particles made so far stay and form a smaller
                // group.
                if (m_maxCount > 0 && Count() >= m_maxCount) return;
                ParticleDef particle;
                particle.flags = def.flags;
                particle.position = b2Mul(transform, local);
                // A point's velocity in a turning group is the group's own plus the turn about the
                // group's position, not about its centre of mass.
                particle.velocity = def.linearVelocity +
                                    b2Cross(def.angularVelocity, particle.position - def.position);
                particle.colour = def.colour;
                particle.userData = def.userData;
                Append(particle);
            }
        }
    };
    if (def.shape != nullptr && stride > 0.0f) {
        for (int32_t child = 0; child < def.shape->GetChildCount(); ++child) {
            b2AABB box;
            def.shape->ComputeAABB(&box, identity, child);
            fill(LatticeOf(box, stride));
        }
    }
    group->lastIndex = Count();
    // Springy and barrier particles hold on to the neighbours they were
    // made beside.
    if (def.flags & kParticlePairFlags) AddPairs(group->firstIndex, group->lastIndex, def.strength);
    // An empty group has added neither particles nor pairs, so dropping it here needs no clean-up.
    // A shape made of edges or chains ends here as well.
    if (group->Count() == 0 && !(def.groupFlags & kParticleGroupCanBeEmpty)) return nullptr;
    // The vector holds owning pointers, so the address given out stays good when the vector grows,
    // until the group is joined into another or removed.
    m_groups.push_back(std::move(group));
    return m_groups.back().get();
}

// Fills the list with the particles from first up to but not including last, sorted for
// ForNeighbours. The cell size must be above 0.
void CParticleSystem::SortedProxies(int32_t first, int32_t last, float cell,
                                    std::vector<Proxy>& proxies) const
{
    const float inverse = 1.0f / cell;
    proxies.resize(size_t(last - first));
    for (int32_t i = first; i < last; ++i) {
        const int32_t x = CellOf(positions[size_t(i)].x, inverse);
        const int32_t y = CellOf(positions[size_t(i)].y, inverse);
        proxies[size_t(i - first)] = {CellKey(x, y), i, x, y};
    }
    // Proxies of the same cell come in no fixed order, so a caller that needs one has to sort its
    // own results.
    std::sort(proxies.begin(), proxies.end(),
              [](const Proxy& a, const Proxy& b) { return a.key < b.key; });
}

// The reach of 1.5 strides takes in lattice neighbours at 1 stride and diagonal ones at 1.41, but
// not those two strides away.
void CParticleSystem::AddPairs(int32_t first, int32_t last, float strength)
{
    // Neighbours lie within one cell of a grid of the reach; the pairs go in
    // in index order, as a walk over every two particles would give them.
    const float reach = 1.5f * Stride();
    std::vector<Proxy> proxies;
    SortedProxies(first, last, reach, proxies);
    // The sort below starts here, so pairs made earlier keep their places.
    const size_t start = m_pairs.size();
    ForNeighbours(proxies, [&](int32_t a, int32_t b) {
        if (a > b) std::swap(a, b);
        const float d = b2Distance(positions[size_t(a)], positions[size_t(b)]);
        // The present distance becomes the pair's rest length.
        if (d < reach) m_pairs.push_back({a, b, strength, d});
    });
    std::sort(m_pairs.begin() + ptrdiff_t(start), m_pairs.end(), [](const Pair& p, const Pair& q) {
        return p.a != q.a ? p.a < q.a : p.b < q.b;
    });
}

// Swaps the neighbouring runs [start, mid) and [mid, end), keeping the order within each. With 2,
// 5 and 9, old index 2 moves to 6 and old index 5 to 2. A group must not straddle any of the three
// bounds, or its particles would no longer be one run.
void CParticleSystem::Rotate(int32_t start, int32_t mid, int32_t end)
{
    if (start == mid || mid == end) return;
    const auto remap = [&](int32_t i) {
        if (i < start || i >= end) return i;
        if (i < mid) return i + (end - mid);
        return i + (start - mid);
    };
    const auto rotate = [&](auto& buffer) {
        std::rotate(buffer.begin() + start, buffer.begin() + mid, buffer.begin() + end);
    };
    rotate(flags);
    rotate(positions);
    rotate(velocities);
    rotate(colours);
    rotate(userData);
    for (auto& group : m_groups) {
        // An empty group has no particle whose move it could follow.
        if (group->Count() == 0) continue;
        const int32_t first = remap(group->firstIndex);
        // The end is one past the last particle and may belong to another run, so the last
        // particle is mapped and 1 added.
        group->lastIndex = remap(group->lastIndex - 1) + 1;
        group->firstIndex = first;
    }
    for (Pair& pair : m_pairs) {
        pair.a = remap(pair.a);
        pair.b = remap(pair.b);
    }
    RemapTouching(remap);
}

// B's particles go over to A and B itself is destroyed, so pointers to it are dead afterwards. It
// must be one of this system's groups. No pairs are made across the seam between the two.
void CParticleSystem::JoinGroups(CParticleGroup* a, CParticleGroup* b)
{
    if (a == b) return;
    // With A at [0, 3), B at [5, 7) and 10 particles, the first turn takes B to [8, 10) and the
    // second takes A to [5, 8), which makes [5, 10).
    if (b->Count() > 0) {
        // B's run moves to the end, then A's just before it: one run.
        Rotate(b->firstIndex, b->lastIndex, Count());
        if (a->Count() > 0)
            Rotate(a->firstIndex, a->lastIndex, b->firstIndex);
        else
            a->firstIndex = b->firstIndex;
        a->lastIndex = b->lastIndex;
    }
    // Flags are the only property merged; A keeps its own strength, user data and transform.
    a->groupFlags |= b->groupFlags;
    m_groups.erase(std::find_if(m_groups.begin(), m_groups.end(),
                                [b](const auto& group) { return group.get() == b; }));
}

void CParticleSystem::DestroyGroup(CParticleGroup* group)
{
    for (int32_t i = group->firstIndex; i < group->lastIndex; ++i) DestroyParticle(i);
    // Being empty does not remove a group, so it needs a mark of its own. Until the next Solve the
    // pointer remains valid.
    group->destroying = true;
}

// Entry i tells how many survivors come before i. With 1 and 3 marked among five particles the
// table reads 0, 1, 1, 2, 2, 3: a particle is gone when its entry equals the next, and the group
// [1, 4) becomes [1, 2). The extra last entry serves groups that end at the last particle.
void CParticleSystem::RemoveZombies()
{
    std::vector<int32_t> newIndex(flags.size() + 1);
    int32_t kept = 0;
    for (size_t i = 0; i < flags.size(); ++i) {
        newIndex[i] = kept;
        if (flags[i] & kParticleZombie) continue;
        // The target never runs ahead of the source, so packing in place overwrites nothing still
        // to be read.
        flags[size_t(kept)] = flags[i];
        positions[size_t(kept)] = positions[i];
        velocities[size_t(kept)] = velocities[i];
        colours[size_t(kept)] = colours[i];
        userData[size_t(kept)] = userData[i];
        ++kept;
    }
    newIndex[flags.size()] = kept;
    for (auto& group : m_groups) {
        group->firstIndex = newIndex[size_t(group->firstIndex)];
        group->lastIndex = newIndex[size_t(group->lastIndex)];
    }
    std::erase_if(m_groups, [](const auto& group) { return group->destroying; });
    // Pairs are dropped before the others are renumbered, because the test needs their old
    // indices.
    std::erase_if(m_pairs, [&](const Pair& pair) {
        return newIndex[size_t(pair.a)] == newIndex[size_t(pair.a) + 1] ||
               newIndex[size_t(pair.b)] == newIndex[size_t(pair.b) + 1];
    });
    for (Pair& pair : m_pairs) {
        pair.a = newIndex[size_t(pair.a)];
        pair.b = newIndex[size_t(pair.b)];
    }
    // The -1 makes RemapTouching forget the contact, so the listener hears no end of contact for a
    // destroyed particle.
    RemapTouching([&](int32_t i) {
        return newIndex[size_t(i)] == newIndex[size_t(i) + 1] ? -1 : newIndex[size_t(i)];
    });
    const size_t count = size_t(kept);
    flags.resize(count);
    positions.resize(count);
    velocities.resize(count);
    colours.resize(count);
    userData.resize(count);
}

// A cell as wide as the diameter means that two particles in contact are never more than one cell
// apart. The sorted proxies are kept, since SolveBarrier searches them again before any position
// changes.
void CParticleSystem::FindContacts()
{
    m_contacts.clear();
    const float inverse = 1.0f / m_diameter;
    SortedProxies(0, Count(), m_diameter, m_proxies);
    const float d2 = m_diameter * m_diameter;
    ForNeighbours(m_proxies, [&](int32_t a, int32_t b) {
        const b2Vec2 d = positions[size_t(b)] - positions[size_t(a)];
        const float l2 = d.LengthSquared();
        if (l2 >= d2) return;
        // The filter is asked last, about particles that really touch and where at least one wants
        // filtering, and gets the lower index first.
        if ((flags[size_t(a)] | flags[size_t(b)]) & kParticleParticleContactFilter && m_filter &&
            !m_filter->ShouldCollide(std::min(a, b), std::max(a, b)))
            return;
        const float length = std::sqrt(l2);
        const b2Vec2 normal = length > b2_epsilon ? (1.0f / length) * d : b2Vec2(0.0f, 1.0f);
        // The weight runs from 1 at the same spot down to 0 at one diameter; two particles at
        // lattice spacing have 0.25. The normal points from a to b, and the forces take their
        // signs from that.
        m_contacts.push_back({a, b, 1.0f - length * inverse, normal});
    });
}

// One search with a box around all particles finds the fixture children, then each child is
// measured against the particles near it. The box is widened by a diameter because contacts begin
// at that distance from a surface.
void CParticleSystem::FindBodyContacts()
{
    m_bodyContacts.clear();
    if (Count() == 0) return;
    b2AABB box;
    box.lowerBound.Set(FLT_MAX, FLT_MAX);
    box.upperBound.Set(-FLT_MAX, -FLT_MAX);
    for (const b2Vec2& p : positions) {
        box.lowerBound = b2Min(box.lowerBound, p);
        box.upperBound = b2Max(box.upperBound, p);
    }
    const b2Vec2 margin(m_diameter, m_diameter);
    box.lowerBound -= margin;
    box.upperBound += margin;
    const float particleInverseMass = 1.0f / ParticleMass();
    ForFixturesIn(m_world, m_hidden, box, [&](b2Fixture* fixture, int32_t child) {
        b2AABB near = fixture->GetAABB(child);
        near.lowerBound -= margin;
        near.upperBound += margin;
        b2Body* body = fixture->GetBody();
        for (int32_t i = 0; i < Count(); ++i) {
            const b2Vec2 p = positions[size_t(i)];
            if (p.x < near.lowerBound.x || p.x > near.upperBound.x || p.y < near.lowerBound.y ||
                p.y > near.upperBound.y)
                continue;
            float distance;
            b2Vec2 normal;
            // The game's filter comes last, so it is not asked about particles that are out of
            // reach.
            if (!ShapeDistance(fixture, child, p, distance, normal) || distance >= m_diameter ||
                !ShouldCollide(fixture, i))
                continue;
            const b2Vec2 r = p - body->GetWorldCenter();
            const float rn = b2Cross(r, normal);
            float inverseMass = particleInverseMass;
            // Static and kinematic bodies add nothing, as if they were infinitely heavy, so the
            // contact's mass is then the particle's own.
            if (body->GetType() == b2_dynamicBody) {
                inverseMass += body->GetMass() > 0.0f ? 1.0f / body->GetMass() : 0.0f;
                if (body->GetInertia() > 0.0f)
                    inverseMass += rn * rn /
                                   (body->GetInertia() -
                                    body->GetMass() * body->GetLocalCenter().LengthSquared());
            }
            // A particle inside the shape has a negative distance, which counts as 0 and gives the
            // full weight of 1.
            m_bodyContacts.push_back({i, fixture, body, 1.0f - std::max(distance, 0.0f) / m_diameter,
                                      normal, inverseMass > 0.0f ? 1.0f / inverseMass : 0.0f});
        }
    });
}

// The pressure that goes with a speed of one diameter per step. The other pressures are fractions
// of it, so they keep their effect when the step or the radius changes.
float CParticleSystem::CriticalPressure(float dt) const
{
    const float criticalVelocity = m_diameter / dt;
    return m_density * criticalVelocity * criticalVelocity;
}

// Gives each particle a pressure from how crowded it is, then pushes touching particles apart by
// the sum of their pressures. Needs the weights, and the static pressures where they are in use.
void CParticleSystem::SolvePressure(float dt)
{
    const float criticalPressure = CriticalPressure(dt);
    const float pressurePerWeight = kPressureStrength * criticalPressure;
    const float maxPressure = kMaxPressure * criticalPressure;
    m_accumulation.assign(flags.size(), 0.0f);
    for (size_t i = 0; i < flags.size(); ++i) {
        // Powder makes no pressure of its own and keeps the 0 just assigned, but is still pushed
        // by the pressure of its neighbours.
        if (flags[i] & kParticlePowder) continue;
        const float extra = m_staticPressures.empty() ? 0.0f : m_staticPressures[i];
        // A weight of 3 gives 0.05 * 2 = 0.1 of the critical pressure. Weights below 1 give 0 and
        // not suction, so loose particles are not drawn together here.
        m_accumulation[i] = std::min(
            pressurePerWeight * std::max(0.0f, m_weights[i] - kMinWeight) + extra, maxPressure);
    }
    // Turns the critical pressure into exactly the critical velocity, so 0.1 of one becomes 0.1 of
    // the other at full weight.
    const float velocityPerPressure = dt / (m_density * m_diameter);
    const float inverseMass = 1.0f / ParticleMass();
    for (const BodyContact& c : m_bodyContacts) {
        // The contact's own weight adds pressure, so that a lone particle, whose crowding gives
        // none, is pushed off a surface too.
        const float h = m_accumulation[size_t(c.index)] + pressurePerWeight * c.weight;
        const b2Vec2 f = velocityPerPressure * c.weight * c.mass * h * c.normal;
        velocities[size_t(c.index)] += inverseMass * f;
        if (c.body->GetType() == b2_dynamicBody)
            c.body->ApplyLinearImpulse(-f, positions[size_t(c.index)], true);
    }
    // All particles weigh the same, so equal and opposite changes of velocity keep the momentum
    // and no mass is needed.
    for (const Contact& c : m_contacts) {
        const float h = m_accumulation[size_t(c.a)] + m_accumulation[size_t(c.b)];
        const b2Vec2 f = velocityPerPressure * c.weight * h * c.normal;
        velocities[size_t(c.a)] -= f;
        velocities[size_t(c.b)] += f;
    }
}

void CParticleSystem::SolveDamping(float dt)
{
    const float quadratic = dt / m_diameter; // 1 / the critical velocity
    const float inverseMass = 1.0f / ParticleMass();
    for (const BodyContact& c : m_bodyContacts) {
        const b2Vec2 p = positions[size_t(c.index)];
        const b2Vec2 v = c.body->GetLinearVelocityFromWorldPoint(p) - velocities[size_t(c.index)];
        const float vn = b2Dot(v, c.normal);
        if (vn >= 0.0f) continue;
        const float damping = std::max(m_damping * c.weight, std::min(-quadratic * vn, 0.5f));
        const b2Vec2 f = damping * c.mass * vn * c.normal;
        velocities[size_t(c.index)] += inverseMass * f;
        if (c.body->GetType() == b2_dynamicBody) c.body->ApplyLinearImpulse(-f, p, true);
    }
    for (const Contact& c : m_contacts) {
        const b2Vec2 v = velocities[size_t(c.b)] - velocities[size_t(c.a)];
        const float vn = b2Dot(v, c.normal);
        // Particles already parting are left alone.
        if (vn >= 0.0f) continue;
        // Fast meetings are damped more than slow ones: at 0.2 of the critical velocity the second
        // term is 0.2, and it stops growing at 0.5. Both sides take the change, so 0.5 ends the
        // approach exactly.
        const float damping = std::max(m_damping * c.weight, std::min(-quadratic * vn, 0.5f));
        const b2Vec2 f = damping * vn * c.normal;
        velocities[size_t(c.a)] += f;
        velocities[size_t(c.b)] -= f;
    }
}

bool CParticleSystem::ShouldCollide(b2Fixture* fixture, int32_t index) const
{
    return !(flags[size_t(index)] & kParticleFixtureContactFilter) || m_filter == nullptr ||
           m_filter->ShouldCollide(fixture, index);
}

// Looks up groups by particle for SolveRepulsion; particles outside any group stay null. The
// pointers are good until groups are joined or removed.
void CParticleSystem::FindGroups()
{
    m_groupOf.assign(flags.size(), nullptr);
    for (const auto& group : m_groups)
        for (int32_t i = group->firstIndex; i < group->lastIndex; ++i)
            m_groupOf[size_t(i)] = group.get();
}

void CParticleSystem::SolveStaticPressure(float dt)
{
    // A pressure relaxed over the neighbours a few times: it carries a load
    // down through the particles under it, so they are squeezed far less
    // than by the pressure of their own overlap alone.
    const float criticalPressure = CriticalPressure(dt);
    const float pressurePerWeight = kStaticPressureStrength * criticalPressure;
    const float maxPressure = kMaxPressure * criticalPressure;
    m_staticPressures.assign(flags.size(), 0.0f);
    // Borrows the buffer that SolvePressure clears and fills for itself later.
    std::vector<float>& sum = m_accumulation;
    for (int32_t t = 0; t < kStaticPressureIterations; ++t) {
        sum.assign(flags.size(), 0.0f);
        for (const Contact& c : m_contacts) {
            if (!(flags[size_t(c.a)] & flags[size_t(c.b)] & kParticleStaticPressure)) continue;
            sum[size_t(c.a)] += c.weight * m_staticPressures[size_t(c.b)];
            sum[size_t(c.b)] += c.weight * m_staticPressures[size_t(c.a)];
        }
        // New values are written after all sums are made, so a round sees nothing but the values
        // of the round before and the order of particles does not matter.
        for (size_t i = 0; i < flags.size(); ++i) {
            if (!(flags[i] & kParticleStaticPressure)) continue;
            const float w = m_weights[i];
            // A particle of weight 2 whose neighbours have no pressure yet gets 0.05 * 1 / 2.2,
            // about 0.023 of the critical pressure. Below a weight of 1 the result can be
            // negative, and the clamp makes it 0.
            const float p = (sum[i] + pressurePerWeight * (w - kMinWeight)) /
                            (w + kStaticPressureRelaxation);
            m_staticPressures[i] = std::clamp(p, 0.0f, maxPressure);
        }
    }
}

void CParticleSystem::SolveRepulsion(float dt)
{
    // Repulsive particles push away particles of other groups; a solid
    // group pushes out every particle not its own.
    const float criticalVelocity = m_diameter / dt;
    for (const Contact& c : m_contacts) {
        const CParticleGroup* ga = m_groupOf[size_t(c.a)];
        const CParticleGroup* gb = m_groupOf[size_t(c.b)];
        // Two particles without a group are both null here and go on to the tests below; a shared
        // group is what exempts a pair.
        if (ga != nullptr && ga == gb) continue;
        float strength = 0.0f;
        if ((flags[size_t(c.a)] | flags[size_t(c.b)]) & kParticleRepulsive)
            strength += kRepulsiveStrength;
        if ((ga != nullptr && ga->groupFlags & kParticleGroupSolid) ||
            (gb != nullptr && gb->groupFlags & kParticleGroupSolid))
            strength += kEjectionStrength;
        if (strength == 0.0f) continue;
        const b2Vec2 f = (strength * criticalVelocity * c.weight) * c.normal;
        velocities[size_t(c.a)] -= f;
        velocities[size_t(c.b)] += f;
    }
}

void CParticleSystem::AddReactivePairs()
{
    // Particles that meet a reactive one hold on to it from then on, as
    // group neighbours of their flags do.
    std::unordered_set<uint64_t> known;
    // The lower index goes first, so a contact found as (7, 3) matches the pair (3, 7).
    const auto key = [](int32_t a, int32_t b) {
        return (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
    };
    for (const Pair& pair : m_pairs) known.insert(key(pair.a, pair.b));
    for (const Contact& c : m_contacts) {
        const uint32_t f = flags[size_t(c.a)] | flags[size_t(c.b)];
        // The insertion stands last, so that it happens only for contacts that may become pairs,
        // and it also fails for pairs already known.
        if (!(f & kParticleReactive) || !(f & kParticlePairFlags) || !known.insert(key(c.a, c.b)).second)
            continue;
        // The distance is recovered from the weight: 0.25 with a diameter of 2 means 0.75 * 2 =
        // 1.5.
        m_pairs.push_back({std::min(c.a, c.b), std::max(c.a, c.b), 1.0f,
                           (1.0f - c.weight) * m_diameter});
    }
}

void CParticleSystem::SolveBarrier(float dt)
{
    // A particle whose move in this step would cross the line between two
    // paired barrier particles takes on the line's velocity there instead.
    // No particle moves more than a diameter a step, so the candidates lie
    // in the cells around the line's sweep.
    const float inverse = 1.0f / m_diameter;
    const auto lower = [&](uint64_t key) {
        return std::lower_bound(m_proxies.begin(), m_proxies.end(), key,
                                [](const Proxy& p, uint64_t k) { return p.key < k; });
    };
    for (const Pair& pair : m_pairs) {
        const size_t a = size_t(pair.a), b = size_t(pair.b);
        if (!(flags[a] & flags[b] & kParticleBarrier)) continue;
        const b2Vec2 pa = positions[a], va = velocities[a];
        const b2Vec2 e0 = positions[b] - pa, de = velocities[b] - va;
        const b2Vec2 low = b2Min(b2Min(pa, positions[b]), b2Min(pa + dt * va, positions[b] + dt * velocities[b]));
        const b2Vec2 high = b2Max(b2Max(pa, positions[b]), b2Max(pa + dt * va, positions[b] + dt * velocities[b]));
        // One more cell on each side catches particles outside the sweep that can move into it
        // within the step.
        const int32_t x0 = CellOf(low.x, inverse) - 1;
        const int32_t x1 = CellOf(high.x, inverse) + 1;
        const int32_t y0 = CellOf(low.y, inverse) - 1;
        const int32_t y1 = CellOf(high.y, inverse) + 1;
        for (int32_t y = y0; y <= y1; ++y) {
            const uint64_t end = CellKey(x1, y);
            for (auto it = lower(CellKey(x0, y)); it != m_proxies.end() && it->key <= end; ++it) {
                const size_t c = size_t(it->index);
                if (c == a || c == b) continue;
                // Relative to a: the line is e0 + t de, the particle p0 + t dp;
                // they meet where cross(line, particle) is 0.
                const b2Vec2 p0 = positions[c] - pa, dp = velocities[c] - va;
                // Factors of qa t² + qb t + qc, the cross product of line and particle multiplied
                // out.
                const float qa = b2Cross(de, dp);
                const float qb = b2Cross(e0, dp) + b2Cross(de, p0);
                const float qc = b2Cross(e0, p0);
                float t = -1.0f;
                // When the squared term vanishes, as it does when both ends move alike, one plain
                // division is left. If that has no answer either, t stays -1 and is refused below.
                if (std::abs(qa) < b2_epsilon) {
                    if (std::abs(qb) > b2_epsilon) t = -qc / qb;
                } else {
                    const float disc = qb * qb - 4.0f * qa * qc;
                    if (disc < 0.0f) continue;
                    const float root = std::sqrt(disc);
                    const float t1 = std::min((-qb - root) / (2.0f * qa), (-qb + root) / (2.0f * qa));
                    const float t2 = std::max((-qb - root) / (2.0f * qa), (-qb + root) / (2.0f * qa));
                    // The earliest meeting from now on counts, so a first root in the past gives
                    // way to the second.
                    t = t1 >= 0.0f ? t1 : t2;
                }
                // The negated form also turns away a time that is not a number.
                if (!(t >= 0.0f && t <= dt)) continue;
                const b2Vec2 line = e0 + t * de;
                // The meeting so far concerns the endless line; u tells whether it falls between
                // the two particles, 0 at a and 1 at b.
                const float u = b2Dot(p0 + t * dp, line) / b2Max(b2Dot(line, line), b2_epsilon);
                if (u < 0.0f || u > 1.0f) continue;
                // At u = 0.25 the particle gets three quarters of a's velocity and one quarter of
                // b's, and so moves along with the line instead of through it.
                velocities[c] = va + u * (velocities[b] - va);
            }
        }
    }
}

// Renumbers the remembered contacts by the given function, where -1 means that the particle is
// gone.
void CParticleSystem::RemapTouching(const std::function<int32_t(int32_t)>& remap)
{
    for (auto& [a, b] : m_touching) {
        a = remap(a);
        b = remap(b);
        // Besides keeping the lower index first, this brings a -1 to the front, so testing the
        // first of the two is enough to find lost pairs.
        if (a > b) std::swap(a, b);
    }
    for (auto& [index, fixture] : m_touchingFixtures) index = remap(index);
    std::erase_if(m_touching, [](const auto& t) { return t.first < 0; });
    std::erase_if(m_touchingFixtures, [](const auto& t) { return t.first < 0; });
    // The set differences in ReportContacts need sorted lists, and renumbering may have broken the
    // order.
    std::sort(m_touching.begin(), m_touching.end());
    std::sort(m_touchingFixtures.begin(), m_touchingFixtures.end());
}

// Compares the contacts of the last iteration with those remembered from the Solve before and
// tells the listener the differences.
void CParticleSystem::ReportContacts()
{
    // Everything is forgotten without a listener, so one installed later hears a beginning for
    // contacts that already exist.
    if (m_listener == nullptr) {
        m_touching.clear();
        m_touchingFixtures.clear();
        return;
    }
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const Contact& c : m_contacts)
        if ((flags[size_t(c.a)] | flags[size_t(c.b)]) & kParticleParticleContactListener)
            pairs.emplace_back(std::min(c.a, c.b), std::max(c.a, c.b));
    std::vector<std::pair<int32_t, b2Fixture*>> fixtures;
    for (const BodyContact& c : m_bodyContacts)
        if (flags[size_t(c.index)] & kParticleFixtureContactListener)
            fixtures.emplace_back(c.index, c.fixture);
    // With (1, 2) and (3, 4) before and (3, 4) and (5, 6) now, (1, 2) ended and (5, 6) began; ends
    // are told first.
    const auto changes = [](auto& now, auto& before, auto&& begin, auto&& end) {
        std::sort(now.begin(), now.end());
        // A particle can touch several children of one fixture, which is still one contact to the
        // listener.
        now.erase(std::unique(now.begin(), now.end()), now.end());
        std::remove_reference_t<decltype(now)> begun, ended;
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                            std::back_inserter(begun));
        std::set_difference(before.begin(), before.end(), now.begin(), now.end(),
                            std::back_inserter(ended));
        // Stored before the listener is called, and the calls walk lists of their own, so a
        // listener that has the remembered contacts renumbered does not disturb the walk.
        before = std::move(now);
        for (const auto& [x, y] : ended) end(x, y);
        for (const auto& [x, y] : begun) begin(x, y);
    };
    changes(pairs, m_touching, [&](int32_t a, int32_t b) { m_listener->BeginContact(a, b); },
            [&](int32_t a, int32_t b) { m_listener->EndContact(a, b); });
    // A fixture destroyed since it was last touched is not reported.
    std::unordered_set<const b2Fixture*> alive;
    // Gathers the living fixtures the first time an ended contact asks. The old pointer is
    // compared and not followed until it is known to be among them.
    const auto exists = [&](const b2Fixture* fixture) {
        if (alive.empty())
            for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext())
                for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
                    alive.insert(f);
        return alive.count(fixture) > 0;
    };
    changes(fixtures, m_touchingFixtures,
            [&](int32_t index, b2Fixture* fixture) { m_listener->BeginContact(fixture, index); },
            [&](int32_t index, b2Fixture* fixture) {
                if (exists(fixture)) m_listener->EndContact(fixture, index);
            });
}

// Draws the velocities of touching particles together when either is viscous. At full weight each
// takes a quarter of the difference, which halves it.
void CParticleSystem::SolveViscous()
{
    for (const Contact& c : m_contacts) {
        if (!((flags[size_t(c.a)] | flags[size_t(c.b)]) & kParticleViscous)) continue;
        const b2Vec2 f =
            kViscousStrength * c.weight * (velocities[size_t(c.b)] - velocities[size_t(c.a)]);
        velocities[size_t(c.a)] += f;
        velocities[size_t(c.b)] -= f;
    }
}

void CParticleSystem::SolvePowder(float dt)
{
    const float strength = kPowderStrength * m_diameter / dt;
    // The weight of two particles at lattice spacing, 0.25. Powder is pushed only when closer than
    // that, so it rests at its spacing and has no hold on its neighbours.
    const float minWeight = 1.0f - kStrideRatio;
    for (const Contact& c : m_contacts) {
        if (!((flags[size_t(c.a)] | flags[size_t(c.b)]) & kParticlePowder) || c.weight <= minWeight)
            continue;
        // A weight of 0.5 gives 0.5 * 0.25 = 0.125 of the critical velocity.
        const b2Vec2 f = strength * (c.weight - minWeight) * c.normal;
        velocities[size_t(c.a)] -= f;
        velocities[size_t(c.b)] += f;
    }
}

// Works in two passes: the first sums the directions away from a particle's neighbours, which
// cancel out in the middle of the fluid and point outwards at its rim; the second uses those sums
// and the weights for a pull or push along each contact.
void CParticleSystem::SolveTensile(float dt)
{
    m_accumulation2.assign(flags.size(), b2Vec2(0.0f, 0.0f));
    const auto both = [&](const Contact& c) {
        return (flags[size_t(c.a)] & flags[size_t(c.b)] & kParticleTensile) != 0;
    };
    for (const Contact& c : m_contacts) {
        if (!both(c)) continue;
        m_accumulation2[size_t(c.a)] -= c.weight * c.normal;
        m_accumulation2[size_t(c.b)] += c.weight * c.normal;
    }
    const float criticalVelocity = m_diameter / dt;
    const float pressure = kTensionPressure * criticalVelocity;
    const float normal = kTensionNormal * criticalVelocity;
    const float maxChange = kMaxVelocityChange * criticalVelocity;
    for (const Contact& c : m_contacts) {
        if (!both(c)) continue;
        const float h = m_weights[size_t(c.a)] + m_weights[size_t(c.b)];
        const b2Vec2 s = m_accumulation2[size_t(c.b)] - m_accumulation2[size_t(c.a)];
        // Two particles at rest weight sum to 2 and give no pressure. At a sum of 1 the first term
        // is -0.2 of the critical velocity, and a negative fn draws the two together.
        const float fn =
            std::min(pressure * (h - 2.0f) + normal * b2Dot(s, c.normal), maxChange) * c.weight;
        velocities[size_t(c.a)] -= fn * c.normal;
        velocities[size_t(c.b)] += fn * c.normal;
    }
}

void CParticleSystem::SolveColourMixing()
{
    const auto mix = [](uint8_t& a, uint8_t& b) {
        // Channels of 100 and 200 give 50 and both become 150. What one gains the other loses, and
        // the results stay between the old values, so they fit a byte. This runs in each
        // iteration, so one Solve can mix several times.
        const int32_t d = ((int32_t(b) - int32_t(a)) * kColourMixing) >> 8;
        a = uint8_t(int32_t(a) + d);
        b = uint8_t(int32_t(b) - d);
    };
    for (const Contact& c : m_contacts) {
        if (!(flags[size_t(c.a)] & flags[size_t(c.b)] & kParticleColourMixing)) continue;
        ParticleColour& a = colours[size_t(c.a)];
        ParticleColour& b = colours[size_t(c.b)];
        mix(a.r, b.r);
        mix(a.g, b.g);
        mix(a.b, b.b);
        mix(a.a, b.a);
    }
}

void CParticleSystem::SolveSprings(float dt)
{
    const float strength = kSpringStrength / dt;
    for (const Pair& pair : m_pairs) {
        if (!((flags[size_t(pair.a)] | flags[size_t(pair.b)]) & (kParticleSpring | kParticleElastic)))
            continue;
        // Measures the pair where it would be at the end of the step, so that the spring answers
        // the motion under way and not just the present stretch.
        const b2Vec2 pa = positions[size_t(pair.a)] + dt * velocities[size_t(pair.a)];
        const b2Vec2 pb = positions[size_t(pair.b)] + dt * velocities[size_t(pair.b)];
        const b2Vec2 d = pb - pa;
        const float length = d.Length();
        // Two particles on the same spot give no direction to push in.
        if (length <= b2_epsilon) continue;
        const b2Vec2 f = (strength * pair.strength * (pair.distance - length) / length) * d;
        velocities[size_t(pair.a)] -= dt * f;
        velocities[size_t(pair.b)] += dt * f;
    }
}

// Replaces the particles' separate velocities by the one shift and turn that keeps the group's
// momentum and angular momentum. Since it follows the collisions, what one particle lost at a wall
// is shared by its whole group.
void CParticleSystem::SolveRigid(float dt)
{
    for (auto& group : m_groups) {
        if (!(group->groupFlags & kParticleGroupRigid) || group->Count() == 0) continue;
        const b2Vec2 centre = group->Centre(*this);
        const b2Vec2 velocity = group->LinearVelocity(*this);
        const float angular = group->AngularVelocity(*this);
        for (int32_t i = group->firstIndex; i < group->lastIndex; ++i)
            velocities[size_t(i)] = velocity + b2Cross(angular, positions[size_t(i)] - centre);
        group->transform.p += dt * velocity;
        group->transform.q.Set(group->transform.q.GetAngle() + dt * angular);
    }
}

void CParticleSystem::SolveCollision(float dt)
{
    // A particle that would cross a fixture's surface during the step stops
    // on it, and gives the body the momentum it loses.
    const float mass = ParticleMass();
    for (int32_t i = 0; i < Count(); ++i) {
        const b2Vec2 a = positions[size_t(i)];
        const b2Vec2 b = a + dt * velocities[size_t(i)];
        b2AABB box;
        box.lowerBound = b2Min(a, b);
        box.upperBound = b2Max(a, b);
        // Shrinks with each nearer hit and also limits the next ray, so the nearest surface wins
        // in whatever order the fixtures come.
        float fraction = 1.0f;
        b2Vec2 normal(0.0f, 0.0f);
        b2Body* hit = nullptr;
        ForFixturesIn(m_world, m_hidden, box, [&](b2Fixture* fixture, int32_t child) {
            if (!ShouldCollide(fixture, i)) return;
            b2RayCastInput input{a, b, fraction};
            b2RayCastOutput output;
            if (RayCastChild(fixture, child, input, output) && output.fraction < fraction) {
                fraction = output.fraction;
                normal = output.normal;
                hit = fixture->GetBody();
            }
        });
        if (hit == nullptr) continue;
        // The slop lifts the particle just off the surface, so the next step's ray does not start
        // on it.
        const b2Vec2 stop = (1.0f - fraction) * a + fraction * b + b2_linearSlop * normal;
        // Not the speed after an impact but the one that brings the particle to the stop point
        // when Solve moves it, so the same dt must be used for both.
        const b2Vec2 velocity = (1.0f / dt) * (stop - a);
        const b2Vec2 impulse = mass * (velocities[size_t(i)] - velocity);
        velocities[size_t(i)] = velocity;
        if (hit->GetType() == b2_dynamicBody) hit->ApplyLinearImpulse(impulse, stop, true);
    }
}

void CParticleSystem::LimitVelocity(float dt)
{
    const float critical = (m_diameter / dt) * (m_diameter / dt);
    for (b2Vec2& v : velocities) {
        const float v2 = v.LengthSquared();
        // The root of the ratio scales the length and keeps the direction: at twice the critical
        // speed it is the root of 1/4, so the velocity is halved.
        if (v2 > critical) v *= std::sqrt(critical / v2);
    }
}

void CParticleSystem::Solve(float dt)
{
    // Done before the early return, so marked particles and groups go away even when the step has
    // no length. Everything after it can count on having no marked ones.
    if (AllFlags() & kParticleZombie || std::any_of(m_groups.begin(), m_groups.end(),
                                                    [](const auto& g) { return g->destroying; }))
        RemoveZombies();
    // The negated tests also stop on values that are not numbers, and protect the divisions by dt
    // and the diameter in the passes below.
    if (Count() == 0 || !(dt > 0.0f) || !(m_diameter > 0.0f)) return;

    const b2Vec2 gravity = m_world->GetGravity();
    // Stronger gravity and smaller particles need finer steps. Gravity 10 and a diameter of 0.1
    // give 100, times a step of 1/60 that is 1.67, so two iterations; without gravity the clamp
    // makes it one.
    const float iterationsWanted =
        std::ceil(std::sqrt(gravity.Length() / (0.01f * m_diameter)) * dt);
    const int32_t iterations = std::clamp(int32_t(iterationsWanted), 1, kMaxIterations);
    const float h = dt / float(iterations);
    for (int32_t iteration = 0; iteration < iterations; ++iteration) {
        const uint32_t all = AllFlags();
        FindContacts();
        FindBodyContacts();
        m_weights.assign(flags.size(), 0.0f);
        for (const Contact& c : m_contacts) {
            m_weights[size_t(c.a)] += c.weight;
            m_weights[size_t(c.b)] += c.weight;
        }
        // Surfaces count as neighbours, so a particle pressed against a wall builds up pressure as
        // it would in a crowd.
        for (const BodyContact& c : m_bodyContacts) m_weights[size_t(c.index)] += c.weight;

        // Comes before the spring and barrier passes, so new pairs act in the same iteration in
        // which the particles met.
        if (all & kParticleReactive) AddReactivePairs();
        const bool solid = std::any_of(m_groups.begin(), m_groups.end(), [](const auto& g) {
            return (g->groupFlags & kParticleGroupSolid) != 0;
        });
        if (solid || all & kParticleRepulsive) {
            FindGroups();
            SolveRepulsion(h);
        }
        if (all & kParticleViscous) SolveViscous();
        if (all & kParticlePowder) SolvePowder(h);
        if (all & kParticleTensile) SolveTensile(h);
        if (all & kParticleColourMixing) SolveColourMixing();
        const b2Vec2 fall = (h * m_gravityScale) * gravity;
        // Gravity is added before the pressure and collision passes, so they can answer it within
        // the same iteration.
        for (b2Vec2& v : velocities) v += fall;
        // Has to run ahead of SolvePressure, which adds the result; the list is emptied when no
        // particle uses it, and SolvePressure reads an empty list as 0.
        if (all & kParticleStaticPressure)
            SolveStaticPressure(h);
        else
            m_staticPressures.clear();
        SolvePressure(h);
        SolveDamping(h);
        if (all & (kParticleSpring | kParticleElastic)) SolveSprings(h);
        // Placed after the forces and before the barrier pass, whose search takes for granted that
        // no particle moves more than a diameter.
        LimitVelocity(h);
        if (all & kParticleBarrier) SolveBarrier(h);
        SolveCollision(h);
        SolveRigid(h);
        // Wall particles took part in the contacts and pushed others, but whatever they received,
        // also from their rigid group, is dropped here last.
        if (all & kParticleWall)
            for (size_t i = 0; i < flags.size(); ++i)
                if (flags[i] & kParticleWall) velocities[i].SetZero();
        // Positions change here and nowhere else in the loop, so the contacts and the sorted grid
        // hold for all the passes above and are found anew in the next iteration.
        for (size_t i = 0; i < flags.size(); ++i) positions[i] += h * velocities[i];
    }
    // Once for the whole step, after the loop, so the listener never runs while the passes are
    // using the arrays.
    ReportContacts();
}
