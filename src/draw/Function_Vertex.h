// The vertex-format and vertex-buffer builtins.
#pragma once

// Binds the checked element writers, vertex_submit and vertex_freeze (the
// start-up choice), or the fast ones that skip validation.
void Vertex_SelectBuiltinVariants(bool checked);
