// The HTTP builtins against a server on 127.0.0.1 that the test starts: the
// request that reaches the server, and the one HTTP event per request with
// its result map (status, headers, body), delivered by the asynchronous pass
// to an instance that copies async_load as it reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/IBuffer.h"
#include "shell/Async_Queue.h"
#include "shell/Http_Request.h"
#include "shell/Http_Transfer.h"
#include "../gpu/NullDeviceScope.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Image_File.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/MemoryManager.h"
#include "gpu/GR_Texture.h"
#include "platform/Platform_Socket.h"
#include "platform/Platform_Thread.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/CompiledCodeScope.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"
#include "support/HangBound.h"
#include "support/HttpTestServer.h"
#include "support/WorldBuilder.h"
#include "world/Event_Lists.h"
#include "world/Event_Perform.h"
#include "world/Variable_Instance.h"

namespace {

// One delivered event: its map's entries, texts as they are and numbers in
// their shortest form, and the entries of its response-header map.
struct Delivered {
    std::map<std::string, std::string> texts;
    std::map<std::string, double> reals;
    std::map<std::string, std::string> headers;
    // Where each text of the map lives.
    std::map<std::string, const void*> blocks;
    int32_t subtype = 0;
    double Real(const std::string& key) const { return reals.count(key) != 0 ? reals.at(key) : -99; }
    std::string Text(const std::string& key) const { return texts.count(key) != 0 ? texts.at(key) : "<none>"; }
};
std::vector<Delivered> s_events;

void CopyEntry(const CDS_MapEntry* entry, void* context)
{
    auto& into = *static_cast<std::pair<std::map<std::string, std::string>*, std::map<std::string, double>*>*>(context);
    const char* key = RValue_GetStringPtr(&entry->key);
    if (key == nullptr) return;
    if (RValue_Kind(&entry->value) == VALUE_STRING) (*into.first)[key] = RValue_GetStringPtr(&entry->value);
    else if (into.second != nullptr) (*into.second)[key] = entry->value.val;
}

void NoteTextBlock(const CDS_MapEntry* entry, void* context)
{
    const char* key = RValue_GetStringPtr(&entry->key);
    if (key != nullptr && RValue_Kind(&entry->value) == VALUE_STRING)
        (*static_cast<std::map<std::string, const void*>*>(context))[key] = RValue_GetStringPtr(&entry->value);
}

void fsl_http_seen(CInstance* self, CInstance*)
{
    RValue loaded{};
    Variable_GetValue(self, Variable_BuiltInFind("async_load"), ARRAY_INDEX_NONE, &loaded);
    Delivered seen;
    seen.subtype = g_CurrentEventNumber;
    std::pair<std::map<std::string, std::string>*, std::map<std::string, double>*> into{&seen.texts, &seen.reals};
    if (const CDS_Map* map = DsMap_FromIndex(int32_t(loaded.val))) {
        CDS_Map_Visit(map, &CopyEntry, &into);
        CDS_Map_Visit(map, &NoteTextBlock, &seen.blocks);
    }
    if (seen.reals.count("response_headers") != 0) {
        std::pair<std::map<std::string, std::string>*, std::map<std::string, double>*> headers{&seen.headers, nullptr};
        if (const CDS_Map* map = DsMap_FromIndex(int32_t(seen.reals["response_headers"])))
            CDS_Map_Visit(map, &CopyEntry, &headers);
    }
    s_events.push_back(seen);
}

LinkCodeEntry s_codeTable[] = {{"fsl_http_seen", {fsl_http_seen}}};

// The bytes of a picture file the server hands out.
std::string s_picture;

// Header lines of 50 bytes each, "X-Line-00000: aaa...".
std::string Lines(int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "X-Line-%05d: ", i);
        lines += name + std::string(36, 'a') + "\r\n";
    }
    return lines;
}

