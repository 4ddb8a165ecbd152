// The sprite and background builtins of the resource category: queries,
// loading from picture files, grabbing from the screen or a surface,
// duplicating, assigning, merging, alpha transfer, collision masks, origin
// and box, saving as PNG and deleting. Each picks the older or the current
// argument layout by the count it receives.
#include <cstdio>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Draw_Args.h"
#include "draw/Image_File.h"
#include "draw/Screen_Save.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Collision.h"
#include "draw/Sprite_Main.h"
#include "draw/Sprite_Runtime.h"
#include "foundation/Console.h"
#include "foundation/Error_Report.h"
#include "foundation/RValue.h"
#include "gpu/GR_Surface.h"
#include "gpu/GR_Texture.h"

namespace {

using draw_args::I;

// Flags read as int32 mean true above 0.
bool Flag(const BuiltinArgs& args, int i)
{
    // Negative numbers read as false along with 0, so an argument of -1 switches a flag off. Some
    // builtins below read their flags with VVGetBool instead, so check the reader before moving an
    // argument from one to the other.
    return VVGetInt32(args, i) > 0;
}

void SetReal(RValue& result, double value)
{
    RValue_SetReal(&result, value);
}

// The message names the operation and which side is of a kind it cannot take.
bool CheckKinds(const CSprite* destination, const CSprite* source, const char* operation)
{
    // The longest text, the skeleton message for a destination sprite, is 82 characters. With
    // "sprite_assign: " in front it comes to 97 and fits. A much longer operation name would be
    // cut short by snprintf rather than overrun the buffer.
    char message[160];
    // Stays null while neither sprite has a refused kind, and that is what the test after the
    // chain relies on.
    const char* what = nullptr;
    // Vector is tested on both sides before skeletal, and only the first match is reported. A
    // skeletal destination with a vector source is therefore reported as a vector source.
    if (destination->kind == kSpriteKindVector)
        what = "not supported for vector sprites - destination sprite is a vector sprite";
    else if (source->kind == kSpriteKindVector)
        what = "not supported for vector sprites - source sprite is a vector sprite";
    else if (destination->kind == kSpriteKindSkeletal)
        what = "not supported for skeleton based sprites - destination sprite is a skeleton sprite";
    else if (source->kind == kSpriteKindSkeletal)
        what = "not supported for skeleton based sprites - source sprite is a skeleton sprite";
    if (what == nullptr) return true;
    std::snprintf(message, sizeof(message), "%s: %s", operation, what);
    // The error is reported here, so a caller that gets false only has to return and must not
    // report again.
    Error_ReportRuntime(message, false);
    return false;
}

// ---- queries ----

// The query builtins of sprites and backgrounds alike: whether argument 0
// names one, its name, and a field of it (-1 where it names none).
template <auto exists>
void F_Exists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The lookup function is itself the template argument, so each binding gets its own instance
    // with the plain builtin signature and needs no table or switch at run time.
    SetReal(result, exists(I(BuiltinArgs(argc, argv), 0)) ? 1.0 : 0.0);
}

// The index goes to the name function unchecked, so the text returned for an index that names
// nothing is that function's decision.
template <auto name>
void F_GetName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetString(&result, name(I(BuiltinArgs(argc, argv), 0)));
}

// Two functions are combined at compile time: lookup turns the index into a pointer or null, and
// field reads one value from it. A new getter needs only a one-line field function and a binding.
template <auto lookup, auto field>
void F_Get(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The field function runs only on a non-null resource, so the accessors below need no null
    // test of their own.
    const auto* resource = lookup(I(BuiltinArgs(argc, argv), 0));
    SetReal(result, resource != nullptr ? field(resource) : -1.0);
}

// ---- sprite fields ----

double FrameCount(const CSprite* s) { return s->frameCount; }
double Width(const CSprite* s) { return s->width; }
double Height(const CSprite* s) { return s->height; }
// An origin can be set to -1 by sprite_set_offset, so for the offsets a result of -1 does not
// prove that the sprite is missing.
double XOffset(const CSprite* s) { return s->xorigin; }
double YOffset(const CSprite* s) { return s->yorigin; }
double BoxMode(const CSprite* s) { return s->bboxMode; }
double BoxLeft(const CSprite* s) { return s->bboxLeft; }
double BoxRight(const CSprite* s) { return s->bboxRight; }
double BoxTop(const CSprite* s) { return s->bboxTop; }
double BoxBottom(const CSprite* s) { return s->bboxBottom; }
// Script results are reals, so the stored bools are given back as exactly 1 or 0.
double Transparent(const CSprite* s) { return s->transparent ? 1.0 : 0.0; }
double Smooth(const CSprite* s) { return s->smooth ? 1.0 : 0.0; }
double Preload(const CSprite* s) { return s->preload ? 1.0 : 0.0; }
double Precise(const CSprite* s) { return s->precise ? 1.0 : 0.0; }

// ---- sprite changes ----

