// The window's title, as every host words it: "Sorvan", the learner and,
// while a drill or test runs, its name, elapsed time and speed as its result
// window words them.
#pragma once

#include <string>

#include "shell/host.h"

namespace frontend {

// UTF-8, e.g. "Sorvan - 王 - 字元练习 1:05 - 每分钟 42 个字元". While Caps Lock
// is on (the host knows its keyboard's state) the title says so after the
// learner: the drills take no capital letter, and nothing on the PC's
// screen tells why every letter is refused.
std::string WindowTitle(const sv::LiveFigures& f, bool caps_lock = false);

}  // namespace frontend
