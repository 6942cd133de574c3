// The Rime schema sorvan typed through librime, key script by key script,
// against the tutor's own composer on the same built table: named cases,
// every code's candidates in order, and random scripts over the whole table.
// The cases are found in the built table by what they need, not by codes
// written here, so they hold for whatever table the build makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/rime/rime_session.h"
#include "tests/rime/tutor_composer.h"

namespace rimetest {
namespace {

std::vector<int> Keys(const std::string& s) { return ParseKeys(s); }

struct NamedCodes;

class RimeSchema : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dir[] = "/tmp/sorvan-rime-XXXXXX";
    user_dir = mkdtemp(dir) ? dir : "";
    rime = new RimeSession(SORVAN_RIME_DATA_DIR, user_dir);
  }
  static void TearDownTestSuite() {
    delete rime;
    rime = nullptr;
    std::error_code ec;
    if (!user_dir.empty()) std::filesystem::remove_all(user_dir, ec);
  }
  void SetUp() override {
    ASSERT_TRUE(rime->ok()) << "schema sorvan did not deploy from " << SORVAN_RIME_DATA_DIR;
    tutor = std::make_unique<TutorComposer>();
    codes = tutor->Codes();
    ASSERT_FALSE(codes.empty());
  }

  // What each side commits and passes on for the script, from nothing typed.
  std::string Rime(const std::vector<int>& keys) {
    rime->Clear();
    return rime->Type(keys);
  }
  std::string Tutor(const std::vector<int>& keys) {
    tutor->Clear();
    return tutor->Type(keys);
  }

  // The first code of the table of that many keys whose candidate list
  // `fits`; "" when there is none.
  template <class Fits>
  std::string FindCode(size_t keys, Fits fits) {
    for (const std::string& c : codes)
      if (c.size() == keys && fits(tutor->Candidates(c))) return c;
    return "";
  }

  NamedCodes FindNamedCodes();

  static RimeSession* rime;
  static std::string user_dir;
  std::unique_ptr<TutorComposer> tutor;
  std::vector<std::string> codes;
};
RimeSession* RimeSchema::rime = nullptr;
std::string RimeSchema::user_dir;

// Only single characters on the list: the tutor's page is then ten, as Rime's.
bool AllSingle(const std::vector<std::string>& cands) {
  for (const std::string& c : cands)
    if (c.size() != 3) return false;
  return true;
}

// Codes of the built table for each kind of case.
struct NamedCodes {
  std::string root, full, two, three, four_one, four_many, word, symbol;
  // Lists the tutor pages by what fits in 50 columns, not by ten: a
  // wildcard list of three pages or more, and a list with word groups.
  std::string wild_pages, word_pages;
};

NamedCodes RimeSchema::FindNamedCodes() {
  NamedCodes n;
  n.root = FindCode(1, [](auto c) { return c.size() >= 2 && AllSingle(c); });
  n.full = FindCode(1, [](auto c) { return c.size() > 10 && AllSingle(c); });
  n.two = FindCode(2, [](auto c) { return c.size() >= 2 && AllSingle(c); });
  n.three = FindCode(3, [](auto c) { return c.size() >= 2; });
  n.four_one = FindCode(4, [](auto c) { return c.size() == 1; });
  n.four_many = FindCode(4, [](auto c) { return c.size() >= 2; });
  auto word_first = [](auto c) { return c.size() >= 2 && c[0].size() > 3; };
  n.word = FindCode(3, word_first);
  if (n.word.empty()) n.word = FindCode(4, word_first);
  for (const std::string& c : codes)
    if (c[0] == 'a' && n.symbol.empty()) n.symbol = c;
  for (const std::string& c : codes) {
    const std::string w = c.substr(0, 1) + "/";
    if (c.size() == 2 && n.wild_pages.empty() && tutor->PageSizes(w).size() >= 3) n.wild_pages = w;
    const std::vector<int> sizes = tutor->PageSizes(c);
    if (n.word_pages.empty() && sizes.size() >= 2 && sizes[0] < 10) n.word_pages = c;
  }
  return n;
}

