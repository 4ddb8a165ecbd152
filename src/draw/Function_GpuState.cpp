// The GPU state builtins: alpha blending switched on and off and the two
// flushes in every runtime model; with the newer one, a setter and a getter
// per render or sampler state (and "_ext" forms for one sampler stage), the
// whole-state push and pop, and a dump into and a load from a ds_map. Values
// live in the state cache and reach the device at the next batch flush.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "data/Ds_Map.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Colour.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"

namespace {

// These three numbers also stand as plain literals in kRenderGetters and kRenderKeys, so a change
// here must be made there too.
constexpr int kSeparateAlphaBlend = 33;
constexpr int kSrcBlendAlpha = 34;
constexpr int kDestBlendAlpha = 35;

// How a script value becomes the 32-bit word of the state cache: Int keeps the number, Flag
// reduces it to 1 or 0, and Float keeps the bit pattern of the float.
enum class Conv { Int, Flag, Float };

uint32_t FloatBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// The inverse of FloatBits, needed for each state that was written through it. Read as an integer,
// a stored 1.0 would come out as 1065353216.
float BitsFloat(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// A negative Int wraps when made unsigned: -1 is stored as 4294967295. Code that cares about the
// sign has to cast back, as AcceptSamplerValue does.
uint32_t ReadValue(const BuiltinArgs& args, int index, Conv conv)
{
    switch (conv) {
    case Conv::Flag: return VVGetBool(args, index) ? 1u : 0u;
    case Conv::Float: return FloatBits(VVGetFloat(args, index));
    default: return uint32_t(VVGetInt32(args, index));
    }
}

// The inverse of ReadValue for the getters. Int and Flag words are read as unsigned, so a stored
// -1 comes back as 4294967295, which a double holds exactly.
double StateAsReal(uint32_t bits, Conv conv)
{
    return conv == Conv::Float ? double(BitsFloat(bits)) : double(bits);
}

// Returns void so that a builtin, itself void, can report and leave in one statement: return
// ReportCount(...).
void ReportCount(const char* message)
{
    Error_ReportRuntime(message, false);
}

// Stages count from 0, so kSamplerStageCount itself is already out of range.
bool ValidStage(int32_t stage)
{
    return stage >= 0 && stage < kSamplerStageCount;
}

// The first row of an array argument, or null when the argument is no array.
const RValue* ArrayRow(const BuiltinArgs& args, int index, int32_t& length)
{
    // The length is set to 0 along with the null pointer, so it holds a defined value even when
    // the argument is no array. The elements are not copied; the pointer leads into the array
    // itself.
    const RefArrayRow* row = Array_FirstRow(&args[index]);
    length = row != nullptr ? row->length : 0;
    return row != nullptr ? row->elements : nullptr;
}

// The values of a builtin that takes `wanted` numbers or one array of them
// (exactly `wanted` entries, or at least that many when `atLeast`). False,
// with the matching message, when neither form is given.
bool ReadValues(const BuiltinArgs& args, int wanted, bool atLeast, const char* name, const char* countMessage,
                int32_t out[])
{
    // The separate numbers are tried first. The callers want two or four values, so a single
    // argument can only mean the array form.
    if (args.Count() == wanted) {
        for (int i = 0; i < wanted; ++i) out[i] = VVGetInt32(args, i);
        return true;
    }
    if (args.Count() != 1) {
        ReportCount(countMessage);
        return false;
    }
    int32_t length = 0;
    const RValue* row = ArrayRow(args, 0, length);
    // The null test must come first, since only a real row has a meaningful length. With two
    // wanted and atLeast set, an array of three passes and its third entry is ignored; with four
    // wanted and atLeast clear, an array of five is refused.
    if (row == nullptr || (atLeast ? length < wanted : length != wanted)) {
        char message[128];
        std::snprintf(message, sizeof(message), "%s() - invalid array (must be %d values)", name, wanted);
        ReportCount(message);
        return false;
    }
    // Each element is wrapped as an argument list of one, so array entries go through the same
    // conversion as direct arguments. The output is written only once the form has been accepted;
    // after a false answer it must not be read.
    for (int i = 0; i < wanted; ++i) out[i] = VVGetInt32(BuiltinArgs(&row[i]), 0);
    return true;
}

void ReturnReals(RValue& result, const double* values, int32_t count)
{
    // The slot may already hold a value, such as the -1.0 that F_GpuGetBlendModeExt stores before
    // its checks, so it is released before the array takes its place.
    RValue_Release(&result);
    Array_CreateFromReals(result, count, values);
}

// One render state set from one argument.
struct RenderSetter {
    const char* name;
    // The number of the state in the render state cache. Sampler states are numbered separately: 4
    // is the depth write switch here and the mip filter in kSamplerAccess.
    int state;
    Conv conv;
    // Reported when the call has any number of arguments other than one.
    const char* message;
};
// Name, state and message stay together in a row, and the row number becomes the template argument
// of F_SetRender, so the order of rows is free. Flag rows store exactly 0 or 1, while Int rows
// store the number as given, even for a switch such as blendenable.
constexpr RenderSetter kRenderSetters[] = {
    {"gpu_set_blendenable", 12, Conv::Int,
     "gpu_set_blendenable() - wrong number of parameters (takes a single true\\false parameter)"},
    {"gpu_set_ztestenable", 1, Conv::Int,
     "gpu_set_ztestenable() - wrong number of parameters (takes a single true\\false parameter)"},
    {"gpu_set_zfunc", 9, Conv::Int, "gpu_set_zfunc() - should be passed a single parameter"},
    {"gpu_set_zwriteenable", 4, Conv::Flag,
     "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\\false parameter)"},
    {"gpu_set_cullmode", 8, Conv::Int, "gpu_set_cullmode() - should be passed a single parameter"},
    {"gpu_set_alphatestenable", 5, Conv::Flag,
     "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\\false parameter)"},
    {"gpu_set_alphatestref", 10, Conv::Int, "gpu_set_alphatestref() - should be passed a single parameter"},
    {"gpu_set_alphatestfunc", 11, Conv::Int, "gpu_set_alphatestfunc() - should be passed a single parameter"},
};

// A builtin is a plain function with no room for extra data, so the table row is fixed at compile
// time and every row gets a function of its own.
template <int I>
void F_SetRender(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const RenderSetter& s = kRenderSetters[I];
    // The setters driven by tables answer -1 whether or not the state was written, so a script
    // cannot read success from the result.
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    if (argc != 1) return ReportCount(s.message);
    GR_RenderState_Set(s.state, ReadValue(args, 0, s.conv));
}

// One render state read with no argument; `asFlag` answers 1 or 0.
struct RenderGetter {
    const char* name;
    int state;
    // Set for on-off states, so that any non-zero word reads as 1: a blendenable stored as 5 is
    // still answered with 1.
    bool asFlag;
    const char* message;
};
// The four blend factor rows have no partner in kRenderSetters, because factors are written
// together through SetBlendFactors.
constexpr RenderGetter kRenderGetters[] = {
    {"gpu_get_blendenable", 12, true, "gpu_get_blendenable() - shouldn't take any arguments"},
    {"gpu_get_ztestenable", 1, true, "gpu_get_ztestenable() - shouldn't take any arguments"},
    {"gpu_get_zfunc", 9, false, "gpu_get_zfunc() - shouldn't take any arguments"},
    {"gpu_get_zwriteenable", 4, true, "gpu_get_zwriteenable() - shouldn't take any arguments"},
    {"gpu_get_cullmode", 8, false, "gpu_get_cullmode() - shouldn't take any arguments"},
    {"gpu_get_blendmode_src", 6, false, "gpu_get_blendmode_src() - shouldn't take any arguments"},
    {"gpu_get_blendmode_dest", 7, false, "gpu_get_blendmode_dest() - shouldn't take any arguments"},
    {"gpu_get_blendmode_srcalpha", 34, false, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"},
    {"gpu_get_blendmode_destalpha", 35, false, "gpu_get_blendmode_destalpha() - shouldn't take any arguments"},
    {"gpu_get_alphatestenable", 5, true, "gpu_get_alphatestenable() - shouldn't take any arguments"},
    {"gpu_get_alphatestref", 10, false, "gpu_get_alphatestref() - shouldn't take any arguments"},
    {"gpu_get_alphatestfunc", 11, false, "gpu_get_alphatestfunc() - shouldn't take any arguments"},
};

template <int I>
void F_GetRender(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    const RenderGetter& g = kRenderGetters[I];
    // A call with arguments reports and answers 0, whereas the sampler getters below answer -1 in
    // that case.
    RValue_SetReal(&result, 0.0);
    if (argc != 0) return ReportCount(g.message);
    const uint32_t value = GR_RenderState_Get(g.state);
    RValue_SetReal(&result, g.asFlag ? (value != 0 ? 1.0 : 0.0) : double(value));
}

// One sampler state of every stage (or, in the "_ext" form, of one stage).
struct SamplerAccess {
    const char* setName;
    const char* setExtName;
    const char* getName;
    const char* getExtName;
    // Counted in the sampler state numbering, which the cache keeps for each stage.
    int state;
    // Used in both directions, by ReadValue when setting and by StateAsReal when getting, so a
    // Float row gives back the number it was given.
    Conv conv;
    const char* setMessage;
    const char* setExtMessage;
    const char* getMessage;
    const char* getExtMessage;
};
// Each row yields four builtins. The bias and the two mip limits are Float because they can hold
// fractions; the rest are whole numbers.
constexpr SamplerAccess kSamplerAccess[] = {
    {"gpu_set_tex_mip_filter", "gpu_set_tex_mip_filter_ext", "gpu_get_tex_mip_filter", "gpu_get_tex_mip_filter_ext",
     4, Conv::Int, "gpu_set_texmipfilter() - should be passed a single parameter",
     "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)",
     "gpu_get_texmipfilter() - shouldn't take any arguments",
     "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
    {"gpu_set_tex_mip_bias", "gpu_set_tex_mip_bias_ext", "gpu_get_tex_mip_bias", "gpu_get_tex_mip_bias_ext", 7,
     Conv::Float, "gpu_set_texmipbias() - should be passed a single parameter",
     "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)",
     "gpu_get_texmipbias() - shouldn't take any parameters",
     "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
    {"gpu_set_tex_min_mip", "gpu_set_tex_min_mip_ext", "gpu_get_tex_min_mip", "gpu_get_tex_min_mip_ext", 5,
     Conv::Float, "gpu_set_texminmip() - should be passed a single parameter",
     "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)",
     "gpu_get_texminmip() - shouldn't take any parameters",
     "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
    {"gpu_set_tex_max_mip", "gpu_set_tex_max_mip_ext", "gpu_get_tex_max_mip", "gpu_get_tex_max_mip_ext", 6,
     Conv::Float, "gpu_set_texmaxmip() - should be passed a single parameter",
     "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)",
     "gpu_get_texmaxmip() - shouldn't take any parameters", "gpu_get_texmaxmip_ext() - should take stage index"},
    {"gpu_set_tex_max_aniso", "gpu_set_tex_max_aniso_ext", "gpu_get_tex_max_aniso", "gpu_get_tex_max_aniso_ext", 8,
     Conv::Int, "gpu_set_texmaxaniso() - should be passed a single parameter",
     "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)",
     "gpu_get_texmaxaniso() - shouldn't take any parameters", "gpu_get_texmaxaniso_ext() - should take stage index"},
    {"gpu_set_tex_mip_enable", "gpu_set_tex_mip_enable_ext", "gpu_get_tex_mip_enable", "gpu_get_tex_mip_enable_ext",
     9, Conv::Int, "gpu_set_texmipenable() - should be passed a single parameter",
     "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)",
     "gpu_get_texmipenable() - shouldn't take any parameters",
     "gpu_get_texmipenable_ext() - should take stage index"},
};
// Must stay equal to the state number of the gpu_set_tex_max_aniso row, or the range check would
// apply to the wrong state.
constexpr int kAnisoState = 8;

// The anisotropy is refused outside 1 to 16, with a line on the debug console.
bool AcceptSamplerValue(int state, uint32_t value)
{
    // The word is cast back to signed so that negative input fails the lower bound: -1 arrives as
    // 4294967295 and is compared as -1. Values for other states pass unexamined.
    if (state != kAnisoState || (int32_t(value) >= 1 && int32_t(value) <= 16)) return true;
    g_pDebugConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
    return false;
}

template <int I>
void F_SetSampler(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const SamplerAccess& s = kSamplerAccess[I];
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    if (argc != 1) return ReportCount(s.setMessage);
    const uint32_t value = ReadValue(args, 0, s.conv);
    // Checked once before the loop, so a refused value leaves every stage as it was.
    if (!AcceptSamplerValue(s.state, value)) return;
    for (int stage = 0; stage < kSamplerStageCount; ++stage) GR_SamplerState_Set(stage, s.state, value);
}

template <int I>
void F_SetSamplerExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const SamplerAccess& s = kSamplerAccess[I];
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    if (argc != 2) return ReportCount(s.setExtMessage);
    const int32_t stage = VVGetInt32(args, 0);
    const uint32_t value = ReadValue(args, 1, s.conv);
    // The value is judged before the stage, so a bad anisotropy prints its line even when the
    // stage is out of range as well. A bad stage alone is ignored without a message.
    if (!AcceptSamplerValue(s.state, value) || !ValidStage(stage)) return;
    GR_SamplerState_Set(stage, s.state, value);
}

template <int I>
void F_GetSampler(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    const SamplerAccess& s = kSamplerAccess[I];
    RValue_SetReal(&result, -1.0);
    if (argc != 0) return ReportCount(s.getMessage);
    // Stage 0 answers for all of them. That holds after the plain setter, which writes every stage
    // alike, but an "_ext" call on another stage does not show here.
    RValue_SetReal(&result, StateAsReal(GR_SamplerState_Get(0, s.state), s.conv));
}

template <int I>
void F_GetSamplerExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const SamplerAccess& s = kSamplerAccess[I];
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    if (argc != 1) return ReportCount(s.getExtMessage);
    const int32_t stage = VVGetInt32(args, 0);
    // The stage is tested before the cache is asked. Outside the range the answer stays -1, with
    // no message.
    if (!ValidStage(stage)) return;
    RValue_SetReal(&result, StateAsReal(GR_SamplerState_Get(stage, s.state), s.conv));
}

// gpu_set_fog(enable, colour, start, end) or gpu_set_fog([enable, colour, start, end]):
// switched off, the stored colour and range stay as they were.
void F_GpuSetFog(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    // Both call forms are reduced to four pointers, into the arguments or into the array row, so
    // the code below need not know which one was used.
    const RValue* items[4] = {};
    if (argc == 4) {
        for (int i = 0; i < 4; ++i) items[i] = &args[i];
    } else if (argc == 1) {
        int32_t length = 0;
        const RValue* row = ArrayRow(args, 0, length);
        // The array must have exactly four entries; a longer one is refused too.
        if (row == nullptr || length != 4)
            return ReportCount("gpu_set_fog() - invalid array (must be 4 values)");
        for (int i = 0; i < 4; ++i) items[i] = &row[i];
    } else {
        return ReportCount("gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))");
    }
    const uint32_t enable = uint32_t(VVGetInt32(BuiltinArgs(items[0]), 0));
    GR_RenderState_Set(kGR_RS_Fog, enable);
    // The switch is written before this test, so turning fog off takes effect. The other three
    // values are then not even converted.
    if (enable == 0) return;
    // The script colour has no alpha of its own, so it is joined with 255 to fill the stored word.
    GR_RenderState_Set(kGR_RS_FogColour, GR_ColourAlphaToARGB(VVGetUint32(BuiltinArgs(items[1]), 0), 255));
    GR_RenderState_Set(kGR_RS_FogStart, FloatBits(VVGetFloat(BuiltinArgs(items[2]), 0)));
    GR_RenderState_Set(kGR_RS_FogEnd, FloatBits(VVGetFloat(BuiltinArgs(items[3]), 0)));
}

void F_GpuGetFog(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The four entries follow the order that gpu_set_fog takes. The colour is the word as stored,
    // alpha included, and not the plain colour the script passed; the two distances are turned
    // back from their bits.
    const double values[4] = {GR_RenderState_Get(kGR_RS_Fog) != 0 ? 1.0 : 0.0,
                              double(GR_RenderState_Get(kGR_RS_FogColour)),
                              double(BitsFloat(GR_RenderState_Get(kGR_RS_FogStart))),
                              double(BitsFloat(GR_RenderState_Get(kGR_RS_FogEnd)))};
    ReturnReals(result, values, 4);
}

// The five states are always written together. Without clearing the last one, a separate alpha
// setting made by an earlier "_sepalpha" call would outlive a later plain blend mode.
void SetBlendFactors(uint32_t src, uint32_t dest, uint32_t srcAlpha, uint32_t destAlpha, bool separate)
{
    GR_RenderState_Set(kGR_RS_SrcBlend, src);
    GR_RenderState_Set(kGR_RS_DestBlend, dest);
    GR_RenderState_Set(kSrcBlendAlpha, srcAlpha);
    GR_RenderState_Set(kDestBlendAlpha, destAlpha);
    GR_RenderState_Set(kSeparateAlphaBlend, separate ? 1 : 0);
}

// The blend modes by number: 1 add, 2 max, 3 subtract, anything else normal.
constexpr uint32_t kBlendModes[4][2] = {{5, 6}, {5, 2}, {5, 4}, {1, 4}};

void F_GpuSetBlendMode(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    if (argc != 1) return ReportCount("gpu_set_blendmode() - should be passed a single parameter");
    const int32_t mode = VVGetInt32(args, 0);
    // Numbers outside 1 to 3 fall back to row 0, which also keeps the index inside the table: 2
    // picks {5, 4}, while 7 and -2 both pick {5, 6}.
    const uint32_t* f = kBlendModes[mode >= 1 && mode <= 3 ? mode : 0];
    // Colour and alpha share one pair, which is what lets gpu_get_blendmode recognise the mode
    // afterwards.
    SetBlendFactors(f[0], f[1], f[0], f[1], false);
}

void F_GpuSetBlendModeExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    int32_t v[2];
    // An array longer than two is accepted here and its first two entries count.
    if (!ReadValues(BuiltinArgs(argc, argv), 2, true, "gpu_set_blendmode_ext",
                    "gpu_set_blendmode_ext() - should be passed two parameters", v))
        return;
    SetBlendFactors(uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[0]), uint32_t(v[1]), false);
}

void F_GpuSetBlendModeExtSepAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    int32_t v[4];
    // Here the array must have exactly four entries, in the order colour source, colour
    // destination, alpha source, alpha destination.
    if (!ReadValues(BuiltinArgs(argc, argv), 4, false, "gpu_set_blendmode_ext_sepalpha",
                    "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters", v))
        return;
    SetBlendFactors(uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2]), uint32_t(v[3]), true);
}

