/*
 * Builds a FORM container in memory from fixture descriptions: an eight-byte header, then chunks
 * that each carry a tag, a size and a body. The Add methods each append a chunk and fill its body,
 * leaving zero words where a position in the final data belongs and noting a fixup for each. Texts
 * are gathered in one shared list without duplicates, and a fixup names a text by its index there.
 * Once everything is added, Lay works out where each body and text will lie, and Finish writes the
 * bytes and then resolves the fixups. The free Form_ functions combine these calls into small
 * ready-made games, or damage finished data on purpose.
 */
#include "support/FormWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A misuse of the writer is a fault of the fixture itself: stop at once.
void Require(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "FormWriter: %s\n", what);
    std::abort();
}

// Packs the letters with the first in the lowest byte, so that u32 writes them in reading order:
// "FORM" becomes 0x4D524F46 and comes out as F, O, R, M.
uint32_t TagWord(const char* tag)
{
    Require(tag != nullptr && std::strlen(tag) == 4, "a chunk tag has four letters");
    return uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 |
           uint32_t(uint8_t(tag[2])) << 16 | uint32_t(uint8_t(tag[3])) << 24;
}

void Zeros(ByteBuilder& b, size_t count)
{
    b.data.insert(b.data.end(), count, 0);
}

// Low word first, which keeps the whole eight bytes little-endian.
void U64(ByteBuilder& b, uint64_t value)
{
    b.u32(uint32_t(value));
    b.u32(uint32_t(value >> 32));
}

// Writes `count` placeholder words; answers where the first one lies.
size_t OffsetTable(FormChunk& chunk, size_t count)
{
    // The answer skips the count, so entry i lies at the answer plus 4 * i. An entry that gets no
    // PatchRef stays 0, which is how the Add methods mark an empty record while later records keep
    // their index.
    const size_t at = chunk.u32(uint32_t(count));
    for (size_t i = 0; i < count; ++i) chunk.u32(0);
    return at + 4;
}

// The per-option OPTN layout's word offset of each bit of the flag-word
// layout's flags; -1 where that layout has no such option.
constexpr int kOldFlagOffsets[32] = {
    0,  4,  8,  12, 16, 24, 28, 36, 52,  60,  64,  68,  72,  76,  80,  88,
    92, 108, 116, -1, 124, 128, 132, 136, -1, -1, -1, -1, -1, -1, -1, -1,
};

// Each constant is two text references, name then value, laid inline after the count. There is no
// offset table, so both OPTN layouts can simply end with this list.
void OptionConstants(FormChunk& chunk, const FormOptions& options)
{
    chunk.u32(uint32_t(options.constants.size()));
    for (const auto& [name, value] : options.constants) {
        chunk.StringRef(name);
        chunk.StringRef(value);
    }
}

void F32(ByteBuilder& b, float value)
{
    uint32_t raw;
    std::memcpy(&raw, &value, 4);
    b.u32(raw);
}

// The object's physics block of the format version.
void ObjectPhysics(FormChunk& c, const FormObject& o, uint8_t version)
{
    c.u32(o.physicsEnabled);
    c.u32(o.sensor);
    c.u32(uint32_t(o.shape));
    F32(c, o.density);
    F32(c, o.restitution);
    c.u32(uint32_t(o.group));
    F32(c, o.linearDamping);
    F32(c, o.angularDamping);
    // The point count comes before the version 9 fields but the points come after them, so the
    // count cannot be written together with its list.
    c.u32(uint32_t(o.points.size()));
    if (version >= 9) {
        F32(c, o.friction);
        c.u32(o.awake);
        c.u32(o.kinematic);
    }
    for (const auto& [x, y] : o.points) {
        F32(c, x);
        F32(c, y);
    }
}

// An action list: its count, the action offsets and the 14-word action
// records (word 8 the code index).
void ActionList(FormChunk& c, const std::vector<int32_t>& codes)
{
    const size_t actions = OffsetTable(c, codes.size());
    // Each record starts right after the previous one, at 56 bytes apart. With two codes and the
    // list at 0, the table entries lie at 4 and 8 and the records at 12 and 68; the code index is
    // 32 bytes into its record.
    for (size_t a = 0; a < codes.size(); ++a) {
        c.PatchRef(actions + 4 * a, c.Here());
        for (int word = 0; word < 14; ++word) c.u32(word == 8 ? uint32_t(codes[a]) : 0);
    }
}

// The event block: the type count and a list per type, each event with its
// action list and 14-word action records (word 8 the code index).
void ObjectEvents(FormChunk& c, const FormObject& o)
{
    const size_t types = OffsetTable(c, o.events.size());
    for (size_t t = 0; t < o.events.size(); ++t) {
        // A type without events still gets its own list with a count of 0, so each type entry is a
        // real reference and the position in the outer table stays the event type.
        c.PatchRef(types + 4 * t, c.Here());
        const size_t events = OffsetTable(c, o.events[t].size());
        for (size_t e = 0; e < o.events[t].size(); ++e) {
            const FormObjectEvent& event = o.events[t][e];
            c.PatchRef(events + 4 * e, c.Here());
            c.u32(uint32_t(event.subtype));
            ActionList(c, event.actions);
        }
    }
}

} // namespace

// The index is the chunk's place in the writer's list. Labels and fixups carry it instead of a
// file position, since positions are not settled until all bodies have their final size.
FormChunk::FormChunk(FormWriter& form, size_t index, const char* tag)
    : m_form(form), m_index(index), m_tag(TagWord(tag))
{
}

size_t FormChunk::StringRef(const std::string& text)
{
    const size_t at = u32(0);
    // For a text fixup the offset half of the target holds the text's index in the writer's list,
    // not a byte offset; the true flag tells Finish to look it up among the texts. The resolved
    // word points at the first character, past the length word.
    m_fixups.push_back({at, {m_index, m_form.StringIndex(text)}, true});
    return at;
}

