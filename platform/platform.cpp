// The run: the current machine, standard output, exit, ports and memory.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_state.h"

namespace sv {

// Holds the current machine, sends console, port and video calls to it, and resets the other
// services for a new run. The machine is not owned: whoever calls SetMachine keeps it alive while
// it is set.
emu::Machine* detail::current_machine = nullptr;

namespace {
uint64_t machines_set = 0;
}  // namespace

void SetMachine(emu::Machine* m) {
  detail::current_machine = m;
  // Counts even when the same pointer is set again, so marks taken before the call stop matching.
  ++machines_set;
}

void ResetServices(unsigned long free_memory) {
  ResetGraphicsState();
  ResetKeyboardState();
  ResetFileState();
  srand(1);
  // free() adds a block's size back to this budget, so a block kept across the reset would later
  // raise it above `free_memory`.
  SetFreeMemory(free_memory);
}

void detail::NoMachine() {
  throw std::logic_error("sv::machine(): no machine is set (call sv::SetMachine first)");
}

bool HaveMachine() { return detail::current_machine != nullptr; }

void exit(int status) { throw ProgramExit{status}; }

int printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = FormatV(format, ap);
  va_end(ap);
  machine().ConsoleWrite(text);
  return static_cast<int>(text.size());
}

std::string FormatV(const char* format, va_list ap) {
  va_list copy;
  // The first vsnprintf uses up the list it is given; the copy keeps `ap` fresh for the second
  // pass.
  va_copy(copy, ap);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  // `n` leaves out the terminator: 255 characters still fit in `small`, 256 take the second pass
  // with 257 bytes.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, ap);
  return std::string(big.data(), n);
}

void outportb(unsigned port, unsigned char value) { machine().Out(static_cast<uint16_t>(port), value); }
unsigned char inportb(unsigned port) { return machine().In(static_cast<uint16_t>(port)); }

void copy_video_rows(int top, int n, std::string* picture) { machine().CopyRows(top, n, picture); }

bool same_video_rows(int top, int n, const std::string& picture) {
  return machine().SameRows(top, n, picture);
}

VideoMark video_mark() { return {machines_set, machine().video_generation()}; }

void delay_steps(unsigned steps) {
  emu::Machine& m = machine();
  m.DelaySteps(steps);
  if (m.host()) m.host()->Delay(steps);
}

}  // namespace sv