// Routes of the test server.
HttpTestAnswer Route(const HttpTestRequest& request)
{
    const std::string& path = request.path;
    if (path == "/text")
        return {HttpTestServer::Response(200, "hello", "X-Twice: first\r\nX-Twice: second\r\nNoBlank:x\r\n")};
    if (path == "/picture.png") return {HttpTestServer::Response(200, s_picture)};
    if (path == "/missing") return {HttpTestServer::Response(404, "gone")};
    if (path == "/moved") return {HttpTestServer::Response(302, "", "Location: /text\r\n")};
    if (path == "/empty") return {HttpTestServer::Response(200, "")};
    if (path == "/nul") return {HttpTestServer::Response(200, std::string("ab\0cd", 5))};
    if (path.rfind("/echo", 0) == 0)
        return {HttpTestServer::Response(201, request.method + " " + request.body, "X-Echo: yes\r\n")};
    if (path == "/stall") return {"HTTP/1.1 200 Answer\r\nContent-Length: 100\r\n\r\nsta", true};
    if (path == "/hold") return {HttpTestServer::Response(200, "held"), true};
    if (path == "/big") return {HttpTestServer::Response(200, std::string(300000, 'b'), "", false)};
    if (path == "/trickle") return {"HTTP/1.1 200 Answer\r\nContent-Length: 100000\r\n\r\ntr", false, 50};
    if (path == "/claims") return {"HTTP/1.1 200 Answer\r\nContent-Length: 2000000000\r\n\r\n0123456789"};
    if (path == "/liar") return {"HTTP/1.1 200 Answer\r\nContent-Length: 1000000000\r\n\r\nli", false, 20};
    // No length: the answer ends when the server closes, once released.
    if (path == "/held-part")
        return {"HTTP/1.1 200 Answer\r\nConnection: close\r\n\r\n" + std::string(600000, 'a'), true};
    if (path == "/large") return {HttpTestServer::Response(200, std::string(700000, 'c'), "", false)};
    // Cut short: chunks past the largest answer, a named length the server
    // closes before, a chunked answer closed before its last chunk.
    if (path == "/chunked-big") {
        const std::string chunk = "c350\r\n" + std::string(50000, 'k') + "\r\n";
        return {"HTTP/1.1 200 Answer\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk + chunk + chunk + "0\r\n\r\n"};
    }
    if (path == "/closed-early") return {"HTTP/1.1 200 Answer\r\nContent-Length: 100\r\n\r\nclo"};
    if (path == "/chunked-cut") return {"HTTP/1.1 200 Answer\r\nTransfer-Encoding: chunked\r\n\r\n3\r\ncut\r\n"};
    if (path == "/million") return {HttpTestServer::Response(200, std::string(1000000, 'm'))};
    if (path == "/three-million") return {HttpTestServer::Response(200, std::string(3000000, 'm'))};
    // Names two megabytes, then sends a byte now and then until released.
    if (path == "/crawl") return {"HTTP/1.1 200 Answer\r\nContent-Length: 2097152\r\n\r\ncr", false, 50};
    if (path == "/few-kb") return {HttpTestServer::Response(200, std::string(4000, 'f'))};
    // Requests that never get an answer: redirects without end, a redirect
    // to a scheme that is not spoken, a chunk size that is no number.
    if (path == "/loop") return {HttpTestServer::Response(302, "", "Location: /loop\r\n")};
    if (path == "/to-ftp") return {HttpTestServer::Response(302, "", "Location: ftp://127.0.0.1/file\r\n")};
    if (path == "/bad-chunk")
        return {"HTTP/1.1 200 Answer\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nbad\r\n0\r\n\r\n"};
    // Lines of 50 bytes: before the body, or as trailers after a chunked one.
    if (path == "/many-headers") return {HttpTestServer::Response(200, "hi", Lines(400))};
    if (path == "/many-trailers")
        return {"HTTP/1.1 200 Answer\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n" + Lines(400) + "\r\n"};
    if (path == "/few-trailers")
        return {"HTTP/1.1 200 Answer\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n" + Lines(3) + "\r\n"};
    // What a line says counts for nothing: trailers that look like the
    // start of an answer now and then, interim answers without end, a
    // redirect chain whose hops each keep within the limit.
    if (path == "/status-trailers") {
        std::string lines;
        for (int i = 0; i < 40; ++i) lines += "HTTP/1.1: r\r\n" + Lines(9);
        return {"HTTP/1.1 200 Answer\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n" + lines + "\r\n"};
    }
    if (path == "/interim") {
        std::string interims;
        for (int i = 0; i < 400; ++i) interims += "HTTP/1.1 100 Continue\r\n\r\n";
        return {interims + HttpTestServer::Response(200, "hi")};
    }
    if (path.rfind("/hop/", 0) == 0) {
        const int left = std::atoi(path.c_str() + 5);
        if (left == 0) return {HttpTestServer::Response(200, "hi", "X-Hop: last\r\n")};
        return {HttpTestServer::Response(302, "", Lines(60) + "Location: /hop/" + std::to_string(left - 1) + "\r\n")};
    }
    // One line longer than the largest limit, before the body or after it.
    if (path == "/long-line") return {HttpTestServer::Response(200, "hi", "X-Long: " + std::string(200000, 'l') + "\r\n")};
    if (path == "/long-trailer")
        return {"HTTP/1.1 200 Answer\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\nX-Long: " +
                std::string(200000, 'l') + "\r\n\r\n"};
    return {HttpTestServer::Response(500, "no route")};
}

class Http : public testing::Test {
protected:
    void SetUp() override
    {
        World_Build({{"obj_listener", -100}});
        World_GiveEvent(0, EVENT_OTHER, 62, 0);
        World_GiveEvent(0, EVENT_OTHER, 60, 0);
        Object_RebuildEventLists();
        World_AddToRoom(100001, 0);
        Variable_InitWith({Variable_RegisterInstanceBuiltins}, {});
        s_events.clear();
        m_savedConsole = g_pDebugConsole;
        g_pDebugConsole = &m_console;
        g_HttpUsed = false;
    }
    void TearDown() override
    {
        m_server.Release();
        Async_Free();
        g_HttpSettings = HttpSettings{};
        g_pDebugConsole = m_savedConsole;
        Ds_DestroyAll();
        Variable_BuiltInFree();
        Object_FreeEventLists();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
    }

    static double Call(const char* name, std::vector<RValue> args)
    {
        RValue result = CallBuiltin(name, std::move(args));
        const double value = RValue_Kind(&result) == VALUE_REAL ? result.val : -999;
        RValue_Release(&result);
        return value;
    }
    // The asynchronous pass, step after step, until the events delivered
    // that are not progress reports reach the count; false when they never do.
    static bool PumpUntil(size_t finals)
    {
        return WaitUntil(
            [finals] {
                Async_ProcessRequests();
                return Finals().size() >= finals && Async_RequestList == nullptr;
            },
            std::chrono::milliseconds(2));
    }
    static std::vector<Delivered> Finals()
    {
        std::vector<Delivered> finals;
        for (const Delivered& event : s_events)
            if (event.Real("status") != 1) finals.push_back(event);
        return finals;
    }
    // The final event of the request, pumping step after step until it comes.
    static std::optional<Delivered> PumpUntilAnswered(double id)
    {
        auto answer = [id]() -> std::optional<Delivered> {
            for (const Delivered& event : Finals())
                if (event.Real("id") == id) return event;
            return std::nullopt;
        };
        WaitUntil([&answer] {
            Async_ProcessRequests();
            return answer().has_value();
        });
        return answer();
    }
    // The bytes received so far by each request on the list, newest first.
    static std::vector<int32_t> ReceivedSoFar()
    {
        std::vector<int32_t> received;
        Http_Lock();
        for (const HTTP_REQ_CONTEXT* record = Async_RequestList; record != nullptr; record = record->m_pNext)
            received.push_back(Http_LoadWord(record->m_Received));
        Http_Unlock();
        return received;
    }
    // http_request with one header line and a text body: sent as given, or
    // refused with a runtime error and nothing on the wire.
    void ExpectSentOrRefused(const std::string& method, const std::string& name, const std::string& value, bool sent,
                             ErrorCapture& errors)
    {
        s_events.clear();
        const size_t before = m_server.Requests().size();
        const double headers = Call("ds_map_create", {});
        Call("ds_map_add", {MakeReal(headers), MakeText(name.c_str()), MakeText(value.c_str())});
        const double id = Call("http_request",
                               {MakeText(Url("/echo")), MakeText(method.c_str()), MakeReal(headers), MakeText("b")});
        Call("ds_map_destroy", {MakeReal(headers)});
        if (!sent) {
            EXPECT_EQ(id, -1);
            EXPECT_NE(errors.Take().find("http_request"), std::string::npos);
            EXPECT_EQ(Async_RequestList, nullptr);
            EXPECT_EQ(m_server.Requests().size(), before);
            return;
        }
        EXPECT_GE(id, 0);
        EXPECT_TRUE(errors.Empty()) << errors.Take();
        ASSERT_TRUE(PumpUntil(1));
        ASSERT_EQ(m_server.Requests().size(), before + 1);
        const HttpTestRequest received = m_server.Requests().back();
        EXPECT_EQ(received.method, method);
        EXPECT_EQ(received.path, "/echo");
        EXPECT_EQ(received.Header(name), value);
    }
    std::string Url(const std::string& path) const { return m_server.Url(path); }
    // A call of each request builtin; http_get_file's writes to `file`.
    struct RequestCall {
        const char* name;
        std::vector<RValue> args;
    };
    std::vector<RequestCall> EachRequestBuiltin(const char* file) const
    {
        return {
            {"http_get", {MakeText(Url("/text"))}},
            {"http_post_string", {MakeText(Url("/echo")), MakeText("a=1")}},
            {"http_request", {MakeText(Url("/echo")), MakeText("PUT"), MakeReal(-1), MakeText("body")}},
            {"http_get_file", {MakeText(Url("/text")), MakeText(file)}},
        };
    }

    LinkRecordScope m_code{s_codeTable};
    BuiltinRegistryScope m_registry;
    HttpTestServer m_server{&Route};
    CaptureConsole m_console;
    tagIConsole* m_savedConsole = nullptr;
};

TEST_F(Http, GetDeliversOneEventWithStatusHeadersAndBody)
{
    struct Case {
        const char* path;
        double httpStatus;
        const char* result;
        double status;
    };
    const Case cases[] = {
        {"/text", 200, "hello", 0},
        {"/missing", 404, "gone", 0},
        {"/moved", 200, "hello", 0},   // the redirect is followed to its end
        {"/empty", 200, "", -1},       // nothing received
        {"/nul", 200, "ab", 0},        // the text ends at the body's first NUL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        s_events.clear();
        const double id = Call("http_get", {MakeText(Url(c.path))});
        ASSERT_GE(id, 0);
        ASSERT_TRUE(PumpUntil(1));
        const std::vector<Delivered> finals = Finals();
        ASSERT_EQ(finals.size(), 1u);
        const Delivered& event = finals[0];
        EXPECT_EQ(event.Real("id"), id);
        EXPECT_EQ(event.Text("url"), Url(c.path));
        EXPECT_EQ(event.Real("http_status"), c.httpStatus);
        EXPECT_EQ(event.Text("result"), c.result);
        EXPECT_EQ(event.Real("status"), c.status);
    }
    // The last answer's header lines; a repeated one keeps its first value,
    // one without a blank after its colon is left out.
    s_events.clear();
    Call("http_get", {MakeText(Url("/text"))});
    ASSERT_TRUE(PumpUntil(1));
    const Delivered event = Finals().at(0);
    EXPECT_EQ(event.headers.at("X-Twice"), "first");
    EXPECT_EQ(event.headers.at("Content-Length"), "5");
    EXPECT_EQ(event.headers.count("NoBlank"), 0u);
    const HttpTestRequest sent = m_server.Requests().back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.Header("User-Agent"), "Forgeloom HTTP");
}

