/*
 * Reads a skeleton's JSON document into bones, slots, skins and animations, and finds them again
 * by name. SkSkeletonData_Read parses the text and hands the tree to ReadDocument, which goes
 * through bones, slots, skins, events and animations in that order, because later parts refer to
 * earlier ones by name and are stored with their indices. A Reader carries the atlas, the output
 * and the error text through the steps; the first failure writes its message and returns false up
 * the whole chain, and the half-filled output is then emptied. Attachments take their texture and
 * coordinates from the atlas while they are read.
 */
#include "draw/skeleton/Skeleton_Data.h"

#include <json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "draw/skeleton/Skeleton_Atlas.h"

namespace {

// A skeleton document nests a few levels deep (animation, timeline kind,
// bone, keys, key); anything much deeper is damaged or hostile.
constexpr int kMaxDepth = 16;
// Bones, slots, attachments, keys and points of one document.
constexpr size_t kMaxCount = 1 << 20;
constexpr float kDegRad = 3.14159265358979f / 180.0f;

// What the reading steps share. It holds references, so the atlas, the output and the error string
// must outlive it; the event table is its own and goes away after the read, since animation keys
// take copies of the values.
struct Reader {
    const SkAtlas& atlas;
    SkSkeletonData& data;
    std::string& error;
    // The document's events by name, with the values their keys default to.
    std::map<std::string, SkEventKey> events;

    // Returns false so that a step can report and leave in one statement. The format may hold one
    // %s at most, for the name; a message longer than the buffer is cut, not overrun.
    bool Fail(const char* format, const char* name = "")
    {
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), format, name);
        error = buffer;
        return false;
    }
};

// Gives null for a missing key, for a JSON null and for an o that is null or no object, so lookups
// can be chained unchecked. The result is borrowed from the tree and must not be released.
json_object* Field(json_object* o, const char* key)
{
    json_object* v = nullptr;
    return o != nullptr && json_object_is_type(o, json_type_object) && json_object_object_get_ex(o, key, &v) ? v
                                                                                                            : nullptr;
}

// A value of another type, such as a number written as a string, counts as absent and gives the
// fallback, as does one that is not finite.
float Number(json_object* o, const char* key, float fallback)
{
    json_object* v = Field(o, key);
    if (v == nullptr || !(json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int)))
        return fallback;
    const double d = json_object_get_double(v);
    return std::isfinite(d) ? float(d) : fallback;
}

std::string Text(json_object* o, const char* key, const std::string& fallback = "")
{
    json_object* v = Field(o, key);
    return v != nullptr && json_object_is_type(v, json_type_string) ? json_object_get_string(v) : fallback;
}

// A list of numbers; false when it is not one or is too long.
bool Numbers(json_object* array, std::vector<float>& out)
{
    if (array == nullptr || !json_object_is_type(array, json_type_array)) return false;
    const size_t n = json_object_array_length(array);
    // Checked before the resize, so an oversized list costs no memory here. On a later failure the
    // output is left partly filled, and callers drop it.
    if (n > kMaxCount) return false;
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        json_object* v = json_object_array_get_idx(array, i);
        if (!(json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int))) return false;
        const double d = json_object_get_double(v);
        if (!std::isfinite(d)) return false;
        out[i] = float(d);
    }
    return true;
}

// "RRGGBBAA" into red, green, blue, alpha 0..1.
void Colour(const std::string& hex, float out[4])
{
    // A text of any other length leaves the output as it was, so callers set their default colour
    // first. "ff8000ff" gives 1, 0.502, 0, 1, and a pair that is not hexadecimal gives 0.
    if (hex.size() != 8) return;
    for (int i = 0; i < 4; ++i) {
        char part[3] = {hex[size_t(2 * i)], hex[size_t(2 * i + 1)], 0};
        out[i] = float(std::strtol(part, nullptr, 16)) / 255.0f;
    }
}

