// Section text files of any bytes in the tutorial reader and in the
// comprehensive test. The reader keeps its place at the start of a line of
// the section it loaded, and a line down then up (or up then down) comes back
// to the same line. The test's page walkers take an article typed right to
// its end without one error, counting every byte typed.
#include <cstring>
#include <string>
#include <vector>

#include "base/screen.h"
#include "engine/ssorvan.h"
#include "tests/fuzz/fuzz_support.h"
#include "typing_test/testsorvan.h"
#include "ui/reader.h"

namespace {

using svfuzz::Broken;

constexpr int kMaxSectionBytes = 20000;

void Read(svfuzz::Input& in, emu::Machine& m) {
  const int code = in.Byte() % 12;
  const int keys = in.Byte() % 16;
  for (int k = 0; k < keys; ++k) {
    const uint8_t b = in.Byte();
    const emu::KeyStroke moves[] = {svfuzz::kUp, svfuzz::kDown, svfuzz::kPgUp, svfuzz::kPgDn};
    m.PushKey(b % 5 < 4 ? moves[b % 5] : svfuzz::Byte(b));
  }
  // An arrow's run of presses drops the first other key after it.
  m.PushKey(svfuzz::kEsc);
  m.PushKey(svfuzz::kEsc);
  svfuzz::Scratch().Write("help.hlp", in.Rest());

  sv::Reader reader;
  try {
    reader.Play(code, "T", "help.hlp");
  } catch (const sv::KeysExhausted&) {
    // Both Esc went to a run of arrows; the section is loaded all the same.
  }
  const unsigned char* buf = sv::Reader::text_buff;
  const unsigned char* end = static_cast<const unsigned char*>(std::memchr(buf, '^', kMaxSectionBytes + 1));
  if (end == nullptr) Broken("a section runs past its 20000 bytes");
  unsigned char*& at = sv::Reader::text_point;
  if (at < buf || at > end || (at > buf && at[-1] != '\n')) Broken("the reader's place is not a line's start");
  for (int step = 0; step < 4; ++step) {
    const unsigned char* from = at;
    reader.DoDown();
    if (at != from) {
      reader.DoUp();
      if (at != from) Broken("a line down and up again is another line");
      reader.DoDown();
    }
    const unsigned char* below = at;
    reader.DoUp();
    if (at != below) {
      reader.DoDown();
      if (at != below) Broken("a line up and down again is another line");
    }
    reader.DoDown();
  }
}

// The keys that type the loaded article right, as the walkers take it: spaces
// and line ends are not typed, a character is its two bytes, other bytes are
// themselves. False when a byte cannot be typed as a key the composer passes.
bool RightKeys(std::vector<emu::KeyStroke>* keys, int* typed) {
  for (const unsigned char* p = sv::Sorvantest::text_buff; *p != '^';) {
    if (*p == ' ') {
      ++p;
    } else if (*p == '\r') {
      p += 2;
    } else if (*p >= 0xA0) {
      if (p[1] < 0xA0) return false;
      keys->push_back(svfuzz::Byte(p[0]));
      keys->push_back(svfuzz::Byte(p[1]));
      p += 2;
      *typed += 2;
    } else {
      const bool passed = *p >= 0x21 && *p <= 0x9F && !(*p >= 'a' && *p <= 'z') && *p != '/';
      if (!passed) return false;
      keys->push_back(svfuzz::Byte(*p++));
      *typed += 1;
    }
  }
  return true;
}

void Test(svfuzz::Input& in, emu::Machine& m, bool right) {
  std::vector<emu::KeyStroke> keys;
  const int n = in.Byte() % 64;
  for (int k = 0; k < n; ++k) {
    const uint8_t b = in.Byte();
    const emu::KeyStroke special[] = {svfuzz::kEsc, svfuzz::kBackspace, svfuzz::kF1};
    keys.push_back(b % 8 < 3 ? special[b % 8] : svfuzz::Byte(in.Byte()));
  }
  svfuzz::Scratch().Write("testtext.txt", in.Rest());

  sv::Sorvantest test;
  test.Init(sv::graph_driver.graph_driver);
  test.InitTest();
  test.LoadText();
  int typed = 0;
  std::vector<emu::KeyStroke> right_keys;
  if (right && RightKeys(&right_keys, &typed)) {
    keys = right_keys;
    keys.push_back(svfuzz::Byte('n'));  // no second test
  } else {
    right = false;
  }
  for (const emu::KeyStroke& k : keys) m.PushKey(k);
  bool ran_out = false;
  try {
    test.PlayText();
  } catch (const sv::KeysExhausted&) {
    ran_out = true;
  }
  test.CloseTest();
  if (!right) return;
  if (ran_out) Broken("an article typed right did not come to its end");
  if (sv::Sorvantest::error_count != 0) Broken("an article typed right has errors");
  if (sv::Sorvantest::count != typed) Broken("the bytes typed were counted otherwise");
}

}  // namespace

// Byte 0: the reader or the test (bit 0), the adapter (bits 1-2), for the
// test whether the article is typed right (bit 3). Then the reader's section
// and keys, or the test's keys; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  svfuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  emu::Machine& m = svfuzz::FreshMachine(svfuzz::AdapterOf(mode >> 1));
  svfuzz::KeysRunOut keys(m);
  sv::InitSorvan();
  if (mode & 1)
    Test(in, m, mode & 8);
  else
    Read(in, m);
  return 0;
}
