// The 3D, light and vertex names of both runtime models are bound to
// routines of their own, and the 3D-mode switches without a device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "support/BuiltinCall.h"

namespace {

bool OneOfOurs(const char* name)
{
    static const char* const kPrefixes[] = {"d3d_", "draw_light_", "draw_set_lighting", "draw_get_lighting",
                                            "vertex_", "buffer_create_from_vertex_buffer",
                                            "buffer_copy_from_vertex_buffer"};
    for (const char* prefix : kPrefixes)
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

TEST(D3DNames, EveryThreeDLightAndVertexNameHasARoutine)
{
    for (bool newer : {false, true}) {
        Builtins_RegisterAll(newer);
        int ours = 0;
        for (int i = 0; i < Function_Count(); ++i) {
            const char* name = nullptr;
            Function_GetInfo(i, &name, nullptr, nullptr, nullptr);
            if (name == nullptr || !OneOfOurs(name)) continue;
            ++ours;
            EXPECT_FALSE(Function_IsNotImplemented(i)) << name << (newer ? " (newer model)" : "");
        }
        EXPECT_GT(ours, newer ? 30 : 110) << "the names were registered";
        Function_Free();
    }
}

} // namespace
