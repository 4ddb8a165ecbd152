// The matrix builtins: reading and writing the device matrices, building
// matrices as arrays of 16 reals, game code's own matrix stack and the view
// frustum test.
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Frame.h"
#include "gpu/Matrix44.h"

namespace {

constexpr int kMatrixStackDepth = 50;

struct MatrixStack {
    Matrix44 entries[kMatrixStackDepth + 1];
    int depth;
};
MatrixStack s_matrixStack;

// All planes zero until the game's first frustum_build, so every sphere
// passes.
Frustum s_frustum;

void MatrixStack_Clear()
{
    s_matrixStack.entries[0] = Matrix44::Identity();
    s_matrixStack.depth = 0;
}

bool IsArray(const RValue* v)
{
    return RValue_Kind(v) == VALUE_ARRAY && v->pRefArray != nullptr;
}

// The number of values in the first row of an array value.
int32_t FirstRowLength(const RValue* v)
{
    const RefArrayRow* row = Array_FirstRow(v);
    return row != nullptr ? row->length : 0;
}

bool IsMatrixArray(const RValue* v)
{
    return FirstRowLength(v) == 16;
}

// The first row's values in order as floats; values the row does not have
// read as 0.
Matrix44 ReadMatrix(const RValue* v)
{
    Matrix44 out{};
    const RefArrayRow* row = Array_FirstRow(v);
    const int32_t length = row != nullptr ? row->length : 0;
    for (int32_t i = 0; i < 16 && i < length; ++i) out.m[i] = static_cast<float>(RValue_ToReal(&row->elements[i]));
    return out;
}

void ReturnReals(RValue& result, const float* values, int32_t count)
{
    RValue_Release(&result);
    result.pRefArray = Array_Create(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    // The last element first, so the row grows once.
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue element;
        RValue_SetReal(&element, double(values[i]));
        Array_SetElement(&result, &element, i);
    }
}

void ReturnMatrix(RValue& result, const Matrix44& matrix)
{
    ReturnReals(result, matrix.m, 16);
}

float ArgFloat(const BuiltinArgs& args, int index)
{
    return static_cast<float>(VVGetReal(args, index));
}

bool MatrixTypeValid(int32_t type)
{
    return type >= kGR_View && type <= kGR_World;
}

// matrix_get(type)
void F_MatrixGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t type = VVGetInt32(args, 0);
    if (!MatrixTypeValid(type)) {
        Error_Fatal("Illegal matrix type");
        return;
    }
    Matrix44 matrix;
    GR_GetMatrix(type, matrix.m);
    ReturnMatrix(result, matrix);
}

// matrix_set(type, matrix)
void F_MatrixSet(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t type = VVGetInt32(args, 0);
    if (!MatrixTypeValid(type)) {
        Error_Fatal("Illegal matrix type");
        return;
    }
    // Anything but a 16-value array is refused, not read past its end.
    if (argc < 2 || !IsMatrixArray(&args[1])) {
        Error_Fatal("Illegal matrix");
        return;
    }
    const Matrix44 matrix = ReadMatrix(&args[1]);
    if (type == kGR_World) GR_CullRect_Invalidate();
    GR_SetMatrix(type, matrix.m);
}

// matrix_build_identity()
void F_MatrixBuildIdentity(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    ReturnMatrix(result, Matrix44::Identity());
}

// matrix_build(x, y, z, xrotation, yrotation, zrotation, xscale, yscale, zscale)
void F_MatrixBuild(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (argc != 9) {
        Error_Fatal("Illegal argument count or type");
        return;
    }
    // Angles turn counter-clockwise on screen, where y grows downwards.
    Matrix44 matrix;
    Matrix_BuildTransform(matrix, ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2),
                          -ArgFloat(args, 3) * kDegreesToRadians,
                          -ArgFloat(args, 4) * kDegreesToRadians,
                          -ArgFloat(args, 5) * kDegreesToRadians, ArgFloat(args, 6),
                          ArgFloat(args, 7), ArgFloat(args, 8));
    ReturnMatrix(result, matrix);
}

