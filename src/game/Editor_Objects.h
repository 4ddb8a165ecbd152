// The part of the level editor's markers that the ship start and the goal
// share with their parent obj_editor_object.
#pragma once

class CInstance;

// The marker's create: it stays on its first frame.
void Editor_MarkerCreate(CInstance* self);
// The marker's draw: plain, with a yellow copy over it while it is selected.
void Editor_MarkerDraw(CInstance* self, CInstance* other);
