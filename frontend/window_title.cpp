#include "frontend/window_title.h"

#include <cstdio>

namespace frontend {

std::string WindowTitle(const sv::LiveFigures& f, bool caps_lock) {
  std::string title = "Sorvan";
  if (!f.learner.empty()) title += " - " + f.learner;
  if (caps_lock) title += " - 大写锁定已打开，按 Caps Lock 关闭";
  if (!f.running) return title;
  const long s = f.seconds;
  char clock[32];
  if (s >= 3600)
    std::snprintf(clock, sizeof clock, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(clock, sizeof clock, "%ld:%02ld", s / 60, s % 60);
  title += std::string(" - ") + sv::RunKindTitle(f.kind) + " " + clock + " - 每分钟 " +
           std::to_string(f.speed) + (f.kind == sv::RunKind::Roots ? " 个字元" : " 个汉字");
  return title;
}

}  // namespace frontend
