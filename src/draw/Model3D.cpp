/*
 * Keeps 3D models as lists of numbered drawing commands, reads and writes them as text, and draws
 * them through recordings. A model is filled command by command or from text, and its first draw
 * with a texture replays the list into a recorder, which is kept for later draws with the same
 * texture value. Models live in one process-wide table and are named by their index in it. The
 * buffer functions at the end pass the same text through an IBuffer.
 */
#include "draw/Model3D.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/IBuffer.h"
#include "draw/Draw_3D.h"
#include "draw/Draw_State.h"
#include "draw/Draw_TextureArg.h"
#include "foundation/RValue.h"
#include "gpu/GR_Recorder.h"
#include "gpu/GR_Texture.h"

namespace {

// A null entry is a free slot. Entries stay in place when a model is destroyed, so the other
// models keep their indices.
std::vector<std::unique_ptr<CModel3D>> s_models;

constexpr int64_t kEntryHandles = 0x4000;

// The values of a command that are integers (0-based): the colours of the
// coloured vertices, closed and steps of the round shapes.
bool IsInteger(int32_t kind, int value)
{
    // The positions must match those Replay reads as a colour, flag or step count: kind 9 has its
    // colour at value 8, which Replay takes with colour(8).
    switch (kind) {
    case 3: return value == 3;
    case 5: return value == 5;
    case 7: return value == 6;
    case 9: return value == 8;
    case 11:
    case 12: return value == 8 || value == 9;
    case 13: return value == 8;
    default: return false;
    }
}

// Text lines end at CR, LF or NUL; empty lines are skipped.
class LineReader {
public:
    LineReader(const char* text, size_t length) : m_text(text), m_end(text + length) {}
    bool Next(std::string& line)
    {
        while (m_text < m_end && IsEnd(*m_text)) ++m_text;
        if (m_text >= m_end) return false;
        const char* start = m_text;
        while (m_text < m_end && !IsEnd(*m_text)) ++m_text;
        line.assign(start, m_text);
        return true;
    }

private:
    // NUL counts as an end, so a run of NUL-terminated strings also reads as lines, and CR LF
    // leaves just an empty line to skip.
    static bool IsEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }
    const char* m_text;
    const char* m_end;
};

uint32_t DrawColour()
{
    // The lowest bit is cleared because Draw sets it in bakedColour as a mark; a real draw colour
    // must not look like that mark.
    return g_DrawState.colour & ~1u;
}

bool UsesDrawColour(int32_t kind)
{
    // These kinds pass no colour of their own in Replay. Kinds 3, 5, 7 and 9 carry one, and 0 and
    // 1 only begin and end a primitive.
    return kind == 2 || kind == 4 || kind == 6 || kind == 8 || (kind >= 10 && kind <= 15);
}

void Replay(const Model3DCommand& c, int64_t texture)
{
    const double* v = c.values;
    auto f = [&](int i) { return float(v[i]); };
    // Going through int64_t keeps negative colours defined: -1 becomes 0xFFFFFFFF, where a direct
    // cast from double to uint32_t would be undefined.
    auto colour = [&](int i) { return uint32_t(int64_t(v[i])); };
    const Shape3D shape{f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7)};
    switch (c.kind) {
    case 0: GR_3D_PrimitiveBegin(int32_t(std::lround(v[0])), texture); break;
    case 1: GR_3D_PrimitiveEnd(); break;
    case 2: GR_3D_Vertex(f(0), f(1), f(2)); break;
    case 3: GR_3D_VertexColour(f(0), f(1), f(2), colour(3), f(4)); break;
    case 4: GR_3D_VertexTexture(f(0), f(1), f(2), f(3), f(4)); break;
    case 5: GR_3D_VertexTextureColour(f(0), f(1), f(2), f(3), f(4), colour(5), f(6)); break;
    case 6: GR_3D_VertexNormal(f(0), f(1), f(2), f(3), f(4), f(5)); break;
    case 7: GR_3D_VertexNormalColour(f(0), f(1), f(2), f(3), f(4), f(5), colour(6), f(7)); break;
    case 8: GR_3D_VertexNormalTexture(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7)); break;
    case 9: GR_3D_VertexNormalTextureColour(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), colour(8), f(9)); break;
    case 10: GR_3D_DrawBlock(shape); break;
    case 11: GR_3D_DrawCylinder(shape, v[8] != 0.0, int32_t(v[9])); break;
    case 12: GR_3D_DrawCone(shape, v[8] != 0.0, int32_t(v[9])); break;
    case 13: GR_3D_DrawEllipsoid(shape, int32_t(v[8])); break;
    case 14: GR_3D_DrawWall(shape); break;
    case 15: GR_3D_DrawFloor(shape); break;
    default: break;  // an unknown kind loaded from a file is skipped
    }
}

// A recording is stale once the texture id it was made for names another
// texture (or none).
bool RecordingValid(const GraphicsRecorder& r)
{
    const int64_t t = r.textureValue;
    if (t == -1 || t > kEntryHandles) return true;
    return t >= 0 && GR_Texture_Exists(int32_t(t)) && GR_Texture_Get(int32_t(t)) == r.texture;
}

} // namespace

CModel3D::CModel3D() = default;
CModel3D::~CModel3D() = default;

void CModel3D::Clear()
{
    commands.clear();
    commands.shrink_to_fit();
    recordings.clear();
}

void CModel3D::Add(int32_t kind, std::initializer_list<double> values)
{
    Model3DCommand c;
    c.kind = kind;
    int i = 0;
    for (double v : values) c.values[i++] = v;
    commands.push_back(c);
}

