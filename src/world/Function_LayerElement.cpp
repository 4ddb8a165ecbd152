// The builtins of background, sprite and tile elements: finding, creating and
// destroying them, and a setter and a getter for each of their fields.
#include <string>
#include <vector>

#include "foundation/RefArray.h"
#include "world/Layer_Builtin.h"
#include "world/Room_Main.h"

namespace {

// Gives a builtin the parameter list that the registration table at the end binds by. The two
// instances stay unnamed because these builtins work on the room from Layer_GetTargetRoom and on
// the layer or element that argument 0 names. It expands to a bare function head, so a template
// line can stand before it and the body after it.
#define LAYER_BUILTIN(Name) void Name(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)

// Exchanges the lowest byte with the third one and leaves the other two in place: 0x80112233
// becomes 0x80332211. Applying it twice gives the first value back, which is why the tile setter
// and getter can share it.
uint32_t SwapRedBlue(uint32_t colour)
{
    return (colour & 0xFF00FF00u) | ((colour & 0xFF) << 16) | ((colour >> 16) & 0xFF);
}

// How a setter reads its value and how a getter gives the field back.
enum class Conv { Flag, Int, Num, Blend, TileBlend, Shown };

// Reads the new value from argument 1, as argument 0 is the element id, and converts it to the
// field's own type T. One template serves bool, integer and float fields, so the Conv value
// decides how the script value is read.
template <class T> void Store(T& field, const BuiltinArgs& args, Conv conv)
{
    switch (conv) {
    case Conv::Flag: field = T(VVGetBool(args, 1)); break;
    case Conv::Int: field = T(VVGetInt32(args, 1)); break;
    case Conv::Num: field = T(VVGetFloat(args, 1)); break;
    // The step through uint32_t keeps the 32 bits as they are: -1 becomes 4294967295 before it is
    // converted to T.
    case Conv::Blend: field = T(uint32_t(VVGetInt32(args, 1))); break;
    // Tile colours are stored with red and blue exchanged; Give swaps them back, so a script reads
    // the colour it wrote.
    case Conv::TileBlend: field = T(SwapRedBlue(VVGetUint32(args, 1))); break;
    // Any value other than zero counts as shown, so 0.25 and -1 both store true.
    case Conv::Shown: field = T(VVGetReal(args, 1) != 0.0); break;
    }
}

// The inverse of Store. Only TileBlend needs work on the way out; the other kinds are widened to
// double as they stand, so a bool field comes out as 0 or 1.
template <class T> double Give(const T& field, Conv conv)
{
    if (conv == Conv::TileBlend) return double(SwapRedBlue(uint32_t(field)));
    return double(field);
}

// Background fields live in a separate record that the element points to, not in the element
// itself. The result may be null, so SetField and GetField test it again after testing the
// element.
CLayerBackgroundData* BackgroundData(CLayerElement* e)
{
    return static_cast<CLayerBackgroundElement*>(e)->data;
}
// The cast itself checks nothing: it is valid only because the callers look the element up with
// the sprite kind first. It is a function so that it fits the same access parameter as
// BackgroundData.
CLayerSpriteElement* Sprite(CLayerElement* e)
{
    return static_cast<CLayerSpriteElement*>(e);
}
// The same unchecked cast for tiles, so it must be paired with kLayerTile, as TILE_FIELD does.
CLayerTileElement* Tile(CLayerElement* e)
{
    return static_cast<CLayerTileElement*>(e);
}

// The count message of the layer_tile_ field builtins puts the name in quotes.
std::string QuotedCount(const char* name, int32_t kind)
{
    // The empty string stands for no special message; the callers turn it into a null pointer for
    // LayerBuiltin_Count.
    if (kind != kLayerTile) return {};
    // For layer_tile_x this gives "layer_tile_x"() - wrong number of arguments, quotes included.
    return std::string("\"") + name + "\"() - wrong number of arguments";
}

template <class Record, class T>
void SetField(RValue& result, int argc, RValue* argv, const char* name, int32_t kind, Record* (*access)(CLayerElement*),
              T Record::*field, Conv conv)
{
    // A setter has no other result: -1 stays both when the value is stored and when nothing is
    // found.
    RValue_SetReal(&result, -1);
    // Kept in a local because the pointer from c_str is valid only while this string lives, which
    // must cover the count check.
    const std::string message = QuotedCount(name, kind);
    if (!LayerBuiltin_Count(argc, 2, name, message.empty() ? nullptr : message.c_str())) return;
    const BuiltinArgs args(argc, argv);
    CLayerElement* e = LayerBuiltin_Element(Layer_GetTargetRoom(), args, 0, kind);
    // The accessor dereferences or casts its argument, so it runs only on an element that was
    // found.
    Record* record = e != nullptr ? access(e) : nullptr;
    if (record != nullptr) Store(record->*field, args, conv);
}

template <class Record, class T>
void GetField(RValue& result, int argc, RValue* argv, const char* name, int32_t kind, Record* (*access)(CLayerElement*),
              T Record::*field, Conv conv, double fallback)
{
    // The result for a wrong argument count. It differs from the fallback:
    // layer_background_get_xscale gives -1 for a bad count but 1 when the element is missing.
    RValue_SetReal(&result, -1);
    const std::string message = QuotedCount(name, kind);
    if (!LayerBuiltin_Count(argc, 1, name, message.empty() ? nullptr : message.c_str())) return;
    // Set before the lookup, so both a missing element and a missing record leave the fallback as
    // the result.
    RValue_SetReal(&result, fallback);
    CLayerElement* e = LayerBuiltin_Element(Layer_GetTargetRoom(), BuiltinArgs(argc, argv), 0, kind);
    Record* record = e != nullptr ? access(e) : nullptr;
    if (record != nullptr) RValue_SetReal(&result, Give(record->*field, conv));
}

// Builds one setter and one getter for a field. The names are pasted after F_ to form the
// functions and also turned into strings for the count message, so the script name is written
// once. Kind, Access and Record must belong together, since the access functions cast without a
// check. C serves both directions, while Fallback reaches the getter alone.
#define ELEMENT_FIELD(Kind, Access, Record, Field, SetName, GetName, C, Fallback)                                  \
    LAYER_BUILTIN(F_##SetName) { SetField(result, argc, argv, #SetName, Kind, Access, &Record::Field, Conv::C); } \
    LAYER_BUILTIN(F_##GetName)                                                                                      \
    {                                                                                                               \
        GetField(result, argc, argv, #GetName, Kind, Access, &Record::Field, Conv::C, Fallback);                    \
    }

// Fixes the kind, accessor and record for backgrounds, leaving the field, the two names, the
// conversion and the getter's fallback to each line below.
#define BACKGROUND_FIELD(Field, SetName, GetName, C, Fallback) \
    ELEMENT_FIELD(kLayerBackground, BackgroundData, CLayerBackgroundData, Field, SetName, GetName, C, Fallback)
// The last value is what the getter gives for a missing element, not what a new background starts
// with. So a missing background reads as visible with scale 1, but with alpha 0 and sprite -1.
BACKGROUND_FIELD(visible, layer_background_visible, layer_background_get_visible, Flag, 1)
BACKGROUND_FIELD(spriteIndex, layer_background_sprite, layer_background_get_sprite, Int, -1)
BACKGROUND_FIELD(htiled, layer_background_htiled, layer_background_get_htiled, Flag, 0)
BACKGROUND_FIELD(vtiled, layer_background_vtiled, layer_background_get_vtiled, Flag, 0)
BACKGROUND_FIELD(stretch, layer_background_stretch, layer_background_get_stretch, Flag, 0)
BACKGROUND_FIELD(xscale, layer_background_xscale, layer_background_get_xscale, Num, 1)
BACKGROUND_FIELD(yscale, layer_background_yscale, layer_background_get_yscale, Num, 1)
BACKGROUND_FIELD(blend, layer_background_blend, layer_background_get_blend, Blend, 0)
BACKGROUND_FIELD(alpha, layer_background_alpha, layer_background_get_alpha, Num, 0)
BACKGROUND_FIELD(imageIndex, layer_background_index, layer_background_get_index, Num, -1)
BACKGROUND_FIELD(imageSpeed, layer_background_speed, layer_background_get_speed, Num, 0)

#define SPRITE_FIELD(Field, SetName, GetName, C, Fallback) \
    ELEMENT_FIELD(kLayerSprite, Sprite, CLayerSpriteElement, Field, SetName, GetName, C, Fallback)
SPRITE_FIELD(spriteIndex, layer_sprite_change, layer_sprite_get_sprite, Int, -1)
SPRITE_FIELD(imageIndex, layer_sprite_index, layer_sprite_get_index, Num, -1)
SPRITE_FIELD(imageSpeed, layer_sprite_speed, layer_sprite_get_speed, Num, 0)
SPRITE_FIELD(xscale, layer_sprite_xscale, layer_sprite_get_xscale, Num, 1)
SPRITE_FIELD(yscale, layer_sprite_yscale, layer_sprite_get_yscale, Num, 1)
SPRITE_FIELD(angle, layer_sprite_angle, layer_sprite_get_angle, Num, 0)
SPRITE_FIELD(blend, layer_sprite_blend, layer_sprite_get_blend, Blend, 0)
SPRITE_FIELD(alpha, layer_sprite_alpha, layer_sprite_get_alpha, Num, 0)
SPRITE_FIELD(x, layer_sprite_x, layer_sprite_get_x, Num, 0)
SPRITE_FIELD(y, layer_sprite_y, layer_sprite_get_y, Num, 0)

#define TILE_FIELD(Field, SetName, GetName, C, Fallback) \
    ELEMENT_FIELD(kLayerTile, Tile, CLayerTileElement, Field, SetName, GetName, C, Fallback)
TILE_FIELD(index, layer_tile_change, layer_tile_get_sprite, Int, -1)
TILE_FIELD(xscale, layer_tile_xscale, layer_tile_get_xscale, Num, 1)
TILE_FIELD(yscale, layer_tile_yscale, layer_tile_get_yscale, Num, 1)
TILE_FIELD(blend, layer_tile_blend, layer_tile_get_blend, TileBlend, 0)
TILE_FIELD(alpha, layer_tile_alpha, layer_tile_get_alpha, Num, 0)
TILE_FIELD(x, layer_tile_x, layer_tile_get_x, Num, 0)
TILE_FIELD(y, layer_tile_y, layer_tile_get_y, Num, 0)
TILE_FIELD(visible, layer_tile_visible, layer_tile_get_visible, Shown, 0)

// The id of the layer's element named like the layer (background), or named
// by the second argument (sprite), when it is of the kind.
template <int32_t kKind, bool kNamedByArgument>
LAYER_BUILTIN(F_ElementGetId)
{
    RValue_SetReal(&result, -1);
    const char* name = kKind == kLayerBackground ? "layer_background_get_id" : "layer_sprite_get_id";
    // The background form takes only the layer; the sprite form takes the layer and the element's
    // name.
    if (!LayerBuiltin_Count(argc, kNamedByArgument ? 2 : 1, name)) return;
    const BuiltinArgs args(argc, argv);
    CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    // A background is looked up under its layer's own name, so one that bears another name is not
    // found this way.
    CLayerElement* e =
        Layer_FindElementByName(layer, kNamedByArgument ? VVGetString(args, 1) : layer->name.c_str());
    // The kind is tested after the name search: when the element found is of another kind, the
    // result stays -1 and no further search is made.
    if (e != nullptr && e->kind == kKind) RValue_SetReal(&result, e->id);
}

// Answers 1 only if the id is on the given layer and the element has the wanted kind. A sprite's
// id passed to layer_background_exists therefore gives 0, as does a wrong argument count.
template <int32_t kKind>
LAYER_BUILTIN(F_ElementExists)
{
    RValue_SetReal(&result, 0);
    const char* name = kKind == kLayerBackground ? "layer_background_exists" : "layer_sprite_exists";
    if (!LayerBuiltin_Count(argc, 2, name)) return;
    const BuiltinArgs args(argc, argv);
    CLayerElement* e = Layer_FindElementById(LayerBuiltin_Layer(Layer_GetTargetRoom(), args, 0), VVGetInt32(args, 1));
    if (e != nullptr && e->kind == kKind) RValue_SetReal(&result, 1);
}

// Adds the element to the layer the first argument names; its id, or the
// report and a handed-back element when there is no such layer.
void AddCreated(RValue& result, const BuiltinArgs& args, CLayerElement* element, const char* report)
{
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerBuiltin_Layer(room, args, 0);
    if (layer == nullptr) {
        LayerBuiltin_Report(report);
        // The element was taken before the layer was known, so it goes back to the pool here. The
        // result keeps the -1 that the creating builtin set.
        LayerPool_Give(element);
        return;
    }
    // The last argument tells whether the target room is the running one, as scripts may be
    // working on another room.
    const int32_t id = Layer_AddElement(room, layer, element, room == Run_Room);
    // A negative id means the element was not added and still belongs to this function, so it is
    // handed back. Otherwise it must not be touched again here. Either way the id becomes the
    // result.
    if (id < 0) LayerPool_Give(element);
    RValue_SetReal(&result, id);
}

LAYER_BUILTIN(F_LayerBackgroundCreate)
{
    RValue_SetReal(&result, -1);
    // The room is tested before anything is taken from the pool, so without a target room there is
    // nothing to hand back and the result is -1.
    if (!LayerBuiltin_Count(argc, 2, "layer_background_create") || Layer_GetTargetRoom() == nullptr) return;
    const BuiltinArgs args(argc, argv);
    auto* e = static_cast<CLayerBackgroundElement*>(LayerPool_TakeElement(kLayerBackground));
    // The record must exist before the next line writes to it, and before BackgroundData can give
    // the field builtins something to work on.
    e->data = new CLayerBackgroundData();
    e->data->spriteIndex = VVGetInt32(args, 1);
    AddCreated(result, args, e, "layer_background_create() - could not find specified layer in current room");
}

// The arguments are layer, x, y and sprite. The fields are filled in before AddCreated, so the
// element is complete when it joins the layer.
LAYER_BUILTIN(F_LayerSpriteCreate)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 4, "layer_sprite_create") || Layer_GetTargetRoom() == nullptr) return;
    const BuiltinArgs args(argc, argv);
    auto* e = static_cast<CLayerSpriteElement*>(LayerPool_TakeElement(kLayerSprite));
    e->x = VVGetFloat(args, 1);
    e->y = VVGetFloat(args, 2);
    e->spriteIndex = VVGetInt32(args, 3);
    AddCreated(result, args, e, "layer_sprite_create() - could not find specified layer in current room\n");
}

// The arguments are layer, x, y, index, left, top, width and height. The last four fill the same
// fields that layer_tile_region changes later.
LAYER_BUILTIN(F_LayerTileCreate)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 8, "layer_tile_create") || Layer_GetTargetRoom() == nullptr) return;
    const BuiltinArgs args(argc, argv);
    auto* e = static_cast<CLayerTileElement*>(LayerPool_TakeElement(kLayerTile));
    // A new tile starts out shown, so layer_tile_get_visible gives 1 right after creation.
    e->visible = true;
    e->x = VVGetFloat(args, 1);
    e->y = VVGetFloat(args, 2);
    e->index = VVGetInt32(args, 3);
    e->left = VVGetInt32(args, 4);
    e->top = VVGetInt32(args, 5);
    e->width = VVGetInt32(args, 6);
    e->height = VVGetInt32(args, 7);
    AddCreated(result, args, e, "layer_tile_create() - could not find specified layer in current room\n");
}

