// What the tutorial's sources say in their own words about a character, held
// against the data the table was generated from: its roots (data/splits.tsv)
// and its strokes (data/strokes.tsv). Generated examples are checked with the
// built table elsewhere; these are the sentences written by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The sources are UTF-8 whatever the execution character set of this file.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Maps the first field of a row to its field number col, counted from 0. A row too short to have
// that field leaves no entry, and a repeated key keeps its last row. A file that cannot be opened
// gives an empty map, so claims looked up in it fail with "?" and do not pass unnoticed.
std::map<std::string, std::string> Column(const std::string& name, int col) {
  std::ifstream in(std::string(SORVAN_SOURCE_DIR) + "/data/" + name);
  std::map<std::string, std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string x; std::getline(s, x, '\t');) f.push_back(x);
    if (static_cast<int>(f.size()) > col) out[f[0]] = f[col];
  }
  return out;
}

// A count in Chinese as the tutorial writes it (一 .. 十九, 两).
int Numeral(const std::string& s) {
  static const std::vector<std::string> d = {U8(u8"零"), U8(u8"一"), U8(u8"二"), U8(u8"三"), U8(u8"四"), U8(u8"五"), U8(u8"六"), U8(u8"七"), U8(u8"八"), U8(u8"九")};
  if (s == U8(u8"两")) return 2;
  for (int i = 0; i < 10; ++i)
    if (s == d[i]) return i;
  // 十 takes three bytes, so what follows it starts at byte 3: 十九 gives 10 + 9 = 19, and 十 alone
  // gives 10. A form such as 二十 falls through to -1, which equals no stroke count.
  if (s.rfind(U8(u8"十"), 0) == 0) return 10 + (s.size() > 3 ? Numeral(s.substr(3)) : 0);
  return -1;
}

// The digit indexes the array directly, so it must be '1' to '5': '4' - '1' = 3 gives 点.
std::string StrokeName(char digit) {
  static const std::string names[] = {U8(u8"横"), U8(u8"竖"), U8(u8"撇"), U8(u8"点"), U8(u8"折")};
  return names[digit - '1'];
}

// The text of the help sources, directives and authors' notes left out.
std::vector<std::pair<std::string, std::string>> Sources() {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& e : std::filesystem::directory_iterator(std::string(SORVAN_SOURCE_DIR) + "/data/help")) {
    if (e.path().extension() != ".txt") continue;
    std::ifstream in(e.path());
    std::string text, line;
    while (std::getline(in, line))
      if (line.rfind("%%", 0) != 0) text += line + "\n";
    // A directive shrinks to two bytes. kChar needs three, so a quoted directive cannot pass for a
    // quoted character. The line ends kept above are not matched by ".", so a claim has to stand
    // on one source line.
    text = std::regex_replace(text, std::regex("\\{\\{[^}]*\\}\\}"), "<>");
    out.emplace_back(e.path().filename().string(), text);
  }
  return out;
}

// std::regex sees bytes here, so a single "." would match only a third of a character. Each use
// also opens a capture group, and m[1], m[2] and so on follow the order of the sentence; optional
// parts of the patterns use (?:...) to keep that numbering.
const std::string kChar = "(...)";  // one Chinese character: three bytes of UTF-8

