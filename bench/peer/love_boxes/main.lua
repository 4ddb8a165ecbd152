-- The scene of bench/bench_physics.cpp (BM_Boxes_*) through love.physics, for
-- a comparison on the same machine: 2,000 boxes of 1 m in a 50 by 40 grid,
-- 1.2 m apart, falling onto a floor 80 m wide; gravity 10 m/s², one step of
-- 1/60 s a frame with 10 velocity and 10 position iterations; three runs of
-- 300 frames, each from a fresh scene, only the frames timed.
-- Run with: love bench/peer/love_boxes
local COLUMNS, ROWS = 50, 40
local BOX_HALF, SPACING = 0.5, 1.2
local FLOOR_X, FLOOR_Y, FLOOR_HALF_WIDTH, FLOOR_HALF_HEIGHT = 30, 55, 40, 1
local STEP, ITERATIONS = 1 / 60, 10
local FRAMES, RUNS = 300, 3

local function place(world, kind, x, y, halfWidth, halfHeight, density)
    local body = love.physics.newBody(world, x, y, kind)
    local shape = love.physics.newRectangleShape(halfWidth * 2, halfHeight * 2)
    love.physics.newFixture(body, shape, density)
end

local function scene()
    local world = love.physics.newWorld(0, 10, true)
    place(world, "static", FLOOR_X, FLOOR_Y, FLOOR_HALF_WIDTH, FLOOR_HALF_HEIGHT, 0)
    for i = 0, COLUMNS * ROWS - 1 do
        place(world, "dynamic", (i % COLUMNS) * SPACING, math.floor(i / COLUMNS) * SPACING,
              BOX_HALF, BOX_HALF, 1)
    end
    return world
end

function love.load()
    love.physics.setMeter(1)
    local elapsed = 0
    for _ = 1, RUNS do
        local world = scene()
        local start = love.timer.getTime()
        for _ = 1, FRAMES do
            world:update(STEP, ITERATIONS, ITERATIONS)
        end
        elapsed = elapsed + (love.timer.getTime() - start)
        world:destroy()
    end
    print(string.format("love.physics boxes: steps_per_second=%.3f/s", RUNS * FRAMES / elapsed))
    love.event.quit()
end