// Takes either an element id alone, looked up in the whole room, or a layer followed by an id.
LAYER_BUILTIN(F_LayerTileExists)
{
    RValue_SetReal(&result, 0);
    if (argc != 1 && argc != 2) {
        // Neither accepted count is present here, so this call serves only to report the message;
        // its return value is not needed.
        LayerBuiltin_Count(argc, 1, "layer_tile_exists", "layer_tile_exists() - takes one or two parameters");
        return;
    }
    const BuiltinArgs args(argc, argv);
    CRoom* room = Layer_GetTargetRoom();
    if (argc == 1) {
        RValue_SetReal(&result, Room_FindElementById(room, VVGetInt32(args, 0)) != nullptr ? 1 : 0);
        return;
    }
    CLayerElement* e = Layer_FindElementById(LayerBuiltin_Layer(room, args, 0), VVGetInt32(args, 1));
    // In the two-argument form an id that belongs to another kind of element gives 0.
    RValue_SetReal(&result, e != nullptr && e->kind == kLayerTile ? 1 : 0);
}

// Replaces all four region fields at once; argument 0 is the element id, then come left, top,
// width and height. The result is -1 even when the tile was changed.
LAYER_BUILTIN(F_LayerTileRegion)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 5, "layer_tile_region")) return;
    const BuiltinArgs args(argc, argv);
    auto* tile = static_cast<CLayerTileElement*>(LayerBuiltin_Element(Layer_GetTargetRoom(), args, 0, kLayerTile));
    if (tile == nullptr) return;
    tile->left = VVGetInt32(args, 1);
    tile->top = VVGetInt32(args, 2);
    tile->width = VVGetInt32(args, 3);
    tile->height = VVGetInt32(args, 4);
}

