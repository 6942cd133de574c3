// The system's standard output on the host's, in UTF-8.
#include "frontend/console_echo.h"

#include <gtest/gtest.h>

#include <string>

#include "base/terminal_text.h"
#include "tests/support/utf8.h"

namespace svtest {
namespace {

std::string Echoed(const std::string& bytes) {
  ::testing::internal::CaptureStdout();
  frontend::EchoConsole(bytes);
  return ::testing::internal::GetCapturedStdout();
}

// The echo converts as the history does: a byte that is no character is one
// U+FFFD on the terminal, never a raw byte of another character set.
TEST(ConsoleEcho, GivenTheSystemsBytesWhenEchoedThenTheTerminalGetsUtf8WithOneMarkPerBadPlace) {
  const struct {
    std::string gb;
    std::string utf8;
  } cases[] = {
      {"ok\r\n", "ok\r\n"},
      {"文件 help.hlp 不存在", U8(u8"文件 help.hlp 不存在")},
      {"a\ab\a", "ab"},                                        // the bell sounds, it is not shown
      {"\xaa\xa1" "A", U8(u8"\uFFFDA")},                       // a place GB2312 leaves empty
      {"\x80\xff", U8(u8"\uFFFD\uFFFD")},                      // no GB2312 at all
      {"\xb0" "A", U8(u8"\uFFFDA")},                           // a lead byte without its partner
      {"字\xb0", U8(u8"字\uFFFD")},                             // half a character at the end
      {"\a", ""},
      // A control byte is shown, not obeyed: ESC would start a terminal's
      // sequence. Line ends and tabs are the messages' own.
      {"A\x1b]0;x\x07\x1b[2JB", "A^[]0;x^[[2JB"},
      {"\x01\x7f\b", "^A^?^H"},
      {"a\tb\r\n", "a\tb\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Echoed(c.gb), c.utf8) << c.utf8;
}

// A name on the terminal keeps none of its control bytes: C0, DEL and the
// C1 controls UTF-8 can carry (CSI, U+009B, opens a sequence as ESC [ does).
TEST(TerminalText, GivenControlsInANameThenEachIsShownInCaretNotation) {
  EXPECT_EQ(sv::TerminalText("A\nB\tC"), "A^JB^IC");
  EXPECT_EQ(sv::TerminalText("\xc2\x9b" "2J" "\xc2\x85"), "M-^[2JM-^E");
  EXPECT_EQ(sv::TerminalText(U8(u8"王\u00a0芳")), U8(u8"王\u00a0芳"));  // U+00A0 is no control
}

}  // namespace
}  // namespace svtest
