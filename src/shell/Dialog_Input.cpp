#include "shell/Dialog_Input.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/Ds_Map.h"
#include "foundation/Dialog_Message.h"
#include "foundation/MemoryManager.h"
#include "platform/Platform_Text.h"
#include "shell/Async_Queue.h"
#include "shell/Dialog_File.h"

namespace {

constexpr const char* kDialogProgram = "zenity";
// Default texts beyond this are cut, as they would be in the edit box.
constexpr size_t kMaxDefaultText = 8193;
constexpr const char* kLoginTitle = "Login";

enum class DialogKind : int32_t { Input = 0, Question = 1, Message = 2, Login = 3 };

// An asynchronous dialog waiting in the dialog queue or answered and waiting
// for delivery.
class DIALOG_REQ_CONTEXT;
void Unqueue(const DIALOG_REQ_CONTEXT* dialog);

class DIALOG_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
public:
    DIALOG_REQ_CONTEXT(DialogKind kind, const char* text1, const char* text2, const char* text3,
                       HttpCompletionFn completion)
        : HTTP_REQ_CONTEXT(nullptr, 0, completion, nullptr, nullptr, false),
          m_Kind(kind), m_Text1(Copy(text1)), m_Text2(Copy(text2)), m_Text3(Copy(text3))
    {
        m_Flag = 1;
    }
    // A request deleted undelivered (at shutdown) leaves the queue too.
    ~DIALOG_REQ_CONTEXT() override { Unqueue(this); }
    DIALOG_REQ_CONTEXT(const DIALOG_REQ_CONTEXT&) = delete;
    DIALOG_REQ_CONTEXT& operator=(const DIALOG_REQ_CONTEXT&) = delete;

    static std::string Copy(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

    DIALOG_REQ_CONTEXT* m_pNextDialog = nullptr;  // queued before this one
    DialogKind m_Kind;
    std::string m_Text1, m_Text2, m_Text3;
};

// The newest queued dialog; each links to the one queued before it.
DIALOG_REQ_CONTEXT* s_dialogQueue = nullptr;

void Unqueue(const DIALOG_REQ_CONTEXT* dialog)
{
    for (DIALOG_REQ_CONTEXT** link = &s_dialogQueue; *link != nullptr; link = &(*link)->m_pNextDialog) {
        if (*link != dialog) continue;
        *link = (*link)->m_pNextDialog;
        return;
    }
}

// A dialog's answer, and whether the player confirmed it.
struct Answer {
    bool confirmed = false;
    std::string text;
};

std::string WithoutLineEnd(std::string text)
{
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

Answer Run(const std::vector<std::string>& args)
{
    Answer answer;
    if (Dialog_Suppressed()) return answer;
    std::string output;
    int exitCode = -1;
    if (!Dialog_RunProgram(args, output, exitCode)) return answer;
    answer.confirmed = exitCode == 0;
    if (answer.confirmed) answer.text = WithoutLineEnd(std::move(output));
    return answer;
}

Answer AskInput(const std::string& title, const std::string& prompt, const std::string& defaultText)
{
    return Run({kDialogProgram, "--entry", "--title=" + title, "--text=" + Platform_LineFeeds(prompt),
                "--entry-text=" + defaultText.substr(0, kMaxDefaultText)});
}

Answer AskQuestion(const std::string& title, const std::string& question)
{
    return Run({kDialogProgram, "--question", "--no-markup", "--title=" + title,
                "--text=" + Platform_LineFeeds(question)});
}

// The login form answers the user name and the password on a line each.
Answer AskLogin()
{
    return Run({kDialogProgram, "--forms", std::string("--title=") + kLoginTitle, "--add-entry=Username",
                "--add-password=Password", "--separator=\n"});
}

// Hands an answer of `size` bytes to the request with that id: finished,
// data the bytes plus a terminating zero, received `received` bytes. An id
// no longer queued drops the answer.
void Complete(int32_t id, int32_t httpStatus, const char* bytes, int32_t size, int32_t received)
{
    Http_Lock();
    HTTP_REQ_CONTEXT* record = nullptr;
    for (HTTP_REQ_CONTEXT* r = Async_RequestList; r != nullptr; r = r->m_pNext)
        if (r->m_ID == id) {
            record = r;
            break;
        }
    if (record != nullptr) {
        MemoryManager_Free(record->m_pData);
        record->m_pData = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(size) + 1, __FILE__, __LINE__, false));
        std::memcpy(record->m_pData, bytes, size_t(size));
        record->m_pData[size] = 0;
        record->m_Capacity = size + 1;
        record->m_Received = received;
        record->m_HttpStatus = httpStatus;
        record->m_Status = kHttpStatusFinished;
    }
    Http_Unlock();
}

void CompleteWithText(int32_t id, int32_t value, const std::string& text)
{
    Complete(id, value, text.c_str(), int32_t(text.size()), int32_t(text.size()) + 1);
}

// The login answer: the user name, a zero, the password. Its status is the
// user name's length + 1, or 0 for none.
void CompleteLogin(int32_t id, const std::string& user, const std::string& password)
{
    std::string bytes = user;
    bytes.push_back('\0');
    bytes += password;
    const int32_t n = int32_t(user.size());
    Complete(id, n > 0 ? n + 1 : 0, bytes.c_str(), int32_t(bytes.size()), n);
}

