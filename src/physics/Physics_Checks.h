// What the physics library would refuse, found before it is asked: the
// library stops the whole process on a failed check of its own, so every
// shape, body definition and mass given to it is looked at here first. Each
// check answers null when the library accepts the input, else the reason as
// the game should read it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include <box2d/box2d.h>

// A polygon from points, as the library builds it: close points welded, the
// hull taken, and the hull must keep at least three corners around an area.
const char* PhysicsCheck_Polygon(const b2Vec2* points, int32_t count);
// A circle whose radius is a number, not below 0.
const char* PhysicsCheck_Circle(float radius);
// A box with positive half extents around an area.
const char* PhysicsCheck_Box(float halfWidth, float halfHeight);
// A chain: enough points (three for a loop, two otherwise), each one farther
// from the one before than the library's slop.
const char* PhysicsCheck_Chain(const b2Vec2* points, int32_t count, bool loop);
// A body's position, angle and damping.
const char* PhysicsCheck_BodyDef(const b2BodyDef& definition);
// A world's metres per pixel: a positive number whose inverse, which turns
// metres back into pixels, is a number too.
const char* PhysicsCheck_Scale(float scale);
// A density given to a fixture that already exists.
const char* PhysicsCheck_Density(float density);
// Mass data for the body as the library would take it: the inertia left
// about the centre of mass must stay positive.
const char* PhysicsCheck_MassData(const b2Body* body, const b2MassData& data);

// Reports the reason as a runtime error that lets the game go on.
void Physics_ReportRefusal(const char* what, const char* reason);
// Values handed to a body: false, with the refusal reported, when one is no
// finite number (the body would carry it into its instance's position).
bool Physics_CheckFinite(const char* what, std::initializer_list<float> values);
