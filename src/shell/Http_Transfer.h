// What an HTTP worker thread does with its request: sends it, and reads the
// response's status, header lines and body into the record; plus the header
// map of a response and the progress report of a receiving request; and the
// bound on the memory that the answers of all requests hold together.
#pragma once

#include <cstdint>

class HTTP_REQ_CONTEXT;
class HTTP_REQ_CONTEXT_WIN32;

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

// The room that answers hold beyond the first block of their requests, all
// requests together (bytes): what the bound of all answers counts.
int64_t Http_AnswerBytesInUse();
// Gives the room a request's answer took back to that bound (when the
// record is deleted, however the request ended).
void Http_GiveBackAnswerBytes(HTTP_REQ_CONTEXT_WIN32* request);
