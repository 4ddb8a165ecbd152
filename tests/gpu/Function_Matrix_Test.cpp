/*
 * Runs the matrix, matrix stack and frustum builtins by name, as registered, and checks their
 * numbers. A Call gathers the arguments, Run() looks the routine up and calls it, and the result
 * is read back through Values() or handed on as an argument of the next Call. Matrices, stack and
 * frustum live in state that outlasts a Call, so the fixture clears the stack after each test.
 * Tests that reach the graphics state set up a null device and the state cache before they call a
 * builtin.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "NullDeviceScope.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"


namespace {

// Owns the values of one builtin call: the arguments and the result.
class Call {
public:
    // Arguments keep their places: array values are owned by their slot.
    Call() { m_args.reserve(16); }
    // Releases by hand, since each value is held here as a plain struct. An array taken over by
    // Result() is released once: its old holder was set to undefined.
    ~Call()
    {
        for (RValue& v : m_args) RValue_Release(&v);
        RValue_Release(&result);
    }
    Call& Real(double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        m_args.push_back(v);
        return *this;
    }
    Call& Array(const std::vector<double>& values)
    {
        // The slot is made first and filled in place, because the array records the address of the
        // value that owns it. Building it in a local and pushing a copy would leave that owner
        // pointing at the local.
        m_args.emplace_back();
        RValue& v = m_args.back();
        RValue_SetUndefined(&v);
        v.pRefArray = Array_Create(&v);
        v.flags = 0;
        v.kind = VALUE_ARRAY;
        // Runs from the highest index down, so for 16 values the first write is element 15. The
        // index is signed so that the loop can end below 0; an empty list starts at -1 and writes
        // nothing.
        for (int i = int(values.size()) - 1; i >= 0; --i) {
            RValue element;
            RValue_SetReal(&element, values[size_t(i)]);
            Array_SetElement(&v, &element, i);
        }
        return *this;
    }
    Call& Reals(std::initializer_list<double> values)
    {
        for (double d : values) Real(d);
        return *this;
    }
    // Takes the result's array out as an argument of a following call.
    Call& Result(Call& earlier)
    {
        // The copy shares the array with the earlier result, so the earlier one is made undefined
        // at once and the owner moved to the new slot. The earlier call must hold an array, as its
        // pointer is followed unchecked.
        m_args.push_back(earlier.result);
        RValue_SetUndefined(&earlier.result);
        m_args.back().pRefArray->owner = &m_args.back();
        return *this;
    }
    Call& Run(const char* name)
    {
        int id = -1;
        // An unknown name fails the test but lets it go on: the routine is not called and the
        // result stays as it was.
        if (!Function_Find(name, &id)) {
            ADD_FAILURE() << name << " is not registered";
            return *this;
        }
        TRoutine routine = nullptr;
        Function_GetInfo(id, nullptr, &routine, nullptr, nullptr);
        // Drops the value of an earlier run, then starts from undefined, so an array found
        // afterwards can only come from this routine.
        RValue_Release(&result);
        RValue_SetUndefined(&result);
        routine(result, nullptr, nullptr, int(m_args.size()), m_args.data());
        return *this;
    }
    std::vector<double> Values() const
    {
        std::vector<double> out;
        // Only row 0 is read. A result that is no array, or has no row, gives an empty list, which
        // ExpectValues() then reports as a wrong size instead of reading through a bad pointer.
        if (RValue_Kind(&result) != VALUE_ARRAY || result.pRefArray->rowCount < 1) return out;
        const RefArrayRow& row = result.pRefArray->rows[0];
        for (int32_t i = 0; i < row.length; ++i) out.push_back(row.elements[i].val);
        return out;
    }

    // Public so that tests can read a plain number from result.val.
    RValue result = {};

private:
    // Must not grow past the 16 places reserved in the constructor: moving the slots would leave
    // every array's owner pointing at freed memory. The longest call here has nine arguments.
    std::vector<RValue> m_args;
};

// The size check leaves only this function, not the calling test, and keeps the loop from reading
// past the end of the actual values. The tolerance allows for values such as 0.01 that a float
// can't hold exactly.
void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected,
                  const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << " value " << i;
}

// Four rows of four; a translation stands at indices 12 to 14, as the matrix_build case with
// position (1, 2, 3) shows.
const std::vector<double> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class MatrixBuiltins : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The stack builtins exist only in the newer runtime model.
        Builtins_RegisterAll(true);
    }
    // The stack test ends with a full stack, which would otherwise be left for the next test.
    void TearDown() override { Call().Run("matrix_stack_clear"); }
};

TEST_F(MatrixBuiltins, BuildersGiveTheirMatrices)
{
    struct Case {
        const char* name;
        std::vector<double> args;
        // Ortho 200 x 100 with depth 1 to 11 gives 2/200 = 0.01, 2/100 = 0.02, 1/(11-1) = 0.1 and
        // -1/10 = -0.1. Perspective 2 x 4 gives 2*1/2 = 1, 2*1/4 = 0.5, 11/10 = 1.1 and -1.1. With
        // a 90 degree view, 1/tan(45) = 1 for y, and aspect 2 halves it for x. A zero width gives
        // the identity for ortho, where perspective raises an error.
        std::vector<double> expected;
    } cases[] = {
        {"matrix_build_identity", {}, kIdentity},
        {"matrix_build", {1, 2, 3, 0, 0, 0, 2, 3, 4}, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}},
        // Angles are negated: a positive z angle turns (1, 0, 0) towards -y.
        {"matrix_build", {0, 0, 0, 0, 0, 90, 1, 1, 1}, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"matrix_build_lookat", {0, 0, -10, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1}},
        {"matrix_build_projection_ortho", {200, 100, 1, 11}, {0.01, 0, 0, 0, 0, 0.02, 0, 0, 0, 0, 0.1, 0, 0, 0, -0.1, 1}},
        {"matrix_build_projection_ortho", {0, 100, 1, 11}, kIdentity},
        {"matrix_build_projection_perspective", {2, 4, 1, 11}, {1, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1.1, 1, 0, 0, -1.1, 0}},
        {"matrix_build_projection_perspective_fov", {90, 2, 1, 11}, {0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1, 1, 0, 0, -1.1, 0}},
    };
    for (const Case& c : cases) {
        Call call;
        for (double d : c.args) call.Real(d);
        ExpectValues(call.Run(c.name).Values(), c.expected, c.name);
    }
}

TEST_F(MatrixBuiltins, MultiplyAndTransformVertex)
{
    // Move by (10, 0, 0), then turn about z.
    Call move, turn;
    move.Reals({10, 0, 0, 0, 0, 0, 1, 1, 1}).Run("matrix_build");
    turn.Reals({0, 0, 0, 0, 0, 90, 1, 1, 1}).Run("matrix_build");
    Call product;
    // The first argument is applied first: the origin moves to (10, 0, 0), and the turn takes it
    // to (0, -10, 0). The other way round the turn would leave the origin in place and the answer
    // would be (10, 0, 0).
    product.Result(move).Result(turn).Run("matrix_multiply");
    Call moved;
    moved.Result(product).Reals({0, 0, 0}).Run("matrix_transform_vertex");
    ExpectValues(moved.Values(), {0, -10, 0}, "moved then turned");

    Call identity, vertex;
    identity.Run("matrix_build_identity");
    vertex.Result(identity).Reals({1, 2, 3}).Run("matrix_transform_vertex");
    ExpectValues(vertex.Values(), {1, 2, 3}, "identity");
}

TEST_F(MatrixBuiltins, ArgumentErrorsAreFatalAndReturnNoArray)
{
    ErrorCapture errors;
    const std::vector<double> short15(15, 1.0);
    const std::vector<double> matrix16(16, 1.0);
    struct Case {
        const char* name;
        // Lambdas without captures, so they fit a plain function pointer; the short and the full
        // list are passed in and each case uses the one it needs.
        void (*arguments)(Call&, const std::vector<double>&, const std::vector<double>&);
        // Looked for as a part of the captured text, so the report may hold more around it.
        const char* message;
    } cases[] = {
        {"matrix_get", [](Call& c, auto&, auto&) { c.Real(3); }, "Illegal matrix type"},
        {"matrix_set", [](Call& c, auto&, auto& m) { c.Real(-1).Array(m); }, "Illegal matrix type"},
        {"matrix_set", [](Call& c, auto& s, auto&) { c.Real(0).Array(s); }, "Illegal matrix"},
        {"matrix_set", [](Call& c, auto&, auto&) { c.Real(0).Real(1); }, "Illegal matrix"},
        {"matrix_build", [](Call& c, auto&, auto&) { c.Reals({0, 0, 0}); },
         "Illegal argument count or type"},
        {"matrix_build_projection_perspective", [](Call& c, auto&, auto&) { c.Reals({0, 1, 1, 2}); },
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {"matrix_build_projection_perspective_fov",
         [](Call& c, auto&, auto&) { c.Reals({60, 0, 1, 2}); },
         "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
        {"matrix_multiply", [](Call& c, auto&, auto& m) { c.Array(m); },
         "Illegal argument count expected 2 got 1"},
        {"matrix_multiply", [](Call& c, auto&, auto& m) { c.Array(m).Real(1); },
         "Illegal argument type expected array"},
        {"matrix_multiply", [](Call& c, auto& s, auto& m) { c.Array(m).Array(s); },
         "Illegal matrix expected array with 16 elements"},
        {"matrix_transform_vertex", [](Call& c, auto&, auto&) { c.Reals({1, 1, 2, 3}); },
         "Illegal argument type"},
    };
    for (const Case& c : cases) {
        Call call;
        c.arguments(call, short15, matrix16);
        call.Run(c.name);
        EXPECT_NE(RValue_Kind(&call.result), uint32_t(VALUE_ARRAY)) << c.message;
        EXPECT_EQ(g_PendingRoomChange, kRoomChangeErrorEnd) << c.message;
        EXPECT_NE(errors.Take().find(c.message), std::string::npos) << c.message;
    }
}

TEST_F(MatrixBuiltins, SetAndGetGoThroughTheStoreWithTheProjectionShifted)
{
    NullDeviceScope device;
    GR_State_Init();
    GR_SetViewport(0, 0, 100, 50);
    std::vector<double> world = kIdentity;
    world[12] = 7;
    Call set;
    set.Real(kGR_World).Array(world).Run("matrix_set");
    Call get;
    ExpectValues(get.Real(kGR_World).Run("matrix_get").Values(), world, "world");
    // Checks the device as well as the store, so a value that is only remembered but never sent
    // would fail.
    EXPECT_EQ(device->transforms[kGR_World][12], 7.0f);

    Call setProjection, getProjection;
    setProjection.Real(kGR_Projection).Array(kIdentity).Run("matrix_set");
    // The projection comes back moved by half a pixel. Clip space is 2 units wide, so on a 100 x
    // 50 viewport a pixel is 0.02 by 0.04 and the half is 0.01 to the left and 0.02 up.
    std::vector<double> shifted = kIdentity;
    shifted[12] = -1.0 / 100;
    shifted[13] = 1.0 / 50;
    ExpectValues(getProjection.Real(kGR_Projection).Run("matrix_get").Values(), shifted,
                 "projection");

    // The move by 7 would otherwise stay in the store after this test.
    Call reset;
    reset.Real(kGR_World).Array(kIdentity).Run("matrix_set");
}

TEST_F(MatrixBuiltins, StackPushesMultipliesPopsAndFills)
{
    ErrorCapture errors;
    std::vector<double> scale2 = kIdentity;
    scale2[0] = scale2[5] = scale2[10] = 2;
    // The first push lands on the identity, the second is multiplied with the top: 2 x 2 = 4 on
    // the diagonal, while the last element stays 1.
    Call().Array(scale2).Run("matrix_stack_push");
    Call().Array(scale2).Run("matrix_stack_push");
    Call top;
    std::vector<double> scale4 = kIdentity;
    scale4[0] = scale4[5] = scale4[10] = 4;
    ExpectValues(top.Run("matrix_stack_top").Values(), scale4, "m x m");
    EXPECT_EQ(Call().Run("matrix_stack_is_empty").result.val, 0.0);

    // A push that is refused leaves the depth as it was.
    Call().Real(1).Run("matrix_stack_push");
    EXPECT_NE(errors.Take().find("matrix_stack_push() - argument must be matrix"),
              std::string::npos);
    // Two pops match the two accepted pushes. Had the refused one raised the depth, the stack
    // would not be empty after them.
    Call().Run("matrix_stack_pop");
    Call().Run("matrix_stack_pop");
    EXPECT_EQ(Call().Run("matrix_stack_is_empty").result.val, 1.0);

    // A pop at depth 0 makes the bottom the identity.
    Call().Array(scale2).Run("matrix_stack_set");
    Call().Run("matrix_stack_pop");
    Call bottom;
    ExpectValues(bottom.Run("matrix_stack_top").Values(), kIdentity, "bottom after pop");

    // From depth 0, fifty pushes without an argument fit and the next is refused. The check for no
    // errors in between also covers the pop at depth 0, and relies on Take() having removed the
    // earlier message.
    for (int i = 0; i < 50; ++i) Call().Run("matrix_stack_push");
    EXPECT_TRUE(errors.Empty());
    Call().Run("matrix_stack_push");
    EXPECT_NE(errors.Take().find("matrix_stack_push() - stack is full"), std::string::npos);
}

TEST_F(MatrixBuiltins, FrustumOfTheStoreTestsSpheres)
{
    // Before any build every plane is zero and every sphere passes.
    Call before;
    // Has to run ahead of frustum_build, as the planes are kept from then on.
    EXPECT_EQ(before.Reals({1e6, -1e6, 5, 0}).Run("frustum_test_sphere").result.val, 1.0);

    NullDeviceScope device;
    GR_State_Init();
    GR_SetViewport(0, 0, 640, 480);
    // Off while the view is set, so that the frustum's edges fall on 0..640 and 0..480 without the
    // half pixel shift.
    GR_SetHalfPixelCorrection(false);
    GR_D3D_SetViewProjection(0, 0, 640, 480, 0);
    GR_SetHalfPixelCorrection(true);
    EXPECT_EQ(Call().Run("frustum_build").result.val, 0.0);
    // The centre at x = -20 lies 20 outside the left edge: radius 10 falls short, radius 30
    // reaches in. At y = 500 it is 20 past 480, so radius 10 is outside.
    struct Case {
        double x, y, radius, inside;
    } cases[] = {{320, 240, 1, 1}, {-20, 240, 10, 0}, {-20, 240, 30, 1}, {320, 500, 10, 0}};
    for (const Case& c : cases) {
        Call test;
        EXPECT_EQ(test.Reals({c.x, c.y, 0, c.radius}).Run("frustum_test_sphere").result.val,
                  c.inside)
            << c.x << "," << c.y << " r " << c.radius;
    }
}

}  // namespace
