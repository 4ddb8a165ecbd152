// The dialog builtins against a scripted dialog program: what the program is
// asked, what the game gets back, and the asynchronous answers delivered to an
// instance's dialog event.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "code/Code_Error.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "data/LoadSave.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Process.h"
#include "shell/Async_Queue.h"
#include "shell/Dialog_File.h"
#include "support/BuiltinCall.h"
#include "support/CompiledCodeScope.h"
#include "support/DsMapRead.h"
#include "support/WorldBuilder.h"
#include "world/Event_Lists.h"
#include "world/Event_Perform.h"
#include "world/Variable_Instance.h"

namespace {

// The scripted program: every start, and the answers it gives in turn (the
// last one again once they run out).
struct Reply {
    // Started, exit code 0 and no text, which is also what ScriptedDialog answers when a test sets
    // no replies.
    Reply() = default;
    Reply(std::string text, int code, bool ran = true) : output(std::move(text)), exitCode(code), started(ran) {}
    std::string output;
    int exitCode = 0;
    bool started = true;
};
// The size is also the index of the next reply, so setting new replies without clearing this does
// not start them from the first.
std::vector<std::vector<std::string>> s_calls;
std::vector<Reply> s_replies;
std::vector<std::string> s_boxes;

bool ScriptedDialog(const std::vector<std::string>& args, std::string& output, int& exitCode)
{
    // The index is taken before this call is recorded: with three replies, calls 0, 1 and 2 get
    // one each and call 3 gets reply 2 again. No replies at all is a case of its own, because
    // size() - 1 would wrap around to a huge index.
    const Reply reply = s_replies.empty() ? Reply{} : s_replies[std::min(s_calls.size(), s_replies.size() - 1)];
    s_calls.push_back(args);
    output = reply.output;
    exitCode = reply.exitCode;
    return reply.started;
}

void RecordBox(const char*, const char* text)
{
    s_boxes.push_back(text);
}

// What the dialog event read from async_load.
struct Delivered {
    double id, status, value;
    std::string result, username, password;
    // Lets one comparison cover all six members, the numbers by exact value.
    bool operator==(const Delivered&) const = default;
};
std::vector<Delivered> s_delivered;

// Runs as the listener's event code. It looks async_load up by name, takes the number found there
// as a map, and copies the values out so that the test can compare them after the event is over.
void fsl_dialog(CInstance* self, CInstance*)
{
    RValue loaded{};
    Variable_GetValue(self, Variable_BuiltInFind("async_load"), ARRAY_INDEX_NONE, &loaded);
    const int32_t map = int32_t(loaded.val);
    s_delivered.push_back({MapReal(map, "id"), MapReal(map, "status"), MapReal(map, "value"),
                           MapText(map, "result"), MapText(map, "username"), MapText(map, "password")});
}

LinkCodeEntry s_codeTable[] = {{"fsl_dialog", {fsl_dialog}}};

// True when the scripted program was started with this argument.
bool HasArgument(const std::vector<std::string>& call, const std::string& argument)
{
    // Compares whole arguments, so "--text=a" does not match "--text=ab".
    return std::find(call.begin(), call.end(), argument) != call.end();
}

class Dialogs : public testing::Test {
protected:
    void SetUp() override
    {
        // One object with one instance listening for the event, so each delivered answer adds
        // exactly one entry to s_delivered. The event is given before the lists are rebuilt, so
        // that they include it.
        World_Build({{"obj_listener", -100}});
        World_GiveEvent(0, EVENT_OTHER, 63, 0);
        Object_RebuildEventLists();
        World_AddToRoom(100001, 0);
        Variable_InitWith({Variable_RegisterInstanceBuiltins}, {});
        s_calls.clear();
        s_replies.clear();
        s_boxes.clear();
        s_delivered.clear();
        m_headless = g_Headless;
        m_errors = g_ErrorDialogEnabled;
        // Both switches have to allow dialogs, as either one alone holds them back.
        g_Headless = false;
        g_ErrorDialogEnabled = true;
        Dialog_SetFileDialogRunner(ScriptedDialog);
        Platform_SetMessageBoxHook(RecordBox);
    }
    void TearDown() override
    {
        // Requests go first, while the runner, the room and the objects they could involve still
        // exist.
        Async_Free();
        Dialog_SetFileDialogRunner(nullptr);
        Platform_SetMessageBoxHook(nullptr);
        g_Headless = m_headless;
        g_ErrorDialogEnabled = m_errors;
        Variable_BuiltInFree();
        Object_FreeEventLists();
        Room_Destroy(Run_Room);
        // Destroying the room leaves the global pointing at it, so it is cleared for the next
        // test.
        Run_Room = nullptr;
        Object_Free();
    }
    // A result that is not a real becomes -99, which keeps an undefined result apart from the 0 of
    // a refused question.
    static double CallReal(const char* name, std::vector<RValue> args)
    {
        RValue result = CallBuiltin(name, std::move(args));
        const double value = result.kind == VALUE_REAL ? result.val : -99;
        RValue_Release(&result);
        return value;
    }
    // The text is copied before the release, since the pointer belongs to the result. A null
    // pointer becomes "<no text>", so it cannot pass for the empty string of a cancelled dialog.
    static std::string CallText(const char* name, std::vector<RValue> args)
    {
        RValue result = CallBuiltin(name, std::move(args));
        const char* text = RValue_GetStringPtr(&result);
        std::string value = text != nullptr ? text : "<no text>";
        RValue_Release(&result);
        return value;
    }

