// The 3D primitive, shape and model builtins of the older runtime model:
// they read their arguments and call the primitive path and the models.
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "data/LoadSave.h"
#include "draw/Draw_3D.h"
#include "draw/Model3D.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"

namespace {

// Same signature for each builtin in this file, so a template header can precede it.
#define BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
// Besides `args` this declares `f`, a short float reader that captures `args` by reference and is
// therefore usable just inside the body. The casts to void quiet unused warnings in builtins that
// need neither.
#define ARGS                              \
    const BuiltinArgs args(argc, argv);   \
    (void)result;                         \
    auto f = [&](int i) { return VVGetFloat(args, i); }; \
    (void)f

// Read as an integer, not through `f`, because a float keeps 24 significant bits and would round a
// colour such as 0xFF000001. Negative values keep their bit pattern: -1 becomes 0xFFFFFFFF.
uint32_t Colour(const BuiltinArgs& args, int i)
{
    return uint32_t(VVGetInt32(args, i));
}

BUILTIN(F_PrimitiveBegin)
{
    ARGS;
    // -1 stands for no texture.
    GR_3D_PrimitiveBegin(VVGetInt32(args, 0), -1);
}

BUILTIN(F_PrimitiveBeginTexture)
{
    ARGS;
    // The texture is read as 64 bits, so a handle wider than 32 bits is not cut.
    GR_3D_PrimitiveBegin(VVGetInt32(args, 0), VVGetInt64(args, 1));
}

BUILTIN(F_PrimitiveEnd)
{
    ARGS;
    GR_3D_PrimitiveEnd();
}

// The vertex builtins share one argument order: position, then normal, then texture coordinates,
// then colour and alpha, leaving out what the name does not mention. The colour therefore moves
// between argument 3, 5, 6 and 8 in the forms that have one.
BUILTIN(F_Vertex)
{
    ARGS;
    GR_3D_Vertex(f(0), f(1), f(2));
}

BUILTIN(F_VertexColour)
{
    ARGS;
    GR_3D_VertexColour(f(0), f(1), f(2), Colour(args, 3), f(4));
}

BUILTIN(F_VertexTexture)
{
    ARGS;
    GR_3D_VertexTexture(f(0), f(1), f(2), f(3), f(4));
}

BUILTIN(F_VertexTextureColour)
{
    ARGS;
    GR_3D_VertexTextureColour(f(0), f(1), f(2), f(3), f(4), Colour(args, 5), f(6));
}

BUILTIN(F_VertexNormal)
{
    ARGS;
    GR_3D_VertexNormal(f(0), f(1), f(2), f(3), f(4), f(5));
}

BUILTIN(F_VertexNormalColour)
{
    ARGS;
    GR_3D_VertexNormalColour(f(0), f(1), f(2), f(3), f(4), f(5), Colour(args, 6), f(7));
}

BUILTIN(F_VertexNormalTexture)
{
    ARGS;
    GR_3D_VertexNormalTexture(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7));
}

BUILTIN(F_VertexNormalTextureColour)
{
    ARGS;
    GR_3D_VertexNormalTextureColour(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), Colour(args, 8), f(9));
}

// Collects the nine leading arguments that the shape builtins share: six corner values, the
// texture at 6, and two repeats. The braces fill Shape3D by position, so reordering its members
// would silently mix up these values.
Shape3D ShapeOf(const BuiltinArgs& args)
{
    auto f = [&](int i) { return VVGetFloat(args, i); };
    return {f(0), f(1), f(2), f(3), f(4), f(5), VVGetInt64(args, 6), f(7), f(8)};
}

// For shapes fully described by the shared nine arguments: block, wall and floor.
template <void (*Draw)(const Shape3D&)>
BUILTIN(F_Shape)
{
    ARGS;
    Draw(ShapeOf(args));
}

// Cylinder and cone add a closed flag at 9 and a step count at 10.
template <void (*Draw)(const Shape3D&, bool, int32_t)>
BUILTIN(F_RoundShape)
{
    ARGS;
    Draw(ShapeOf(args), VVGetBool(args, 9), VVGetInt32(args, 10));
}

// An ellipsoid has no closed flag, so its step count sits at 9, not 10.
BUILTIN(F_Ellipsoid)
{
    ARGS;
    GR_3D_DrawEllipsoid(ShapeOf(args), VVGetInt32(args, 9));
}

// ---- Models ---------------------------------------------------------------

CModel3D* ModelArg(const BuiltinArgs& args)
{
    // Callers test the pointer for null before use, so an index that yields no model makes the
    // call do nothing.
    return Model3D_Get(VVGetInt32(args, 0));
}

BUILTIN(F_ModelCreate)
{
    ARGS;
    RValue_SetReal(&result, double(Model3D_Create()));
}

BUILTIN(F_ModelDestroy)
{
    ARGS;
    Model3D_Destroy(VVGetInt32(args, 0));
}

BUILTIN(F_ModelClear)
{
    ARGS;
    if (CModel3D* m = ModelArg(args)) m->Clear();
}

