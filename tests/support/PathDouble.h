// A path for tests: path 0 is a straight line from (0, 0) to (100, 0) with
// the speed factor 100 everywhere; no other path exists.
#pragma once

#include <cstdint>

#include "world/World_Services.h"

class LinePaths : public IWorldPaths {
public:
    bool Exists(int32_t path) override { return path == 0; }
    double Length(int32_t) override { return 100.0; }
    void PointAt(int32_t, double position, double& x, double& y, double& speed) override
    {
        x = 100.0 * position;
        y = 0.0;
        speed = 100.0;
    }
};