LAYER_BUILTIN(F_LayerTileGetRegion)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, "layer_tile_get_region")) return;
    auto* tile = static_cast<CLayerTileElement*>(
        LayerBuiltin_Element(Layer_GetTargetRoom(), BuiltinArgs(argc, argv), 0, kLayerTile));
    if (tile == nullptr) return;
    // The same order as the arguments of layer_tile_region, so the entries can be passed back to
    // it unchanged.
    const double region[4] = {double(tile->left), double(tile->top), double(tile->width), double(tile->height)};
    // Drops the -1 before the array takes its place. This waits until the tile is found, so a
    // failed lookup still returns -1.
    RValue_Release(&result);
    Array_CreateFromReals(result, 4, region);
}

} // namespace

// Whatever kind the id names goes; an emptied dynamic layer goes with it.
template <int kWhich>
void F_ElementDestroy(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Indexed by kWhich, so the order must match the template arguments: 0 background, 1 sprite, 2
    // tilemap, 3 tile. The name only affects the count message; the removal itself is the same for
    // all four.
    static const char* const kNames[] = {"layer_background_destroy", "layer_sprite_destroy",
                                         "layer_tilemap_destroy", "layer_tile_destroy"};
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, kNames[kWhich])) return;
    Layer_RemoveElement(Layer_GetTargetRoom(), VVGetInt32(BuiltinArgs(argc, argv), 0), true, false);
}

