/*
 * Words the window's title from the live figures and decides when a host should put it up. Next
 * builds the title, compares it with the one last shown, and returns what to show and how long to
 * wait.
 */
#include "frontend/window_title.h"

#include <chrono>
#include <cstdio>

namespace frontend {

std::string WindowTitle(const sv::LiveFigures& f, bool caps_lock) {
  std::string title = "Sorvan";
  if (!f.learner.empty()) title += " - " + f.learner;
  if (caps_lock) title += " - 大写锁定已打开，按 Caps Lock 关闭";
  if (!f.running) return title;
  const long s = f.seconds;
  char clock[32];
  // 3725 seconds reads 1:02:05, and 65 seconds reads 1:05.
  if (s >= 3600)
    std::snprintf(clock, sizeof clock, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(clock, sizeof clock, "%ld:%02ld", s / 60, s % 60);
  title += std::string(" - ") + sv::RunKindTitle(f.kind) + " " + clock + " - 每分钟 " +
           std::to_string(f.speed) + (f.kind == sv::RunKind::Roots ? " 个字元" : " 个汉字");
  return title;
}

int64_t TitlePacer::NowMs() {
  using std::chrono::steady_clock;
  return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TitlePacer::Step TitlePacer::Next(const sv::LiveFigures& f, bool caps_lock, int64_t now_ms) {
  constexpr int64_t kPeriodMs = 1000;
  const std::string title = WindowTitle(f, caps_lock);
  Step step{std::nullopt, -1};
  if (title != shown_ && (now_ms - shown_at_ms_ >= kPeriodMs || caps_lock != caps_lock_shown_)) {
    step.show = title;
    shown_ = title;
    shown_at_ms_ = now_ms;
    caps_lock_shown_ = caps_lock;
  }
  // A new title held back by the once-a-second rule still has to be shown.
  if (!f.running && title == shown_) return step;
  const int64_t since_ms = now_ms - shown_at_ms_;
  // With a title shown at 5000 and now_ms 5300 the wait is 700, the rest of the period; once a
  // full period has passed, it is 1000.
  step.wait_ms = static_cast<int>(since_ms >= kPeriodMs ? kPeriodMs : kPeriodMs - since_ms);
  return step;
}

}  // namespace frontend
