// The layer builtins: the target room and the forced draw depth, finding,
// creating, destroying and moving layers, the instances on a layer, and the
// layer properties. Every one acts on Layer_GetTargetRoom().
#include <cstring>
#include <vector>

#include "code/Code_Error.h"
#include "foundation/RefArray.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Layer_Builtin.h"
#include "world/Layer_Script.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

namespace {

// Gives the builtins below one signature, so that they fit the TRoutine table at the end. The two
// instance parameters are unnamed: a layer builtin works on the target room and cannot reach the
// instance that called it. The answer goes out through result.
#define LAYER_BUILTIN(Name) void Name(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)

// Replaces whatever result holds with an array of the ids. The release comes first because the
// builtins may already have put a fallback there. An empty vector is passed on as count 0, and its
// data() may then be null.
void SetIds(RValue& result, const std::vector<double>& ids)
{
    RValue_Release(&result);
    Array_CreateFromReals(result, int32_t(ids.size()), ids.data());
}

// The number is stored as given; turning it into a room is left to Layer_GetTargetRoom at each
// later call. With a wrong argument count the earlier target stays.
LAYER_BUILTIN(F_LayerSetTargetRoom)
{
    (void)result;
    if (LayerBuiltin_Count(argc, 1, "layer_set_target_room")) g_LayerTargetRoom = VVGetInt32(BuiltinArgs(argc, argv), 0);
}

// Answers the stored number, not the room it leads to. So -1 comes back both after a reset and for
// a wrong argument count.
LAYER_BUILTIN(F_LayerGetTargetRoom)
{
    (void)argv;
    RValue_SetReal(&result, -1);
    if (LayerBuiltin_Count(argc, 0, "layer_get_target_room")) RValue_SetReal(&result, g_LayerTargetRoom);
}

LAYER_BUILTIN(F_LayerResetTargetRoom)
{
    (void)result;
    (void)argv;
    if (LayerBuiltin_Count(argc, 0, "layer_reset_target_room")) g_LayerTargetRoom = -1;
}

// Sets the switch and the depth together. The depth is stored even when the switch is turned off,
// so layer_get_forced_depth then still answers the new number.
LAYER_BUILTIN(F_LayerForceDrawDepth)
{
    (void)result;
    if (!LayerBuiltin_Count(argc, 2, "layer_force_draw_depth", "layer_force_draw_depth() - takes two parameters"))
        return;
    const BuiltinArgs args(argc, argv);
    g_LayerForceDepth = VVGetBool(args, 0);
    g_LayerForcedDepth = VVGetInt32(args, 1);
}

// Has three answers: 1 when forced, 0 when not, and -1 when called with arguments.
LAYER_BUILTIN(F_LayerIsDrawDepthForced)
{
    (void)argv;
    RValue_SetReal(&result, -1);
    if (LayerBuiltin_Count(argc, 0, "layer_is_draw_depth_forced")) RValue_SetReal(&result, g_LayerForceDepth ? 1 : 0);
}

LAYER_BUILTIN(F_LayerGetForcedDepth)
{
    (void)argv;
    RValue_SetReal(&result, -1);
    if (LayerBuiltin_Count(argc, 0, "layer_get_forced_depth")) RValue_SetReal(&result, g_LayerForcedDepth);
}

// Looks the argument up as a name alone, unlike the builtins that go through LayerBuiltin_Layer.
// An unknown name leaves the -1 without a report.
LAYER_BUILTIN(F_LayerGetId)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, "layer_get_id")) return;
    CLayer* layer = Room_FindLayerByName(Layer_GetTargetRoom(), VVGetString(BuiltinArgs(argc, argv), 0));
    if (layer != nullptr) RValue_SetReal(&result, layer->id);
}

