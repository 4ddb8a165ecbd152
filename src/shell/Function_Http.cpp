// http_get, http_get_file, http_post_string and http_request: each starts a
// request and answers its id at once; the completion chosen here turns the
// finished request into the result map of the HTTP event (62).
#include <cstdio>
#include <cstring>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/IBuffer.h"
#include "data/LoadSave.h"
#include "data/Support_File.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "foundation/RefString.h"
#include "shell/Http_Request.h"
#include "shell/Http_Transfer.h"

namespace {

bool IsWebAddress(const char* url)
{
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

// 0 when at least one byte arrived, -1 otherwise; -1 also for a transfer
// that a time or speed limit or the bound of all answers ended, whatever
// arrived before.
double ReceivedStatus(const HTTP_REQ_CONTEXT* request)
{
    return request->m_Received > 0 && !Http_Failed(request) ? 0.0 : -1.0;
}

// The received bytes as text: it ends at the first NUL of the body. The
// text is handed over in the block it arrived in, not copied.
int32_t Http_OnStringResult(HTTP_REQ_CONTEXT* request, void*, int32_t* mapId)
{
    *mapId = DsMap_CreateWithPairs(5, "id", double(request->m_ID), nullptr, "url", 0.0, request->m_pURL,
                                   "http_status", double(request->m_HttpStatus), nullptr, "response_headers",
                                   double(request->m_HeaderMap), nullptr, "status", ReceivedStatus(request), nullptr);
    RValue key{}, text{};
    RValue_SetString(&key, "result");
    RefString* record = Http_TakeBodyAsText(request);
    RValue_SetStringFromRecord(&text, record);
    RefString_Dec(record);
    {
        DsMutexGuard lock;
        CDS_Map_Add(DsMap_FromIndex(*mapId), &key, &text);
    }
    RValue_Release(&key);
    RValue_Release(&text);
    return kAsyncEventHttp;
}

// The answer goes into the game's buffer at its position; the buffer is
// looked up again here, so one deleted meanwhile is never touched. The copy
// counts in the bound of all answers while the answer is held beside it; an
// answer whose copy does not fit fails.
int32_t Http_OnBufferResult(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapId)
{
    const auto index = int32_t(reinterpret_cast<intptr_t>(userData));
    double position = -1;
    double status = ReceivedStatus(request);
    const int32_t received = request->m_Received;
    if (IBuffer* buffer = Buffer_FromIndex(index); buffer != nullptr) {
        if (Http_TakeCopyBytes(received)) {
            const int32_t end = Buffer_CopyIntoBuffer(buffer, request->m_pData, received, 0, received,
                                                      buffer->m_position, true, false, false);
            Http_DropBody(request);
            Http_GiveBackCopyBytes(received);
            if (end >= 0) buffer->Seek(0, end);
        } else {
            DebugConsoleOutput("HttpError:the responses of all requests together would take more than %d bytes\n",
                               g_HttpSettings.maxTotalResponseBytes);
            status = -1;
        }
        position = buffer->m_position;
    }
    *mapId = DsMap_CreateWithPairs(8, "id", double(request->m_ID), nullptr, "url", 0.0, request->m_pURL, "result",
                                   position, nullptr, "http_status", double(request->m_HttpStatus), nullptr,
                                   "response_headers", double(request->m_HeaderMap), nullptr, "contentLength",
                                   double(received), nullptr, "sizeDownloaded", double(received), nullptr, "status",
                                   status, nullptr);
    return kAsyncEventHttp;
}

// Where http_get_file writes: the name the game gave and its mapped path.
struct FileTarget {
    std::string name;
    std::string path;
};

int32_t Http_OnFileResult(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapId)
{
    const auto* target = static_cast<const FileTarget*>(userData);
    // A transfer cut short by a limit leaves no partial file behind.
    const bool written = !Http_Failed(request) &&
                         LoadSave_WriteToSaveArea(target->name.c_str(), request->m_pData, size_t(request->m_Received));
    *mapId = DsMap_CreateWithPairs(6, "id", double(request->m_ID), nullptr, "url", 0.0, request->m_pURL, "result", 0.0,
                                   target->path.c_str(), "http_status", double(request->m_HttpStatus), nullptr,
                                   "response_headers", double(request->m_HeaderMap), nullptr, "status",
                                   written ? 0.0 : -1.0, nullptr);
    return kAsyncEventHttp;
}

void Http_FreeFileTarget(HTTP_REQ_CONTEXT* request)
{
    delete static_cast<FileTarget*>(request->m_pUserData);
    request->m_pUserData = nullptr;
}

// A value of a header map as header text: a string as it is, a number as
// its shortest decimal form.
bool HeaderText(const RValue& value, std::string& out)
{
    if (RValue_Kind(&value) == VALUE_STRING) {
        const char* text = RValue_GetStringPtr(&value);
        out = text != nullptr ? text : "";
        return true;
    }
    if (RValue_Kind(&value) != VALUE_REAL) return false;
    char number[64];
    std::snprintf(number, sizeof(number), "%.15g", value.val);
    out = number;
    return true;
}

// A CR or LF would end the line it is in and start another on the wire;
// the other control characters (tab aside) have no place in a header value
// either, and a lenient server or proxy may take one for a line end.
bool HasControlCharacter(const std::string& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
    }
    return false;
}

// The method and the header names go on the wire as they are: each must be
// one HTTP token, letters, digits and the marks !#$%&'*+-.^_`|~, or a blank
// in the method would start the path (and a lenient server would read the
// rest of the request line as another request) and one in a name would make
// a line that is no header.
bool IsToken(const std::string& text)
{
    if (text.empty()) return false;
    for (const char c : text) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && (c == '\0' || std::strchr("!#$%&'*+-.^_`|~", c) == nullptr)) return false;
    }
    return true;
}