// sprite_add(fname, imgnumb, removeback, smooth, xorig, yorig), or the older
// (fname, imgnumb, precise, transparent, smooth, preload, xorig, yorig)
void F_SpriteAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The layouts are told apart by count alone. With 8 or more arguments the origin is in
    // arguments 6 and 7, otherwise in 4 and 5. A call with 7 arguments takes the current layout,
    // and its last argument is ignored.
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    int32_t index;
    if (argc >= 8)
        index = Sprite_Add(name, I(args, 1), Flag(args, 2), Flag(args, 3), Flag(args, 4), Flag(args, 5),
                           I(args, 6), I(args, 7));
    else
        index = Sprite_Add(name, I(args, 1), false, Flag(args, 2), Flag(args, 3), false, I(args, 4), I(args, 5));
    // Whatever Sprite_Add returns goes to the script as it is, with no test for failure here.
    SetReal(result, index);
}

// sprite_replace(ind, fname, imgnumb, removeback, smooth, xorig, yorig), or
// the older (ind, fname, imgnumb, precise, transparent, smooth, preload, xorig, yorig)
void F_SpriteReplace(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = I(args, 0);
    // Checked before the file name is read. The script gets -1 for a sprite that does not exist
    // and 0 for a replacement that did not succeed, so the two cases can be told apart.
    if (!Sprite_Exists(index)) {
        SetReal(result, -1.0);
        return;
    }
    const char* name = VVGetString(args, 1);
    bool done;
    // The limit is one higher than in sprite_add because the sprite index comes first and moves
    // each later argument up by one: 8 older arguments plus the index make 9. The current layout
    // has no precise or preload argument, so both are passed as true.
    if (argc >= 9)
        done = Sprite_Replace(index, name, I(args, 2), Flag(args, 3), Flag(args, 4), Flag(args, 5), Flag(args, 6),
                              I(args, 7), I(args, 8));
    else
        done = Sprite_Replace(index, name, I(args, 2), true, Flag(args, 3), Flag(args, 4), true, I(args, 5),
                              I(args, 6));
    SetReal(result, done ? 1.0 : 0.0);
}

// sprite_add_alpha(fname, imgnumb, precise, preload, xorig, yorig)
void F_SpriteAddAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    // The two flags have different readers: precise goes through Flag, where a negative number is
    // false, while preload goes through VVGetBool.
    SetReal(result, Sprite_AddAlpha(name, I(args, 1), Flag(args, 2), VVGetBool(args, 3), I(args, 4), I(args, 5)));
}

// sprite_replace_alpha(ind, fname, imgnumb, precise, preload, xorig, yorig)
void F_SpriteReplaceAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = I(args, 0);
    // A missing sprite is passed over without an error message, and the file name is not even
    // read.
    if (Sprite_Exists(index)) {
        const char* name = VVGetString(args, 1);
        Sprite_ReplaceAlpha(index, name, I(args, 2), Flag(args, 3), Flag(args, 4), I(args, 5), I(args, 6));
    }
    SetReal(result, -1.0);
}

// sprite_add_sprite, sprite_replace_sprite
void F_Unsupported(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The arguments are never looked at, so one body can stand behind names with different
    // layouts. It also serves background_add_background and background_replace_background.
    g_pDebugConsole->Output("unsupported function\n");
    SetReal(result, -1.0);
}

// A grab of the rectangle x, y, w, h in arguments first to first + 3, from
// the screen or from the surface in argument first - 1; false when nothing
// came back.
bool Grab(const BuiltinArgs& args, bool fromSurface, int first, CBitmap32& out)
{
    // The four numbers have to be consecutive arguments in the order x, y, w, h. Every layout that
    // uses this helper keeps that order and differs only in where the run starts.
    const int32_t x = I(args, first), y = I(args, first + 1), w = I(args, first + 2), h = I(args, first + 3);
    // The surface index sits directly before x, so a surface grab needs first to be at least 1.
    // The create builtins pass 1 and find the surface in argument 0; sprite_add_from_surface
    // passes 2 and finds it in argument 1.
    if (!fromSurface) return Screen_GrabBitmap(x, y, w, h, out);
    std::vector<uint32_t> pixels = Surface_GrabPixels(I(args, first - 1), x, y, w, h);
    // An empty vector is the sign of failure, and out has not been touched at this point.
    if (pixels.empty()) return false;
    // The constructor sets the width and height, then the grabbed pixels take the place of the
    // buffer it filled. The sizes stay right only while the grab returns exactly w * h pixels.
    out = CBitmap32(w, h, 0u);
    out.pixels = std::move(pixels);
    return true;
}

// The size of the rectangle in arguments first + 2 and first + 3, checked
// before a slot or a pixel is taken for it.
bool GrabSizeAllowed(const char* builtin, const BuiltinArgs& args, int first)
{
    // Takes the same first as Grab, so that the size checked is the size grabbed. The two calls
    // have to be given the same value.
    return Texture_SizeAllowed(builtin, I(args, first + 2), I(args, first + 3));
}

