// The registry user.tst of any bytes through the log-in (a learner chosen
// from the list, or a new one typing a name of any keys), a save of new
// results and the ranking. Every whole record of another learner stays byte
// for byte where it was; the learner's record holds what was saved; a torn
// tail is written over only by a new learner's record; a log-in cut short
// writes nothing; the ranking lists every learner.
#include <cstring>
#include <string>

#include "engine/ssorvan.h"
#include "tests/fuzz/fuzz_support.h"
#include "users/registry.h"
#include "users/user.h"

namespace {

using svfuzz::Broken;
constexpr size_t kRec = sv::kUserRecordSize;

std::string Record(const std::string& file, size_t k) { return file.substr(k * kRec, kRec); }

bool NamedLikeTheLearner(const std::string& rec) {
  sv::User_unit u;
  sv::DecodeUnit(reinterpret_cast<const unsigned char*>(rec.data()), &u);
  return sv::SameName(u.name, sv::user.name);
}

// Names that neither end the ranking's section nor break its rows.
bool PlainNames(const std::string& file) {
  for (size_t k = 0; k < file.size() / kRec; ++k)
    for (size_t i = 0; i < 20; ++i) {
      const unsigned char b = file[k * kRec + i];
      if (b == '^' || b == 0x7F || (b != 0 && b < 0x20)) return false;
    }
  return true;
}

void CheckSaved(const std::string& old, const std::string& now) {
  const size_t n = old.size() / kRec;
  size_t first = n;
  for (size_t k = 0; k < n && first == n; ++k)
    if (NamedLikeTheLearner(Record(old, k))) first = k;
  for (size_t k = 0; k < n; ++k)
    if (k != first && Record(now, k) != Record(old, k)) Broken("another learner's record changed");

  unsigned char me[kRec];
  sv::EncodeUnit(sv::user.Unit(), me);
  if (Record(now, first) != std::string(reinterpret_cast<const char*>(me), kRec))
    Broken("the learner's record does not hold what was saved");
  if (now.size() == old.size()) {
    if (first == n) Broken("a new learner's record was not added");
    if (now.substr(n * kRec) != old.substr(n * kRec)) Broken("a torn tail changed");
  } else if (now.size() != (n + 1) * kRec || !NamedLikeTheLearner(Record(now, n))) {
    Broken("the registry grew by something other than the learner's record");
  }
}

void CheckRanking(const std::string& registry) {
  if (!PlainNames(registry)) return;
  const std::string table = svfuzz::ReadWhole(svfuzz::Scratch().File("lfb.tmp"));
  size_t lines = 0;
  for (size_t at = table.find("\r\n"); at != std::string::npos; at = table.find("\r\n", at + 2)) ++lines;
  if (lines != 2 + 2 * (registry.size() / kRec)) Broken("the ranking does not list every learner");
}

}  // namespace

// Byte 0: the adapter (bits 0-1), a new learner (bit 2); byte 1: which
// learner of the list; then the name's length and its keys, the five results
// saved as words; the rest is user.tst.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  svfuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  const uint8_t pick = in.Byte();
  const std::string name = in.Bytes(in.Byte() % 24);
  int16_t results[5];
  for (int16_t& r : results) r = static_cast<int16_t>(in.Word());
  const std::string old = in.Rest();
  const svtest::TempDir& dir = svfuzz::Scratch();
  dir.Write("user.tst", old);

  emu::Machine& m = svfuzz::FreshMachine(svfuzz::AdapterOf(mode));
  svfuzz::KeysRunOut keys(m);
  const size_t listed = old.size() / kRec;
  if (listed > 0 && !(mode & 4)) {
    for (size_t k = 0; k <= pick % listed; ++k) m.PushKey(svfuzz::kDown);
  } else {
    if (listed > 0) m.PushKey(svfuzz::kEnter);  // [new learner]
    for (unsigned char b : name) m.PushKey(svfuzz::Byte(b));
  }
  m.PushKey(svfuzz::kEnter);
  try {
    if (sv::user.Init() != 1) Broken("a log-in with no Esc did not log in");
  } catch (const sv::KeysExhausted&) {
    if (svfuzz::ReadWhole(dir.File("user.tst")) != old) Broken("a log-in cut short wrote the registry");
    return 0;
  }

  sv::user.zylx = results[0];
  sv::user.dzlx = results[1];
  sv::user.czlx = results[2];
  sv::user.zhcs = results[3];
  sv::user.zycs = results[4];
  // Keys of the name left over go to the ranking's reader first; an arrow's
  // run of presses there drops the key after it.
  m.PushKey(svfuzz::kEsc);
  m.PushKey(svfuzz::kEsc);
  try {
    sv::user.List();
  } catch (const sv::KeysExhausted&) {
    Broken("the ranking did not end at Esc");
  }
  const std::string now = svfuzz::ReadWhole(dir.File("user.tst"));
  CheckSaved(old, now);
  CheckRanking(now);
  return 0;
}
