#include "data/Ds_TextForm.h"

#include <cstring>
#include <string>
#include <vector>

#include "data/Ds_Containers.h"
#include "data/Ds_Grid.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/Support_Stream.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"

namespace {

// Lists and maps nested deeper than this inside one text are not carried: the
// writer stores undefined in their place and says so, the reader refuses.
constexpr int kNestedMaxDepth = 64;

// The least bytes one value takes in each encoding: its kind word, and in the
// legacy encoding a real and a text count besides.
int64_t MinValueBytes(int32_t version)
{
    return version == kDsValueLegacy ? 16 : 4;
}

// Writing.

struct TextWriter {
    TextWriter(CStream& s, bool nested) : stream(s), allowNested(nested) {}

    CStream& stream;
    bool allowNested;
    // Lists and maps being written, outermost first, and arrays likewise: a
    // structure that leads back to itself is cut there.
    std::vector<const void*> structures;
    std::vector<const RefArray*> arrays;
    bool wroteNested = false;

    void Value(const RValue& v);
    void Array(const RValue& v);
    bool Nested(const RValue& v);
    void List(const CDS_List* list);
    void Map(const CDS_Map* map);
};

void TextWriter::Value(const RValue& v)
{
    // Only the values a list or map holds itself own nested structures.
    if ((v.kind & kDsMarks) != 0 && allowNested && arrays.empty() && Nested(v)) return;
    CStream_WriteInt32(&stream, int32_t(v.kind));
    switch (v.kind) {
    case VALUE_REAL:
    case VALUE_BOOL: CStream_WriteDouble(&stream, v.val); break;
    case VALUE_STRING: {
        const RefString* record = v.pRefString;
        const int32_t length = record != nullptr && record->text != nullptr ? record->length : 0;
        CStream_WriteInt32(&stream, length);
        if (length > 0) CStream_WriteBytes(&stream, record->text, length);
        break;
    }
    case VALUE_ARRAY: Array(v); break;
    // The whole pointer: it reads back as a number, never as a live pointer.
    case VALUE_PTR: CStream_WriteInt64(&stream, int64_t(reinterpret_cast<intptr_t>(v.ptr))); break;
    case VALUE_UNDEFINED: break;
    case VALUE_INT32: CStream_WriteInt32(&stream, v.v32); break;
    case VALUE_INT64: CStream_WriteInt64(&stream, v.v64); break;
    default:
        g_pDebugConsole->Output("Attempting to WriteValue for unsupported type %d\n", int32_t(v.kind));
        break;
    }
}

void TextWriter::Array(const RValue& v)
{
    const RefArray* record = v.pRefArray;
    int32_t rowCount = record != nullptr ? record->rowCount : 0;
    if (rowCount > 0) {
        bool cut = int(arrays.size()) >= kArrayMaxNesting;
        for (const RefArray* open : arrays) cut = cut || open == record;
        if (cut) {
            g_pDebugConsole->Output("Ds_WriteValue: an array that holds itself or nests deeper than %d is "
                                    "written without rows\n",
                                    kArrayMaxNesting);
            rowCount = 0;
        }
    }
    CStream_WriteInt32(&stream, rowCount);
    if (rowCount == 0) return;
    arrays.push_back(record);
    for (int32_t r = 0; r < rowCount; ++r) {
        const RefArrayRow& row = record->rows[r];
        CStream_WriteInt32(&stream, row.length);
        for (int32_t c = 0; c < row.length; ++c) Value(row.elements[c]);
    }
    arrays.pop_back();
}

// A marked value: its list or map written whole behind the mark. When that
// cannot be done the value is written as undefined, with a line saying why;
// false only for a kind that holds no index, which is written as it is.
bool TextWriter::Nested(const RValue& v)
{
    int32_t index = 0;
    if (!Ds_NestedIndex(&v, &index)) return false;
    const bool isMap = (v.kind & kDsMarkMap) != 0;
    const void* structure = nullptr;
    if (isMap) {
        DsMutexGuard lock;
        structure = g_DsMaps.Get(index);
    } else {
        structure = g_DsLists.Get(index);
    }
    const char* what = isMap ? "map" : "list";
    const char* why = nullptr;
    if (structure == nullptr) why = "names none";
    else if (int(structures.size()) > kNestedMaxDepth) why = "nests too deep";
    for (const void* open : structures)
        if (open == structure) why = "holds its holder";
    if (why != nullptr) {
        g_pDebugConsole->Output("Ds_WriteValue: the nested %s %d %s; written as undefined\n", what, index, why);
        CStream_WriteInt32(&stream, VALUE_UNDEFINED);
        return true;
    }
    wroteNested = true;
    CStream_WriteInt32(&stream, int32_t(isMap ? kDsMarkMap : kDsMarkList));
    if (isMap) Map(static_cast<const CDS_Map*>(structure));
    else List(static_cast<const CDS_List*>(structure));
    return true;
}

// Writes the form number, then the body through `body`; the number becomes
// the nested form when a value of this structure was written whole.
template <typename Body>
void WriteForm(TextWriter& w, int32_t form, int32_t nestedForm, const void* structure, Body body)
{
    const int64_t at = w.stream.m_Position;
    CStream_WriteInt32(&w.stream, form);
    const bool outer = w.wroteNested;
    w.wroteNested = false;
    w.structures.push_back(structure);
    body();
    w.structures.pop_back();
    if (w.wroteNested) std::memcpy(w.stream.m_pData + at, &nestedForm, 4);
    w.wroteNested = outer;
}

void TextWriter::List(const CDS_List* list)
{
    WriteForm(*this, kDsFormList, kDsFormListNested, list, [&] {
        CStream_WriteInt32(&stream, list->m_Count);
        for (int32_t i = 0; i < list->m_Count; ++i) Value(list->m_pValues[i]);
    });
}

void TextWriter::Map(const CDS_Map* map)
{
    WriteForm(*this, kDsFormMap, kDsFormMapNested, map, [&] {
        CStream_WriteInt32(&stream, CDS_Map_Size(map));
        CDS_Map_Visit(
            map,
            [](const CDS_MapEntry* entry, void* context) {
                auto* writer = static_cast<TextWriter*>(context);
                writer->Value(entry->key);
                writer->Value(entry->value);
            },
            this);
    });
}

// Runs the writer over a new stream and hands out its text.
template <typename Fill>
void WriteText(char** out, bool allowNested, Fill fill)
{
    CStream stream(0);
    TextWriter writer(stream, allowNested);
    fill(writer);
    CStream_ToHex(&stream, out);
}

// Reading.

struct TextReader {
    CStream& stream;
    int32_t version = kDsValueCurrent;
    bool allowNested = false;
    int nestedDepth = 0;
    // Bytes that counts read so far have claimed for items not yet read: a
    // new count must fit beside them, so nothing is allocated for bytes the
    // text does not hold.
    int64_t pending = 0;

