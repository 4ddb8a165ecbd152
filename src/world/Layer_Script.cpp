/*
 * Runs a layer's begin and end scripts around its drawing, with the layer's shader set for the
 * whole span. Under g_ObjectModelFlag the scripts run as the global object; otherwise they share
 * one instance, which must first be made by noting a script, or they are skipped.
 */
#include "world/Layer_Script.h"

#include <memory>

#include "code/Script_Main.h"
#include "foundation/GC_Main.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "gpu/GR_Shader.h"
#include "world/Event_Perform.h"
#include "world/Instance_Class.h"
#include "world/Layer_Class.h"

namespace {

std::unique_ptr<CInstance> s_scriptInstance;

// The script instance is a root of the script-object collector while it lives.
void MarkScriptInstance(uint32_t* markSet, int bitCount)
{
    if (s_scriptInstance != nullptr) VVObjectBase_Mark(s_scriptInstance.get(), markSet, bitCount);
}

// The variable exists only so that the marker is registered during static initialisation.
const bool s_scriptInstanceIsRoot = (GC_AddRootMarker(MarkScriptInstance), true);

void RunScript(int32_t script, int32_t layerId, int32_t type, int32_t subtype)
{
    if (script == -1) return;
    CInstance* self = g_ObjectModelFlag ? VVObjectBase_AsSelf(g_pGlobalObject) : s_scriptInstance.get();
    if (self == nullptr) return;
    // Holds the layer id and event numbers as the current event until the script has returned.
    CurrentEventScope scope(layerId, type, subtype);
    RValue result;
    RValue_SetUndefined(&result);
    Script_Perform(script, self, self, 0, &result, nullptr);
    RValue_Release(&result);
}

} // namespace

void Layer_NoteScript(int32_t script)
{
    if (script != -1 && s_scriptInstance == nullptr)
        s_scriptInstance = std::make_unique<CInstance>(0.0f, 0.0f, 0, -1, false);
}

void Layer_DeleteScriptInstance()
{
    s_scriptInstance.reset();
}

CInstance* Layer_ScriptInstance()
{
    return s_scriptInstance.get();
}

// The shader is set first so that the begin script already runs under it; the end mirrors this and
// resets it last.
void Layer_BeginDraw(const CLayer* layer, int32_t type, int32_t subtype)
{
    if (layer->shader != -1) Shader_SetByIndex(layer->shader);
    RunScript(layer->beginScript, layer->id, type, subtype);
}

void Layer_EndDraw(const CLayer* layer, int32_t type, int32_t subtype)
{
    RunScript(layer->endScript, layer->id, type, subtype);
    if (layer->shader != -1) Shader_ResetDirect();
}