TEST_F(Http, OnlyWebAddressesStartRequests)
{
    for (const char* url : {"ftp://127.0.0.1/x", "HTTP://127.0.0.1/x", "127.0.0.1/x", ""}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(Call("http_get", {MakeText(url)}), -1);
        EXPECT_EQ(Call("http_post_string", {MakeText(url), MakeText("a=1")}), -1);
        EXPECT_EQ(Call("http_get_file", {MakeText(url), MakeText("x.txt")}), -1);
    }
    EXPECT_EQ(Async_RequestList, nullptr);
}

TEST_F(Http, PostAndFreeFormRequestsSendTheirBodiesAndHeaders)
{
    const double post = Call("http_post_string", {MakeText(Url("/echo")), MakeText("a=1&b=2")});
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_EQ(Finals().at(0).Real("id"), post);
    EXPECT_EQ(Finals().at(0).Text("result"), "POST a=1&b=2");
    EXPECT_EQ(Finals().at(0).Real("http_status"), 201);
    HttpTestRequest sent = m_server.Requests().back();
    EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded");

    // A method of its own, header lines from a map, a text body.
    s_events.clear();
    const double headers = Call("ds_map_create", {});
    Call("ds_map_add", {MakeReal(headers), MakeText("X-Key"), MakeText("value")});
    Call("http_request", {MakeText(Url("/echo")), MakeText("PUT"), MakeReal(headers), MakeText("text body")});
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_EQ(Finals().at(0).Text("result"), "PUT text body");
    sent = m_server.Requests().back();
    EXPECT_EQ(sent.Header("X-Key"), "value");

    // A filled buffer is sent as many bytes as "Content-Length" says, NUL
    // bytes included; the answer comes back as text.
    s_events.clear();
    const int32_t filled = Buffer_Create(16, eBuffer_Grow, 1);
    IBuffer* buffer = Buffer_FromIndex(filled);
    buffer->WriteBytes("x\0yz", 1, 4);
    Call("ds_map_add", {MakeReal(headers), MakeText("Content-Length"), MakeText("3")});
    Call("http_request", {MakeText(Url("/echo")), MakeText("POST"), MakeReal(headers), MakeReal(filled)});
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_EQ(m_server.Requests().back().body, std::string("x\0y", 3));

    // An empty buffer receives the answer at its position.
    s_events.clear();
    const int32_t empty = Buffer_Create(4, eBuffer_Grow, 1);
    Call("http_request", {MakeText(Url("/text")), MakeText("GET"), MakeReal(-1), MakeReal(empty)});
    ASSERT_TRUE(PumpUntil(1));
    const Delivered answer = Finals().at(0);
    EXPECT_EQ(answer.Real("result"), 5);
    EXPECT_EQ(answer.Real("contentLength"), 5);
    EXPECT_EQ(answer.Real("sizeDownloaded"), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_FromIndex(empty)->m_pData), 5), "hello");
    EXPECT_EQ(Buffer_FromIndex(empty)->m_position, 5);
    Buffer_FreeIndex(filled);
    Buffer_FreeIndex(empty);
}