size_t FormChunk::Ref(FormLabel target)
{
    const size_t at = u32(0);
    PatchRef(at, target);
    return at;
}

// Records the target without touching the bytes; Finish overwrites the word later. Both positions
// count from the start of a body, so the target may lie in another chunk, or further on in this
// one at a place not yet written.
void FormChunk::PatchRef(size_t at, FormLabel target)
{
    Require(at + 4 <= data.size(), "a reference lies inside its body");
    m_fixups.push_back({at, target, false});
}

size_t FormChunk::bytes(const std::vector<uint8_t>& raw)
{
    const size_t at = data.size();
    data.insert(data.end(), raw.begin(), raw.end());
    return at;
}

FormChunk& FormWriter::Chunk(const char* tag)
{
    // The size is read before the new chunk is added, so it equals the index the chunk gets.
    // Repeated tags are not merged: each call makes a further chunk.
    return m_chunks.emplace_back(*this, m_chunks.size(), tag);
}

FormChunk& FormWriter::AddRaw(const char* tag, const std::vector<uint8_t>& body)
{
    FormChunk& chunk = Chunk(tag);
    chunk.bytes(body);
    return chunk;
}

// The optional fields are cumulative, so the room order moves with the version: it starts at 36
// below version 8, at 100 for version 8, at 104 for version 10 and at 128 from version 14 on. The
// tag comes from the header description and needs four letters like any other.
FormChunk& FormWriter::AddGEN8(const FormGen8& h)
{
    FormChunk& c = Chunk(h.tag.c_str());
    c.u8(h.debugOff);
    c.u8(h.version);
    c.u16(0);
    c.StringRef(h.gameName);
    c.StringRef(h.configName);
    c.u32(h.lastInstanceId);
    c.u32(h.lastTileId);
    c.u32(h.gameId);
    Zeros(c, 12);
    // Before version 8 the room order follows here, at 36.
    if (h.version >= 8) {
        // From here the fields have fixed places counted from the body's start: the project name
        // at 40, the width at 60, the identifier at 76 and the display name at 100. The zero runs
        // hold those places, so changing one shifts everything after it.
        Zeros(c, 4);
        c.StringRef(h.projectName);
        c.u32(h.runtimeModel);
        Zeros(c, 12);
        c.u32(h.width);
        c.u32(h.height);
        c.u32(h.infoFlags);
        Zeros(c, 4);
        c.data.insert(c.data.end(), h.identifier, h.identifier + 16);
        Zeros(c, 8);
        if (h.version >= 10) c.StringRef(h.displayName);
        if (h.version >= 11) U64(c, h.word104);
        if (h.version >= 12) U64(c, h.featureMask);
        if (h.version >= 13) c.u32(h.steamAppId);
        if (h.version >= 14) c.u32(h.word124);
    }
    // A count and the room indices themselves, not offsets, so no fixups are needed.
    c.table(h.roomOrder);
    return c;
}

FormChunk& FormWriter::AddOPTN(const FormOptions& o)
{
    FormChunk& c = Chunk("OPTN");
    if (o.flagWordLayout) {
        // The top bit tells the layouts apart: in the other layout the first word is a single
        // option flag and can be only 0 or 1.
        c.u32(0x80000000u);
        c.u32(o.layoutVersion);
        c.u32(o.flags);
        c.u32(0);
        for (uint32_t word : {o.integer16, o.windowColour, o.colourDepth, o.resolution,
                              o.frequency, o.integer36, o.integer40})
            c.u32(word);
        // These two zero words bring the data offset to 52 and the last flag to 56, so the
        // constants begin at 60.
        Zeros(c, 8);
        c.u32(o.dataOffset);
        c.u32(o.flag56);
    } else {
        // The highest offset used is 136, so 35 words (140 bytes) cover the layout and the
        // constants begin at 140.
        uint32_t words[35] = {};
        // Spreads the flag word out to one word per option. Bit 5, for example, has offset 24 and
        // so lands in words[6] as 0 or 1. The offsets the table leaves out, such as 20 and 32,
        // belong to the values stored below.
        for (int bit = 0; bit < 32; ++bit)
            if (kOldFlagOffsets[bit] >= 0) words[kOldFlagOffsets[bit] / 4] = (o.flags >> bit) & 1;
        words[20 / 4] = o.integer16;
        words[32 / 4] = o.windowColour;
        words[40 / 4] = o.colourDepth;
        words[44 / 4] = o.resolution;
        words[48 / 4] = o.frequency;
        words[56 / 4] = o.integer36;
        words[84 / 4] = o.integer40;
        words[104 / 4] = o.dataOffset;
        words[112 / 4] = o.flag56;
        for (uint32_t word : words) c.u32(word);
    }
    OptionConstants(c, o);
    return c;
}

FormChunk& FormWriter::AddLANG(const FormLanguages& l)
{
    FormChunk& c = Chunk("LANG");
    c.u32(l.word0);
    // The language count comes before the id count, although the ids are listed first.
    c.u32(uint32_t(l.languages.size()));
    c.u32(uint32_t(l.ids.size()));
    for (const std::string& id : l.ids) c.StringRef(id);
    // Languages follow each other with no offset table, so each must take the same size, two words
    // plus one per id. With three ids a language is 20 bytes. Texts beyond the number of ids are
    // not written.
    for (const FormLanguage& language : l.languages) {
        c.StringRef(language.name);
        c.StringRef(language.region);
        // Exactly one text per id; missing texts are null references.
        for (size_t i = 0; i < l.ids.size(); ++i) {
            if (i < language.texts.size())
                c.StringRef(language.texts[i]);
            else
                c.u32(0);
        }
    }
    return c;
}

FormChunk& FormWriter::AddSCPT(const std::vector<FormScript>& scripts)
{
    FormChunk& c = Chunk("SCPT");
    const size_t table = OffsetTable(c, scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i) {
        // The table word stays 0 and nothing is written for the script, so the scripts after it
        // keep their indices.
        if (scripts[i].empty) continue;
        c.PatchRef(table + 4 * i, c.Here());
        c.StringRef(scripts[i].name);
        c.u32(scripts[i].code);
    }
    return c;
}

