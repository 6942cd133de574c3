// The system's standard output, shown as a BIOS teletype shows it.
#include "machine/machine.h"

namespace emu {

namespace {
constexpr int kTextCols = 80, kTextRows = 25;
constexpr uint8_t kBel = 0x07;
}  // namespace

// Sets how many of the newest console bytes are retained. Trimming cuts from the front, and a
// limit of 0 empties the store and stops ConsoleWrite from adding to it.
void Machine::KeepConsole(size_t bytes) {
  kept_console_ = bytes;
  if (console_.size() > kept_console_) console_.erase(0, console_.size() - kept_console_);
}

// The retained copy takes the bytes raw, bells included. The host gets each bell as it is met,
// then the rest of the text in one call, so a bell in mid-text is reported before the characters
// around it.
void Machine::ConsoleWrite(const std::string& bytes) {
  if (kept_console_ > 0) {
    console_ += bytes;
    if (console_.size() > kept_console_) console_.erase(0, console_.size() - kept_console_);
  }
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    const uint8_t ch = static_cast<uint8_t>(c);
    if (ch == kBel) {
      ++bells_;
      if (host_) host_->OnBell();
      continue;
    }
    text += c;
    TeletypeChar(ch);
  }
  if (host_ && !text.empty()) host_->OnConsoleOutput(text);
}

void Machine::DrawCell(int column, int row, uint8_t ch) {
  if (!graphics_) {
    // Adding the comparison raises the generation only when the cell really changes, so rewriting
    // the same character does not count as a new picture.
    video_generation_ += text_[row * kTextCols + column] != ch;
    text_[row * kTextCols + column] = ch;
    return;
  }
  // The BIOS programs the planes itself: colour 15 glyph on colour 0, every plane.
  const uint8_t* g = RomGlyph(ch);
  uint32_t changed = 0;
  for (int r = 0; r < 16; ++r) {
    const long i = PixelIndex(column * 8, row * 16 + r);
    if (i < 0) continue;
    if (planar()) {
      // The multiplication copies the glyph row into all four plane bytes, 0x18 becoming
      // 0x18181818. Clear bits are written too, so the old background goes.
      changed |= planes_[i] ^ g[r] * 0x01010101u;
      planes_[i] = g[r] * 0x01010101u;
    } else {
      changed |= static_cast<uint32_t>(mono_[i] ^ g[r]);
      mono_[i] = g[r];
    }
  }
  video_generation_ += changed != 0;
}

void Machine::TeletypeChar(uint8_t ch) {
  const int cols = graphics_ ? width() / 8 : kTextCols;
  // The division drops a partial row: 348 / 16 gives 21 rows on Hercules, leaving 12 pixel rows
  // unused.
  const int rows = graphics_ ? height() / 16 : kTextRows;
  auto new_line = [&] {
    cursor_col_ = 0;
    if (++cursor_row_ >= rows) {
      if (graphics_) {
        cursor_row_ = 0;  // no scrolling in graphics mode: start again at the top
      } else {
        text_.erase(text_.begin(), text_.begin() + kTextCols);
        text_.insert(text_.end(), kTextCols, ' ');
        ++video_generation_;
        cursor_row_ = rows - 1;
      }
    }
  };
  switch (ch) {
    case '\r': cursor_col_ = 0; return;
    case '\n': new_line(); return;
    case '\b': if (cursor_col_ > 0) --cursor_col_; return;
    case '\t':
      // Blanks at least one cell, then runs to the next multiple of 8: from column 5 it clears 5,
      // 6 and 7.
      do {
        DrawCell(cursor_col_, cursor_row_, ' ');
        if (++cursor_col_ >= cols) { new_line(); return; }
      } while (cursor_col_ % 8 != 0);
      return;
    default: break;
  }
  DrawCell(cursor_col_, cursor_row_, ch);
  // The wrap comes at once, so a full line followed by '\n' leaves an empty row.
  if (++cursor_col_ >= cols) new_line();
}

}  // namespace emu
