// The creation code of the rooms' placed instances: the list of placed
// instances (tools/levels/placed.json) against the code table, and the code at
// work in the embedded game. A room whose file does not hold its placed
// instances yet gets them from the list before it is entered, the way the
// room builder places them: same record, same id, same routine.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "game/GameFixture.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"
#include "game/PiecesRoom.h"
#include "game/ShipLevel.h"
#include "support/ErrorCapture.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

using namespace pieces_room;
using namespace ship_game;

void fsl_RoomCC_rm_1_2_746_Create(CInstance* self, CInstance* other);

namespace {

struct Listed {
    std::string room, object, routine, routineRoom;
    int32_t x = 0, y = 0, id = 0, index = -1;
};

json_object* Field(json_object* item, const char* key)
{
    json_object* value = nullptr;
    json_object_object_get_ex(item, key, &value);
    return value;
}

// Every placed instance of the list, room by room in the file's order.
const std::vector<Listed>& PlacedInstances()
{
    static const std::vector<Listed> placed = [] {
        std::vector<Listed> list;
        json_object* root = json_object_from_file(ORBIT_GAMEDATA_SOURCES "/../tools/levels/placed.json");
        if (root == nullptr) return list;
        const std::regex routine("^fsl_RoomCC_(\\w+)_(\\d+)_Create$");
        json_object_object_foreach(root, room, instances)
        {
            for (size_t i = 0; i < json_object_array_length(instances); ++i) {
                json_object* item = json_object_array_get_idx(instances, i);
                Listed p;
                p.room = room;
                // A placed instance without creation code (a sign, a gun) has no routine.
                const char* routine_name = json_object_get_string(Field(item, "creation_code"));
                p.object = json_object_get_string(Field(item, "object"));
                p.routine = routine_name != nullptr ? routine_name : "";
                p.x = json_object_get_int(Field(item, "x"));
                p.y = json_object_get_int(Field(item, "y"));
                p.id = json_object_get_int(Field(item, "id"));
                std::smatch parts;
                if (std::regex_match(p.routine, parts, routine)) {
                    p.routineRoom = parts[1];
                    p.index = std::stoi(parts[2]);
                }
                list.push_back(p);
            }
        }
        json_object_put(root);
        return list;
    }();
    return placed;
}

// The room's placed instances from the list that its file lacks, added to
// the room as stored records; a level room without a physics world gets the
// one every level has.
void PlaceListed(const char* name)
{
    CRoom* room = Room_Get(Room_Find(name));
    ASSERT_NE(room, nullptr) << name;
    std::set<int32_t> present;
    for (const RoomInstanceRecord& record : room->m_InstanceRecords) present.insert(record.id);
    int32_t last = Instance_GetLastId();
    for (const Listed& p : PlacedInstances()) {
        if (p.room != name || present.count(p.id) != 0) continue;
        RoomInstanceRecord record;
        record.x = p.x;
        record.y = p.y;
        record.id = p.id;
        record.objectIndex = Object_FindByName(p.object.c_str());
        record.creationCode = Code_AddToTable(p.index, 0, LinkCodeKind::InstanceCreation);
        record.preCreateCode = Code_AddToTable(-1, 0, LinkCodeKind::InstanceCreation);
        room->m_InstanceRecords.push_back(record);
        last = std::max(last, p.id);
    }
    if (!room->m_PhysicsWorld) {
        room->m_PhysicsWorld = true;
        room->m_PhysicsGravityX = room->m_PhysicsGravityY = 0;
        room->m_PhysicsPixToMeters = 0.1f;
        Room_CreatePhysicsWorld(room);
    }
    Instance_SetLastId(last);
}

double Real(CInstance* instance, int32_t variable)
{
    return Access_Real(instance, variable);
}

class PlacedList : public EmbeddedGame {};

// The game speed of the rooms whose first frame is looked at.
constexpr double kGameSpeed = 1.5;

class CreationCode : public PiecesRoom {
protected:
    // Runs the room (its listed instances placed) and the check in its
    // first frame.
    void FirstFrame(const char* room, const std::function<void()>& check)
    {
        s_room = room;
        s_beforeRoom = [room] {
            Access_SetGlobalReal(gv::game_speed, kGameSpeed);
            PlaceListed(room);
        };
        s_watch = [&](int32_t) {
            check();
            return false;
        };
        ASSERT_EQ(Run(), 0) << room << ": " << errors.Take();
        EXPECT_TRUE(errors.Empty()) << room << ": " << errors.Take();
    }
};

// A code-table entry's function swapped for the test's while it lives.
class SwappedCode {
public:
    SwappedCode(const char* name, CompiledEventFn replacement)
    {
        for (int32_t index = 0; index < g_GameCodeCount; ++index)
            if (std::string(g_GameCodeTable[index].name) == name) m_entry = &g_GameCodeTable[index];
        EXPECT_NE(m_entry, nullptr) << name;
        if (m_entry == nullptr) return;
        m_original = m_entry->function.event;
        m_entry->function.event = replacement;
    }
    ~SwappedCode()
    {
        if (m_entry != nullptr) m_entry->function.event = m_original;
    }
    SwappedCode(const SwappedCode&) = delete;
    SwappedCode& operator=(const SwappedCode&) = delete;
    CompiledEventFn Original() const { return m_original; }

private:
    LinkCodeEntry* m_entry = nullptr;
    CompiledEventFn m_original = nullptr;
};

// rm_1_5's two poles, in the order the room creates them.
constexpr int32_t kFirstPole = 106078, kSecondPole = 106083;
SwappedCode* s_firstPoleCode = nullptr;
SwappedCode* s_secondPoleCode = nullptr;
SwappedCode* s_poleCreate = nullptr;
std::vector<std::string> s_ranOnSecond;  // what ran on the second pole

} // namespace

