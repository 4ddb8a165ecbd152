// The shader builtins and the texture builtins that go with shader use:
// argument checks and messages over GR_Shader.h.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "draw/Graphics_Builtins.h"
#include "foundation/RefArray.h"
#include "foundation/RValue.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Shader.h"
#include "gpu/GR_Texture.h"

namespace {

// The shader an index names; null (after the report) outside the table.
ShaderRecord* ShaderArg(const BuiltinArgs& args, int i)
{
    // The report does not end this function, so callers still get null back and must test for it.
    ShaderRecord* record = Shader_Get(VVGetInt32(args, i));
    if (record == nullptr) Error_ReportRuntime("Illegal shader handle", false);
    return record;
}

// The first row of an array argument as floats; false after the report when
// the argument is no array or holds fewer than `least` values.
bool ArrayArg(const BuiltinArgs& args, int i, size_t least, std::vector<float>& out)
{
    const RValue* v = &args[i];
    // The kind is tested first, so pRefArray is read only on a value that is an array.
    if (RValue_Kind(v) != VALUE_ARRAY || v->pRefArray == nullptr) {
        Error_ReportRuntime("Illegal argument type", false);
        return false;
    }
    const RefArrayRow* row = Array_FirstRow(v);
    const int32_t length = row != nullptr ? row->length : 0;
    // The sign is tested before the cast, because a negative length turned into size_t would be
    // huge and pass the `least` test. An empty or missing row counts as 0 and is refused whatever
    // `least` is.
    if (length <= 0 || size_t(length) < least) {
        Error_ReportRuntime("Illegal array count", false);
        return false;
    }
    // Reached only after the checks, so `out` is untouched when the answer is false. The whole row
    // is copied, not just `least` values: 20 elements with `least` 16 give 20 floats.
    out.resize(size_t(length));
    for (int32_t k = 0; k < length; ++k) out[size_t(k)] = float(RValue_ToReal(&row->elements[k]));
    return true;
}

// The texture a handle names (a texture-page entry as sprite_get_texture
// answers, or a texture id); anything else is no texture. A number from game
// code is never followed as an address: entries are looked up, not read.
int32_t TextureArg(const BuiltinArgs& args, int i)
{
    const int32_t texture = Draw_TextureFromHandle(VVGetPtrOrInt(args, i));
    // Valid ids run from 0 to the count less one: with 8 textures, 7 is kept and 8 becomes -1.
    // Callers pass the -1 straight on to GR_Texture_Get.
    return texture >= 0 && texture < GR_Texture_Count() ? texture : -1;
}

void F_ShaderSet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The index goes on as given, without ShaderArg and its report, and the script gets 0 whatever
    // it was.
    Shader_SetByIndex(VVGetInt32(args, 0));
    RValue_SetReal(&result, 0.0);
}

void F_ShaderGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    const ShaderRecord* record = Shader_Get(index);
    if (record == nullptr) {
        // The longest text is 21 characters plus 11 for -2147483648 and the terminator, 33 bytes,
        // so it fits. This path returns without writing `result`.
        char message[64];
        std::snprintf(message, sizeof(message), "Illegal shader index %d", index);
        Error_ReportRuntime(message, true);
        return;
    }
    RValue_SetString(&result, record->name != nullptr ? record->name : "");
}

void F_ShaderReset(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Shader_ResetDirect();
    RValue_SetReal(&result, 0.0);
}

void F_ShaderCurrent(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The pending shader is only read, not applied, so asking for it does not make it take effect.
    // With none pending the answer is -1.
    const ShaderRecord* pending = Shader_Pending();
    RValue_SetReal(&result, pending != nullptr ? double(pending->index) : -1.0);
}

void F_ShaderGetUniform(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Set first, so -1 stands when ShaderArg has reported a bad handle. The name argument is read
    // only once the shader is known.
    RValue_SetReal(&result, -1.0);
    if (const ShaderRecord* record = ShaderArg(args, 0))
        RValue_SetReal(&result, double(Shader_FindUniform(record, VVGetString(args, 1))));
}

void F_ShaderGetSamplerIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Same order as in F_ShaderGetUniform: -1 stays unless the shader exists, and then the lookup
    // decides.
    RValue_SetReal(&result, -1.0);
    if (const ShaderRecord* record = ShaderArg(args, 0))
        RValue_SetReal(&result, double(Shader_FindSampler(record, VVGetString(args, 1))));
}

