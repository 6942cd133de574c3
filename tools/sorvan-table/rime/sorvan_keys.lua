-- The keys the tutor's composer takes itself while a code is typed: a digit
-- chooses on the page (1-9, 0 the tenth), ',' and '.' page back and on, Space
-- takes the first candidate of the page. A Space or a digit that chooses
-- nothing, or any other character, goes on to the program, as in the tutor,
-- and the code stays.
-- The fourth key commits the code's candidate when it is the only one; a
-- key after four commits the first candidate of the page (or drops a code
-- with none) and starts the next code. Keys 1-3 go to the speller.
-- The menu holds the current page alone (sorvan_pages): its candidates are
-- the page's, and turning a page composes the code again from its start.
local kRejected, kAccepted, kNoop = 0, 1, 2

-- How many candidates the page has.
local function page_count(ctx)
  local seg = ctx.composition:back()
  if not seg or not seg.menu then return 0 end
  return seg.menu:prepare(10)
end

-- Shows the page that starts at `start` of the code typed.
local function show_page(ctx, start)
  ctx:set_property("sorvan_page", ctx.input .. " " .. start)
  ctx:refresh_non_confirmed_composition()
end

-- ',' and '.': where the page before and after starts, as sorvan_pages
-- found them; at the first or last page the key does nothing (the tutor
-- beeps).
local function turn_page(ctx, c)
  page_count(ctx)
  local after, before = ctx:get_property("sorvan_pages"):match("^(%S+) (%d+)$")
  local code, at = ctx:get_property("sorvan_page"):match("^(%S+) (%d+)$")
  local start = code == ctx.input and tonumber(at) or 0
  if c == 0x2e and after and after ~= "-" then show_page(ctx, after) end
  if c == 0x2c and before and start > 0 then show_page(ctx, before) end
  return kAccepted
end

local function last_page(ctx)
  return ctx:get_property("sorvan_pages"):sub(1, 1) == "-"
end

local function code_key(ctx, c)
  local typed = #ctx.input
  if typed < 3 then return kNoop end
  if typed >= 4 then
    if page_count(ctx) > 0 then ctx:select(0) else ctx:clear() end
  end
  ctx:push_input(string.char(c))
  if typed == 3 and page_count(ctx) == 1 and last_page(ctx) then ctx:select(0) end
  return kAccepted
end

local function processor(key, env)
  if key:release() or key:ctrl() or key:alt() or key:super() then return kNoop end
  local ctx = env.engine.context
  local c = key.keycode
  local is_code_key = (c >= 0x61 and c <= 0x7a) or c == 0x2f
  -- A new or changed code starts at its first page.
  if (is_code_key or not ctx:is_composing()) and ctx:get_property("sorvan_page") ~= "" then
    ctx:set_property("sorvan_page", "")
  end
  if not ctx:is_composing() then return kNoop end
  if is_code_key then return code_key(ctx, c) end
  if c == 0x2c or c == 0x2e then return turn_page(ctx, c) end
  if c == 0x20 or (c >= 0x30 and c <= 0x39) then
    local index = c == 0x20 and 0 or (c - 0x30 + 9) % 10
    if index < page_count(ctx) then
      ctx:select(index)
      return kAccepted
    end
    return kRejected
  end
  -- Any other character goes on to the program and the code stays.
  if c > 0x20 and c < 0x7f then return kRejected end
  return kNoop
end

return processor