TEST_F(RimeSchema, NamedCasesCommitAsTheTutor) {
  const NamedCodes n = FindNamedCodes();
  for (const std::string* c : {&n.root, &n.full, &n.two, &n.three, &n.four_one, &n.four_many,
                               &n.word, &n.symbol, &n.wild_pages, &n.word_pages})
    ASSERT_FALSE(c->empty()) << "the built table lacks a code the cases need";
  const std::string &root = n.root, &full = n.full, &two = n.two, &three = n.three;
  const std::string &four_one = n.four_one, &four_many = n.four_many, &word = n.word;
  const std::string& symbol = n.symbol;
  const std::string &wild_pages = n.wild_pages, &word_pages = n.word_pages;
  // The digit of the first place past a list's first page.
  auto past_first_page = [this](const std::string& code) {
    return std::string(1, static_cast<char>('0' + (tutor->PageSizes(code)[0] + 1) % 10));
  };
  const std::string wild = three.substr(0, 1) + "/" + three.substr(2);
  const std::string lead_wild = "/" + three.substr(1);
  const struct {
    const char* name;
    std::string script;
  } cases[] = {
      {"a root by its key and Space", root + " "},
      {"a root's second place by its digit", root + "2"},
      {"each digit of a full page", full + "1" + full + "2" + full + "5" + full + "9" + full + "0"},
      {"the next page and a digit", full + ".3"},
      {"paging on and back", full + ".,4"},
      {"paging back at the first page does nothing", full + ",,1"},
      {"paging on past the last page stops at it", full + "........................1"},
      {"a short code and Space", two + " "},
      {"a short code's second place with its digit", two + "2"},
      {"a digit past the page passes on",
       root + std::string(1, static_cast<char>('0' + (tutor->Candidates(root).size() + 1) % 10))},
      {"a three-key code and its second place", three + "2"},
      {"a three-key code and Space", three + " "},
      {"a word group", word + " "},
      {"a four-key code with one candidate commits itself", four_one},
      {"then the next code goes on", four_one + root + " "},
      {"a four-key code with more waits; Space takes the first", four_many + " "},
      {"the fifth key commits the first and starts a code", four_many + root + " "},
      {"Enter clears the code, then passes on", three + "{Enter}{Enter}"},
      {"Backspace takes a key back", three + "{Backspace} "},
      {"Backspace to nothing, then passes on", root + "{Backspace}{Backspace}"},
      {"Esc clears the code", three + "{Esc}" + root + " "},
      {"keys with nothing typed pass on", " ,.1{Enter}{Backspace}{Esc}"},
      {"a capital or other character passes on; the code stays", root + "A;2"},
      {"Space on a code with no candidate passes on; the code stays", "/ {Backspace}" + root + " "},
      {"a wildcard in the second place", wild + "1"},
      {"a wildcard first searches every key", lead_wild + "1"},
      {"slashes alone list nothing", "// 1{Enter}"},
      {"a symbol", symbol + " "},
      {"a wildcard page holds what fits; a digit past it passes on",
       wild_pages + past_first_page(wild_pages)},
      {"a wildcard list's next pages", wild_pages + ".1" + wild_pages + "..2"},
      {"a wildcard list paged on and back", wild_pages + "..,3" + wild_pages + ".,,1"},
      {"Space on a wildcard list's next page", wild_pages + ". "},
      {"word groups: a digit past the first page passes on",
       word_pages + past_first_page(word_pages)},
      {"word groups: the next page and back", word_pages + ".1" + word_pages + ".,2"},
  };
  int same = 0;
  for (const auto& c : cases) {
    const std::vector<int> keys = Keys(c.script);
    const std::string want = Tutor(keys), got = Rime(keys);
    EXPECT_NE(want, "") << c.name << ": the case reaches nothing";
    EXPECT_EQ(got, want) << c.name << ": " << c.script;
    same += got == want;
  }
  std::printf("named cases identical: %d of %zu\n", same, std::size(cases));
}