// matrix_build_lookat(xfrom, yfrom, zfrom, xto, yto, zto, xup, yup, zup)
void F_MatrixBuildLookAt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Matrix44 matrix;
    Matrix_BuildLookAt(matrix, {ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2)},
                       {ArgFloat(args, 3), ArgFloat(args, 4), ArgFloat(args, 5)},
                       {ArgFloat(args, 6), ArgFloat(args, 7), ArgFloat(args, 8)});
    ReturnMatrix(result, matrix);
}

using ProjectionBuilder = void (*)(Matrix44&, float, float, float, float);

// The projection builtins take (width or fov, height or aspect, znear, zfar).
// With a message, a first or second argument of 0 is refused; the first
// argument is scaled (degrees of the fov to radians).
void BuildProjection(RValue& result, const BuiltinArgs& args, ProjectionBuilder build,
                     const char* zeroMessage, float firstScale)
{
    const float first = ArgFloat(args, 0);
    const float second = ArgFloat(args, 1);
    if (zeroMessage != nullptr && (first == 0.0f || second == 0.0f)) {
        Error_Fatal("%s", zeroMessage);
        return;
    }
    Matrix44 matrix;
    build(matrix, first * firstScale, second, ArgFloat(args, 2), ArgFloat(args, 3));
    ReturnMatrix(result, matrix);
}

// matrix_build_projection_ortho(width, height, znear, zfar)
void F_MatrixBuildProjectionOrtho(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    BuildProjection(result, args, Matrix_BuildOrtho, nullptr, 1.0f);
}

// matrix_build_projection_perspective(width, height, znear, zfar)
void F_MatrixBuildProjectionPerspective(RValue& result, CInstance*, CInstance*, int argc,
                                        RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    BuildProjection(
        result, args, Matrix_BuildPerspective,
        "matrix_build_projection_perspective() - can't have width or height of zero", 1.0f);
}

// matrix_build_projection_perspective_fov(fov, aspect, znear, zfar)
void F_MatrixBuildProjectionPerspectiveFov(RValue& result, CInstance*, CInstance*, int argc,
                                           RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    BuildProjection(result, args, Matrix_BuildPerspectiveFov,
                    "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero",
                    kDegreesToRadians);
}

// matrix_multiply(a, b)
void F_MatrixMultiply(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (argc != 2) {
        Error_Fatal("Illegal argument count expected 2 got %d", argc);
        return;
    }
    if (!IsArray(&args[0]) || !IsArray(&args[1])) {
        Error_Fatal("Illegal argument type expected array");
        return;
    }
    if (!IsMatrixArray(&args[0]) || !IsMatrixArray(&args[1])) {
        Error_Fatal("Illegal matrix expected array with 16 elements");
        return;
    }
    const Matrix44 a = ReadMatrix(&args[0]);
    const Matrix44 b = ReadMatrix(&args[1]);
    Matrix44 product;
    Matrix_Multiply(product, a, b);
    ReturnMatrix(result, product);
}

// matrix_transform_vertex(matrix, x, y, z): no division by w.
void F_MatrixTransformVertex(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (!IsArray(&args[0])) {
        Error_Fatal("Illegal argument type");
        return;
    }
    const Matrix44 matrix = ReadMatrix(&args[0]);
    const double x = VVGetReal(args, 1), y = VVGetReal(args, 2), z = VVGetReal(args, 3);
    const float* m = matrix.m;
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(x * m[i] + y * m[4 + i] + z * m[8 + i] + double(m[12 + i]));
    ReturnReals(result, out, 3);
}

// matrix_stack_push([matrix]): with a matrix the new top is matrix x the entry
// below, so the pushed matrix applies first.
void F_MatrixStackPush(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    MatrixStack& stack = s_matrixStack;
    if (stack.depth == kMatrixStackDepth) {
        Error_Fatal("matrix_stack_push() - stack is full");
        return;
    }
    if (argc == 0) {
        stack.entries[stack.depth + 1] = stack.entries[stack.depth];
        ++stack.depth;
        return;
    }
    // Arguments are checked before the depth rises, so a refused push leaves
    // the stack as it was.
    if (!IsArray(&args[0])) {
        Error_ReportRuntime("matrix_stack_push() - argument must be matrix", false);
        return;
    }
    if (!IsMatrixArray(&args[0])) {
        Error_Fatal("matrix_stack_multiply() - matrix not valid");
        return;
    }
    const Matrix44 matrix = ReadMatrix(&args[0]);
    Matrix_Multiply(stack.entries[stack.depth + 1], matrix, stack.entries[stack.depth]);
    ++stack.depth;
}

