// Writes a game-data container ("FORM") in memory, chunk by chunk: the test
// fixtures and the packer build their data with it. Plain C++ over bytes, no
// test framework.
//
// Use:
//
//     FormWriter form;
//     form.AddGEN8(FormGen8{});              // version 16, this game's defaults
//     FormOptions options;                   // flag-word layout, defaults
//     options.constants = {{"@@SleepMargin", "3"}};
//     form.AddOPTN(options);
//     FormChunk& raw = form.Chunk("ZZZZ");   // any tag, any body
//     raw.u32(7);
//     raw.StringRef("hello");                // word: data offset of the text
//     form.AddSTRG();                        // the string table goes here
//     std::vector<uint8_t> data = form.Finish();
//
// Chunks are laid out in the order they are added. A body is written with the
// ByteBuilder calls (offsets they answer are body offsets) plus references
// that are patched in Finish once the layout is known: StringRef (the text of
// a string record of STRG, after its length word) and Ref (the data offset of
// a FormLabel: a place in any chunk body). Texts are kept once each, in the
// order of their first use. Without AddSTRG the string table goes last when
// any text was used. All offsets are counted from the start of the data.
//
// Builders (each answers its chunk): AddGEN8 (tags GEN8, GEN7, GENL; format
// versions 7 to 16, the room order where the version puts it), AddOPTN (both
// layouts and the option constants), AddLANG, AddSCPT, AddGLOB, AddOBJT, AddROOM, AddPATH, AddTMLN,
// AddTPAG, AddTXTR, AddSPRT, AddBGND, AddFONT, AddSHDR, AddCODE (new and old entry formats, shared bytecode blocks),
// AddSTRG, AddSOND, AddAUDO, AddAGRP, AddEXTN; for the debug-
// information file (the same container): AddDBGI (line tables), AddDebugSCPT
// (source texts), AddINST (instance records).
//
// Where things land: ChunkStart (a chunk's tag; its size word follows, then
// its body), DataOffset (a label: DataOffset(chunk.At(0)) is a body's start),
// StringOffset (a text). Spoiling finished bytes: Form_Patch32 overwrites any
// word (the container's size word is at 4), Form_Cut shortens the data.
// AddOBJT writes object definitions: the physics block as the format version
// lays it out (none up to 5, without friction, awake and kinematic up to 8)
// and the event block with one action list per event.
// VARI and FUNC have no builder: write them with Chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ByteBuilder.h"

// A place in a chunk body: the chunk's index in the writer and the body offset.
struct FormLabel {
    size_t chunk;
    size_t offset;
};

class FormWriter;

// One chunk body being written.
class FormChunk : public ByteBuilder {
public:
    FormChunk(FormWriter& form, size_t index, const char* tag);

    size_t Index() const { return m_index; }
    uint32_t Tag() const { return m_tag; }
    FormLabel Here() const { return {m_index, data.size()}; }
    FormLabel At(size_t offset) const { return {m_index, offset}; }

    // A word holding the data offset of the text of the string (kept in STRG).
    size_t StringRef(const std::string& text);
    // A word holding the data offset of the label.
    size_t Ref(FormLabel target);
    // Makes the word at `at` hold the data offset of the label (for tables
    // written before what they point at).
    void PatchRef(size_t at, FormLabel target);
    // Raw bytes as they stand.
    size_t bytes(const std::vector<uint8_t>& raw);
    // Offsets in a body are not data offsets: read the finished bytes instead.
    ByteReader Window(size_t start, const char* what) const = delete;

private:
    friend class FormWriter;
    struct Fixup {
        size_t at;
        FormLabel target;
        bool string;  // target.offset is then a string index
    };

    FormWriter& m_form;
    size_t m_index;
    uint32_t m_tag;
    std::vector<Fixup> m_fixups;
};

// The GEN8 header. Names are string references; fields a version lacks are
// not written.
struct FormGen8 {
    std::string tag = "GEN8";
    uint8_t debugOff = 1;
    uint8_t version = 16;
    std::string gameName = "Orbit Courier";
    std::string configName = "Default";
    uint32_t lastInstanceId = 100000;
    uint32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    std::string projectName = "OrbitCourier";  // 8 and later
    uint32_t runtimeModel = 1;                  // 2 or more: the newer model
    uint32_t width = 1024;
    uint32_t height = 768;
    uint32_t infoFlags = 0;
    uint8_t identifier[16] = {};
    std::string displayName = "Orbit Courier";  // 10 and later
    uint64_t word104 = 0;                       // 11 and later, not used
    uint64_t featureMask = 0;                   // 12 and later
    uint32_t steamAppId = 0;                    // 13 and later
    uint32_t word124 = 0;                       // 14 and later, not used
    std::vector<uint32_t> roomOrder;
};

