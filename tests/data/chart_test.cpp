// The printed root chart (share/doc/sorvan/roots.svg) and the tutorial's
// layout come from data/roots.tsv: the chart shows every key's roots in its
// order, each drawn with the dots of the built font, and the layout section
// lists the same roots on the same keys.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "tools/sorvan-table/table_tool.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// key -> its roots (UTF-8) in file order.
std::map<char, std::vector<std::string>> RootsFile() {
  std::ifstream in(std::string(SORVAN_SOURCE_DIR) + "/data/roots.tsv");
  std::map<char, std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t t1 = line.find('\t');
    const size_t t2 = line.find('\t', t1 + 1);
    out[line[0]].push_back(line.substr(t1 + 1, t2 == std::string::npos ? t2 : t2 - t1 - 1));
  }
  return out;
}

std::vector<std::string> Chars(const std::string& utf8) {
  std::vector<std::string> out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

// Dots of a character in the built font: zones 16 and up start at 27127.
int FontDots(const std::string& font, const std::string& utf8) {
  std::string gb;
  EXPECT_TRUE(sorvan_table::Utf8ToGb2312(utf8, &gb)) << utf8;
  const int qu = static_cast<unsigned char>(gb[0]) - 0xA0;
  const int wei = static_cast<unsigned char>(gb[1]) - 0xA0;
  const size_t at = 27127 + ((qu - 16) * 94 + wei - 1) * 32;
  int dots = 0;
  for (size_t i = 0; i < 32; ++i) dots += __builtin_popcount(static_cast<unsigned char>(font.at(at + i)));
  return dots;
}

// Dots a glyph path draws: each "MX Yh<W>v2h-<W>z" covers W/2 dots.
int PathDots(const std::string& d) {
  static const std::regex run("h(\\d+)v2");
  int dots = 0;
  for (std::sregex_iterator it(d.begin(), d.end(), run), end; it != end; ++it)
    dots += std::stoi((*it)[1]) / 2;
  return dots;
}

TEST(RootChart, GivenTheBuiltChartThenEveryKeyShowsItsRootsInOrderDrawnFromTheFont) {
  const std::string svg = ReadAll(std::string(SORVAN_BINARY_DIR) + "/share/doc/sorvan/roots.svg");
  const std::string font = ReadAll(svtest::BuiltData("R-IDOZI.dat"));
  ASSERT_FALSE(svg.empty());
  const auto want = RootsFile();
  static const std::regex key("<g class=\"key\" data-key=\"([a-z])\" data-roots=\"([^\"]*)\">");
  static const std::regex root("<path class=\"root\" data-root=\"([^\"]+)\" d=\"([^\"]+)\"/>");
  std::set<char> keys;
  size_t pos = 0;
  for (std::sregex_iterator it(svg.begin(), svg.end(), key), end; it != end; ++it) {
    const char k = (*it)[1].str()[0];
    SCOPED_TRACE(std::string("key ") + k);
    keys.insert(k);
    const auto shown = Chars((*it)[2]);
    EXPECT_EQ(shown, want.count(k) ? want.at(k) : std::vector<std::string>{});
    // The key's glyphs, up to the end of its group.
    pos = static_cast<size_t>(it->position());
    const std::string group = svg.substr(pos, svg.find("</g>", pos) - pos);
    std::vector<std::string> drawn;
    for (std::sregex_iterator g(group.begin(), group.end(), root); g != end; ++g) {
      drawn.push_back((*g)[1]);
      EXPECT_EQ(PathDots((*g)[2]), FontDots(font, (*g)[1])) << (*g)[1];
    }
    EXPECT_EQ(drawn, shown);
  }
  EXPECT_EQ(keys.size(), 26u);
}

TEST(RootChart, GivenTheTutorialLayoutThenItListsTheRootsOfTheRootsFile) {
  std::ifstream in(std::string(SORVAN_BINARY_DIR) + "/data/help_examples.tsv");
  ASSERT_TRUE(in.good());
  std::map<char, std::set<std::string>> layout;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string section, kind, text, value;
    std::getline(f, section, '\t');
    std::getline(f, kind, '\t');
    std::getline(f, text, '\t');
    std::getline(f, value);
    if (section == "2" && kind == "root" && value.size() == 1) layout[value[0]].insert(text);
  }
  for (const auto& [k, roots] : RootsFile())
    EXPECT_EQ(layout[k], std::set<std::string>(roots.begin(), roots.end())) << "key " << k;
}

}  // namespace