struct HeaderWalk {
    std::string text;
    int32_t contentLength = -1;
    bool control = false;    // a value holds a control character other than tab
    bool badName = false;    // a name is not a token
};

void AddHeaderLine(const CDS_MapEntry* entry, void* context)
{
    auto& walk = *static_cast<HeaderWalk*>(context);
    std::string key, value;
    // Header lines need a name and a value text; anything else is left out.
    if (RValue_Kind(&entry->key) != VALUE_STRING || !HeaderText(entry->key, key) || !HeaderText(entry->value, value))
        return;
    walk.badName = walk.badName || !IsToken(key);
    walk.control = walk.control || HasControlCharacter(value);
    walk.text += key + ": " + value + "\r\n";
    if (key == "Content-Length") walk.contentLength = std::atoi(value.c_str());
}

// The header map's entries in the map's order as "Name: value" lines; its
// "Content-Length" also gives the length of a buffer body. An index that
// names no map gives no lines.
HeaderWalk Http_HeaderMapToText(int32_t mapIndex)
{
    HeaderWalk walk;
    DsMutexGuard lock;
    if (const CDS_Map* map = DsMap_FromIndex(mapIndex); map != nullptr) CDS_Map_Visit(map, &AddHeaderLine, &walk);
    return walk;
}

void SetResult(RValue& result, int32_t id)
{
    RValue_SetReal(&result, double(id));
}

// http_get(url)
void F_HttpGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    g_HttpUsed = true;
    const char* url = VVGetString(args, 0);
    SetResult(result, IsWebAddress(url) ? Http_Get(url, &Http_OnStringResult, nullptr, nullptr) : -1);
}

// http_post_string(url, text)
void F_HttpPostString(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    g_HttpUsed = true;
    const char* url = VVGetString(args, 0);
    const char* body = VVGetString(args, 1);
    SetResult(result, IsWebAddress(url) ? Http_Post(url, body, &Http_OnStringResult, nullptr, nullptr) : -1);
}

// http_get_file(url, file name): the body goes to the file in the save area.
void F_HttpGetFile(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    g_HttpUsed = true;
    SetResult(result, -1);
    const char* url = VVGetString(args, 0);
    const char* name = VVGetString(args, 1);
    if (!IsWebAddress(url) || name == nullptr) return;
    // A name the save area refuses starts nothing.
    auto* target = new FileTarget{name, LoadSave_MapSavePath(name)};
    if (target->path.empty()) {
        delete target;
        return;
    }
    File_CreateParentDirectories(target->path.c_str());
    const int32_t id = Http_Get(url, &Http_OnFileResult, &Http_FreeFileTarget, target);
    if (id < 0) delete target;
    SetResult(result, id);
}

// http_request(url, method, header map, body): the body is a text, or a
// buffer whose data is sent when its position is above 0 and which receives
// the answer when its position is 0.
void F_HttpRequest(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    g_HttpUsed = true;
    SetResult(result, -1);
    const std::string url = VVGetString(args, 0) != nullptr ? VVGetString(args, 0) : "";
    const std::string method = VVGetString(args, 1) != nullptr ? VVGetString(args, 1) : "";
    const HeaderWalk headers = Http_HeaderMapToText(VVGetInt32(args, 2));
    const RValue& body = args[3];
    // Sent as they are, these would add header lines or rewrite the request.
    if (!IsToken(method) || headers.badName) {
        Error_ReportRuntime("http_request: the method and the header names must be HTTP tokens (letters, digits "
                            "and !#$%&'*+-.^_`|~)",
                            false);
        return;
    }
    if (headers.control) {
        Error_ReportRuntime("http_request: a header value may not contain CR, LF or another control character "
                            "but tab",
                            false);
        return;
    }
    if (!IsWebAddress(url.c_str())) return;
    if (RValue_Kind(&body) == VALUE_STRING) {
        SetResult(result, Http_Request(url.c_str(), method.c_str(), headers.text.c_str(), RValue_GetStringPtr(&body),
                                       -1, &Http_OnStringResult, nullptr, nullptr));
        return;
    }
    const int32_t index = VVGetInt32(args, 3);
    IBuffer* buffer = Buffer_FromIndex(index);
    if (buffer == nullptr) return;
    if (buffer->m_position > 0) {
        // The data from the buffer's start, as long as "Content-Length" says;
        // without one, up to its first NUL. Never past the buffer's end.
        const auto* data = buffer->m_pData;
        int32_t length = headers.contentLength >= 0
                             ? headers.contentLength
                             : int32_t(strnlen(reinterpret_cast<const char*>(data), size_t(buffer->m_size)));
        if (length > buffer->m_size) length = buffer->m_size;
        SetResult(result, Http_Request(url.c_str(), method.c_str(), headers.text.c_str(), data, length,
                                       &Http_OnStringResult, nullptr, nullptr));
        return;
    }
    SetResult(result, Http_Request(url.c_str(), method.c_str(), headers.text.c_str(), nullptr, 0, &Http_OnBufferResult,
                                   nullptr, reinterpret_cast<void*>(intptr_t(index))));
}

} // namespace

void Function_Http_Register()
{
    Function_Bind("http_get", F_HttpGet);
    Function_Bind("http_get_file", F_HttpGetFile);
    Function_Bind("http_post_string", F_HttpPostString);
    Function_Bind("http_request", F_HttpRequest);
}