// Answers with an array in every case, even for a wrong argument count or a missing room. With
// plain layers 3 and 7 and a dynamic layer 9 all at depth 100, asking for 100 gives [3, 7]; asking
// for a depth with no plain layer gives [-1].
LAYER_BUILTIN(F_LayerGetIdAtDepth)
{
    std::vector<double> ids;
    CRoom* room = Layer_GetTargetRoom();
    if (LayerBuiltin_Count(argc, 1, "layer_get_id_at_depth", "layer_get_id_at_depth() - takes a single argument") &&
        room != nullptr) {
        const int32_t depth = VVGetInt32(BuiltinArgs(argc, argv), 0);
        for (CLayer* l = room->m_Layers.first; l != nullptr; l = l->next)
            if (l->depth == depth && !l->dynamic) ids.push_back(l->id);
    }
    // The placeholder keeps the array from being empty, so a script can read its first entry
    // without testing the length.
    if (ids.empty()) ids.push_back(-1);
    SetIds(result, ids);
}

// Unlike layer_get_id_at_depth, failure here is the plain number -1, while a room with no layers
// other than dynamic ones gives an empty array.
LAYER_BUILTIN(F_LayerGetAll)
{
    (void)argv;
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 0, "layer_get_all", "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    std::vector<double> ids;
    for (CLayer* l = room->m_Layers.first; l != nullptr; l = l->next)
        if (!l->dynamic) ids.push_back(l->id);
    SetIds(result, ids);
}

// The fallback is 0 and not -1, so a failed call reads as "no such layer".
LAYER_BUILTIN(F_LayerExists)
{
    RValue_SetReal(&result, 0);
    if (!LayerBuiltin_Count(argc, 1, "layer_exists")) return;
    RValue_SetReal(&result, LayerBuiltin_Layer(Layer_GetTargetRoom(), BuiltinArgs(argc, argv), 0) != nullptr ? 1 : 0);
}

// The type of the answer tells the outcome: a string for a layer that was found, the number -1
// otherwise. A missing layer is not reported.
LAYER_BUILTIN(F_LayerGetName)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, "layer_get_name", "layer_get_name() - takes a layer name or ID")) return;
    if (CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), BuiltinArgs(argc, argv), 0))
        RValue_SetString(&result, layer->name.c_str());
}

// A layer may itself stand at depth -1, which looks the same as the fallback; for a missing layer
// the report makes the difference.
LAYER_BUILTIN(F_LayerGetDepth)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, "layer_get_depth")) return;
    CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), BuiltinArgs(argc, argv), 0);
    if (layer == nullptr) LayerBuiltin_Report("layer_get_depth() - layer not found in current room\n");
    else RValue_SetReal(&result, layer->depth);
}

LAYER_BUILTIN(F_LayerCreate)
{
    RValue_SetReal(&result, -1);
    // Only a lower bound is tested, because the name is optional, so LayerBuiltin_Count with its
    // fixed count does not fit. Arguments after the second are ignored.
    if (argc < 1) {
        Error_Show("layer_create() - must have at least 1 argument", false);
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    const BuiltinArgs args(argc, argv);
    // Argument 1 is read only when it was passed; a null name tells Room_CreateLayer that the
    // script gave none.
    const char* name = argc > 1 ? VVGetString(args, 1) : nullptr;
    if (CLayer* layer = Room_CreateLayer(room, VVGetInt32(args, 0), name)) RValue_SetReal(&result, layer->id);
}

// The result stays -1 after a successful destroy too, so a script cannot read success from it.
LAYER_BUILTIN(F_LayerDestroy)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, "layer_destroy")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerBuiltin_Layer(room, BuiltinArgs(argc, argv), 0);
    if (layer == nullptr) LayerBuiltin_Report("layer_destroy() - layer not found in current room\n");
    else Room_DestroyLayer(room, layer->id);
}