// sprite_create_from_screen(x, y, w, h, removeback, smooth, xorig, yorig) and
// sprite_create_from_surface(surface, ...); older layouts carry precise and
// preload as well.
void CreateSprite(RValue& result, const BuiltinArgs& args, int argc, bool fromSurface)
{
    // Shift of every argument after the surface: 0 for the screen form, 1 for the surface form.
    // All positions below are written as for the screen form plus this shift.
    const int o = fromSurface ? 1 : 0;
    // Set ahead of the size check, so that a refused size returns -1 without having added a
    // sprite.
    SetReal(result, -1);
    if (!GrabSizeAllowed(fromSurface ? "sprite_create_from_surface" : "sprite_create_from_screen", args, o)) return;
    // The sprite is added and its index reported before the grab. If the grab then brings nothing
    // back, the script still receives the index of this sprite, which has been given no image.
    const int32_t index = Sprite_AddEmpty();
    SetReal(result, index);
    CBitmap32 bitmap;
    if (!Grab(args, fromSurface, o, bitmap)) return;
    CSprite* sprite = Sprite_Data(index);
    // The older layout has x, y, w, h, precise, transparent, smooth, preload, xorig and yorig,
    // which is 10 arguments, or 11 with the surface in front. In the surface form the origin is
    // then read from arguments 9 and 10.
    if (argc >= 10 + o) {
        // Argument o + 4 is precise in this layout but removeback in the current one, so the two
        // branches cannot share their flag reads.
        const bool transparent = Flag(args, o + 5);
        CSprite_CreateFromBitmap(sprite, bitmap, Flag(args, o + 4), transparent, Flag(args, o + 6), Flag(args, o + 7),
                                 I(args, o + 8), I(args, o + 9), fromSurface);
    } else {
        // Without arguments for them, precise is passed as true and preload as true only for a
        // screen grab. The last parameter is the opposite of removeback, so exactly one of the two
        // is true.
        const bool removeback = Flag(args, o + 4);
        CSprite_CreateFromBitmap(sprite, bitmap, true, removeback, Flag(args, o + 5), !fromSurface, I(args, o + 6),
                                 I(args, o + 7), !removeback);
    }
    // Reached only when an image has been stored, so a refused size or a failed grab announces no
    // change.
    Sprite_Changed(index);
}

void F_SpriteCreateFromScreen(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The count is handed over next to the arguments because the choice of layout is made in the
    // shared body.
    CreateSprite(result, BuiltinArgs(argc, argv), argc, false);
}

void F_SpriteCreateFromSurface(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    CreateSprite(result, BuiltinArgs(argc, argv), argc, true);
}

// sprite_add_from_screen(ind, x, y, w, h, removeback, smooth) and
// sprite_add_from_surface(ind, surface, x, y, w, h, removeback, smooth)
void AddFrame(const BuiltinArgs& args, bool fromSurface)
{
    const int32_t index = I(args, 0);
    CSprite* sprite = Sprite_Data(index);
    // A missing sprite ends the call without a message. These two builtins set no result in any
    // case, as their wrappers do not pass one on.
    if (sprite == nullptr) return;
    const char* builtin = fromSurface ? "sprite_add_from_surface" : "sprite_add_from_screen";
    // Refused before the size check and the grab, so no pixels are read for a sprite that cannot
    // take a frame.
    if (sprite->kind == kSpriteKindVector) {
        char message[96];
        std::snprintf(message, sizeof(message), "%s: not supported with vector sprites", builtin);
        Error_ReportRuntime(message, false);
        return;
    }
    // Only the surface form needs the sprite to have images already; a grab from the screen goes
    // on without this test.
    if (fromSurface && !CSprite_HasImages(sprite)) {
        Error_ReportRuntime("sprite_add_from_surface() requires the destination sprite to have been duplicated", false);
        return;
    }
    // The sprite index takes argument 0, so x is argument 1 in the screen form. In the surface
    // form the surface takes argument 1 and x moves to 2, which leaves the surface just before x
    // as Grab expects.
    const int o = fromSurface ? 2 : 1;
    if (!GrabSizeAllowed(builtin, args, o)) return;
    CBitmap32 bitmap;
    if (!Grab(args, fromSurface, o, bitmap)) return;
    // Read once and passed on both as it is and negated, so that the two parameters cannot
    // disagree.
    const bool removeback = Flag(args, o + 4);
    CSprite_AddFromBitmap(sprite, bitmap, removeback, Flag(args, o + 5), !removeback);
    Sprite_Changed(index);
}

void F_SpriteAddFromScreen(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    AddFrame(BuiltinArgs(argc, argv), false);
}

void F_SpriteAddFromSurface(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    AddFrame(BuiltinArgs(argc, argv), true);
}

