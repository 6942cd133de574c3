// The one reader of screen dumps ("--- screen W H PROFILE ---", "Y X TEXT"
// lines, "--- end ---"; see frontend/headless/screen_dump.h) for the tests.
#pragma once

#include <string>
#include <vector>

namespace svtest {

class ScreenText {
 public:
  struct Run {
    int y = 0;  // pixel row of the glyph cells' top
    int x = 0;  // text column, from 1
    std::string text;  // UTF-8
  };

  // Lines of `dump` that are neither the frame nor a run are left out.
  explicit ScreenText(const std::string& dump);

  int width() const { return width_; }
  int height() const { return height_; }
  int profile() const { return profile_; }
  const std::vector<Run>& runs() const { return runs_; }
  const std::string& dump() const { return dump_; }

  // The runs as "Y X TEXT\n" lines, without the frame.
  std::string Lines() const;
  // Pixel row y as a line of text from column `from` on: each run at its
  // column (a non-ASCII character takes two), trailing blanks removed.
  std::string Row(int y, int from = 1) const;
  // The runs of pixel row y as "X TEXT | X TEXT ...".
  std::string RunsOf(int y) const;
  // Whether some row holds `text`.
  bool Has(const std::string& text) const;
  // Whether a run starts at (y, x) with `prefix`.
  bool Shows(int y, int x, const std::string& prefix) const;

 private:
  std::string dump_;
  int width_ = 0, height_ = 0, profile_ = -1;
  std::vector<Run> runs_;
};

// Text columns a UTF-8 text takes on the screen: two for a non-ASCII character.
int Columns(const std::string& utf8);

}  // namespace svtest