void F_GpuGetBlendMode(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 0) return ReportCount("gpu_get_blendmode() - shouldn't take any arguments");
    const uint32_t src = GR_RenderState_Get(kGR_RS_SrcBlend), dest = GR_RenderState_Get(kGR_RS_DestBlend);
    // A mode number describes one pair used for both colour and alpha. If the alpha factors
    // differ, no number fits and the answer stays -1: factors 5, 6, 1, 4 are an example.
    if (src != GR_RenderState_Get(kSrcBlendAlpha) || dest != GR_RenderState_Get(kDestBlendAlpha)) return;
    // The four rows are all different, so at most one matches: source 5 with destination 4 gives
    // 2. A pair outside the table, such as 5 and 5, leaves -1.
    for (int mode = 0; mode < 4; ++mode)
        if (kBlendModes[mode][0] == src && kBlendModes[mode][1] == dest) RValue_SetReal(&result, double(mode));
}

void F_GpuGetBlendModeExt(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 0) return ReportCount("gpu_get_blendmode_ext() - shouldn't take any arguments");
    // Only the colour pair is returned. Passing this array to gpu_set_blendmode_ext makes alpha
    // follow the colour factors, even if it was separate before.
    const double values[2] = {double(GR_RenderState_Get(kGR_RS_SrcBlend)),
                              double(GR_RenderState_Get(kGR_RS_DestBlend))};
    ReturnReals(result, values, 2);
}

void F_GpuGetBlendModeExtSepAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 0) return ReportCount("gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments");
    // The order matches what gpu_set_blendmode_ext_sepalpha takes, so the array can be kept and
    // handed back to restore the factors.
    const double values[4] = {
        double(GR_RenderState_Get(kGR_RS_SrcBlend)), double(GR_RenderState_Get(kGR_RS_DestBlend)),
        double(GR_RenderState_Get(kSrcBlendAlpha)), double(GR_RenderState_Get(kDestBlendAlpha))};
    ReturnReals(result, values, 4);
}

void F_GpuSetColourWriteEnable(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    int32_t v[4];
    if (!ReadValues(BuiltinArgs(argc, argv), 4, false, "gpu_set_colourwriteenable",
                    "gpu_set_colourwriteenable() - should be passed four parameters", v))
        return;
    // The four flags become bits 0 to 3 in argument order, any non-zero value counting as on: (1,
    // 0, 1, 1) gives 1 + 4 + 8 = 13.
    uint32_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (v[i] != 0) mask |= 1u << i;
    GR_RenderState_Set(kGR_RS_ColourWrite, mask);
}

void F_GpuGetColourWriteEnable(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    RValue_SetReal(&result, 0.0);
    if (argc != 0) return ReportCount("gpu_get_colorwriteenable_r() - shouldn't take any arguments");
    const uint32_t mask = GR_RenderState_Get(kGR_RS_ColourWrite);
    double values[4];
    // Unpacks the bits in the order the setter packed them, so 13 returns [1, 0, 1, 1], an array
    // the setter accepts as it is.
    for (int i = 0; i < 4; ++i) values[i] = (mask & (1u << i)) != 0 ? 1.0 : 0.0;
    ReturnReals(result, values, 4);
}

