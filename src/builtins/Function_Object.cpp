// The object-definition resource builtins: existence and names, reading and
// changing a definition's sprite, mask, depth, flags and parent, adding and
// deleting definitions and clearing their events. A missing object gives the
// getters' defaults and leaves the setters without effect.
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "world/Event_Lists.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"

namespace {

CObject* ArgObject(const BuiltinArgs& args)
{
    return Object_Get(VVGetInt32(args, 0));
}

void F_ObjectExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, Object_Exists(VVGetInt32(BuiltinArgs(argc, argv), 0)) ? 1.0 : 0.0);
}

void F_ObjectGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetString(&result, Object_GetName(VVGetInt32(BuiltinArgs(argc, argv), 0)));
}

// The sprite, mask, parent and depth; -1 for a missing object.
template <int32_t CObject::*Field>
void F_ObjectGetNumber(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const CObject* definition = ArgObject(BuiltinArgs(argc, argv));
    RValue_SetReal(&result, definition != nullptr ? definition->*Field : -1);
}

template <uint32_t Bit>
void F_ObjectGetFlag(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const CObject* definition = ArgObject(BuiltinArgs(argc, argv));
    RValue_SetReal(&result, definition != nullptr && (definition->flags & Bit) != 0 ? 1.0 : 0.0);
}

void F_ObjectGetPhysics(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const CObject* definition = ArgObject(BuiltinArgs(argc, argv));
    RValue_SetReal(&result, definition != nullptr && definition->physics_enabled != 0 ? 1.0 : 0.0);
}

// object_is_ancestor(ind, parent): parent, grandparent and so on; never itself.
void F_ObjectIsAncestor(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CObject* definition = ArgObject(args);
    RValue_SetReal(&result, Object_IsAncestor(definition, VVGetInt32(args, 1)) ? 1.0 : 0.0);
}

template <int32_t CObject::*Field>
void F_ObjectSetNumber(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CObject* definition = ArgObject(args)) definition->*Field = VVGetInt32(args, 1);
}

template <uint32_t Bit>
void F_ObjectSetFlag(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CObject* definition = ArgObject(args);
    if (definition == nullptr) return;
    if (VVGetBool(args, 1)) definition->flags |= Bit;
    else definition->flags &= ~Bit;
}

// object_set_parent(ind, parent): a negative parent clears it; a missing one
// or one that would close a cycle is reported and changes nothing.
void F_ObjectSetParent(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    const int32_t parent = VVGetInt32(args, 1);
    CObject* definition = Object_Get(index);
    if (definition == nullptr || index == parent) return;
    if (parent < 0) {
        definition->parent_index = -1;
        definition->parent = nullptr;
    } else if (!Object_Exists(parent)) {
        Error_ReportRuntime("Setting a non-existing parent.", false);
        return;
    } else if (Object_IsDescendantOf(parent, index)) {
        Error_ReportRuntime("Creating a cycle in the parent relation.", false);
        return;
    } else {
        definition->parent_index = parent;
        definition->parent = Object_Get(parent);
    }
    Object_RebuildEventLists();
}

void F_ObjectAdd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Object_Add());
}

void F_ObjectDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t index = VVGetInt32(BuiltinArgs(argc, argv), 0);
    if (!Object_Exists(index)) {
        Error_ReportRuntime("Trying to delete non-existing object.", false);
        RValue_SetReal(&result, 0.0);
        return;
    }
    // An instance of no object is a state nothing else in the runtime is
    // made for (its events, its saves, a new run that has the object again):
    // the game destroys the instances first.
    if (!Object_Delete(index)) {
        Error_ReportRuntime("Trying to delete an object that still has instances.", false);
        RValue_SetReal(&result, 0.0);
        return;
    }
    RValue_SetReal(&result, 1.0);
}

// object_event_clear(ind, evtype, evnumb): the handler keeps its code (there
// is nothing to clear), but the event lists are built anew.
void F_ObjectEventClear(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CObject* definition = ArgObject(args);
    const int32_t type = VVGetInt32(args, 1);
    const int32_t subtype = VVGetInt32(args, 2);
    if (definition == nullptr) return;
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0) {
        Error_ReportRuntime("Invalid event argument", true);
        return;
    }
    if (CEvent* handler = CObject_GetEvent(definition, type, subtype)) {
        handler->Clear();
        Object_RebuildEventLists();
    }
}

void F_ObjectEventAdd(RValue&, CInstance*, CInstance*, int, RValue*)
{
    g_pDebugConsole->Output("object_event_add :: deprecated function\n");
}

} // namespace

void Function_Object_Register()
{
    Function_Bind("object_exists", F_ObjectExists);
    Function_Bind("object_name", F_ObjectGetName);
    Function_Bind("object_get_name", F_ObjectGetName);
    Function_Bind("object_get_sprite", F_ObjectGetNumber<&CObject::sprite_index>);
    Function_Bind("object_get_mask", F_ObjectGetNumber<&CObject::mask_index>);
    Function_Bind("object_get_parent", F_ObjectGetNumber<&CObject::parent_index>);
    Function_Bind("object_get_depth", F_ObjectGetNumber<&CObject::depth>);
    Function_Bind("object_get_solid", F_ObjectGetFlag<OBJECT_SOLID>);
    Function_Bind("object_get_visible", F_ObjectGetFlag<OBJECT_VISIBLE>);
    Function_Bind("object_get_persistent", F_ObjectGetFlag<OBJECT_PERSISTENT>);
    Function_Bind("object_get_physics", F_ObjectGetPhysics);
    Function_Bind("object_is_ancestor", F_ObjectIsAncestor);
    Function_Bind("object_set_sprite", F_ObjectSetNumber<&CObject::sprite_index>);
    Function_Bind("object_set_mask", F_ObjectSetNumber<&CObject::mask_index>);
    Function_Bind("object_set_depth", F_ObjectSetNumber<&CObject::depth>);
    Function_Bind("object_set_solid", F_ObjectSetFlag<OBJECT_SOLID>);
    Function_Bind("object_set_visible", F_ObjectSetFlag<OBJECT_VISIBLE>);
    Function_Bind("object_set_persistent", F_ObjectSetFlag<OBJECT_PERSISTENT>);
    Function_Bind("object_set_collisions", F_ObjectSetFlag<OBJECT_COLLISIONS_ON>);
    Function_Bind("object_set_parent", F_ObjectSetParent);
    Function_Bind("object_add", F_ObjectAdd);
    Function_Bind("object_delete", F_ObjectDelete);
    Function_Bind("object_event_clear", F_ObjectEventClear);
    Function_Bind("object_event_add", F_ObjectEventAdd);
}
