// Key scripts: any text parses or is refused with its line and column, and a
// script that parses whole gives the same events when it is streamed in
// pieces cut anywhere, as a driver writing to --keys=- cuts it.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/headless/key_script.h"
#include "frontend/headless/key_script_format.h"

namespace {

using frontend::ScriptEvent;

bool Same(const ScriptEvent& a, const ScriptEvent& b) {
  return a.kind == b.kind && a.key.ascii == b.key.ascii && a.key.scan == b.key.scan &&
         a.wait_ms == b.wait_ms && a.name == b.name;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key script property broken: %s\n", what);
  std::abort();
}

// The events of `script` read from a stream that delivers it `piece` bytes
// at a time: each piece is one message of a packet socket, so every read the
// script makes ends at a cut.
std::vector<ScriptEvent> Streamed(const std::string& script, size_t piece) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) Fail("socketpair");
  for (size_t at = 0; at < script.size(); at += piece) {
    const size_t n = std::min(piece, script.size() - at);
    if (::write(fds[1], script.data() + at, n) != static_cast<ssize_t>(n)) Fail("write");
  }
  ::close(fds[1]);
  frontend::KeyScript stream;
  stream.Stream(fds[0]);
  std::vector<ScriptEvent> events;
  while (const ScriptEvent* e = stream.Peek()) {
    events.push_back(*e);
    stream.Pop();
  }
  ::close(fds[0]);
  return events;
}

}  // namespace

// The first byte sets the length of the stream's pieces; the rest is the script.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  const std::string script(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<ScriptEvent> events(1);  // a refusal appends nothing to these
  std::string error;
  if (!frontend::ParseKeyScript(script, &events, &error)) {
    int line = 0, column = 0;
    if (events.size() != 1) Fail("a refused script appended events");
    if (std::sscanf(error.c_str(), "line %d, column %d: ", &line, &column) != 2 || line < 1 ||
        column < 1)
      Fail("a refusal does not name its line and column");
    return 0;
  }
  events.erase(events.begin());

  // Few enough pieces that the socket holds them all before the reading starts.
  size_t piece = 1 + data[0];
  if (script.size() / piece > 64) piece = script.size() / 64 + 1;
  const std::vector<ScriptEvent> streamed = Streamed(script, piece);
  if (streamed.size() != events.size()) Fail("the stream gave another number of events");
  for (size_t k = 0; k < events.size(); ++k)
    if (!Same(events[k], streamed[k])) Fail("the stream gave another event");
  return 0;
}
