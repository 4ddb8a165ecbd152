// Opening web addresses and game files in the user's browser.
#pragma once

#include <string>

// Set-up of the layer. A null member starts the desktop's opener.
struct UrlServices {
    // Starts the browser on the address; false when it could not be started.
    bool (*open)(const std::string& address) = nullptr;
};
extern UrlServices g_UrlServices;

// Backslashes become slashes and doubled slashes shrink to one, except the
// two after a scheme's colon.
std::string Url_Normalise(const char* address);
// Opens the address (normalised first): 0 when the browser was started, else
// 1 with a line on the debug console and the runtime error "Could not launch
// openUrl".
double Url_Open(const char* address);