LAYER_BUILTIN(F_LayerDestroyInstances)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, "layer_destroy_instances", "layer_destroy_instances() - takes one argument"))
        return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerBuiltin_Layer(room, BuiltinArgs(argc, argv), 0);
    if (layer == nullptr) {
        LayerBuiltin_Report("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    // Removes the instance elements and steps over the other kinds, which stay on the layer.
    CLayerElement* e = layer->first;
    while (e != nullptr) {
        if (e->kind != kLayerInstance) {
            e = e->next;
            continue;
        }
        // The element is gone after the removal, so the walk goes on from its predecessor. With A,
        // B, C and B removed, prev is A and A's next is now C; when the head goes, prev is null
        // and the walk takes the layer's new first. This relies on the removal unlinking e: were
        // it still linked, the loop would meet it again without end.
        CLayerElement* prev = e->prev;
        Room_RemoveElement(room, layer, e, true);
        e = prev != nullptr ? prev->next : layer->first;
    }
}

LAYER_BUILTIN(F_LayerDepth)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 2, "layer_depth", "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    const BuiltinArgs args(argc, argv);
    CLayer* layer = LayerBuiltin_Layer(room, args, 0);
    if (layer == nullptr) {
        LayerBuiltin_Report("layer_depth() - can't find specified layer\n");
        return;
    }
    const int32_t depth = VVGetInt32(args, 1);
    // An unchanged depth ends here, so neither the layer nor its instances are touched and nothing
    // is put on the change list.
    if (depth == layer->depth) return;
    Room_SetLayerDepth(room, layer, depth);
    // Instances hold a depth of their own, which has to follow the layer's. Elements still waiting
    // for their instance have a null one and are passed over.
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        CInstance* instance = e->kind == kLayerInstance ? static_cast<CLayerInstanceElement*>(e)->instance : nullptr;
        if (instance == nullptr) continue;
        // The depth becomes a float here, which holds whole numbers exactly up to 16777216;
        // 16777217 would be rounded to that.
        instance->depth = float(depth);
        // The list may not exist, hence the test. Adding uniquely keeps an instance whose layer is
        // moved several times in the list once.
        if (DepthChangeList != nullptr) InstanceArray_AddUnique(DepthChangeList, instance);
    }
}

// Works in two ways. In the running room the live instance is moved at once; in any other room
// just its id is recorded in a new element. The result stays -1 on success as well.
LAYER_BUILTIN(F_LayerAddInstance)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 2, "layer_add_instance")) return;
    CRoom* room = Layer_GetTargetRoom();
    const BuiltinArgs args(argc, argv);
    CLayer* layer = LayerBuiltin_Layer(room, args, 0);
    if (layer == nullptr) {
        Error_Show("layer_add_instance() - could not find specified layer in current room", false);
        return;
    }
    const int32_t id = VVGetInt32(args, 1);
    if (room == Run_Room) {
        CInstance* instance = Instance_FindById(id);
        if (instance == nullptr) {
            Error_Show("layer_add_instance() - could not find specified instance", false);
            return;
        }
        // Taken off its old layer first, so that the instance does not end up with elements on two
        // layers.
        Layer_RemoveInstance(room, instance);
        Layer_AddInstanceToLayer(room, layer, instance);
        return;
    }
    // Another room: an element that waits for the instance until that room starts.
    Layer_RemoveInstanceIdElement(room, Room_FindLayerById(room, Room_GetInstanceLayerId(room, id)), id);
    // The id is obtained before an element is taken from the pool, so the early return has no
    // element to give back.
    const int32_t elementId = Layer_NextElementId();
    if (elementId < 0) return;  // every element id is held
    auto* element = static_cast<CLayerInstanceElement*>(LayerPool_TakeElement(kLayerInstance));
    // Two different numbers: instanceId names the instance to be placed, id names the layer
    // element itself, which is what the element builtins look up.
    element->instanceId = id;
    element->id = elementId;
    Layer_LinkElement(room, layer, element, false);
}

// Answers 1 for a match and -1 for everything else, including a plain "no"; 0 is not among its
// answers.
LAYER_BUILTIN(F_LayerHasInstance)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 2, "layer_has_instance")) return;
    const BuiltinArgs args(argc, argv);
    CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        LayerBuiltin_Report("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t which = VVGetInt32(args, 1);
    // The size of the number decides its meaning: 100003 is looked up as an instance id, while 12,
    // and 99999 itself, are taken as an object index and searched for on the layer.
    if (which > 99999) {
        CInstance* instance = Instance_FindById(which);
        if (instance == nullptr) LayerBuiltin_Report("layer_has_instance() - could not find specified instance\n");
        else if (instance->on_layer && instance->layer == layer->id) RValue_SetReal(&result, 1);
        return;
    }
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        CInstance* instance = e->kind == kLayerInstance ? static_cast<CLayerInstanceElement*>(e)->instance : nullptr;
        // An instance matches by its own object or by an ancestor: if object 9 has parent 4, an
        // instance of 9 is found when asking for 9 and for 4.
        if (instance != nullptr && (instance->object_index == which || Object_IsAncestor(instance->object, which))) {
            RValue_SetReal(&result, 1);
            return;
        }
    }
}