TEST(HelpClaims, GivenTheTutorialsOwnSentencesThenSplitsAndStrokesTheyStateAreTheData) {
  const auto roots = Column("splits.tsv", 1);
  const auto strokes = Column("strokes.tsv", 1);
  struct Claim {
    std::string pattern;
    // Checks one match; returns what was wrong, or "".
    std::string (*check)(const std::smatch&, const std::map<std::string, std::string>& roots,
                         const std::map<std::string, std::string>& strokes);
  };
  const Claim claims[] = {
      // “明”由“日”和“月”组成
      {U8(u8"“") + kChar + U8(u8"”由“") + kChar + U8(u8"”和“") + kChar + U8(u8"”组成"),
       [](const std::smatch& m, const auto& r, const auto&) {
         auto it = r.find(m[1].str());
         // Roots are compared as one string with a space between, so order counts: 明 must read "日
         // 月", and "月 日" is reported.
         const std::string want = m[2].str() + " " + m[3].str();
         return it != r.end() && it->second == want ? "" : m[1].str() + " is " + (it == r.end() ? "?" : it->second);
       }},
      // “林”由两个“木”组成
      {U8(u8"“") + kChar + U8(u8"”由两个“") + kChar + U8(u8"”组成"),
       [](const std::smatch& m, const auto& r, const auto&) {
         auto it = r.find(m[1].str());
         const std::string want = m[2].str() + " " + m[2].str();
         return it != r.end() && it->second == want ? "" : m[1].str() + " is " + (it == r.end() ? "?" : it->second);
       }},
      // “叭”和“只”都由“口”和“八”组成
      {U8(u8"“") + kChar + U8(u8"”和“") + kChar + U8(u8"”都由“") + kChar + U8(u8"”和“") + kChar + U8(u8"”组成"),
       [](const std::smatch& m, const auto& r, const auto&) {
         for (int i = 1; i <= 2; ++i) {
           auto it = r.find(m[i].str());
           // One sentence names the pair for two characters, whose rows may list it in either
           // order, so both orders pass. The first character that fits neither, or has no row,
           // ends the check.
           const std::string a = m[3].str() + " " + m[4].str(), b = m[4].str() + " " + m[3].str();
           if (it == r.end() || (it->second != a && it->second != b)) return m[i].str() + " differs";
         }
         return std::string();
       }},
      // “音”的上半部是“立”，下半部是“日”  /  的上部是“立”，下部是“木”
      {U8(u8"“") + kChar + U8(u8"”的上(?:半)?部是“") + kChar + U8(u8"”，下(?:半)?部是“") + kChar + U8(u8"”"),
       [](const std::smatch& m, const auto& r, const auto&) {
         auto it = r.find(m[1].str());
         const std::string want = m[2].str() + " " + m[3].str();
         return it != r.end() && it->second == want ? "" : m[1].str() + " is " + (it == r.end() ? "?" : it->second);
       }},
      // “乙”只有一画 / “明”有八画
      {U8(u8"“") + kChar + U8(u8"”(?:只)?有(两|一|二|三|四|五|六|七|八|九|十(?:一|二|三|四|五|六|七|八|九)?)画"),
       [](const std::smatch& m, const auto&, const auto& s) {
         auto it = s.find(m[1].str());
         // One digit stands for one stroke, so the string's length is the count: 25113511 is
         // eight, as is 八.
         return it != s.end() && static_cast<int>(it->second.size()) == Numeral(m[2].str())
                    ? ""
                    : m[1].str() + " has " + (it == s.end() ? "?" : std::to_string(it->second.size())) + " strokes";
       }},
      // “因”的最后一笔是框底的横
      {U8(u8"“") + kChar + U8(u8"”的最后一笔是(?:(?!，|。).)*?(横|竖|撇|点|折)"),
       [](const std::smatch& m, const auto&, const auto& s) {
         // The pattern skips lazily to the first stroke name after 是 and stops at ， or 。, so 框底的横
         // yields 横, to be held against the last digit.
         auto it = s.find(m[1].str());
         return it != s.end() && StrokeName(it->second.back()) == m[2].str()
                    ? ""
                    : m[1].str() + " ends with " + (it == s.end() ? "?" : StrokeName(it->second.back()));
       }},
  };
  int checked = 0;
  for (const auto& [file, text] : Sources()) {
    for (const Claim& c : claims) {
      const std::regex re(c.pattern);
      for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
        ++checked;
        const std::string wrong = c.check(*it, roots, strokes);
        EXPECT_EQ(wrong, "") << file << ": " << it->str();
      }
    }
  }
  // If no source were found or no pattern matched, the loops would pass without testing anything;
  // this count makes that a failure.
  EXPECT_GT(checked, 5) << "the tutorial states splits and strokes in its own words";
}

}  // namespace
