// The two-finger gestures: a pinch (two touches moving toward or away from
// each other) and a rotation (the line between two touches turning).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "data/Ds_EventMaps.h"
#include "shell/IO_Gesture.h"
#include "shell/IO_GestureClass.h"

namespace {

// Recognises pinches and rotations from the samples kept in touch tracks and reports each as a
// start event, change events and an end event. At the end of a step ForEachFreePair offers pairs
// of unreleased touches to PinchStarts or RotationStarts, and a pair that passes gets a gesture
// whose first Update comes in the next step. There Begin fixes the centre, view and instances for
// the gesture's whole life; later updates compare the newest samples with values kept from the
// last change. A pinch and a rotation may hold the same pair at once.
constexpr float kDegreesToRadians = 0.01745329238474369f;
constexpr float kRadiansToDegrees = 57.2957763671875f;
constexpr float kPi = 3.14159265358979f;

struct Point {
    float x = 0, y = 0;
};

// The angle of the line P1 -> P2 from the downward y axis toward x, 0 to 2π;
// false when the points coincide.
bool PairAngle(float dx, float dy, float& angle)
{
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0) return false;
    // The arc cosine covers only half a turn, so a negative dx takes the other half. A second
    // point straight below gives 0, one to the right π/2, and one to the left 2π - π/2 = 3π/2.
    angle = std::acos(dy / length);
    if (dx / length < 0) angle = 2 * kPi - angle;
    return true;
}

// Takes the short way round between two angles of PairAngle. Going from 6.2 to 0.1 is a raw step
// of -6.1 and becomes about +0.18. Both angles lie within 0 to 2π, so one correction is enough.
float WrapStep(float step)
{
    if (step > kPi) return step - 2 * kPi;
    if (step < -kPi) return step + 2 * kPi;
    return step;
}

// Holds its touches by id and looks the tracks up each time, because a track is deleted in the
// step after its release and a kept pointer would dangle.
class CTwoFingerGesture : public CGesture {
public:
    bool UsesDevice(int32_t device) const override
    {
        const TouchTrack* a = Gesture_FindTrack(touchId1);
        const TouchTrack* b = Gesture_FindTrack(touchId2);
        return (a != nullptr && a->device == device) || (b != nullptr && b->device == device);
    }
    bool UsesTouch(int32_t id) const override { return id == touchId1 || id == touchId2; }
    int32_t TouchCount() const override { return 2; }

    // The two tracks; false when either is gone. ended: either is gone or
    // released.
    bool Tracks(const TouchTrack*& a, const TouchTrack*& b, bool& ended) const
    {
        a = Gesture_FindTrack(touchId1);
        b = Gesture_FindTrack(touchId2);
        // A missing track leaves its pointer null, so callers must test the result or ended before
        // they read samples.
        const bool present = a != nullptr && b != nullptr && a->Newest() >= 0 && b->Newest() >= 0;
        ended = !present || a->released || b->released;
        return present;
    }

    static bool Moved(const TouchTrack* t)
    {
        const int32_t n = t->Newest(), p = t->Before(n);
        // A touch with a single sample counts as not moved, since there is nothing to compare it
        // with.
        return p >= 0 && (t->samples[n].x != t->samples[p].x || t->samples[n].y != t->samples[p].y);
    }

    // The 21 shared numbers, then the centre's six under its own name.
    int32_t MakeMap(const char* centre, float cx, float cy) const
    {
        const int32_t map = DsMap_CreateIndex();
        DsMap_AddReal(map, "gesture", gestureId);
        const TouchTrack* tracks[2] = {Gesture_FindTrack(touchId1), Gesture_FindTrack(touchId2)};
        DsMap_AddReal(map, "touch1", tracks[0] != nullptr ? tracks[0]->device : -1);
        DsMap_AddReal(map, "touch2", tracks[1] != nullptr ? tracks[1]->device : -1);
        for (int i = 0; i < 2; ++i) {
            const TouchTrack* t = tracks[i];
            // A track that is already gone is reported as device -1 at raw position 0, 0. This
            // happens when a touch is released in the step of the gesture's first update: the end
            // event follows one step later, when the track has been deleted.
            const int32_t n = t != nullptr ? t->Newest() : -1;
            const int32_t x = n >= 0 ? t->samples[n].x : 0, y = n >= 0 ? t->samples[n].y : 0;
            float rx, ry, gx, gy;
            Gesture_ConvertPoint(x, y, view, rx, ry, gx, gy);
            const std::string s = std::to_string(i + 1);
            DsMap_AddReal(map, ("posX" + s).c_str(), rx);
            DsMap_AddReal(map, ("posY" + s).c_str(), ry);
            DsMap_AddReal(map, ("rawposX" + s).c_str(), x);
            DsMap_AddReal(map, ("rawposY" + s).c_str(), y);
            DsMap_AddReal(map, ("guiposX" + s).c_str(), gx);
            DsMap_AddReal(map, ("guiposY" + s).c_str(), gy);
        }
        float rx, ry, gx, gy;
        // Room and GUI positions come from the truncated centre, while the raw keys keep the
        // fraction. Touches at x 100 and 103 give a raw centre of 101.5, converted from 101.
        Gesture_ConvertPoint(int32_t(cx), int32_t(cy), view, rx, ry, gx, gy);
        const std::string c = centre;
        DsMap_AddReal(map, (c + "X").c_str(), rx);
        DsMap_AddReal(map, (c + "Y").c_str(), ry);
        DsMap_AddReal(map, ("raw" + c + "X").c_str(), cx);
        DsMap_AddReal(map, ("raw" + c + "Y").c_str(), cy);
        DsMap_AddReal(map, ("gui" + c + "X").c_str(), gx);
        DsMap_AddReal(map, ("gui" + c + "Y").c_str(), gy);
        return map;
    }

