// The window's title, as every host words it: "Sorvan", the learner and,
// while a drill or test runs, its name, elapsed time and speed as its result
// window words them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/host.h"

namespace frontend {

// UTF-8, e.g. "Sorvan - 王 - 字元练习 1:05 - 每分钟 42 个字元". While Caps Lock
// is on (the host knows its keyboard's state) the title says so after the
// learner: the drills take no capital letter, and nothing on the PC's
// screen tells why every letter is refused.
std::string WindowTitle(const sv::LiveFigures& f, bool caps_lock = false);

// When a host puts a new title up: at most once a second, so the figures
// do not flicker, but a change of Caps Lock at once. Times are a steady
// clock's milliseconds (no <chrono> here: GB2312 sources include this).
class TitlePacer {
 public:
  explicit TitlePacer(std::string shown = "") : shown_(std::move(shown)) {}
  struct Step {
    std::optional<std::string> show;  // the title to put up now, if any
    int wait_ms;                      // until the next look; -1: no need to look
  };
  Step Next(const sv::LiveFigures& f, bool caps_lock, int64_t now_ms);
  // The title shown at `now_ms` counts from then (a window just opened).
  void ShownAt(int64_t now_ms) { shown_at_ms_ = now_ms; }
  // The steady clock's milliseconds now.
  static int64_t NowMs();

 private:
  std::string shown_;
  int64_t shown_at_ms_ = 0;
  bool caps_lock_shown_ = false;  // whether shown_ says Caps Lock is on
};

}  // namespace frontend
