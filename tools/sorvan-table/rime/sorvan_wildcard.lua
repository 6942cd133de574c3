-- The '/' wildcard: each '/' stands for one key. A code with at least one
-- letter and one '/' lists the single characters whose codes have as many
-- keys and the same letters where it has letters, in the tutor's order (key
-- by key, then as the table holds them), each with its code as comment.
local table_chars = require("sorvan_chars")

local function matches(code, input, n)
  for j = 1, n do
    local t = input:byte(j)
    if t ~= 47 and t ~= code:byte(j) then return false end
  end
  return true
end

local function translator(input, seg, env)
  if not input:find("/", 1, true) or not input:find("[a-z]") then return end
  local n = #input
  local codes, chars = table_chars.codes, table_chars.chars
  for i = 1, #codes do
    local code = codes[i]
    if #code == n and matches(code, input, n) then
      yield(Candidate("wildcard", seg.start, seg._end, chars[i], code))
    end
  end
end

return translator
