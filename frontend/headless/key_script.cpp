#include "frontend/headless/key_script.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace frontend {

bool KeyScript::LoadText(const std::string& text, std::string* error) {
  std::vector<ScriptEvent> parsed;
  if (!ParseKeyScript(text, &parsed, error)) return false;
  events_.insert(events_.end(), parsed.begin(), parsed.end());
  return true;
}

void KeyScript::Stream(int fd) {
  fd_ = fd;
  at_end_ = false;
}

size_t KeyScript::CompletePrefix(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '{') {
      ++i;
      continue;
    }
    if (i + 1 == text.size()) return i;  // maybe the first half of "{{"
    if (text[i + 1] == '{') {
      i += 2;
      continue;
    }
    size_t close = text.find_first_of("}\n", i + 1);
    if (close == std::string::npos) return i;  // the token's end has not come yet
    i = close + 1;  // a broken token is reported by the parser
  }
  return i;
}

void KeyScript::ParsePiece(const std::string& piece) {
  std::vector<ScriptEvent> parsed;
  std::string error;
  size_t error_at = 0;
  if (!ParseKeyScript(piece, &parsed, &error, line_, &error_at)) {
    // What was typed before the fault is taken as typed; the script ends
    // at the fault, as a script file with one would not run at all.
    std::fprintf(stderr, "sorvan: key script on standard input, %s\n", error.c_str());
    ParseKeyScript(piece.substr(0, error_at), &parsed, nullptr, line_);
    failed_ = true;
    at_end_ = true;
    pending_.clear();
  }
  events_.insert(events_.end(), parsed.begin(), parsed.end());
  line_ += static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
}

bool KeyScript::ReadMore() {
  if (at_end_) return false;
  char buf[4096];
  ssize_t n;
  do {
    n = ::read(fd_, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    at_end_ = true;
    if (!pending_.empty()) ParsePiece(pending_);
    pending_.clear();
    return false;
  }
  pending_.append(buf, static_cast<size_t>(n));
  const size_t cut = CompletePrefix(pending_);
  if (cut > 0) {
    const std::string piece = pending_.substr(0, cut);
    pending_.erase(0, cut);
    ParsePiece(piece);
  }
  return !at_end_;
}

const ScriptEvent* KeyScript::Peek() {
  while (events_.empty()) {
    if (!ReadMore() && events_.empty()) return nullptr;
  }
  return &events_.front();
}

void KeyScript::Pop() {
  if (!events_.empty()) events_.pop_front();
}

}  // namespace frontend