// Lists the elements of all kinds in layer order. An empty layer gives an empty array, which sets
// it apart from the -1 of a failure.
LAYER_BUILTIN(F_LayerGetAllElements)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, "layer_get_all_elements", "layer_get_all_elements() - takes one argument")) return;
    CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), BuiltinArgs(argc, argv), 0);
    if (layer == nullptr) {
        LayerBuiltin_Report("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    std::vector<double> ids;
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) ids.push_back(e->id);
    SetIds(result, ids);
}

// The element an argument names, whatever its kind, with the builtin's reports.
CLayerElement* AnyElement(const char* name, const BuiltinArgs& args, CLayer** layer)
{
    CRoom* room = Layer_GetTargetRoom();
    std::string prefix = std::string(name) + "() - ";
    if (room == nullptr) {
        LayerBuiltin_Report((prefix + "room is invalid\n").c_str());
        return nullptr;
    }
    // The layer pointer is an out parameter for the layer holding the element; callers with no use
    // for it pass null.
    CLayerElement* element = Room_FindElementById(room, VVGetInt32(args, 0), layer);
    if (element == nullptr) LayerBuiltin_Report((prefix + "can't find specified element\n").c_str());
    return element;
}

LAYER_BUILTIN(F_LayerGetElementLayer)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, "layer_get_element_layer", "layer_get_element_layer() - takes a single parameter"))
        return;
    // Starts as null so that an element found without a layer can be told from one on a layer, and
    // gets a report of its own.
    CLayer* layer = nullptr;
    if (AnyElement("layer_get_element_layer", BuiltinArgs(argc, argv), &layer) == nullptr) return;
    if (layer == nullptr) LayerBuiltin_Report("layer_get_element_layer() - element is not on a valid layer\n");
    else RValue_SetReal(&result, layer->id);
}

LAYER_BUILTIN(F_LayerGetElementType)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, "layer_get_element_type", "layer_get_element_type() - takes a single parameter"))
        return;
    // The kind goes to the script as its bare number, so renumbering the kind constants would
    // change what scripts see.
    if (CLayerElement* e = AnyElement("layer_get_element_type", BuiltinArgs(argc, argv), nullptr))
        RValue_SetReal(&result, e->kind);
}

LAYER_BUILTIN(F_LayerElementMove)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 2, "layer_element_move", "layer_element_move() - takes two parameters")) return;
    const BuiltinArgs args(argc, argv);
    CLayerElement* element = AnyElement("layer_element_move", args, nullptr);
    if (element == nullptr) return;
    // Needs no null test: AnyElement has already returned null if there is no target room.
    CRoom* room = Layer_GetTargetRoom();
    // The target is looked up by id alone; a layer name is not accepted here.
    CLayer* target = Room_FindLayerById(room, VVGetInt32(args, 1));
    if (target == nullptr) LayerBuiltin_Report("layer_element_move() - can't find target layer\n");
    else Layer_MoveElement(room, element, target);
}

// Reads the id stored in the element and not the instance, so it also answers for an element in
// another room that still waits for its instance. The fallback is -4 here, not -1.
LAYER_BUILTIN(F_LayerInstanceGetInstance)
{
    RValue_SetReal(&result, -4);
    if (!LayerBuiltin_Count(argc, 1, "layer_instance_get_instance")) return;
    CLayerElement* e = LayerBuiltin_Element(Layer_GetTargetRoom(), BuiltinArgs(argc, argv), 0, kLayerInstance);
    if (e != nullptr) RValue_SetReal(&result, static_cast<CLayerInstanceElement*>(e)->instanceId);
}