// A CR or LF in the method or in a header's name or value would put more
// header lines, or a second request, on the wire: refused with a runtime
// error, nothing is sent.
TEST_F(Http, LineBreaksInTheMethodOrHeadersAreRefused)
{
    ErrorCapture errors;
    struct Case {
        const char* name;
        const char* method;
        const char* key;
        const char* value;
    } cases[] = {
        {"method with CR LF", "GET / HTTP/1.1\r\nHost: x\r\n\r\nGET", "X-Key", "v"},
        {"method with LF", "GET\nX-Evil: 1", "X-Key", "v"},
        {"header value with CR LF", "GET", "X-Key", "v\r\nX-Evil: 1"},
        {"header value with CR", "POST", "X-Key", "v\rX-Evil: 1"},
        {"header name with LF", "GET", "X-Evil: 1\nX-Key", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double headers = Call("ds_map_create", {});
        Call("ds_map_add", {MakeReal(headers), MakeText(c.key), MakeText(c.value)});
        EXPECT_EQ(Call("http_request", {MakeText(Url("/echo")), MakeText(c.method), MakeReal(headers), MakeText("b")}),
                  -1);
        EXPECT_NE(errors.Take().find("http_request"), std::string::npos);
        EXPECT_EQ(Async_RequestList, nullptr);
        Call("ds_map_destroy", {MakeReal(headers)});
    }
    EXPECT_TRUE(m_server.Requests().empty());
}

// A header value goes on the wire as it is: a control character other than
// tab (an escape, a form feed, DEL) is refused like a line break; a tab and
// bytes past ASCII go out unchanged.
TEST_F(Http, HeaderValuesWithControlCharactersOtherThanTabAreRefused)
{
    ErrorCapture errors;
    struct Case {
        const char* name;
        std::string value;
        bool sent;
    } cases[] = {
        {"tab", "a\tb", true},
        {"past ASCII", "caf\xC3\xA9", true},
        {"start of heading", "a\x01", false},
        {"escape", "\x1b[2Jwiped", false},
        {"vertical tab", "a\x0b" "b", false},
        {"form feed", "a\x0c" "b", false},
        {"unit separator", "\x1f", false},
        {"delete", "a\x7f", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSentOrRefused("GET", "X-Key", c.value, c.sent, errors);
    }
}

// The method and the header names go on the wire as they are, so each must
// be one HTTP token: a blank in the method would rewrite the request line
// ("GET /x HTTP/1.0" asks a lenient server for /x), one in a name would
// make a line that is no header. Anything else is refused with a runtime
// error and nothing is sent; tokens of every allowed mark go out unchanged.
TEST_F(Http, OnlyTokensAreSentAsTheMethodAndTheHeaderNames)
{
    ErrorCapture errors;
    const std::string marks = "!#$%&'*+-.^_`|~";
    struct Case {
        std::string method, name;
        bool sent;
    } cases[] = {
        {"GET", "X-Key", true},
        {"PATCH", "x_" + marks + "09", true},
        {"M" + marks + "0z", "X-Key", true},
        {"GET /x HTTP/1.0", "X-Key", false},
        {"GET ", "X-Key", false},
        {"G\tET", "X-Key", false},
        {"", "X-Key", false},
        {"GET,POST", "X-Key", false},
        {"(GET)", "X-Key", false},
        {"G\xC3\x89T", "X-Key", false},
        {"GET", "X Key", false},
        {"GET", "X-Key:", false},
        {"GET", "", false},
        {"GET", "X\tKey", false},
        {"GET", "K\xC3\xA9y", false},
        {"POST", "X-Key\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("method '" + c.method + "', header '" + c.name + "'");
        ExpectSentOrRefused(c.method, c.name, "v", c.sent, errors);
    }
}

// Characters that an address may not hold as they are (a blank, quotes,
// bytes past ASCII) go out percent-encoded; the event keeps the address as
// the game gave it. What is already encoded stays as it is.
TEST_F(Http, AnAddressWithBlanksIsSentPercentEncoded)
{
    struct Case {
        const char* given;
        const char* sent;
    } cases[] = {
        {"/echo?q=a b", "/echo?q=a%20b"},
        {"/echo?q=\"x\"<y>{|}^`\\", "/echo?q=%22x%22%3Cy%3E%7B%7C%7D%5E%60%5C"},
        {"/echo?name=\xC3\xA9t\xC3\xA9&a=%41", "/echo?name=%C3%A9t%C3%A9&a=%41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        s_events.clear();
        ASSERT_GE(Call("http_get", {MakeText(Url(c.given))}), 0);
        ASSERT_TRUE(PumpUntil(1));
        EXPECT_EQ(Finals().at(0).Real("http_status"), 201) << Finals().at(0).Text("result");
        EXPECT_EQ(Finals().at(0).Text("url"), Url(c.given));
        ASSERT_FALSE(m_server.Requests().empty());
        EXPECT_EQ(m_server.Requests().back().path, c.sent);
    }
}

TEST_F(Http, GetFileWritesTheBodyIntoTheSaveArea)
{
    FileRulesScope files("http-get-file");
    Call("http_get_file", {MakeText(Url("/text")), MakeText("down/page.txt")});
    ASSERT_TRUE(PumpUntil(1));
    const Delivered event = Finals().at(0);
    EXPECT_EQ(event.Real("status"), 0);
    EXPECT_EQ(event.Text("result"), files.save + "/down/page.txt");
    EXPECT_EQ(files.Read("save/down/page.txt"), "hello");
    // A name that leaves the save area starts nothing.
    EXPECT_EQ(Call("http_get_file", {MakeText(Url("/text")), MakeText("../../outside.txt")}), -1);
}

TEST_F(Http, AStalledServerEndsInAnErrorAfterTheTimeOut)
{
    // The silence counts from the start of the request until the first
    // bytes come: seconds, far longer than the server's thread could take to
    // answer on a loaded machine, so the silence the limit ends is the one
    // after "sta".
    g_HttpSettings.timeoutMs = 3000;
    Call("http_get", {MakeText(Url("/stall"))});
    ASSERT_TRUE(PumpUntil(1));
    const Delivered event = Finals().at(0);
    EXPECT_EQ(event.Text("result"), "sta");  // what arrived before the silence
    EXPECT_NE(m_console.text.find("HttpError:InternetReadFile"), std::string::npos) << m_console.text;
    // While it was receiving, the pass reported its progress with the named length.
    ASSERT_FALSE(s_events.empty());
    EXPECT_EQ(s_events.front().Real("status"), 1);
    EXPECT_EQ(s_events.front().Real("contentLength"), 100);
}

// A server that sends a byte now and then never goes quiet, yet never ends
// (until the test is over): the low-speed limit or the whole-transfer limit
// ends it as a failed request (what arrived is kept), so it cannot hold a
// worker for ever.
TEST_F(Http, ATricklingServerEndsAsAFailedRequestAtTheSpeedOrTimeLimit)
{
    // The silence limit is far longer than the gaps between the bytes, and
    // the speed and time limits are seconds long, so that the server's first
    // bytes ("tr", sent with the head) have arrived before any limit ends the
    // request, even when the server's thread waits its turn on a busy machine.
    g_HttpSettings.timeoutMs = 10000;
    struct Case {
        const char* name;
        int32_t lowSpeedBytes, lowSpeedSeconds, totalLimitMs;
    } cases[] = {
        {"too slow", 1000, 3, 0},
        {"too long", 0, 0, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_events.clear();
        m_console.text.clear();
        g_HttpSettings.lowSpeedBytes = c.lowSpeedBytes;
        g_HttpSettings.lowSpeedSeconds = c.lowSpeedSeconds;
        g_HttpSettings.totalLimitMs = c.totalLimitMs;
        Call("http_get", {MakeText(Url("/trickle"))});
        ASSERT_TRUE(PumpUntil(1));
        const Delivered event = Finals().at(0);
        EXPECT_EQ(event.Real("status"), -1);
        EXPECT_EQ(event.Text("result").substr(0, 2), "tr");
        EXPECT_NE(m_console.text.find("HttpError:InternetReadFile"), std::string::npos) << m_console.text;
    }
    // Into a file: nothing half-received is left behind.
    FileRulesScope files("http-trickle");
    s_events.clear();
    Call("http_get_file", {MakeText(Url("/trickle")), MakeText("part.txt")});
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_EQ(Finals().at(0).Real("status"), -1);
    EXPECT_FALSE(std::filesystem::exists(files.save + "/part.txt"));
}

TEST_F(Http, ABodyPastTheLimitIsCutWithAnError)
{
    g_HttpSettings.maxResponseBytes = 100000;
    for (const char* path : {"/big", "/claims"}) {
        SCOPED_TRACE(path);
        s_events.clear();
        m_console.text.clear();
        Call("http_get", {MakeText(Url(path))});
        ASSERT_TRUE(PumpUntil(1));
        const Delivered event = Finals().at(0);
        EXPECT_LE(event.Text("result").size(), 100000u);
        EXPECT_NE(m_console.text.find("HttpError:InternetReadFile"), std::string::npos) << m_console.text;
    }
}

// Every header line and every trailer line after a chunked body that a
// request receives counts against a limit of its own and against the bound
// of all answers, those of interim answers and of each hop of a redirect
// chain too, whatever a line says: a server that sends such lines without
// end fails its request, which says why, and the room they took comes back.
// The game is handed the lines of the last answer's head alone.
TEST_F(Http, HeaderAndTrailerLinesHaveALimitAndCountInTheBound)
{
    struct Case {
        const char* path;
        int32_t maxHeaderBytes;
        int32_t bound;
        double status;
        const char* says;  // after "HttpError:"; null: no error
    } cases[] = {
        {"/few-trailers", 4096, 256 << 20, 0, nullptr},
        {"/many-headers", 4096, 256 << 20, -1, "HttpSendRequest: the header lines of the response take more than 4096 bytes"},
        {"/many-trailers", 4096, 256 << 20, -1,
         "InternetReadFile: the header lines of the response take more than 4096 bytes"},
        {"/many-trailers", 100 << 10, 8000, -1,
         "InternetReadFile: the responses of all requests together would take more than 8000 bytes"},
        {"/hop/2", 100 << 10, 256 << 20, 0, nullptr},
        {"/status-trailers", 4096, 256 << 20, -1,
         "InternetReadFile: the header lines of the response take more than 4096 bytes"},
        {"/interim", 4096, 256 << 20, -1, "HttpSendRequest: the header lines of the response take more than 4096 bytes"},
        {"/interim", 100 << 10, 8000, -1,
         "HttpSendRequest: the responses of all requests together would take more than 8000 bytes"},
        {"/hop/8", 4096, 256 << 20, -1, "HttpSendRequest: the header lines of the response take more than 4096 bytes"},
        {"/long-line", 100 << 10, 256 << 20, -1,
         "HttpSendRequest: the header lines of the response take more than 102400 bytes"},
        {"/long-trailer", 100 << 10, 256 << 20, -1,
         "InternetReadFile: a trailer line of the response is longer than the HTTP library takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " within " + std::to_string(c.maxHeaderBytes));
        s_events.clear();
        m_console.text.clear();
        g_HttpSettings.maxHeaderBytes = c.maxHeaderBytes;
        g_HttpSettings.maxTotalResponseBytes = c.bound;
        const std::optional<Delivered> answer = PumpUntilAnswered(Call("http_get", {MakeText(Url(c.path))}));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->Real("status"), c.status) << m_console.text;
        if (c.says == nullptr) {
            EXPECT_EQ(answer->Text("result"), "hi");
            EXPECT_EQ(m_console.text.find("HttpError"), std::string::npos) << m_console.text;
            // The lines of the last answer's head alone reach the game.
            EXPECT_EQ(answer->headers.count("X-Line-00000"), 0u);
        } else {
            EXPECT_NE(m_console.text.find(std::string("HttpError:") + c.says), std::string::npos) << m_console.text;
        }
        EXPECT_EQ(Http_AnswerBytesInUse(), 0);
    }
}

// A server may name any length and then send a byte now and then: the
// answer's room grows with what arrives, so requests to such servers take
// no more than the bytes they have received.
TEST_F(Http, AHugeNamedLengthReservesNothingBeforeItsBytesArrive)
{
    constexpr int kRequests = 8;
    const int64_t before = int64_t(MemoryManager_UsedBytes());
    for (int i = 0; i < kRequests; ++i) ASSERT_GE(Call("http_get", {MakeText(Url("/liar"))}), 0);
    // Each has its head and first bytes.
    ASSERT_TRUE(WaitUntil([] {
        const std::vector<int32_t> received = ReceivedSoFar();
        return std::count_if(received.begin(), received.end(), [](int32_t n) { return n >= 2; }) == kRequests;
    }));
    // Each request's first block, and little more for its record.
    EXPECT_LT(int64_t(MemoryManager_UsedBytes()) - before, kRequests * int64_t(kHttpInitialBuffer + (64 << 10)))
        << "bytes taken by the requests";
    m_server.Release();
    EXPECT_TRUE(PumpUntil(kRequests));
}

// The room that answers take beyond their first block is bounded for all
// requests together: an answer that would pass the bound fails with an
// error while the others go on, and each request gives its room back when
// it ends, however it ends.
TEST_F(Http, AnswersTogetherStayWithinOneBound)
{
    // 600,000 and 700,000 bytes each fit alone (their room is less than half
    // as much again, held beside the block it moves from as it grows), but
    // not together.
    g_HttpSettings.maxTotalResponseBytes = 1500000;
    // The held answer waits on the test alone, never on a clock.
    g_HttpSettings.timeoutMs = 0;
    g_HttpSettings.lowSpeedBytes = 0;
    const double held = Call("http_get", {MakeText(Url("/held-part"))});
    ASSERT_TRUE(WaitUntil([] { return ReceivedSoFar() == std::vector<int32_t>{600000}; }));
    EXPECT_GE(Http_AnswerBytesInUse(), 600000 - kHttpInitialBuffer);

    const std::optional<Delivered> refused = PumpUntilAnswered(Call("http_get", {MakeText(Url("/large"))}));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->Real("status"), -1);
    EXPECT_LT(refused->Text("result").size(), 700000u);
    EXPECT_NE(m_console.text.find("HttpError:InternetReadFile: the responses of all requests together would take "
                                  "more than 1500000 bytes"),
              std::string::npos)
        << m_console.text;

    m_server.Release();
    const std::optional<Delivered> finished = PumpUntilAnswered(held);
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(finished->Real("status"), 0);
    EXPECT_EQ(finished->Text("result"), std::string(600000, 'a'));
    EXPECT_EQ(Http_AnswerBytesInUse(), 0);

    const std::optional<Delivered> alone = PumpUntilAnswered(Call("http_get", {MakeText(Url("/large"))}));
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(alone->Real("status"), 0);
    EXPECT_EQ(alone->Text("result"), std::string(700000, 'c'));
    EXPECT_EQ(Http_AnswerBytesInUse(), 0);

    // A request dropped at the game's end gives its room back as well.
    HttpTestServer other(&Route);
    ASSERT_GE(Call("http_get", {MakeText(other.Url("/held-part"))}), 0);
    ASSERT_TRUE(WaitUntil([] { return ReceivedSoFar() == std::vector<int32_t>{600000}; }));
    EXPECT_GT(Http_AnswerBytesInUse(), 0);
    Async_Free();
    EXPECT_EQ(Http_AnswerBytesInUse(), 0);
}

// Servers that name a length of megabytes and then crawl take room for
// bytes they have not sent only while a share of the bound of all answers
// stays free: four of them, whose named lengths would fill this bound, leave
// room for an answer of a few kilobytes made while they crawl. No limit of
// time or speed is on, so nothing but the test ends them.
TEST_F(Http, ServersThatNameALengthAndCrawlLeaveRoomForOtherAnswers)
{
    constexpr int kCrawlers = 4;
    // Room for the named lengths of all four (each a first block of a
    // megabyte and its two), and less than a few kilobytes beside them.
    g_HttpSettings.maxTotalResponseBytes = kCrawlers * (3 << 20) + 2000;
    g_HttpSettings.timeoutMs = 0;
    g_HttpSettings.lowSpeedBytes = 0;
    g_HttpSettings.totalLimitMs = 0;
    for (int i = 0; i < kCrawlers; ++i) ASSERT_GE(Call("http_get", {MakeText(Url("/crawl"))}), 0);
    // Each has its head and first bytes, and has taken its room.
    ASSERT_TRUE(WaitUntil([] {
        const std::vector<int32_t> received = ReceivedSoFar();
        return std::count_if(received.begin(), received.end(), [](int32_t n) { return n >= 2; }) == kCrawlers;
    }));
    const std::optional<Delivered> answer = PumpUntilAnswered(Call("http_get", {MakeText(Url("/few-kb"))}));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Real("status"), 0);
    EXPECT_EQ(answer->Text("result").size(), 4000u);
    EXPECT_EQ(m_console.text.find("HttpError"), std::string::npos) << m_console.text;
    m_server.Release();
    EXPECT_TRUE(PumpUntil(kCrawlers + 1));
    EXPECT_EQ(Http_AnswerBytesInUse(), 0);
}

// A request that got no answer reports the HTTP status 0, whatever ended it
// before an answer's head was taken; the request fails with an empty result.
TEST_F(Http, RequestsWithoutAnAnswerReportStatusZero)
{
    // A port bound on the loopback that nothing listens on refuses at once.
    uint32_t loopback = 0;
    Sock_ParseDottedQuad("127.0.0.1", &loopback);
    const int closed = Sock_OpenTcp();
    ASSERT_EQ(Sock_Bind(closed, loopback, 0), 0);
    int32_t closedPort = 0;
    ASSERT_TRUE(Sock_LocalAddress(closed, nullptr, &closedPort));
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort) + "/text";
    struct Case {
        const char* name;
        std::string url;
    } cases[] = {
        {"connection refused", refused},
        {"redirect loop", Url("/loop")},
        {"redirect to another scheme", Url("/to-ftp")},
        {"bad chunk", Url("/bad-chunk")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_events.clear();
        const std::optional<Delivered> answer = PumpUntilAnswered(Call("http_get", {MakeText(c.url.c_str())}));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->Real("http_status"), 0);
        EXPECT_EQ(answer->Real("status"), -1);
        EXPECT_EQ(answer->Text("result"), "");
    }
    Sock_Close(closed);
}

// An answer that did not arrive whole fails, whatever part of it arrived:
// cut at the largest answer, or closed by the server before its named
// length or before its last chunk. The text keeps what arrived; no file is
// written under the name asked for.
TEST_F(Http, AnAnswerCutShortIsReportedFailed)
{
    g_HttpSettings.maxResponseBytes = 100000;
    FileRulesScope files("http-cut-short");
    for (const char* path : {"/chunked-big", "/closed-early", "/chunked-cut"}) {
        SCOPED_TRACE(path);
        s_events.clear();
        m_console.text.clear();
        Call("http_get", {MakeText(Url(path))});
        Call("http_get_file", {MakeText(Url(path)), MakeText("cut.txt")});
        ASSERT_TRUE(PumpUntil(2));
        for (const Delivered& event : Finals())
            EXPECT_EQ(event.Real("status"), -1)
                << event.Text("result").size() << " bytes of " << event.Text("result").substr(0, 40);
        EXPECT_NE(m_console.text.find("HttpError:InternetReadFile"), std::string::npos) << m_console.text;
        EXPECT_FALSE(std::filesystem::exists(files.save + "/cut.txt"));
    }
}

// The bound counts every block an answer holds, and admits whole answers of
// a named length while they fit: of six answers of 1,000,000 bytes under a
// bound for four, four arrive whole and the other two fail, instead of
// several cut part way. The text the game is handed is the block the answer was
// received into.
TEST_F(Http, TheBoundOfAllAnswersAdmitsTheAnswersThatFit)
{
    constexpr int64_t kLength = 1000000;
    g_HttpSettings.maxTotalResponseBytes = 4500000;
    // The workers end; nothing is delivered yet, so no room comes back
    // meanwhile. Each answer's block then holds it and a zero.
    auto settle = [](int64_t length, int expectedWhole, std::set<const void*>& blocks) {
        ASSERT_TRUE(WaitUntil([] {
            Http_JoinFinishedThread();
            return Http_RunningThreads() == 0;
        }));
        int whole = 0;
        int64_t held = 0;
        Http_Lock();
        for (const HTTP_REQ_CONTEXT* record = Async_RequestList; record != nullptr; record = record->m_pNext) {
            held += record->m_Capacity;
            if (record->m_Received != length) continue;
            ++whole;
            EXPECT_EQ(record->m_Capacity, length + 1);
            blocks.insert(record->m_pData);
        }
        Http_Unlock();
        EXPECT_EQ(whole, expectedWhole);
        EXPECT_EQ(Http_AnswerBytesInUse(), held) << "bytes held by the answers";
    };
    std::set<const void*> blocks;
    for (int i = 0; i < 6; ++i) ASSERT_GE(Call("http_get", {MakeText(Url("/million"))}), 0);
    settle(kLength, 4, blocks);
    ASSERT_TRUE(PumpUntil(6));
    int arrived = 0;
    for (const Delivered& event : Finals()) {
        if (event.Real("status") != 0) {
            EXPECT_EQ(event.Real("status"), -1);
            continue;
        }
        ++arrived;
        EXPECT_EQ(event.Text("result").size(), size_t(kLength));
        EXPECT_EQ(blocks.count(event.blocks.at("result")), 1u) << "the answer's text was copied";
    }
    EXPECT_EQ(arrived, 4);
    EXPECT_EQ(Http_AnswerBytesInUse(), 0);

    // A longer answer grows as its bytes arrive, into a last block of its
    // whole length, and holds only that one once it has.
    s_events.clear();
    blocks.clear();
    ASSERT_GE(Call("http_get", {MakeText(Url("/three-million"))}), 0);
    settle(3000000, 1, blocks);
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_EQ(Finals().at(0).Real("status"), 0);
    EXPECT_EQ(Finals().at(0).Text("result").size(), 3000000u);
    EXPECT_EQ(Http_AnswerBytesInUse(), 0);
}

// An answer copied into the game's buffer counts twice while the copy is
// made, the answer's block and the copy: an answer of 5 bytes (held in a
// block of 6) is copied within a bound of 11, and fails, leaving the buffer
// as it was, within one of 10. The bound is set once the answer is in: its
// header lines took room of their own while they arrived.
TEST_F(Http, ACopyIntoTheGamesBufferCountsInTheBound)
{
    struct Case {
        int32_t bound;
        double status;
        const char* contents;
    } cases[] = {{11, 0, "hello"}, {10, -1, "\xff\xff\xff\xff\xff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        s_events.clear();
        g_HttpSettings = HttpSettings{};
        const int32_t buffer = Buffer_Create(5, eBuffer_Grow, 1);
        std::memset(Buffer_FromIndex(buffer)->m_pData, 0xFF, 5);
        Call("http_request", {MakeText(Url("/text")), MakeText("GET"), MakeReal(-1), MakeReal(buffer)});
        ASSERT_TRUE(WaitUntil([] {
            Http_JoinFinishedThread();
            return Http_RunningThreads() == 0;
        }));
        g_HttpSettings.maxTotalResponseBytes = c.bound;
        ASSERT_TRUE(PumpUntil(1));
        EXPECT_EQ(Finals().at(0).Real("status"), c.status);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_FromIndex(buffer)->m_pData), 5), c.contents);
        EXPECT_EQ(Http_AnswerBytesInUse(), 0);
        Buffer_FreeIndex(buffer);
    }
}

