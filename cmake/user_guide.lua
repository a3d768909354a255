-- Makes the plain-text user guide from the README (pandoc --lua-filter, plain output): the
-- parts between "<!-- source tree only -->" and "<!-- end source tree only -->" left out,
-- headings underlined, and each table given column widths that fit the page, so that it comes
-- out as a plain-text table with its cells wrapped. A table whose cells cannot share the page
-- (a message too long to sit beside another column) becomes a list of its rows: the first
-- cell, and the others indented below it.

local COLUMNS = 79
local INDENT = 2 -- before a table's rows

local function marker(block, text)
  return block.t == "RawBlock" and block.format == "html"
    and block.text:match("^%s*<!%-%- " .. text .. " %-%->%s*$") ~= nil
end

-- Drops the parts for the source tree only and the other HTML comments.
local function without_source_tree_parts(blocks)
  local kept = pandoc.List()
  local skipping = false
  for _, block in ipairs(blocks) do
    if marker(block, "source tree only") then
      skipping = true
    elseif marker(block, "end source tree only") then
      skipping = false
    elseif not skipping and not (block.t == "RawBlock" and block.format == "html") then
      kept:insert(block)
    end
  end
  return kept
end

-- The length of a cell's text on one line and of its longest piece that cannot be broken:
-- the text between two spaces, a code span counted whole (its own blanks included), so that
-- "(`--update PITPREP2.TXT`:" is one piece.
local function cell_lengths(cell)
  local whole = utf8.len(pandoc.utils.stringify(cell.contents)) or 0
  local piece, run = 0, 0
  local function walk(inlines)
    for _, inline in ipairs(inlines) do
      if inline.t == "Space" or inline.t == "SoftBreak" or inline.t == "LineBreak" then
        run = 0
      elseif inline.t == "Str" or inline.t == "Code" then
        run = run + (utf8.len(inline.text) or 0)
      elseif inline.content ~= nil then
        walk(inline.content)
      end
      piece = math.max(piece, run)
    end
  end
  for _, block in ipairs(cell.contents) do
    run = 0
    if block.t == "Plain" or block.t == "Para" then walk(block.content) end
  end
  return whole, piece
end

local function all_rows(tbl)
  local rows = pandoc.List()
  rows:extend(tbl.head.rows)
  for _, body in ipairs(tbl.bodies) do rows:extend(body.body) end
  return rows
end

-- A Markdown table gives every row all its cells.
local function column_count(tbl)
  return #all_rows(tbl)[1].cells
end

-- Widths as parts of the page: each column at least its longest piece, the room left shared
-- out by how much more its longest cell would take. Nil when the pieces alone overfill it.
local function column_widths(tbl)
  local count = column_count(tbl)
  local natural, least = {}, {}
  for i = 1, count do natural[i], least[i] = 1, 1 end
  for _, row in ipairs(all_rows(tbl)) do
    for i, cell in ipairs(row.cells) do
      local whole, piece = cell_lengths(cell)
      natural[i] = math.max(natural[i], whole)
      least[i] = math.max(least[i], piece + 2) -- pandoc keeps two more for a column's piece
    end
  end
  local room = COLUMNS - INDENT - (count - 1) -- a blank between two columns
  local sum_least, sum_more = 0, 0
  for i = 1, count do
    sum_least = sum_least + least[i]
    sum_more = sum_more + (natural[i] - least[i])
  end
  if sum_least > room then return nil end
  local spare = math.min(room - sum_least, sum_more)
  local widths = {}
  for i = 1, count do
    local share = sum_more > 0 and spare * (natural[i] - least[i]) / sum_more or 0
    widths[i] = math.floor(least[i] + share)
  end
  return widths
end

-- The rows as a list: an item a row, its first cell, then each other cell as a paragraph of
-- its own led by its column's heading ("what to do: ...").
local function rows_as_list(tbl)
  local headings = {}
  local head = tbl.head.rows[1]
  for i = 2, column_count(tbl) do
    headings[i] = head and pandoc.utils.stringify(head.cells[i].contents) or ""
  end
  local items = pandoc.List()
  for _, body in ipairs(tbl.bodies) do
    for _, row in ipairs(body.body) do
      local item = pandoc.List()
      item:insert(pandoc.Para(pandoc.utils.blocks_to_inlines(row.cells[1].contents)))
      for i = 2, #row.cells do
        local text = pandoc.List()
        if headings[i] ~= "" then
          text:extend({ pandoc.Str(headings[i] .. ":"), pandoc.Space() })
        end
        text:extend(pandoc.utils.blocks_to_inlines(row.cells[i].contents))
        item:insert(pandoc.Para(text))
      end
      items:insert(item)
    end
  end
  return pandoc.BulletList(items)
end

function Table(tbl)
  local widths = column_widths(tbl)
  if widths == nil then return rows_as_list(tbl) end
  local simple = pandoc.utils.to_simple_table(tbl)
  for i = 1, #simple.widths do
    -- Half a character more, so that the page's width times it rounds down to the width.
    simple.widths[i] = (widths[i] + 0.5) / COLUMNS
  end
  return pandoc.utils.from_simple_table(simple)
end

function Header(header)
  local title = pandoc.utils.stringify(header.content)
  local rule = header.level == 1 and "=" or "-"
  return pandoc.Plain({ pandoc.Str(title), pandoc.LineBreak(),
    pandoc.Str(string.rep(rule, utf8.len(title))) })
end

return {
  { Blocks = without_source_tree_parts },
  { Table = Table, Header = Header },
}