// The OPTN options. Flag options are the bits of `flags` as the flag-word
// layout stores them; the per-option layout writes each as a word of its own
// (1 or 0), bits 24 to 27 not at all.
struct FormOptions {
    bool flagWordLayout = true;
    uint32_t layoutVersion = 2;  // the flag-word layout's second word
    // Defaults: new audio system (bit 2, as this game's data has it), show
    // cursor (4), Alt+Enter (9), bits 10 to 14, 16 and 18.
    uint32_t flags = 0x57E14;
    uint32_t integer16 = 100;        // flag-word offset 16, per-option 20
    uint32_t windowColour = 0xFFFFFF;
    uint32_t colourDepth = 0;        // 1: 16 bits, 2: 32 bits
    uint32_t resolution = 0;         // 1 to 6
    uint32_t frequency = 0;          // 1 to 5
    uint32_t integer36 = 0;          // per-option 56
    uint32_t integer40 = 0;          // per-option 84
    uint32_t dataOffset = 0;         // flag-word 52, per-option 104
    uint32_t flag56 = 255;           // per-option 112
    std::vector<std::pair<std::string, std::string>> constants;  // {name, value}
};

struct FormLanguage {
    std::string name;
    std::string region;
    std::vector<std::string> texts;  // one per string id
};

struct FormLanguages {
    uint32_t word0 = 1;  // not read
    std::vector<std::string> ids;
    std::vector<FormLanguage> languages;
};

struct FormScript {
    std::string name;
    uint32_t code = 0;  // the CODE index
    bool empty = false; // a slot without a script (offset 0)
};

struct FormCodeEntry {
    std::string name;
    size_t block = 0;         // index into FormCode::blocks
    uint16_t locals = 0;
    uint16_t arguments = 0;   // bits 0-12 of the argument word
    uint16_t codeFlags = 0;   // bits 13-15
    uint32_t entryOffset = 0;
};

// CODE: in the new format (versions above 14) entries point at bytecode
// blocks that several of them may share; in the old format each entry holds
// its block inline after its length word.
struct FormCode {
    bool newFormat = true;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<FormCodeEntry> entries;
};

// One event of an object: its subtype and the code index of each action (the
// runner reads the first).
struct FormObjectEvent {
    int32_t subtype = 0;
    std::vector<int32_t> actions;
};

struct FormObject {
    std::string name;
    bool empty = false;    // a slot without an object (offset 0)
    uint32_t sprite = 0xFFFFFFFF;  // the raw sprite word
    bool visible = true;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -100;
    int32_t mask = -1;
    bool physicsEnabled = false;
    bool sensor = false;
    int32_t shape = 1;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t group = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;  // 9 and later
    bool awake = true;      // 9 and later
    bool kinematic = false; // 9 and later
    std::vector<std::pair<float, float>> points;
    // The event lists by type; this game's data has 13 (types 0-12).
    std::vector<std::vector<FormObjectEvent>> events = std::vector<std::vector<FormObjectEvent>>(13);
};

// A room entry. Lists are written as count + record offsets; a record is its
// words as stored (backgrounds 10, views 14, instances 10, tiles 12 words).
struct FormRoomInstance {
    int32_t x = 0, y = 0;
    int32_t object = 0;
    int32_t id = 100001;
    int32_t creationCode = -1;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float rotation = 0.0f;
    int32_t preCreateCode = -1;
};

// A layer of a newer-model room (written when the room's layer format is 2
// or more). `words` are the type's data as stored: background 10 words,
// instances count then ids, tiles tile set, width, height then the cells.
// Asset layers (type 3) write their tile and sprite lists instead.
struct FormLayerSprite {
    std::string name;
    int32_t sprite = 0, x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float speed = 1.0f;
    int32_t speedType = 0;
    float index = 0.0f, angle = 0.0f;
};
struct FormLayer {
    std::string name;  // empty: no name (offset 0)
    int32_t id = 0, type = 0, depth = 0;
    float x = 0.0f, y = 0.0f, hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    std::vector<uint32_t> words;
    std::vector<std::vector<uint32_t>> tiles;  // 12-word records
    std::vector<FormLayerSprite> sprites;
};

