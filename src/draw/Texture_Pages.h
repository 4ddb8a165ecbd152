// The game data's texture pages: the TXTR chunk's images made into textures
// of the texture table, the TPAG body whose entries get those textures' ids
// in place of their page numbers, and the EMBI chunk's named images. Entries
// and names stay in place in the loader's writable copy of the game data,
// which lives for the whole run; the pages' image bytes are never written.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteReader;
struct TPE;

// The TPAG chunk's body, kept by its reader when the chunk is met; each
// entry's page number is replaced by the texture id of that page by whichever
// of TPAG and TXTR is read second (either order is found in game files). The
// body lies in the loader's private copy. A null body starts a new game's
// load: neither chunk read.
void Texture_SetPageEntryChunk(const uint8_t* body, size_t size);
// The TPAG reader's part: keeps the chunk's body, patched at once when this
// game's pages have been read already.
bool Texture_LoadPageEntries(const ByteReader& chunk);
// The TXTR chunk reader; the ids of its pages, in order.
bool Texture_LoadTXTR(ByteReader& body);
const std::vector<int>& Texture_PageIds();
// The page entry whose address a texture handle holds; null for any value
// that is not one of the entries the pages were read with.
TPE* Texture_FindPageEntry(int64_t handle);

// The EMBI chunk: named images of the game data (the built-in particle
// shapes' pictures), each a name and a texture-page entry, both in place in
// the game data. Versions other than 1 are ignored.
struct EmbeddedImage {
    const char* name = nullptr;
    TPE* entry = nullptr;  // null for offset 0
};
bool EmbeddedImage_Load(ByteReader& body);
// The image whose name equals the text, or with byPart the first whose name
// contains it.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool byPart);
void EmbeddedImage_Clear();
