// A question answered with Y or N before a step that cannot be undone.
#pragma once

namespace sv {

// A result-style window titled `title`: `what` says what the step does,
// `question` asks for Y/N. True only for Y or y; Enter, Esc, N and every
// other key keep things as they are. The window is closed (its title bar
// turns inactive) before it returns.
bool AskYesNo(const char* title, const char* what, const char* question);

}  // namespace sv
