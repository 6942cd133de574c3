// mkchart FONT ROOTS OUT: the root chart to print, an SVG keyboard with the
// roots of every key, drawn dot for dot from the tutor's own font
// (R-IDOZI.dat) in the order the key lists them, each with the digit that
// chooses it after the key (".1" for the eleventh: the next page, then 1).
//
// ROOTS is data/roots.tsv (key<TAB>root<TAB>hint, in candidate order).
// UNIFONT, a GNU Unifont .hex file, gives the forms a root also stands for
// ("也代表 ..." in its hint), which GB2312 and so the tutor's font lack:
// each is drawn under its key's roots, beside the root it stands for.
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/candidate_place.h"
#include "hanzi/font_layout.h"
#include "tools/common/files.h"
#include "tools/mktext/mktext.h"

namespace {

constexpr int kCell = 44;   // one root: a 32-pixel glyph and its digit
constexpr int kPerRow = 4;  // roots across a key
constexpr int kKeyGap = 10;
constexpr int kMargin = 20;
constexpr int kFormRow = 36;  // a line of forms under a key's roots, glyphs 32 high

// The five groups of keys by the first stroke of their roots, as the
// tutorial teaches them, each with a light fill for the printed chart.
struct Group {
  char first, last;
  const char* stroke;
  const char* fill;
};
const Group kGroups[] = {{'b', 'g', "一", "#fde2e2"},
                         {'h', 'l', "丨", "#e2effd"},
                         {'m', 'r', "丿", "#e5f7e0"},
                         {'s', 'v', "丶", "#fdf3d8"},
                         {'w', 'z', "乙", "#efe4f9"}};

const Group* GroupOf(char key) {
  for (const Group& g : kGroups)
    if (key >= g.first && key <= g.last) return &g;
  return nullptr;
}

// The glyph of a GB2312 character of zones 16 and up.
bool Matrix(const std::string& font, const std::string& gb, const unsigned char** m) {
  if (gb.size() != 2) return false;
  const int qu = static_cast<unsigned char>(gb[0]) - 0xA0;
  const int wei = static_cast<unsigned char>(gb[1]) - 0xA0;
  if (qu < 16 || !sv::FontHasGlyph(qu, wei)) return false;
  const long at = sv::GlyphOffset(qu, wei);
  if (at + sv::kGlyphBytes > static_cast<long>(font.size())) return false;
  *m = reinterpret_cast<const unsigned char*>(font.data()) + at;
  return true;
}

// The set dots of a matrix as one path, a run of dots a rectangle; scale
// 2 gives a 32 by 32 glyph.
std::string GlyphPath(const unsigned char* m, int x0, int y0) {
  std::string d;
  char buf[64];
  for (int row = 0; row < sv::kGlyphRows; ++row) {
    const unsigned bits = sv::GlyphRowBits(m, row);
    for (int col = 0; col < 16;) {
      if (!(bits & (0x8000 >> col))) {
        ++col;
        continue;
      }
      int end = col;
      while (end < 16 && (bits & (0x8000 >> end))) ++end;
      std::snprintf(buf, sizeof buf, "M%d %dh%dv2h-%dz", x0 + col * 2, y0 + row * 2,
                    (end - col) * 2, (end - col) * 2);
      d += buf;
      col = end;
    }
  }
  return d;
}

// Unifont's 16x16 glyphs by code point, 32 bytes each (two a row).
using HexFont = std::map<unsigned, std::string>;

HexFont ReadHex(const std::string& text) {
  HexFont out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || line.size() - colon - 1 < 64) continue;
    std::string bits;
    for (size_t i = colon + 1; i + 1 < line.size() && bits.size() < 32; i += 2)
      bits += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
    out[static_cast<unsigned>(std::stoul(line.substr(0, colon), nullptr, 16))] = bits;
  }
  return out;
}

