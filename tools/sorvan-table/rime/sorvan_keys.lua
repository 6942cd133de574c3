-- The keys the tutor's composer takes itself while a code is typed: a digit
-- chooses on the page (1-9, 0 the tenth), ',' and '.' page back and on, Space
-- takes the first candidate of the page. A Space or a digit that chooses
-- nothing, or any other character, goes on to the program, as in the tutor,
-- and the code stays.
-- The fourth key commits the code's candidate when it is the only one; a
-- key after four commits the first candidate of the page (or drops a code
-- with none) and starts the next code. Keys 1-3 go to the speller.
local kRejected, kAccepted, kNoop = 0, 1, 2

-- The last segment, the index of the first candidate on its page and how
-- many candidates there are up to the end of the next page.
local function page_of(ctx, page_size)
  local seg = ctx.composition:back()
  if not seg or not seg.menu then return nil, 0, 0 end
  local start = (seg.selected_index // page_size) * page_size
  return seg, start, seg.menu:prepare(start + 2 * page_size)
end

local function processor(key, env)
  if key:release() or key:ctrl() or key:alt() or key:super() then return kNoop end
  local ctx = env.engine.context
  if not ctx:is_composing() then return kNoop end
  local c = key.keycode
  local page_size = env.engine.schema.page_size
  local seg, start, count = page_of(ctx, page_size)
  if (c >= 0x61 and c <= 0x7a) or c == 0x2f then
    local typed = #ctx.input
    if typed < 3 then return kNoop end
    if typed >= 4 then
      if count > start then ctx:select(start) else ctx:clear() end
    end
    ctx:push_input(string.char(c))
    if typed == 3 then
      local last = ctx.composition:back()
      if last and last.menu and last.menu:prepare(2) == 1 then ctx:select(0) end
    end
    return kAccepted
  end
  if c == 0x20 then
    if count > start then
      ctx:select(start)
      return kAccepted
    end
    return kRejected
  end
  if c >= 0x30 and c <= 0x39 then
    local index = start + (c - 0x30 + 9) % 10
    if index < count and index < start + page_size then
      ctx:select(index)
      return kAccepted
    end
    return kRejected
  end
  -- At the first or last page the key does nothing (the tutor beeps).
  if c == 0x2e then
    if start + page_size < count then seg.selected_index = start + page_size end
    return kAccepted
  end
  if c == 0x2c then
    if seg and start > 0 then seg.selected_index = start - page_size end
    return kAccepted
  end
  -- Any other character goes on to the program and the code stays.
  if c > 0x20 and c < 0x7f then return kRejected end
  return kNoop
end

return processor