// Works out the four corners of a region attachment in its bone's space, and the matching texture
// coordinates. The region must be set already, and a change of size, scale, rotation or position
// needs a new call, since the corners are stored results.
void RegionOffsets(SkAttachment& a)
{
    const SkAtlasRegion& r = *a.region;
    const float ow = float(r.originalWidth > 0 ? r.originalWidth : 1), oh = float(r.originalHeight > 0 ? r.originalHeight : 1);
    // Width and height describe the untrimmed image, so this is the scale per original pixel. With
    // an original width of 100, a width of 200 and scaleX 1, sx is 2; a trimmed part 80 wide at
    // offset 10 then runs from -100 + 20 = -80 to 80.
    const float sx = a.width / ow * a.scaleX, sy = a.height / oh * a.scaleY;
    const float lx = -a.width / 2 * a.scaleX + float(r.offsetX) * sx;
    const float ly = -a.height / 2 * a.scaleY + float(r.offsetY) * sy;
    const float lx2 = lx + float(r.width) * sx, ly2 = ly + float(r.height) * sy;
    const float c = std::cos(a.rotation * kDegRad), s = std::sin(a.rotation * kDegRad);
    const float corners[4][2] = {{lx, ly}, {lx, ly2}, {lx2, ly2}, {lx2, ly}};
    // Turned about the attachment's own origin first, then moved; the other order would swing the
    // position around the bone as well.
    for (int i = 0; i < 4; ++i) {
        a.offset[2 * i] = corners[i][0] * c - corners[i][1] * s + a.x;
        a.offset[2 * i + 1] = corners[i][1] * c + corners[i][0] * s + a.y;
    }
    // Corners bottom left, top left, top right, bottom right; pages run top-down.
    const float uv[8] = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
    std::memcpy(a.uvs, uv, sizeof(uv));
}

// The points of a mesh or bounding box: 2 numbers a point when unweighted;
// otherwise, per point, a bone count and that many (bone, x, y, weight).
bool ReadVertices(Reader& rd, json_object* array, size_t points, SkAttachment& a)
{
    std::vector<float> v;
    if (!Numbers(array, v)) return rd.Fail("%s: vertices missing", a.name.c_str());
    // The size alone tells the two forms apart: a weighted point takes at least 5 numbers, a count
    // and one group of 4, so a weighted list cannot have 2 a point.
    if (v.size() == points * 2) {
        a.vertices = std::move(v);
        return true;
    }
    a.vertices.clear();
    a.bones.clear();
    size_t at = 0;
    for (size_t p = 0; p < points; ++p) {
        if (at >= v.size()) return rd.Fail("%s: vertices do not match their count", a.name.c_str());
        const float count = v[at++];
        // Makes sure the whole group is there before the loop reads it. The list is short enough
        // for a float to hold the remaining size exactly.
        if (count < 1 || count != std::floor(count) || float(v.size() - at) < count * 4)
            return rd.Fail("%s: vertices do not match their count (a weighted point's bone count)", a.name.c_str());
        // The two lists are walked in step: bones holds a count and then its indices, vertices
        // holds x, y, weight for each of them. The input 2, 0,5,6,0.75, 3,1,2,0.25 gives bones
        // 2,0,3 and vertices 5,6,0.75,1,2,0.25.
        a.bones.push_back(int32_t(count));
        for (int32_t k = 0; k < int32_t(count); ++k, at += 4) {
            const float bone = v[at];
            if (bone < 0 || bone >= float(rd.data.bones.size()) || bone != std::floor(bone))
                return rd.Fail("%s: weighted vertex bone outside the bones", a.name.c_str());
            a.bones.push_back(int32_t(bone));
            a.vertices.insert(a.vertices.end(), {v[at + 1], v[at + 2], v[at + 3]});
        }
    }
    // Numbers left over mean that the point count and the list disagree, even though each point
    // read was well formed.
    if (at != v.size()) return rd.Fail("%s: vertices do not match their count", a.name.c_str());
    return true;
}

