/*
 * Keeps the game's CPath objects in one file-local list and hands them out by index. The existence
 * test, the copying functions and the adapter for path following all go through Path_Data, where
 * null marks an index with no path. Path_Load runs Path_Init itself, so loading also installs that
 * adapter.
 */
#include "world/Path_Main.h"

#include <memory>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "foundation/ByteReader.h"
#include "world/Asset_List.h"
#include "world/Path_Class.h"
#include "world/World_Services.h"

namespace {

AssetList<CPath> s_paths;

// Path following reads the list through the world's seam.
class ListedPaths final : public IWorldPaths {
public:
    bool Exists(int32_t path) override { return Path_Exists(path); }
    // Needs an index for which Exists answers true, as does PointAt: the pointer is used untested.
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

} // namespace

void Path_Init()
{
    s_paths.Clear();
    World_SetPaths(&s_listed);
}

void Path_FreeAll()
{
    s_paths.Clear();
}

bool Path_Load(ByteReader& chunk)
{
    Path_Init();
    return s_paths.Load(chunk, "PATH", [](ByteReader& record, const ByteReader&, CPath& path) {
        // Null reports success; a text says what was wrong with the record.
        return CPath_LoadFromChunk(&path, record) ? nullptr : "points are cut";
    });
}

int32_t Path_Count()
{
    return s_paths.Count();
}

bool Path_Exists(int32_t index)
{
    return Path_Data(index) != nullptr;
}

const char* Path_GetName(int32_t index)
{
    return s_paths.Name(index);
}

int32_t Path_Find(const char* name)
{
    return s_paths.Find(name);
}

CPath* Path_Data(int32_t index)
{
    return s_paths.Get(index);
}

int32_t Path_Add()
{
    return s_paths.Append(std::make_unique<CPath>(), "__newpath");
}

bool Path_Delete(int32_t index)
{
    if (!Path_Exists(index)) return false;
    // Destroys the path, so a pointer taken earlier from Path_Data for this index dangles.
    s_paths.At(index) = {};
    return true;
}

int32_t Path_Duplicate(int32_t index)
{
    const CPath* source = Path_Data(index);
    if (source == nullptr) return -1;
    auto copy = std::make_unique<CPath>();
    CPath_Assign(copy.get(), source);
    return s_paths.Append(std::move(copy), "__newpath");
}

bool Path_Assign(int32_t target, int32_t source)
{
    // Tested before the self-assignment, so assigning an empty slot to itself fails without the
    // error message.
    if (!Path_Exists(source) || !s_paths.InRange(target)) return false;
    if (target == source) {
        Error_ReportRuntime("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    auto& slot = s_paths.At(target);
    // A deleted index can come back into use this way; only its path is made here, no name is set.
    if (slot.asset == nullptr) slot.asset = std::make_unique<CPath>();
    CPath_Assign(slot.asset.get(), Path_Data(source));
    return true;
}
