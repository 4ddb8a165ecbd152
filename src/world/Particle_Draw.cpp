/*
 * Draws particle systems and offers them to the room drawing by depth. Each particle is resolved
 * through its type to a sprite, a shape image from the game data or a built-in shape texture, in
 * that order of preference. The room asks for the greatest depth, then for the next one below it,
 * and has the systems at each depth drawn; layer elements are drawn directly. Shape images are
 * looked up after the embedded images load, while textures are made on demand and made again if
 * their id no longer holds the same record.
 */
#include "world/Particle_Draw.h"

#include <cmath>

#include "draw/Draw_State.h"
#include "draw/GR_TPE.h"
#include "world/Particle_System.h"
#include "world/Particle_Type.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/Texture_Pages.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_BuiltinImages.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "world/Room_Draw.h"

namespace {

// The position is the shape number, which also indexes the image and texture tables and selects
// the built-in image, so the order must not change.
constexpr const char* kShapeNames[kParticleShapeCount] = {
    "pt_shape_pixel",  "pt_shape_disk",  "pt_shape_square", "pt_shape_line",      "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring",  "pt_shape_sphere", "pt_shape_flare",     "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow",
};

// Returned when no system qualifies. The searches compare strictly, so a system at or below this
// depth is not found.
constexpr float kNoDepth = -1e9f;
// Half of the 64 by 64 size the shape textures are registered with, used as the distance from
// centre to edge.
constexpr float kHalfShape = 32.0f;

// The game data's picture of each shape (null: none), and the runner's own
// shape textures with the records they were made with.
TPE* s_shapeImages[kParticleShapeCount] = {};
// The record is stored beside the id so that an id since freed or given to another texture can be
// recognised.
struct ShapeTexture {
    int32_t id = -1;
    TextureRecord* record = nullptr;
};
ShapeTexture s_shapeTextures[kParticleShapeCount];

// The shape must already be in range. A failed creation leaves id -1 and a null record, so the
// next call tries again.
TextureRecord* ShapeTextureRecord(int32_t shape)
{
    ShapeTexture& t = s_shapeTextures[shape];
    if (t.id < 0 || GR_Texture_Get(t.id) != t.record) {
        // Shape n is built-in image n + 1.
        t.record = Texture_CreateBuiltin(shape + 1);
        t.id = t.record != nullptr ? GR_Texture_AddRecord(t.record, 64, 64) : -1;
        if (t.id < 0) t.record = nullptr;
    }
    return t.record;
}

// Six vertices of two triangles around the truncated centre, turned by the angle.
void DrawShapeQuad(TextureRecord* texture, float px, float py, float sx, float sy, float angle, uint32_t colour)
{
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    // Truncation is towards zero: 10.7 becomes 10 and -0.5 becomes 0.
    const float cx = std::trunc(px), cy = std::trunc(py);
    const float dx[4] = {-kHalfShape * sx, kHalfShape * sx, kHalfShape * sx, -kHalfShape * sx};
    const float dy[4] = {-kHalfShape * sy, -kHalfShape * sy, kHalfShape * sy, kHalfShape * sy};
    const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Vertex corner[4];
    const bool turned = std::fabs(angle) >= 0.0001f;
    // Converts degrees to radians.
    const float u = angle * 0.017453292f;
    const float c = turned ? std::cos(u) : 1.0f, s = turned ? std::sin(u) : 0.0f;
    const float z = GR_GetDepth();
    // Positive angles turn counterclockwise with y growing downwards: at 90 degrees the top right
    // corner (32, -32) lands at (-32, -32), the top left.
    for (int i = 0; i < 4; ++i)
        corner[i] = {cx + dx[i] * c + dy[i] * s, cy - dx[i] * s + dy[i] * c, z, colour, us[i], vs[i]};
    // Vertex must match the requested format: three floats, a colour and two floats make 24 bytes.
    auto* out = static_cast<Vertex*>(GR_AllocVerts(kGR_TriangleList, texture, kGR_Vertex24, 6));
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) out[i] = corner[order[i]];
}

// One particle; false when the drawing of the system ends here.
bool DrawParticle(const CPartSystem& system, const CParticle& p, bool& additive)
{
    // Also keeps the division by the lifetime below from dividing by zero.
    if (p.lifetime <= 0) return false;
    const CParticleType* t = ParticleType_Get(p.type);
    // A missing type skips this one particle, while the false answers end the whole system's
    // drawing.
    if (t == nullptr) return true;
    CSprite* sprite = Sprite_Data(t->sprite);
    int32_t frame = 0;
    if (sprite != nullptr) {
        if (sprite->frameCount <= 0) return false;
        // When stretched, the animation is spread over the lifetime: age 25 of 100 with 8 frames
        // adds 25 * 8 / 100 = 2 to the first frame. Otherwise it advances one frame per unit of
        // age.
        frame = !t->animate ? p.firstFrame
                : t->stretch ? p.firstFrame + p.age * sprite->frameCount / p.lifetime
                             : p.firstFrame + p.age;
    } else if (t->shape < 0 || t->shape >= kParticleShapeCount) {
        return false;
    }
    // The phase is doubled here but not for the size, so that the two wiggles of a particle do not
    // run in step.
    const float angle = p.angle + (t->angleRelative ? p.direction : 0.0f) +
                        t->angleWiggle * Particle_Wiggle(p.age + 2 * p.phase, 16);
    const float size = p.size + t->sizeWiggle * Particle_Wiggle(p.age + p.phase, 16);
    const float sx = t->xscale * size, sy = t->yscale * size;
    const float px = p.x + system.x, py = p.y + system.y;
    // The blend mode is switched only where neighbouring particles differ. The caller's flag
    // carries the current mode from one particle to the next.
    if (t->additive != additive) {
        additive = t->additive;
        GR_SetBlendMode(additive ? 1 : 0);
    }
    const uint32_t colour = uint32_t(p.colour);
    if (sprite != nullptr) {
        CSprite_DrawExt(sprite, frame, px, py, sx, sy, angle, colour, p.alpha);
    } else if (TPE* image = s_shapeImages[t->shape]) {
        // This call takes the angle in radians, whereas DrawShapeQuad takes degrees.
        GR_TPE_DrawExt(image, kHalfShape, kHalfShape, px, py, sx, sy, angle * 0.01745329238474369f, colour, p.alpha);
    } else if (TextureRecord* texture = ShapeTextureRecord(t->shape)) {
        DrawShapeQuad(texture, px, py, sx, sy, angle, GR_ColourToARGB(colour, p.alpha));
    }
    return true;
}