// sprite_delete(ind)
void F_SpriteDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t index = I(BuiltinArgs(argc, argv), 0);
    // Three results are possible: -1 when the index names no sprite, 1 when the sprite was
    // deleted, and 0 when Sprite_Delete reported failure.
    if (!Sprite_Exists(index)) {
        SetReal(result, -1.0);
        return;
    }
    SetReal(result, Sprite_Delete(index) ? 1.0 : 0.0);
}

// sprite_duplicate(ind)
void F_SpriteDuplicate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t index = I(BuiltinArgs(argc, argv), 0);
    // The pointer is needed only for the kind tests; the copy itself is made by index.
    const CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) {
        SetReal(result, -1.0);
        return;
    }
    if (sprite->kind == kSpriteKindVector) {
        Error_ReportRuntime("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    if (sprite->kind == kSpriteKindSkeletal) {
        Error_ReportRuntime("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    // The script receives the index of the copy, not a success flag.
    SetReal(result, Sprite_Duplicate(index));
}

// sprite_assign(ind, source)
void F_SpriteAssign(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The pointers serve the existence and kind checks, while Sprite_Assign does its work from the
    // two indexes.
    const CSprite* destination = Sprite_Data(I(args, 0));
    const CSprite* source = Sprite_Data(I(args, 1));
    if (destination == nullptr || source == nullptr) {
        Error_ReportRuntime("Cannot assign to or from non-existing sprite", false);
        return;
    }
    // CheckKinds has already told the user why, so nothing more is reported here.
    if (!CheckKinds(destination, source, "sprite_assign")) return;
    if (!Sprite_Assign(I(args, 0), I(args, 1))) Error_ReportRuntime("Error assigning a sprite.", false);
}

// sprite_merge(ind1, ind2)
void F_SpriteMerge(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSprite* destination = Sprite_Data(I(args, 0));
    const CSprite* source = Sprite_Data(I(args, 1));
    if (destination == nullptr || source == nullptr) {
        Error_ReportRuntime("Cannot merge to or from non-existing sprite", false);
        return;
    }
    if (!CheckKinds(destination, source, "sprite_merge")) return;
    // Only the destination is altered; the source is passed as const. For the same reason only the
    // destination's index is announced as changed afterwards.
    CSprite_Merge(destination, source);
    Sprite_Changed(I(args, 0));
}

// sprite_set_alpha_from_sprite(ind, source)
void F_SpriteSetAlphaFromSprite(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSprite* destination = Sprite_Data(I(args, 0));
    const CSprite* source = Sprite_Data(I(args, 1));
    // Unlike sprite_assign and sprite_merge, this one stays silent when either sprite is missing.
    if (destination == nullptr || source == nullptr) return;
    // CheckKinds is not used here because it would also turn away skeletal sprites, which this
    // builtin lets through. The messages also name the two sprites by their part in the call.
    if (destination->kind == kSpriteKindVector) {
        Error_ReportRuntime("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a "
                            "vector sprite",
                            false);
        return;
    }
    if (source->kind == kSpriteKindVector) {
        Error_ReportRuntime("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive "
                            "transparency from is a vector sprite",
                            false);
        return;
    }
    CSprite_SetAlphaFromSprite(destination, source);
    Sprite_Changed(I(args, 0));
}

// A builtin that changes the sprite of argument 0, when there is one, and
// then tells the world it changed (unless the change was refused).
template <auto change>
void F_SpriteChange(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The template argument is a function that receives the sprite, never null, and the full
    // argument list, and returns whether it changed anything. Its own values start at argument 1,
    // since argument 0 is the sprite.
    const BuiltinArgs args(argc, argv);
    CSprite* sprite = Sprite_Data(I(args, 0));
    if (sprite == nullptr) return;
    // Of the functions bound through this template, only SetPrecise can return false. A new one
    // must return true after any change, or Sprite_Changed is not called for it.
    if (change(sprite, args)) Sprite_Changed(I(args, 0));
}

// sprite_set_offset(ind, xoff, yoff)
bool SetOffset(CSprite* sprite, const BuiltinArgs& args)
{
    sprite->xorigin = I(args, 1);
    sprite->yorigin = I(args, 2);
    // Has to come after both coordinates are stored, so that the radius is worked out with the new
    // origin.
    CSprite_ComputeCullRadius(sprite);
    return true;
}

// sprite_set_bbox_mode(ind, mode)
bool SetBBoxMode(CSprite* sprite, const BuiltinArgs& args)
{
    // The mode is passed on as given; no range is checked at this point.
    CSprite_SetBBoxMode(sprite, I(args, 1));
    return true;
}

// sprite_set_bbox(ind, left, top, right, bottom)
bool SetBBox(CSprite* sprite, const BuiltinArgs& args)
{
    // The braces fill the box by position, so the order left, top, right, bottom must be kept.
    // Nothing here checks that left is at most right or top at most bottom.
    CSprite_SetBBox(sprite, {I(args, 1), I(args, 2), I(args, 3), I(args, 4)});
    return true;
}

// sprite_set_precise(ind, precise)
bool SetPrecise(CSprite* sprite, const BuiltinArgs& args)
{
    const bool precise = Flag(args, 1);
    // A vector sprite may be made precise only once it has masks to test against. Switching
    // precise off is allowed for any sprite, since the test applies only when the flag is true.
    if (precise && sprite->kind == kSpriteKindVector && sprite->masks.empty()) {
        Error_ReportRuntime(
            "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated",
            false);
        // False keeps F_SpriteChange from announcing a change, as the sprite is just as it was.
        return false;
    }
    CSprite_SetPrecise(sprite, precise);
    return true;
}

// sprite_collision_mask(ind, sepmasks, bboxmode, bbleft, bbtop, bbright, bbbottom, kind, tolerance)
void F_SpriteCollisionMask(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSprite* sprite = Sprite_Data(I(args, 0));
    // A sprite without frames has nothing to build a mask from, so it is passed over in silence
    // like a missing one.
    if (sprite == nullptr || sprite->frameCount < 1) return;
    if (sprite->kind == kSpriteKindVector) {
        Error_ReportRuntime("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    // Switched on before the masks are made, so that CSprite_SetCollisionMask already finds the
    // sprite marked as precise.
    sprite->precise = true;
    // Argument 7, called kind in the layout above, describes the mask and has nothing to do with
    // the sprite's own kind tested earlier. The box is in arguments 3 to 6 as left, top, right,
    // bottom.
    CSprite_SetCollisionMask(sprite, Flag(args, 1), I(args, 2), {I(args, 3), I(args, 4), I(args, 5), I(args, 6)},
                             I(args, 7), I(args, 8));
    // The world reads the new masks; the instances' boxes are left as they are.
    Sprite_PublishFacts(I(args, 0));
}

// Pixels 0xAARRGGBB as the bytes red, green, blue, alpha.
std::vector<uint8_t> ToRGBA(const std::vector<uint32_t>& pixels)
{
    // Four bytes for each pixel. An empty input gives an empty result and the loop does not run.
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Each cast keeps the lowest 8 bits after the shift. The pixel 0x80112233 becomes the
        // bytes 11, 22, 33, 80 in hexadecimal. Shifting gives the same byte order on any
        // processor, which copying the memory of the words would not.
        rgba[i * 4 + 0] = uint8_t(pixels[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(pixels[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(pixels[i]);
        rgba[i * 4 + 3] = uint8_t(pixels[i] >> 24);
    }
    return rgba;
}

// sprite_save(ind, subimg, fname)
void F_SpriteSave(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CSprite* sprite = Sprite_Data(I(args, 0));
    if (sprite == nullptr) return;
    if (sprite->kind == kSpriteKindVector) {
        Error_ReportRuntime("sprite_save: not supported for vector sprites", false);
        return;
    }
    CBitmap32 frame;
    // The frame is fetched before the file name is read, so with no bitmap the console line
    // appears whatever the name is.
    if (!CSprite_GetFrameBitmap(sprite, I(args, 1), frame)) {
        g_pDebugConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    const char* name = VVGetString(args, 2);
    if (name == nullptr) return;
    const std::vector<uint8_t> rgba = ToRGBA(frame.pixels);
    // The size comes from the frame that was fetched, not from the sprite, so it matches the
    // number of pixels converted.
    write_png_file(name, rgba.data(), frame.width, frame.height);
}

// sprite_save_strip(ind, fname)
void F_SpriteSaveStrip(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CSprite* sprite = Sprite_Data(I(args, 0));
    const char* name = VVGetString(args, 1);
    // The missing sprite and the missing name are handled together and silently, before any use of
    // the sprite pointer.
    if (sprite == nullptr || name == nullptr) return;
    if (sprite->kind == kSpriteKindVector) {
        Error_ReportRuntime("sprite_save_strip: not supported for vector sprites", false);
        return;
    }
    // Without frames the strip would be 0 pixels wide, so no file is written.
    if (sprite->frameCount < 1) return;
    const int32_t w = sprite->width, h = sprite->height, count = sprite->frameCount;
    // Starts as opaque black, which is what remains visible wherever a frame is smaller than the
    // sprite. The factors are widened to size_t before they are multiplied, so the count is not
    // computed in 32-bit int.
    std::vector<uint32_t> strip(size_t(w) * size_t(count) * size_t(h), 0xFF000000u);
    for (int32_t i = 0; i < count; ++i) {
        CBitmap32 frame;
        if (!CSprite_GetFrameBitmap(sprite, i, frame)) {
            g_pDebugConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            // One missing frame gives up the whole strip. The file is written only after the loop,
            // so no partial picture is left behind.
            return;
        }
        // A row of the strip holds one row of every frame side by side, w * count pixels in all.
        // With w = 10 and count = 3, pixel x = 4, y = 1 of frame 2 goes to 1 * 30 + 2 * 10 + 4 =
        // 54. The minimums clip a larger frame, which would otherwise spill into its neighbour,
        // and keep reads inside a smaller one.
        for (int32_t y = 0; y < std::min(h, frame.height); ++y)
            for (int32_t x = 0; x < std::min(w, frame.width); ++x)
                strip[size_t(y) * size_t(w) * size_t(count) + size_t(i) * size_t(w) + size_t(x)] =
                    frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)];
    }
    const std::vector<uint8_t> rgba = ToRGBA(strip);
    write_png_file(name, rgba.data(), w * count, h);
}

// ---- background fields ----

double BgWidth(const CBackground* b) { return b->width; }
// Like the sprite accessors, these are called through F_Get and only with a background that
// exists.
double BgHeight(const CBackground* b) { return b->height; }
double BgTransparent(const CBackground* b) { return b->transparent ? 1.0 : 0.0; }
double BgSmooth(const CBackground* b) { return b->smooth ? 1.0 : 0.0; }
double BgPreload(const CBackground* b) { return b->preload ? 1.0 : 0.0; }

// ---- background changes ----

// background_create_colour(w, h, col), older (w, h, col, preload)
void F_BackgroundCreateColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t width = I(args, 0), height = I(args, 1);
    // The image becomes a texture: a size no texture can have is refused
    // before its pixels are allocated (a side below 1 makes 1 pixel).
    if (!Texture_SizeAllowed("background_create_colour", width, height)) {
        // The refusal comes before Background_AddEmpty, so no background is added and the script
        // gets -1.
        SetReal(result, -1);
        return;
    }
    const int32_t index = Background_AddEmpty();
    // Preload exists only as argument 3 of the older layout and is true when it is left out.
    const bool preload = argc >= 4 ? VVGetBool(args, 3) : true;
    // The pointer is fetched from the index just added and passed straight on. The colour is read
    // as a signed 32-bit number, and the cast keeps its bits.
    CBackground_CreateColour(Background_Get(index), width, height, uint32_t(I(args, 2)), preload);
    SetReal(result, index);
}

// background_create_gradient(w, h, col1, col2, kind), older (..., preload)
void F_BackgroundCreateGradient(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t width = I(args, 0), height = I(args, 1);
    // The same order as in background_create_colour: check the size first, add the background
    // after, so that a refusal leaves nothing behind.
    if (!Texture_SizeAllowed("background_create_gradient", width, height)) {
        SetReal(result, -1);
        return;
    }
    const int32_t index = Background_AddEmpty();
    // The count of 6 is the five current arguments plus preload.
    const bool preload = argc >= 6 ? VVGetBool(args, 5) : true;
    CBackground_CreateGradient(Background_Get(index), width, height, uint32_t(I(args, 2)), uint32_t(I(args, 3)),
                               I(args, 4), preload);
    SetReal(result, index);
}

// background_create_from_screen(x, y, w, h, removeback, smooth) and
// background_create_from_surface(surface, x, y, w, h, removeback, smooth);
// the older layouts carry preload as well.
void CreateBackground(RValue& result, const BuiltinArgs& args, int argc, bool fromSurface)
{
    const int o = fromSurface ? 1 : 0;
    // Holds for a refused size; once a background has been added, its index replaces it, even if
    // the grab that follows brings nothing back.
    SetReal(result, -1);
    if (!GrabSizeAllowed(fromSurface ? "background_create_from_surface" : "background_create_from_screen", args, o))
        return;
    const int32_t index = Background_AddEmpty();
    SetReal(result, index);
    CBitmap32 bitmap;
    if (!Grab(args, fromSurface, o, bitmap)) return;
    // The surface form takes its flags as bools, the screen form as numbers.
    const bool transparent = fromSurface ? VVGetBool(args, o + 4) : Flag(args, o + 4);
    // The two readers may differ on the same number: a negative one is false through Flag, which
    // the screen form uses. Merging them into one reader could change what existing calls mean.
    const bool smooth = fromSurface ? VVGetBool(args, o + 5) : Flag(args, o + 5);
    // The older layout ends with preload as its seventh argument, or the eighth when the surface
    // comes first.
    const bool older = argc >= 7 + o;
    // Without the argument, a surface grab is preloaded and a screen grab is not.
    const bool preload = older ? VVGetBool(args, o + 6) : fromSurface;
    // The condition groups as (older && !fromSurface), so the older screen layout never keeps
    // alpha. In the other three cases alpha is kept exactly when no background colour is removed:
    // a current screen call with removeback 0 gives true, with removeback 1 false.
    const bool keepAlpha = older && !fromSurface ? false : !transparent;
    CBackground_CreateFromBitmap(Background_Get(index), bitmap, transparent, smooth, preload, keepAlpha);
}

void F_BackgroundCreateFromScreen(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    CreateBackground(result, BuiltinArgs(argc, argv), argc, false);
}

void F_BackgroundCreateFromSurface(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    CreateBackground(result, BuiltinArgs(argc, argv), argc, true);
}

// background_add(fname, removeback, smooth), older (fname, transparent, smooth, preload)
void F_BackgroundAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    // As with the other background builtins, a missing preload argument counts as true. Only the
    // count tells the layouts apart, because the first three arguments are the same in both.
    const bool preload = argc >= 4 ? VVGetBool(args, 3) : true;
    SetReal(result, Background_Add(name, VVGetBool(args, 1), VVGetBool(args, 2), preload));
}

// background_replace(ind, fname, removeback, smooth), older (..., preload)
void F_BackgroundReplace(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = I(args, 0);
    if (!Background_Exists(index)) {
        // Unlike sprite_replace, which returns -1 without a message, this reports an error and
        // returns 0.
        Error_ReportRuntime("Trying to replace non-existing background.", false);
        SetReal(result, 0.0);
        return;
    }
    const char* name = VVGetString(args, 1);
    // One position later than in background_add, because the index comes first.
    const bool preload = argc >= 5 ? VVGetBool(args, 4) : true;
    SetReal(result, Background_Replace(index, name, VVGetBool(args, 2), VVGetBool(args, 3), preload) ? 1.0 : 0.0);
}

// background_add_alpha(fname, preload)
void F_BackgroundAddAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    // The index from Background_AddAlpha is returned untested.
    SetReal(result, Background_AddAlpha(name, VVGetBool(args, 1)));
}

// background_replace_alpha(ind, fname, preload)
void F_BackgroundReplaceAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = I(args, 0);
    // Checked before the file name is read, with the same message and result as
    // background_replace.
    if (!Background_Exists(index)) {
        Error_ReportRuntime("Trying to replace non-existing background.", false);
        SetReal(result, 0.0);
        return;
    }
    const char* name = VVGetString(args, 1);
    SetReal(result, Background_ReplaceAlpha(index, name, VVGetBool(args, 2)) ? 1.0 : 0.0);
}

// background_delete(ind)
void F_BackgroundDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t index = I(BuiltinArgs(argc, argv), 0);
    if (!Background_Exists(index)) {
        // A missing background gives 0, the same as a failed deletion, so only the error message
        // tells the two apart.
        Error_ReportRuntime("Trying to delete non-existing background.", false);
        SetReal(result, 0.0);
        return;
    }
    SetReal(result, Background_Delete(index) ? 1.0 : 0.0);
}

// background_duplicate(ind)
void F_BackgroundDuplicate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t index = I(BuiltinArgs(argc, argv), 0);
    if (!Background_Exists(index)) {
        Error_ReportRuntime("Trying to duplicate non-existing background.", false);
        // The result is otherwise an index, so -1 marks the failure here, where the replace and
        // delete builtins use 0.
        SetReal(result, -1.0);
        return;
    }
    SetReal(result, Background_Duplicate(index));
}

