/*
 * Turns a finished download into the map for its event and tests whether its bytes can go on to
 * decoding.
 */
#include "draw/Draw_Web.h"

#include "data/Ds_Map.h"

DrawWebServices g_DrawWebServices;

int32_t Draw_WebEventMap(const DrawWebDownload& download, int32_t index)
{
    // Status depends on size alone: a 404 with a body reports 0, though Draw_WebDownloadUsable
    // turns it down.
    return DsMap_CreateWithPairs(4, "filename", 0.0, download.url, "id", double(index), nullptr, "http_status",
                                 double(download.httpStatus), nullptr, "status", download.size > 0 ? 0.0 : -1.0,
                                 nullptr);
}

bool Draw_WebDownloadUsable(const DrawWebDownload& download)
{
    return download.httpStatus == 200 && download.size > 0 && download.data != nullptr;
}
