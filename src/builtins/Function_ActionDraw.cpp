// The drag-and-drop actions of score, lives and health, the window caption,
// simple drawing and CD audio, and the old actions that do nothing. Positions
// honour the relative flag as the motion actions do.
#include <string>

#include "builtins/Action_Support.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "draw/Draw_State.h"
#include "draw/Graphics_Text.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/Background_Main.h"
#include "foundation/Game_State.h"
#include "foundation/Dialog_Message.h"
#include "foundation/RefString.h"
#include "foundation/RValue.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/Variable_GameGlobals.h"

namespace {

// Each handler reads its arguments through BuiltinArgs and, where it needs a place, turns pairs of
// them into room positions with Action_Point. It then does one of three things: changes the shared
// game globals, calls a drawing function directly, or calls another builtin by name with
// Action_CallBuiltin. The score, lives and health handlers share templates that take the address
// of a global, so they read its value at the moment of the call. Everything but the registration
// function at the end is private to the file, and that function ties the action names to the
// handlers.
constexpr uint32_t kWhite = 0xFFFFFF;


// One text at a place, with the default line separation and no wrapping.
void DrawText(const ActionPoint& at, std::string text)
{
    // The string is taken by value, so data() gives a writable, null-terminated buffer that lives
    // until the draw returns.
    GR_Text_Draw(at.x, at.y, text.data(), -1, -1);
}

// Calls a builtin with real arguments, its result dropped.
void CallWithReals(const char* name, CInstance* self, std::initializer_list<double> reals)
{
    // The array has room for twelve and the loop does not check, so a caller must not pass a
    // longer list; the longest one here, for draw_sprite_ext, has nine. The slots past count stay
    // unset, and count tells the builtin to leave them alone.
    RValue args[12];
    int count = 0;
    for (double d : reals) RValue_SetReal(&args[count++], d);
    // Set to undefined first, so the release below has a valid value even if the builtin writes no
    // result. The arguments are plain reals and need no release.
    RValue result{};
    RValue_SetUndefined(&result);
    Action_CallBuiltin(name, result, self, self, count, args);
    RValue_Release(&result);
}

// ---- Score, lives and health ---------------------------------------------------------

void F_SetScore(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The addition is done in whole numbers: with a score of 10, a relative 5 gives 15 and a
    // relative -5 gives 5.
    const int32_t value = VVGetInt32(BuiltinArgs(argc, argv), 0);
    g_Score = g_ArgumentRelative ? g_Score + value : value;
}

void F_SetLife(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Unlike the score, the new count goes through Game_SetLives and not straight into g_Lives.
    // With 3 lives, a relative -1 passes 2 to it.
    const int32_t value = VVGetInt32(BuiltinArgs(argc, argv), 0);
    Game_SetLives(g_ArgumentRelative ? g_Lives + value : value);
}

void F_SetHealth(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Health is read as a real, not as an integer like score and lives, so a fractional change
    // such as 0.5 is kept.
    const double value = VVGetReal(BuiltinArgs(argc, argv), 0);
    Game_SetHealth(g_ArgumentRelative ? g_Health + value : value);
}

// action_if_score, action_if_life and action_if_health.
template <typename T, T* Value>
void F_IfCount(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Argument 0 is the value to compare with and argument 1 picks the comparison. Both sides are
    // doubles, so one template serves the integer counts and the real health; an int32_t converts
    // to double exactly.
    const double against = VVGetReal(args, 0);
    Action_SetCondition(result, Action_Compare(double(*Value), against, VVGetInt32(args, 1)));
}

// action_draw_score and action_draw_life: the caption, then the number.
template <int32_t* Count>
void F_DrawCount(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ActionPoint at = Action_Point(self, args, 0);
    // No separator is put between the two parts: the caption "Lives: " with 3 lives gives "Lives:
    // 3", so any space has to come from the caption.
    DrawText(at, Dialog_MessageText(args[2], true) + std::to_string(*Count));
}

void F_DrawLifeImages(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ActionPoint at = Action_Point(self, args, 0);
    const int32_t sprite = VVGetInt32(args, 2);
    // This must come before Sprite_Data, whose result is dereferenced at once. A missing sprite is
    // passed over silently here, while F_DrawSprite reports it.
    if (!Sprite_Exists(sprite)) return;
    // One sprite width is the step between images: at x 100 with a width of 16, three lives are
    // drawn at 100, 116 and 132. A count of zero or less draws nothing.
    const int32_t width = Sprite_Data(sprite)->width;
    for (int32_t i = 0; i < g_Lives; ++i)
        CallWithReals("draw_sprite_ext", self, {double(sprite), 0, at.x + double(i) * width, at.y, 1, 1, 0, kWhite, 1});
}

// The health bar's background by number; 0 draws none.
constexpr uint32_t kBarBacks[17] = {0,        0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080,
                                    0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF,
                                    0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};

// The bar's colour when empty, half full and full. Three equal values give a bar of one colour.
struct BarColours {
    uint32_t atEmpty, atHalf, atFull;
};
// Turns the action's bar number into colours. Only 0 and 1 vary along the bar. Number 2 has no
// case of its own and falls through to the zeros at the end, as does any number outside 0 to 17.
BarColours BarColoursOf(int32_t bar)
{
    switch (bar) {
    case 0: return {0x0000FF, 0x00FFFF, 0x00FF00};
    case 1: return {0x000000, 0x808080, 0xFFFFFF};
    case 3: return {0x808080, 0x808080, 0x808080};
    case 4: return {0xC0C0C0, 0xC0C0C0, 0xC0C0C0};
    case 5: return {0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    default: break;
    }
    // Bar numbers run one ahead of background numbers, hence the index bar - 1: bar 6 takes entry
    // 5 and bar 17 takes entry 16, the last in the table. A higher limit here needs a longer
    // table.
    if (bar >= 6 && bar <= 17) {
        // One colour each: the backgrounds 5 to 16.
        const uint32_t colour = kBarBacks[bar - 1];
        return {colour, colour, colour};
    }
    return {0, 0, 0};
}

void F_DrawHealth(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ActionPoint from = Action_Point(self, args, 0);
    const ActionPoint to = Action_Point(self, args, 2);
    const int32_t back = VVGetInt32(args, 4);
    const BarColours bar = BarColoursOf(VVGetInt32(args, 5));
    // The range test keeps the index inside the table's 17 entries. A number of 0 or less also
    // turns the background off through the back >= 1 flag below; one above 16 gets colour 0 with
    // the background still on.
    const uint32_t backColour = back >= 1 && back <= 16 ? kBarBacks[back] : 0;
    Draw_Healthbar(from.x, from.y, to.x, to.y, float(g_Health), backColour, bar.atEmpty, bar.atHalf, bar.atFull, 0,
                   back >= 1, true);
}

// Replaces the string held in one of the caption globals, which is why the record is taken by
// reference. The old reference is given up before the new string is made, so text must not depend
// on that record alone to stay alive. A null text is stored as an empty string.
void SetCaption(RefString*& record, const char* text)
{
    RefString_Release(record);
    record = RefString_Create(text != nullptr ? text : "");
}

void F_SetCaption(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The arguments come in three pairs, a show flag and then its caption, for score, lives and
    // health in that order.
    const BuiltinArgs args(argc, argv);
    g_ShowScore = VVGetBool(args, 0);
    SetCaption(g_CaptionScore, VVGetString(args, 1));
    g_ShowLives = VVGetBool(args, 2);
    SetCaption(g_CaptionLives, VVGetString(args, 3));
    g_ShowHealth = VVGetBool(args, 4);
    SetCaption(g_CaptionHealth, VVGetString(args, 5));
    // Raised last, once all six values are in place, and without checking whether they differ from
    // the old ones.
    g_CaptionChanged = true;
}

void F_HighscoreShow(RValue&, CInstance* self, CInstance*, int, RValue*)
{
    // The box is centred on the room, so without a current room there is nothing to place it by.
    if (Run_Room == nullptr) return;
    // Halved as integers, so an odd size rounds down. A room of 640 by 480 has its centre at 320,
    // 240 and gives a box from 220, 140 to 420, 340.
    const int32_t cx = Run_Room->m_Width / 2, cy = Run_Room->m_Height / 2;
    CallWithReals("draw_highscore", self, {double(cx - 100), double(cy - 100), double(cx + 100), double(cy + 100)});
}

// Differs from F_DrawText only in the false passed to Dialog_MessageText. The value comes first in
// the arguments, so the position starts at index 1.
void F_DrawVariable(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    DrawText(Action_Point(self, args, 1), Dialog_MessageText(args[0], false));
}

// ---- Drawing ----------------------------------------------------------------------------

void F_DrawSprite(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t sprite = VVGetInt32(args, 0);
    const ActionPoint at = Action_Point(self, args, 1);
    int32_t subimage = VVGetInt32(args, 3);
    if (!Sprite_Exists(sprite)) {
        Error_ReportRuntime("Trying to draw a non-existing sprite.", false);
        return;
    }
    // A negative subimage means the instance's current one: -1 with an image_index of 2.5 draws
    // frame 2.5. Without an instance the negative number is passed on as it is.
    const double frame = subimage < 0 && self != nullptr ? double(self->image_index) : double(subimage);
    CallWithReals("draw_sprite_ext", self, {double(sprite), frame, at.x, at.y, 1, 1, 0, kWhite, 1});
}

void F_DrawBackground(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t background = VVGetInt32(args, 0);
    const ActionPoint at = Action_Point(self, args, 1);
    // Only a value above zero selects tiling, so a negative number counts as not tiled.
    const bool tiled = VVGetInt32(args, 3) > 0;
    if (!Background_Exists(background)) {
        Error_ReportRuntime("Trying to draw a non-existing background.", false);
        return;
    }
    CallWithReals(tiled ? "draw_background_tiled_ext" : "draw_background_ext", self,
                  {double(background), at.x, at.y, 1, 1, 0, kWhite, 1});
}

void F_DrawText(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    DrawText(Action_Point(self, args, 1), Dialog_MessageText(args[0], true));
}

void F_DrawTextTransformed(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ActionPoint at = Action_Point(self, args, 1);
    // Held in a local so that the buffer given to the draw outlives the call.
    std::string text = Dialog_MessageText(args[0], true);
    GR_Text_DrawTransformed(at.x, at.y, text.data(), -1, -1, VVGetFloat(args, 3), VVGetFloat(args, 4),
                            VVGetFloat(args, 5));
}

// The two corners of the shape actions.
struct ActionBox {
    // The corners are kept in the order given and are not sorted, so from may lie to the right of
    // or below to.
    ActionPoint from, to;
};
// Uses up arguments 0 to 3, so a shape's own settings start at index 4. Each corner goes through
// Action_Point separately, so the relative flag applies to both.
ActionBox BoxOf(const CInstance* self, const BuiltinArgs& args)
{
    return {Action_Point(self, args, 0), Action_Point(self, args, 2)};
}

void F_DrawRectangle(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ActionBox box = BoxOf(self, args);
    Draw_Rectangle(box.from.x, box.from.y, box.to.x, box.to.y, VVGetInt32(args, 4) > 0);
}

// The gradients: colour 1 at the left (top) corners, colour 2 at the right (bottom).
template <bool Horizontal>
void F_DrawGradient(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ActionBox box = BoxOf(self, args);
    // The corners go clockwise from the top left. The left ones are therefore first and last,
    // giving c1, c2, c2, c1 for the horizontal gradient, while the top ones are the first two,
    // giving c1, c1, c2, c2 for the vertical.
    const uint32_t c1 = uint32_t(VVGetInt32(args, 4)), c2 = uint32_t(VVGetInt32(args, 5));
    // Top left, top right, bottom right, bottom left.
    if (Horizontal) Draw_RectangleColour(box.from.x, box.from.y, box.to.x, box.to.y, c1, c2, c2, c1, false);
    else Draw_RectangleColour(box.from.x, box.from.y, box.to.x, box.to.y, c1, c1, c2, c2, false);
}

void F_DrawEllipse(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ActionBox box = BoxOf(self, args);
    // The flag is read as a boolean here, where F_DrawRectangle tests its own for being above
    // zero.
    Draw_Ellipse(box.from.x, box.from.y, box.to.x, box.to.y, VVGetBool(args, 4));
}

void F_DrawEllipseGradient(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ActionBox box = BoxOf(self, args);
    Draw_EllipseColour(box.from.x, box.from.y, box.to.x, box.to.y, uint32_t(VVGetInt32(args, 4)),
                       uint32_t(VVGetInt32(args, 5)), false);
}

void F_DrawLine(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const ActionBox box = BoxOf(self, BuiltinArgs(argc, argv));
    Draw_Line(box.from.x, box.from.y, box.to.x, box.to.y);
}

void F_DrawArrow(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ActionBox box = BoxOf(self, args);
    Draw_Arrow(box.from.x, box.from.y, box.to.x, box.to.y, VVGetFloat(args, 4));
}

void F_Colour(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // This changes the drawing state and draws nothing itself. The rectangle, plain ellipse, line
    // and arrow handlers pass no colour of their own, while the sprite handlers pass white
    // explicitly.
    Draw_SetColour(uint32_t(VVGetInt32(BuiltinArgs(argc, argv), 0)));
}

void F_Font(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t font = VVGetInt32(args, 0);
    const int32_t halign = VVGetInt32(args, 1);
    // Font and horizontal alignment are set by two separate builtins; this action makes no call
    // for the vertical alignment.
    CallWithReals("draw_set_font", self, {double(font)});
    CallWithReals("draw_set_halign", self, {double(halign)});
}

// ---- CD audio and the web page ------------------------------------------------------

// Pausing and resuming act only on a CD that is there.
template <ActionBuiltinName Name>
void F_CdWhenPresent(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    RValue present{};
    // Starting from 0 means that a cd_present which writes nothing counts as no CD. In that case
    // the named builtin is not called and result is left as the caller set it.
    RValue_SetReal(&present, 0);
    Action_CallBuiltin("cd_present", present, self, other, 0, nullptr);
    if (present.val != 0) Action_CallBuiltin(Name.text, result, self, other, argc, argv);
    RValue_Release(&present);
}

// The address goes to the desktop's opener the way url_open sends it, which
// never passes it through a shell.
void F_Webpage(RValue&, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Both tests are needed, since a value can be of string kind and still hold no text. Other
    // kinds are refused and not converted.
    if (RValue_Kind(&args[0]) != VALUE_STRING || RValue_GetStringPtr(&args[0]) == nullptr) {
        Error_ReportRuntime("Failed to open the webpage.", false);
        return;
    }
    RValue opened{};
    // A real 0 from url_open is taken as success. Starting from 1 makes a call that writes no
    // result count as a failure, as does a result that is not a real.
    RValue_SetReal(&opened, 1);
    // The builtin gets its own argument slot. Only opened is released afterwards, because address
    // was copied from an argument that belongs to the caller.
    RValue address = args[0];
    Action_CallBuiltin("url_open", opened, self, other, 1, &address);
    if (RValue_Kind(&opened) != VALUE_REAL || opened.val != 0) Error_ReportRuntime("Failed to open the webpage.", false);
    RValue_Release(&opened);
}

// Leaves the result untouched. Binding a name to this keeps the name known, so a call to it passes
// without effect.
void F_Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

} // namespace

// Ties each action name to its handler. Where an action needs no work of its own, Action_Forward
// is bound with the target builtin's name as its template argument, and no handler is written
// here.
void Function_ActionDraw_Register()
{
    Function_Bind("action_set_score", F_SetScore);
    // The type must match the global behind the pointer: int32_t for score and lives, double for
    // health.
    Function_Bind("action_if_score", F_IfCount<int32_t, &g_Score>);
    Function_Bind("action_draw_score", F_DrawCount<&g_Score>);
    Function_Bind("action_set_life", F_SetLife);
    Function_Bind("action_if_life", F_IfCount<int32_t, &g_Lives>);
    Function_Bind("action_draw_life", F_DrawCount<&g_Lives>);
    Function_Bind("action_draw_life_images", F_DrawLifeImages);
    Function_Bind("action_set_health", F_SetHealth);
    Function_Bind("action_if_health", F_IfCount<double, &g_Health>);
    Function_Bind("action_draw_health", F_DrawHealth);
    Function_Bind("action_set_caption", F_SetCaption);
    Function_Bind("action_highscore_show", F_HighscoreShow);
    Function_Bind("action_highscore_clear", Action_Forward<"highscore_clear">);
    Function_Bind("action_draw_variable", F_DrawVariable);

    Function_Bind("action_draw_sprite", F_DrawSprite);
    Function_Bind("action_draw_background", F_DrawBackground);
    Function_Bind("action_draw_text", F_DrawText);
    Function_Bind("action_draw_text_transformed", F_DrawTextTransformed);
    Function_Bind("action_draw_rectangle", F_DrawRectangle);
    Function_Bind("action_draw_gradient_hor", F_DrawGradient<true>);
    Function_Bind("action_draw_gradient_vert", F_DrawGradient<false>);
    Function_Bind("action_draw_ellipse", F_DrawEllipse);
    Function_Bind("action_draw_ellipse_gradient", F_DrawEllipseGradient);
    Function_Bind("action_draw_line", F_DrawLine);
    Function_Bind("action_draw_arrow", F_DrawArrow);
    // Binds one handler under both spellings, so the two cannot drift apart.
    Function_BindSpellings("action_colour", "action_color", F_Colour);
    Function_Bind("action_font", F_Font);

    Function_Bind("action_cd_play", Action_Forward<"cd_play">);
    Function_Bind("action_cd_stop", Action_Forward<"cd_stop">);
    // Pause and resume ask cd_present first; play and stop are forwarded without that test.
    Function_Bind("action_cd_pause", F_CdWhenPresent<"cd_pause">);
    Function_Bind("action_cd_resume", F_CdWhenPresent<"cd_resume">);
    Function_Bind("action_cd_present", Action_Forward<"cd_present">);
    Function_Bind("action_cd_playing", Action_Forward<"cd_playing">);
    Function_Bind("action_webpage", F_Webpage);

    for (const char* name : {"action_path_old", "action_draw_font", "action_draw_font_old", "action_fill_color",
                             "action_fill_colour", "action_line_color", "action_line_colour", "action_highscore"})
        Function_Bind(name, F_Nothing);
}