// background_assign(ind, source)
void F_BackgroundAssign(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // No lookup is made beforehand; the return value of Background_Assign is the only thing that
    // leads to the error message.
    if (!Background_Assign(I(args, 0), I(args, 1))) Error_ReportRuntime("Error assigning a background.", false);
}

// background_set_alpha_from_background(ind, source)
void F_BackgroundSetAlphaFromBackground(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CBackground* background = Background_Get(I(args, 0));
    const CBackground* source = Background_Get(I(args, 1));
    // If either index names nothing, the call does nothing and reports nothing.
    if (background != nullptr && source != nullptr) CBackground_SetAlphaFromBackground(background, source);
}

// background_save(ind, fname)
void F_BackgroundSave(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CBackground* background = Background_Get(I(args, 0));
    const char* name = VVGetString(args, 1);
    // A missing file name gives the same message as a missing background.
    if (background == nullptr || name == nullptr) {
        Error_ReportRuntime("Trying to save non-existing background bitmap.", false);
        return;
    }
    // A background can exist without holding a bitmap, so this pointer needs its own test before
    // the pixels are read. The case goes to the console and not to the error report.
    if (background->bitmap == nullptr) {
        g_pDebugConsole->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    // The conversion works on a copy, so saving leaves the background's pixels as they were.
    const std::vector<uint8_t> rgba = ToRGBA(background->bitmap->pixels);
    write_png_file(name, rgba.data(), background->bitmap->width, background->bitmap->height);
}

}  // namespace