FormChunk& FormWriter::AddSOND(const std::vector<FormSound>& sounds)
{
    FormChunk& c = Chunk("SOND");
    const size_t table = OffsetTable(c, sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        const FormSound& s = sounds[i];
        if (s.empty) continue;
        c.PatchRef(table + 4 * i, c.Here());
        c.StringRef(s.name);
        c.u32(uint32_t(s.kind));
        c.StringRef(s.extension);
        c.StringRef(s.fileName);
        c.u32(s.effects);
        // The floats go out as their raw bit patterns, volume before pitch.
        for (float f : {s.volume, s.pitch}) {
            uint32_t raw;
            std::memcpy(&raw, &f, 4);
            c.u32(raw);
        }
        c.u32(uint32_t(s.group));
        c.u32(uint32_t(s.block));
    }
    return c;
}

FormChunk& FormWriter::AddAUDO(const std::vector<std::vector<uint8_t>>& blocks)
{
    FormChunk& c = Chunk("AUDO");
    const size_t table = OffsetTable(c, blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        c.PatchRef(table + 4 * i, c.Here());
        // The length word counts the sound's own bytes, not the padding after them. A first block
        // of 5 bytes that starts on a word boundary takes 9 bytes and is padded to 12, so the next
        // length word is aligned within the body.
        c.u32(uint32_t(blocks[i].size()));
        c.bytes(blocks[i]);
        while (c.data.size() % 4 != 0) c.u8(0);
    }
    return c;
}

FormChunk& FormWriter::AddAGRP(const std::vector<std::string>& groups)
{
    FormChunk& c = Chunk("AGRP");
    const size_t table = OffsetTable(c, groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        c.PatchRef(table + 4 * i, c.Here());
        c.StringRef(groups[i]);
    }
    return c;
}

FormChunk& FormWriter::AddEXTN(const std::vector<FormExtension>& packages)
{
    FormChunk& c = Chunk("EXTN");
    // An empty text becomes a null reference here, not a reference to an empty string as plain
    // StringRef would give.
    auto text = [&c](const std::string& value) {
        if (value.empty())
            c.u32(0);
        else
            c.StringRef(value);
    };
    const size_t packageTable = OffsetTable(c, packages.size());
    for (size_t p = 0; p < packages.size(); ++p) {
        const FormExtension& package = packages[p];
        c.PatchRef(packageTable + 4 * p, c.Here());
        for (const std::string* value : {&package.folderName, &package.name, &package.className}) text(*value);
        // The records nest depth first: a package ends in its file table and its files follow, and
        // each file ends in its function table with its functions after it. The tables are filled
        // as the walk reaches each record, so the varying record sizes need no calculation
        // beforehand.
        const size_t fileTable = OffsetTable(c, package.files.size());
        for (size_t f = 0; f < package.files.size(); ++f) {
            const FormExtensionFile& file = package.files[f];
            c.PatchRef(fileTable + 4 * f, c.Here());
            for (const std::string* value : {&file.fileName, &file.finalName, &file.initName}) text(*value);
            c.u32(uint32_t(file.kind));
            const size_t functionTable = OffsetTable(c, file.functions.size());
            for (size_t i = 0; i < file.functions.size(); ++i) {
                const FormExtensionFunction& function = file.functions[i];
                c.PatchRef(functionTable + 4 * i, c.Here());
                text(function.name);
                for (int32_t word : {function.id, function.kind, function.returnType}) c.u32(uint32_t(word));
                text(function.externalName);
                // The argument types vary in number, so their count precedes them and they close
                // the function's record.
                c.u32(uint32_t(function.argumentTypes.size()));
                for (int32_t type : function.argumentTypes) c.u32(uint32_t(type));
            }
        }
    }
    return c;
}

FormChunk& FormWriter::AddPATH(const std::vector<FormPath>& paths)
{
    FormChunk& c = Chunk("PATH");
    const size_t table = OffsetTable(c, paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const FormPath& p = paths[i];
        if (p.empty) continue;
        c.PatchRef(table + 4 * i, c.Here());
        c.StringRef(p.name);
        for (int32_t word : {p.kind, p.closed, p.precision, int32_t(p.points.size())}) c.u32(uint32_t(word));
        // Each point takes exactly three floats whatever the description gives: {8, 16} is written
        // as 8, 16, 100, and components past the third are dropped. The point count above relies
        // on this fixed size.
        for (const std::vector<float>& point : p.points)
            for (size_t k = 0; k < 3; ++k) F32(c, k < point.size() ? point[k] : 100.0f);
    }
    return c;
}

FormChunk& FormWriter::AddTMLN(const std::vector<FormTimeLine>& timeLines)
{
    FormChunk& c = Chunk("TMLN");
    const size_t table = OffsetTable(c, timeLines.size());
    for (size_t i = 0; i < timeLines.size(); ++i) {
        const FormTimeLine& t = timeLines[i];
        if (t.empty) continue;
        c.PatchRef(table + 4 * i, c.Here());
        c.StringRef(t.name);
        c.u32(uint32_t(t.moments.size()));
        // Holds where each moment's list reference lies. The moments form an unbroken run of
        // pairs, a number and a reference, so the action lists cannot be written until the whole
        // run is done; the second loop then appends them and fills the references in.
        std::vector<size_t> lists;
        for (const auto& moment : t.moments) {
            c.u32(uint32_t(moment.first));
            lists.push_back(c.u32(0));
        }
        for (size_t k = 0; k < t.moments.size(); ++k) {
            c.PatchRef(lists[k], c.Here());
            ActionList(c, t.moments[k].second);
        }
    }
    return c;
}

