// The code table: lookups on a small fixture table, packing of code units,
// refusal of damaged files and the callers' buffer sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "platform/platform.h"
#include "tests/support/table_file.h"
#include "tests/support/test_machine.h"

namespace {

using svtest::Records;
using svtest::TableFileOfSections;
using svtest::U;
using Strings = std::vector<std::string>;

// Loads the small fixture table before each test. The table belongs to the engine and not to the
// fixture object, so a test that loads another one, as the damaged-file test does at its end,
// leaves nothing that the next test here would look up. A failed ASSERT in SetUp makes gtest skip
// the test body.
class SorvanTable : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sv::LoadSorvanTable(svtest::CompileFixtureTable(dir_, "engine/table.tsv").c_str(),
                                    &error))
        << error;
  }
  svtest::TempDir dir_;
};

// Splits the result by the returned count, because the records lie one after another, each ended
// by NUL, with nothing in the buffer to mark the last one.
Strings Lookup(const char* code) {
  std::vector<unsigned char> buf(sv::kCandidateBufferSize);
  int n = sv::fromSORVANtoLM(U(code), buf.data(), buf.size());
  return Records(buf.data(), n);
}

// The typed code "ghi" finds both the word group and the single character, while "g/i" finds only
// the character and appends its code.
TEST_F(SorvanTable, GivenTypedCodesWhenLookingUpThenCandidatesInFileOrder) {
  struct Case {
    const char* code;
    Strings want;
  } cases[] = {
      {"", {}},
      {"/", {}},
      {"//", {}},
      {"////", {}},
      // Exact: only entries whose whole code is the typed code, groups included.
      {"b", {"一", "二", "三"}},
      {"gc", {"国家"}},
      {"ghi", {"中国人", "国"}},
      {"dddd", {"明", "朋"}},
      {"bcz", {}},
      // Wildcards: single characters only, each with its full code, sections a..z.
      {"/c", {"森ac", "丁bc", "旧dc", "尖xc"}},
      {"x/", {"光xa", "当xb", "尖xc", "少xd", "省xe", "雀xf", "党xg", "常xh", "堂xi"}},
      {"x//y", {"赏xaby", "掌xcdy"}},
      {"g/i", {"国ghi"}},
      {"//h/", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(c.code), c.want) << "code '" << c.code << "'";
}

// The key names a whole section, so longer codes and word groups are listed along with the rest,
// as bare text without their codes.
TEST_F(SorvanTable, GivenKeyWhenListingSectionThenEveryEntryInFileOrder) {
  unsigned char buf[sv::kSectionBufferSize];
  int n = sv::fromSORVANtoJNM6(U("g"), buf);
  EXPECT_EQ(Records(buf, n), (Strings{"目", "国家", "中国人", "国"}));
}

TEST_F(SorvanTable, GivenTextWhenReverseLookingUpThenFirstWholeEntryFromSectionB) {
  struct Case {
    const char* text;
    const char* code;
  } cases[] = {
      {"森", "eeb"},   // also under 'ac' (not searched) and 'eea' (later in the file)
      {"，", ""},      // stored only under key a
      {"中", ""},      // only the start of a longer entry
      {"中国人", "ghi"},
      {"国", "ghi"},
      {"国家", "gc"},
      {"一", "b"},
      {"人", "h"},
  };
  for (const Case& c : cases) {
    unsigned char code[10];
    // The filler is not NUL, so the cases that expect an empty code pass only if the lookup itself
    // writes the terminator.
    std::memset(code, 0x55, sizeof code);
    sv::fromLMtoSORVAN(U(c.text), static_cast<int>(std::strlen(c.text)), code);
    EXPECT_STREQ(reinterpret_cast<char*>(code), c.code) << c.text;
  }
}

// Three keys share two bytes at five bits each, with a as 1 and z as 26; 0 stands for a missing
// key. The first key and the top two bits of the second fill the first byte, the rest fills the
// second.
TEST(SorvanCodeUnit, GivenKeysWhenPackingAndUnpackingThenRoundTrip) {
  const unsigned char zero[2] = {0, 0};
  unsigned char keys[3] = {1, 1, 1};
  sv::AntiChange(zero, keys);
  EXPECT_EQ(std::memcmp(keys, "\0\0\0", 3), 0);

  unsigned char unit[2];
  sv::sorvanchange(U("bcd"), unit);
  // With b, c and d as 2, 3 and 4 the bytes are 2 * 4 + 0 = 8 and 3 * 32 + 4 = 100.
  EXPECT_EQ(unit[0], 2 * 4 + 3 / 8);
  EXPECT_EQ(unit[1], 3 % 8 * 32 + 4);
  sv::AntiChange(unit, keys);
  EXPECT_EQ(std::memcmp(keys, "bcd", 3), 0);

  sv::sorvanchange(U("zz"), unit);
  sv::AntiChange(unit, keys);
  EXPECT_EQ(std::memcmp(keys, "zz\0", 3), 0);
  // The largest first byte comes from two z keys: 26 * 4 + 26 / 8 = 107, so the high bit stays
  // clear.
  EXPECT_LT(unit[0], 0x80);
}

// Kind 0 has no letter at all. A leading wildcard gives 1 when only letters follow it and 2 when
// there is a further wildcard, wherever it stands. A leading letter gives 3 without wildcards and
// 4 with them.
TEST(SorvanCodeKind, GivenTypedCodesWhenSortingThenKinds) {
  struct Case {
    const char* code;
    int kind;
  } cases[] = {{"", 0},   {"/", 0},    {"////", 0}, {"/c", 1},  {"//c", 2},
               {"/c/", 2}, {"b", 3},   {"bcd", 3},  {"b/", 4},  {"x//y", 4}};
  for (const Case& c : cases) EXPECT_EQ(sv::sort_bm(U(c.code)), c.kind) << c.code;
}

TEST_F(SorvanTable, GivenSmallBufferWhenLookingUpThenOnlyWholeCandidatesThatFit) {
  using Fn = int (*)(const unsigned char*, unsigned char*, size_t);
  // A character takes two bytes here and each record one more for its NUL. "x/" records add two
  // code letters, so 15 bytes hold exactly three of 5; section g uses 3 + 5 bytes, and the next
  // record needs 7 where 2 are left.
  struct Case {
    Fn fn;
    const char* code;
    size_t size;
    int want;
  } cases[] = {
      {sv::fromSORVANtoJNM3, "b", 7, 2},    // 3 bytes a root
      {sv::fromSORVANtoJNM3, "b", 0, 0},
      {sv::fromSORVANtoJNM2, "/c", 14, 2},  // 5 bytes a record
      {sv::fromSORVANtoJNM4, "x/", 15, 3},
      {sv::fromSORVANtoJNM6, "g", 10, 2},   // "中国人" does not fit after 8 bytes
      {sv::fromSORVANtoLM, "x/", 5, 1},
  };
  for (const Case& c : cases) {
    // Larger than the biggest size passed, so a write past the stated size lands in bytes the loop
    // below checks instead of outside the array.
    unsigned char buf[64];
    std::memset(buf, 0xEE, sizeof buf);
    int n = c.fn(U(c.code), buf, c.size);
    EXPECT_EQ(n, c.want) << c.code << " in " << c.size;
    size_t used = 0;
    for (const std::string& r : Records(buf, n)) used += r.size() + 1;
    EXPECT_LE(used, c.size);
    for (size_t i = used; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 0xEE) << c.code << " byte " << i;
  }
}

// Writes header offset k, four bytes with the lowest first. Offset k starts section k, and offset
// 26 ends the last one.
void SetOffset(std::string* image, int k, unsigned long v) {
  for (int i = 0; i < 4; ++i) (*image)[4 * k + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST_F(SorvanTable, GivenDamagedFileWhenLoadingThenRefusedAndTableKept) {
  // The explicit length keeps the two zero bytes, which a plain C string would end at. They are
  // the code unit of a one-letter code, so a root is 4 bytes long.
  const std::string root = std::string("\x00\x00", 2) + "一";
  const std::string good = TableFileOfSections({root, root});
  std::string out_of_order = good;
  // The header is 27 * 4 = 108 bytes, so a should end at 112 and b at 116; this puts the end of a
  // at 120.
  SetOffset(&out_of_order, 1, 27 * 4 + 12);  // section a ends after section b
  std::string past_end = good;
  // Two bytes too many, not one, so that the length stays even and only the overrun can be the
  // cause of the refusal.
  SetOffset(&past_end, 26, good.size() + 2);
  std::string in_header = good;
  SetOffset(&in_header, 0, 0);
  // Grows in 4-byte roots to exactly 32768 bytes, so its size is the only thing wrong with it.
  std::string big;
  while (big.size() < 32768) big += root;
  const struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"short header", good.substr(0, 50)},
      {"offsets out of order", out_of_order},
      {"offset past the end", past_end},
      {"section inside the header", in_header},
      {"odd length", TableFileOfSections({root + "x"})},
      {"32 KB section", TableFileOfSections({big})},
      {"code unit after code unit", TableFileOfSections({std::string("\x00\x00\x00\x04", 4) + "一"})},
      {"code unit at the end", TableFileOfSections({root + std::string("\x00\x04", 2)})},
      {"text first", TableFileOfSections({"一" + root})},
      {"character with a code byte second", TableFileOfSections({root + std::string("\xD2\x00", 2)})},
  };
  // The lookup after each refusal must still give the fixture's three candidates; the damaged
  // tables that hold a section b have at most one root there.
  for (const Case& c : cases) {
    dir_.Write("bad.dat", c.bytes);
    std::string error;
    EXPECT_FALSE(sv::LoadSorvanTable(dir_.File("bad.dat").c_str(), &error)) << c.what;
    EXPECT_EQ(error, "Error:damaged file " + dir_.File("bad.dat") + "!") << c.what;
    EXPECT_EQ(Lookup("b"), (Strings{"一", "二", "三"})) << c.what;
  }
  // The undamaged image loads and replaces the fixture table, which shows that the refusals above
  // came from the damage and not from the way the images are built.
  dir_.Write("good.dat", good);
  std::string error;
  ASSERT_TRUE(sv::LoadSorvanTable(dir_.File("good.dat").c_str(), &error)) << error;
  EXPECT_EQ(Lookup("b"), (Strings{"一"}));
}

std::string Reverse(const char* text) {
  unsigned char code[10];
  std::memset(code, 0x55, sizeof code);
  sv::fromLMtoSORVAN(U(text), static_cast<int>(std::strlen(text)), code);
  return reinterpret_cast<char*>(code);
}

// Unloading gives the sections back and forgets what was built from them:
// every kind of lookup then finds nothing, and a table loaded after it is
// the only one answered from.
TEST_F(SorvanTable, GivenUnloadedTableWhenLookingUpThenNothingFoundAndAReloadAnswersAlone) {
  sv::UnloadSorvanTable();
  EXPECT_FALSE(sv::SorvanTableLoaded());
  for (const char* code : {"b", "ghi", "dddd", "/c", "//h", "x/", "x//y", "g/i"})
    EXPECT_EQ(Lookup(code), Strings{}) << "code '" << code << "' after unloading";
  unsigned char buf[sv::kSectionBufferSize];
  EXPECT_EQ(sv::fromSORVANtoJNM6(U("g"), buf), 0);
  for (const char* text : {"森", "国", "中国人", "一"})
    EXPECT_EQ(Reverse(text), "") << text << " after unloading";

  dir_.Write("other.dat", svtest::TableFile({{"b", "人"}, {"gc", "中国"}, {"xc", "光"}}));
  std::string error;
  ASSERT_TRUE(sv::LoadSorvanTable(dir_.File("other.dat").c_str(), &error)) << error;
  const struct {
    const char* code;
    Strings want;
  } cases[] = {
      {"b", {"人"}},      {"gc", {"中国"}}, {"ghi", {}},      {"dddd", {}},
      {"/c", {"光xc"}},   {"x/", {"光xc"}}, {"x//y", {}},     {"g/i", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lookup(c.code), c.want) << "code '" << c.code << "'";
  EXPECT_EQ(Reverse("光"), "xc");
  EXPECT_EQ(Reverse("中国"), "gc");
  EXPECT_EQ(Reverse("国"), "");
  EXPECT_EQ(Reverse("一"), "");
}

class SorvanInit : public ::testing::Test {
 protected:
  // Runs sorvan_init and returns the exit status, or -1 when it returned.
  int Run() {
    try {
      sv::sorvan_init();
    } catch (const sv::ProgramExit& e) {
      return e.status;
    }
    return -1;
  }
  svtest::TempDir dir_;
  svtest::TestMachine machine_{emu::Adapter::Vga};
};

TEST_F(SorvanInit, GivenFailuresWhenLoadingThenMessageAndStatus1) {
  sv::SetDataDirectory("");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(machine_.m().console_text(), "Error:cannot open file ssorvan.dat!");

  dir_.Write("ssorvan.dat", "damaged");
  EXPECT_EQ(Run(), 1);
  EXPECT_NE(machine_.m().console_text().find("Error:damaged file " + dir_.File("ssorvan.dat") + "!"),
            std::string::npos);

  svtest::CompileFixtureTable(dir_, "engine/table.tsv");
  sv::SetFreeMemory(100);
  EXPECT_EQ(Run(), 1);
  EXPECT_NE(machine_.m().console_text().find("Error:Memory overflow!"), std::string::npos);
  EXPECT_EQ(sv::coreleft(), 100u);  // nothing kept of the failed load

  sv::SetFreeMemory(sv::kDefaultFreeMemory);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(Lookup("gc"), (Strings{"国家"}));
}

}  // namespace