struct FormRoom {
    std::string name;
    bool empty = false;  // a slot without a room (offset 0)
    std::string caption;
    int32_t width = 640, height = 480, speed = 30;
    bool persistent = false;
    uint32_t colour = 0;
    bool showColour = true;
    int32_t creationCode = -1;
    uint16_t flags = 0;
    uint16_t layerFormat = 0;
    std::vector<std::vector<uint32_t>> backgrounds = std::vector<std::vector<uint32_t>>(8, std::vector<uint32_t>(10));
    std::vector<std::vector<uint32_t>> views = std::vector<std::vector<uint32_t>>(8, std::vector<uint32_t>(14));
    std::vector<FormRoomInstance> instances;
    std::vector<std::vector<uint32_t>> tiles;
    bool physics = false;  // bytes 56 to 87: written for versions 6 and later
    float gravityX = 0.0f, gravityY = 10.0f, pixToMeters = 0.1f;
    std::vector<FormLayer> layers;  // byte 88 and on, with layer format 2 or more
    // When set, the word at 88 holds this instead of the offset of the list.
    std::optional<uint32_t> rawLayerList;
};

// A SHDR entry. Program texts go to the string table; an empty text is
// offset 0. Texts 3 and 4 are the desktop GLSL programs. With a version the
// kind word gets bit 31 and the version's data blocks are written empty.
struct FormShader {
    std::string name;
    int32_t kind = 1;
    std::string texts[8];
    std::vector<std::string> attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    int32_t version = 2;  // -1: no version word
    bool empty = false;   // an entry offset of 0
};

// A texture-page entry as stored: eleven 16-bit values.
struct FormPageEntry {
    int16_t x = 0, y = 0, width = 1, height = 1;                 // on the page
    int16_t targetX = 0, targetY = 0, targetWidth = 1, targetHeight = 1;  // in the full image
    int16_t fullWidth = 1, fullHeight = 1;
    int16_t page = 0;
};

// A PATH entry: kind (0 straight, 1 smooth), closed flag, precision and the
// points {x, y, speed}.
struct FormPath {
    std::string name;
    bool empty = false;  // a slot without a path (offset 0)
    int32_t kind = 0;
    int32_t closed = 0;
    int32_t precision = 4;
    std::vector<std::vector<float>> points;
};

// A TMLN entry: moments {step, code indices of its action list}.
struct FormTimeLine {
    std::string name;
    bool empty = false;  // a slot without a time line (offset 0)
    std::vector<std::pair<int32_t, std::vector<int32_t>>> moments;
};

// A frame reference of AddSPRT that writes offset 0 (a frame without entry).
constexpr FormLabel kFormNoEntry = {SIZE_MAX, 0};

// An SPRT entry. Frames are labels of texture-page entries (AddTPAG hands
// them out); masks are rows of text, '#' solid, packed one bit per pixel.
// Extended entries write -1, the version and the kind (and with newerFormat
// the playback speed and type); kindWords and then kindBytes (padded to a
// whole word) are written raw after that for kinds other than 0.
struct FormSprite {
    std::string name;
    bool empty = false;  // a slot without a sprite (offset 0)
    int32_t width = 1, height = 1;
    int32_t left = 0, right = 0, bottom = 0, top = 0;
    uint32_t transparent = 1, smooth = 0, preload = 1;
    uint32_t bboxMode = 0;
    uint32_t collisionKind = 1;
    int32_t xorigin = 0, yorigin = 0;
    bool extended = false;
    uint32_t version = 1;
    uint32_t kind = 0;
    float playbackSpeed = 15.0f;
    uint32_t playbackSpeedType = 1;
    std::vector<FormLabel> frames;
    std::vector<std::vector<std::string>> masks;
    std::vector<uint32_t> kindWords;
    std::vector<uint8_t> kindBytes;
};