// Fills one attachment by its type. The defaults chain: a missing type is a region, a missing name
// is the skin's key, and a missing path is the name, so an entry with neither looks up its key in
// the atlas.
bool ReadAttachment(Reader& rd, const std::string& key, json_object* o, SkAttachment& a)
{
    const std::string type = Text(o, "type", "region");
    a.name = Text(o, "name", key);
    if (type == "region") {
        a.type = kSkRegion;
        const std::string path = Text(o, "path", a.name);
        a.region = SkAtlas_FindRegion(rd.atlas, path);
        if (a.region == nullptr) return rd.Fail("region not found in atlas: %s", path.c_str());
        a.texture = rd.atlas.pages[size_t(a.region->page)].texture;
        a.x = Number(o, "x", 0);
        a.y = Number(o, "y", 0);
        a.rotation = Number(o, "rotation", 0);
        a.scaleX = Number(o, "scaleX", 1);
        a.scaleY = Number(o, "scaleY", 1);
        // The size falls back to the region's own, so the region has to be found before these
        // lines.
        a.width = Number(o, "width", float(a.region->width));
        a.height = Number(o, "height", float(a.region->height));
        // Comes last because the corners are worked out from all the fields above.
        RegionOffsets(a);
        return true;
    }
    if (type == "boundingbox") {
        a.type = kSkBoundingBox;
        // The fallback of -1 makes a missing count fail the check below instead of passing as an
        // empty box.
        const float count = Number(o, "vertexCount", -1);
        if (count < 0 || count > float(kMaxCount) || count != std::floor(count))
            return rd.Fail("bounding box %s: vertices do not match their count", a.name.c_str());
        return ReadVertices(rd, Field(o, "vertices"), size_t(count), a);
    }
    if (type == "mesh") {
        a.type = kSkMesh;
        const std::string path = Text(o, "path", a.name);
        a.region = SkAtlas_FindRegion(rd.atlas, path);
        if (a.region == nullptr) return rd.Fail("region not found in atlas: %s", path.c_str());
        a.texture = rd.atlas.pages[size_t(a.region->page)].texture;
        std::vector<float> uvs, triangles;
        if (!Numbers(Field(o, "uvs"), uvs) || !Numbers(Field(o, "triangles"), triangles))
            return rd.Fail("mesh %s: uvs, vertices or triangles missing", a.name.c_str());
        if (uvs.size() % 2 != 0) return rd.Fail("mesh %s: vertices do not match the uvs", a.name.c_str());
        // A mesh states no point count of its own; the uv pairs give it, and the vertices and
        // triangle indices are checked against it.
        const size_t points = uvs.size() / 2;
        if (!ReadVertices(rd, Field(o, "vertices"), points, a)) return false;
        if (triangles.size() % 3 != 0) return rd.Fail("mesh %s: triangles are not whole", a.name.c_str());
        for (float t : triangles) {
            // Indices are stored in 16 bits, so more than 65536 points could not all be addressed.
            // The other tests keep the conversion exact and inside the vertices.
            if (t < 0 || t >= float(points) || t != std::floor(t) || points > 65536)
                return rd.Fail("mesh %s: triangle index outside the vertices", a.name.c_str());
            a.triangles.push_back(uint16_t(t));
        }
        // The mesh's uvs are within its region.
        const SkAtlasRegion& r = *a.region;
        a.meshUVs.resize(uvs.size());
        for (size_t i = 0; i < points; ++i) {
            // Moves a coordinate from the region's 0..1 to the page's: with u 0.25 and u2 0.75,
            // 0.5 stays 0.5 and 1 becomes 0.75.
            a.meshUVs[2 * i] = r.u + uvs[2 * i] * (r.u2 - r.u);
            a.meshUVs[2 * i + 1] = r.v + uvs[2 * i + 1] * (r.v2 - r.v);
        }
        return true;
    }
    return rd.Fail("attachment of unknown type: %s", type.c_str());
}

// { slot name: { attachment key: attachment } }
bool ReadSkinAttachments(Reader& rd, json_object* slots, SkSkin& skin)
{
    // A skin without attachments is valid and stays empty.
    if (slots == nullptr) return true;
    if (!json_object_is_type(slots, json_type_object)) return rd.Fail("skin %s is not an object", skin.name.c_str());
    json_object_object_foreach(slots, slotName, attachments)
    {
        const int32_t slot = SkSkeletonData_FindSlot(rd.data, slotName);
        if (slot < 0) return rd.Fail("skin slot not found: %s", slotName);
        if (!json_object_is_type(attachments, json_type_object)) return rd.Fail("skin slot %s is not an object", slotName);
        json_object_object_foreach(attachments, key, value)
        {
            if (!json_object_is_type(value, json_type_object)) return rd.Fail("attachment %s is not an object", key);
            if (skin.attachments.size() >= kMaxCount) return rd.Fail("too many attachments");
            auto a = std::make_shared<SkAttachment>();
            if (!ReadAttachment(rd, key, value, *a)) return false;
            // Stored under the slot and the skin's key, not under the attachment's own name, which
            // may differ; SkSkin_Find has to be asked for the key.
            skin.attachments[{slot, key}] = std::move(a);
        }
    }
    return true;
}

