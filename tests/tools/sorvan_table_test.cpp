// sorvan-table: the limits a compiled table must keep, each refusal naming
// its line, and the answers of check, lookup, code and section.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/table_file.h"
#include "tests/support/test_machine.h"
#include "tests/support/utf8.h"
#include "tools/sorvan-table/table_tool.h"

namespace {

using svtest::U8;

std::string Repeat(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

// Every limit case compiles this source ahead of its own, and the later tests query or re-read it,
// so a changed entry here shifts the numbers and answers they expect.
std::string Fixture() { return svtest::Fixture("engine/table.tsv"); }

TEST(SorvanTableCompile, GivenTableBreakingALimitWhenCompilingThenRefusedNamingTheLine) {
  // Four-key codes under b, d, e, ... with 'c' fourth: one wildcard list
  // '///c' over many sections.
  std::string wide;
  for (char k : std::string("bdefghijklm")) {
    for (char x = 'a'; x <= 'z'; ++x)
      for (char y = 'a'; y <= 'j'; ++y) wide += std::string{k, x, y, 'c'} + U8(u8"\t森\n");
  }
  // The fixture already holds two entries under c (8 bytes, a listing of 6),
  // so the 195th group of 20 characters crosses 8000 bytes and the 780th 32 KB.
  const struct Case {
    const char* what;
    std::string source;
    std::string error;  // expected in one of the errors, after "extra.tsv:"
  } cases[] = {
      {"67 roots on one key", Repeat(U8(u8"b\t一\n"), 64), "64: key b carries more than 66 roots"},
      {"a 21-character word group",
       "# groups\n\ngz\t" + Repeat(U8(u8"国"), 21) + "\n",
       "3: word group longer than 20 characters (40 bytes)"},
      {"a one-key word group", U8(u8"c\t国家\n"), "1: a one-key entry (root) must be a single character"},
      {"no tab", U8(u8"bc 国\n"), "1: expected CODE<TAB>TEXT"},
      {"capital code", U8(u8"Bc\t国\n"), "1: code 'Bc' is not 1 to 4 lower-case letters"},
      {"five keys", U8(u8"bcdef\t国\n"), "1: code 'bcdef' is not 1 to 4 lower-case letters"},
      {"no text", "bc\t\n", "1: entry has no text"},
      {"outside GB2312", U8(u8"bc\t\U0001F600\n"), "1: text is not GB2312"},
      {"ASCII in the text", U8(u8"bc\t国a\n"), "1: text must be GB2312 characters only"},
      {"a section listing over 8000 bytes", Repeat("cz\t" + Repeat(U8(u8"国"), 20) + "\n", 200),
       "195: the listing of section c exceeds 8000 bytes"},
      {"a wildcard list over 20000 bytes", wide, "2858: the candidate list of '///c' exceeds 20000 bytes"},
      {"a section of 32 KB", Repeat("cz\t" + Repeat(U8(u8"国"), 20) + "\n", 790),
       "780: section c reaches 32 KB"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so an out.dat found below can only come from this compile.
    svtest::TempDir dir;
    dir.Write("extra.tsv", c.source);
    std::vector<std::string> errors;
    EXPECT_FALSE(sorvan_table::CompileTable({Fixture(), dir.File("extra.tsv")}, dir.File("out.dat"),
                                            &errors))
        << c.what;
    const std::string want = dir.File("extra.tsv") + ":" + c.error;
    bool found = false;
    // Only the start of an error is compared, and it may stand anywhere in the list. The 790-line
    // source repeats the lines that break the 8000-byte listing at 195, so its 32 KB error at 780
    // need not come first.
    for (const std::string& e : errors) found = found || e.compare(0, want.size(), want) == 0;
    EXPECT_TRUE(found) << c.what << ": " << (errors.empty() ? "no error" : errors.front());
    // A refused source must leave no table content behind, not even the part that was read before
    // the bad line.
    EXPECT_TRUE(dir.Read("out.dat").empty()) << c.what;
  }
}

// Runs the tool; its standard output and exit status.
std::string RunTool(const std::string& args, int* status) {
  // The shell splits this line, so paths with blanks would break it. Standard error is dropped: a
  // refusal that speaks only there shows as empty output plus its status.
  const std::string cmd = std::string(SORVAN_TABLE_TOOL) + " " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  // Output may be longer than the buffer, so it is gathered until the end of the pipe. Only then
  // does pclose wait for the tool and give the status that holds its exit code.
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = WEXITSTATUS(pclose(p));
  return out;
}

TEST(SorvanTableCommand, GivenFixtureTableWhenQueryingThenUtf8AnswersAndStatus) {
  svtest::TempDir dir;
  int status = -1;
  RunTool("compile " + Fixture() + " " + dir.File("t.dat"), &status);
  ASSERT_EQ(status, 0);
  const std::string t = dir.File("t.dat");
  const struct Case {
    std::string args;
    std::string out;
    // 0 also covers an empty answer, as for '//'; 1 is GB2312 text for which no code is found; 2
    // is a wrong argument, an unknown command or a missing table.
    int status;
  } cases[] = {
      {"check " + t, "", 0},
      {"lookup " + t + " b", U8(u8"一\n二\n三\n"), 0},
      {"lookup " + t + " ghi", U8(u8"中国人\n国\n"), 0},
      {"lookup " + t + " /c", U8(u8"森\tac\n丁\tbc\n旧\tdc\n尖\txc\n"), 0},
      {"lookup " + t + " //", "", 0},
      {"lookup " + t + " B", "", 2},
      {"code " + t + " " + U8(u8"森"), "eeb\n", 0},
      {"code " + t + " " + U8(u8"中国人"), "ghi\n", 0},
      {"code " + t + " " + U8(u8"中"), "", 1},
      {"code " + t + " " + U8(u8"·"), "", 1},  // GB2312 A1A4 in its other Unicode form
      {"code " + t + " " + U8(u8"丂"), "", 2},  // not GB2312
      {"section " + t + " g", U8(u8"目\n国家\n中国人\n国\n"), 0},
      {"section " + dir.File("missing.dat") + " g", "", 2},
      {"frobnicate " + t, "", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTool(c.args, &status), c.out) << c.args;
    EXPECT_EQ(status, c.status) << c.args;
  }
}

TEST(SorvanTableCompile, GivenTheFixtureSourceWhenCompiledThenTheFileHoldsItsEntriesInOrder) {
  svtest::TempDir dir;
  svtest::CompileFixtureTable(dir, "engine/table.tsv", "t.dat");
  // The source's entries, each in its code's section, in source order.
  std::vector<std::vector<svtest::TableEntry>> want(26);
  // The source is parsed here a second time, apart from the compiler, so that the compiler's
  // output is not measured against its own reading.
  std::istringstream source(svtest::ReadFile(Fixture()));
  for (std::string line; std::getline(source, line);) {
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    // The first letter picks the section: 中国人 under ghi goes to want[6]. The text is converted
    // because the source is UTF-8 and the compiled entries hold GB2312.
    want[line[0] - 'a'].push_back({line.substr(0, tab), svtest::Gb2312(line.substr(tab + 1))});
  }
  std::vector<std::vector<svtest::TableEntry>> got;
  std::string error;
  ASSERT_TRUE(svtest::ReadTableFile(dir.Read("t.dat"), &got, &error)) << error;
  // Comparing whole vectors checks the order too, so two entries swapped under one code would
  // fail.
  for (int k = 0; k < 26; ++k) EXPECT_EQ(got[k], want[k]) << "section " << char('a' + k);
}

TEST(SorvanTableCommand, GivenBrokenTablesWhenCheckingThenOneLinePerBreach) {
  svtest::TempDir dir;
  dir.Write("damaged.dat", "short");
  int status = -1;
  // The message must come on standard output, since RunTool discards the other stream.
  EXPECT_EQ(RunTool("check " + dir.File("damaged.dat"), &status),
            "Error:damaged file " + dir.File("damaged.dat") + "!\n");
  EXPECT_EQ(status, 1);

  // Built by hand, past the compiler: a table with a root on b only.
  dir.Write("roots.dat", svtest::TableFile({{"b", "一"}}));
  const std::string out = RunTool("check " + dir.File("roots.dat"), &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("key c carries no root (one-key entry)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("key z carries no root (one-key entry)\n"), std::string::npos) << out;
  // b has its root, so it must not be reported; c and z stand for the keys that lack one.
  EXPECT_EQ(out.find("key b"), std::string::npos) << out;
}

TEST(SorvanTableCommand, GivenHelpWhenAskedThenSourceFormatIsDocumented) {
  int status = -1;
  const std::string out = RunTool("--help", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("CODE<TAB>TEXT"), std::string::npos);
  EXPECT_NE(out.find("'#'"), std::string::npos);
}

// The Rime schema of a table: every entry under its typed code in table
// order, the wildcard's list holding single characters only.
TEST(SorvanTableCommand, GivenFixtureTableWhenWritingTheRimeSchemaThenTableOrderAndSingles) {
  svtest::TempDir dir;
  int status = -1;
  RunTool("compile " + Fixture() + " " + dir.File("t.dat"), &status);
  ASSERT_EQ(status, 0);
  RunTool("rime " + dir.File("t.dat") + " " + dir.path() + " 1.2.3", &status);
  ASSERT_EQ(status, 0);
  const std::string schema = dir.Read("sorvan.schema.yaml");
  EXPECT_NE(schema.find("schema_id: sorvan"), std::string::npos);
  EXPECT_NE(schema.find("version: \"1.2.3\""), std::string::npos);
  EXPECT_NE(schema.find("lua_processor@*sorvan_keys"), std::string::npos);
  const std::string dict = dir.Read("sorvan.dict.yaml");
  // With this setting Rime keeps the order of the lines instead of sorting by weight, which is why
  // the checks below compare positions in the file.
  ASSERT_NE(dict.find("sort: original"), std::string::npos);
  // The dictionary's header ends with a line of three dots; 5 is the length of that marker with
  // both its line ends.
  const std::string body = dict.substr(dict.find("\n...\n") + 5);
  // Everything ahead of the first 一 must be exactly these three lines, so a stray or misplaced
  // entry under a shows up.
  EXPECT_EQ(body.substr(0, body.find(U8(u8"一"))), U8(u8"，\ta\n。\tab\n森\tac\n"));
  const struct {
    const char8_t* first;
    const char8_t* second;
  } in_order[] = {{u8"中国人\tghi\n", u8"国\tghi\n"}, {u8"明\tdddd\n", u8"朋\tdddd\n"},
                  {u8"森\teeb\n", u8"森\teea\n"}};
  // 森 under eeb ahead of eea is the telling pair: sorting by code would reverse it.
  for (const auto& o : in_order) {
    const size_t a = body.find(U8(o.first)), b = body.find(U8(o.second));
    EXPECT_NE(a, std::string::npos) << U8(o.first);
    EXPECT_LT(a, b) << U8(o.first) << " before " << U8(o.second);
  }
  const std::string chars = dir.Read("lua/sorvan_chars.lua");
  EXPECT_EQ(chars.find("\"gc\","), std::string::npos);  // a word group only
  // ghi carries 中国人 and also the single 国, which is enough to list the code; the word itself must
  // stay out. The quotes and comma in the pattern make it match a whole item.
  EXPECT_NE(chars.find("\"ghi\","), std::string::npos);
  EXPECT_NE(chars.find(U8(u8"\"国\",")), std::string::npos);
  EXPECT_EQ(chars.find(U8(u8"\"中国人\",")), std::string::npos);
  // The output directory does not exist, and the tool must fail with 2.
  RunTool("rime " + dir.File("t.dat") + " " + dir.File("missing") + " 1", &status);
  EXPECT_EQ(status, 2);
}

}  // namespace
