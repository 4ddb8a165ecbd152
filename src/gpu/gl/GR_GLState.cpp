#include "gpu/gl/GR_GLState.h"

#include "gpu/GR_Device.h"

#include <string>

GLenum GR_GL_BlendFactor(uint32_t value)
{
    switch (value) {
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    case 12: return GL_SRC_ALPHA;            // both source alpha: the source side
    case 13: return GL_ONE_MINUS_SRC_ALPHA;  // both inverse source alpha: the source side
    case 14: return GL_CONSTANT_COLOR;
    case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
    case 16: return GL_SRC1_COLOR;
    case 17: return GL_ONE_MINUS_SRC1_COLOR;
    default: return GL_ZERO;
    }
}

GLenum GR_GL_CompareFunc(uint32_t value)
{
    static const GLenum kFuncs[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL};
    return value >= 1 && value <= 7 ? kFuncs[value - 1] : GL_ALWAYS;
}

GLenum GR_GL_StencilOp(uint32_t value)
{
    static const GLenum kOps[] = {GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return value >= 2 && value <= 8 ? kOps[value - 2] : GL_KEEP;
}

GLenum GR_GL_FillMode(uint32_t value)
{
    return value == 1 ? GL_POINT : value == 2 ? GL_LINE : GL_FILL;
}

bool GR_GL_Primitive(int primitive, GLenum& mode)
{
    switch (primitive) {
    case kGR_PointList: mode = GL_POINTS; return true;
    case kGR_LineList: mode = GL_LINES; return true;
    case kGR_LineStrip: mode = GL_LINE_STRIP; return true;
    case kGR_TriangleList: mode = GL_TRIANGLES; return true;
    case kGR_TriangleStrip: mode = GL_TRIANGLE_STRIP; return true;
    case kGR_TriangleFan: mode = GL_TRIANGLE_FAN; return true;
    case kGR_QuadList: mode = GL_TRIANGLES; return true;
    default: return false;
    }
}

int GR_GL_FogMode(uint32_t tableMode, uint32_t vertexMode)
{
    uint32_t mode = tableMode != 0 ? tableMode : vertexMode;
    return mode <= 2 ? int(mode) : 3;
}

// The stored matrices are row-major for row vectors; given to GL as they are,
// GLSL sees their transposes, so column-vector products give the same result.
// The engine's projection carries a half-pixel shift for pixel centres on
// integer coordinates: u_pixelShift takes it out again. Render targets keep
// their rows top-down, so y is mirrored there (u_yDirection -1); the window's
// rows run bottom-up (1). Depth arrives in 0..w. Fog measures
// the projected depth under a projection without perspective (u_depthFog),
// where the engine gives its range in that depth, and eye depth otherwise.
//
// Each feature (TEXTURED, FLAT, ALPHA_TEST, FOG, LIGHTING) is compiled in
// only when a draw's states turn it on, so a plain 2D draw runs a texture
// fetch and a multiply per pixel; with WHITE_VERTICES (every vertex opaque
// white, as for most sprites) not even the multiply, and no colour is
// interpolated across the pixels. ON(u) is true in those builds; built with
// ALL_FEATURES every feature is in and ON(u) reads the uniform, which makes
// one program for every state.
const char* const kGR_GL_BuiltinVertexSource = R"(
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec2 a_texcoord;
uniform mat4 u_world;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform vec2 u_pixelShift;
uniform float u_yDirection;
uniform bool u_depthRemap;
uniform bool u_rangeFog;
uniform bool u_depthFog;
uniform bool u_lighting;
uniform vec4 u_ambient;
#ifdef LIGHTING
// Eight lights in world space. A directional light's direction points
// towards the light and has w 1; a point light has a zero direction and its
// position and range. Colours are zero for lights that are off.
uniform vec4 u_lightDirection[8];
uniform vec4 u_lightPosRange[8];
uniform vec4 u_lightColour[8];
#endif
out vec4 v_colour;
#ifdef FLAT
flat out vec4 v_flatColour;
#endif
#ifdef TEXTURED
out vec2 v_texcoord;
#endif
#ifdef FOG
out float v_fogDistance;
#endif
void main()
{
    vec4 viewPosition = u_view * (u_world * a_position);
    vec4 clip = u_projection * viewPosition;
#ifdef FOG
    float projectedDepth = clip.z / clip.w;
#endif
    clip.xy += u_pixelShift * viewPosition.w;
    clip.y *= u_yDirection;
    if (u_depthRemap) clip.z = 2.0 * clip.z - clip.w;
    gl_Position = clip;
    vec4 colour = a_colour;
#ifdef LIGHTING
    // Per vertex, as fixed-function lighting does: the ambient colour plus
    // the vertex colour times each light's diffuse share; point lights fall
    // off as 1 / (1 + d / range) and end at their range.
    if (ON(u_lighting)) {
        vec3 worldNormal = (u_world * vec4(a_normal, 0.0)).xyz;
        float normalLength = length(worldNormal);
        vec3 n = normalLength > 0.0 ? worldNormal / normalLength : vec3(0.0);
        vec3 worldPosition = (u_world * a_position).xyz;
        vec3 diffuse = vec3(0.0);
        for (int i = 0; i < 8; ++i) {
            if (u_lightDirection[i].w > 0.5) {
                diffuse += max(dot(n, u_lightDirection[i].xyz), 0.0) * u_lightColour[i].rgb;
            } else {
                float range = u_lightPosRange[i].w;
                vec3 toLight = u_lightPosRange[i].xyz - worldPosition;
                float d = length(toLight);
                if (range > 0.0 && d < range && d > 0.0)
                    diffuse += max(dot(n, toLight / d), 0.0) * u_lightColour[i].rgb / (1.0 + d / range);
            }
        }
        colour.rgb = clamp(u_ambient.rgb + colour.rgb * diffuse, 0.0, 1.0);
    }
#endif
    v_colour = colour;
#ifdef FLAT
    v_flatColour = colour;
#endif
#ifdef TEXTURED
    v_texcoord = a_texcoord;
#endif
#ifdef FOG
    if (u_depthFog) v_fogDistance = projectedDepth;
    else v_fogDistance = u_rangeFog ? length(viewPosition.xyz) : viewPosition.z;
#endif
}
)";

