// The program's own messages in the learner's language, through gettext:
// the --help texts and what `sorvan report` says. The tutor's screens are
// the system's and stay as they are.
#pragma once

#include <string>
#include <vector>

namespace frontend {

// Takes the language from the environment (messages and character set
// only: numbers keep the C form) and binds the catalog beside the program:
// share/locale of the build tree, or ../share/locale once installed.
void InitMessages(const std::string& exe_dir);

// A help text translated entry by entry: each option of a list (its line
// and the more indented lines under it) and each other paragraph is looked
// up on its own, so an entry without a translation stays in English while
// the rest is translated.
std::string LocalizedHelp(const std::string& text);
// Those entries, in order; an empty one stands for a blank line.
std::vector<std::string> HelpEntries(const std::string& text);

}  // namespace frontend
