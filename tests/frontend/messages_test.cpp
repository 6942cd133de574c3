// The help texts cut into the entries that are translated one by one, and
// put together again unchanged where no translation is found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/messages.h"
#include "frontend/options.h"

namespace {

TEST(HelpMessages, GivenAHelpTextWhenCutThenEachOptionWithItsLinesAndEachParagraphIsOneEntry) {
  const std::string text =
      "Usage: x [OPTION]...\n"
      "       x report\n"
      "A tool.\n"
      "\n"
      "  --a=N      first\n"
      "             and more of it\n"
      "  --b        second\n"
      "  -c         third\n"
      "\n"
      "Exit status: 0;\n"
      "1 otherwise.\n";
  const std::vector<std::string> want = {
      "Usage: x [OPTION]...\n       x report\nA tool.",
      "",
      "  --a=N      first\n             and more of it",
      "  --b        second",
      "  -c         third",
      "",
      "Exit status: 0;\n1 otherwise.",
  };
  EXPECT_EQ(frontend::HelpEntries(text), want);
}

TEST(HelpMessages, GivenNoCatalogWhenLocalizedThenTheHelpComesBackAsItIs) {
  EXPECT_EQ(frontend::LocalizedHelp(frontend::HelpText()), frontend::HelpText());
  EXPECT_EQ(frontend::LocalizedHelp("a\n\n\nb\n"), "a\n\n\nb\n");
}

}  // namespace