// Every listed instance's routine stands in the code table at the index its
// name gives, is named for the room the instance stands in, and is that of
// no other instance; the ids grow with the index. Every creation-code entry
// of the table belongs to a listed instance but the three whose owner is not
// known. Where a room file places the instance, it does so as listed.
TEST_F(PlacedList, EveryRoutineStandsAtItsIndexForItsOwnRoom)
{
    const std::vector<Listed>& placed = PlacedInstances();
    ASSERT_FALSE(placed.empty());
    std::map<int32_t, const Listed*> byIndex;
    for (const Listed& p : placed) {
        SCOPED_TRACE(p.routine.empty() ? p.object : p.routine);
        // An instance listed without creation code (a sign, a gun) is held to
        // its room, object and place by the room contents' test.
        if (p.routine.empty()) continue;
        EXPECT_EQ(p.routineRoom, p.room);
        ASSERT_GE(p.index, 0);
        ASSERT_LT(p.index, g_GameCodeCount);
        EXPECT_STREQ(g_GameCodeTable[p.index].name, p.routine.c_str());
        EXPECT_TRUE(byIndex.emplace(p.index, &p).second) << "two instances share it";
        EXPECT_GE(Room_Find(p.room.c_str()), 0);
        const int32_t object = Object_FindByName(p.object.c_str());
        EXPECT_GE(object, 0) << p.object;
        const CRoom* room = Room_Get(Room_Find(p.room.c_str()));
        if (room == nullptr) continue;
        for (const RoomInstanceRecord& record : room->m_InstanceRecords) {
            if (record.id != p.id) continue;
            EXPECT_EQ(record.objectIndex, object);
            EXPECT_EQ(record.x, p.x);
            EXPECT_EQ(record.y, p.y);
            CCode* code = Code_GetByIndex(record.creationCode);
            ASSERT_NE(code, nullptr);
            EXPECT_STREQ(code->m_pName, p.routine.c_str());
        }
    }
    int32_t previousId = 0;
    for (const auto& [index, p] : byIndex) {
        EXPECT_GT(p->id, previousId) << p->routine;
        previousId = p->id;
    }
    std::vector<int32_t> unowned;
    for (int32_t index = 0; index < g_GameCodeCount; ++index) {
        const std::string name = g_GameCodeTable[index].name;
        const bool roomCode = name.rfind("fsl_RoomCC_", 0) == 0 && name.rfind("fsl_RoomCC_rm_pieces_", 0) != 0;
        if (roomCode && byIndex.count(index) == 0) unowned.push_back(index);
    }
    EXPECT_EQ(unowned, (std::vector<int32_t>{681, 841, 842}));
}