// Shows a dialog of the queue and completes its request with the answer.
void Show(const DIALOG_REQ_CONTEXT& dialog)
{
    const int32_t id = dialog.m_ID;
    switch (dialog.m_Kind) {
    case DialogKind::Input: {
        const Answer answer = AskInput(dialog.m_Text1, dialog.m_Text2, dialog.m_Text3);
        CompleteWithText(id, answer.confirmed ? 1 : 0, answer.text);
        break;
    }
    case DialogKind::Question: {
        const Answer answer = AskQuestion(dialog.m_Text1, dialog.m_Text2);
        CompleteWithText(id, answer.confirmed ? 1 : 0, answer.confirmed ? "1" : "");
        break;
    }
    case DialogKind::Message:
        if (!Dialog_Suppressed()) Dialog_ShowMessage(dialog.m_Text2.c_str());
        CompleteWithText(id, 1, "OK");
        break;
    case DialogKind::Login: {
        const Answer answer = AskLogin();
        const size_t cut = answer.text.find('\n');
        if (answer.confirmed)
            CompleteLogin(id, answer.text.substr(0, cut),
                          cut == std::string::npos ? std::string() : answer.text.substr(cut + 1));
        else
            CompleteLogin(id, std::string(), std::string());
        break;
    }
    }
}

void ShowNext()
{
    if (s_dialogQueue == nullptr) return;
    const DIALOG_REQ_CONTEXT* oldest = s_dialogQueue;
    while (oldest->m_pNextDialog != nullptr) oldest = oldest->m_pNextDialog;
    Show(*oldest);
}

// Takes the delivered request out of the dialog queue and shows the next.
void Finish(HTTP_REQ_CONTEXT* record)
{
    Unqueue(static_cast<DIALOG_REQ_CONTEXT*>(record));
    ShowNext();
}

const char* AnswerText(const HTTP_REQ_CONTEXT* record)
{
    return record->m_pData != nullptr ? reinterpret_cast<const char*>(record->m_pData) : "";
}

// The number at the start of an answer; 0 when it starts with none.
double LeadingNumber(const char* text)
{
    return std::strtod(text, nullptr);
}

int32_t OnInputResult(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId)
{
    const char* answer = AnswerText(record);
    *mapId = DsMap_CreateWithPairs(4, "id", double(record->m_ID), nullptr, "result", 0.0, answer, "value",
                                   LeadingNumber(answer), nullptr, "status", double(record->m_HttpStatus), nullptr);
    Finish(record);
    return kAsyncEventDialog;
}

int32_t OnMessageResult(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId)
{
    *mapId = DsMap_CreateWithPairs(2, "id", double(record->m_ID), nullptr, "status", double(record->m_HttpStatus),
                                   nullptr);
    Finish(record);
    return kAsyncEventDialog;
}

int32_t OnLoginResult(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId)
{
    const char* user = AnswerText(record);
    // The password follows the user name's terminating zero when the data goes on.
    const size_t userSize = std::strlen(user);
    const char* password =
        record->m_pData != nullptr && int32_t(userSize) + 1 < record->m_Capacity ? user + userSize + 1 : "";
    *mapId = DsMap_CreateWithPairs(4, "id", double(record->m_ID), nullptr, "username", 0.0, user, "password", 0.0,
                                   password, "status", double(record->m_HttpStatus), nullptr);
    Finish(record);
    return kAsyncEventDialog;
}

int32_t Queue(DialogKind kind, const char* text1, const char* text2, const char* text3)
{
    static constexpr HttpCompletionFn kCompletions[] = {OnInputResult, OnInputResult, OnMessageResult,
                                                        OnLoginResult};
    auto* dialog = new DIALOG_REQ_CONTEXT(kind, text1, text2, text3, kCompletions[int(kind)]);
    const bool wasEmpty = s_dialogQueue == nullptr;
    dialog->m_pNextDialog = s_dialogQueue;
    s_dialogQueue = dialog;
    const int32_t id = dialog->m_ID;
    if (wasEmpty) ShowNext();
    return id;
}

}  // namespace

bool Dialog_InputQuery(const char* title, const char* prompt, const char* defaultText, std::string& answer)
{
    const Answer given = AskInput(DIALOG_REQ_CONTEXT::Copy(title), DIALOG_REQ_CONTEXT::Copy(prompt),
                                  DIALOG_REQ_CONTEXT::Copy(defaultText));
    if (!given.confirmed) return false;
    answer = given.text;
    return true;
}

bool Dialog_Question(const char* title, const char* question)
{
    return AskQuestion(DIALOG_REQ_CONTEXT::Copy(title), DIALOG_REQ_CONTEXT::Copy(question)).confirmed;
}

int32_t Dialog_InputQueryAsync(const char* title, const char* prompt, const char* defaultText)
{
    return Queue(DialogKind::Input, title, prompt, defaultText);
}

int32_t Dialog_QuestionAsync(const char* title, const char* question)
{
    return Queue(DialogKind::Question, title, question, nullptr);
}

int32_t Dialog_MessageAsync(const char* title, const char* message)
{
    return Queue(DialogKind::Message, title, message, nullptr);
}

int32_t Dialog_LoginAsync(const char* userName, const char* password)
{
    return Queue(DialogKind::Login, userName, password, nullptr);
}