std::string CModel3D::SaveText(bool fileForm) const
{
    // The file form pads each value to ten characters, so 1.5 is written as "1.5000" with four
    // extra spaces before it; both forms round to four decimals.
    const char* end = fileForm ? "\r\n" : "\n";
    std::string out = "100" + std::string(end) + std::to_string(commands.size()) + end;
    char line[2048];
    for (const Model3DCommand& c : commands) {
        int n = std::snprintf(line, sizeof(line), "%d", c.kind);
        for (double v : c.values)
            n += std::snprintf(line + n, sizeof(line) - size_t(n), fileForm ? " %10.4f" : " %.4f", v);
        out += line;
        out += end;
    }
    return out;
}

bool CModel3D::LoadText(const char* text, size_t length, std::string& error)
{
    // The old commands and recordings go first, so a refused text leaves the model empty. The
    // error string is set only when the count is too high, not for a wrong first line.
    Clear();
    LineReader reader(text, length);
    std::string line;
    if (!reader.Next(line) || line != "100") return false;
    // Text that stops after "100" is a valid empty model.
    if (!reader.Next(line)) return true;
    const long count = std::atol(line.c_str());
    // Values a line lacks keep those of the line before.
    int kind = 0;
    float v[10] = {};
    std::vector<Model3DCommand> read;
    for (long i = 0; i < count; ++i) {
        // The count is checked against the lines that exist before it is
        // trusted: a count past the commands refuses the whole model.
        if (!reader.Next(line)) {
            error = "the model holds " + std::to_string(read.size()) + " commands but its count says " +
                    std::to_string(count);
            return false;
        }
        std::sscanf(line.c_str(), "%d %f %f %f %f %f %f %f %f %f %f", &kind, &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5], &v[6], &v[7], &v[8], &v[9]);
        Model3DCommand c;
        c.kind = kind;
        for (int k = 0; k < 10; ++k) c.values[k] = IsInteger(kind, k) ? double(int32_t(v[k])) : double(v[k]);
        read.push_back(c);
    }
    // The commands reach the model only once the whole count has been read, so a failure never
    // leaves part of a list.
    commands = std::move(read);
    return true;
}

void CModel3D::Draw(float x, float y, float z, int64_t texture)
{
    for (size_t i = 0; i < recordings.size(); ++i) {
        GraphicsRecorder& r = *recordings[i];
        if (r.textureValue != texture) continue;
        if (!RecordingValid(r)) {
            // The stale recording is dropped and a new one made below. Stopping here is enough, as
            // a texture value has at most one recording.
            recordings.erase(recordings.begin() + long(i));
            break;
        }
        if (DrawColour() != uint32_t(r.bakedColour)) r.Recolour(DrawColour());
        r.DrawRecorded(x, y, z);
        return;
    }
    auto recorder = std::make_unique<GraphicsRecorder>();
    recorder->textureValue = texture;
    recorder->texture = Draw_TextureOfHandle(texture);
    bool usesColour = false;
    GR_3D_SetRecorder(recorder.get());
    for (const Model3DCommand& c : commands) {
        usesColour = usesColour || UsesDrawColour(c.kind);
        Replay(c, texture);
    }
    // The recorder must be taken off before the recording is drawn, or later GR_3D calls would
    // still be aimed at it. The position is given only to DrawRecorded, so one recording serves
    // every place.
    GR_3D_SetRecorder(nullptr);
    // The lowest bit set: nothing took the draw colour, nothing to recolour.
    recorder->bakedColour = int32_t(usesColour ? DrawColour() : DrawColour() | 1u);
    recorder->DrawRecorded(x, y, z);
    recordings.push_back(std::move(recorder));
}

int32_t Model3D_Create()
{
    // The lowest free slot is taken first, so the index of a destroyed model can later name a new
    // one.
    size_t slot = 0;
    while (slot < s_models.size() && s_models[slot]) ++slot;
    if (slot == s_models.size()) s_models.emplace_back();
    s_models[slot] = std::make_unique<CModel3D>();
    return int32_t(slot);
}

CModel3D* Model3D_Get(int32_t index)
{
    // Null both for an index outside the table and for a slot whose model was destroyed. The table
    // keeps ownership, so the pointer ends with Model3D_Destroy or Model3D_FreeAll.
    return index >= 0 && size_t(index) < s_models.size() ? s_models[size_t(index)].get() : nullptr;
}

void Model3D_Destroy(int32_t index)
{
    if (Model3D_Get(index) != nullptr) s_models[size_t(index)].reset();
}

void Model3D_FreeAll()
{
    s_models.clear();
}

bool Model3D_SaveBuffer(CModel3D& model, IBuffer& buffer)
{
    const std::string text = model.SaveText(false);
    size_t start = 0;
    while (start < text.size()) {
        // SaveText ends every line with '\n', so the search always succeeds; for "100\n" it finds
        // 3 and the next piece starts at 4. Without a final '\n' the sum would wrap to 0 and the
        // loop would not end.
        const size_t end = text.find('\n', start) + 1;
        RValue line;
        RValue_SetString(&line, text.substr(start, end - start).c_str());
        buffer.Write(eBuffer_String, &line);
        RValue_Release(&line);
        start = end;
    }
    buffer.Seek(eBuffer_SeekStart, 0);
    return true;
}

bool Model3D_LoadBuffer(CModel3D& model, const IBuffer& buffer, std::string& error)
{
    // Reads from the start of the data whatever the seek position. A size of zero or less becomes
    // an empty text, which LoadText refuses.
    const int32_t used = buffer.GetUsedSize();
    return model.LoadText(reinterpret_cast<const char*>(buffer.m_pData), size_t(used > 0 ? used : 0), error);
}
