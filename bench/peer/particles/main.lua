-- Peer reference for the particle frame rate: the scene of
-- bench/bench_particle_systems (its --play mode runs beside this). One
-- particle system of 100,000 live particles in a 1024 x 768 window: every
-- frame 1,000 new ones over the whole window, each living 100 frames, moving
-- 1 to 3 pixels a frame in any direction, fading from one colour to another
-- and to transparent, drawn as a 16 x 16 disk. Frames are fixed steps of
-- 1/60 s so both sides do the same work a frame whatever the frame rate.
local life, perStep, step = 100, 1000, 1 / 60
local width, height = 1024, 768
local system

function love.load()
  local d = love.image.newImageData(64, 64)
  d:mapPixel(function(x, y)
    local dx, dy = (x + 0.5) / 32 - 1, (y + 0.5) / 32 - 1
    local a = math.max(0, math.min(1, (0.9 - math.sqrt(dx * dx + dy * dy)) * 20))
    return 1, 1, 1, a
  end)
  system = love.graphics.newParticleSystem(love.graphics.newImage(d), life * perStep)
  system:setParticleLifetime(life * step)
  system:setSpeed(1 / step, 3 / step)
  system:setSpread(2 * math.pi)
  system:setSizes(0.25)
  system:setColors(1, 0.75, 0.25, 1, 0.125, 0.25, 1, 0)
  system:setEmissionArea("uniform", width / 2, height / 2)
  system:setPosition(width / 2, height / 2)
  system:setEmissionRate(0)
  -- Full from the first frame.
  for _ = 1, life do
    system:emit(perStep)
    system:update(step)
  end
end

function love.update()
  system:emit(perStep)
  system:update(step)
end

function love.draw()
  love.graphics.draw(system)
end