    // The instance list is copied into the event, because the gesture needs it again for its later
    // ones.
    void Post(int32_t eventKind, int32_t map) { Gesture_Post(eventKind, map, instances); }

    void FindAt(float x, float y, std::initializer_list<int32_t> kinds)
    {
        // The first kind empties the list and the others add to it, so the result is the union
        // without duplicates.
        bool extend = false;
        for (int32_t k : kinds) {
            Gesture_FindInstances(k, int32_t(x), int32_t(y), instances, extend);
            extend = true;
        }
    }

    // The first update: the centre of the two touches is kept, with the
    // instances under it that have one of the kinds and the view under it.
    // False when a track is gone (the gesture is then over without events).
    bool Begin(std::initializer_list<int32_t> kinds, const TouchSample*& sa, const TouchSample*& sb)
    {
        const TouchTrack *a, *b;
        bool ended = false;
        if (!Tracks(a, b, ended)) {
            state = -1;
            return false;
        }
        // These point into the tracks' rings and are set only when Begin answers true; the caller
        // reads them at once and does not keep them.
        sa = &a->samples[a->Newest()];
        sb = &b->samples[b->Newest()];
        centreX = (float(sa->x) + float(sb->x)) * 0.5f;
        centreY = (float(sa->y) + float(sb->y)) * 0.5f;
        FindAt(centreX, centreY, kinds);
        view = Gesture_ViewAt(int32_t(centreX), int32_t(centreY));
        state = 1;
        return true;
    }

    int32_t touchId1 = 0, touchId2 = 0;
    int32_t view = -1;
    float centreX = 0, centreY = 0;  // the midpoint or the pivot
};

// Compares the distance between the touches with that of the start and that of the last change.
// The midpoint in its events stays the one found at the start, even when both fingers wander.
class CGesturePinch final : public CTwoFingerGesture {
public:
    CGesturePinch() { kind = 4; }
    void Update(int64_t) override
    {
        const TouchSample *sa, *sb;
        if (state == 0) {
            if (Begin({kGesturePinchIn, kGesturePinchOut, kGesturePinchStart, kGesturePinchEnd}, sa, sb)) {
                startDistance = lastDistance = Gesture_InchDistance(float(sb->x - sa->x), float(sb->y - sa->y));
                Post(kGesturePinchStart, Scales(1, 1));
            }
            return;
        }
        const TouchTrack *a, *b;
        bool ended = false;
        Tracks(a, b, ended);
        // Checked before the tracks are read, since either may be null here. The end event carries
        // both scales as 1, not the final ones.
        if (ended) {
            Post(kGesturePinchEnd, Scales(1, 1));
            state = -1;
            return;
        }
        // Without this a still pair would be measured again in each step for no change.
        if (!Moved(a) && !Moved(b)) return;
        const TouchSample& na = a->samples[a->Newest()];
        const TouchSample& nb = b->samples[b->Newest()];
        const float d = Gesture_InchDistance(float(nb.x - na.x), float(nb.y - na.y));
        const float absolute = startDistance > 0 ? d / startDistance : 1.0f;
        if (!(lastDistance > 0)) return;
        // Relative scale is against the last change, absolute scale against the start. From a
        // start of 2 inches and a last distance of 3, a new 3.6 gives relative 1.2 and absolute
        // 1.8, a pinch out; going back to 3 then gives about 0.83 and 1.5, a pinch in although the
        // pair is still wider than at the start.
        const float relative = d / lastDistance;
        lastDistance = d;
        // Exactly 1 posts neither event: the fingers moved but kept their distance.
        if (relative > 1) Post(kGesturePinchOut, Scales(relative, absolute));
        if (relative < 1) Post(kGesturePinchIn, Scales(relative, absolute));
    }

