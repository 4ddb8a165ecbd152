// A physics double for tests: one body, as the test sets it, in a world of
// 0.1 metres per pixel at 30 steps per second; the setters are recorded as
// text, and two contact points are reported.
#pragma once

#include <cstdio>
#include <string>

#include "world/Variable_Instance.h"

class FakePhysics : public IInstancePhysics {
public:
    PhysicsBodyState body;
    bool hasWorld = true;
    std::string calls;

    bool WorldScale(float& scale) override
    {
        scale = 0.1f;
        return hasWorld;
    }
    double StepRate() override { return 30.0; }
    bool GetBody(CInstance*, PhysicsBodyState& out) override
    {
        out = body;
        return true;
    }
    void SetPosition(CInstance*, float x, float y) override { Record("position", x, y); }
    void SetLinearVelocity(CInstance*, float vx, float vy) override { Record("velocity", vx, vy); }
    void SetRotation(CInstance*, float degrees) override { Record("rotation", degrees, 0); }
    void SetAngularVelocity(CInstance*, float degrees) override { Record("spin", degrees, 0); }
    void SetDamping(CInstance*, float linear, float angular) override { Record("damping", linear, angular); }
    void SetBullet(CInstance*, bool on) override { Record("bullet", on, 0); }
    void SetFixedRotation(CInstance*, bool on) override { Record("fixed", on, 0); }
    void SetActive(CInstance*, bool on) override { Record("active", on, 0); }
    int ContactPointCount(CInstance*) override { return 2; }
    bool ContactPoint(CInstance*, int point, float& x, float& y) override
    {
        x = 10.0f * point;
        y = 20.0f * point;
        return point < 2;
    }
    bool ContactNormal(CInstance*, int, float& x, float& y) override
    {
        x = 0;
        y = -1;
        return true;
    }

private:
    void Record(const char* what, double a, double b)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%s %g %g;", what, a, b);
        calls += text;
    }
};
