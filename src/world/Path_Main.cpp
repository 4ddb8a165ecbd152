#include "world/Path_Main.h"

#include <memory>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "foundation/ByteReader.h"
#include "world/Path_Class.h"
#include "world/World_Services.h"

namespace {

struct PathSlot {
    std::unique_ptr<CPath> path;
    std::string name;
};
std::vector<PathSlot> s_paths;

// Path following reads the list through the world's seam.
class ListedPaths final : public IWorldPaths {
public:
    bool Exists(int32_t path) override { return Path_Exists(path); }
    double Length(int32_t path) override { return Path_Data(path)->length; }
    void PointAt(int32_t path, double position, double& x, double& y, double& speed) override
    {
        float px, py, ps;
        CPath_GetPosition(Path_Data(path), float(position), px, py, ps);
        x = px;
        y = py;
        speed = ps;
    }
};
ListedPaths s_listed;

bool InRange(int32_t index)
{
    return index >= 0 && index < int32_t(s_paths.size());
}

int32_t AppendNew(std::unique_ptr<CPath> path)
{
    const int32_t index = int32_t(s_paths.size());
    s_paths.push_back({std::move(path), "__newpath" + std::to_string(index)});
    return index;
}

} // namespace

void Path_Init()
{
    s_paths.clear();
    World_SetPaths(&s_listed);
}

void Path_FreeAll()
{
    s_paths.clear();
}

bool Path_Load(ByteReader& chunk)
{
    Path_Init();
    uint32_t count = 0;
    if (!chunk.u32(count)) return chunk.fail("no path count");
    if (!chunk.require(count, 4)) return chunk.fail("%u paths do not fit the chunk", count);
    s_paths.resize(count);
    const ByteReader data(chunk.block(), chunk.blockSize(), "PATH");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.u32(offset);
        if (offset == 0) continue;
        ByteReader record = data.From(offset, "PATH");
        uint32_t nameOffset = 0;
        const char* name = nullptr;
        auto path = std::make_unique<CPath>();
        if (!record.ok() || !record.u32(nameOffset) || !data.textAt(nameOffset, name) ||
            !CPath_LoadFromChunk(path.get(), record)) {
            Path_FreeAll();
            return chunk.fail("path %u (entry at %u) is cut or damaged", i, offset);
        }
        s_paths[i] = {std::move(path), name != nullptr ? name : ""};
    }
    return true;
}

int32_t Path_Count()
{
    return int32_t(s_paths.size());
}

bool Path_Exists(int32_t index)
{
    return Path_Data(index) != nullptr;
}

const char* Path_GetName(int32_t index)
{
    return Path_Exists(index) ? s_paths[size_t(index)].name.c_str() : "<undefined>";
}

int32_t Path_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_paths.size(); ++i)
        if (s_paths[i].path != nullptr && s_paths[i].name == name) return int32_t(i);
    return -1;
}

CPath* Path_Data(int32_t index)
{
    return InRange(index) ? s_paths[size_t(index)].path.get() : nullptr;
}

int32_t Path_Add()
{
    return AppendNew(std::make_unique<CPath>());
}

bool Path_Delete(int32_t index)
{
    if (!Path_Exists(index)) return false;
    s_paths[size_t(index)] = PathSlot{};
    return true;
}

int32_t Path_Duplicate(int32_t index)
{
    const CPath* source = Path_Data(index);
    if (source == nullptr) return -1;
    auto copy = std::make_unique<CPath>();
    CPath_Assign(copy.get(), source);
    return AppendNew(std::move(copy));
}

bool Path_Assign(int32_t target, int32_t source)
{
    if (!Path_Exists(source) || !InRange(target)) return false;
    if (target == source) {
        Error_ReportRuntime("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    PathSlot& slot = s_paths[size_t(target)];
    if (slot.path == nullptr) slot.path = std::make_unique<CPath>();
    CPath_Assign(slot.path.get(), Path_Data(source));
    return true;
}