// shader_set_uniform_i and _f: the handle and one to four values; the device
// truncates for integer uniforms.
void F_ShaderSetUniformVector(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The call names a uniform handle but no shader, so a shader still pending must be applied
    // first; otherwise the values would be meant for one shader and reach another.
    Shader_ApplyPending();
    double values[4] = {};
    // Three arguments give two values, and anything past the fifth argument is ignored. With the
    // handle alone the count is 0 and nothing is sent.
    const int count = std::min(argc - 1, 4);
    for (int k = 0; k < count; ++k) values[k] = VVGetReal(args, k + 1);
    if (count > 0) Shader_SetUniformVector(VVGetInt32(args, 0), count, values);
    RValue_SetReal(&result, 0.0);
}

void F_ShaderSetUniformArray(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Shader_ApplyPending();
    std::vector<float> values;
    // The length of the script array decides how many values are sent. After a failed check the
    // uniform is left alone, though the answer is still 0.
    if (ArrayArg(args, 1, 1, values)) Shader_SetUniformArray(VVGetInt32(args, 0), values);
    RValue_SetReal(&result, 0.0);
}

void F_ShaderSetUniformMatrix(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Shader_ApplyPending();
    float world[16];
    // The matrix is no argument: the world matrix in force at this moment is copied and sent. The
    // buffer is local, so Shader_SetUniformMatrices must be done with it when it returns.
    GR_GetMatrix(kGR_World, world);
    Shader_SetUniformMatrices(VVGetInt32(args, 0), world, 1);
    RValue_SetReal(&result, 0.0);
}

void F_ShaderSetUniformMatrixArray(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Shader_ApplyPending();
    std::vector<float> values;
    // At least one whole matrix of 16 floats is required, and the division drops an incomplete
    // tail: 40 floats are sent as 2 matrices and the last 8 are ignored.
    if (ArrayArg(args, 1, 16, values))
        Shader_SetUniformMatrices(VVGetInt32(args, 0), values.data(), int(values.size() / 16));
    RValue_SetReal(&result, 0.0);
}

void F_ShaderIsCompiled(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ShaderRecord* record = ShaderArg(args, 0);
    // Compiled means that the record exists and holds no error text. A bad handle is reported by
    // ShaderArg and also answers 0.
    RValue_SetReal(&result, record != nullptr && record->error.empty() ? 1.0 : 0.0);
}

void F_ShadersAreSupported(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Shader_Supported() ? 1.0 : 0.0);
}

void F_TextureSetStage(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Whatever is batched goes out before the stage changes, so that earlier draws keep the
    // texture they were issued with.
    GR_FlushBatch();
    const int32_t texture = TextureArg(args, 1);
    Texture_SetStage(VVGetInt32(args, 0), GR_Texture_Get(texture));
    RValue_SetReal(&result, 0.0);
}

// One texel as a fraction of the texture: a width of 256 gives 0.00390625. No texture or a size of
// 0 answers 1.0, which also keeps the division away from zero.
double TexelSize(const BuiltinArgs& args, bool width)
{
    const TextureRecord* record = GR_Texture_Get(TextureArg(args, 0));
    const int32_t size = record == nullptr ? 0 : width ? record->width : record->height;
    return size > 0 ? 1.0 / double(size) : 1.0;
}

void F_TextureGetTexelWidth(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, TexelSize(BuiltinArgs(argc, argv), true));
}

void F_TextureGetTexelHeight(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, TexelSize(BuiltinArgs(argc, argv), false));
}

} // namespace

// The _i and _f names share one function for vectors and one for arrays. The function cannot tell
// which name was called, so a change made for one kind of uniform reaches both.
void Function_Shader_Register()
{
    Function_Bind("shader_set", F_ShaderSet);
    Function_Bind("shader_get_name", F_ShaderGetName);
    Function_Bind("shader_reset", F_ShaderReset);
    Function_Bind("shader_current", F_ShaderCurrent);
    Function_Bind("shader_get_uniform", F_ShaderGetUniform);
    Function_Bind("shader_get_sampler_index", F_ShaderGetSamplerIndex);
    Function_Bind("shader_set_uniform_i", F_ShaderSetUniformVector);
    Function_Bind("shader_set_uniform_i_array", F_ShaderSetUniformArray);
    Function_Bind("shader_set_uniform_f", F_ShaderSetUniformVector);
    Function_Bind("shader_set_uniform_f_array", F_ShaderSetUniformArray);
    Function_Bind("shader_set_uniform_matrix", F_ShaderSetUniformMatrix);
    Function_Bind("shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray);
    Function_Bind("shader_is_compiled", F_ShaderIsCompiled);
    Function_Bind("shaders_are_supported", F_ShadersAreSupported);
    Function_Bind("texture_set_stage", F_TextureSetStage);
    Function_Bind("texture_get_texel_width", F_TextureGetTexelWidth);
    Function_Bind("texture_get_texel_height", F_TextureGetTexelHeight);
}