// Texture filtering and repeat: a flag over the magnification and
// minification filters, or over both address modes (repeat is address 0).
double TexFilterOf(int stage)
{
    return GR_SamplerState_Get(stage, kGR_SS_MagFilter) == 1 ? 1.0 : 0.0;
}

double TexRepeatOf(int stage)
{
    // Only the horizontal address mode is asked. The test is against 0, so the flag runs opposite
    // to the stored number: 0 reads as repeat on.
    return GR_SamplerState_Get(stage, kGR_SS_AddressU) == 0 ? 1.0 : 0.0;
}

// Each has two spellings of every name: "texfilter" and "tex_filter".
struct TexFlag {
    // Each pair holds the two spellings of one builtin, in the order they are given to
    // Function_BindSpellings.
    const char* set[2];
    const char* setExt[2];
    const char* get[2];
    const char* getExt[2];
    // The writers are split into one for all stages and one for a single stage, whereas the single
    // reader below takes the stage and serves both getters.
    void (*setAll)(bool on);
    void (*setStage)(int stage, bool on);
    double (*of)(int stage);
    const char* setMessage;
    const char* setExtMessage;
    const char* getMessage;
    const char* getExtMessage;
};
constexpr TexFlag kTexFlags[] = {
    {{"gpu_set_texfilter", "gpu_set_tex_filter"}, {"gpu_set_texfilter_ext", "gpu_set_tex_filter_ext"},
     {"gpu_get_texfilter", "gpu_get_tex_filter"}, {"gpu_get_texfilter_ext", "gpu_get_tex_filter_ext"},
     GR_Texture_SetInterpolation, GR_Texture_SetInterpolationExt, TexFilterOf,
     "gpu_set_texfilter() - should be passed a single parameter",
     "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)",
     "gpu_get_texfilter() - shouldn't take any arguments",
     "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
    {{"gpu_set_texrepeat", "gpu_set_tex_repeat"}, {"gpu_set_texrepeat_ext", "gpu_set_tex_repeat_ext"},
     {"gpu_get_texrepeat", "gpu_get_tex_repeat"}, {"gpu_get_texrepeat_ext", "gpu_get_tex_repeat_ext"},
     GR_Texture_SetRepeat, GR_Texture_SetRepeatExt, TexRepeatOf,
     "gpu_set_texrepeat() - should be passed a single parameter",
     "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)",
     "gpu_get_texrepeat() - shouldn't take any arguments",
     "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
};

template <int I>
void F_SetTexFlag(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const TexFlag& f = kTexFlags[I];
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    if (argc != 1) return ReportCount(f.setMessage);
    // The loop over stages and the choice of sampler states belong to the function in the row, so
    // this builtin only converts the flag.
    f.setAll(VVGetBool(args, 0));
}

template <int I>
void F_SetTexFlagExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const TexFlag& f = kTexFlags[I];
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    if (argc != 2) return ReportCount(f.setExtMessage);
    f.setStage(VVGetInt32(args, 0), VVGetBool(args, 1));
}

template <int I>
void F_GetTexFlag(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    const TexFlag& f = kTexFlags[I];
    RValue_SetReal(&result, 0.0);
    if (argc != 0) return ReportCount(f.getMessage);
    // As with the sampler getters, stage 0 speaks for all stages.
    RValue_SetReal(&result, f.of(0));
}

template <int I>
void F_GetTexFlagExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const TexFlag& f = kTexFlags[I];
    RValue_SetReal(&result, 0.0);
    if (argc != 1) return ReportCount(f.getExtMessage);
    const int32_t stage = VVGetInt32(BuiltinArgs(argc, argv), 0);
    // A stage outside the range leaves the 0 stored above, which a script cannot tell from a flag
    // that is off.
    if (ValidStage(stage)) RValue_SetReal(&result, f.of(stage));
}

