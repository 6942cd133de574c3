// The keys of a headless run: a whole script read up front, or a stream read
// from a file descriptor piece by piece as the system asks for keys, so a
// driver can look at the screen before it decides what to type next.
#pragma once

#include <deque>
#include <string>

#include "frontend/headless/key_script_format.h"

namespace frontend {

class KeyScript {
 public:
  // A script given whole; false and `error` set when it does not parse.
  bool LoadText(const std::string& text, std::string* error);
  // Reads the script from `fd` (standard input) as it arrives. A piece that
  // does not parse is reported on standard error; the events before the
  // fault stay and the script ends there (failed()).
  void Stream(int fd);
  // A streamed script broke off at a fault.
  bool failed() const { return failed_; }

  // The next event, reading more of the stream when none is parsed yet
  // (blocking); nullptr when the script has ended.
  const ScriptEvent* Peek();
  void Pop();

  // Cut point of `text`: the length of its longest prefix that holds only
  // whole tokens (an unfinished "{..." at the end stays for later).
  static size_t CompletePrefix(const std::string& text);

 private:
  bool ReadMore();  // false at the end of the stream
  void ParsePiece(const std::string& piece);

  std::deque<ScriptEvent> events_;
  int fd_ = -1;
  bool at_end_ = true;
  bool failed_ = false;
  std::string pending_;  // streamed text not parsed yet
  int line_ = 1;         // line number of pending_'s start
};

}  // namespace frontend