// Takes both layouts: a list of objects with a name and attachments, or one object whose keys are
// the skin names. Both end in the same list, in document order.
bool ReadSkins(Reader& rd, json_object* skins)
{
    if (skins == nullptr) return true;
    if (json_object_is_type(skins, json_type_array)) {
        const size_t n = json_object_array_length(skins);
        for (size_t i = 0; i < n; ++i) {
            json_object* s = json_object_array_get_idx(skins, i);
            SkSkin skin;
            skin.name = Text(s, "name");
            if (skin.name.empty()) return rd.Fail("a skin without name");
            if (!ReadSkinAttachments(rd, Field(s, "attachments"), skin)) return false;
            rd.data.skins.push_back(std::move(skin));
        }
    } else if (json_object_is_type(skins, json_type_object)) {
        json_object_object_foreach(skins, name, slots)
        {
            SkSkin skin;
            skin.name = name;
            if (!ReadSkinAttachments(rd, slots, skin)) return false;
            rd.data.skins.push_back(std::move(skin));
        }
    } else {
        return rd.Fail("skins are neither a list nor an object");
    }
    // Found after the loop since both layouts need it. Without a skin of this name defaultSkin
    // keeps its starting value.
    for (size_t i = 0; i < rd.data.skins.size(); ++i)
        if (rd.data.skins[i].name == "default") rd.data.defaultSkin = int32_t(i);
    return true;
}

// A key's curve to the next key: "stepped", a list of four control numbers,
// or the first of them under "curve" and the others under "c2" to "c4".
bool ReadCurve(Reader& rd, json_object* k, SkKey& key)
{
    json_object* curve = Field(k, "curve");
    // A key without a curve keeps the starting values of stepped and curved.
    if (curve == nullptr) return true;
    if (json_object_is_type(curve, json_type_string)) {
        // Another word is accepted and leaves the key neither stepped nor curved.
        key.stepped = std::strcmp(json_object_get_string(curve), "stepped") == 0;
        return true;
    }
    std::vector<float> c;
    if (json_object_is_type(curve, json_type_array)) {
        if (!Numbers(curve, c) || c.size() != 4) return rd.Fail("a key's curve is not 4 numbers");
    } else {
        // NaN marks a first number that is missing or of the wrong type, as Number does not return
        // it for a value it has read. The other three have defaults: "curve" 0.25 with "c3" 0.75
        // gives 0.25, 0, 0.75, 1.
        const float nan = std::nanf("");
        c = {Number(k, "curve", nan), Number(k, "c2", 0), Number(k, "c3", 1), Number(k, "c4", 1)};
        if (std::isnan(c[0])) return rd.Fail("a key's curve is not 4 numbers");
    }
    // The time share runs 0..1 along the curve.
    if (c[0] < 0 || c[0] > 1 || c[2] < 0 || c[2] > 1) return rd.Fail("a key's curve leaves its time span");
    // Just the first and third numbers are held to 0..1; the second and fourth belong to the value
    // and may overshoot.
    key.curved = true;
    std::copy(c.begin(), c.begin() + 4, key.curve);
    return true;
}