void F_GpuPushState(RValue&, CInstance*, CInstance*, int, RValue*)
{
    GR_State_Push();
}

void F_GpuPopState(RValue&, CInstance*, CInstance*, int, RValue*)
{
    GR_State_Pop();
}

// The keys of gpu_get_state and gpu_set_state: render states by name, sampler
// states by a prefix followed by the stage.
struct StateKey {
    // A whole key for render states; for sampler states only the part before the stage number.
    const char* key;
    int state;
    Conv conv;
};
// F_GpuGetState writes these keys and SetStateFromEntry looks them up, so renaming one breaks maps
// saved under the old name. Switches are Int here, so the stored word is carried over unreduced. A
// Float entry appears in the map as its value: a fog start of 100 is written as 100.0 and turned
// back into bits on loading.
constexpr StateKey kRenderKeys[] = {
    {"blendenable", 12, Conv::Int},     {"ztestenable", 1, Conv::Int},       {"zfunc", 9, Conv::Int},
    {"zwriteenable", 4, Conv::Int},     {"fogenable", 13, Conv::Int},        {"fogcolor", 15, Conv::Int},
    {"fogstart", 17, Conv::Float},      {"fogend", 18, Conv::Float},         {"cullmode", 8, Conv::Int},
    {"srcblend", 6, Conv::Int},         {"destblend", 7, Conv::Int},         {"srcblendalpha", 34, Conv::Int},
    {"destblendalpha", 35, Conv::Int},  {"sepalphaenable", 33, Conv::Int},   {"colorwriteenable", 24, Conv::Int},
    {"alphatestenable", 5, Conv::Int},  {"alphatestref", 10, Conv::Int},     {"alphatestfunc", 11, Conv::Int},
};
// The lowest mip level's prefix is "mipmip": maps written here load back unchanged.
constexpr StateKey kSamplerKeys[] = {
    {"magfilter", 0, Conv::Int}, {"minfilter", 1, Conv::Int}, {"mipfilter", 4, Conv::Int},
    {"addressu", 2, Conv::Int},  {"addressv", 3, Conv::Int},  {"mipmip", 5, Conv::Float},
    {"maxmip", 6, Conv::Float},  {"mipbias", 7, Conv::Float}, {"maxaniso", 8, Conv::Int},
    {"mipenable", 9, Conv::Int},
};

