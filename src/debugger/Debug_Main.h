// The remote debugger: a debugger server that a debugger tool connects to over
// TCP (the login of every framed connection, then requests {0xbe11c0de, 44,
// length, command, arguments}), the pause, resume and step of the game, the
// breakpoints of the interpreter and the per-frame poll. Nothing of it exists
// until Debug_StartServer runs; without a server every call here is inert.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class vvServer;

// Listens on the address (dotted quad) and port; port 0 asks the system for
// a free one. False, with a log line, when it cannot listen.
bool Debug_StartServer(const char* address, int32_t port);
// Closes the server and every client; breakpoints and pause are cleared.
void Debug_StopServer();
bool Debug_ServerRunning();
// The port the server listens on; -1 without a server.
int32_t Debug_ServerPort();
// The server itself, with its clients; null without one.
const vvServer* Debug_Server();

// Once a frame, and from the interpreter every 20000 instructions when more
// than half a second has passed: answers the requests that arrived.
void Debug_Update();

// Answers one whole request (its 16-byte head included): the reply to send,
// or none, in a block that the next request reuses. False, with nothing to
// send, when the request does not hold together or names no command.
bool Debug_AnswerRequest(const uint8_t* bytes, size_t size, const uint8_t** reply, size_t* length);

bool Debug_IsConnected();
// The room the debugger's replies hold: the block a reply is built in and
// the replies its debugger has not taken yet.
size_t Debug_ReplyBytesHeld();
bool Debug_IsPaused();
void Debug_SetPaused(bool paused);
// 0 into, 1 over, 2 out: the interpreter stops at the next line that meets it.
void Debug_SetStepMode(int32_t mode);
// Holds the game, answering requests, until it is resumed (0) or a step
// ends the pause (1). Called by the interpreter at a breakpoint or a step.
int Debug_PauseLoop();
void Debug_Quit();

// The game waits for a debugger: it starts paused and enters its first room
// only once a debugger resumes it. Nothing without a server, which alone
// could release it.
void Debug_SetWaiting();
bool Debug_IsWaiting();
// True once after a debugger released a waiting game: its first room is due.
bool Debug_TakeStartRelease();
// A waiting game under the object model is held here, answering requests,
// until a debugger has connected and sent its breakpoints.
void Debug_AwaitBreakpoints();

// While no debugger is connected, a datagram twice a second to the host and
// port announces the game; off once a debugger logs in. False without a
// server or when the socket cannot be made.
bool Debug_StartKeepAlive(const char* host, int32_t port);
bool Debug_KeepAliveOn();
// Closes the keep-alive's socket; the keep-alive is off.
void DebuggerDestroyIPSocket();

// While paused: a new press of the left mouse button picks the first live
// instance of the running room under the pointer as the hovered instance.
void Debug_PickInstance();

// Around a modal dialog that holds the main thread: a thread of its own
// answers the debugger meanwhile. Nothing without a connected debugger.
// False, refusing the dialog, while a request is being answered: a watch
// that would open one fails instead.
bool Debug_StartPollThread();
void Debug_StopPollThread();

// Kinds of tags.
constexpr uint16_t kDebugTagMessage = 1;   // show_debug_message, debug_event, dialogs
constexpr uint16_t kDebugTagGameEvent = 2; // restarts, room switches, loads and saves
constexpr uint16_t kDebugTagGraphics = 4;  // surfaces and textures

// A tag of this frame for the debugger; dropped without a connected debugger,
// with the older runtime model, or when the game data turns debugging aids off.
void Debug_AddTag(uint16_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Breakpoints by the address of an instruction word of some code's bytecode.
void Debug_SetBreakpoint(uint64_t address);
void Debug_RemoveBreakpoint(uint64_t address);
void Debug_ClearBreakpoints();
bool Debug_HasBreakpoint(uint64_t address);