// Past the ceiling of workers requests wait, and each starts when a worker
// frees, however many workers free in one step.
TEST_F(Http, RequestsPastTheWorkerCeilingWaitForAWorker)
{
    constexpr int kWaiting = 8;
    std::vector<double> ids;
    for (int i = 0; i < kHttpMaxThreads + kWaiting; ++i) ids.push_back(Call("http_get", {MakeText(Url("/hold"))}));
    EXPECT_EQ(Http_RunningThreads(), kHttpMaxThreads);
    // The newest are at the head of the list.
    const HTTP_REQ_CONTEXT* record = Async_RequestList;
    for (int i = 0; i < kWaiting; ++i, record = record->m_pNext) {
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_ID, ids[ids.size() - 1 - size_t(i)]);
        EXPECT_EQ(Http_LoadStatus(record), kHttpStatusWaitGet);
        // Only its own record until it starts: no room for an answer yet.
        EXPECT_EQ(record->m_pData, nullptr);
        EXPECT_EQ(record->m_Capacity, 0);
    }
    m_server.Release();
    ASSERT_TRUE(PumpUntil(ids.size()));
    std::vector<double> delivered;
    for (const Delivered& event : Finals()) {
        EXPECT_EQ(event.Text("result"), "held");
        delivered.push_back(event.Real("id"));
    }
    std::sort(delivered.begin(), delivered.end());
    EXPECT_EQ(delivered, ids);
}