// Every state is a number in the map, so null is passed in place of the string.
void AddEntry(CDS_Map* map, const char* key, double value)
{
    CDS_Map_AddRealOrString(map, key, value, nullptr);
}

void F_GpuGetState(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Filled before it has an index: no other thread reaches it until stored.
    auto* map = new CDS_Map();
    for (const StateKey& k : kRenderKeys) AddEntry(map, k.key, StateAsReal(GR_RenderState_Get(k.state), k.conv));
    for (const StateKey& k : kSamplerKeys)
        for (int stage = 0; stage < kSamplerStageCount; ++stage) {
            // The longest prefixes have nine characters, so the stage number and the closing zero
            // fit with room to spare.
            char key[32];
            // Prefix and stage are joined without a separator: stage 3 of "magfilter" becomes
            // "magfilter3", the form that SetSamplerFromKey takes apart.
            std::snprintf(key, sizeof(key), "%s%d", k.key, stage);
            AddEntry(map, key, StateAsReal(GR_SamplerState_Get(stage, k.state), k.conv));
        }
    // The lock covers only the shared table of maps, not the filling above. The table takes over
    // the map here, and the script refers to it by the returned index.
    DsMutexGuard lock;
    RValue_SetReal(&result, double(g_DsMaps.Store(map)));
}

