// Console keys from the machine's BIOS buffer.
#include "platform/platform.h"
#include "platform/platform_state.h"

namespace sv {

namespace {

int pending_scan = -1;  // second half of an extended key that getch still owes
// A loop polling bioskey(1) on a machine without a host (a test) can never
// see a key arrive; after this many empty polls in a row the run ends as out
// of keys instead of spinning for good. With a host, the host decides.
constexpr unsigned long kMaxEmptyPolls = 1000000;
unsigned long empty_polls = 0;

pcm::KeyStroke WaitKey() {
  pcm::Machine& m = machine();
  RefreshLiveFigures();
  if (m.host()) m.host()->Present();
  if (!m.KeyWaiting() && m.host()) m.host()->WaitForKey();
  if (!m.KeyWaiting()) throw KeysExhausted{};
  empty_polls = 0;
  return m.PopKey();
}

}  // namespace

void ResetKeyboardState() {
  pending_scan = -1;
  empty_polls = 0;
}

int getch() {
  if (pending_scan >= 0) {
    const int scan = pending_scan;
    pending_scan = -1;
    return scan;
  }
  const pcm::KeyStroke k = WaitKey();
  if (k.ascii == 0) {
    pending_scan = k.scan;
    return 0;
  }
  return k.ascii;
}

int bioskey(int cmd) {
  pcm::Machine& m = machine();
  switch (cmd) {
    case 0: {
      const pcm::KeyStroke k = WaitKey();
      return k.scan << 8 | k.ascii;
    }
    case 1: {
      if (!m.KeyWaiting() && m.host()) {
        RefreshLiveFigures();
        m.host()->PollKeys();
      }
      if (!m.KeyWaiting()) {
        if (!m.host() && ++empty_polls >= kMaxEmptyPolls) {
          empty_polls = 0;
          throw KeysExhausted{};
        }
        return 0;
      }
      empty_polls = 0;
      const pcm::KeyStroke k = m.PeekKey();
      return (k.scan << 8 | k.ascii) ? (k.scan << 8 | k.ascii) : 1;
    }
    default:
      return 0;  // shift states: none held
  }
}

}  // namespace sv