// Deactivated instances sit at the tail of a layer: deactivating walks from
// the head until it meets one, activating from the tail until it meets a
// live one.
template <bool kActivate>
LAYER_BUILTIN(F_InstanceActivateLayer)
{
    RValue_SetReal(&result, 0);
    const char* name = kActivate ? "instance_activate_layer" : "instance_deactivate_layer";
    if (!LayerBuiltin_Count(argc, 1, name)) return;
    CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), BuiltinArgs(argc, argv), 0);
    if (layer == nullptr) return;
    CLayerElement* e = kActivate ? layer->last : layer->first;
    while (e != nullptr) {
        // The neighbour is read before the state changes, so the walk does not depend on where the
        // element stands in the list afterwards.
        CLayerElement* following = kActivate ? e->prev : e->next;
        CInstance* instance = e->kind == kLayerInstance ? static_cast<CLayerInstanceElement*>(e)->instance : nullptr;
        if (instance != nullptr) {
            // Stops at the first instance already in the wanted state. With A and B live and C
            // deactivated, deactivating handles A and B and stops at C; activating starts at C,
            // handles it and stops at B. Elements without an instance do not end the walk.
            if ((instance->deactivated != 0) != kActivate) break;
            Instance_SetDeactivated(instance, !kActivate);
            // A plain add, since the test above lets through just the instances whose state really
            // changes.
            if (ActivationChangeList != nullptr) InstanceArray_Add(ActivationChangeList, instance);
        }
        e = following;
    }
}

// The layer properties: a setter (layer, value) and a getter (layer).
template <class T> using LayerField = T CLayer::*;

// The field is a template argument, so each property gets a function of the one plain signature
// F_LayerSet accepts. Argument 0 is the layer, which F_LayerSet has resolved by now; argument 1 is
// the value.
template <LayerField<float> Field>
void SetFloat(CLayer* layer, const BuiltinArgs& args)
{
    layer->*Field = VVGetFloat(args, 1);
}
template <LayerField<int32_t> Field>
void SetInt(CLayer* layer, const BuiltinArgs& args)
{
    layer->*Field = VVGetInt32(args, 1);
}
// Giving a layer a script makes the instance that layer scripts run as.
template <int32_t CLayer::*Field>
void SetScript(CLayer* layer, const BuiltinArgs& args)
{
    // The field is written first, because the next line reads the converted script number back
    // from it.
    SetInt<Field>(layer, args);
    Layer_NoteScript(layer->*Field);
}
void SetVisible(CLayer* layer, const BuiltinArgs& args)
{
    layer->visible = VVGetBool(args, 1);
}

// The shared body of the setters. Set runs only with a layer that was found and two arguments
// present. A null report means a missing layer is passed over silently, and the result is -1 in
// all cases.
template <void (*Set)(CLayer*, const BuiltinArgs&)>
void F_LayerSet(RValue& result, const char* name, const char* report, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 2, name)) return;
    const BuiltinArgs args(argc, argv);
    CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        if (report != nullptr) LayerBuiltin_Report(report);
        return;
    }
    Set(layer, args);
}

// The shared body of the getters; T follows from the field pointer. The fallback answers both a
// wrong argument count and a missing layer, so for layer_get_x a 0 may mean either no layer or no
// offset.
template <class T>
void F_LayerGet(RValue& result, const char* name, const char* report, double fallback, T CLayer::*field, int argc,
                RValue* argv)
{
    RValue_SetReal(&result, fallback);
    if (!LayerBuiltin_Count(argc, 1, name)) return;
    CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), BuiltinArgs(argc, argv), 0);
    if (layer == nullptr) {
        if (report != nullptr) LayerBuiltin_Report(report);
        return;
    }
    RValue_SetReal(&result, double(layer->*field));
}