// A plain function outside the unnamed namespace, so other source files can link to it without
// seeing the template. The table below does not bind it.
void F_LayerTilemapDestroy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    F_ElementDestroy<2>(result, self, other, argc, argv);
}

// Makes the builtins reachable under their script names. The F_layer_ functions come from the
// field macros, so a new field needs both a macro line and its two entries here.
void Function_LayerElement_Register()
{
    // layer_background_sprite and layer_background_change share one setter, so a count message
    // from either names layer_background_sprite.
    const std::pair<const char*, TRoutine> routines[] = {
        {"layer_background_get_id", F_ElementGetId<kLayerBackground, false>},
        {"layer_background_exists", F_ElementExists<kLayerBackground>},
        {"layer_background_create", F_LayerBackgroundCreate},
        {"layer_background_destroy", F_ElementDestroy<0>},
        {"layer_background_visible", F_layer_background_visible},
        {"layer_background_get_visible", F_layer_background_get_visible},
        {"layer_background_sprite", F_layer_background_sprite},
        {"layer_background_change", F_layer_background_sprite},
        {"layer_background_get_sprite", F_layer_background_get_sprite},
        {"layer_background_htiled", F_layer_background_htiled},
        {"layer_background_get_htiled", F_layer_background_get_htiled},
        {"layer_background_vtiled", F_layer_background_vtiled},
        {"layer_background_get_vtiled", F_layer_background_get_vtiled},
        {"layer_background_stretch", F_layer_background_stretch},
        {"layer_background_get_stretch", F_layer_background_get_stretch},
        {"layer_background_xscale", F_layer_background_xscale},
        {"layer_background_get_xscale", F_layer_background_get_xscale},
        {"layer_background_yscale", F_layer_background_yscale},
        {"layer_background_get_yscale", F_layer_background_get_yscale},
        {"layer_background_blend", F_layer_background_blend},
        {"layer_background_get_blend", F_layer_background_get_blend},
        {"layer_background_alpha", F_layer_background_alpha},
        {"layer_background_get_alpha", F_layer_background_get_alpha},
        {"layer_background_index", F_layer_background_index},
        {"layer_background_get_index", F_layer_background_get_index},
        {"layer_background_speed", F_layer_background_speed},
        {"layer_background_get_speed", F_layer_background_get_speed},
        {"layer_sprite_get_id", F_ElementGetId<kLayerSprite, true>},
        {"layer_sprite_exists", F_ElementExists<kLayerSprite>},
        {"layer_sprite_create", F_LayerSpriteCreate},
        {"layer_sprite_destroy", F_ElementDestroy<1>},
        {"layer_sprite_change", F_layer_sprite_change},
        {"layer_sprite_get_sprite", F_layer_sprite_get_sprite},
        {"layer_sprite_index", F_layer_sprite_index},
        {"layer_sprite_get_index", F_layer_sprite_get_index},
        {"layer_sprite_speed", F_layer_sprite_speed},
        {"layer_sprite_get_speed", F_layer_sprite_get_speed},
        {"layer_sprite_xscale", F_layer_sprite_xscale},
        {"layer_sprite_get_xscale", F_layer_sprite_get_xscale},
        {"layer_sprite_yscale", F_layer_sprite_yscale},
        {"layer_sprite_get_yscale", F_layer_sprite_get_yscale},
        {"layer_sprite_angle", F_layer_sprite_angle},
        {"layer_sprite_get_angle", F_layer_sprite_get_angle},
        {"layer_sprite_blend", F_layer_sprite_blend},
        {"layer_sprite_get_blend", F_layer_sprite_get_blend},
        {"layer_sprite_alpha", F_layer_sprite_alpha},
        {"layer_sprite_get_alpha", F_layer_sprite_get_alpha},
        {"layer_sprite_x", F_layer_sprite_x},
        {"layer_sprite_get_x", F_layer_sprite_get_x},
        {"layer_sprite_y", F_layer_sprite_y},
        {"layer_sprite_get_y", F_layer_sprite_get_y},
        {"layer_tile_exists", F_LayerTileExists},
        {"layer_tile_create", F_LayerTileCreate},
        {"layer_tile_destroy", F_ElementDestroy<3>},
        {"layer_tile_region", F_LayerTileRegion},
        {"layer_tile_get_region", F_LayerTileGetRegion},
        {"layer_tile_change", F_layer_tile_change},
        {"layer_tile_get_sprite", F_layer_tile_get_sprite},
        {"layer_tile_xscale", F_layer_tile_xscale},
        {"layer_tile_get_xscale", F_layer_tile_get_xscale},
        {"layer_tile_yscale", F_layer_tile_yscale},
        {"layer_tile_get_yscale", F_layer_tile_get_yscale},
        {"layer_tile_blend", F_layer_tile_blend},
        {"layer_tile_get_blend", F_layer_tile_get_blend},
        {"layer_tile_alpha", F_layer_tile_alpha},
        {"layer_tile_get_alpha", F_layer_tile_get_alpha},
        {"layer_tile_x", F_layer_tile_x},
        {"layer_tile_get_x", F_layer_tile_get_x},
        {"layer_tile_y", F_layer_tile_y},
        {"layer_tile_get_y", F_layer_tile_get_y},
        {"layer_tile_visible", F_layer_tile_visible},
        {"layer_tile_get_visible", F_layer_tile_get_visible},
    };
    // The table is gone after this loop, but the names are string literals and stay valid for the
    // whole run.
    for (const auto& [name, routine] : routines) Function_Bind(name, routine);
}
