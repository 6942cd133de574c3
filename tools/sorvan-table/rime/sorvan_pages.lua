-- The tutor's pages: as many candidates from the page's first as fit in 50
-- columns, each its width (two columns a Chinese character, a wildcard's
-- code after it) and 3 more. Rime's pages are counts and its page size is
-- fixed per schema, so the menu holds the current page alone: sorvan_keys
-- pages by setting where it starts and composing the code again.
local kPageWidth = 50

local function width(cand)
  local w = 0
  for _, c in utf8.codes(cand.text) do w = w + (c < 0x80 and 1 or 2) end
  if cand.type == "wildcard" then w = w + #cand.comment end
  return w + 3
end

-- Where the page before `start` starts: back from it as many as fit.
local function back_from(widths, start)
  local used, i = 0, start
  while i > 0 and used + widths[i] <= kPageWidth do
    used = used + widths[i]
    i = i - 1
  end
  return i
end

local function filter(input, env)
  local ctx = env.engine.context
  local start = 0
  local code, at = ctx:get_property("sorvan_page"):match("^(%S+) (%d+)$")
  if code == ctx.input then start = tonumber(at) end
  local widths, i, used, shown, more = {}, 0, 0, {}, false
  for cand in input:iter() do
    local w = width(cand)
    if i >= start then
      if used + w > kPageWidth then
        more = true
        break
      end
      used = used + w
      shown[#shown + 1] = cand
    end
    i = i + 1
    widths[i] = w
  end
  ctx:set_property("sorvan_pages", (more and tostring(i) or "-") .. " " .. back_from(widths, start))
  for _, cand in ipairs(shown) do yield(cand) end
end

return filter
