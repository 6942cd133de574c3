/*
 * Drives the global sv composer with keys or whole codes and turns its GB2312 output into UTF-8.
 * Typing goes through that shared state, so a half-typed code carries over from one Type to the
 * next until Clear. The listing calls hand a code of their own to the table lookup instead, and
 * walk the zero-terminated strings it leaves back to back.
 */
#include "tests/rime/tutor_composer.h"

#include <cstring>
#include <set>

#include "engine/sorvan_tabl.h"
#include "engine/ssorvan.h"
#include "tests/rime/rime_session.h"
#include "tests/support/running_system.h"
#include "tools/sorvan-table/table_tool.h"

namespace rimetest {

namespace {

std::string Utf8(const unsigned char* gb, size_t len) {
  return sorvan_table::Gb2312ToUtf8(std::string(reinterpret_cast<const char*>(gb), len));
}

}  // namespace

TutorComposer::TutorComposer()
    : system_(std::make_unique<svtest::RunningSystem>(
          emu::Adapter::Vga, std::vector<std::string>{"R-IDOZI.dat", "ssorvan.dat"})) {
  system_->PaintWhite();
  sv::ResetSorvan();
  sv::InitSorvan();
  sv::SetSorvanColor(0, 15);
}

// The body runs before system_ is destroyed, so the composer is reset while the system is still
// up.
TutorComposer::~TutorComposer() { sv::ResetSorvan(); }

std::string TutorComposer::Type(const std::vector<int>& keys) {
  std::string out;
  for (int key : keys) {
    unsigned char chin[257] = {0};
    const int taken = sv::SORVAN(key == kEsc ? kEnter : key, chin);
    out += Utf8(chin, std::strlen(reinterpret_cast<char*>(chin)));
    // PassedKey gets the original key, so an Esc not taken is reported as Esc, not as the Enter
    // typed for it.
    if (!taken) out += PassedKey(key);
  }
  return out;
}

void TutorComposer::Clear() { sv::ResetBm(); }

std::vector<std::string> TutorComposer::Candidates(const std::string& code) {
  unsigned char bm[6] = {0};
  // At most four bytes go in, so the zeroed bm stays terminated; a longer code is cut.
  std::memcpy(bm, code.data(), code.size() < 4 ? code.size() : 4);
  std::vector<unsigned char> buf(sv::kCandidateBufferSize);
  const int n = sv::fromSORVANtoLM(bm, buf.data(), buf.size());
  std::vector<std::string> out;
  const unsigned char* p = buf.data();
  for (int i = 0; i < n; ++i) {
    const size_t len = std::strlen(reinterpret_cast<const char*>(p));
    size_t text = 0;
    while (text < len && p[text] >= 0x80) ++text;  // a wildcard's code follows
    out.push_back(Utf8(p, text));
    p += len + 1;
  }
  return out;
}

std::vector<int> TutorComposer::PageSizes(const std::string& code) {
  unsigned char bm[6] = {0};
  std::memcpy(bm, code.data(), code.size() < 4 ? code.size() : 4);
  std::vector<unsigned char> buf(sv::kCandidateBufferSize);
  const int n = sv::fromSORVANtoLM(bm, buf.data(), buf.size());
  const unsigned char* p = buf.data();
  std::vector<int> sizes;
  int width = 0;
  for (int i = 0; i < n; ++i) {
    const int len = static_cast<int>(std::strlen(reinterpret_cast<const char*>(p)));
    p += len + 1;
    // The whole string counts, a wildcard's code included. Two-byte candidates take 5 columns
    // each, so ten fill 50 exactly and the eleventh opens a page.
    if (sizes.empty() || width + len + 3 > 50) {
      sizes.push_back(0);
      width = 0;
    }
    width += len + 3;
    ++sizes.back();
  }
  return sizes;
}

std::vector<std::string> TutorComposer::Codes() {
  std::vector<std::string> codes;
  std::set<std::string> seen;
  for (int k = 0; k < sv::kTableSections; ++k) {
    int pos = 0;
    sv::SorvanEntry e;
    while (sv::NextSorvanEntry(k, &pos, &e)) {
      unsigned char keys[3];
      sv::AntiChange(e.unit, keys);
      std::string code(1, static_cast<char>('a' + k));
      bool typeable = true;
      for (size_t i = 0; i < 3; ++i) {
        if (keys[i] == 0) continue;
        // In section 0, keys b, 0, c give "ab" after b; c at i = 2 needs a length of 3, so the
        // entry is left out.
        if (code.size() != i + 1) typeable = false;  // a key after an empty place
        code += static_cast<char>(keys[i]);
      }
      if (typeable && seen.insert(code).second) codes.push_back(code);
    }
  }
  return codes;
}

}  // namespace rimetest