// A BGND entry: flags and the texture-page entry label (kFormNoEntry for
// none). With tileSet the tile-set words follow (version 2 and later, read in
// the newer runtime model only) and the tile ids of each tile's frames.
struct FormBackground {
    std::string name;
    bool empty = false;  // a slot without a background (offset 0)
    uint32_t transparent = 0, smooth = 0, preload = 1;
    FormLabel entry = kFormNoEntry;
    bool tileSet = false;
    uint32_t tileSetVersion = 2;
    uint32_t tileWidth = 16, tileHeight = 16, borderX = 0, borderY = 0, columns = 1, framesPerTile = 1;
    uint64_t frameLength = 0;
    std::vector<uint32_t> tileIds;  // tile count × frames per tile
};

// One glyph of a FONT entry: its rectangle on the font's glyph image, pen
// advance and offset, and kerning pairs {other character, amount}.
struct FormGlyph {
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t shift = 0, offset = 0;
    std::vector<std::pair<uint16_t, int16_t>> kerning;
};

// A FONT entry. The glyph image is a texture-page entry label (AddTPAG), or
// kFormNoEntry for none; glyphs are written in the order given.
struct FormFont {
    std::string name;
    bool empty = false;  // a slot without a font (offset 0)
    std::string typeface = "Arial";
    int32_t size = 12;
    bool bold = false, italic = false;
    uint16_t first = 32;
    uint8_t charset = 0;
    uint8_t antialias = 0;  // the level + 1; 0 keeps the default
    uint32_t last = 127;
    FormLabel entry = kFormNoEntry;
    float xscale = 1.0f, yscale = 1.0f;
    std::vector<FormGlyph> glyphs;
};

// A TXTR page: flags, the mip count (written in the newer layout only) and
// its image block; an empty image writes offset 0.
struct FormTexturePage {
    uint32_t flags = 0;
    uint32_t mips = 0;
    std::vector<uint8_t> image;
};
// A "RAW " image block: width, height, pixel format (0 32-bit, 1 16-bit) and
// the pixel bytes as given.
std::vector<uint8_t> Form_RawImage(uint32_t width, uint32_t height, uint32_t format,
                                   const std::vector<uint8_t>& pixels);

// What a small game begins with: its header (a width × height window, room 0
// first) and the default options.
void Form_AddGameHead(FormWriter& form, uint32_t width, uint32_t height);
// That head and a white size × size sprite (named "spr_block" unless given)
// on a raw page of its own (TXTR, TPAG and SPRT).
void Form_AddBlockGameHead(FormWriter& form, uint32_t width, uint32_t height, int16_t size,
                           const char* spriteName = "spr_block");
// The name tables of bytecode that names no variable: VARI of no variables
// of any scope, and FUNC of the builtins given, without references; neither
// has local names.
void Form_AddBuiltinNames(FormWriter& form, const std::vector<const char*>& builtins);
// The object (OBJT), placed once as instance 100001 at the origin of the only
// room (ROOM), of 64 × 48 and of that name.
void Form_AddPlacedObject(FormWriter& form, const FormObject& object, const char* roomName);
// A 16 × 8 page of these pixels (in the newer layout) with two entries: its
// left half as the 8 × 8 sprite "spr_block" (SPRT) and the whole page as the
// background given (BGND, its entry set here).
void Form_AddBlockAndSheet(FormWriter& form, const std::vector<uint8_t>& pixels, FormBackground sheet);

// An extension package of EXTN: files (shared libraries), each with the
// functions game code calls. Empty texts are written as null references.
// Argument and return types: 1 text, 2 real.
struct FormExtensionFunction {
    std::string name;
    int32_t id = 0;
    int32_t kind = 12;
    int32_t returnType = 2;
    std::string externalName;
    std::vector<int32_t> argumentTypes;
};
struct FormExtensionFile {
    std::string fileName;
    std::string finalName;
    std::string initName;
    int32_t kind = 1;
    std::vector<FormExtensionFunction> functions;
};
struct FormExtension {
    std::string folderName;
    std::string name;
    std::string className;
    std::vector<FormExtensionFile> files;
};

// One SOND entry. The kind code picks streamed, compressed or decoded-on-load
// (101: a plain WAV block); block -1 is a sound without data.
struct FormSound {
    std::string name;
    int32_t kind = 101;
    std::string extension = ".wav";
    std::string fileName;
    uint32_t effects = 0;
    float volume = 1.0f;
    float pitch = 1.0f;
    int32_t group = 0;
    int32_t block = -1;
    bool empty = false;  // a slot of 0
};

