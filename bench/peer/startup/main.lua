-- Peer for the runner's start-up: loads every PNG file of the game's art (the
-- files the packer puts on the texture pages) into textures and draws them in
-- one frame. Run with swapfps.so preloaded and SWAPFPS_SKIP=0 SWAPFPS_FRAMES=1,
-- so that the process ends at its first presented frame, as the runner's does;
-- ART names the art folder (default: gamedata/sprites of this tree).
local images = {}

local function artFolder()
  local art = os.getenv("ART")
  if art then return art end
  return love.filesystem.getSource() .. "/../../../gamedata/sprites"
end

function love.load()
  local list = io.popen("find '" .. artFolder() .. "' -name '*.png' | sort")
  for path in list:lines() do
    local file = assert(io.open(path, "rb"))
    local bytes = file:read("*a")
    file:close()
    local data = love.filesystem.newFileData(bytes, path)
    images[#images + 1] = love.graphics.newImage(love.image.newImageData(data))
  end
  list:close()
  assert(#images > 0, "no PNG files under " .. artFolder())
end

function love.draw()
  local x, y, row = 0, 0, 0
  for _, image in ipairs(images) do
    local w, h = image:getDimensions()
    if x + w > 1280 then x, y, row = 0, y + row, 0 end
    love.graphics.draw(image, x, y)
    x, row = x + w, math.max(row, h)
  end
end