    int64_t Left() const
    {
        return stream.m_Position >= 0 && stream.m_Position < stream.m_Size ? stream.m_Size - stream.m_Position : 0;
    }
    template <typename T>
    bool Read(T& value)
    {
        if (Left() < int64_t(sizeof(T))) return false;
        std::memcpy(&value, stream.m_pData + stream.m_Position, sizeof(T));
        stream.m_Position += int64_t(sizeof(T));
        return true;
    }
    // Claims count items of at least itemBytes each; false for a negative
    // count or one the bytes left cannot hold.
    bool Claim(int64_t count, int64_t itemBytes)
    {
        if (count < 0) return false;
        const int64_t room = Left() - pending;
        if (room < 0 || count > room / itemBytes) return false;
        pending += count * itemBytes;
        return true;
    }
    // One claimed value begins: its least size is no longer pending.
    void Begin() { pending -= MinValueBytes(version); }

    bool Values(RValue* slots, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            Begin();
            if (!Value(slots[i], version, 0)) return false;
        }
        return true;
    }
    // Takes a form number of the kind: its current one, the older one below
    // it or its nested one (0 for none); the encoding of the values follows.
    // Maps read every form in the current encoding.
    bool Accept(int32_t form, int32_t current, int32_t nested, bool legacy)
    {
        if (form != current && form != current - 1 && (nested == 0 || form != nested)) return false;
        const bool map = current == kDsFormMap;
        version = legacy && !map ? kDsValueLegacy : form == current - 1 && !map ? kDsValueOlder : kDsValueCurrent;
        allowNested = nested != 0 && form == nested && version == kDsValueCurrent;
        return true;
    }
    // Turns a whole hexadecimal text into the stream's bytes and takes its
    // form number.
    bool Start(const char* text, int32_t current, int32_t nested, bool legacy)
    {
        if (!CStream_IsHexText(text)) return false;
        CStream_FromHex(&stream, text);
        int32_t form;
        return Read(form) && Accept(form, current, nested, legacy);
    }
    bool Text(RValue& v);
    bool Value(RValue& v, int32_t encoding, int arrayDepth);
    bool Array(RValue& v, int32_t encoding, int arrayDepth);
    bool Nested(RValue& v, bool isMap);
    bool ListBody(CDS_List* list);
    bool MapBody(CDS_Map* map);
};