// Appends a timeline's keys in time order, reading the fields that its kind uses. Success
// guarantees at least one key and times that do not fall, which ReadAnimation relies on for the
// duration.
bool ReadKeys(Reader& rd, json_object* keys, int32_t kind, SkTimeline& timeline)
{
    if (keys == nullptr || !json_object_is_type(keys, json_type_array)) return rd.Fail("timeline keys are not a list");
    const size_t n = json_object_array_length(keys);
    if (n > kMaxCount) return rd.Fail("too many keys");
    float last = -1;
    for (size_t i = 0; i < n; ++i) {
        json_object* k = json_object_array_get_idx(keys, i);
        if (!json_object_is_type(k, json_type_object)) return rd.Fail("a timeline key is not an object");
        SkKey key;
        key.time = Number(k, "time", 0);
        // Equal times pass: 0, 0.5, 0.5 is accepted, while 0.5, 0.2 is refused.
        if (key.time < last || key.time < 0) return rd.Fail("timeline keys out of order");
        last = key.time;
        if (!ReadCurve(rd, k, key)) return false;
        switch (kind) {
        case kSkRotate:
            // Either field name is taken; "angle" wins when both are there.
            key.value[0] = Number(k, "angle", Number(k, "value", 0));
            break;
        case kSkTranslate:
            key.value[0] = Number(k, "x", 0);
            key.value[1] = Number(k, "y", 0);
            break;
        case kSkScale:
            // A missing scale is 1, not 0, so a key that names one axis does not flatten the
            // other.
            key.value[0] = Number(k, "x", 1);
            key.value[1] = Number(k, "y", 1);
            break;
        case kSkAttachmentKeys:
            // A missing or null name gives an empty one, and the key is kept.
            key.name = Text(k, "name");
            break;
        case kSkColour:
            // White has to be set first, because Colour leaves its output alone when the text has
            // the wrong length.
            key.value[0] = key.value[1] = key.value[2] = key.value[3] = 1;
            Colour(Text(k, "color", "ffffffff"), key.value);
            break;
        }
        timeline.keys.push_back(std::move(key));
    }
    // An empty list would leave ReadAnimation without a last key to take the time from.
    if (timeline.keys.empty()) return rd.Fail("a timeline without keys");
    return true;
}

int32_t BoneTimelineKind(const char* name)
{
    if (std::strcmp(name, "rotate") == 0) return kSkRotate;
    if (std::strcmp(name, "translate") == 0) return kSkTranslate;
    if (std::strcmp(name, "scale") == 0) return kSkScale;
    return -1;  // shear and the like are not posed
}

int32_t SlotTimelineKind(const char* name)
{
    if (std::strcmp(name, "attachment") == 0) return kSkAttachmentKeys;
    if (std::strcmp(name, "color") == 0) return kSkColour;
    return -1;
}

// { target name: { timeline kind: keys } } for the bones or the slots.
bool ReadTargetTimelines(Reader& rd, json_object* targets, const char* what,
                         int32_t (*find)(const SkSkeletonData&, const std::string&), int32_t (*kindOf)(const char*),
                         SkAnimation& anim)
{
    if (targets == nullptr) return true;
    if (!json_object_is_type(targets, json_type_object)) return rd.Fail("animation %s: timelines are not an object", anim.name.c_str());
    json_object_object_foreach(targets, targetName, timelines)
    {
        // An unknown target fails the document, while an unknown timeline kind below is passed
        // over.
        const int32_t target = find(rd.data, targetName);
        if (target < 0) {
            // The first part is joined here and the %s is left for Fail, which fills in the
            // target's name.
            const std::string message = std::string("animation ") + what + " not found: %s";
            return rd.Fail(message.c_str(), targetName);
        }
        if (!json_object_is_type(timelines, json_type_object)) return rd.Fail("timelines of %s", targetName);
        json_object_object_foreach(timelines, kindName, keys)
        {
            SkTimeline t;
            t.target = target;
            t.kind = kindOf(kindName);
            // Skipped before the keys are read, so the keys of a kind that is not posed are not
            // checked either.
            if (t.kind < 0) continue;
            if (!ReadKeys(rd, keys, t.kind, t)) return false;
            anim.timelines.push_back(std::move(t));
        }
    }
    return true;
}

// An event's values, each defaulting to the given one.
SkEventKey ReadEventValues(json_object* o, const SkEventKey& defaults)
{
    SkEventKey key = defaults;
    // The value passes through a float, and the clamp keeps it inside int32_t for the conversion.
    key.intValue = int32_t(std::clamp(Number(o, "int", float(defaults.intValue)), -2147483520.0f, 2147483520.0f));
    key.floatValue = Number(o, "float", defaults.floatValue);
    key.stringValue = Text(o, "string", defaults.stringValue);
    return key;
}

bool ReadEvents(Reader& rd, json_object* events)
{
    if (events == nullptr) return true;
    if (!json_object_is_type(events, json_type_object)) return rd.Fail("events are not an object");
    json_object_object_foreach(events, name, value)
    {
        SkEventKey defaults;
        defaults.name = name;
        // A definition that is null or no object still counts: the event exists, with the starting
        // values.
        rd.events[name] = ReadEventValues(value, defaults);
    }
    return true;
}

