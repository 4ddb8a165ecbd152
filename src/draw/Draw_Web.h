// Pictures fetched from web addresses: sprite and background adding and
// replacing accept "http://" and "https://" names, answer at once and fill
// the asset when the download has finished. The download itself is the HTTP
// service's (installed by the shell through g_DrawWebServices); its
// completion gives the "Image Loaded" event (60).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int32_t kAsyncEventImageLoaded = 60;

// A finished download as its completion sees it.
struct DrawWebDownload {
    const char* url;
    int32_t httpStatus;
    const uint8_t* data;
    size_t size;
};

// Builds the event map (its index in *mapId) and answers the event subtype.
using DrawWebLoadedFn = int32_t (*)(const DrawWebDownload& download, void* userData, int32_t* mapId);
// Frees the user data, after the completion or when the download is dropped.
using DrawWebFreeFn = void (*)(void* userData);

struct DrawWebServices {
    // Starts a GET; false when no download was started (the user data is
    // then the caller's to free).
    bool (*get)(const char* url, DrawWebLoadedFn loaded, DrawWebFreeFn free, void* userData) = nullptr;
};
extern DrawWebServices g_DrawWebServices;

inline bool Draw_IsWebAddress(const char* name)
{
    return name != nullptr && (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0);
}

// The event map of a finished download: "filename" the address, "id" the
// asset, "http_status", and "status" -1 when no bytes arrived, else 0.
int32_t Draw_WebEventMap(const DrawWebDownload& download, int32_t index);
// True when the download is worth decoding: status 200 and bytes.
bool Draw_WebDownloadUsable(const DrawWebDownload& download);