// A request whose worker thread cannot be made answers -1, as one that could
// not be made at all, and leaves nothing behind: no record, no event, and
// what the caller handed over stays the caller's to free (a file's target, a
// picture's record).
TEST_F(Http, ARequestWhoseThreadCannotBeMadeAnswersMinusOne)
{
    NullDeviceScope device;
    FileRulesScope files("http-no-thread");
    for (const RequestCall& c : EachRequestBuiltin("got.txt")) {
        SCOPED_TRACE(c.name);
        m_console.text.clear();
        Platform_ThreadRefuseForTests(1);
        EXPECT_EQ(Call(c.name, c.args), -1);
        EXPECT_EQ(Async_RequestList, nullptr);
        EXPECT_NE(m_console.text.find("Create Http Thread: "), std::string::npos) << m_console.text;
    }
    // A picture's slot is made, and stays empty.
    Platform_ThreadRefuseForTests(1);
    const double sprite = Call("sprite_add", {MakeText(Url("/picture.png")), MakeReal(1), MakeReal(0), MakeReal(0),
                                              MakeReal(0), MakeReal(0)});
    EXPECT_GE(sprite, 0);
    EXPECT_EQ(Async_RequestList, nullptr);
    Platform_ThreadRefuseForTests(0);
    Sprite_FreeAll();
    GR_Texture_FreeAll();
}

