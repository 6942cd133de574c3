/*
 * Parses a screen dump once, in the constructor, into runs of text with their positions, and
 * answers the queries from those runs. Row rebuilds a pixel row by column and Has searches such
 * rows, so a text may span several runs, while Shows looks at one run at a time.
 */
#include "tests/support/screen_text.h"

#include <cstdio>
#include <set>
#include <sstream>

namespace svtest {

namespace {

// Bytes of the UTF-8 character that starts with `lead`.
size_t CharBytes(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

}  // namespace

int Columns(const std::string& utf8) {
  int n = 0;
  for (size_t i = 0; i < utf8.size(); i += CharBytes(static_cast<unsigned char>(utf8[i])))
    n += static_cast<unsigned char>(utf8[i]) < 0x80 ? 1 : 2;
  return n;
}

ScreenText::ScreenText(const std::string& dump) : dump_(dump) {
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("--- screen ", 0) == 0) {
      std::sscanf(line.c_str(), "--- screen %d %d %d", &width_, &height_, &profile_);
      continue;
    }
    Run r;
    int used = 0;
    // %n stores the bytes read so far and is not counted in the result, so 2 is a full match. "32
    // 5 abc" gives y 32, x 5, used 5 and the text "abc"; the end line fails at its first number.
    if (std::sscanf(line.c_str(), "%d %d %n", &r.y, &r.x, &used) < 2 || used == 0) continue;
    r.text = line.substr(used);
    runs_.push_back(r);
  }
}

std::string ScreenText::Lines() const {
  std::string out;
  for (const Run& r : runs_) out += std::to_string(r.y) + " " + std::to_string(r.x) + " " + r.text + "\n";
  return out;
}

std::string ScreenText::Row(int y, int from) const {
  std::string row;
  int width = 0;
  for (const Run& r : runs_) {
    if (r.y != y) continue;
    // Columns count from 1 and width from 0: a run at column 5 after two filled columns needs 5 -
    // 1 - 2 = 2 blanks.
    if (width + 1 < r.x) {
      row.append(r.x - 1 - width, ' ');
      width = r.x - 1;
    }
    row += r.text;
    width += Columns(r.text);
  }
  while (!row.empty() && row.back() == ' ') row.pop_back();
  size_t at = 0;
  // Steps over whole characters, so a from that falls on the second half of a wide character
  // starts after it.
  for (int col = 1; col < from && at < row.size(); ++col) {
    const unsigned char c = static_cast<unsigned char>(row[at]);
    at += CharBytes(c);
    if (c >= 0x80) ++col;
  }
  return row.substr(at);
}

std::string ScreenText::RunsOf(int y) const {
  std::string out;
  for (const Run& r : runs_) {
    if (r.y == y) out += (out.empty() ? "" : " | ") + std::to_string(r.x) + " " + r.text;
  }
  return out;
}

bool ScreenText::Has(const std::string& text) const {
  std::set<int> rows;
  for (const Run& r : runs_) rows.insert(r.y);
  for (int y : rows)
    if (Row(y).find(text) != std::string::npos) return true;
  return false;
}

bool ScreenText::Shows(int y, int x, const std::string& prefix) const {
  for (const Run& r : runs_)
    if (r.y == y && r.x == x && r.text.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace svtest
