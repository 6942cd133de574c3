// The indexed lookups against the plain scans they replaced: every code of
// the table, wildcards made of them, its texts, and random typed codes and
// texts. Both must write the same records in the same order,
// and cut a full buffer at the same record.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "platform/platform.h"
#include "tests/support/linear_lookup.h"
#include "tests/support/table_file.h"
#include "tests/support/test_machine.h"

namespace {

namespace linear = svtest::linear_lookup;
using Lookup = int (*)(const unsigned char*, unsigned char*, size_t);

struct Entry {
  std::string code;  // the letters
  std::string text;
};

// Run over the built table and over the small fixture, whose codes mix
// word groups and single characters in every order.
class SorvanIndex : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string path = svtest::BuiltData("ssorvan.dat");
    if (!GetParam()) path = svtest::CompileFixtureTable(dir_, "engine/table.tsv");
    std::string error;
    ASSERT_TRUE(sv::LoadSorvanTable(path.c_str(), &error)) << error;
    for (int k = 0; k < 26; ++k) {
      int pos = 0;
      sv::SorvanEntry e;
      while (sv::NextSorvanEntry(k, &pos, &e)) {
        unsigned char keys[4] = {0, 0, 0, 0};
        sv::AntiChange(e.unit, keys);
        Entry entry;
        entry.code = std::string(1, static_cast<char>('a' + k)) + reinterpret_cast<char*>(keys);
        entry.text.assign(reinterpret_cast<const char*>(e.text), e.text_len);
        entries_.push_back(entry);
      }
    }
  }

  // Both lookups of `code` into buffers of `size` bytes give the same bytes.
  static void Same(Lookup indexed, Lookup scan, const std::string& code,
                   size_t size = sv::kCandidateBufferSize) {
    std::vector<unsigned char> a(size + 1, 0xEE), b(size + 1, 0xEE);
    const unsigned char* bm = reinterpret_cast<const unsigned char*>(code.c_str());
    const int na = indexed(bm, a.data(), size), nb = scan(bm, b.data(), size);
    ASSERT_EQ(na, nb) << "'" << code << "' in " << size;
    ASSERT_EQ(a, b) << "'" << code << "' in " << size;
  }

  static void SameReverse(const std::string& text) {
    unsigned char a[8], b[8];
    std::memset(a, 0x55, sizeof a);
    std::memset(b, 0x55, sizeof b);
    const unsigned char* w = reinterpret_cast<const unsigned char*>(text.data());
    sv::fromLMtoSORVAN(w, static_cast<int>(text.size()), a);
    linear::fromLMtoSORVAN(w, static_cast<int>(text.size()), b);
    ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "text of " << text.size() << " bytes";
  }

  svtest::TempDir dir_;
  std::vector<Entry> entries_;
};

TEST_P(SorvanIndex, GivenEveryCodeOfTheTableWhenLookedUpThenIndexAndScanAgree) {
  std::set<std::string> codes;
  for (const Entry& e : entries_) codes.insert(e.code);
  std::mt19937 rng(15);
  for (const std::string& code : codes) {
    Same(sv::fromSORVANtoJNM3, linear::fromSORVANtoJNM3, code);
    // One wildcard made of it in its own section: some of keys 2-4 as '/'.
    std::string wild = code + std::string(4 - code.size(), '\0');
    const unsigned mask = 1 + rng() % 7;
    for (int i = 1; i < 4; ++i)
      if (mask & (1u << (i - 1))) wild[i] = '/';
    Same(sv::fromSORVANtoJNM4, linear::fromSORVANtoJNM4, wild.c_str());
    if (HasFatalFailure()) return;
  }
}

TEST_P(SorvanIndex, GivenRandomTypedCodesWhenLookedUpThenIndexAndScanAgree) {
  // Letters, the wildcard and keys no code holds; cut buffers of every size.
  const std::string keys = "abcdefghijklmnopqrstuvwxyz////////{~A0.";
  std::mt19937 rng(2026);
  for (int round = 0; round < 3000; ++round) {
    std::string code;
    const int len = static_cast<int>(rng() % 6);
    for (int i = 0; i < len; ++i) code += keys[rng() % keys.size()];
    const size_t size = round % 3 == 0 ? rng() % 200 : sv::kCandidateBufferSize;
    Same(sv::fromSORVANtoJNM3, linear::fromSORVANtoJNM3, code, size);
    Same(sv::fromSORVANtoJNM4, linear::fromSORVANtoJNM4, code, size);
    if (round % 10 == 0) Same(sv::fromSORVANtoJNM2, linear::fromSORVANtoJNM2, code, size);
    if (HasFatalFailure()) return;
  }
  // The widest leading wildcards, whose lists fill the composer's buffer.
  for (const char* code : {"//b/", "///b", "/b//", "//", "/a/", "//a", "/z//", "/b/b"}) {
    Same(sv::fromSORVANtoJNM2, linear::fromSORVANtoJNM2, code);
    Same(sv::fromSORVANtoJNM2, linear::fromSORVANtoJNM2, code, 997);
  }
}

TEST_P(SorvanIndex, GivenTextsWhenReverseLookedUpThenIndexAndScanAgree) {
  // Every text of the last section and a sample of the rest (the scan of a
  // late text reads most of the table); parts and runs of entries; noise.
  std::mt19937 rng(7);
  std::string all;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = (entries_)[i];
    all += e.text;
    if ((e.code[0] == 'z' && i % 4 == 0) || i % 64 == 0 || !GetParam()) SameReverse(e.text);
    if (HasFatalFailure()) return;
  }
  for (int round = 0; round < 300; ++round) {
    const size_t at = rng() % (all.size() - 8);
    const size_t len = 1 + rng() % 8;
    SameReverse(all.substr(at, len));  // odd starts and lengths included
    std::string noise;
    for (size_t i = 0; i < len; ++i) noise += static_cast<char>(rng() % 256);
    SameReverse(noise);
    if (HasFatalFailure()) return;
  }
  SameReverse("");
}

INSTANTIATE_TEST_SUITE_P(Tables, SorvanIndex, ::testing::Values(true, false),
                         [](const auto& p) { return std::string(p.param ? "built" : "fixture"); });

}  // namespace