bool TextReader::Text(RValue& v)
{
    int32_t length;
    if (!Read(length) || length < 0 || length > Left() - pending) return false;
    if (length == 0) {
        RValue_SetString(&v, "");
        return true;
    }
    RefString* record = RefString_CreateN(reinterpret_cast<const char*>(stream.m_pData + stream.m_Position), length);
    stream.m_Position += length;
    RValue_SetStringFromRecord(&v, record);
    RefString_Dec(record);
    return true;
}

bool TextReader::Array(RValue& v, int32_t encoding, int arrayDepth)
{
    if (arrayDepth >= kArrayMaxNesting) return false;
    RefArray* record = Array_Create(&v);
    v.pRefArray = record;
    v.flags = 0;
    v.kind = VALUE_ARRAY;
    int32_t rowCount;
    if (!Read(rowCount) || !Claim(rowCount, 4)) return false;
    if (rowCount > 0) {
        record->rows = static_cast<RefArrayRow*>(MEMORY_ALLOC_CLEAR(size_t(rowCount) * sizeof(RefArrayRow)));
        record->rowCount = rowCount;
    }
    for (int32_t r = 0; r < rowCount; ++r) {
        pending -= 4;
        int32_t length;
        if (!Read(length) || !Claim(length, MinValueBytes(encoding))) return false;
        if (length == 0) continue;
        RefArrayRow& row = record->rows[r];
        row.elements = static_cast<RValue*>(MEMORY_ALLOC_CLEAR(size_t(length) * sizeof(RValue)));
        row.length = length;
        for (int32_t c = 0; c < length; ++c) {
            pending -= MinValueBytes(encoding);
            if (!Value(row.elements[c], encoding, arrayDepth + 1)) return false;
        }
    }
    return true;
}