// Read as 64 bits because the map holds unsigned words as reals. An opaque black of 0xFF000000 is
// 4278190080, beyond the signed 32-bit limit of 2147483647; narrowing afterwards gives the same
// word back.
uint32_t EntryValue(const RValue* value, Conv conv)
{
    const BuiltinArgs one(value);
    return conv == Conv::Float ? FloatBits(VVGetFloat(one, 0)) : uint32_t(VVGetInt64(one, 0));
}

// A sampler key: the first prefix that begins it, then the stage in digits.
void SetSamplerFromKey(const char* key, const RValue* value)
{
    for (const StateKey& k : kSamplerKeys) {
        const size_t length = std::strlen(k.key);
        // No prefix in the table begins another, so the first match is the only possible one. A
        // new prefix that extends an existing one would have to stand before it.
        if (std::strncmp(key, k.key, length) != 0) continue;
        const char* digits = key + length;
        char* end = nullptr;
        const long stage = std::strtol(digits, &end, 10);
        // The rest of the key must be a number to its very end and name a real stage. "addressu2"
        // sets stage 2, while "addressu" has no digits and "addressu2x" has something left over,
        // so both are ignored.
        if (end != digits && *end == '\0' && ValidStage(int32_t(stage)))
            GR_SamplerState_Set(int(stage), k.state, EntryValue(value, k.conv));
        // Once a prefix has matched, the search ends even if the stage was refused.
        return;
    }
}

// Called by CDS_Map_Visit for the entries of the map; the unused pointer is the null passed as its
// last argument.
void SetStateFromEntry(const CDS_MapEntry* entry, void*)
{
    // Only string keys can name a state. Others are skipped without a message, as unknown names
    // are, so a map may carry extra data of its own.
    if (RValue_Kind(&entry->key) != VALUE_STRING) return;
    const char* key = RValue_GetStringPtr(&entry->key);
    if (key == nullptr) return;
    // Render states are compared by their whole name and tried first; only what matches none of
    // them is treated as a sampler key.
    for (const StateKey& k : kRenderKeys)
        if (std::strcmp(key, k.key) == 0) return GR_RenderState_Set(k.state, EntryValue(&entry->value, k.conv));
    SetSamplerFromKey(key, &entry->value);
}

void F_GpuSetState(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) return ReportCount("gpu_set_state() - wrong number of arguments - should take ds_map");
    // Taken before the lookup and held until the visit is over, so the map cannot be removed
    // through the locked table while its entries are being read.
    DsMutexGuard lock;
    const CDS_Map* map = g_DsMaps.Get(VVGetInt32(BuiltinArgs(argc, argv), 0));
    if (map == nullptr) return ReportCount("gpu_set_state() - ds_map index is invalid");
    // Only states named in the map change, so a map with one key alters one state and leaves the
    // rest alone. The result is -1 here too.
    CDS_Map_Visit(map, SetStateFromEntry, nullptr);
}

// draw_enable_alphablend(enable)
void F_DrawEnableAlphaBlend(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The number is stored as given, not reduced to 1 or 0, and goes to the state cache rather
    // than straight to the device.
    GR_RenderState_Set(kGR_RS_AlphaBlend, uint32_t(VVGetInt32(args, 0)));
    RValue_SetReal(&result, 0.0);
}

// draw_texture_flush(): what is batched is drawn, then every device texture
// that can be made again from its image is released.
void F_DrawTextureFlush(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The order matters: the waiting batch may still use the textures that the next call releases,
    // so it has to be drawn first.
    GR_FlushBatch();
    Texture_FlushAll();
    RValue_SetReal(&result, 0.0);
}