FormChunk& FormWriter::AddSHDR(const std::vector<FormShader>& shaders)
{
    FormChunk& c = Chunk("SHDR");
    const size_t table = OffsetTable(c, shaders.size());
    for (size_t i = 0; i < shaders.size(); ++i) {
        const FormShader& s = shaders[i];
        if (s.empty) continue;
        c.PatchRef(table + 4 * i, c.Here());
        c.StringRef(s.name);
        // The top bit announces that a version word follows the attributes. A negative version
        // stands for the older record, which has the bit clear and ends after its attributes.
        c.u32(uint32_t(s.kind) | (s.version >= 0 ? 0x80000000u : 0u));
        for (const std::string& text : s.texts) {
            if (text.empty()) c.u32(0);
            else c.StringRef(text);
        }
        c.u32(uint32_t(s.attributes.size()));
        for (const std::string& attribute : s.attributes) c.StringRef(attribute);
        // The tail grows with the version: version 0 adds the version word alone, version 1 adds
        // eight zero words after it, and version 2 four more, 13 words in all.
        if (s.version < 0) continue;
        c.u32(uint32_t(s.version));
        if (s.version >= 1)
            for (int k = 0; k < 8; ++k) c.u32(0);
        if (s.version >= 2)
            for (int k = 0; k < 4; ++k) c.u32(0);
    }
    return c;
}

FormChunk& FormWriter::AddTPAG(const std::vector<FormPageEntry>& entries, std::vector<FormLabel>* labels)
{
    FormChunk& c = Chunk("TPAG");
    const size_t table = OffsetTable(c, entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const FormPageEntry& e = entries[i];
        c.PatchRef(table + 4 * i, c.Here());
        // Appends to the caller's list, which is not cleared first, so the labels match the
        // entries by index when it starts empty. A label is a chunk index and a body offset, so it
        // stays right when more chunks are added.
        if (labels != nullptr) labels->push_back(c.Here());
        // Eleven 16-bit values make a 22-byte record, so records are not all word-aligned; only
        // the end of the chunk is padded. One entry ends at 4 + 4 + 22 = 30 and is padded to 32.
        for (int16_t v : {e.x, e.y, e.width, e.height, e.targetX, e.targetY, e.targetWidth, e.targetHeight,
                          e.fullWidth, e.fullHeight, e.page})
            c.u16(uint16_t(v));
    }
    while (c.data.size() % 4 != 0) c.u8(0);
    return c;
}

FormChunk& FormWriter::AddTXTR(const std::vector<FormTexturePage>& pages, bool newerLayout)
{
    FormChunk& c = Chunk("TXTR");
    const size_t table = OffsetTable(c, pages.size());
    // Remembers each page's image reference until the images are written, because all page records
    // come before the first image. SIZE_MAX marks a page without an image, whose reference then
    // stays 0.
    std::vector<size_t> imageWords(pages.size(), SIZE_MAX);
    for (size_t i = 0; i < pages.size(); ++i) {
        c.PatchRef(table + 4 * i, c.Here());
        c.u32(pages[i].flags);
        if (newerLayout) c.u32(pages[i].mips);
        const size_t word = c.u32(0);
        if (!pages[i].image.empty()) imageWords[i] = word;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        if (imageWords[i] == SIZE_MAX) continue;
        // Taken after the padding of the image before, so each image's start is a multiple of four
        // within the body, as the words ahead of it keep it aligned.
        c.PatchRef(imageWords[i], c.Here());
        c.bytes(pages[i].image);
        while (c.data.size() % 4 != 0) c.u8(0);
    }
    return c;
}

// The tag and three words make a 16-byte head and the pixels follow as given. Their number is not
// checked against the width and height, so the caller must supply the right amount.
std::vector<uint8_t> Form_RawImage(uint32_t width, uint32_t height, uint32_t format,
                                   const std::vector<uint8_t>& pixels)
{
    ByteBuilder b;
    b.text("RAW ");
    b.data.pop_back();  // the tag has no terminator
    b.u32(width);
    b.u32(height);
    b.u32(format);
    b.data.insert(b.data.end(), pixels.begin(), pixels.end());
    return b.data;
}

void Form_AddGameHead(FormWriter& form, uint32_t width, uint32_t height)
{
    FormGen8 header;
    header.width = width;
    header.height = height;
    // The order names room index 0, which is the index of the single room Form_AddPlacedObject
    // writes.
    header.roomOrder = {0};
    form.AddGEN8(header);
    form.AddOPTN(FormOptions{});
}

void Form_AddBuiltinNames(FormWriter& form, const std::vector<const char*>& builtins)
{
    // Eight zero words form a VARI body that names no variables.
    FormChunk& vari = form.Chunk("VARI");
    for (int i = 0; i < 8; ++i) vari.u32(0);
    FormChunk& func = form.Chunk("FUNC");
    // Each function takes three words, its name and two zeros, between the leading count and a
    // closing zero word. Two names therefore give a body of 4 + 24 + 4 = 32 bytes.
    func.u32(uint32_t(builtins.size()));
    for (const char* name : builtins) {
        func.StringRef(name);
        func.u32(0);
        func.u32(0);
    }
    func.u32(0);
}

void Form_AddPlacedObject(FormWriter& form, const FormObject& object, const char* roomName)
{
    form.AddOBJT({object});
    FormRoom room;
    room.name = roomName;
    room.width = 64;
    room.height = 48;
    // The object is the sole one in its OBJT chunk and so has index 0, which the instance refers
    // to. The instance has the id 100001.
    room.instances = {{0, 0, 0, 100001}};
    form.AddROOM({room});
}

void Form_AddBlockGameHead(FormWriter& form, uint32_t width, uint32_t height, int16_t size, const char* spriteName)
{
    Form_AddGameHead(form, width, height);
    // Four bytes per pixel, all 0xFF: a size of 8 gives 256 bytes.
    const std::vector<uint8_t> white(size_t(size) * size_t(size) * 4, 0xFF);
    form.AddTXTR({{0, 0, Form_RawImage(uint32_t(size), uint32_t(size), 0, white)}});
    // AddTPAG fills these labels, so it has to run before they are copied into the sprite's
    // frames.
    std::vector<FormLabel> entries;
    form.AddTPAG({{0, 0, size, size, 0, 0, size, size, size, size, 0}}, &entries);
    FormSprite block;
    block.name = spriteName;
    block.width = block.height = size;
    // The box edges are inclusive, so a block of 16 pixels ends at 15.
    block.right = block.bottom = size - 1;
    block.frames = entries;
    form.AddSPRT({block});
}