// The value is left valid whatever happens, and owns nothing that is not
// whole: a nested structure is marked only once it has been read entire.
bool TextReader::Value(RValue& v, int32_t encoding, int arrayDepth)
{
    DsValue_Release(&v);
    int32_t word;
    if (!Read(word)) return false;
    const uint32_t kind = uint32_t(word);

    if (encoding == kDsValueLegacy) {
        // Every value carries a real and a text: the text is the value of a
        // string, the real of anything else but undefined.
        double real;
        RValue text{};
        RValue_SetUndefined(&text);
        if (!Read(real) || !Text(text)) {
            RValue_Release(&text);
            return false;
        }
        if (kind == VALUE_STRING) v = text;
        else if (kind != VALUE_UNDEFINED) RValue_SetReal(&v, real), RValue_Release(&text);
        else RValue_Release(&text);
        return true;
    }

    switch (kind) {
    case VALUE_REAL:
        return Read(v.val) && (v.kind = kind, true);
    case VALUE_STRING:
        return Text(v);
    case VALUE_ARRAY:
        return Array(v, encoding, arrayDepth);
    default:
        break;
    }

    if (encoding == kDsValueOlder) {
        // Nothing follows any other word. Bools and integers keep their word
        // with a payload of 0 and a pointer is the number 0; null, a kind
        // whose payload would be a reference (object, accessor, iterator,
        // vectors) and a nested mark read as undefined.
        switch (kind) {
        case VALUE_BOOL:
        case VALUE_INT32:
        case VALUE_INT64:
            v.v64 = 0;
            v.kind = kind;
            return true;
        case VALUE_PTR:
            RValue_SetInt64(&v, 0);
            return true;
        default:
            return true;
        }
    }

    switch (kind) {
    case VALUE_BOOL:
        return Read(v.val) && (v.kind = kind, true);
    case VALUE_PTR: {
        int64_t n;
        if (!Read(n)) return false;
        RValue_SetInt64(&v, n);
        return true;
    }
    case VALUE_UNDEFINED:
        return true;
    case VALUE_INT32: {
        int32_t n;
        if (!Read(n)) return false;
        RValue_SetInt32(&v, n);
        return true;
    }
    case VALUE_INT64: {
        int64_t n;
        if (!Read(n)) return false;
        RValue_SetInt64(&v, n);
        return true;
    }
    case kDsMarkList:
    case kDsMarkMap:
        if (allowNested && arrayDepth == 0) return Nested(v, kind == kDsMarkMap);
        [[fallthrough]];
    default:
        g_pDebugConsole->Output("Attempting to ReadValue for unsupported type %d\n", word);
        return true;
    }
}

bool TextReader::Nested(RValue& v, bool isMap)
{
    if (nestedDepth >= kNestedMaxDepth) return false;
    int32_t form;
    if (!Read(form)) return false;
    TextReader inner{stream};
    inner.nestedDepth = nestedDepth + 1;
    inner.pending = pending;
    int32_t index = -1;
    if (isMap) {
        if (!inner.Accept(form, kDsFormMap, kDsFormMapNested, false)) return false;
        auto* map = new CDS_Map();
        if (!inner.MapBody(map)) {
            delete map;
            return false;
        }
        DsMutexGuard lock;
        index = g_DsMaps.Store(map);
    } else {
        if (!inner.Accept(form, kDsFormList, kDsFormListNested, false)) return false;
        auto* list = new CDS_List();
        if (!inner.ListBody(list)) {
            delete list;
            return false;
        }
        index = g_DsLists.Store(list);
    }
    RValue_SetReal(&v, double(index));
    v.kind |= isMap ? kDsMarkMap : kDsMarkList;
    return true;
}

bool TextReader::ListBody(CDS_List* list)
{
    int32_t count;
    if (!Read(count) || !Claim(count, MinValueBytes(version))) return false;
    DsSlots_Grow(list->m_pValues, list->m_Capacity, count);
    list->m_Count = count;
    return Values(list->m_pValues, count);
}

// Pairs added as ds_map_add does: the first of equal keys stays, and what a
// refused value owns is destroyed with it. Keys never own anything.
bool TextReader::MapBody(CDS_Map* map)
{
    int32_t count;
    if (!Read(count) || !Claim(count, 2 * MinValueBytes(version))) return false;
    RValue key{}, value{};
    RValue_SetUndefined(&key);
    RValue_SetUndefined(&value);
    bool ok = true;
    for (int32_t i = 0; ok && i < count; ++i) {
        pending -= 2 * MinValueBytes(version);
        const bool nested = allowNested;
        allowNested = false;
        ok = Value(key, version, 0);
        allowNested = nested;
        ok = ok && Value(value, version, 0);
        if (!ok || !CDS_Map_Add(map, &key, &value)) Ds_DestroyNested(&value);
        DsValue_Release(&key);
        DsValue_Release(&value);
    }
    return ok;
}

