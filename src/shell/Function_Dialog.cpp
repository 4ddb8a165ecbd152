// The dialog builtins: messages, questions, text input and logins, modal and
// asynchronous, the open and save dialogs of the file builtins, the error
// report of show_error, and the dialogs that exist only by name.
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/Dialog_Message.h"
#include "foundation/RValue.h"
#include "shell/Dialog_File.h"
#include "shell/Dialog_Input.h"
#include "shell/Function_Input.h"
#include "shell/IO_Main.h"

namespace {

// Returns the text by value. The callers take c_str() of this temporary inside the call that uses
// it, so it lives until that call returns; keeping the pointer past the statement would leave it
// dangling.
std::string MessageText(const RValue& value)
{
    return Dialog_MessageText(value);
}

// Serves show_message and action_message alike. It writes no result, so the script sees whatever
// the caller put there beforehand.
void F_ShowMessage(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    Dialog_ShowMessage(MessageText(BuiltinArgs(argc, args)[0]).c_str());
    // Runs after the modal dialog has closed, so that keys and clicks made while it was up do not
    // reach the game.
    IO_Clear();
}

// A question asked with an empty caption: the action's form of show_question.
template <bool Captioned>
void F_ShowQuestion(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // The caption is chosen at compile time. The answer is true only for a confirmed dialog, so
    // No, a closed window and a dialog that could not be shown all give 0.
    const bool yes = Dialog_Question(Captioned ? g_DisplayName : "", MessageText(BuiltinArgs(argc, args)[0]).c_str());
    RValue_SetReal(&result, yes ? 1.0 : 0.0);
    IO_Clear();
}

// Ask receives the caption and the text and returns the request's id. The message and the question
// share this signature, so one body serves both.
template <int32_t (*Ask)(const char*, const char*)>
void F_ShowAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // The script compares this id with the "id" entry of the map delivered later. The request
    // copies both texts, so the temporary may end with this statement. When no other dialog is
    // queued, this one is shown before Ask returns.
    RValue_SetReal(&result, double(Ask(g_DisplayName, MessageText(BuiltinArgs(argc, args)[0]).c_str())));
    IO_Clear();
}

// get_string and get_integer: a cancelled get_string gives the empty text, a
// cancelled get_integer no result at all.
template <bool Integer>
void F_GetInput(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // The prompt is read as a string, while the default goes through MessageText, which makes text
    // of the value it is given, so a script may pass a number there.
    const BuiltinArgs view(argc, args);
    const char* prompt = VVGetString(view, 0);
    std::string answer;
    // The answer is left untouched on cancel and therefore stays empty.
    const bool confirmed = Dialog_InputQuery(g_DisplayName, prompt, MessageText(view[1]).c_str(), answer);
    if (Integer) {
        // strtod takes the number at the start of the text and drops the rest: "12abc" gives 12,
        // "abc" gives 0 and "3.7" stays 3.7. A cancelled dialog skips this, which keeps it apart
        // from an entered 0.
        if (confirmed) RValue_SetReal(&result, std::strtod(answer.c_str(), nullptr));
    } else {
        // A cancelled dialog and an empty text that was confirmed look the same to the script.
        RValue_SetString(&result, confirmed ? answer.c_str() : "");
    }
    IO_Clear();
}

// Bound for both get_string_async and get_integer_async. The delivered map holds the answer as
// text under "result" and as a number under "value", so the script picks the form it wants and no
// separate integer version is needed.
void F_GetInputAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    const char* prompt = VVGetString(view, 0);
    RValue_SetReal(&result, double(Dialog_InputQueryAsync(g_DisplayName, prompt, MessageText(view[1]).c_str())));
}

void F_GetLoginAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    // Copied into a string of its own, so that reading the second argument cannot affect it.
    const std::string user = VVGetString(view, 0);
    RValue_SetReal(&result, double(Dialog_LoginAsync(user.c_str(), VVGetString(view, 1))));
}

using FileDialogFn = std::optional<std::string> (*)(const char*, const char*, const char*, const char*);

// The path picked is let through the sandbox: for reading from an open
// dialog, for writing from a save dialog.
template <FileDialogFn Ask, Whitelist* List, bool Extended>
void F_GetFileName(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    // The arguments are copied before the dialog runs, so the pointers handed to Ask belong to
    // these locals and last through the call.
    const std::string filter = VVGetString(view, 0);
    const std::string name = VVGetString(view, 1);
    std::string folder, title;
    // Only the _ext builtins carry a folder and a title. The short forms never read arguments 2
    // and 3 and pass both as empty texts.
    if (Extended) {
        folder = VVGetString(view, 2);
        title = VVGetString(view, 3);
    }
    const std::optional<std::string> path = Ask(filter.c_str(), name.c_str(), folder.c_str(), title.c_str());
    // The path enters the list before the script receives it, so the script can use it at once. A
    // dialog without a pick adds nothing and answers the empty text.
    if (path) LoadSave_AddToWhitelist(*List, path->c_str(), false);
    RValue_SetString(&result, path ? path->c_str() : "");
    IO_Clear();
}

// Hands the text and the flag of the second argument to the runtime's error report. It sets no
// result and does not clear the input itself.
void F_ShowError(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    const std::string text = VVGetString(view, 0);
    Error_ReportRuntime(text.c_str(), VVGetBool(view, 1));
}