void Form_AddBlockAndSheet(FormWriter& form, const std::vector<uint8_t>& pixels, FormBackground sheet)
{
    form.AddTXTR({{0, 0, Form_RawImage(16, 8, 0, pixels)}}, true);
    std::vector<FormLabel> entries;
    // Both entries cut from the same 16 by 8 page: the first is its left 8 by 8 half for the
    // block, the second the whole page for the sheet. The block's pixels are therefore also part
    // of the sheet.
    form.AddTPAG({{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}, {0, 0, 16, 8, 0, 0, 16, 8, 16, 8, 0}}, &entries);
    FormSprite block;
    block.name = "spr_block";
    block.width = block.height = 8;
    block.right = block.bottom = 7;
    block.frames = {entries[0]};
    form.AddSPRT({block});
    // The sheet was passed by value, so its entry can be set here without changing the caller's
    // description. Whatever entry it came with is replaced.
    sheet.entry = entries[1];
    form.AddBGND({sheet});
}

FormChunk& FormWriter::AddBGND(const std::vector<FormBackground>& backgrounds)
{
    FormChunk& c = Chunk("BGND");
    const size_t table = OffsetTable(c, backgrounds.size());
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        const FormBackground& b = backgrounds[i];
        if (b.empty) continue;
        c.PatchRef(table + 4 * i, c.Here());
        c.StringRef(b.name);
        for (uint32_t v : {b.transparent, b.smooth, b.preload}) c.u32(v);
        // An absent entry is written as a null reference; passing it to Ref would record a fixup
        // that has no chunk to resolve against.
        if (b.entry.chunk == kFormNoEntry.chunk)
            c.u32(0);
        else
            c.Ref(b.entry);
        if (!b.tileSet) continue;
        // The ids are listed frame by frame for each tile, so 12 ids with 3 frames per tile make 4
        // tiles. The test for zero avoids a division by zero and gives 0 tiles.
        const uint32_t tiles = b.framesPerTile != 0 ? uint32_t(b.tileIds.size()) / b.framesPerTile : 0;
        for (uint32_t v : {b.tileSetVersion, b.tileWidth, b.tileHeight, b.borderX, b.borderY, b.columns,
                           b.framesPerTile, tiles, 0u})
            c.u32(v);
        // A 64-bit value, low word first.
        c.u32(uint32_t(b.frameLength));
        c.u32(uint32_t(b.frameLength >> 32));
        for (uint32_t id : b.tileIds) c.u32(id);
    }
    return c;
}

FormChunk& FormWriter::AddSPRT(const std::vector<FormSprite>& sprites, bool newerFormat)
{
    FormChunk& c = Chunk("SPRT");
    const size_t table = OffsetTable(c, sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        const FormSprite& s = sprites[i];
        if (s.empty) continue;
        c.PatchRef(table + 4 * i, c.Here());
        c.StringRef(s.name);
        // Right and bottom come before top, so the box is not stored in the usual left, top,
        // right, bottom order.
        for (int32_t v : {s.width, s.height, s.left, s.right, s.bottom, s.top}) c.u32(uint32_t(v));
        for (uint32_t v : {s.transparent, s.smooth, s.preload, s.bboxMode, s.collisionKind}) c.u32(v);
        c.u32(uint32_t(s.xorigin));
        c.u32(uint32_t(s.yorigin));
        if (s.extended) {
            // All bits set stands where a plain sprite has its frame count, marking that a version
            // and a kind follow instead.
            c.u32(0xFFFFFFFF);
            c.u32(s.version);
            c.u32(s.kind);
            if (newerFormat) {
                uint32_t speed;
                std::memcpy(&speed, &s.playbackSpeed, 4);
                c.u32(speed);
                c.u32(s.playbackSpeedType);
            }
        } else {
            c.u32(uint32_t(s.frames.size()));
        }
        // A sprite of another kind carries its own words and bytes in place of frames and masks,
        // so the record ends here after padding.
        if (s.extended && s.kind != 0) {
            for (uint32_t w : s.kindWords) c.u32(w);
            c.bytes(s.kindBytes);
            while (c.data.size() % 4 != 0) c.u8(0);
            continue;
        }
        // The newer format gives the frame count again where it is still 0.
        if (newerFormat && (s.extended || s.frames.empty())) c.u32(uint32_t(s.frames.size()));
        for (const FormLabel& frame : s.frames) {
            if (frame.chunk == kFormNoEntry.chunk)
                c.u32(0);
            else
                c.Ref(frame);
        }
        c.u32(uint32_t(s.masks.size()));
        // One bit per pixel, the leftmost in the highest bit, and each row starts on a new byte.
        // At a width of 10 a row takes two bytes: '#' in column 0 sets 0x80 in the first and in
        // column 9 sets 0x40 in the second. Missing rows and columns count as clear, so a mask
        // always takes its full size. Padding follows the last mask, not each one.
        for (const std::vector<std::string>& rows : s.masks) {
            for (int32_t y = 0; y < s.height; ++y) {
                const std::string row = size_t(y) < rows.size() ? rows[size_t(y)] : std::string();
                for (int32_t x0 = 0; x0 < s.width; x0 += 8) {
                    uint8_t bits = 0;
                    for (int32_t k = 0; k < 8 && x0 + k < s.width; ++k)
                        if (size_t(x0 + k) < row.size() && row[size_t(x0 + k)] == '#') bits |= uint8_t(0x80 >> k);
                    c.u8(bits);
                }
            }
        }
        while (c.data.size() % 4 != 0) c.u8(0);
    }
    return c;
}