// The depths of the systems that draw themselves, in the older model's order.
bool DrawsItself(int32_t index, float& depth)
{
    const CPartSystem* s = ParticleSystem_Get(index);
    if (s == nullptr || !s->automaticDraw) return false;
    depth = s->depth;
    return true;
}

} // namespace

void ParticleSystem_Draw(int32_t system)
{
    const CPartSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    // Starts as normal blending, so the first additive particle causes a switch. The mode is put
    // back after the loop, even when it ends early.
    bool additive = false;
    // Signed, so that the reverse index n - 1 - k is computed without wrapping.
    const int64_t n = int64_t(s->particles.size());
    for (int64_t k = 0; k < n; ++k) {
        const CParticle& p = s->particles[size_t(s->oldestFirst ? k : n - 1 - k)];
        if (!DrawParticle(*s, p, additive)) break;
    }
    GR_SetBlendMode(0);
}

float ParticleSystem_MaxDepth()
{
    float best = kNoDepth;
    float depth = 0.0f;
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i)
        if (DrawsItself(i, depth) && depth > best) best = depth;
    return best;
}

// With depths 100, 50, 50 and -10, asking below 100 gives 50 and below 50 gives -10. A shared
// depth is reported once, and ParticleSystem_DrawAtDepth then draws both systems in index order.
float ParticleSystem_NextDepth(float below)
{
    float best = kNoDepth;
    float depth = 0.0f;
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i)
        if (DrawsItself(i, depth) && depth < below && depth > best) best = depth;
    return best;
}

void ParticleSystem_DrawAtDepth(float at)
{
    float depth = 0.0f;
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i)
        if (DrawsItself(i, depth) && std::fabs(depth - at) < 0.01f) ParticleSystem_Draw(i);
}

void ParticleSystem_DrawElement(int32_t system)
{
    const CPartSystem* s = ParticleSystem_Get(system);
    // The automatic flag is checked here because ParticleSystem_Draw ignores it, which lets a
    // direct call draw a system that does not draw itself.
    if (s != nullptr && s->automaticDraw) ParticleSystem_Draw(system);
}

const char* Particle_ShapeName(int32_t shape)
{
    return shape >= 0 && shape < kParticleShapeCount ? kShapeNames[shape] : "";
}

void Particle_InitShapes()
{
    for (int32_t i = 0; i < kParticleShapeCount; ++i) {
        const EmbeddedImage* image = EmbeddedImage_Find(kShapeNames[i], true);
        // Stores a pointer to the image's entry, or null, in which case drawing falls back to the
        // built-in texture.
        s_shapeImages[i] = image != nullptr ? image->entry : nullptr;
    }
}

bool Particle_LoadEmbeddedImages(ByteReader& body)
{
    // The lookup has to follow the load. If the load fails, the earlier shape images stay in
    // place.
    if (!EmbeddedImage_Load(body)) return false;
    Particle_InitShapes();
    return true;
}

void Particle_CreateTextures()
{
    // Makes the textures ahead of the first draw; those still valid are left as they are.
    for (int32_t i = 0; i < kParticleShapeCount; ++i) ShapeTextureRecord(i);
}

void Particle_Shutdown()
{
    Particle_ResetAll();
    for (int32_t i = 0; i < kParticleShapeCount; ++i) {
        ShapeTexture& t = s_shapeTextures[i];
        // Freed only while the id still holds this record, so a texture that has since taken over
        // the id is left alone.
        if (t.id >= 0 && GR_Texture_Get(t.id) == t.record) GR_Texture_Free(t.id);
        t = ShapeTexture();
        s_shapeImages[i] = nullptr;
    }
}

void Particle_InstallHooks()
{
    // Starts from the hooks already installed, so those not set here keep their values.
    RoomDrawHooks hooks = Room_GetDrawHooks();
    hooks.particleMaxDepth = ParticleSystem_MaxDepth;
    hooks.particleNextDepth = ParticleSystem_NextDepth;
    hooks.particleDrawAtDepth = ParticleSystem_DrawAtDepth;
    hooks.particleDrawElement = ParticleSystem_DrawElement;
    Room_SetDrawHooks(hooks);
}
