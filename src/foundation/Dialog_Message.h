// The runtime's modal message box: the text with the game's display name as
// caption. Silent under "-headless".
#pragma once

#include <string>

struct RValue;

// The game's display name, the caption of the runtime's message boxes.
extern const char* g_DisplayName;

// Shows the text and returns when the box is closed.
void Dialog_ShowMessage(const char* text);

// What runs around every modal dialog while it holds the main thread (the
// remote debugger answers from a thread of its own meanwhile). Null: nothing.
// A begin that answers false refuses the dialog: it does not open.
struct ModalDialogHooks {
    bool (*begin)() = nullptr;
    void (*end)() = nullptr;
};
extern ModalDialogHooks g_ModalDialogHooks;

// The hooks around a scope that shows a modal dialog; a refused dialog is
// not shown (its caller answers as if it were cancelled).
class ModalDialogScope {
public:
    ModalDialogScope() : m_refused(g_ModalDialogHooks.begin != nullptr && !g_ModalDialogHooks.begin()) {}
    ~ModalDialogScope()
    {
        if (!m_refused && g_ModalDialogHooks.end != nullptr) g_ModalDialogHooks.end();
    }
    bool Refused() const { return m_refused; }
    ModalDialogScope(const ModalDialogScope&) = delete;
    ModalDialogScope& operator=(const ModalDialogScope&) = delete;

private:
    bool m_refused;
};

// The text form of a value as messages (and the captions the actions draw)
// show it: each "#" a line break, "\#" a "#"; with hashBreaks false the
// text form as it is.
std::string Dialog_MessageText(const RValue& value, bool hashBreaks = true);
