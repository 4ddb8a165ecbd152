// User vertex formats: built element by element by game code, kept by id
// (0x1000000 plus a counter that is never reused) until deleted or shutdown.
// The batcher reads a format's stride and device elements through the lookup
// installed by VertexFormat_Install. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "gpu/GR_Device.h"

constexpr int32_t kVertexFormatIdBase = 0x1000000;
constexpr int kVertexFormatMaxElements = 32;

// Element type codes 1 to 6 (one to four floats, ARGB colour, four bytes) and
// usage codes 1 to 14 (1 position, 2 colour, 3 normal, 4 texture coordinate, ...).
constexpr int kVertexTypeColour = 5;
constexpr int kVertexTypeUByte4 = 6;
constexpr int kVertexUsagePosition = 1;
constexpr int kVertexUsageColour = 2;
constexpr int kVertexUsageNormal = 3;
constexpr int kVertexUsageTexCoord = 4;

struct VertexElement {
    int32_t offset;
    int32_t type;
    int32_t usage;
    uint32_t bit;
};

struct VertexFormat {
    int32_t id = 0;
    std::vector<VertexElement> elements;
    uint32_t elementMask = 0;
    int32_t vertexSize = 0;
    uint32_t usageMask = 0;
    // The device's view of the elements; empty when the format has more
    // elements than a device layout takes (such a format draws nothing).
    std::vector<GRVertexElement> native;
};

// Bytes of an element type; 0 for an unknown code.
int VertexFormat_TypeSize(int32_t type);

// Building. Begin answers false while another format is being built;
// AddElement false with no format being built (noFormat) or after 32
// elements (full); End answers the new id, or -1 with nothing being built
// (noFormat) or when the format has no element (the format is dropped).
bool VertexFormat_Begin();
bool VertexFormat_Building();
enum class VertexAddResult { Added, NoFormat, Full };
VertexAddResult VertexFormat_AddElement(int32_t type, int32_t usage);
int32_t VertexFormat_End(bool& noFormat);

// The format of the id, or null.
VertexFormat* VertexFormat_Get(int32_t id);
// Flushes the batch first; an unknown id does nothing.
void VertexFormat_Delete(uint32_t id);
// Shutdown: flushes the batch and forgets every format and the building one.
void VertexFormat_FreeAll();
// Gives the batcher the lookup of format strides and elements.
void VertexFormat_Install();