// A sentence typed by the cheapest codes the tutor offers each character.
TEST_F(RimeSchema, SentenceByCheapestCodesCommitsAsTheTutor) {
  const std::string sentence = "我们用这个代码在桌面上打字";
  std::vector<std::string> chars;
  for (size_t i = 0; i < sentence.size(); i += 3) chars.push_back(sentence.substr(i, 3));
  std::string script;
  for (const std::string& ch : chars) {
    std::string best;
    for (const std::string& code : codes) {
      const std::vector<std::string> cands = tutor->Candidates(code);
      for (size_t i = 0; i < cands.size() && i < 5; ++i) {
        if (cands[i] != ch) continue;
        std::string keys = code;
        const bool commits_itself = code.size() == 4 && cands.size() == 1;
        if (!commits_itself) keys += i == 0 ? " " : std::string(1, static_cast<char>('1' + i));
        if (best.empty() || keys.size() < best.size()) best = keys;
      }
    }
    ASSERT_FALSE(best.empty()) << ch << " has no code on a first page";
    script += best;
  }
  EXPECT_EQ(Tutor(Keys(script)), sentence) << script;
  EXPECT_EQ(Rime(Keys(script)), sentence) << script;
}

// Every code's candidates, page by page: the same candidates in the same
// order, split into the same pages.
TEST_F(RimeSchema, EveryCodeListsTheTutorsCandidatesInOrderAndPages) {
  int same = 0, same_pages = 0;
  std::vector<std::string> differing;
  for (const std::string& code : codes) {
    const std::vector<std::string> want = tutor->Candidates(code);
    rime->Clear();
    const std::string committed = rime->Type(Keys(code));
    std::vector<std::vector<std::string>> pages = rime->Pages();
    if (!committed.empty()) pages = {{committed}};
    std::vector<std::string> got;
    std::vector<int> sizes;
    for (const auto& page : pages) {
      got.insert(got.end(), page.begin(), page.end());
      sizes.push_back(static_cast<int>(page.size()));
    }
    const bool order = got == want, split = sizes == tutor->PageSizes(code);
    same += order;
    same_pages += order && split;
    if (!(order && split) && differing.size() < 20) differing.push_back(code);
  }
  std::printf("codes with identical candidate order: %d of %zu; with identical pages: %d\n", same,
              codes.size(), same_pages);
  RecordProperty("identical_codes", same);
  EXPECT_EQ(same, static_cast<int>(codes.size()));
  EXPECT_EQ(same_pages, static_cast<int>(codes.size()));
  for (const std::string& c : differing) ADD_FAILURE() << "candidates or pages differ for " << c;
}

// A random script: codes of random entries, some cut short or with one key
// a wildcard, each followed by a random way of choosing or leaving it.
std::vector<int> RandomScript(std::mt19937& rng, const std::vector<std::string>& codes) {
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* const kEndings[] = {" ", " ", "1", "2", "3", "0", ".", ".2", ",", "..1",
                                          "{Backspace}", "{Enter}", "{Esc}", "A", "", ""};
  std::string script;
  const int moves = 3 + pick(6);
  for (int m = 0; m < moves; ++m) {
    std::string code = codes[pick(static_cast<int>(codes.size()))];
    const int size = static_cast<int>(code.size());
    if (pick(5) == 0 && size > 1) code = code.substr(0, 1 + pick(size - 1));
    if (pick(20) == 0) code[pick(static_cast<int>(code.size()))] = '/';  // one code in 20
    script += code;
    script += kEndings[pick(sizeof kEndings / sizeof kEndings[0])];
  }
  return Keys(script);
}

TEST_F(RimeSchema, RandomScriptsCommitAsTheTutor) {
  constexpr int kScripts = 2000;
  std::mt19937 rng(20270101);
  int same = 0, wild = 0;
  for (int i = 0; i < kScripts; ++i) {
    const std::vector<int> keys = RandomScript(rng, codes);
    wild += std::find(keys.begin(), keys.end(), '/') != keys.end();
    const std::string want = Tutor(keys), got = Rime(keys);
    same += got == want;
    EXPECT_EQ(got, want) << KeysText(keys);
  }
  std::printf("random scripts identical: %d of %d (%d with a wildcard)\n", same, kScripts, wild);
  RecordProperty("identical_scripts", same);
}

}  // namespace
}  // namespace rimetest