// The reading of every kind but the map: into a fresh container, which takes
// the place of the old content only once the whole text has been read.
template <typename T, typename Body, typename Adopt>
bool ReadText(const char* text, bool legacy, int32_t currentForm, Body body, Adopt adopt)
{
    CStream stream(0);
    TextReader reader{stream};
    if (!reader.Start(text, currentForm, 0, legacy)) return false;
    T fresh;
    if (!body(reader, &fresh)) return false;
    adopt(&fresh);
    return true;
}

// Moves a slot array from one owner to another, freeing the old one.
void AdoptSlots(RValue*& values, int32_t& capacity, RValue*& freshValues, int32_t& freshCapacity)
{
    DsSlots_Free(values, capacity);
    values = freshValues;
    capacity = freshCapacity;
    freshValues = nullptr;
    freshCapacity = 0;
}

// The old colon form of maps: "F:K:V" entries joined by ",".
struct ColonField {
    const char* begin;
    const char* end;
};

ColonField TakeField(const char*& p)
{
    const char* begin = p;
    while (*p != '\0' && *p != ':' && *p != ',') ++p;
    return {begin, p};
}

bool HexBytes(ColonField field, std::string& bytes)
{
    const size_t digits = size_t(field.end - field.begin);
    if (digits % 2 != 0) return false;
    std::string pair(2, '0');
    for (size_t i = 0; i < digits; i += 2) {
        pair[0] = field.begin[i];
        pair[1] = field.begin[i + 1];
        if (!CStream_IsHexText(pair.c_str())) return false;
        bytes.push_back(char(std::stoi(pair, nullptr, 16)));
    }
    return true;
}

// A real field gives the double's bytes from the most significant one; bytes
// not given stay 0. A string field is the text's bytes.
bool ColonValue(ColonField field, bool isString, RValue& v)
{
    std::string bytes;
    if (!HexBytes(field, bytes)) return false;
    if (isString) {
        RValue_SetString(&v, bytes.c_str());
        return true;
    }
    if (bytes.size() > 8) return false;
    uint8_t little[8] = {};
    for (size_t i = 0; i < bytes.size(); ++i) little[7 - i] = uint8_t(bytes[i]);
    double real;
    std::memcpy(&real, little, 8);
    RValue_SetReal(&v, real);
    return true;
}

bool ReadColonForm(CDS_Map* map, const char* text)
{
    const char* p = text;
    RValue key{}, value{};
    RValue_SetUndefined(&key);
    RValue_SetUndefined(&value);
    for (;;) {
        const char flags = *p;
        if (flags == '\0' || p[1] != ':') return false;
        p += 2;
        const ColonField keyField = TakeField(p);
        if (*p != ':') return false;
        ++p;
        const ColonField valueField = TakeField(p);
        const bool ok = ColonValue(keyField, (flags & 1) != 0, key) && ColonValue(valueField, (flags & 2) != 0, value);
        if (ok) CDS_Map_Insert(map, &key, &value);
        RValue_Release(&key);
        RValue_Release(&value);
        if (!ok) return false;
        if (*p == '\0') return true;
        if (*p != ',') return false;
        ++p;
    }
}

} // namespace

void Ds_WriteValue(CStream& stream, const RValue& value)
{
    TextWriter writer(stream, false);
    writer.Value(value);
}

bool Ds_ReadValue(RValue& value, CStream& stream, int32_t version)
{
    TextReader reader{stream};
    reader.version = version;
    if (reader.Value(value, version, 0)) return true;
    DsValue_Release(&value);
    return false;
}