// An empty error means there is nothing to report, so loaders call this after each attempt,
// whether or not it succeeded.
void ReportRefusal(const char* name, const std::string& error)
{
    if (error.empty()) return;
    const std::string message = std::string(name) + ": " + error;
    Error_ReportRuntime(message.c_str(), false);
}

BUILTIN(F_ModelLoad)
{
    ARGS;
    // Set first, so that each early return below leaves 0 as the answer.
    RValue_SetReal(&result, 0.0);
    CModel3D* model = ModelArg(args);
    const char* name = VVGetString(args, 1);
    if (model == nullptr) return;
    const std::string path = LoadSave_FindToRead(name);
    size_t size = 0;
    // An empty path skips the read, so a file that was not found and one that could not be read
    // both end in the check below. The block owns the bytes and must outlive the LoadText call.
    LoadSaveBlock block = path.empty() ? nullptr : LoadSave_ReadWholeFile(path.c_str(), &size);
    if (!block) {
        g_pDebugConsole->Output("d3d_model_load - unable to find file %s\n", name);
        return;
    }
    std::string error;
    const bool loaded = model->LoadText(reinterpret_cast<const char*>(block.get()), size, error);
    // The error text and the success flag are separate: the message goes to the runtime error
    // report, the flag to the script.
    ReportRefusal("d3d_model_load", error);
    RValue_SetReal(&result, loaded ? 1.0 : 0.0);
}

BUILTIN(F_ModelSave)
{
    ARGS;
    RValue_SetReal(&result, 0.0);
    CModel3D* model = ModelArg(args);
    const char* name = VVGetString(args, 1);
    if (model == nullptr) return;
    // Held in a local so that the pointer and the size passed below come from the same string.
    const std::string text = model->SaveText(true);
    RValue_SetReal(&result, LoadSave_WriteToSaveArea(name, text.data(), text.size()) ? 1.0 : 0.0);
}

BUILTIN(F_ModelLoadBuffer)
{
    ARGS;
    g_pDebugConsole->Output("Calling d3d_model_load_buffer");
    RValue_SetReal(&result, 0.0);
    CModel3D* model = ModelArg(args);
    const IBuffer* buffer = Buffer_FromIndex(VVGetInt32(args, 1));
    // Both handles are resolved before this test; if either is missing the script gets the 0 set
    // above, without an error report.
    if (model == nullptr || buffer == nullptr) return;
    std::string error;
    const bool loaded = Model3D_LoadBuffer(*model, *buffer, error);
    ReportRefusal("d3d_model_load_buffer", error);
    RValue_SetReal(&result, loaded ? 1.0 : 0.0);
}

BUILTIN(F_ModelSaveBuffer)
{
    ARGS;
    RValue_SetReal(&result, 0.0);
    CModel3D* model = ModelArg(args);
    IBuffer* buffer = Buffer_FromIndex(VVGetInt32(args, 1));
    // If the model or the buffer is missing, the 0 set above stands.
    if (model != nullptr && buffer != nullptr) RValue_SetReal(&result, Model3D_SaveBuffer(*model, *buffer) ? 1.0 : 0.0);
}

BUILTIN(F_ModelDraw)
{
    ARGS;
    // The texture is supplied at draw time and is not part of the recorded shape commands.
    if (CModel3D* m = ModelArg(args)) m->Draw(f(1), f(2), f(3), VVGetInt64(args, 4));
}

BUILTIN(F_ModelPrimitiveBegin)
{
    ARGS;
    // Command kind 0 opens a primitive and carries its type as the single value; kind 1, added by
    // F_ModelPrimitiveEnd, closes it and carries none.
    if (CModel3D* m = ModelArg(args)) m->Add(0, {double(VVGetInt32(args, 1))});
}

BUILTIN(F_ModelPrimitiveEnd)
{
    ARGS;
    if (CModel3D* m = ModelArg(args)) m->Add(1, {});
}

// A model command of `Kind` from arguments 1 on; `Colour` (0-based in the
// command's values, -1 for none) is read as an integer, the rest as reals.
template <int Kind, int Count, int ColourAt>
BUILTIN(F_ModelCommand)
{
    ARGS;
    CModel3D* m = ModelArg(args);
    if (m == nullptr) return;
    Model3DCommand c;
    c.kind = Kind;
    // Argument 0 is the model, so value i comes from argument i + 1. For <3, 5, 3>, values 0 to 2
    // are the position from arguments 1 to 3, value 3 is the colour read as an integer from
    // argument 4, and value 4 is the alpha from argument 5. Count must not exceed the room in
    // `values`; the largest used here is 10.
    for (int i = 0; i < Count; ++i)
        c.values[i] = i == ColourAt ? double(VVGetInt32(args, 1 + i)) : double(VVGetFloat(args, 1 + i));
    // Appended at the end, so commands keep the order in which the script issued them.
    m->commands.push_back(c);
}