bool ReadAnimation(Reader& rd, const char* name, json_object* o, SkAnimation& anim)
{
    anim.name = name;
    if (!ReadTargetTimelines(rd, Field(o, "bones"), "bone", SkSkeletonData_FindBone, BoneTimelineKind, anim) ||
        !ReadTargetTimelines(rd, Field(o, "slots"), "slot", SkSkeletonData_FindSlot, SlotTimelineKind, anim))
        return false;
    if (json_object* events = Field(o, "events")) {
        if (!json_object_is_type(events, json_type_array)) return rd.Fail("animation %s: events are not a list", name);
        const size_t n = json_object_array_length(events);
        // Events beyond the limit are dropped, unlike keys, where too many fail the document.
        for (size_t i = 0; i < n && i < kMaxCount; ++i) {
            json_object* e = json_object_array_get_idx(events, i);
            const std::string eventName = Text(e, "name");
            auto defined = rd.events.find(eventName);
            if (defined == rd.events.end()) return rd.Fail("animation event not found: %s", eventName.c_str());
            // Starts from the event's definition, so a key states just what differs: with "int" 5
            // defined and a key that gives "float" alone, the int stays 5.
            SkEventKey key = ReadEventValues(e, defined->second);
            key.time = Number(e, "time", 0);
            if (key.time < 0) return rd.Fail("animation %s: an event before the start", name);
            anim.events.push_back(std::move(key));
        }
    }
    // Keys are in time order, so the last one is a timeline's latest. Events are not checked for
    // order and are compared one by one: timelines ending at 1.0 and 1.5 with an event at 2.0 last
    // 2.0.
    for (const SkTimeline& t : anim.timelines) anim.duration = std::max(anim.duration, t.keys.back().time);
    for (const SkEventKey& e : anim.events) anim.duration = std::max(anim.duration, e.time);
    return true;
}

bool ReadDocument(Reader& rd, json_object* root)
{
    if (!json_object_is_type(root, json_type_object)) return rd.Fail("the document is not an object");
    json_object* bones = Field(root, "bones");
    if (bones == nullptr || !json_object_is_type(bones, json_type_array)) return rd.Fail("no bones");
    const size_t boneCount = json_object_array_length(bones);
    // At least one bone is required.
    if (boneCount == 0 || boneCount > kMaxCount) return rd.Fail("no bones");
    for (size_t i = 0; i < boneCount; ++i) {
        json_object* b = json_object_array_get_idx(bones, i);
        SkBoneData bone;
        bone.name = Text(b, "name");
        // Also catches a list entry that is null or no object, since Text then gives an empty
        // name.
        if (bone.name.empty()) return rd.Fail("a bone without name");
        const std::string parent = Text(b, "parent");
        if (!parent.empty()) {
            // Parents come before their children.
            bone.parent = SkSkeletonData_FindBone(rd.data, parent);
            // The search sees just the bones read so far, so a bone that names itself or a later
            // one fails here. A parent's index is therefore below its child's, and the tree cannot
            // have a cycle.
            if (bone.parent < 0) return rd.Fail("parent bone not found: %s", parent.c_str());
        }
        bone.length = Number(b, "length", 0);
        bone.x = Number(b, "x", 0);
        bone.y = Number(b, "y", 0);
        bone.rotation = Number(b, "rotation", 0);
        bone.scaleX = Number(b, "scaleX", 1);
        bone.scaleY = Number(b, "scaleY", 1);
        rd.data.bones.push_back(std::move(bone));
    }
    if (json_object* slots = Field(root, "slots")) {
        if (!json_object_is_type(slots, json_type_array)) return rd.Fail("slots are not a list");
        const size_t n = json_object_array_length(slots);
        if (n > kMaxCount) return rd.Fail("too many slots");
        for (size_t i = 0; i < n; ++i) {
            json_object* s = json_object_array_get_idx(slots, i);
            SkSlotData slot;
            slot.name = Text(s, "name");
            if (slot.name.empty()) return rd.Fail("a slot without name");
            const std::string bone = Text(s, "bone");
            slot.bone = SkSkeletonData_FindBone(rd.data, bone);
            if (slot.bone < 0) return rd.Fail("slot bone not found: %s", bone.c_str());
            // Kept as a name and not looked up, since the skins are read later.
            slot.attachment = Text(s, "attachment");
            Colour(Text(s, "color", "ffffffff"), slot.colour);
            rd.data.slots.push_back(std::move(slot));
        }
    }
    // Skins need the slots, and weighted vertices need the bones. The events must be in the table
    // before an animation refers to them.
    if (!ReadSkins(rd, Field(root, "skins")) || !ReadEvents(rd, Field(root, "events"))) return false;
    if (json_object* animations = Field(root, "animations")) {
        if (!json_object_is_type(animations, json_type_object)) return rd.Fail("animations are not an object");
        json_object_object_foreach(animations, name, value)
        {
            SkAnimation anim;
            if (!ReadAnimation(rd, name, value, anim)) return false;
            rd.data.animations.push_back(std::move(anim));
        }
    }
    return true;
}

}  // namespace