// Makes a setter and getter pair. The script name is also the function's name: layer_x yields
// F_layer_x and the text "layer_x". The pair still has to be entered in the table below by hand. A
// Setter holding a comma outside parentheses would be split into two macro arguments.
#define LAYER_PROPERTY(SetName, GetName, Setter, Field, Fallback, SetReport, GetReport)                    \
    LAYER_BUILTIN(F_##SetName) { F_LayerSet<Setter>(result, #SetName, SetReport, argc, argv); }            \
    LAYER_BUILTIN(F_##GetName) { F_LayerGet(result, #GetName, GetReport, Fallback, &CLayer::Field, argc, argv); }

// Each row names its field twice, within the setter and for the getter; the two must agree, or the
// getter would read something other than what was set.
LAYER_PROPERTY(layer_x, layer_get_x, SetFloat<&CLayer::xoffset>, xoffset, 0, nullptr, nullptr)
LAYER_PROPERTY(layer_y, layer_get_y, SetFloat<&CLayer::yoffset>, yoffset, 0, nullptr, nullptr)
LAYER_PROPERTY(layer_hspeed, layer_get_hspeed, SetFloat<&CLayer::hspeed>, hspeed, 0, nullptr, nullptr)
LAYER_PROPERTY(layer_vspeed, layer_get_vspeed, SetFloat<&CLayer::vspeed>, vspeed, 0, nullptr, nullptr)
LAYER_PROPERTY(layer_set_visible, layer_get_visible, SetVisible, visible, 0,
               "layer_set_visible() - could not find specified layer in current room\n",
               "layer_get_visible() - could not find specified layer in current room\n")
LAYER_PROPERTY(layer_script_begin, layer_get_script_begin, SetScript<&CLayer::beginScript>, beginScript, -1, nullptr,
               nullptr)
LAYER_PROPERTY(layer_script_end, layer_get_script_end, SetScript<&CLayer::endScript>, endScript, -1, nullptr, nullptr)
LAYER_PROPERTY(layer_shader, layer_get_shader, SetInt<&CLayer::shader>, shader, -1, nullptr, nullptr)

#undef LAYER_PROPERTY

} // namespace

// Binds the script names to the routines. These have internal linkage, so the table is how the
// rest of the program reaches them, and a new builtin needs an entry here.
void Function_Layer_Register()
{
    const std::pair<const char*, TRoutine> routines[] = {
        {"layer_set_target_room", F_LayerSetTargetRoom},
        {"layer_get_target_room", F_LayerGetTargetRoom},
        {"layer_reset_target_room", F_LayerResetTargetRoom},
        {"layer_force_draw_depth", F_LayerForceDrawDepth},
        {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced},
        {"layer_get_forced_depth", F_LayerGetForcedDepth},
        {"layer_get_id", F_LayerGetId},
        {"layer_get_id_at_depth", F_LayerGetIdAtDepth},
        {"layer_get_all", F_LayerGetAll},
        {"layer_exists", F_LayerExists},
        {"layer_get_name", F_LayerGetName},
        {"layer_get_depth", F_LayerGetDepth},
        {"layer_create", F_LayerCreate},
        {"layer_destroy", F_LayerDestroy},
        {"layer_destroy_instances", F_LayerDestroyInstances},
        {"layer_depth", F_LayerDepth},
        {"layer_add_instance", F_LayerAddInstance},
        {"layer_has_instance", F_LayerHasInstance},
        {"layer_get_all_elements", F_LayerGetAllElements},
        {"layer_get_element_layer", F_LayerGetElementLayer},
        {"layer_get_element_type", F_LayerGetElementType},
        {"layer_element_move", F_LayerElementMove},
        {"layer_instance_get_instance", F_LayerInstanceGetInstance},
        {"instance_activate_layer", F_InstanceActivateLayer<true>},
        {"instance_deactivate_layer", F_InstanceActivateLayer<false>},
        {"layer_x", F_layer_x},
        {"layer_get_x", F_layer_get_x},
        {"layer_y", F_layer_y},
        {"layer_get_y", F_layer_get_y},
        {"layer_hspeed", F_layer_hspeed},
        {"layer_get_hspeed", F_layer_get_hspeed},
        {"layer_vspeed", F_layer_vspeed},
        {"layer_get_vspeed", F_layer_get_vspeed},
        {"layer_set_visible", F_layer_set_visible},
        {"layer_get_visible", F_layer_get_visible},
        {"layer_script_begin", F_layer_script_begin},
        {"layer_get_script_begin", F_layer_get_script_begin},
        {"layer_script_end", F_layer_script_end},
        {"layer_get_script_end", F_layer_get_script_end},
        {"layer_shader", F_layer_shader},
        {"layer_get_shader", F_layer_get_shader},
    };
    for (const auto& [name, routine] : routines) Function_Bind(name, routine);
}
