#include <SDL.h>

#include <cstdio>

#include "platform/Platform_Dialog.h"
#include "platform/Platform_Text.h"
#include "platform/sdl/Platform_VideoSDL.h"

namespace {

PlatformErrorDialogHook s_dialogHook = nullptr;
PlatformClipboardHook s_clipboardHook = nullptr;

constexpr const char* kTitle = "Code Error";

// The system refuses or garbles a whole text over one malformed sequence.
std::string WellFormed(const char* utf8)
{
    return Platform_Utf16ToUtf8(Platform_Utf8ToUtf16(utf8 != nullptr ? utf8 : ""));
}

// Video is started here when the window layer has not started it yet, and then
// stays up: text put on the clipboard lives only as long as video does.
bool EnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    std::string error;
    return Platform_SDL_StartVideo(error);
}

// One showing of the box; false when no box can be shown (no display, or a
// video driver without message boxes).
bool ShowBox(const std::string& text, bool allowIgnore, ErrorDialogButton& answer)
{
    if (!EnsureVideo()) return false;
    SDL_MessageBoxButtonData buttons[4];
    int count = 0;
    buttons[count++] = {0, int(ErrorDialogButton::Abort), "Abort"};
    if (allowIgnore) buttons[count++] = {0, int(ErrorDialogButton::Ignore), "Ignore"};
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, int(ErrorDialogButton::Copy),
                        "Copy"};
    buttons[count++] = {0, int(ErrorDialogButton::Clear), "Clear"};

    const std::string shown = WellFormed(text.c_str());
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = nullptr;
    data.title = kTitle;
    data.message = shown.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    for (;;) {
        int id = -1;
        if (SDL_ShowMessageBox(&data, &id) != 0) return false;
        // Closing the box without a button leaves it up: only Abort and
        // Ignore end it.
        if (id >= 0) {
            answer = ErrorDialogButton(id);
            return true;
        }
    }
}

void WriteToStandardError(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    for (char c : text)
        if (c != '\r') plain += c;
    std::fprintf(stderr, "%s:%s\n", kTitle, plain.c_str());
    std::fflush(stderr);
}

}  // namespace

void Platform_SetErrorDialogHook(PlatformErrorDialogHook hook)
{
    s_dialogHook = hook;
}

bool Platform_RunErrorDialog(std::string& text, bool allowIgnore)
{
    for (;;) {
        const std::string shown = text.empty() ? std::string(" ") : text;
        ErrorDialogButton answer;
        if (s_dialogHook != nullptr) {
            answer = s_dialogHook(shown.c_str(), allowIgnore);
        } else if (!ShowBox(shown, allowIgnore, answer)) {
            // Nobody can answer: the game goes on unless going on is not offered.
            WriteToStandardError(shown);
            answer = allowIgnore ? ErrorDialogButton::Ignore : ErrorDialogButton::Abort;
        }
        switch (answer) {
        case ErrorDialogButton::Copy:
            if (!text.empty()) Platform_SetClipboardText(text.c_str());
            break;
        case ErrorDialogButton::Clear:
            text.clear();
            break;
        case ErrorDialogButton::Ignore:
            return !allowIgnore;
        default:
            return true;
        }
    }
}

bool Platform_ShowMessageBox(const char* title, const char* text)
{
    if (!EnsureVideo()) return false;
    const std::string shown = Platform_LineFeeds(WellFormed(text));
    const std::string caption = WellFormed(title);
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), shown.c_str(), nullptr) == 0;
}

void Platform_SetClipboardHook(PlatformClipboardHook hook)
{
    s_clipboardHook = hook;
}

bool Platform_SetClipboardText(const char* utf8)
{
    const std::string text = WellFormed(utf8);
    if (s_clipboardHook != nullptr) {
        s_clipboardHook(text.c_str());
        return true;
    }
    // The clipboard belongs to a running display; none is started for it.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string Platform_GetClipboardText()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text != nullptr ? text : "";
    SDL_free(text);
    return out;
}

bool Platform_ClipboardHasText()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_HasClipboardText() == SDL_TRUE;
}