void CDS_Stack_WriteText(const CDS_Stack* stack, char** out)
{
    WriteText(out, false, [&](TextWriter& w) {
        CStream_WriteInt32(&w.stream, kDsFormStack);
        CStream_WriteInt32(&w.stream, stack->m_Count);
        for (int32_t i = 0; i < stack->m_Count; ++i) w.Value(stack->m_pValues[i]);
    });
}

void CDS_Queue_WriteText(const CDS_Queue* queue, char** out)
{
    WriteText(out, false, [&](TextWriter& w) {
        CStream_WriteInt32(&w.stream, kDsFormQueue);
        CStream_WriteInt32(&w.stream, queue->m_Tail);
        CStream_WriteInt32(&w.stream, queue->m_Head);
        CStream_WriteInt32(&w.stream, queue->m_Capacity);
        for (int32_t i = 0; i < queue->m_Capacity; ++i) w.Value(queue->m_pValues[i]);
    });
}

void CDS_List_WriteText(const CDS_List* list, char** out)
{
    WriteText(out, true, [&](TextWriter& w) { w.List(list); });
}

void CDS_Map_WriteText(const CDS_Map* map, char** out)
{
    DsMutexGuard lock;
    WriteText(out, true, [&](TextWriter& w) { w.Map(map); });
}

void CDS_Priority_WriteText(const CDS_Priority* queue, char** out)
{
    WriteText(out, false, [&](TextWriter& w) {
        CStream_WriteInt32(&w.stream, kDsFormPriority);
        CStream_WriteInt32(&w.stream, queue->m_Count);
        for (int32_t i = 0; i < queue->m_Count; ++i) w.Value(queue->m_pPriorities[i]);
        for (int32_t i = 0; i < queue->m_Count; ++i) w.Value(queue->m_pValues[i]);
    });
}

void CDS_Grid_WriteText(const CDS_Grid* grid, char** out)
{
    WriteText(out, false, [&](TextWriter& w) {
        CStream_WriteInt32(&w.stream, kDsFormGrid);
        CStream_WriteInt32(&w.stream, grid->m_Width);
        CStream_WriteInt32(&w.stream, grid->m_Height);
        // A grid of no cells may still be wide: no walk over its columns.
        if (grid->m_pCells == nullptr) return;
        for (int32_t x = 0; x < grid->m_Width; ++x)
            for (int32_t y = 0; y < grid->m_Height; ++y) w.Value(*CDS_Grid_Cell(grid, x, y));
    });
}

bool CDS_Stack_ReadText(CDS_Stack* stack, const char* text, bool legacy)
{
    return ReadText<CDS_Stack>(
        text, legacy, kDsFormStack,
        [](TextReader& r, CDS_Stack* fresh) {
            int32_t count;
            if (!r.Read(count) || !r.Claim(count, MinValueBytes(r.version))) return false;
            DsSlots_Grow(fresh->m_pValues, fresh->m_Capacity, count);
            fresh->m_Count = count;
            return r.Values(fresh->m_pValues, count);
        },
        [&](CDS_Stack* fresh) {
            CDS_Stack_Clear(stack);
            AdoptSlots(stack->m_pValues, stack->m_Capacity, fresh->m_pValues, fresh->m_Capacity);
            stack->m_Count = fresh->m_Count;
            fresh->m_Count = 0;
        });
}

bool CDS_Queue_ReadText(CDS_Queue* queue, const char* text, bool legacy)
{
    return ReadText<CDS_Queue>(
        text, legacy, kDsFormQueue,
        [](TextReader& r, CDS_Queue* fresh) {
            int32_t tail, head, capacity;
            if (!r.Read(tail) || !r.Read(head) || !r.Read(capacity)) return false;
            // The live values must lie inside the slots the text carries.
            if (head < 0 || head > tail || tail > capacity) return false;
            if (!r.Claim(capacity, MinValueBytes(r.version))) return false;
            DsSlots_Grow(fresh->m_pValues, fresh->m_Capacity, capacity);
            fresh->m_Tail = tail;
            fresh->m_Head = head;
            return r.Values(fresh->m_pValues, capacity);
        },
        [&](CDS_Queue* fresh) {
            CDS_Queue_Clear(queue);
            AdoptSlots(queue->m_pValues, queue->m_Capacity, fresh->m_pValues, fresh->m_Capacity);
            queue->m_Tail = fresh->m_Tail;
            queue->m_Head = fresh->m_Head;
            fresh->m_Tail = fresh->m_Head = 0;
        });
}