    int32_t Scales(float relative, float absolute) const
    {
        const int32_t map = MakeMap("midpoint", centreX, centreY);
        DsMap_AddReal(map, "relativescale", relative);
        DsMap_AddReal(map, "absolutescale", absolute);
        return map;
    }

    float startDistance = 0, lastDistance = 0;
};

// Adds up the small turns of the line between the touches. The total is not wrapped, so two full
// turns are reported as 720 degrees; with y growing downward, positive is counterclockwise on the
// screen.
class CGestureRotate final : public CTwoFingerGesture {
public:
    CGestureRotate() { kind = 5; }
    void Update(int64_t) override
    {
        const TouchSample *sa, *sb;
        if (state == 0) {
            if (Begin({kGestureRotating, kGestureRotateStart, kGestureRotateEnd}, sa, sb)) {
                float angle = 0;
                if (PairAngle(sb->ix - sa->ix, sb->iy - sa->iy, angle)) startAngle = lastAngle = angle;
                Post(kGestureRotateStart, Angles(0, 0));
            }
            return;
        }
        const TouchTrack *a, *b;
        bool ended = false;
        Tracks(a, b, ended);
        if (ended) {
            // The end event has no turn of its own and repeats the total reached so far.
            Post(kGestureRotateEnd, Angles(0, totalAngle * kRadiansToDegrees));
            state = -1;
            return;
        }
        const TouchSample& na = a->samples[a->Newest()];
        const TouchSample& nb = b->samples[b->Newest()];
        float angle = 0;
        // Touches at the same point have no angle, so the step is skipped and lastAngle kept; the
        // next valid angle then covers the whole change since.
        if (!PairAngle(nb.ix - na.ix, nb.iy - na.iy, angle) || angle == lastAngle) return;
        // A line that passes the zero direction, say from 350 to 10 degrees, counts as +20 and not
        // as -340.
        const float step = WrapStep(angle - lastAngle);
        totalAngle += step;
        lastAngle = angle;
        Post(kGestureRotating, Angles(step * kRadiansToDegrees, totalAngle * kRadiansToDegrees));
    }

    int32_t Angles(float relative, float absolute) const
    {
        const int32_t map = MakeMap("pivot", centreX, centreY);
        DsMap_AddReal(map, "relativeangle", relative);
        DsMap_AddReal(map, "absoluteangle", absolute);
        return map;
    }

    float startAngle = 0, lastAngle = 0, totalAngle = 0;
};

// Calls fn(a, b) for every pair of unreleased tracks, a before b, that no
// gesture of the kind holds whole and no two-finger gesture holds one of.
template <typename Fn>
void ForEachFreePair(int32_t kind, Fn&& fn)
{
    // The callback may append a gesture but must not change the tracks, over which these loops
    // hold references.
    const auto& tracks = Gesture_Tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        for (size_t j = i + 1; j < tracks.size(); ++j) {
            const TouchTrack& a = *tracks[i];
            const TouchTrack& b = *tracks[j];
            if (a.released || b.released) continue;
            bool skip = false;
            for (const auto& g : Gesture_List()) {
                const bool ua = g->UsesTouch(a.touchId), ub = g->UsesTouch(b.touchId);
                // The list is scanned again for each pair, so a gesture just started counts at
                // once: with three touches, a pinch on the first two rules out both pairs with the
                // third. One-finger gestures answer false for every touch and block nothing.
                if ((g->kind == kind && ua && ub) || (g->TouchCount() == 2 && ua != ub)) skip = true;
            }
            if (!skip) fn(a, b);
        }
    }
}

// Movement since the touch began, in inches, and not since the last step; a slow pinch adds up
// until it passes the limit.
Point Displacement(const TouchTrack& t)
{
    const int32_t n = t.Newest();
    if (n < 0) return {};
    return {t.samples[n].ix - t.start.ix, t.samples[n].iy - t.start.iy};
}

float Length(Point p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}

Point Unit(Point p)
{
    const float l = Length(p);
    // A touch that has not moved gives the zero vector, so its products below are 0 instead of a
    // division by zero.
    return l > 0 ? Point{p.x / l, p.y / l} : Point{};
}

float Dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}