// Ties each script name to its handler. The names bound at the end depend on the answer of
// Function_NameApplies, so that has to be settled before this runs.
void Function_SpriteResource_Register()
{
    Function_Bind("sprite_exists", F_Exists<Sprite_Exists>);
    // Both the short and the get form of the name lead to the same handler; the backgrounds do the
    // same further down.
    Function_Bind("sprite_name", F_GetName<Sprite_GetName>);
    Function_Bind("sprite_get_name", F_GetName<Sprite_GetName>);
    Function_Bind("sprite_get_number", F_Get<Sprite_Data, FrameCount>);
    Function_Bind("sprite_get_width", F_Get<Sprite_Data, Width>);
    Function_Bind("sprite_get_height", F_Get<Sprite_Data, Height>);
    Function_Bind("sprite_get_xoffset", F_Get<Sprite_Data, XOffset>);
    Function_Bind("sprite_get_yoffset", F_Get<Sprite_Data, YOffset>);
    Function_Bind("sprite_get_bbox_mode", F_Get<Sprite_Data, BoxMode>);
    Function_Bind("sprite_get_bbox_left", F_Get<Sprite_Data, BoxLeft>);
    Function_Bind("sprite_get_bbox_right", F_Get<Sprite_Data, BoxRight>);
    Function_Bind("sprite_get_bbox_top", F_Get<Sprite_Data, BoxTop>);
    Function_Bind("sprite_get_bbox_bottom", F_Get<Sprite_Data, BoxBottom>);
    Function_Bind("sprite_get_transparent", F_Get<Sprite_Data, Transparent>);
    Function_Bind("sprite_get_smooth", F_Get<Sprite_Data, Smooth>);
    Function_Bind("sprite_get_preload", F_Get<Sprite_Data, Preload>);
    Function_Bind("sprite_get_precise", F_Get<Sprite_Data, Precise>);
    // Bound directly and not through F_SpriteChange, because that template would follow up with
    // Sprite_Changed, and this builtin only publishes the sprite's facts.
    Function_Bind("sprite_collision_mask", F_SpriteCollisionMask);
    Function_Bind("sprite_set_offset", F_SpriteChange<SetOffset>);
    Function_Bind("sprite_set_bbox_mode", F_SpriteChange<SetBBoxMode>);
    Function_Bind("sprite_set_bbox", F_SpriteChange<SetBBox>);
    Function_Bind("sprite_set_precise", F_SpriteChange<SetPrecise>);
    Function_Bind("sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite);
    Function_Bind("sprite_add", F_SpriteAdd);
    Function_Bind("sprite_create_from_screen", F_SpriteCreateFromScreen);
    Function_Bind("sprite_add_from_screen", F_SpriteAddFromScreen);
    Function_Bind("sprite_create_from_surface", F_SpriteCreateFromSurface);
    Function_Bind("sprite_add_from_surface", F_SpriteAddFromSurface);
    Function_Bind("sprite_replace", F_SpriteReplace);
    Function_Bind("sprite_delete", F_SpriteDelete);
    Function_Bind("sprite_duplicate", F_SpriteDuplicate);
    Function_Bind("sprite_assign", F_SpriteAssign);
    Function_Bind("sprite_merge", F_SpriteMerge);
    Function_Bind("sprite_save", F_SpriteSave);

    Function_Bind("background_exists", F_Exists<Background_Exists>);
    Function_Bind("background_name", F_GetName<Background_GetName>);
    Function_Bind("background_get_name", F_GetName<Background_GetName>);
    Function_Bind("background_get_width", F_Get<Background_Get, BgWidth>);
    Function_Bind("background_get_height", F_Get<Background_Get, BgHeight>);
    Function_Bind("background_get_transparent", F_Get<Background_Get, BgTransparent>);
    Function_Bind("background_get_smooth", F_Get<Background_Get, BgSmooth>);
    Function_Bind("background_get_preload", F_Get<Background_Get, BgPreload>);
    Function_Bind("background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground);
    // One handler under both spellings, so a change to it reaches scripts written either way.
    Function_BindSpellings("background_create_colour", "background_create_color", F_BackgroundCreateColour);
    Function_Bind("background_create_gradient", F_BackgroundCreateGradient);
    Function_Bind("background_create_from_screen", F_BackgroundCreateFromScreen);
    Function_Bind("background_create_from_surface", F_BackgroundCreateFromSurface);
    Function_Bind("background_add", F_BackgroundAdd);
    Function_Bind("background_replace", F_BackgroundReplace);
    Function_Bind("background_delete", F_BackgroundDelete);
    Function_Bind("background_duplicate", F_BackgroundDuplicate);
    Function_Bind("background_assign", F_BackgroundAssign);
    Function_Bind("background_save", F_BackgroundSave);

    // The header's format decides which of these exist.
    if (Function_NameApplies(kBuiltinCurrentFormat)) {
        // The four names tied to F_Unsupported still exist in the current format, so calling one
        // gives a console line and -1.
        Function_Bind("sprite_add_sprite", F_Unsupported);
        Function_Bind("sprite_replace_sprite", F_Unsupported);
        Function_Bind("sprite_save_strip", F_SpriteSaveStrip);
        Function_Bind("background_add_background", F_Unsupported);
        Function_Bind("background_replace_background", F_Unsupported);
    } else {
        // The alpha loaders exist only outside the current format, and there the unsupported names
        // and sprite_save_strip are not bound by this function.
        Function_Bind("sprite_add_alpha", F_SpriteAddAlpha);
        Function_Bind("sprite_replace_alpha", F_SpriteReplaceAlpha);
        Function_Bind("background_add_alpha", F_BackgroundAddAlpha);
        Function_Bind("background_replace_alpha", F_BackgroundReplaceAlpha);
    }
}
