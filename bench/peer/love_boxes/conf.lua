-- The peer scene of bench/bench_physics.cpp runs without a window or sound.
function love.conf(t)
    t.modules.window = false
    t.modules.graphics = false
    t.modules.audio = false
    t.modules.sound = false
end
