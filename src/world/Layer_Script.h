// What a layer does around the drawing of its elements: its shader is set
// and its begin script runs before, its end script runs and the shader goes
// back after. Layer scripts run as a bare instance that exists from the
// moment a layer gets a script until the room ends (or, under the object
// model, as the global object). Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct CLayer;

// Makes the script instance when the script is not -1 and none exists.
void Layer_NoteScript(int32_t script);
// Deletes the script instance (room end, pools set up again).
void Layer_DeleteScriptInstance();
// Null while no layer has been given a script.
CInstance* Layer_ScriptInstance();

// The layer's shader (when it has one) and begin script, with event_object
// the layer's id and the pass's type and subtype as the current event.
void Layer_BeginDraw(const CLayer* layer, int32_t type, int32_t subtype);
// The end script, then the shader reset when the layer has one.
void Layer_EndDraw(const CLayer* layer, int32_t type, int32_t subtype);
