-- Peer reference for the layers frame rate: the scene of bench/bench_layers
-- (its --write-game game is what the runner plays beside this). Four
-- 256 x 256 tile maps of 16 x 16 tiles from one 256 x 256 tile set, drawn
-- from the deepest up in a 1024 x 768 window; map i scrolls left by i + 1
-- pixels a frame and its cell c (row after row, from 0) shows tile
-- 1 + (7 c + i) mod 255. Like the runner, each frame visits only the cells
-- that cover the window and draws each tile as one quad, batched.
local size, tile, layers = 256, 16, 4
local width, height = 1024, 768
local set, quads, batch
local maps, offsets = {}, {}

function love.load()
  local d = love.image.newImageData(256, 256)
  d:mapPixel(function(x, y) return x / 255, y / 255, 128 / 255, 1 end)
  set = love.graphics.newImage(d)
  quads = {}
  local columns = 256 / tile
  for t = 0, columns * columns - 1 do
    quads[t] = love.graphics.newQuad((t % columns) * tile, math.floor(t / columns) * tile, tile, tile, 256, 256)
  end
  batch = love.graphics.newSpriteBatch(set, (width / tile + 2) * (height / tile + 2), "stream")
  for i = 0, layers - 1 do
    local cells = {}
    for c = 0, size * size - 1 do cells[c] = 1 + (c * 7 + i) % 255 end
    maps[i], offsets[i] = cells, 0
  end
end

function love.update()
  for i = 0, layers - 1 do offsets[i] = offsets[i] - (i + 1) end
end

function love.draw()
  -- Layer depth 100 i: the deepest (the last) is drawn first.
  for i = layers - 1, 0, -1 do
    local cells, x = maps[i], offsets[i]
    local first = math.max(0, math.floor(-x / tile))
    local last = math.min(size - 1, math.floor((width - x) / tile))
    local lastRow = math.min(size - 1, math.floor(height / tile))
    batch:clear()
    for row = 0, lastRow do
      local base = row * size
      for column = first, last do
        local t = cells[base + column]
        if t ~= 0 then batch:add(quads[t], x + column * tile, row * tile) end
      end
    end
    love.graphics.draw(batch)
  end
end