const char* const kGR_GL_BuiltinPixelSource = R"(
in vec4 v_colour;
#ifdef FLAT
flat in vec4 v_flatColour;
#endif
#ifdef TEXTURED
in vec2 v_texcoord;
#endif
#ifdef FOG
in float v_fogDistance;
#endif
uniform sampler2D u_texture;
uniform bool u_textured;
// Texture stage blending off: the texture's colour alone, without the vertex colour.
uniform bool u_textureOnly;
uniform bool u_flat;
uniform bool u_alphaTest;
uniform int u_alphaFunc;
uniform float u_alphaRef;
uniform int u_fogMode;
uniform vec4 u_fogColour;
uniform vec2 u_fogRange;
out vec4 o_colour;
bool Compare(int func, float a, float b)
{
    if (func == 1) return false;
    if (func == 2) return a < b;
    if (func == 3) return a == b;
    if (func == 4) return a <= b;
    if (func == 5) return a > b;
    if (func == 6) return a != b;
    if (func == 7) return a >= b;
    return true;
}
void main()
{
#ifdef WHITE_VERTICES
    vec4 colour = vec4(1.0);
#elif defined(FLAT)
    vec4 colour = ON(u_flat) ? v_flatColour : v_colour;
#else
    vec4 colour = v_colour;
#endif
#ifdef TEXTURED
    if (ON(u_textured)) {
        vec4 texel = texture(u_texture, v_texcoord);
        colour = u_textureOnly ? texel : colour * texel;
    }
#endif
#ifdef ALPHA_TEST
    if (ON(u_alphaTest) && !Compare(u_alphaFunc, floor(colour.a * 255.0 + 0.5), u_alphaRef)) discard;
#endif
#ifdef FOG
    if (u_fogMode != 0) {
        float d = v_fogDistance;
        float f;
        if (u_fogMode == 1) f = exp(-d);
        else if (u_fogMode == 2) f = exp(-d * d);
        else f = (u_fogRange.y - d) / max(u_fogRange.y - u_fogRange.x, 1e-6);
        colour.rgb = mix(u_fogColour.rgb, colour.rgb, clamp(f, 0.0, 1.0));
    }
#endif
    o_colour = colour;
}
)";

std::string GR_GL_BuiltinSource(const char* body, uint32_t features)
{
    std::string source = "#version 330 core\n";
    static const struct {
        uint32_t bit;
        const char* name;
    } kFeatures[] = {{kGR_GL_Textured, "TEXTURED"}, {kGR_GL_Flat, "FLAT"},       {kGR_GL_AlphaTest, "ALPHA_TEST"},
                     {kGR_GL_Fog, "FOG"},           {kGR_GL_Lighting, "LIGHTING"},
                     {kGR_GL_WhiteVertices, "WHITE_VERTICES"}};
    for (const auto& feature : kFeatures)
        if (features & feature.bit) source += std::string("#define ") + feature.name + "\n";
    source += features == kGR_GL_AllFeatures ? "#define ON(flag) (flag)\n" : "#define ON(flag) true\n";
    return source + body;
}