    // Members are constructed before SetUp and destroyed after TearDown, so both scopes cover the
    // whole life of the world built there.
    LinkRecordScope m_code{s_codeTable};
    BuiltinRegistryScope m_builtins;
    bool m_headless = false, m_errors = true;
};

} // namespace

TEST_F(Dialogs, AsynchronousAnswersArriveAsTheirMaps)
{
    // For input, "12abc" gives status 1, the leading number 12 as value and the whole text as
    // result; a cancel gives zeros and no text. A login takes the first output line as the name
    // and the second as the password, with status 3. An empty name turns the status to 0, though
    // the password is still delivered.
    struct Case {
        const char* name;
        const char* builtin;
        Reply reply;
        Delivered expected;  // id filled in by the test
    } cases[] = {
        {"input OK", "get_string_async", {"12abc\n", 0}, {0, 1, 12, "12abc", "", ""}},
        {"input cancelled", "get_integer_async", {"", 1}, {0, 0, 0, "", "", ""}},
        {"no dialog program", "get_string_async", {"", 0, false}, {0, 0, 0, "", "", ""}},
        {"question yes", "show_question_async", {"", 0}, {0, 1, 1, "1", "", ""}},
        {"question no", "show_question_async", {"", 1}, {0, 0, 0, "", "", ""}},
        {"login", "get_login_async", {"ab\npass word\n", 0}, {0, 3, -99, "", "ab", "pass word"}},
        {"login without a name", "get_login_async", {"\npw\n", 0}, {0, 0, -99, "", "", "pw"}},
        {"login cancelled", "get_login_async", {"", 1}, {0, 0, -99, "", "", ""}},
        {"message", "show_message_async", {"", 0}, {0, 1, -99, "", "", ""}},
    };
    for (Case& c : cases) {
        // A single reply is repeated however many calls went before, so s_calls need not be
        // cleared between cases.
        s_replies = {c.reply};
        s_delivered.clear();
        const double id = CallReal(c.builtin, {MakeText("Prompt"), MakeText("def")});
        // The id is known only once the builtin has returned, which is why the cases are not
        // const.
        c.expected.id = id;
        Async_ProcessRequests();
        ASSERT_EQ(s_delivered.size(), 1u) << c.name;
        EXPECT_EQ(s_delivered[0], c.expected) << c.name;
    }
    // The message is the one case shown in a message box; the other eight leave no text here.
    EXPECT_EQ(s_boxes, std::vector<std::string>{"Prompt"});
}

TEST_F(Dialogs, QueuedDialogsShowOneAtATimeOldestFirst)
{
    s_replies = {{"first\n", 0}, {"second\n", 0}, {"third\n", 0}};
    // Kept in the order of the calls, to tie each answer below to its own request.
    const double ids[] = {CallReal("get_string_async", {MakeText("a"), MakeText("")}),
                          CallReal("get_string_async", {MakeText("b"), MakeText("")}),
                          CallReal("get_string_async", {MakeText("c"), MakeText("")})};
    // Only the first is on the screen until its answer is delivered; the
    // program answers at once, so the next ones follow in the same pass.
    ASSERT_EQ(s_calls.size(), 1u);
    Async_ProcessRequests();
    ASSERT_EQ(s_calls.size(), 3u);
    const char* prompts[] = {"--text=a", "--text=b", "--text=c"};
    const char* answers[] = {"first", "second", "third"};
    ASSERT_EQ(s_delivered.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(HasArgument(s_calls[i], prompts[i])) << i;
        EXPECT_EQ(s_delivered[i].id, ids[i]) << i;
        EXPECT_EQ(s_delivered[i].result, answers[i]) << i;
    }
    // A second pass finds nothing waiting: no prompt is shown again and no answer is delivered
    // twice.
    Async_ProcessRequests();
    EXPECT_EQ(s_calls.size(), 3u);
    EXPECT_EQ(s_delivered.size(), 3u);
}