// The output should come in empty, because the readers append to it and search it by name. A
// failure in parsing or reading hands it back empty; the two early returns leave it untouched.
bool SkSkeletonData_Read(const char* json, size_t length, const SkAtlas& atlas, SkSkeletonData& out,
                         std::string& error)
{
    // The parser takes its length as an int.
    if (length > size_t(INT32_MAX)) {
        error = "the document is too large";
        return false;
    }
    json_tokener* tokener = json_tokener_new_ex(kMaxDepth);
    if (tokener == nullptr) {
        error = "out of memory";
        return false;
    }
    json_object* root = json_tokener_parse_ex(tokener, json, int(length));
    const json_tokener_error parsed = json_tokener_get_error(tokener);
    // The error and the end position live in the tokener, so both are taken before it is freed;
    // the tree does not depend on it.
    const size_t used = json_tokener_get_parse_end(tokener);
    json_tokener_free(tokener);
    bool ok = false;
    // A document that breaks off leaves the parser waiting for more, which is not success, so it
    // is refused here too. A bare null also ends here, having no tree.
    if (root == nullptr || parsed != json_tokener_success) {
        error = std::string("bad JSON: ") + json_tokener_error_desc(parsed);
    } else if (used < length && std::strspn(json + used, " \t\r\n") != length - used) {
        // White space after the document is accepted; anything else is not, even a second valid
        // document.
        error = "text after the document";
    } else {
        Reader rd{atlas, out, error, {}};
        ok = ReadDocument(rd, root);
    }
    // Frees the whole tree on success and failure alike, and accepts null. The names and texts
    // were copied into strings, so the data keeps nothing of it.
    json_object_put(root);
    if (!ok) out = SkSkeletonData{};
    return ok;
}

// Searches in order, so the first of two equal names wins; -1 means not found. ReadDocument also
// calls it while the list is still growing.
int32_t SkSkeletonData_FindBone(const SkSkeletonData& data, const std::string& name)
{
    for (size_t i = 0; i < data.bones.size(); ++i)
        if (data.bones[i].name == name) return int32_t(i);
    return -1;
}

int32_t SkSkeletonData_FindSlot(const SkSkeletonData& data, const std::string& name)
{
    for (size_t i = 0; i < data.slots.size(); ++i)
        if (data.slots[i].name == name) return int32_t(i);
    return -1;
}

// The pointer leads into the data's own list, so it holds until the skins are changed or the data
// goes away.
const SkSkin* SkSkeletonData_FindSkin(const SkSkeletonData& data, const std::string& name)
{
    for (const SkSkin& skin : data.skins)
        if (skin.name == name) return &skin;
    return nullptr;
}

const SkAnimation* SkSkeletonData_FindAnimation(const SkSkeletonData& data, const std::string& name)
{
    for (const SkAnimation& anim : data.animations)
        if (anim.name == name) return &anim;
    return nullptr;
}

// A null skin finds nothing, so the result of SkSkeletonData_FindSkin can be passed on unchecked.
// The skin keeps ownership of the attachment.
const SkAttachment* SkSkin_Find(const SkSkin* skin, int32_t slot, const std::string& name)
{
    if (skin == nullptr) return nullptr;
    auto it = skin->attachments.find({slot, name});
    return it != skin->attachments.end() ? it->second.get() : nullptr;
}

// Lets code outside this reader refresh the corners and texture coordinates after it has set an
// attachment's region, size or placement; the region must not be null.
void SkRegionAttachment_UpdateOffsets(SkAttachment& attachment)
{
    RegionOffsets(attachment);
}