FormChunk& FormWriter::AddFONT(const std::vector<FormFont>& fonts)
{
    FormChunk& c = Chunk("FONT");
    const size_t table = OffsetTable(c, fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
        const FormFont& f = fonts[i];
        if (f.empty) continue;
        c.PatchRef(table + 4 * i, c.Here());
        c.StringRef(f.name);
        c.StringRef(f.typeface);
        c.u32(uint32_t(f.size));
        c.u32(f.bold ? 1 : 0);
        c.u32(f.italic ? 1 : 0);
        // These three values, 16, 8 and 8 bits wide, share one word and keep the fields after them
        // aligned.
        c.u16(f.first);
        c.u8(f.charset);
        c.u8(f.antialias);
        c.u32(f.last);
        if (f.entry.chunk == kFormNoEntry.chunk) c.u32(0);
        else c.Ref(f.entry);
        for (float scale : {f.xscale, f.yscale}) {
            uint32_t bits;
            std::memcpy(&bits, &scale, 4);
            c.u32(bits);
        }
        // The glyph table closes the font's fixed part. A glyph takes 16 bytes plus 4 for each
        // kerning pair, so glyph sizes differ and each needs its own table entry.
        const size_t glyphTable = OffsetTable(c, f.glyphs.size());
        for (size_t g = 0; g < f.glyphs.size(); ++g) {
            const FormGlyph& glyph = f.glyphs[g];
            c.PatchRef(glyphTable + 4 * g, c.Here());
            c.u16(glyph.character);
            for (int16_t v : {glyph.x, glyph.y, glyph.width, glyph.height, glyph.shift, glyph.offset})
                c.u16(uint16_t(v));
            c.u16(uint16_t(glyph.kerning.size()));
            for (const auto& [other, amount] : glyph.kerning) {
                c.u16(other);
                c.u16(uint16_t(amount));
            }
        }
    }
    // Written once after all fonts: 256 16-bit entries (512 bytes) in which codes below 128 map to
    // themselves and the rest to 63.
    for (uint32_t code = 0; code < 256; ++code) c.u16(uint16_t(code < 128 ? code : 63));
    c.u32(0);
    return c;
}

FormChunk& FormWriter::AddGLOB(const std::vector<uint32_t>& codeIndices)
{
    FormChunk& c = Chunk("GLOB");
    c.table(codeIndices);
    return c;
}

FormChunk& FormWriter::AddCODE(const FormCode& code)
{
    FormChunk& c = Chunk("CODE");
    const size_t table = OffsetTable(c, code.entries.size());
    // Block starts within the body, indexed like code.blocks; filled for the new format alone.
    // Entries that name the same block then share its bytes, while the other format copies the
    // block into each entry.
    std::vector<size_t> blocks;
    if (code.newFormat) {
        // The blocks come first, so entries point backwards at them.
        for (const std::vector<uint8_t>& block : code.blocks) blocks.push_back(c.bytes(block));
    }
    for (size_t i = 0; i < code.entries.size(); ++i) {
        const FormCodeEntry& e = code.entries[i];
        Require(e.block < code.blocks.size(), "a code entry names an existing block");
        const std::vector<uint8_t>& block = code.blocks[e.block];
        const size_t at = c.StringRef(e.name);
        // The record begins at its name word, which is already written, so the table is pointed
        // back at that position and not at the current end.
        c.PatchRef(table + 4 * i, c.At(at));
        c.u32(uint32_t(block.size()));
        if (!code.newFormat) {
            c.bytes(block);
            continue;
        }
        c.u16(e.locals);
        // The argument count takes the low 13 bits and the code flags the top three: 2 arguments
        // with flags 1 give 0x2002.
        c.u16(uint16_t((e.arguments & 0x1FFF) | (e.codeFlags << 13)));
        // The offset counts from its own word, 12 bytes into the entry, and is negative because
        // the blocks lie earlier. With one entry and one 16-byte block, the block is at 8, the
        // entry at 24 and this word at 36, so it holds 8 - 36 = -28. Both ends lie in one body, so
        // the distance is known now and needs no fixup.
        c.u32(uint32_t(int64_t(blocks[e.block]) - int64_t(at + 12)));
        c.u32(e.entryOffset);
    }
    return c;
}

FormChunk& FormWriter::AddOBJT(const std::vector<FormObject>& objects, uint8_t version)
{
    FormChunk& c = Chunk("OBJT");
    const size_t table = OffsetTable(c, objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const FormObject& o = objects[i];
        if (o.empty) continue;
        c.PatchRef(table + 4 * i, c.Here());
        c.StringRef(o.name);
        c.u32(o.sprite);
        c.u32(o.visible);
        c.u32(o.solid);
        c.u32(uint32_t(o.depth));
        c.u32(o.persistent);
        c.u32(uint32_t(o.parent));
        c.u32(uint32_t(o.mask));
        // Versions up to 5 have no physics block, so the event lists follow the mask directly.
        if (version > 5) ObjectPhysics(c, o, version);
        ObjectEvents(c, o);
    }
    return c;
}

