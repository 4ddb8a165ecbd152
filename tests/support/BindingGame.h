// The chunks of a small game that binds code at every place a game can: its
// one object's create event, its one room's creation code, the room's one
// instance's creation and pre-create code, global initialisation, a time
// line's one moment (at step 0) and a script. -1 binds no code; no time line
// or script chunk without a moment or a script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/FormWriter.h"

struct GameBindings {
    int32_t create = -1;
    int32_t room = -1;
    int32_t instance = -1;
    int32_t preCreate = -1;
    std::vector<uint32_t> glob;
    std::optional<int32_t> moment;
    std::optional<int32_t> script;
};

// Adds SCPT, GLOB, TMLN, OBJT and ROOM (those that bind something) after the
// header; the assets are named obj_<stem>, rm_<stem>, tl_<stem>, scr_<stem>.
inline void Form_AddBindings(FormWriter& form, const GameBindings& b, const std::string& stem)
{
    if (b.script) form.AddSCPT({{"scr_" + stem, uint32_t(*b.script)}});
    if (!b.glob.empty()) form.AddGLOB(b.glob);
    if (b.moment) form.AddTMLN({{"tl_" + stem, false, {{0, {*b.moment}}}}});
    FormObject object;
    object.name = "obj_" + stem;
    object.events[0] = {{0, {b.create}}};
    form.AddOBJT({object});
    FormRoom room;
    room.name = "rm_" + stem;
    room.creationCode = b.room;
    room.instances = {FormRoomInstance{}};
    room.instances[0].creationCode = b.instance;
    room.instances[0].preCreateCode = b.preCreate;
    form.AddROOM({room});
}
