-- Peer for bench_vm, run with plain Lua 5.4: the same loops of 100,000
-- rounds, an arithmetic one (s = s + i), one of function calls
-- (i = add1(i)), one of a table field read and written (o.x = o.x + 1) and
-- one of method calls (i = o:inc(i)), each timed by processor time over about
-- two seconds. Prints nanoseconds per loop of 100,000 rounds for each.
local rounds = 100000
local arithmetic = load("local s, i = 0.0, 0.0 while i < " .. rounds .. " do s = s + i i = i + 1 end return s")
local calls = load("local function add1(x) return x + 1 end local i = 0.0 while i < " .. rounds ..
  " do i = add1(i) end return i")
local properties = load("local o = {x = 0} local i = 0 while i < " .. rounds ..
  " do o.x = o.x + 1 i = i + 1 end return o.x")
local methods = load("local o = {} function o:inc(x) return x + 1 end local i = 0.0 while i < " .. rounds ..
  " do i = o:inc(i) end return i")
local clock = os.clock
local function measure(name, chunk, expected)
  local runs, t0 = 0, clock()
  while clock() - t0 < 2.0 do
    assert(chunk() == expected)
    runs = runs + 1
  end
  print(string.format("%s %.0f ns", name, (clock() - t0) * 1e9 / runs))
end
measure("arithmetic", arithmetic, 4999950000.0)
measure("calls", calls, 100000.0)
measure("properties", properties, 100000)
measure("methods", methods, 100000.0)