class FormWriter {
public:
    FormWriter() = default;
    FormWriter(const FormWriter&) = delete;  // its chunks point back at it
    FormWriter& operator=(const FormWriter&) = delete;

    // A chunk with this four-letter tag whose body the caller writes.
    FormChunk& Chunk(const char* tag);
    FormChunk& AddRaw(const char* tag, const std::vector<uint8_t>& body);

    FormChunk& AddGEN8(const FormGen8& header);
    FormChunk& AddOPTN(const FormOptions& options);
    FormChunk& AddLANG(const FormLanguages& languages);
    FormChunk& AddSCPT(const std::vector<FormScript>& scripts);
    FormChunk& AddGLOB(const std::vector<uint32_t>& codeIndices);
    FormChunk& AddCODE(const FormCode& code);
    // `version` is the game-data format version the entries are laid out for.
    FormChunk& AddOBJT(const std::vector<FormObject>& objects, uint8_t version = 16);
    FormChunk& AddROOM(const std::vector<FormRoom>& rooms, uint8_t version = 16);
    FormChunk& AddPATH(const std::vector<FormPath>& paths);
    // Moments as a step and an action list laid out as an object event's.
    FormChunk& AddTMLN(const std::vector<FormTimeLine>& timeLines);
    // TPAG: a count, the entries' offsets, the entries; labels (when asked)
    // receive where each entry lies.
    FormChunk& AddTPAG(const std::vector<FormPageEntry>& entries, std::vector<FormLabel>* labels = nullptr);
    // FONT: the entries, each followed by its glyph records, then the
    // 256-entry character table and four zero bytes this game's data ends
    // the chunk with.
    FormChunk& AddFONT(const std::vector<FormFont>& fonts);
    // SPRT laid out for the older or the newer data format.
    FormChunk& AddSPRT(const std::vector<FormSprite>& sprites, bool newerFormat = false);
    FormChunk& AddBGND(const std::vector<FormBackground>& backgrounds);
    FormChunk& AddSHDR(const std::vector<FormShader>& shaders);
    // Texture pages: a table of entry offsets, the entries, then the images.
    FormChunk& AddTXTR(const std::vector<FormTexturePage>& pages, bool newerLayout = false);
    // Places the string table: a count, the offsets of the string records
    // (each a length word, the UTF-8 text and a NUL). Finish writes its body
    // from every text used, before or after this call.
    // Sounds; their data blocks (WAV or Ogg file images) in AUDO, and the
    // audio groups by name in AGRP.
    FormChunk& AddSOND(const std::vector<FormSound>& sounds);
    FormChunk& AddAUDO(const std::vector<std::vector<uint8_t>>& blocks);
    FormChunk& AddAGRP(const std::vector<std::string>& groups);
    FormChunk& AddEXTN(const std::vector<FormExtension>& packages);
    FormChunk& AddSTRG();

    // The debug-information file's chunks, for a writer of that file.
    FormChunk& AddDBGI(const std::vector<std::vector<uint32_t>>& lineTables);
    FormChunk& AddDebugSCPT(const std::vector<std::string>& sources);
    FormChunk& AddINST(const std::vector<std::vector<uint8_t>>& records);

    // The string's index in STRG, adding it when new.
    uint32_t StringIndex(const std::string& text);

    size_t ChunkCount() const { return m_chunks.size(); }
    // Data offset of the chunk's tag (its size word follows, then its body).
    size_t ChunkStart(size_t index) const;
    uint32_t DataOffset(FormLabel label) const;
    // Data offset of the string's text (it must have been used).
    uint32_t StringOffset(const std::string& text) const;

    // The finished container.
    std::vector<uint8_t> Finish() const;

private:
    // Where every chunk body and every string text lands.
    struct Layout {
        std::vector<size_t> bodies;  // one per chunk, then the appended STRG
        std::vector<uint32_t> texts;
        size_t end;
    };
    Layout Lay() const;
    bool StringsAppended() const;

    std::deque<FormChunk> m_chunks;
    std::vector<std::string> m_strings;
    size_t m_stringChunk = SIZE_MAX;
};

// Overwrites the little-endian word at `at`.
void Form_Patch32(std::vector<uint8_t>& data, size_t at, uint32_t value);
// Shortens the data to `size` bytes; with fixSizeWord the container's size
// word follows, so only what lies past the cut is missing.
void Form_Cut(std::vector<uint8_t>& data, size_t size, bool fixSizeWord);