TEST_F(Dialogs, ModalInputAndQuestions)
{
    // The default's "#" is a line break; the prompt goes as it is.
    s_replies = {{"12abc\n", 0}};
    EXPECT_EQ(CallReal("get_integer", {MakeText("How many?"), MakeText("a#b")}), 12);
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_TRUE(HasArgument(s_calls[0], "--entry"));
    EXPECT_TRUE(HasArgument(s_calls[0], "--text=How many?"));
    EXPECT_TRUE(HasArgument(s_calls[0], "--entry-text=a\rb"));

    // The same reply is still in force, so the text that read as the number 12 above now comes
    // back whole.
    EXPECT_EQ(CallText("get_string", {MakeText("Name"), MakeText("")}), "12abc");
    // The exit code decides before the output does: "typed" is dropped because the program
    // reported a cancel.
    s_replies = {{"typed\n", 1}};
    EXPECT_EQ(CallText("get_string", {MakeText("Name"), MakeText("")}), "");
    // A cancelled get_integer sets no result.
    RValue result = CallBuiltin("get_integer", {MakeText("n"), MakeReal(5)});
    EXPECT_EQ(result.kind, VALUE_UNDEFINED);

    // For a question the exit code is the answer: 0 means yes and returns 1, while 1 means no and
    // returns 0.
    s_replies = {{"", 0}};
    EXPECT_EQ(CallReal("show_question", {MakeText("Quit?")}), 1);
    EXPECT_EQ(CallReal("action_if_question", {MakeText("Quit?")}), 1);
    s_replies = {{"", 1}};
    // A "#" becomes a newline here, and a backslash in front keeps it as a plain "#".
    EXPECT_EQ(CallReal("show_question", {MakeText("Quit?#Really\\#1?")}), 0);
    EXPECT_TRUE(HasArgument(s_calls.back(), "--question"));
    EXPECT_TRUE(HasArgument(s_calls.back(), "--text=Quit?\nReally#1?"));

    // The message box gets a carriage return for "#", where the question got a newline.
    CallBuiltin("show_message", {MakeText("one#two")});
    EXPECT_EQ(s_boxes, std::vector<std::string>{"one\rtwo"});
}

TEST_F(Dialogs, NoDialogUnderHeadlessOrNoErrors)
{
    // A willing answer stands ready, so a dialog that got through would return 1 or "yes" and not
    // the 0 and "" expected below.
    s_replies = {{"yes\n", 0}};
    for (bool headless : {true, false}) {
        g_Headless = headless;
        g_ErrorDialogEnabled = headless;  // one or the other holds dialogs back
        EXPECT_EQ(CallReal("show_question", {MakeText("q")}), 0);
        EXPECT_EQ(CallText("get_string", {MakeText("p"), MakeText("d")}), "");
        EXPECT_EQ(CallText("get_open_filename", {MakeText("All|*.*"), MakeText("")}), "");
        CallReal("get_string_async", {MakeText("p"), MakeText("d")});
        s_delivered.clear();
        // The asynchronous request is still answered, with status 0, so a game that waits for the
        // event gets one even when no dialog can be shown.
        Async_ProcessRequests();
        ASSERT_EQ(s_delivered.size(), 1u);
        EXPECT_EQ(s_delivered[0].status, 0);
    }
    EXPECT_TRUE(s_calls.empty());
}

// A proposed name and folder are joined into one --filename argument. A picked save path without
// an extension takes that of the first filter, so "/tmp/shot" becomes "/tmp/shot.png", while
// "/tmp/shot.jpg" stays as it is although the filter names *.png.
TEST_F(Dialogs, FileDialogsProposeAPathAndLetThePickThroughTheSandbox)
{
    struct Case {
        const char* name;
        const char* builtin;
        std::vector<RValue> args;
        Reply reply;
        std::vector<std::string> arguments;  // among those the program gets
        const char* expected;
        // The list that must gain one entry when a path is picked and none on a cancel: reading
        // for the open dialog, saving for the others.
        Whitelist* list;
    } cases[] = {
        {"open",
         "get_open_filename_ext",
         {MakeText("Levels|*.lvl"), MakeText("one.lvl"), MakeText("/home/p/levels"), MakeText("Pick")},
         {"/home/p/levels/two.lvl\n", 0},
         {"--file-selection", "--filename=/home/p/levels/one.lvl", "--title=Pick", "--file-filter=Levels | *.lvl"},
         "/home/p/levels/two.lvl",
         &g_ReadWhitelist},
        {"save adds the extension",
         "get_save_filename",
         {MakeText("Pictures|*.png|All|*.*"), MakeText("shot")},
         {"/tmp/shot\n", 0},
         {"--save", "--confirm-overwrite", "--filename=shot"},
         "/tmp/shot.png",
         &g_SaveWhitelist},
        {"save keeps a given extension",
         "get_save_filename",
         {MakeText("Pictures|*.png"), MakeText("")},
         {"/tmp/shot.jpg\n", 0},
         {"--save"},
         "/tmp/shot.jpg",
         &g_SaveWhitelist},
        {"cancelled", "get_save_filename", {MakeText("Pictures|*.png"), MakeText("")}, {"", 1}, {"--save"}, "",
         &g_SaveWhitelist},
    };
    for (Case& c : cases) {
        s_replies.assign(1, c.reply);
        s_calls.clear();
        // The fixture does not empty these lists, so the growth is checked and not the size
        // itself.
        const size_t before = c.list->size();
        // The arguments are moved into the call, so a case can be run once only.
        EXPECT_EQ(CallText(c.builtin, std::move(c.args)), c.expected) << c.name;
        ASSERT_EQ(s_calls.size(), 1u) << c.name;
        for (const std::string& argument : c.arguments)
            EXPECT_TRUE(HasArgument(s_calls[0], argument)) << c.name << ": " << argument;
        EXPECT_EQ(c.list->size(), before + (c.expected[0] != '\0' ? 1u : 0u)) << c.name;
    }
}