// The code points of a UTF-8 string (well formed, as roots.tsv is).
std::vector<std::pair<unsigned, std::string>> CodePoints(const std::string& s) {
  std::vector<std::pair<unsigned, std::string>> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    if (cp != ' ') out.push_back({cp, s.substr(i, n)});
    i += n;
  }
  return out;
}

// The forms named in a root's hint, after "也代表".
std::string FormsOf(const std::string& hint) {
  static const std::string tag = "也代表";
  const size_t at = hint.find(tag);
  return at == std::string::npos ? "" : hint.substr(at + tag.size());
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// One line of forms: "root = form form", each a 16 by 16 glyph of Unifont
// drawn twice its size, as the roots above it.
bool DrawForms(const HexFont& hex, const std::string& root, const std::string& list, int x, int y,
               std::ostringstream* svg) {
  auto glyph = [&](unsigned cp, const std::string& text, int gx) {
    const auto it = hex.find(cp);
    if (it == hex.end()) return false;
    std::string d;
    char buf[64];
    for (int row = 0; row < 16; ++row) {
      const unsigned bits = (static_cast<unsigned char>(it->second[row * 2]) << 8) |
                            static_cast<unsigned char>(it->second[row * 2 + 1]);
      for (int col = 0; col < 16; ++col)
        if (bits & (0x8000 >> col)) {
          std::snprintf(buf, sizeof buf, "M%d %dh2v2h-2z", gx + col * 2, y + row * 2);
          d += buf;
        }
    }
    *svg << "<path class=\"form\" data-form=\"" << Escape(text) << "\" d=\"" << d << "\"/>\n";
    return true;
  };
  const auto own = CodePoints(root);
  if (own.empty() || !glyph(own[0].first, root, x)) return false;
  *svg << "<text x=\"" << x + 36 << "\" y=\"" << y + 24
       << "\" font-family=\"sans-serif\" font-size=\"18\">=</text>\n";
  int gx = x + 52;
  for (const auto& [cp, text] : CodePoints(list)) {
    if (!glyph(cp, text, gx)) return false;
    gx += 36;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: mkchart FONT ROOTS UNIFONT.hex OUT.svg\n";
    return 2;
  }
  std::string font;
  if (!tools::ReadFile(argv[1], &font)) {
    std::cerr << argv[1] << ": cannot open file\n";
    return 1;
  }
  std::string hex_text;
  if (!tools::ReadFile(argv[3], &hex_text)) {
    std::cerr << argv[3] << ": cannot open file\n";
    return 1;
  }
  const HexFont hex = ReadHex(hex_text);
  mktext::CodeData data;
  mktext::Diagnostics diags;
  if (!data.LoadRoots(argv[2], &diags)) {
    for (auto& d : diags) std::cerr << d.Format() << "\n";
    return 1;
  }
  std::map<char, std::vector<std::string>> roots;  // UTF-8, candidate order
  // Each key's forms: the root, then the forms it stands for.
  std::map<char, std::vector<std::pair<std::string, std::string>>> forms;
  for (const auto& r : data.roots()) {
    roots[r.key].push_back(r.root);
    const std::string f = FormsOf(r.description);
    if (f.find_first_not_of(' ') != std::string::npos) forms[r.key].push_back({r.root, f});
  }
  size_t most_forms = 0;
  for (auto& [key, list] : forms) most_forms = std::max(most_forms, list.size());

  mktext::Gb2312 gb;
  size_t most = 1;
  for (auto& [key, list] : roots) most = std::max(most, list.size());
  const int rows_of_roots = static_cast<int>((most + kPerRow - 1) / kPerRow);
  const int key_w = kPerRow * kCell + 12;
  const int key_h = rows_of_roots * kCell + 34 + static_cast<int>(most_forms) * kFormRow;
  static const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int width = 2 * kMargin + 10 * (key_w + kKeyGap) + key_w;
  const int legend_y = kMargin + 3 * (key_h + kKeyGap) + 16;
  const int height = legend_y + 60;

  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\">\n"
      << "<title>Sorvan 字元布局</title>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  bool ok = true;
  for (int r = 0; r < 3; ++r) {
    const int y = kMargin + r * (key_h + kKeyGap);
    const int indent = kMargin + r * (key_w + kKeyGap) / 3;
    int i = 0;
    for (const char* k = kRows[r]; *k; ++k, ++i) {
      const int x = indent + i * (key_w + kKeyGap);
      const Group* g = GroupOf(*k);
      const std::vector<std::string>& list = roots[*k];
      std::string names;
      for (auto& root : list) names += root;
      svg << "<g class=\"key\" data-key=\"" << *k << "\" data-roots=\"" << Escape(names) << "\">\n"
          << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << key_w << "\" height=\"" << key_h
          << "\" rx=\"8\" fill=\"" << (g ? g->fill : "#eeeeee") << "\" stroke=\"#555555\"/>\n"
          << "<text x=\"" << x + 8 << "\" y=\"" << y + 22
          << "\" font-family=\"sans-serif\" font-size=\"20\" font-weight=\"bold\">"
          << static_cast<char>(*k - 'a' + 'A') << "</text>\n";
      if (*k == 'a')
        svg << "<text x=\"" << x + 40 << "\" y=\"" << y + 22
            << "\" font-family=\"sans-serif\" font-size=\"13\">symbols</text>\n";
      for (size_t n = 0; n < list.size(); ++n) {
        std::string code;
        const unsigned char* m = nullptr;
        if (!gb.Convert(list[n], &code) || !Matrix(font, code, &m)) {
          std::cerr << argv[2] << ": root " << list[n] << " of key " << *k
                    << " is no GB2312 character of the font\n";
          ok = false;
          continue;
        }
        const int cx = x + 6 + static_cast<int>(n % kPerRow) * kCell;
        const int cy = y + 30 + static_cast<int>(n / kPerRow) * kCell;
        svg << "<path class=\"root\" data-root=\"" << Escape(list[n]) << "\" d=\""
            << GlyphPath(m, cx, cy) << "\"/>\n"
            << "<text x=\"" << cx + 41 << "\" y=\"" << cy + 34
            << "\" font-family=\"sans-serif\" font-size=\"9\" text-anchor=\"end\" fill=\"#666666\">"
            << sv::KeysOfPlace(n) << "</text>\n";
      }
      const int fy = y + 30 + rows_of_roots * kCell;
      for (size_t n = 0; n < forms[*k].size(); ++n) {
        const auto& [root, its_forms] = forms[*k][n];
        if (!DrawForms(hex, root, its_forms, x + 8, fy + static_cast<int>(n) * kFormRow, &svg)) {
          std::cerr << argv[2] << ": a form of " << root << " is not in " << argv[3] << "\n";
          ok = false;
        }
      }
      svg << "</g>\n";
    }
  }
  // The legend: the five groups, each stroke drawn from the font too.
  int lx = kMargin;
  for (const Group& g : kGroups) {
    std::string code;
    const unsigned char* m = nullptr;
    svg << "<rect x=\"" << lx << "\" y=\"" << legend_y << "\" width=\"170\" height=\"44\" rx=\"6\" fill=\""
        << g.fill << "\" stroke=\"#555555\"/>\n";
    if (gb.Convert(g.stroke, &code) && Matrix(font, code, &m))
      svg << "<path d=\"" << GlyphPath(m, lx + 6, legend_y + 6) << "\"/>\n";
    svg << "<text x=\"" << lx + 48 << "\" y=\"" << legend_y + 28
        << "\" font-family=\"sans-serif\" font-size=\"15\">" << static_cast<char>(g.first - 32) << "-"
        << static_cast<char>(g.last - 32) << "</text>\n";
    lx += 190;
  }
  svg << "</svg>\n";
  if (!ok) return 1;
  if (!tools::WriteFileReplacing(argv[4], svg.str())) {
    std::cerr << argv[4] << ": cannot write file\n";
    return 1;
  }
  return 0;
}
