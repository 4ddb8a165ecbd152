// The input, question, message and login dialogs of the interaction
// builtins, modal and asynchronous. They run through the dialog program of
// Dialog_File (zenity); where none can be shown (no program, no display,
// "-headless", "-noerrors") input and questions answer "cancelled" and
// messages go where the runtime's message box goes.
//
// An asynchronous dialog is a request of the asynchronous queue: its answer
// is delivered in the asynchronous pass as an event of subtype 63 with a
// ds_map ("id", "result", "value", "status" for input and questions; "id",
// "status" for messages; "id", "username", "password", "status" for logins).
// Only one is on the screen at a time: the oldest; the next is shown once
// the answer of the one before it has been delivered.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t kAsyncEventDialog = 63;

// Modal: true with the entered text in answer when OK was pressed; false
// (answer untouched) when cancelled.
bool Dialog_InputQuery(const char* title, const char* prompt, const char* defaultText, std::string& answer);
// Modal: true for Yes.
bool Dialog_Question(const char* title, const char* question);

// Asynchronous: each returns the id of its request at once.
int32_t Dialog_InputQueryAsync(const char* title, const char* prompt, const char* defaultText);
int32_t Dialog_QuestionAsync(const char* title, const char* question);
int32_t Dialog_MessageAsync(const char* title, const char* message);
int32_t Dialog_LoginAsync(const char* userName, const char* password);
