// What an HTTP worker thread does with its request: sends it, and reads the
// response's status, header lines and body into the record; plus the header
// map of a response and the progress report of a receiving request; and the
// bound on the memory that the answers of all requests hold together.
#pragma once

#include <cstdint>

class HTTP_REQ_CONTEXT;
class HTTP_REQ_CONTEXT_WIN32;
struct RefString;

// Worker bodies: 0 after reading a response, 0xFFFFFFFF after a failure.
uint32_t Http_GetThreadMain(HTTP_REQ_CONTEXT_WIN32* request);
uint32_t Http_PostThreadMain(HTTP_REQ_CONTEXT_WIN32* request);
uint32_t Http_RequestThreadMain(HTTP_REQ_CONTEXT_WIN32* request);

// Adds the "Name: value" lines of a raw header text to the request's header
// map under "DsMutex": a repeated name keeps its first value; a line without
// ": " (the status line among them) is skipped.
void Http_ParseResponseHeaders(HTTP_REQ_CONTEXT* request, const char* text);

// The progress map of a receiving request ("id", "status" 1, "url",
// "contentLength", "sizeDownloaded"): its index in *mapId; answers 62.
int32_t Http_MakeProgressEvent(HTTP_REQ_CONTEXT* request, int32_t* mapId);

constexpr int32_t kAsyncEventHttp = 62;

// What the bound of all answers counts (bytes): every block that answers
// hold, the room their header and trailer lines take while they arrive, and
// the copies being made to hand answers to game code.
int64_t Http_AnswerBytesInUse();
// Gives the room a request's answer took back to that bound (when the
// record is deleted, however the request ended).
void Http_GiveBackAnswerBytes(HTTP_REQ_CONTEXT_WIN32* request);

// The finished answer as the game's text, which ends at its first zero: the
// block it was received into, taken off the request, or a copy when the text
// fills less than half of that block (and the copy fits the bound).
RefString* Http_TakeBodyAsText(HTTP_REQ_CONTEXT* request);
// A copy of a finished answer for game code counts in the bound of all
// answers while it is made: false, counting nothing, when it does not fit.
// Once made, the answer's block goes (Http_DropBody) and the count is given
// back.
bool Http_TakeCopyBytes(int64_t bytes);
void Http_GiveBackCopyBytes(int64_t bytes);
// Frees the finished answer's block and gives its room back.
void Http_DropBody(HTTP_REQ_CONTEXT* request);
