/*
 * Builds vertex formats one element at a time and keeps the finished ones in a map by id. Begin
 * opens the single format under construction, AddElement lays its elements end to end, and End
 * gives it an id and its device elements and moves it into the map. Lookup hands the batcher
 * pointers into those stored formats, so Delete and FreeAll flush the batch before they remove
 * one.
 */
#include "gpu/VertexFormat.h"

#include <map>
#include <memory>

#include "foundation/Console.h"
#include "gpu/GR_Batch.h"

namespace {

struct FormatTable {
    std::map<int32_t, VertexFormat> formats;
    // The format found last. Map nodes stay in place when others are inserted, so the pointer
    // holds until that format is erased.
    VertexFormat* cache = nullptr;
    std::unique_ptr<VertexFormat> building;
    uint32_t nextBit = 0;
    int32_t counter = 0;
};
FormatTable s_formats;

GRVertexType NativeType(int32_t type)
{
    // Type codes start at 1 and the device's types at 0, in the same order.
    return GRVertexType(type - 1);
}

// Device usages: position, normal and the first colour keep their own
// places; texture coordinates and every other usage take the texture
// coordinate sets in the order of the format.
void BuildNative(VertexFormat& format)
{
    format.native.clear();
    if (int(format.elements.size()) > kGRMaxVertexElements) {
        g_pDebugConsole->Output("Could not create native vertex format\n");
        return;
    }
    uint8_t sets = 0;
    for (const VertexElement& e : format.elements) {
        GRVertexElement n{uint16_t(e.offset), NativeType(e.type), kGR_TexCoord, 0};
        if (e.usage == kVertexUsagePosition) n.usage = kGR_Position;
        else if (e.usage == kVertexUsageNormal) n.usage = kGR_Normal;
        else if (e.usage == kVertexUsageColour) n.usage = kGR_Colour0;
        else n.usageIndex = sets++;
        format.native.push_back(n);
    }
}

bool Lookup(uint32_t id, int& stride, const GRVertexElement*& elements, int& count)
{
    const VertexFormat* format = VertexFormat_Get(int32_t(id));
    if (format == nullptr) return false;
    stride = format->vertexSize;
    // Points into the format's own vector, so it is good only while the format exists.
    elements = format->native.data();
    count = int(format->native.size());
    return true;
}

} // namespace

int VertexFormat_TypeSize(int32_t type)
{
    switch (type) {
    case 1: return 4;
    case 2: return 8;
    case 3: return 12;
    case 4: return 16;
    case 5:
    case 6: return 4;
    default: return 0;
    }
}

bool VertexFormat_Begin()
{
    if (s_formats.building) return false;
    s_formats.building = std::make_unique<VertexFormat>();
    s_formats.nextBit = 1;
    return true;
}

bool VertexFormat_Building()
{
    return s_formats.building != nullptr;
}

VertexAddResult VertexFormat_AddElement(int32_t type, int32_t usage)
{
    VertexFormat* f = s_formats.building.get();
    if (f == nullptr) return VertexAddResult::NoFormat;
    // After 32 elements the bit has been shifted out (0x80000000 << 1 is 0), which marks the
    // format as full.
    if (s_formats.nextBit == 0) return VertexAddResult::Full;
    const int32_t offset = f->vertexSize;
    f->elements.push_back({offset, type, usage, s_formats.nextBit});
    f->elementMask |= s_formats.nextBit;
    f->usageMask |= 1u << (usage & 31);
    // A 12-byte position and a 4-byte colour get offsets 0 and 12 and a size of 16. An unknown
    // type adds 0 bytes, so the next element shares its offset.
    f->vertexSize = offset + VertexFormat_TypeSize(type);
    s_formats.nextBit <<= 1;
    return VertexAddResult::Added;
}

int32_t VertexFormat_End(bool& noFormat)
{
    noFormat = s_formats.building == nullptr;
    if (noFormat) return -1;
    // Taking the format out leaves none under construction, so Begin works again even when an
    // empty format is dropped below.
    std::unique_ptr<VertexFormat> f = std::move(s_formats.building);
    s_formats.nextBit = 0;
    // A format without elements has no vertex to draw or size to step by.
    if (f->elements.empty()) return -1;
    f->id = kVertexFormatIdBase + s_formats.counter++;
    BuildNative(*f);
    const int32_t id = f->id;
    s_formats.formats[id] = std::move(*f);
    return id;
}

VertexFormat* VertexFormat_Get(int32_t id)
{
    if (s_formats.cache != nullptr && s_formats.cache->id == id) return s_formats.cache;
    auto it = s_formats.formats.find(id);
    // A miss leaves the cache null, so the next call searches the map again.
    s_formats.cache = it != s_formats.formats.end() ? &it->second : nullptr;
    return s_formats.cache;
}

void VertexFormat_Delete(uint32_t id)
{
    GR_FlushBatch();
    auto it = s_formats.formats.find(int32_t(id));
    if (it == s_formats.formats.end()) return;
    if (s_formats.cache == &it->second) s_formats.cache = nullptr;
    s_formats.formats.erase(it);
}

void VertexFormat_FreeAll()
{
    GR_FlushBatch();
    // The counter is left as it is, so ids given out earlier do not come back for new formats.
    s_formats.formats.clear();
    s_formats.cache = nullptr;
    s_formats.building.reset();
    s_formats.nextBit = 0;
}

void VertexFormat_Install()
{
    GR_Batch_SetVertexFormatLookup(Lookup);
}
