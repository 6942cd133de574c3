#include "frontend/headless/key_script.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "frontend/stop_signals.h"

namespace frontend {

namespace {

// Waits until `fd` has something to read (or its end); false when a stop
// signal came first.
bool AwaitInput(int fd) {
  struct pollfd fds[2] = {{fd, POLLIN, 0}, {StopSignalWakeFd(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  while (!StopSignalPending() && ::poll(fds, count, -1) < 0 && errno == EINTR) {
  }
  return !StopSignalPending();
}

}  // namespace

bool ScriptReader::Next(Piece* piece) {
  while (!at_end_) {
    char buf[4096];
    ssize_t n;
    // A signal asking the program to end breaks off the wait, also one
    // that comes just before it (its byte wakes the poll); the host ends
    // the run.
    do {
      if (!AwaitInput(fd_)) return false;
      n = ::read(fd_, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    size_t cut;
    if (n <= 0) {
      at_end_ = true;
      cut = pending_.size();  // whatever is left, a broken token included
    } else {
      pending_.append(buf, static_cast<size_t>(n));
      cut = KeyScript::CompletePrefix(pending_);
    }
    if (cut == 0) continue;
    piece->text.assign(pending_, 0, cut);
    piece->line = line_;
    piece->column = column_;
    for (char c : piece->text) {
      if (c == '\n') {
        ++line_;
        column_ = 1;
      } else {
        ++column_;
      }
    }
    pending_.erase(0, cut);
    return true;
  }
  return false;
}

bool KeyScript::LoadText(const std::string& text, std::string* error) {
  std::vector<ScriptEvent> parsed;
  if (!ParseKeyScript(text, &parsed, error)) return false;
  events_.insert(events_.end(), parsed.begin(), parsed.end());
  return true;
}

void KeyScript::Stream(int fd) { reader_.emplace(fd); }

bool KeyScript::Check(int fd, std::string* error) {
  ScriptReader reader(fd);
  ScriptReader::Piece piece;
  std::vector<ScriptEvent> parsed;
  while (reader.Next(&piece)) {
    parsed.clear();
    if (!ParseKeyScript(piece.text, &parsed, error, piece.line, piece.column)) return false;
  }
  return true;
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

bool KeyScript::ReadMore() {
  if (!reader_) return false;
  ScriptReader::Piece piece;
  if (!reader_->Next(&piece)) return false;
  std::vector<ScriptEvent> parsed;
  std::string error;
  size_t error_at = 0;
  if (!ParseKeyScript(piece.text, &parsed, &error, piece.line, piece.column, &error_at)) {
    // What was typed before the fault is taken as typed; the script ends
    // at the fault, as a script file with one would not run at all.
    std::fprintf(stderr, "sorvan: key script %s\n", error.c_str());
    parsed.clear();
    ParseKeyScript(piece.text.substr(0, error_at), &parsed, nullptr, piece.line, piece.column);
    failed_ = true;
    reader_.reset();
  }
  events_.insert(events_.end(), parsed.begin(), parsed.end());
  return true;
}

const ScriptEvent* KeyScript::Peek() {
  while (events_.empty()) {
    if (!ReadMore()) return nullptr;
  }
  return &events_.front();
}

void KeyScript::Pop() {
  if (!events_.empty()) events_.pop_front();
}

}  // namespace frontend