bool CDS_List_ReadText(CDS_List* list, const char* text, bool legacy)
{
    CStream stream(0);
    TextReader reader{stream};
    if (!reader.Start(text, kDsFormList, kDsFormListNested, legacy)) return false;
    CDS_List fresh;
    if (!reader.ListBody(&fresh)) return false;
    CDS_List_Clear(list);
    AdoptSlots(list->m_pValues, list->m_Capacity, fresh.m_pValues, fresh.m_Capacity);
    list->m_Count = fresh.m_Count;
    fresh.m_Count = 0;
    return true;
}

bool CDS_Priority_ReadText(CDS_Priority* queue, const char* text, bool legacy)
{
    return ReadText<CDS_Priority>(
        text, legacy, kDsFormPriority,
        [](TextReader& r, CDS_Priority* fresh) {
            int32_t count;
            if (!r.Read(count) || !r.Claim(int64_t(count) * 2, MinValueBytes(r.version))) return false;
            DsSlots_Grow(fresh->m_pPriorities, fresh->m_PriorityCapacity, count);
            DsSlots_Grow(fresh->m_pValues, fresh->m_ValueCapacity, count);
            fresh->m_Count = count;
            return r.Values(fresh->m_pPriorities, count) && r.Values(fresh->m_pValues, count);
        },
        [&](CDS_Priority* fresh) {
            CDS_Priority_Clear(queue);
            AdoptSlots(queue->m_pPriorities, queue->m_PriorityCapacity, fresh->m_pPriorities,
                       fresh->m_PriorityCapacity);
            AdoptSlots(queue->m_pValues, queue->m_ValueCapacity, fresh->m_pValues, fresh->m_ValueCapacity);
            queue->m_Count = fresh->m_Count;
            fresh->m_Count = 0;
        });
}

bool CDS_Grid_ReadText(CDS_Grid* grid, const char* text, bool legacy)
{
    CStream stream(0);
    TextReader reader{stream};
    if (!reader.Start(text, kDsFormGrid, 0, legacy)) return false;
    int32_t width, height;
    if (!reader.Read(width) || !reader.Read(height) || width < 0 || height < 0) return false;
    if (!reader.Claim(int64_t(width) * height, MinValueBytes(reader.version))) return false;
    CDS_Grid fresh(width, height);
    if (fresh.m_pCells == nullptr) width = 0;
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) {
            reader.Begin();
            if (!reader.Value(*CDS_Grid_Cell(&fresh, x, y), reader.version, 0)) return false;
        }
    std::swap(grid->m_pCells, fresh.m_pCells);
    std::swap(grid->m_Width, fresh.m_Width);
    std::swap(grid->m_Height, fresh.m_Height);
    return true;
}

bool CDS_Map_ReadText(CDS_Map* map, const char* text, bool)
{
    DsMutexGuard lock;
    CDS_Map_Clear(map);
    if (text == nullptr || text[0] == '\0' || text[1] == '\0') return false;
    if (text[1] == ':') {
        if (ReadColonForm(map, text)) return true;
        CDS_Map_Clear(map);
        return false;
    }
    CStream stream(0);
    TextReader reader{stream};
    if (!reader.Start(text, kDsFormMap, kDsFormMapNested, false)) return false;
    if (reader.MapBody(map)) return true;
    CDS_Map_Clear(map);
    return false;
}
