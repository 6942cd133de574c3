// The keys of a headless run, read from a file descriptor (standard input or
// the script file) piece by piece as the system asks for keys and parsed as
// they arrive: memory stays the same for a script of any length, and a
// driver can look at the screen before it decides what to type next.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "frontend/headless/key_script_format.h"

namespace frontend {

// A script read from a file descriptor in pieces that end where a token
// ends, each with the place of its first byte.
class ScriptReader {
 public:
  struct Piece {
    std::string text;
    int line = 1;
    int column = 1;
  };
  explicit ScriptReader(int fd) : fd_(fd) {}
  // The next piece, reading (blocking) until one is whole or the stream ends;
  // false once the stream has ended and every piece was given.
  bool Next(Piece* piece);

 private:
  int fd_;
  bool at_end_ = false;
  std::string pending_;  // read, not given yet
  int line_ = 1;         // place of pending_'s first byte
  int column_ = 1;
};

class KeyScript {
 public:
  // A script given whole (tests); false and `error` set when it does not parse.
  bool LoadText(const std::string& text, std::string* error);
  // Reads the script from `fd` as it arrives. A piece that does not parse is
  // reported on standard error; the events before the fault stay and the
  // script ends there (failed()).
  void Stream(int fd);
  // A streamed script broke off at a fault.
  bool failed() const { return failed_; }
  // Reads `fd` to its end through the same reader and parser, keeping no
  // event: false and the first error ("line 3, column 7: ...") when the
  // script does not parse. A script file is checked so before it is streamed.
  static bool Check(int fd, std::string* error);

  // The next event, reading more of the stream when none is parsed yet
  // (blocking); nullptr when the script has ended.
  const ScriptEvent* Peek();
  void Pop();

  // Cut point of `text`: the length of its longest prefix that holds only
  // whole tokens (an unfinished "{..." at the end stays for later).
  static size_t CompletePrefix(const std::string& text);

 private:
  bool ReadMore();  // false at the end of the stream

  std::deque<ScriptEvent> events_;
  std::optional<ScriptReader> reader_;
  bool failed_ = false;
};

}  // namespace frontend