// Decides from how far and in which direction each touch has moved since it began. At least one
// must exceed pinchDistance and must, depending on the other's movement, head toward or away from
// its partner. Both tracks must hold a sample, which Gesture_DetectPinch checks first.
bool PinchStarts(const TouchTrack& a, const TouchTrack& b)
{
    const GestureSettings& s = g_GestureSettings;
    const float cT = std::cos(s.pinchAngleTowards * kDegreesToRadians);
    const float cA = std::cos(s.pinchAngleAway * kDegreesToRadians);
    const float cO = std::cos(s.pinchOppositionAngle * kDegreesToRadians);
    const Point da = Displacement(a), db = Displacement(b);
    const float la = Length(da), lb = Length(db);
    if (la <= s.pinchDistance && lb <= s.pinchDistance) return false;
    const TouchSample& na = a.samples[a.Newest()];
    const TouchSample& nb = b.samples[b.Newest()];
    const Point u = Unit({nb.ix - na.ix, nb.iy - na.iy});
    const Point ua = Unit(da), ub = Unit(db);
    const float cosA = Dot(ua, u);
    // The direction is reversed for the second touch, so for both a cosine of 1 means straight
    // toward the other and -1 straight away.
    const float cosB = Dot(ub, {-u.x, -u.y});
    // With the default 45 degrees the limits are about 0.707 and -0.707, so a sideways movement
    // between them is no pinch.
    auto decides = [cT, cA](float c) { return c > cT || c < -cA; };
    // A resting finger has no usable direction, so only the moving one is judged. If one touch
    // moves 0.15 inches straight toward a still partner, its cosine is 1 and the pinch starts.
    if (la < 0.001f) return lb >= 0.001f ? decides(cosB) : decides(cosA);
    if (lb < 0.001f) return decides(cosA);
    // When both move, their directions must be more than 135 degrees apart by default. Two fingers
    // swiping the same way have a product near 1 and are refused.
    if (!(Dot(ua, ub) < -cO)) return false;
    return decides(cosA) || decides(cosB);
}

// Walks both sample rings from newest to oldest and adds up the turning of the line between the
// touches. Since it goes back in time the sum has the opposite sign of the real turn, which does
// no harm because only its size is tested.
bool RotationStarts(const TouchTrack& a, const TouchTrack& b, int64_t now)
{
    const GestureSettings& s = g_GestureSettings;
    int32_t pa = a.Newest(), pb = b.Newest();
    const int64_t cutoff = now - s.rotateTime;
    float total = 0, previous = 0;
    int64_t oldest = now;
    bool first = true;
    while (pa >= 0 && pb >= 0) {
        const TouchSample& sa = a.samples[pa];
        const TouchSample& sb = b.samples[pb];
        // Noted before the loop can break, so that the test at the end knows how far back the walk
        // reached.
        oldest = std::min(sa.time, sb.time);
        if (sa.time < cutoff && sb.time < cutoff) break;
        float angle = 0;
        if (PairAngle(sb.ix - sa.ix, sb.iy - sa.iy, angle)) {
            if (first) {
                // The newest angle only sets the reference; a turn needs two angles.
                first = false;
            } else {
                const float next = total + WrapStep(angle - previous);
                // A sum that changes sign means the fingers turned one way and then back. The walk
                // stops there, and if that sample is later than the cutoff the pair is refused.
                const bool flipped = (next > 0 && total < 0) || (next < 0 && total > 0);
                total = next;
                if (flipped) break;
            }
            previous = angle;
        }
        // Steps back the ring with the later sample, so the angles compare positions as close in
        // time as the samples allow.
        if (sa.time == sb.time) {
            pa = a.Before(pa);
            pb = b.Before(pb);
        } else if (sa.time > sb.time) {
            pa = a.Before(pa);
        } else {
            pb = b.Before(pb);
        }
    }
    // The samples must reach back over all of rotateTime, so a pair younger than 160 ms by default
    // cannot start. A ring of 63 samples spans about one second at 60 steps per second; a longer
    // rotateTime could not be met at that rate. The default 5 degrees are about 0.087 radians, so
    // a net turn of 0.1 passes.
    return oldest <= cutoff && std::fabs(total) > s.rotateAngle * kDegreesToRadians;
}

template <typename G>
void Start(const TouchTrack& a, const TouchTrack& b, int64_t now)
{
    auto gesture = std::make_unique<G>();
    gesture->touchId1 = a.touchId;
    gesture->touchId2 = b.touchId;
    Gesture_Append(std::move(gesture), now);
}

}  // namespace

void Gesture_DetectPinch(int64_t now)
{
    ForEachFreePair(4, [now](const TouchTrack& a, const TouchTrack& b) {
        // Both rings must be known to hold a sample here, because PinchStarts uses Newest as an
        // index without testing for -1.
        if (a.Newest() >= 0 && b.Newest() >= 0 && PinchStarts(a, b)) Start<CGesturePinch>(a, b, now);
    });
}

void Gesture_DetectRotate(int64_t now)
{
    ForEachFreePair(5, [now](const TouchTrack& a, const TouchTrack& b) {
        // No such test is needed for a rotation, as the walk does not begin when either ring is
        // empty and then finds no turn.
        if (RotationStarts(a, b, now)) Start<CGestureRotate>(a, b, now);
    });
}
