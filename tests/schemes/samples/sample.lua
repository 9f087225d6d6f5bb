-- Inventory helpers
--[==[ A long comment
that holds ]] and
spans lines ]==]
local inventory = {
  apples = 3,
  pears = 0x1F,
  ["kiwi fruit"] = 1.5e2,
}

local function count(t)
  local n = 0
  for _, v in pairs(t) do
    n = n + v
  end
  return n
end

function inventory:add(name, k)
  if k == nil then
    k = 1
  elseif k < 0 then
    error("negative: " .. tostring(k))
  else
    self[name] = (self[name] or 0) + k
  end
end

local text = [[
a long string with "quotes"
and 'more']]
local i <const> = 10
repeat
  i = i - 1
  if i % 2 == 0 then goto continue end
  print('odd \t', i, #inventory)
  ::continue::
until i <= 0
while false do break end
return count(inventory) // 2