// A request that waited for a worker has long answered its id: when its
// thread cannot be made as a worker frees, the game still hears of it, with
// the event of a request that failed before any answer came, and no file is
// written for it.
TEST_F(Http, AWaitingRequestWhoseThreadCannotBeMadeEndsAsAFailedRequest)
{
    FileRulesScope files("http-no-thread-waited");
    std::vector<double> busy;
    for (int i = 0; i < kHttpMaxThreads; ++i) busy.push_back(Call("http_get", {MakeText(Url("/hold"))}));
    const std::vector<RequestCall> cases = EachRequestBuiltin("waited.txt");
    std::vector<double> waiting;
    for (const RequestCall& c : cases) waiting.push_back(Call(c.name, c.args));
    Platform_ThreadRefuseForTests(int(cases.size()));
    m_server.Release();
    ASSERT_TRUE(PumpUntil(busy.size()));
    Platform_ThreadRefuseForTests(0);
    EXPECT_EQ(Finals().size(), busy.size() + waiting.size());
    for (size_t i = 0; i < waiting.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_GE(waiting[i], 0);
        const std::vector<Delivered> finals = Finals();
        const auto event = std::find_if(finals.begin(), finals.end(),
                                        [&](const Delivered& seen) { return seen.Real("id") == waiting[i]; });
        ASSERT_NE(event, finals.end());
        EXPECT_EQ(event->subtype, kAsyncEventHttp);
        EXPECT_EQ(event->Real("status"), -1);
        EXPECT_EQ(event->Real("http_status"), 0);
    }
    EXPECT_EQ(m_server.Requests().size(), busy.size());
    EXPECT_FALSE(std::filesystem::exists(files.save + "/waited.txt"));
    EXPECT_NE(m_console.text.find("Create Http Thread: "), std::string::npos) << m_console.text;
    EXPECT_EQ(Http_AnswerBytesInUse(), 0);
}