// What the first frame of a room shows, set by creation code: fractional
// speeds stay reals through the room start's multiplication by game_speed,
// 33.7 degrees place a beam's source at 33.7 degrees, a count of 9999999
// stands as it is, a fixed gun with no angle of its own keeps 0, fields and
// menu pieces hold their own values.
TEST_F(CreationCode, FirstFrameShowsEachInstanceItsOwnValues)
{
    struct Expect {
        int32_t variable;
        bool builtin;
        double value;
    };
    const double speed = kGameSpeed;
    const struct {
        const char* room;
        int32_t object;
        double x, y;
        std::vector<Expect> values;
    } cases[] = {
        {"rm_1_12t", Obj::obj_laser_mount_top, 1792, 3904,
         {{iv::angle, false, 33.7}, {iv::ox, false, Laser_DirX(kLaserFixedOffset, 33.7)},
          {iv::oy, false, Laser_DirY(kLaserFixedOffset, 33.7)}, {iv::count_off, false, 120}}},
        {"rm_1_12tt", Obj::obj_laser_mount_top, 3744, 4928,
         {{iv::count_on, false, 9999999}, {iv::angle, false, 90}}},
        {"rm_Intermediate2", Obj::obj_pole2, 2368, 3712, {{iv::vel, false, 2.5 * speed}}},
        {"rm_Beginner2", Obj::obj_block_small, 3072, 1856, {{iv::vel, false, 4.5 * speed}}},
        {"rm_1_9old", Obj::obj_block_hor, 3200, 5088, {{iv::vel, false, 1.5 * speed}}},
        {"rm_1_9", Obj::obj_gun, 3968, 5632, {{iv::fixed, false, 1}, {bv::image_angle, true, 0}}},
        {"rm_1_3", Obj::obj_gun2, 1920, 4416, {{iv::fixed, false, 1}, {bv::image_angle, true, 0}}},
        {"rm_Intermediate3", Obj::obj_gun, 2432, 3712, {{iv::fixed, false, 1}, {bv::image_angle, true, 180}}},
        {"rm_Beginner1", Obj::obj_gravityField, 4160, 1856, {{iv::mag, false, 0}, {iv::dir, false, 0}}},
        {"rm_Beginner1", Obj::obj_gravityField, 4160, 1984, {{iv::mag, false, 1}, {iv::dir, false, 270}}},
        {"rm_level_select_training", Obj::obj_back, 272, 80, {{iv::rm, false, double(Rm::rm_zone_select)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        FirstFrame(c.room, [&] {
            CInstance* instance = PlacedAt(c.object, c.x, c.y);
            ASSERT_NE(instance, nullptr) << Object_GetName(c.object) << " at " << c.x << ", " << c.y;
            for (const Expect& e : c.values)
                EXPECT_EQ(e.builtin ? Get(instance, e.variable) : Real(instance, e.variable), e.value)
                    << "variable " << e.variable;
        });
    }
}

// The ship previews each carry their own ship letter, a string.
TEST_F(CreationCode, ShipPreviewsCarryTheirOwnLetters)
{
    FirstFrame("rm_sandbox_ship", [] {
        const struct {
            double x;
            const char* letter;
        } previews[] = {{128, "3"}, {2368, "9"}, {2816, "E"}, {3264, "C"}, {4160, "F"}};
        for (const auto& p : previews) {
            CInstance* preview = PlacedAt(Obj::obj_ship_select_training, p.x, 832);
            ASSERT_NE(preview, nullptr) << p.x;
            RValue* ship = Access_Var(preview, iv::ship);
            ASSERT_EQ(RValue_Kind(ship), VALUE_STRING) << p.x;
            EXPECT_STREQ(RValue_GetStringPtr(ship), p.letter);
        }
    });
}

// The spinning mount has no Create event: its five settings come from its
// creation code, and with count_on -1 it stays lit while it turns one degree
// a step.
TEST_F(CreationCode, SpinningMountTakesAllItsSettingsAndTurnsADegreeAStep)
{
    s_room = "rm_sandbox4";
    s_beforeRoom = [] { PlaceListed("rm_sandbox4"); };
    std::vector<double> angles, fires;
    s_watch = [&](int32_t frame) {
        CInstance* spin = PlacedAt(Obj::obj_laser_mount_spin, 7040, 3584);
        if (spin == nullptr) return false;
        if (frame == 0) {
            EXPECT_EQ(Real(spin, iv::count_on), -1);
            EXPECT_EQ(Real(spin, iv::count_off), 1);
            EXPECT_EQ(Real(spin, iv::rotate_speed), 360);
        }
        angles.push_back(Real(spin, iv::angle));
        fires.push_back(Real(spin, iv::fire));
        return frame < 6;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    ASSERT_EQ(angles.size(), 7u);
    for (size_t k = 1; k < angles.size(); ++k) EXPECT_NEAR(angles[k] - angles[k - 1], 1, 1e-9) << k;
    EXPECT_EQ(fires, std::vector<double>(7, 1));
}

// rm_start_windows is persistent: entered again it shows its mover and mount
// as they were left, while the testing room starts its movers afresh from
// their creation code on every entry.
TEST_F(CreationCode, PersistentStartRoomKeepsItsPiecesWhileTheTestingRoomStartsAfresh)
{
    s_room = "rm_start_windows";
    s_beforeRoom = [] { PlaceListed("rm_testing"); };
    struct Seen {
        double x = 0, y = 0, speed = 0, count = 0;  // the mover's vel, the mount's count_off
    };
    std::vector<std::string> rooms;  // each entry, in order
    std::vector<Seen> first;         // at each entry's first frame
    Seen left;                       // the start room's mover and mount when it was left
    double gameSpeed = 0;            // as the game start set it
    int32_t inRoom = 0;
    s_watch = [&](int32_t) {
        CInstance* windowsMover = PlacedAt(Obj::obj_pole2, 2112, 192);
        const bool windows = windowsMover != nullptr;
        const std::string room = windows ? "rm_start_windows" : "rm_testing";
        if (rooms.empty() || rooms.back() != room) {
            rooms.push_back(room);
            inRoom = 0;
        }
        CInstance* mover = windows ? windowsMover : PlacedAt(Obj::obj_pole, 5120, 3072);
        CInstance* mount = PlacedAt(Obj::obj_laser_mount_top, 2528, 1024);
        if (mover == nullptr) return false;
        Seen now{Get(mover, bv::x), Get(mover, bv::y), Real(mover, iv::vel),
                 mount != nullptr ? Real(mount, iv::count_off) : 0};
        gameSpeed = Access_GlobalReal(gv::game_speed);
        if (inRoom++ == 0) first.push_back(now);
        if (inRoom < 40) return true;
        if (rooms.size() == 1 && mount != nullptr) {
            left = now;
            Access_SetReal(mount, iv::count_off, 77);  // no creation code gives 77
        }
        if (rooms.size() == 4) return false;
        Room_RequestGoto(Room_Find(windows ? "rm_testing" : "rm_start_windows"));
        return true;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    ASSERT_EQ(rooms, (std::vector<std::string>{"rm_start_windows", "rm_testing", "rm_start_windows", "rm_testing"}));
    // The start room: on its return the mover goes on from where it was.
    EXPECT_GT(std::fabs(left.x - first[0].x), 10) << "the mover travelled before the room was left";
    EXPECT_NEAR(first[2].x, left.x, 2 * std::fabs(left.speed));
    EXPECT_EQ(left.count, 200);
    EXPECT_EQ(first[2].count, 77) << "the mount as it was left";
    // The testing room: both entries begin alike.
    EXPECT_EQ(first[3].y, first[1].y);
    EXPECT_EQ(first[3].speed, first[1].speed);
    // The creation code's speed, scaled by the game speed the game start sets.
    EXPECT_NEAR(first[1].speed, 3 * gameSpeed, 1e-6) << "the creation code's speed";
}

// An error inside a creation code names the routine it happened in.
TEST_F(PlacedList, AnErrorInsideACreationCodeNamesItsRoutine)
{
    ErrorCapture errors;
    CInstance* self = new CInstance(100001, Obj::obj_pole);
    fsl_RoomCC_rm_1_2_746_Create(self, self);
    delete self;
    const std::string report = errors.Take();
    EXPECT_NE(report.find("physics"), std::string::npos) << report;
    EXPECT_NE(report.find("fsl_RoomCC_rm_1_2_746_Create"), std::string::npos) << report;
    EXPECT_EQ(CallStackHead, nullptr);
}

// An instance that an earlier instance destroyed before its turn runs neither
// its Create event nor its creation code: here rm_1_5's first pole destroys
// the second from its own creation code.
TEST_F(CreationCode, AnInstanceDestroyedBeforeItsTurnRunsNoCreateNorCreationCode)
{
    SwappedCode first("fsl_RoomCC_rm_1_5_752_Create", [](CInstance* self, CInstance* other) {
        s_firstPoleCode->Original()(self, other);
        Instance_DestroyInstances(self, other, kSecondPole, true);
    });
    SwappedCode second("fsl_RoomCC_rm_1_5_753_Create", [](CInstance* self, CInstance* other) {
        s_ranOnSecond.push_back("creation code");
        s_secondPoleCode->Original()(self, other);
    });
    SwappedCode create("fsl_Object_obj_pole_Create_0", [](CInstance* self, CInstance* other) {
        if (self->id == kSecondPole) s_ranOnSecond.push_back("Create");
        s_poleCreate->Original()(self, other);
    });
    s_firstPoleCode = &first;
    s_secondPoleCode = &second;
    s_poleCreate = &create;
    s_ranOnSecond.clear();
    FirstFrame("rm_1_5", [] {
        CInstance* pole = PlacedAt(Obj::obj_pole, 4896, 3968);
        ASSERT_NE(pole, nullptr);
        EXPECT_EQ(pole->id, kFirstPole);
        EXPECT_EQ(Real(pole, iv::vel), 2 * kGameSpeed) << "the first pole ran its creation code";
        EXPECT_EQ(PlacedAt(Obj::obj_pole, 4896, 3008), nullptr);
    });
    EXPECT_TRUE(s_ranOnSecond.empty()) << s_ranOnSecond.front();
    s_firstPoleCode = s_secondPoleCode = s_poleCreate = nullptr;
}