namespace {

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Writes a list (count, offsets) of records made of words; patches the word
// at `slot` to point at the list.
void RoomList(FormChunk& c, size_t slot, const std::vector<std::vector<uint32_t>>& records)
{
    // The slot is a word already written in the owner's record. Pointing it at the current end
    // lets several lists follow one record, provided each is finished before the next begins.
    c.PatchRef(slot, c.Here());
    const size_t table = OffsetTable(c, records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        c.PatchRef(table + 4 * i, c.Here());
        for (uint32_t word : records[i]) c.u32(word);
    }
}

void RoomLayers(FormChunk& c, size_t slot, const std::vector<FormLayer>& layers)
{
    c.PatchRef(slot, c.Here());
    const size_t table = OffsetTable(c, layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const FormLayer& l = layers[i];
        c.PatchRef(table + 4 * i, c.Here());
        if (l.name.empty()) c.u32(0);
        else c.StringRef(l.name);
        for (int32_t word : {l.id, l.type, l.depth}) c.u32(uint32_t(word));
        for (float f : {l.x, l.y, l.hspeed, l.vspeed}) c.u32(FloatBits(f));
        c.u32(l.visible);
        // Type 3 ends in two list references; the other types carry their words inline and have no
        // lists.
        if (l.type != 3) {
            for (uint32_t word : l.words) c.u32(word);
            continue;
        }
        // Two neighbouring slots: the tile list at this offset and the sprite list 4 bytes on.
        // Both must exist before RoomList starts appending, or the tile list would split the
        // record.
        const size_t lists = c.u32(0);
        c.u32(0);
        RoomList(c, lists, l.tiles);
        c.PatchRef(lists + 4, c.Here());
        const size_t spriteTable = OffsetTable(c, l.sprites.size());
        for (size_t k = 0; k < l.sprites.size(); ++k) {
            const FormLayerSprite& s = l.sprites[k];
            c.PatchRef(spriteTable + 4 * k, c.Here());
            if (s.name.empty()) c.u32(0);
            else c.StringRef(s.name);
            for (int32_t word : {s.sprite, s.x, s.y}) c.u32(uint32_t(word));
            c.u32(FloatBits(s.xscale));
            c.u32(FloatBits(s.yscale));
            c.u32(s.colour);
            c.u32(FloatBits(s.speed));
            c.u32(uint32_t(s.speedType));
            c.u32(FloatBits(s.index));
            c.u32(FloatBits(s.angle));
        }
    }
}

} // namespace

FormChunk& FormWriter::AddROOM(const std::vector<FormRoom>& rooms, uint8_t version)
{
    FormChunk& c = Chunk("ROOM");
    const size_t table = OffsetTable(c, rooms.size());
    for (size_t i = 0; i < rooms.size(); ++i) {
        const FormRoom& r = rooms[i];
        if (r.empty) continue;
        c.PatchRef(table + 4 * i, c.Here());
        c.StringRef(r.name);
        c.StringRef(r.caption);
        c.u32(uint32_t(r.width));
        c.u32(uint32_t(r.height));
        c.u32(uint32_t(r.speed));
        c.u32(r.persistent);
        c.u32(r.colour);
        c.u32(r.showColour);
        c.u32(uint32_t(r.creationCode));
        c.u16(r.flags);
        c.u16(r.layerFormat);
        // Four slots in a row, for backgrounds, views, instances and tiles. The lists are written
        // after the rest of the record, since its remaining fields must directly follow the slots.
        const size_t lists = c.u32(0);
        c.u32(0);
        c.u32(0);
        c.u32(0);
        // A room with layers gets the physics words whatever the version, so the layer slot has a
        // fixed place 88 bytes into the record.
        if (version >= 6 || r.layerFormat >= 2) {
            c.u32(r.physics);
            for (uint32_t word : {0u, 0u, 1024u, 768u}) c.u32(word);
            c.u32(FloatBits(r.gravityX));
            c.u32(FloatBits(r.gravityY));
            c.u32(FloatBits(r.pixToMeters));
        }
        // A given raw value goes into the slot as it stands, which lets a test plant a reference
        // of its choice. No layers are then written and no fixup overwrites it. SIZE_MAX means the
        // room has no such slot.
        const size_t layerList = r.layerFormat >= 2 ? c.u32(r.rawLayerList.value_or(0)) : SIZE_MAX;
        std::vector<std::vector<uint32_t>> instances;
        // Each instance becomes ten words, with floats as bit patterns and negative numbers in
        // two's complement, so RoomList can treat it like the lists that are already plain words.
        for (const FormRoomInstance& n : r.instances)
            instances.push_back({uint32_t(n.x), uint32_t(n.y), uint32_t(n.object), uint32_t(n.id),
                                 uint32_t(n.creationCode), FloatBits(n.xscale), FloatBits(n.yscale), n.colour,
                                 FloatBits(n.rotation), uint32_t(n.preCreateCode)});
        RoomList(c, lists, r.backgrounds);
        RoomList(c, lists + 4, r.views);
        RoomList(c, lists + 8, instances);
        RoomList(c, lists + 12, r.tiles);
        if (layerList != SIZE_MAX && !r.rawLayerList) RoomLayers(c, layerList, r.layers);
    }
    return c;
}

FormChunk& FormWriter::AddSTRG()
{
    // Fixes where the strings go among the chunks; a second call answers the same chunk. Texts
    // used later still land in it, because Finish writes the shared list here and not the chunk's
    // own bytes.
    if (m_stringChunk == SIZE_MAX) m_stringChunk = Chunk("STRG").Index();
    return m_chunks[m_stringChunk];
}

FormChunk& FormWriter::AddDBGI(const std::vector<std::vector<uint32_t>>& lineTables)
{
    FormChunk& c = Chunk("DBGI");
    const size_t table = OffsetTable(c, lineTables.size());
    for (size_t i = 0; i < lineTables.size(); ++i) {
        c.PatchRef(table + 4 * i, c.Here());
        c.table(lineTables[i]);
    }
    return c;
}

FormChunk& FormWriter::AddDebugSCPT(const std::vector<std::string>& sources)
{
    FormChunk& c = Chunk("SCPT");
    const size_t table = OffsetTable(c, sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        // A record whose first word points at the text, which follows it.
        const size_t record = c.Ref(c.At(c.data.size() + 4));
        c.PatchRef(table + 4 * i, c.At(record));
        c.text(sources[i].c_str());
    }
    return c;
}

FormChunk& FormWriter::AddINST(const std::vector<std::vector<uint8_t>>& records)
{
    FormChunk& c = Chunk("INST");
    const size_t table = OffsetTable(c, records.size());
    // The record is appended while the argument is worked out, and its start becomes the label.
    // Records are raw bytes without padding.
    for (size_t i = 0; i < records.size(); ++i) c.PatchRef(table + 4 * i, c.At(c.bytes(records[i])));
    return c;
}