// Servers that trickle just fast enough to pass the low-speed limit keep
// their workers for as long as the whole-transfer limit allows; eight of
// them must not make the next request wait: it gets a worker of its own at
// once and is answered while they still crawl. With no limit of speed or
// time on, they crawl until the test releases them, however slow the run.
TEST_F(Http, SlowServersDoNotHoldUpTheNextRequest)
{
    g_HttpSettings.lowSpeedBytes = 0;
    g_HttpSettings.totalLimitMs = 0;
    for (int i = 0; i < 8; ++i) ASSERT_GE(Call("http_get", {MakeText(Url("/trickle"))}), 0);
    // All eight are on the wire before the next request is made.
    ASSERT_TRUE(WaitUntil([this] { return m_server.Requests().size() == 8; }));

    const double id = Call("http_get", {MakeText(Url("/text"))});
    ASSERT_NE(Async_RequestList, nullptr);
    ASSERT_EQ(Async_RequestList->m_ID, id);
    EXPECT_NE(Http_LoadStatus(Async_RequestList), kHttpStatusWaitGet);
    EXPECT_EQ(Http_RunningThreads(), 9);
    const std::optional<Delivered> answer = PumpUntilAnswered(id);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Text("result"), "hello");
    EXPECT_EQ(Finals().size(), 1u) << "a crawling request ended before it was released";
    m_server.Release();
    EXPECT_TRUE(PumpUntil(9));
}

TEST_F(Http, PicturesFromWebAddressesArriveWithTheImageLoadedEvent)
{
    NullDeviceScope device;
    FileRulesScope files("http-pictures");
    const std::vector<uint8_t> rgba(8 * 4 * 4, 0xFF);
    ASSERT_TRUE(Image_WritePNG(files.root + "/picture.png", rgba.data(), 8, 4));
    std::ifstream in(files.root + "/picture.png", std::ios::binary);
    s_picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

    const double sprite = Call("sprite_add", {MakeText(Url("/picture.png")), MakeReal(2), MakeReal(0), MakeReal(0),
                                              MakeReal(0), MakeReal(0)});
    const double missing = Call("sprite_add", {MakeText(Url("/missing")), MakeReal(1), MakeReal(0), MakeReal(0),
                                               MakeReal(0), MakeReal(0)});
    const double background =
        Call("background_add", {MakeText(Url("/picture.png")), MakeReal(0), MakeReal(0)});
    ASSERT_GE(sprite, 0);
    ASSERT_GE(background, 0);
    // The numbers come at once; the pictures later.
    ASSERT_NE(Sprite_Data(int32_t(sprite)), nullptr);
    EXPECT_EQ(Sprite_Data(int32_t(sprite))->frameCount, 0);
    ASSERT_TRUE(PumpUntil(3));

    std::map<double, Delivered> byId;
    for (const Delivered& event : Finals()) {
        EXPECT_EQ(event.subtype, 60);
        byId[event.Real("id")] = event;
    }
    EXPECT_EQ(byId[sprite].Text("filename"), Url("/picture.png"));
    EXPECT_EQ(byId[sprite].Real("http_status"), 200);
    EXPECT_EQ(byId[sprite].Real("status"), 0);
    EXPECT_EQ(byId[missing].Real("http_status"), 404);
    EXPECT_EQ(Sprite_Data(int32_t(sprite))->frameCount, 2);
    EXPECT_EQ(Sprite_Data(int32_t(sprite))->width, 4);
    EXPECT_EQ(Sprite_Data(int32_t(missing))->frameCount, 0);  // a 404 leaves it empty
    EXPECT_EQ(Background_Get(int32_t(background))->width, 8);
    Sprite_FreeAll();
    Background_DeleteAll();
    GR_Texture_FreeAll();
}

} // namespace
