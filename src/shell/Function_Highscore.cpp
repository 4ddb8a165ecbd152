// The highscore builtins: the table's entries added, read, cleared and drawn.
// The builtins that would show the table in a window of its own only store
// their settings and clear the input, as closing such a window would.
#include <cstdio>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "draw/Graphics_Text.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "shell/IO_Main.h"
#include "shell/Run_Score.h"

namespace {

// highscore_clear()
void F_HighscoreClear(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Highscore_Clear();
}

// highscore_add(name, score)
void F_HighscoreAdd(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    Highscore_Add(name, VVGetInt32(args, 1));
}

// highscore_add_current(): the score under a stand-in name.
void F_HighscoreAddCurrent(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Highscore_Add("DEFAULT", g_Score);
    IO_Clear();
}

// highscore_value(place)
void F_HighscoreValue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, Highscore_Value(VVGetInt32(args, 0)));
}

// highscore_name(place): "" for a place without a name.
void F_HighscoreName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = Highscore_Name(VVGetInt32(args, 0));
    RValue_SetString(&result, name != nullptr ? name : "");
}

// draw_highscore(x1, y1, x2, y2): a line per place, names from x1, scores
// ending at x2, in the current font, colour and alignment.
void F_DrawHighscore(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t x1 = VVGetInt32(args, 0), y1 = VVGetInt32(args, 1);
    const int32_t x2 = VVGetInt32(args, 2), y2 = VVGetInt32(args, 3);
    const int32_t step = int32_t((int64_t(y2) - y1) / kHighscorePlaces);
    int64_t y = y1;
    for (int32_t place = 1; place <= kHighscorePlaces; ++place, y += step) {
        if (const char* name = Highscore_Name(place)) {
            std::vector<char> text(name, name + std::char_traits<char>::length(name) + 1);
            GR_Text_Draw(float(x1), float(y), text.data(), -1, -1);
        }
        char score[16];
        std::snprintf(score, sizeof(score), "%d", Highscore_Value(place));
        const int32_t width = GR_Text_Width(score, -1);
        GR_Text_Draw(float(int64_t(x2) - width), float(y), score, -1, -1);
    }
}

// highscore_show(number): no window; the input is cleared.
void F_HighscoreShow(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    VVGetInt32(args, 0);
    IO_Clear();
}

// highscore_show_ext(number, background, border, new colour, other colour,
// font name, font size)
void F_HighscoreShowExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    HighscoreSettings& s = g_HighscoreSettings;
    s.background = VVGetInt32(args, 1);
    s.border = VVGetBool(args, 2);
    s.newColour = VVGetInt32(args, 3);
    s.otherColour = VVGetInt32(args, 4);
    if (const char* font = VVGetString(args, 5)) s.fontName = font;
    s.fontSize = VVGetInt32(args, 6);
    F_HighscoreShow(result, self, other, argc, argv);
}

void F_HighscoreSetBackground(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    g_HighscoreSettings.background = VVGetInt32(args, 0);
}

void F_HighscoreSetBorder(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    g_HighscoreSettings.border = VVGetBool(args, 0);
}

// highscore_set_colors(back, new, other)
void F_HighscoreSetColours(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    g_HighscoreSettings.backColour = VVGetInt32(args, 0);
    g_HighscoreSettings.newColour = VVGetInt32(args, 1);
    g_HighscoreSettings.otherColour = VVGetInt32(args, 2);
}

// highscore_set_font(name, size, style): the style is not kept.
void F_HighscoreSetFont(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    if (name == nullptr) return;
    g_HighscoreSettings.fontName = name;
    g_HighscoreSettings.fontSize = VVGetInt32(args, 1);
}

// highscore_set_strings(caption, nobody, escape)
void F_HighscoreSetStrings(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    std::string* texts[] = {&g_HighscoreSettings.caption, &g_HighscoreSettings.nobody,
                            &g_HighscoreSettings.escape};
    for (int i = 0; i < 3; ++i) {
        const char* text = VVGetString(args, i);
        *texts[i] = text != nullptr ? text : "";
    }
}

} // namespace

// Binds the highscore builtins of the "Interaction.." table.
void Function_Highscore_Register()
{
    Function_Bind("highscore_show", F_HighscoreShow);
    Function_Bind("highscore_set_background", F_HighscoreSetBackground);
    Function_Bind("highscore_set_border", F_HighscoreSetBorder);
    Function_Bind("highscore_set_font", F_HighscoreSetFont);
    Function_Bind("highscore_set_strings", F_HighscoreSetStrings);
    Function_Bind("highscore_set_colors", F_HighscoreSetColours);
    Function_Bind("highscore_show_ext", F_HighscoreShowExt);
    Function_Bind("highscore_clear", F_HighscoreClear);
    Function_Bind("highscore_add", F_HighscoreAdd);
    Function_Bind("highscore_add_current", F_HighscoreAddCurrent);
    Function_Bind("highscore_value", F_HighscoreValue);
    Function_Bind("highscore_name", F_HighscoreName);
    Function_Bind("draw_highscore", F_DrawHighscore);
}