// matrix_stack_pop(): at depth 0 the bottom becomes the identity.
void F_MatrixStackPop(RValue&, CInstance*, CInstance*, int, RValue*)
{
    if (s_matrixStack.depth == 0)
        MatrixStack_Clear();
    else
        --s_matrixStack.depth;
}

// matrix_stack_set(matrix)
void F_MatrixStackSet(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (argc != 1 || !IsArray(&args[0])) {
        Error_ReportRuntime("matrix_stack_set() - expects matrix", false);
        return;
    }
    if (!IsMatrixArray(&args[0])) {
        Error_Fatal("matrix_stack_set() - Illegal matrix");
        return;
    }
    s_matrixStack.entries[s_matrixStack.depth] = ReadMatrix(&args[0]);
}

// matrix_stack_clear()
void F_MatrixStackClear(RValue&, CInstance*, CInstance*, int, RValue*)
{
    MatrixStack_Clear();
}

// matrix_stack_top()
void F_MatrixStackTop(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    ReturnMatrix(result, s_matrixStack.entries[s_matrixStack.depth]);
}

// matrix_stack_is_empty()
void F_MatrixStackIsEmpty(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, s_matrixStack.depth == 0 ? 1.0 : 0.0);
}

// frustum_build(): from the view and projection matrices of the store.
void F_FrustumBuild(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Matrix44 view, projection, viewProjection;
    GR_GetMatrix(kGR_View, view.m);
    GR_GetMatrix(kGR_Projection, projection.m);
    Matrix_Multiply(viewProjection, view, projection);
    Frustum_Build(s_frustum, viewProjection);
    RValue_SetReal(&result, 0.0);
}

// frustum_test_sphere(x, y, z, radius)
void F_FrustumTestSphere(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const bool inside = Frustum_TestSphere(s_frustum, ArgFloat(args, 0), ArgFloat(args, 1),
                                           ArgFloat(args, 2), ArgFloat(args, 3));
    RValue_SetReal(&result, inside ? 1.0 : 0.0);
}

}  // namespace

void Function_Matrix_Register()
{
    Function_Bind("matrix_get", F_MatrixGet);
    Function_Bind("matrix_set", F_MatrixSet);
    Function_Bind("matrix_build_identity", F_MatrixBuildIdentity);
    Function_Bind("matrix_build", F_MatrixBuild);
    Function_Bind("matrix_build_lookat", F_MatrixBuildLookAt);
    Function_Bind("matrix_build_projection_ortho", F_MatrixBuildProjectionOrtho);
    Function_Bind("matrix_build_projection_perspective", F_MatrixBuildProjectionPerspective);
    Function_Bind("matrix_build_projection_perspective_fov", F_MatrixBuildProjectionPerspectiveFov);
    Function_Bind("matrix_multiply", F_MatrixMultiply);
    Function_Bind("matrix_transform_vertex", F_MatrixTransformVertex);
    if (g_NewerRuntimeModel) {
        Function_Bind("matrix_stack_push", F_MatrixStackPush);
        Function_Bind("matrix_stack_pop", F_MatrixStackPop);
        Function_Bind("matrix_stack_set", F_MatrixStackSet);
        Function_Bind("matrix_stack_clear", F_MatrixStackClear);
        Function_Bind("matrix_stack_top", F_MatrixStackTop);
        Function_Bind("matrix_stack_is_empty", F_MatrixStackIsEmpty);
        MatrixStack_Clear();
    }
    Function_Bind("frustum_build", F_FrustumBuild);
    Function_Bind("frustum_test_sphere", F_FrustumTestSphere);
    s_frustum = Frustum{};
}