// Shapes: six corners and two repeats, then closed (a flag) and steps, or steps.
template <int Kind, int Extra>
BUILTIN(F_ModelShape)
{
    ARGS;
    CModel3D* m = ModelArg(args);
    if (m == nullptr) return;
    Model3DCommand c;
    c.kind = Kind;
    // No texture slot here, unlike ShapeOf: arguments 1 to 6 are corners and 7 and 8 are the
    // repeats. The model index in front makes up for the missing texture, so closed and steps keep
    // the same argument positions as in the drawing builtins.
    for (int i = 0; i < 8; ++i) c.values[i] = double(VVGetFloat(args, 1 + i));
    // With Extra 2 the steps land in value 9, after the flag; with Extra 1 they land in value 8;
    // with Extra 0 nothing further is written.
    if (Extra == 2) {
        c.values[8] = VVGetBool(args, 9) ? 1.0 : 0.0;
        c.values[9] = double(VVGetInt32(args, 10));
    } else if (Extra == 1) {
        c.values[8] = double(VVGetInt32(args, 9));
    }
    m->commands.push_back(c);
}

#undef ARGS
#undef BUILTIN

void Both(const char* colourName, TRoutine routine)
{
    // "colour" and "color" spellings of one routine.
    std::string color = colourName;
    // The name must contain "colour": otherwise find returns npos and replace throws. The first
    // occurrence is replaced, so "d3d_vertex_colour" becomes "d3d_vertex_color".
    color.replace(color.find("colour"), 6, "color");
    Function_Bind(colourName, routine);
    Function_Bind(color.c_str(), routine);
}

} // namespace

void Function_D3DModel_Register()
{
    // Under the newer model none of these names exist. The flag is read once, so it must be set
    // before registration.
    if (g_NewerRuntimeModel) return;
    Function_Bind("d3d_primitive_begin", F_PrimitiveBegin);
    Function_Bind("d3d_primitive_begin_texture", F_PrimitiveBeginTexture);
    Function_Bind("d3d_primitive_end", F_PrimitiveEnd);
    Function_Bind("d3d_vertex", F_Vertex);
    Both("d3d_vertex_colour", F_VertexColour);
    Function_Bind("d3d_vertex_texture", F_VertexTexture);
    Both("d3d_vertex_texture_colour", F_VertexTextureColour);
    Function_Bind("d3d_vertex_normal", F_VertexNormal);
    Both("d3d_vertex_normal_colour", F_VertexNormalColour);
    Function_Bind("d3d_vertex_normal_texture", F_VertexNormalTexture);
    Both("d3d_vertex_normal_texture_colour", F_VertexNormalTextureColour);
    Function_Bind("d3d_draw_block", F_Shape<GR_3D_DrawBlock>);
    Function_Bind("d3d_draw_cylinder", F_RoundShape<GR_3D_DrawCylinder>);
    Function_Bind("d3d_draw_cone", F_RoundShape<GR_3D_DrawCone>);
    Function_Bind("d3d_draw_ellipsoid", F_Ellipsoid);
    Function_Bind("d3d_draw_wall", F_Shape<GR_3D_DrawWall>);
    Function_Bind("d3d_draw_floor", F_Shape<GR_3D_DrawFloor>);

    Function_Bind("d3d_model_create", F_ModelCreate);
    Function_Bind("d3d_model_destroy", F_ModelDestroy);
    Function_Bind("d3d_model_clear", F_ModelClear);
    Function_Bind("d3d_model_load", F_ModelLoad);
    Function_Bind("d3d_model_save", F_ModelSave);
    Function_Bind("d3d_model_load_buffer", F_ModelLoadBuffer);
    Function_Bind("d3d_model_save_buffer", F_ModelSaveBuffer);
    Function_Bind("d3d_model_draw", F_ModelDraw);
    Function_Bind("d3d_model_primitive_begin", F_ModelPrimitiveBegin);
    Function_Bind("d3d_model_primitive_end", F_ModelPrimitiveEnd);
    // Template arguments are the command kind, the number of values, and the place of the colour
    // or -1. Among the vertex kinds 2 to 9 the odd ones carry a colour.
    Function_Bind("d3d_model_vertex", F_ModelCommand<2, 3, -1>);
    Both("d3d_model_vertex_colour", F_ModelCommand<3, 5, 3>);
    Function_Bind("d3d_model_vertex_texture", F_ModelCommand<4, 5, -1>);
    Both("d3d_model_vertex_texture_colour", F_ModelCommand<5, 7, 5>);
    Function_Bind("d3d_model_vertex_normal", F_ModelCommand<6, 6, -1>);
    Both("d3d_model_vertex_normal_colour", F_ModelCommand<7, 8, 6>);
    Function_Bind("d3d_model_vertex_normal_texture", F_ModelCommand<8, 8, -1>);
    Both("d3d_model_vertex_normal_texture_colour", F_ModelCommand<9, 10, 8>);
    // Shape kinds run from 10 to 15; the second number says how many values follow the eight
    // shared ones.
    Function_Bind("d3d_model_block", F_ModelShape<10, 0>);
    Function_Bind("d3d_model_cylinder", F_ModelShape<11, 2>);
    Function_Bind("d3d_model_cone", F_ModelShape<12, 2>);
    Function_Bind("d3d_model_ellipsoid", F_ModelShape<13, 1>);
    Function_Bind("d3d_model_wall", F_ModelShape<14, 0>);
    Function_Bind("d3d_model_floor", F_ModelShape<15, 0>);
}