void F_DrawFlush(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Draws what is batched and leaves the textures in place, unlike draw_texture_flush.
    GR_FlushBatch();
    RValue_SetReal(&result, 0.0);
}

template <int... I>
void BindRenderSetters(std::integer_sequence<int, I...>)
{
    (Function_Bind(kRenderSetters[I].name, F_SetRender<I>), ...);
}

// The same expansion over the getter table, with one builtin per row.
template <int... I>
void BindRenderGetters(std::integer_sequence<int, I...>)
{
    (Function_Bind(kRenderGetters[I].name, F_GetRender<I>), ...);
}

// Four folds over the same rows, one for each kind of access, so six rows bind 24 names.
template <int... I>
void BindSamplers(std::integer_sequence<int, I...>)
{
    (Function_Bind(kSamplerAccess[I].setName, F_SetSampler<I>), ...);
    (Function_Bind(kSamplerAccess[I].setExtName, F_SetSamplerExt<I>), ...);
    (Function_Bind(kSamplerAccess[I].getName, F_GetSampler<I>), ...);
    (Function_Bind(kSamplerAccess[I].getExtName, F_GetSamplerExt<I>), ...);
}

// Each function is bound under both of its spellings, so two rows with four functions each give 16
// names.
template <int... I>
void BindTexFlags(std::integer_sequence<int, I...>)
{
    (Function_BindSpellings(kTexFlags[I].set[0], kTexFlags[I].set[1], F_SetTexFlag<I>), ...);
    (Function_BindSpellings(kTexFlags[I].setExt[0], kTexFlags[I].setExt[1], F_SetTexFlagExt<I>), ...);
    (Function_BindSpellings(kTexFlags[I].get[0], kTexFlags[I].get[1], F_GetTexFlag<I>), ...);
    (Function_BindSpellings(kTexFlags[I].getExt[0], kTexFlags[I].getExt[1], F_GetTexFlagExt<I>), ...);
}

void BindNewerModelStates()
{
    // The sequence length comes from the table itself, so a new row is bound without any change
    // here. The same goes for the three tables below.
    BindRenderSetters(std::make_integer_sequence<int, int(std::size(kRenderSetters))>{});
    BindRenderGetters(std::make_integer_sequence<int, int(std::size(kRenderGetters))>{});
    BindSamplers(std::make_integer_sequence<int, int(std::size(kSamplerAccess))>{});
    BindTexFlags(std::make_integer_sequence<int, int(std::size(kTexFlags))>{});
    // These builtins take several values or need logic of their own, so they are bound by hand
    // instead of through a table.
    Function_Bind("gpu_set_fog", F_GpuSetFog);
    Function_Bind("gpu_get_fog", F_GpuGetFog);
    Function_Bind("gpu_set_blendmode", F_GpuSetBlendMode);
    Function_Bind("gpu_set_blendmode_ext", F_GpuSetBlendModeExt);
    Function_Bind("gpu_set_blendmode_ext_sepalpha", F_GpuSetBlendModeExtSepAlpha);
    Function_Bind("gpu_get_blendmode", F_GpuGetBlendMode);
    Function_Bind("gpu_get_blendmode_ext", F_GpuGetBlendModeExt);
    Function_Bind("gpu_get_blendmode_ext_sepalpha", F_GpuGetBlendModeExtSepAlpha);
    // Both spellings lead to the same function. The messages for a wrong argument count are fixed
    // texts and do not follow the spelling that the script used.
    Function_BindSpellings("gpu_set_colourwriteenable", "gpu_set_colorwriteenable", F_GpuSetColourWriteEnable);
    Function_BindSpellings("gpu_get_colourwriteenable", "gpu_get_colorwriteenable", F_GpuGetColourWriteEnable);
    Function_Bind("gpu_push_state", F_GpuPushState);
    Function_Bind("gpu_pop_state", F_GpuPopState);
    Function_Bind("gpu_get_state", F_GpuGetState);
    Function_Bind("gpu_set_state", F_GpuSetState);
}

} // namespace

void Function_GpuState_Register()
{
    // Two names for one function, bound in both runtime models like the two flushes below.
    Function_Bind("Tavi_EnableAlphaBlend", F_DrawEnableAlphaBlend);
    Function_Bind("draw_enable_alphablend", F_DrawEnableAlphaBlend);
    Function_Bind("draw_texture_flush", F_DrawTextureFlush);
    Function_Bind("draw_flush", F_DrawFlush);
    // The model flag is read once, at registration, so it must have its final value before this
    // function runs. Otherwise the "gpu_" names are left unbound, or bound for a model that should
    // not have them.
    if (g_NewerRuntimeModel) BindNewerModelStates();
}