// The dialogs this system never had: each says so on the debug console and
// answers its fixed value; those that would have shown a window forget the
// input that came meanwhile.
enum class FixedAnswer { None, Zero, One, EmptyText };
// The line carries its own line feed, as the output call adds none.
struct UnsupportedDialog {
    const char* name;
    const char* line;
    FixedAnswer answer;
    bool clearsInput;
};
// A row's position is the template index of its function. Binding takes its count from the array,
// so a new row is bound without any other change.
constexpr UnsupportedDialog kUnsupported[] = {
    {"show_info", "show_info(str) not supported\n", FixedAnswer::None, true},
    {"load_info", "load_info(str) not supported\n", FixedAnswer::Zero, false},
    {"show_message_ext", "show_message_ext(str,but1,but2,but3) not impleneted\n", FixedAnswer::One, true},
    {"show_menu", "show_menu(str,default) not implemented.\n", FixedAnswer::Zero, true},
    {"show_menu_pos", "show_menu_pos(X,Y,str,default) not implemented.\n", FixedAnswer::Zero, true},
    {"get_color", "get_color(def) is not implemented\n", FixedAnswer::Zero, true},
    {"get_directory", "get_directory(dname) not implemented.\n", FixedAnswer::EmptyText, true},
    {"get_directory_alt", "get_directory_alt(capt,root) not implemented.\n", FixedAnswer::EmptyText, true},
    {"message_background", "message_background(back) not impleneted\n", FixedAnswer::None, false},
    {"message_button", "message_button(spr) not impleneted\n", FixedAnswer::None, false},
    {"message_alpha", "message_alpha(alpha) not impleneted\n", FixedAnswer::None, false},
    {"message_text_font", "message_text_font(name,size,color,style) not impleneted\n", FixedAnswer::None, false},
    {"message_button_font", "message_button_font(name,size,color,style) not impleneted\n", FixedAnswer::None,
     false},
    {"message_input_font", "message_input_font(name,size,color,style) not impleneted\n", FixedAnswer::None,
     false},
    {"message_mouse_color", "message_mouse_color(col) not impleneted\n", FixedAnswer::None, false},
    {"message_input_color", "message_input_color(col) not impleneted\n", FixedAnswer::None, false},
    {"message_position", "message_position(x,y) not impleneted\n", FixedAnswer::None, false},
    {"message_size", "message_size(w,h)not impleneted\n", FixedAnswer::None, false},
    {"message_caption", "message_caption(show,str) not impleneted\n", FixedAnswer::None, false},
};

// A bound function is not told the name it was called by, so each row gets an instance of its own
// with the row number built in.
template <size_t Index>
void F_Unsupported(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    const UnsupportedDialog& dialog = kUnsupported[Index];
    // The line is passed as an argument and not as the format, so a percent sign in it would be
    // printed as it stands.
    g_pDebugConsole->Output("%s", dialog.line);
    switch (dialog.answer) {
    // The result keeps what the caller put there, which differs from answering 0.
    case FixedAnswer::None: break;
    case FixedAnswer::Zero: RValue_SetReal(&result, 0.0); break;
    case FixedAnswer::One: RValue_SetReal(&result, 1.0); break;
    case FixedAnswer::EmptyText: RValue_SetString(&result, ""); break;
    }
    if (dialog.clearsInput) IO_Clear();
}

// The fold over the comma operator binds the rows in table order: index 0 binds "show_info" to
// F_Unsupported<0>, index 1 binds "load_info" to F_Unsupported<1>, and so on.
template <size_t... Index>
void BindUnsupported(std::index_sequence<Index...>)
{
    (Function_Bind(kUnsupported[Index].name, F_Unsupported<Index>), ...);
}

}  // namespace

// The variants of one builtin differ only in their template arguments, so a change to one body
// reaches every name bound to it.
void Function_Dialog_Register()
{
    Function_Bind("show_message", F_ShowMessage);
    Function_Bind("action_message", F_ShowMessage);
    Function_Bind("show_question", F_ShowQuestion<true>);
    Function_Bind("action_if_question", F_ShowQuestion<false>);
    Function_Bind("show_message_async", F_ShowAsync<Dialog_MessageAsync>);
    Function_Bind("show_question_async", F_ShowAsync<Dialog_QuestionAsync>);
    Function_Bind("get_string", F_GetInput<false>);
    Function_Bind("get_integer", F_GetInput<true>);
    Function_Bind("get_string_async", F_GetInputAsync);
    Function_Bind("get_integer_async", F_GetInputAsync);
    Function_Bind("get_login_async", F_GetLoginAsync);
    // The dialog and the list must stay paired: open with the read list, save with the save list.
    // Swapping them would give a picked path the wrong permission.
    Function_Bind("get_open_filename", F_GetFileName<Dialog_GetOpenFileName, &g_ReadWhitelist, false>);
    Function_Bind("get_save_filename", F_GetFileName<Dialog_GetSaveFileName, &g_SaveWhitelist, false>);
    Function_Bind("get_open_filename_ext", F_GetFileName<Dialog_GetOpenFileName, &g_ReadWhitelist, true>);
    Function_Bind("get_save_filename_ext", F_GetFileName<Dialog_GetSaveFileName, &g_SaveWhitelist, true>);
    Function_Bind("show_error", F_ShowError);
    BindUnsupported(std::make_index_sequence<std::size(kUnsupported)>());
}
