/*
 * Turns animation time into posed bones, slot attachments and colours, and these into world-space
 * points for drawing and collision tests. SkAnimationState_Update moves the tracks' clocks and
 * SkAnimationState_Apply then writes their timelines into the skeleton's local values.
 * SkSkeleton_UpdateWorldTransform must follow before world vertices or bounds are taken, as
 * neither computes transforms itself. Timelines blend from the values the skeleton already has, so
 * what one leaves untouched keeps its earlier pose. Attachment and animation pointers refer into
 * the shared skeleton data, which must outlive their use.
 */
#include "draw/skeleton/Skeleton_Pose.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegRad = 3.14159265358979f / 180.0f;
// Tracks game code may ask for.
constexpr int32_t kMaxTracks = 1024;

// An angle difference brought into -180..180.
float Wrap(float degrees)
{
    // fmod leaves a value between -360 and 360, so one correction is enough: 270 becomes -90 and
    // -190 becomes 170.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f) degrees -= 360.0f;
    if (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

// The value share of a bezier from (0, 0) to (1, 1) at a time share: the
// curve's parameter is found by halving (its time share only grows with it
// while the control points' times lie in 0..1), then its value taken there.
float CurveValue(const float c[4], float share)
{
    // One coordinate of the curve. The start point is 0 and adds no term; the end point is 1 and
    // adds t cubed.
    auto at = [](float p1, float p2, float t) {
        const float u = 1.0f - t;
        return 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t;
    };
    float lo = 0.0f, hi = 1.0f;
    // Thirty halvings narrow the parameter to about one part in a billion. Elements 0 and 2 of the
    // curve are the times searched, 1 and 3 the values returned.
    for (int i = 0; i < 30; ++i) {
        const float mid = (lo + hi) / 2.0f;
        (at(c[0], c[2], mid) < share ? lo : hi) = mid;
    }
    return at(c[1], c[3], (lo + hi) / 2.0f);
}

// The key at or before the time and the share of the way to the next one;
// false before the first key.
bool Locate(const std::vector<SkKey>& keys, float time, size_t& index, float& percent)
{
    if (keys.empty() || time < keys.front().time) return false;
    index = keys.size() - 1;
    percent = 0.0f;
    // At or past the last key its value is held, with no share towards a next one.
    if (time >= keys.back().time) return true;
    // Finds the first key later than the time, so the keys must be sorted by time. The returns
    // above ensure there is one and that it is not the first. With keys at 0, 0.5 and 1, time 0.75
    // gives index 1 and a share of 0.5. Of several keys at one time, the last is taken.
    size_t hi = size_t(std::upper_bound(keys.begin(), keys.end(), time,
                                        [](float t, const SkKey& k) { return t < k.time; }) -
                       keys.begin());
    index = hi - 1;
    const SkKey& a = keys[index];
    const SkKey& b = keys[hi];
    percent = a.stepped || b.time <= a.time ? 0.0f : (time - a.time) / (b.time - a.time);
    if (a.curved) percent = CurveValue(a.curve, percent);
    return true;
}

float Lerp(const SkKey& a, const std::vector<SkKey>& keys, size_t index, float percent, int i)
{
    // The last key has no next one to read, so its own value is returned.
    if (percent <= 0.0f || index + 1 >= keys.size()) return a.value[i];
    return a.value[i] + (keys[index + 1].value[i] - a.value[i]) * percent;
}

// Moves the target from its present value towards the timeline's by alpha: a colour of 1 with a
// keyed 0 and an alpha of 0.25 becomes 0.75. At alpha 1 the present value drops out. Before the
// first key the target is left as it is.
void ApplyTimeline(const SkTimeline& t, SkSkeleton& s, float time, float alpha)
{
    size_t k;
    float p;
    if (!Locate(t.keys, time, k, p)) return;
    const SkKey& key = t.keys[k];
    if (t.kind == kSkAttachmentKeys) {
        SkSlot& slot = s.slots[size_t(t.target)];
        // Switches at once whatever alpha is. The key holds a name, not an attachment, so the same
        // animation shows the current skin's own picture; a name found in no searched skin empties
        // the slot.
        slot.attachment = key.name.empty() ? nullptr : SkSkeleton_GetAttachment(s, t.target, key.name);
        return;
    }
    if (t.kind == kSkColour) {
        SkSlot& slot = s.slots[size_t(t.target)];
        for (int i = 0; i < 4; ++i) slot.colour[i] += (Lerp(key, t.keys, k, p, i) - slot.colour[i]) * alpha;
        return;
    }
    SkBone& bone = s.bones[size_t(t.target)];
    const SkBoneData& setup = s.data->bones[size_t(t.target)];
    switch (t.kind) {
    case kSkRotate: {
        float r = key.value[0];
        // Turns the short way between keys: from 350 to 10 the difference -340 wraps to 20, so
        // halfway is 360, not 180.
        if (p > 0.0f && k + 1 < t.keys.size()) r += Wrap(t.keys[k + 1].value[0] - r) * p;
        // Rotation keys are offsets from the setup angle, and the blend from the present angle
        // also goes the short way round.
        bone.rotation += Wrap(setup.rotation + r - bone.rotation) * alpha;
        break;
    }
    case kSkTranslate:
        // Translation keys add to the setup place, while scale keys below multiply the setup
        // scale: a setup of 2 with a key of 1.5 gives 3.
        bone.x += (setup.x + Lerp(key, t.keys, k, p, 0) - bone.x) * alpha;
        bone.y += (setup.y + Lerp(key, t.keys, k, p, 1) - bone.y) * alpha;
        break;
    case kSkScale:
        bone.scaleX += (setup.scaleX * Lerp(key, t.keys, k, p, 0) - bone.scaleX) * alpha;
        bone.scaleY += (setup.scaleY * Lerp(key, t.keys, k, p, 1) - bone.scaleY) * alpha;
        break;
    default:
        break;
    }
}

void FireEvents(const SkAnimation& anim, float from, float to, const SkEventSink& sink)
{
    // The start is excluded and the end included, so an event on the border of two successive
    // stretches fires once. A start of -1 lets an event at time 0 fire.
    for (const SkEventKey& e : anim.events)
        if (e.time > from && e.time <= to) sink(e);
}

// Even-odd rule.
bool PolygonContains(const std::vector<float>& p, float x, float y)
{
    bool inside = false;
    const size_t n = p.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        // Counts the edges crossed to the right of the point. The first test passes only when the
        // edge's ends have different y, so the division is never by zero.
        if ((yi < y) != (yj < y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// Solves for the share along each segment at which their lines meet; both must lie in 0..1, so
// touching ends count. Parallel segments give false, even when they overlap.
bool SegmentsCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    const float d = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    if (d == 0.0f) return false;
    const float t = ((x3 - x1) * (y4 - y3) - (y3 - y1) * (x4 - x3)) / d;
    const float u = ((x3 - x1) * (y2 - y1) - (y3 - y1) * (x2 - x1)) / d;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

}  // namespace

// Starts afresh, dropping any earlier skin and pose. The data, which must not be null, is set
// before the arrays are sized because both setup calls read it.
void SkSkeleton_Init(SkSkeleton& skeleton, std::shared_ptr<const SkSkeletonData> data)
{
    skeleton = SkSkeleton{};
    skeleton.data = std::move(data);
    skeleton.bones.resize(skeleton.data->bones.size());
    skeleton.slots.resize(skeleton.data->slots.size());
    SkSkeleton_SetBonesToSetupPose(skeleton);
    SkSkeleton_SetSlotsToSetupPose(skeleton);
}

// Changes local values only; the world transforms stay as they were until they are updated.
void SkSkeleton_SetBonesToSetupPose(SkSkeleton& skeleton)
{
    for (size_t i = 0; i < skeleton.bones.size(); ++i) {
        const SkBoneData& d = skeleton.data->bones[i];
        SkBone& b = skeleton.bones[i];
        b.parent = d.parent;
        b.x = d.x;
        b.y = d.y;
        b.rotation = d.rotation;
        b.scaleX = d.scaleX;
        b.scaleY = d.scaleY;
    }
}

void SkSkeleton_SetSlotsToSetupPose(SkSkeleton& skeleton)
{
    for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        const SkSlotData& d = skeleton.data->slots[i];
        SkSlot& s = skeleton.slots[i];
        std::copy(d.colour, d.colour + 4, s.colour);
        // Looks the name up in the current skin and then the default one; a name in neither leaves
        // the slot empty.
        s.attachment = d.attachment.empty() ? nullptr : SkSkeleton_GetAttachment(skeleton, int32_t(i), d.attachment);
    }
}

// One pass in array order, so a parent must come before its children: each child reads its
// parent's finished matrix.
void SkSkeleton_UpdateWorldTransform(SkSkeleton& skeleton)
{
    for (SkBone& b : skeleton.bones) {
        const float r = b.rotation * kDegRad;
        // The matrix's first column is where the bone's x axis goes and the second its y axis. At
        // 90 degrees and scale 1 the four values are 0, -1, 1 and 0.
        float la = std::cos(r) * b.scaleX, lb = -std::sin(r) * b.scaleY;
        float lc = std::sin(r) * b.scaleX, ld = std::cos(r) * b.scaleY;
        float x = b.x, y = b.y;
        if (b.parent < 0) {
            // The root carries the flips and turns y down the screen.
            if (skeleton.flipX) {
                x = -x;
                la = -la;
                lb = -lb;
            }
            // Negated when flipY is not set, since bone space has y up. For an unrotated root at
            // the origin of a skeleton placed at y 100, a point 10 up lands at y 90, or at 110
            // with flipY.
            if (!skeleton.flipY) {
                y = -y;
                lc = -lc;
                ld = -ld;
            }
            b.a = la;
            b.b = lb;
            b.c = lc;
            b.d = ld;
            b.worldX = x + skeleton.x;
            b.worldY = y + skeleton.y;
            continue;
        }
        const SkBone& p = skeleton.bones[size_t(b.parent)];
        // The skeleton's place and flips enter at the root alone; children get them through their
        // parent's matrix and position.
        b.worldX = p.a * x + p.b * y + p.worldX;
        b.worldY = p.c * x + p.d * y + p.worldY;
        b.a = p.a * la + p.b * lc;
        b.b = p.a * lb + p.b * ld;
        b.c = p.c * la + p.d * lc;
        b.d = p.c * lb + p.d * ld;
    }
}

const SkAttachment* SkSkeleton_GetAttachment(const SkSkeleton& skeleton, int32_t slot, const std::string& name)
{
    // The skin is null when none is set, and SkSkin_Find must then find nothing so that the
    // default skin is tried.
    if (const SkAttachment* a = SkSkin_Find(skeleton.skin, slot, name)) return a;
    const SkSkeletonData& data = *skeleton.data;
    return data.defaultSkin >= 0 ? SkSkin_Find(&data.skins[size_t(data.defaultSkin)], slot, name) : nullptr;
}

// Swaps each slot's attachment for the one the new skin has under the same name. A slot whose name
// the new skin lacks, or whose attachment is not in the old skin, keeps what it shows. An unknown
// skin changes nothing.
bool SkSkeleton_SetSkin(SkSkeleton& skeleton, const std::string& name)
{
    const SkSkin* skin = SkSkeletonData_FindSkin(*skeleton.data, name);
    if (skin == nullptr) return false;
    for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        std::string shown;
        if (skeleton.skin != nullptr) {
            // A slot keeps only a pointer, so the name is found by searching the old skin for that
            // same attachment. With no skin set, the setup name is used instead.
            for (const auto& [key, attachment] : skeleton.skin->attachments)
                if (key.first == int32_t(i) && attachment.get() == skeleton.slots[i].attachment) shown = key.second;
        } else {
            shown = skeleton.data->slots[i].attachment;
        }
        if (shown.empty()) continue;
        if (const SkAttachment* a = SkSkin_Find(skin, int32_t(i), shown)) skeleton.slots[i].attachment = a;
    }
    // Set last, because the loop needs the old skin to find the names.
    skeleton.skin = skin;
    return true;
}

// An empty name clears the slot; an unknown slot or attachment returns false and leaves everything
// as it was.
bool SkSkeleton_SetAttachment(SkSkeleton& skeleton, const std::string& slot, const std::string& name)
{
    const int32_t index = SkSkeletonData_FindSlot(*skeleton.data, slot);
    if (index < 0) return false;
    if (name.empty()) {
        skeleton.slots[size_t(index)].attachment = nullptr;
        return true;
    }
    // The current skin first, then every skin of the data in order.
    const SkAttachment* a = SkSkin_Find(skeleton.skin, index, name);
    for (size_t i = 0; a == nullptr && i < skeleton.data->skins.size(); ++i)
        a = SkSkin_Find(&skeleton.data->skins[i], index, name);
    if (a == nullptr) return false;
    skeleton.slots[size_t(index)].attachment = a;
    return true;
}

void SkSkeleton_WorldVertices(const SkSkeleton& skeleton, int32_t slot, const SkAttachment& attachment,
                              std::vector<float>& out)
{
    if (!attachment.bones.empty()) {
        // Each point is the weighted sum of its place under each of its bones.
        out.clear();
        const float* v = attachment.vertices.data();
        // i walks a packed list and moves inside the body. Bones {2, 0, 3, 1, 3} mean a first
        // point on bones 0 and 3 and a second on bone 3 alone, which use 9 floats of vertices.
        // Weights are applied as given, without being normalised.
        for (size_t i = 0; i < attachment.bones.size();) {
            const int32_t count = attachment.bones[i++];
            float x = 0, y = 0;
            for (int32_t k = 0; k < count; ++k, v += 3) {
                const SkBone& b = skeleton.bones[size_t(attachment.bones[i++])];
                x += (v[0] * b.a + v[1] * b.b + b.worldX) * v[2];
                y += (v[0] * b.c + v[1] * b.d + b.worldY) * v[2];
            }
            out.push_back(x);
            out.push_back(y);
        }
        return;
    }
    // An unweighted attachment follows the single bone its slot names in the setup data.
    const SkBone& b = skeleton.bones[size_t(skeleton.data->slots[size_t(slot)].bone)];
    const float* local = attachment.type == kSkRegion ? attachment.offset : attachment.vertices.data();
    const size_t count = attachment.type == kSkRegion ? 8 : attachment.vertices.size();
    out.resize(count);
    for (size_t i = 0; i + 1 < count; i += 2) {
        out[i] = local[i] * b.a + local[i + 1] * b.b + b.worldX;
        out[i + 1] = local[i] * b.c + local[i + 1] * b.d + b.worldY;
    }
}

void SkAnimation_Apply(const SkAnimation& anim, SkSkeleton& skeleton, float lastTime, float time, bool loop,
                       float alpha, const SkEventSink* events)
{
    if (loop && anim.duration > 0.0f) {
        const float wrapped = std::fmod(time, anim.duration);
        // A negative last time is not wrapped: for an animation of 0.5 s, -1 would become 0 and an
        // event at time 0 would be missed.
        const float wrappedLast = lastTime < 0.0f ? lastTime : std::fmod(lastTime, anim.duration);
        // A track's first application (no last time) starts at 0.
        const float start = std::max(lastTime, 0.0f);
        if (events != nullptr && lastTime < time) {
            // With a duration of 2, going from 1.5 to 2.5 fires the events after 1.5 up to 2, then
            // those from 0 up to 0.5. However many loops pass in one step, just these two
            // stretches are fired.
            if (time - start >= anim.duration || wrapped < wrappedLast) {
                FireEvents(anim, wrappedLast, anim.duration, *events);
                FireEvents(anim, -1.0f, wrapped, *events);
            } else {
                FireEvents(anim, wrappedLast, wrapped, *events);
            }
        }
        time = wrapped;
    } else if (events != nullptr && lastTime < time) {
        FireEvents(anim, lastTime, time, *events);
    }
    for (const SkTimeline& t : anim.timelines) ApplyTimeline(t, skeleton, time, alpha);
}

// Holds for this direction only; the way back needs an entry of its own. A duration of 0 or less
// is stored but gives no mix.
bool SkAnimationState_SetMix(SkAnimationState& state, const std::string& from, const std::string& to, float duration)
{
    const SkAnimation* a = SkSkeletonData_FindAnimation(*state.data, from);
    const SkAnimation* b = SkSkeletonData_FindAnimation(*state.data, to);
    if (a == nullptr || b == nullptr) return false;
    state.mixes[{a, b}] = duration;
    return true;
}

// Grows the list on demand, so a pointer returned earlier may dangle after a call with a higher
// track. Null for a track outside 0 to 1023.
SkTrack* SkAnimationState_Track(SkAnimationState& state, int32_t track)
{
    if (track < 0 || track >= kMaxTracks) return nullptr;
    if (size_t(track) >= state.tracks.size()) state.tracks.resize(size_t(track) + 1);
    return &state.tracks[size_t(track)];
}

void SkAnimationState_SetAnimation(SkAnimationState& state, int32_t track, const SkAnimation* anim, bool loop)
{
    SkTrack* t = SkAnimationState_Track(state, track);
    if (t == nullptr) return;
    // A track mixes from one animation at most: setting a third during a mix drops the first at
    // once.
    t->previous = nullptr;
    if (t->animation != nullptr && anim != nullptr) {
        auto mix = state.mixes.find({t->animation, anim});
        if (mix != state.mixes.end() && mix->second > 0.0f) {
            t->previous = t->animation;
            // The old animation keeps its own time and goes on playing while it fades out.
            t->previousTime = t->time;
            t->previousLoop = t->loop;
            t->mixTime = 0.0f;
            t->mixDuration = mix->second;
        }
    }
    t->animation = anim;
    t->time = 0.0f;
    // Marks the track as not yet applied, so that events at time 0 fire.
    t->lastTime = -1.0f;
    t->loop = loop;
}

void SkAnimationState_ClearTrack(SkAnimationState& state, int32_t track)
{
    // The entry is blanked, not removed, so the other tracks keep their numbers. The skeleton
    // stays as last posed.
    if (track >= 0 && size_t(track) < state.tracks.size()) state.tracks[size_t(track)] = SkTrack{};
}

void SkAnimationState_Update(SkAnimationState& state, float delta)
{
    for (SkTrack& t : state.tracks) {
        if (t.animation == nullptr) continue;
        t.time += delta;
        if (t.previous != nullptr) {
            t.previousTime += delta;
            t.mixTime += delta;
            // The old animation is dropped once the mix has run its length, and the new one then
            // applies at full strength.
            if (t.mixTime >= t.mixDuration) t.previous = nullptr;
        }
    }
}

void SkAnimationState_Apply(SkAnimationState& state, SkSkeleton& skeleton, const SkTrackEventSink* events)
{
    // Tracks apply in rising order, so a later track overrides an earlier one where both move the
    // same target.
    for (size_t i = 0; i < state.tracks.size(); ++i) {
        SkTrack& t = state.tracks[i];
        if (t.animation == nullptr) continue;
        SkEventSink sink;
        if (events != nullptr) sink = [events, i](const SkEventKey& e) { (*events)(int32_t(i), e); };
        float alpha = 1.0f;
        if (t.previous != nullptr) {
            // The old animation goes on at full strength and without events, then the new one is
            // blended over it: 0.1 s into a mix of 0.4 s, alpha is 0.25.
            SkAnimation_Apply(*t.previous, skeleton, t.previousTime, t.previousTime, t.previousLoop, 1.0f, nullptr);
            alpha = std::min(1.0f, t.mixTime / t.mixDuration);
        }
        SkAnimation_Apply(*t.animation, skeleton, t.lastTime, t.time, t.loop, alpha, events != nullptr ? &sink : nullptr);
        // The next call fires events from here on, which keeps one from firing twice.
        t.lastTime = t.time;
    }
}

// Rebuilds names and polygons side by side, so one index serves both, along with a box around all
// the points. With no bounding boxes shown, the box is all zeros.
void SkBounds_Update(SkBounds& bounds, const SkSkeleton& skeleton)
{
    bounds.names.clear();
    bounds.polygons.clear();
    bounds.minX = bounds.minY = bounds.maxX = bounds.maxY = 0.0f;
    bool first = true;
    for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        const SkAttachment* a = skeleton.slots[i].attachment;
        if (a == nullptr || a->type != kSkBoundingBox || a->vertices.size() < 2) continue;
        bounds.names.push_back(a->name);
        bounds.polygons.emplace_back();
        std::vector<float>& p = bounds.polygons.back();
        SkSkeleton_WorldVertices(skeleton, int32_t(i), *a, p);
        for (size_t k = 0; k + 1 < p.size(); k += 2) {
            // The first point seeds the box; starting from the zeros would stretch it to the
            // origin.
            if (first) {
                bounds.minX = bounds.maxX = p[k];
                bounds.minY = bounds.maxY = p[k + 1];
                first = false;
            }
            bounds.minX = std::min(bounds.minX, p[k]);
            bounds.maxX = std::max(bounds.maxX, p[k]);
            bounds.minY = std::min(bounds.minY, p[k + 1]);
            bounds.maxY = std::max(bounds.maxY, p[k + 1]);
        }
    }
}

bool SkBounds_ContainsPoint(const SkBounds& bounds, float x, float y)
{
    // The common box turns away most distant points before the polygons are walked edge by edge.
    if (bounds.polygons.empty() || x < bounds.minX || x > bounds.maxX || y < bounds.minY || y > bounds.maxY)
        return false;
    for (const std::vector<float>& p : bounds.polygons)
        if (PolygonContains(p, x, y)) return true;
    return false;
}

bool SkBounds_IntersectsSegment(const SkBounds& bounds, float x1, float y1, float x2, float y2)
{
    for (const std::vector<float>& p : bounds.polygons) {
        const size_t n = p.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++)
            if (SegmentsCross(x1, y1, x2, y2, p[2 * j], p[2 * j + 1], p[2 * i], p[2 * i + 1])) return true;
        // A segment wholly inside crosses no edge. Testing one end is enough, since with no edge
        // crossed both ends lie on the same side.
        if (PolygonContains(p, x1, y1)) return true;
    }
    return false;
}
