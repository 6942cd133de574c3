// Console keys from the machine's BIOS buffer.
#include "platform/platform.h"
#include "platform/platform_state.h"

namespace sv {

namespace {

int pending_scan = -1;  // second half of an extended key that getch still owes
// The last bioskey(1) found no key and no key was taken since: a poll
// repeated now comes from a loop that waits for a key.
bool polled_empty = false;
KeyWaitObserver* key_wait_observer = nullptr;

void BeforeKeyWait() {
  if (key_wait_observer) key_wait_observer->BeforeKeyWait();
}

// The host shows the screen and waits until a key is in the buffer; with no
// host, or when the host has none to give, the run is out of keys.
void AwaitKey(emu::Machine& m) {
  BeforeKeyWait();
  if (m.host()) m.host()->Present();
  if (!m.KeyWaiting() && m.host()) m.host()->WaitForKey();
  if (!m.KeyWaiting()) throw KeysExhausted{};
}

emu::KeyStroke WaitKey() {
  emu::Machine& m = machine();
  AwaitKey(m);
  polled_empty = false;
  return m.PopKey();
}

}  // namespace

void ResetKeyboardState() {
  pending_scan = -1;
  polled_empty = false;
  key_wait_observer = nullptr;
}

void SetKeyWaitObserver(KeyWaitObserver* observer) { key_wait_observer = observer; }

int getch() {
  if (pending_scan >= 0) {
    const int scan = pending_scan;
    pending_scan = -1;
    return scan;
  }
  const emu::KeyStroke k = WaitKey();
  if (k.ascii == 0) {
    pending_scan = k.scan;
    return 0;
  }
  return k.ascii;
}

int bioskey(int cmd) {
  emu::Machine& m = machine();
  switch (cmd) {
    case 0: {
      const emu::KeyStroke k = WaitKey();
      return k.scan << 8 | k.ascii;
    }
    case 1: {
      // A poll is not a wait: the first that finds no key returns at once,
      // and only a loop that keeps polling waits as getch does.
      if (!m.KeyWaiting()) {
        if (polled_empty) {
          AwaitKey(m);
        } else if (m.host()) {
          BeforeKeyWait();
          m.host()->PollKeys();
        }
      }
      polled_empty = !m.KeyWaiting();
      if (polled_empty) return 0;
      const emu::KeyStroke k = m.PeekKey();
      return (k.scan << 8 | k.ascii) ? (k.scan << 8 | k.ascii) : 1;
    }
    default:
      return 0;  // shift states: none held
  }
}

}  // namespace sv