uint32_t FormWriter::StringIndex(const std::string& text)
{
    // Equal texts share one entry, so references to them resolve to the same place. Entries are
    // added at the end and not removed, which keeps the indices already stored in fixups valid.
    const auto found = std::find(m_strings.begin(), m_strings.end(), text);
    if (found != m_strings.end()) return uint32_t(found - m_strings.begin());
    m_strings.push_back(text);
    return uint32_t(m_strings.size() - 1);
}

bool FormWriter::StringsAppended() const
{
    // When texts were used but AddSTRG was not called, the strings form an extra chunk at the end
    // that has no FormChunk of its own. With no texts and no call there is no STRG chunk at all.
    return m_stringChunk == SIZE_MAX && !m_strings.empty();
}

FormWriter::Layout FormWriter::Lay() const
{
    // The count, then per text an offset word, a length word, the characters and a zero: "ab" adds
    // 4 + 4 + 2 + 1 = 11 bytes. This must match what writeStrings in Finish puts out, or every
    // later position is wrong.
    size_t stringsSize = 4;
    for (const std::string& text : m_strings) stringsSize += 4 + 4 + text.size() + 1;

    Layout l;
    // Starts past the FORM tag and size word, and each body lies 8 bytes past its chunk's start.
    // Bodies of 12 and 20 bytes begin at 16 and 36, and the data ends at 56.
    size_t at = 8;
    for (const FormChunk& chunk : m_chunks) {
        l.bodies.push_back(at + 8);
        at += 8 + (chunk.Index() == m_stringChunk ? stringsSize : chunk.data.size());
    }
    if (StringsAppended()) {
        l.bodies.push_back(at + 8);
        at += 8 + stringsSize;
    }
    l.end = at;

    if (!m_strings.empty()) {
        const size_t body = StringsAppended() ? l.bodies.back() : l.bodies[m_stringChunk];
        // The first record follows the count and the offset words. For "ab" and "c" the records
        // lie 12 and 19 bytes into the body, and their characters, which are what is kept here, at
        // 16 and 23.
        size_t record = body + 4 + 4 * m_strings.size();
        for (const std::string& text : m_strings) {
            l.texts.push_back(uint32_t(record + 4));
            record += 4 + text.size() + 1;
        }
    }
    return l;
}

// The layout is worked out afresh on each call, so the answer holds for the present contents and
// may change when texts or chunks are added. The same goes for DataOffset and StringOffset.
size_t FormWriter::ChunkStart(size_t index) const
{
    Require(index < m_chunks.size(), "a chunk index names a chunk");
    return Lay().bodies[index] - 8;
}

uint32_t FormWriter::DataOffset(FormLabel label) const
{
    Require(label.chunk < m_chunks.size(), "a label names a chunk");
    return uint32_t(Lay().bodies[label.chunk] + label.offset);
}

// Answers where the characters begin, not the length word before them. The text must already have
// been referenced somewhere, as it has no position otherwise.
uint32_t FormWriter::StringOffset(const std::string& text) const
{
    const auto found = std::find(m_strings.begin(), m_strings.end(), text);
    Require(found != m_strings.end(), "the text was used");
    return Lay().texts[size_t(found - m_strings.begin())];
}

std::vector<uint8_t> FormWriter::Finish() const
{
    const Layout l = Lay();
    ByteBuilder out;
    out.data.reserve(l.end);
    out.u32(TagWord("FORM"));
    // The size word leaves out the eight bytes of tag and size.
    out.u32(uint32_t(l.end - 8));

    auto writeStrings = [&]() {
        out.u32(TagWord("STRG"));
        const size_t size = out.u32(0);
        out.u32(uint32_t(m_strings.size()));
        // The table points at each record's length word, 4 bytes before the characters that
        // references elsewhere point at.
        for (uint32_t text : l.texts) out.u32(text - 4);
        for (const std::string& text : m_strings) {
            out.u32(uint32_t(text.size()));
            out.data.insert(out.data.end(), text.begin(), text.end());
            out.u8(0);
        }
        // The chunk size counts what follows its own word, so the word's position and its 4 bytes
        // are taken off.
        out.patch32(size, uint32_t(out.data.size() - size - 4));
    };
    for (const FormChunk& chunk : m_chunks) {
        if (chunk.Index() == m_stringChunk) {
            writeStrings();
            continue;
        }
        out.u32(chunk.Tag());
        out.u32(uint32_t(chunk.data.size()));
        out.data.insert(out.data.end(), chunk.data.begin(), chunk.data.end());
    }
    if (StringsAppended()) writeStrings();

    // Runs once all bytes are written, as references may point forwards. Each target becomes a
    // position counted from the start of the whole data, and so does the place to patch.
    for (const FormChunk& chunk : m_chunks)
        for (const FormChunk::Fixup& f : chunk.m_fixups) {
            const size_t value =
                f.string ? l.texts[f.target.offset] : l.bodies[f.target.chunk] + f.target.offset;
            out.patch32(l.bodies[chunk.Index()] + f.at, uint32_t(value));
        }
    // A member of a local is not moved from by a plain return, so the move avoids copying the
    // whole buffer.
    return std::move(out.data);
}

void Form_Patch32(std::vector<uint8_t>& data, size_t at, uint32_t value)
{
    Require(at + 4 <= data.size(), "the patched word lies inside the data");
    for (int i = 0; i < 4; ++i) data[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Without fixSizeWord the header still claims the old length, giving data that ends too early;
// with it a cut to 20 bytes sets the size word to 12. Below 8 bytes the size word is no longer
// whole and is left alone.
void Form_Cut(std::vector<uint8_t>& data, size_t size, bool fixSizeWord)
{
    Require(size <= data.size(), "a cut shortens the data");
    data.resize(size);
    if (fixSizeWord && size >= 8) Form_Patch32(data, 4, uint32_t(size - 8));
}
