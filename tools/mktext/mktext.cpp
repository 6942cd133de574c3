/*
 * Turns UTF-8 source texts into the GB2312 bytes of numbered sections or articles, checking every
 * code it prints against the loaded data. The tables are loaded first into CodeData; a Renderer
 * then takes one source through three steps: expand the directives into lines, wrap the
 * paragraphs, check and convert each line. Errors do not stop the work but are appended to the
 * shared Diagnostics list, and a source that added any gives an empty text. One Gb2312 converter
 * serves all sources and remembers what it has looked up. HelpFile and ArticleFile finally join
 * the rendered texts with the markers that divide them.
 */
#include "tools/mktext/mktext.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/candidate_place.h"

namespace mktext {

std::string Diagnostic::Format() const {
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line);
  return s + ": " + message;
}

// ---------------------------------------------------------------- encoding

char32_t NextCodePoint(std::string_view s, size_t* pos) {
  // The caller must make sure that *pos is inside s. Broken input gives 0xFFFFFFFF and moves on by
  // just one byte, so a scan always ends and picks up again at the next good character.
  const size_t i = *pos;
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    *pos = i + 1;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    *pos = i + 1;
    return 0xFFFFFFFF;
  }
  // A sequence cut off by the end of the text is caught before its missing bytes are read.
  if (i + len > s.size()) {
    *pos = i + 1;
    return 0xFFFFFFFF;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      *pos = i + 1;
      return 0xFFFFFFFF;
    }
    // Each continuation byte adds six bits. For E4 B8 80 the lead byte leaves 4, then 4 * 64 +
    // 0x38 = 0x138, then 0x138 * 64 + 0 = 0x4E00.
    cp = (cp << 6) | (b & 0x3F);
  }
  *pos = i + len;
  return cp;
}

std::string CodePointName(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// The reverse of NextCodePoint, needed because iconv takes bytes. U+3001 has three bytes: 0xE0 |
// 3, 0x80 | 0 and 0x80 | 1, that is E3 80 81.
static std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// iconv_open reports failure with -1, not with null. Throwing here means that an object which
// exists has an open descriptor, so the destructor can close it without a test.
Gb2312::Gb2312() {
  cd_ = iconv_open("GB2312", "UTF-8");
  if (cd_ == reinterpret_cast<void*>(-1)) throw std::runtime_error("iconv cannot convert to GB2312");
}

Gb2312::~Gb2312() { iconv_close(static_cast<iconv_t>(cd_)); }

// Gives one byte for ASCII and two for a character of the set. On failure it returns false and
// leaves *out as it was.
bool Gb2312::Encode(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out = std::string(1, static_cast<char>(cp));
    return true;
  }
  // Converters differ on two GB2312 marks: the dash A1AA and the middle dot A1A4.
  if (cp == 0x2014) cp = 0x2015;
  // Both replacements come before the cache is searched, so the two forms of a mark share one
  // cache entry and one result.
  if (cp == 0x00B7) cp = 0x30FB;
  // The cache also keeps failures, as an empty string, so a character outside the set is tried
  // with iconv only once.
  auto it = cache_.find(cp);
  if (it == cache_.end()) {
    std::string in = Utf8(cp);
    char outbuf[8];
    char* ip = in.data();
    size_t il = in.size();
    char* op = outbuf;
    size_t ol = sizeof outbuf;
    // Puts the descriptor back in its initial state, so that nothing left from an earlier failed
    // call affects this character.
    iconv(static_cast<iconv_t>(cd_), nullptr, nullptr, nullptr, nullptr);
    std::string gb;
    // Success needs both a result other than -1 and all the input used up; otherwise gb stays
    // empty and is stored as a failure.
    if (iconv(static_cast<iconv_t>(cd_), &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0) {
      gb.assign(outbuf, op);
      // Only the two-byte characters of the set count; nothing else maps here.
      if (gb.size() != 2 || static_cast<unsigned char>(gb[0]) < 0xA1 ||
          static_cast<unsigned char>(gb[1]) < 0xA1)
        gb.clear();
    }
    it = cache_.emplace(cp, gb).first;
  }
  if (it->second.empty()) return false;
  *out = it->second;
  return true;
}

// Stops at the first character that is malformed or outside the set. *out then holds what was
// converted before it, and *bad, if the caller passed one, holds the source bytes of that
// character.
bool Gb2312::Convert(std::string_view utf8, std::string* out, std::string* bad) {
  out->clear();
  size_t pos = 0;
  std::string gb;
  while (pos < utf8.size()) {
    const size_t start = pos;
    const char32_t cp = NextCodePoint(utf8, &pos);
    if (cp == 0xFFFFFFFF || !Encode(cp, &gb)) {
      if (bad) *bad = std::string(utf8.substr(start, pos - start));
      return false;
    }
    *out += gb;
  }
  return true;
}

// Tells which ASCII characters an article may hold. Upper-case letters, digits and most
// punctuation pass; the blank does not, so Check lets it through by itself.
bool TypeableAscii(unsigned char c) {
  if (c < 0x21 || c > 0x7E) return false;
  if (c >= 'a' && c <= 'z') return false;  // code keys
  return c != '/' && c != '#' && c != '^';
}

// ---------------------------------------------------------------- sources

static std::vector<std::string> SplitTabs(const std::string& line) {
  // Empty fields are kept, since the loaders go by position: "a", two tabs and "b" give three
  // fields with the middle one empty. An empty line gives one empty field.
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return f;
}

// Unlike SplitTabs this drops empty pieces, so extra blanks between roots or at either end do no
// harm.
static std::vector<std::string> SplitSpaces(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// A code is one to four lower-case letters. Later code relies on this, for instance when Symbols
// reads the first letter without testing for an empty code.
static bool IsCode(const std::string& code) {
  if (code.empty() || code.size() > 4) return false;
  return std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A broken byte counts as one, because NextCodePoint steps over it alone. The count therefore
// agrees with the number of pieces Chars gives.
static size_t CodePoints(const std::string& s) {
  size_t n = 0, pos = 0;
  while (pos < s.size()) {
    NextCodePoint(s, &pos);
    ++n;
  }
  return n;
}

// The pieces joined together give the input again, broken bytes included, so no error is hidden
// here from the later checks.
static std::vector<std::string> Chars(const std::string& s) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t start = pos;
    NextCodePoint(s, &pos);
    out.push_back(s.substr(start, pos - start));
  }
  return out;
}

// Reads the data lines of a tab-separated file: blank lines and lines starting
// with '#' are comments. Calls f(line_number, fields).
template <typename F>
static bool ReadTsv(const std::string& path, Diagnostics* diags, F f) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    diags->push_back({path, 0, "cannot open file"});
    return false;
  }
  std::string line;
  int n = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    ++n;
    // The file is read in binary mode, so a CR LF ending leaves its CR on the line; without this
    // it would become part of the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // A bad row does not end the reading: the remaining rows are still loaded and checked, so one
    // run shows all the bad rows of a file. The result is false if any row failed.
    if (!f(n, SplitTabs(line))) ok = false;
  }
  return ok;
}

bool CodeData::LoadTable(const std::string& path, Diagnostics* diags) {
  return ReadTsv(path, diags, [&](int n, const std::vector<std::string>& f) {
    if (f.size() < 2 || !IsCode(f[0]) || f[1].empty()) {
      diags->push_back({path, n, "expected code<TAB>text"});
      return false;
    }
    // The index is taken before the entry is appended, so it is the place the entry is about to
    // get. Swapping these two lines would make each text point one entry too far. Further tables
    // append to the same list, so load order lasts across files.
    by_text_.emplace(f[1], entries_.size());
    entries_.push_back({f[0], f[1]});
    if (CodePoints(f[1]) == 1) singles_.insert(f[1]);
    return true;
  });
}

bool CodeData::LoadRoots(const std::string& path, Diagnostics* diags) {
  return ReadTsv(path, diags, [&](int n, const std::vector<std::string>& f) {
    // The length of the key field is tested before its first letter is read. The description may
    // be missing and is then stored empty.
    if (f.size() < 2 || f[0].size() != 1 || f[0][0] < 'a' || f[0][0] > 'z' || f[1].empty()) {
      diags->push_back({path, n, "expected key<TAB>root<TAB>description"});
      return false;
    }
    roots_.push_back({f[0][0], f[1], f.size() > 2 ? f[2] : ""});
    key_of_.emplace(f[1], f[0][0]);
    return true;
  });
}

bool CodeData::LoadSplits(const std::string& path, Diagnostics* diags) {
  return ReadTsv(path, diags, [&](int n, const std::vector<std::string>& f) {
    // The short code is optional, as a missing or an empty field. An empty roots field passes
    // here; SplitText reports it, and so does CharCode once the roots file is loaded.
    if (f.size() < 3 || CodePoints(f[0]) != 1 || !IsCode(f[2]) ||
        (f.size() > 3 && !f[3].empty() && !IsCode(f[3]))) {
      diags->push_back({path, n, "expected char<TAB>roots<TAB>fullcode<TAB>shortcode"});
      return false;
    }
    Split s{SplitSpaces(f[1]), f[2], f.size() > 3 ? f[3] : ""};
    splits_.emplace(f[0], s);
    return true;
  });
}

bool CodeData::LoadStrokes(const std::string& path, Diagnostics* diags) {
  return ReadTsv(path, diags, [&](int n, const std::vector<std::string>& f) {
    // At least one digit, and only 1 to 5, is what lets later code call front or back on the
    // strokes and use digit - '1' as an index into the five stroke names without a further test.
    if (f.size() < 2 || CodePoints(f[0]) != 1 || f[1].empty() ||
        f[1].find_first_not_of("12345") != std::string::npos) {
      diags->push_back({path, n, "expected char<TAB>strokes (digits 1-5)"});
      return false;
    }
    // When a character is listed twice, the later row replaces the earlier one.
    strokes_[f[0]] = f[1];
    return true;
  });
}

const std::string* CodeData::StrokesOf(const std::string& ch) const {
  auto it = strokes_.find(ch);
  return it == strokes_.end() ? nullptr : &it->second;
}

std::vector<std::string> CodeData::CodesOf(const std::string& text) const {
  std::vector<size_t> idx;
  auto [b, e] = by_text_.equal_range(text);
  for (auto it = b; it != e; ++it) idx.push_back(it->second);
  // The lookup by text need not yield entries in table order. Sorting the indexes restores it, so
  // callers that take front() get the code listed first.
  std::sort(idx.begin(), idx.end());
  std::vector<std::string> codes;
  for (size_t i : idx) codes.push_back(entries_[i].code);
  return codes;
}

bool CodeData::HasEntry(const std::string& code, const std::string& text) const {
  auto [b, e] = by_text_.equal_range(text);
  for (auto it = b; it != e; ++it)
    if (entries_[it->second].code == code) return true;
  return false;
}

// Counts the entries with the same code that stand before this text. If code ab is listed for X
// and then for Y, X has place 0 and Y place 1; a text not listed under the code gives -1.
int CodeData::PlaceOf(const std::string& code, const std::string& text) const {
  int place = 0;
  for (auto& e : entries_) {
    if (e.code != code) continue;
    if (e.text == text) return place;
    ++place;
  }
  return -1;
}

const Split* CodeData::SplitOf(const std::string& ch) const {
  auto it = splits_.find(ch);
  return it == splits_.end() ? nullptr : &it->second;
}

// An unknown root gives 0, which is no key, so callers can test the result as a truth value.
char CodeData::KeyOf(const std::string& root) const {
  auto it = key_of_.find(root);
  return it == key_of_.end() ? 0 : it->second;
}

// Builds a word group's code from its characters' full codes. abcd and efgh give abef; with ijkl
// as a third, aeij; with four or more, the first letters of the first three and of the last
// character. A code too short gives what it has, and fewer than two characters give an empty
// string.
std::string WordCode(const std::vector<std::string>& c) {
  auto take = [](const std::string& code, size_t n) { return code.substr(0, std::min(n, code.size())); };
  const size_t n = c.size();
  if (n < 2) return "";
  if (n == 2) return take(c[0], 2) + take(c[1], 2);
  if (n == 3) return take(c[0], 1) + take(c[1], 1) + take(c[2], 2);
  return take(c[0], 1) + take(c[1], 1) + take(c[2], 1) + take(c[n - 1], 1);
}

// Tests a full code against the keys of a character's roots. One root: its key and at least one
// more letter. Two or three: all keys in order and exactly one letter more, so g and h accept ghj
// but not gh. Four or more: exactly the first three keys and the last, so keys b c d e f accept
// only bcdf.
bool CodeFollowsRoots(const std::string& code, const std::vector<char>& k) {
  const size_t n = k.size();
  if (n == 0 || code.empty()) return false;
  if (n == 1) return code.size() >= 2 && code[0] == k[0];
  if (n <= 3) return code.size() == n + 1 && code.compare(0, n, std::string(k.begin(), k.end())) == 0;
  return code == std::string{k[0], k[1], k[2], k[n - 1]};
}

// ---------------------------------------------------------------- rendering

namespace {

// A line of output with the source line it came from. Verbatim lines are
// checked as they are; others are paragraphs to wrap.
struct Line {
  int source_line;
  std::string text;  // UTF-8
  bool verbatim;
};

// Renders a single source and is used for one Run, since lines_ is filled and never cleared. It
// keeps references and pointers to what the caller passed, so all of that must outlive it.
// Directive helpers append finished lines to lines_ themselves; inline ones hand back text.
class Renderer {
 public:
  Renderer(const Source& src, const RenderOptions& opt, const CodeData& data, Gb2312* gb,
           Diagnostics* diags, std::vector<Example>* examples)
      : src_(src), opt_(opt), data_(data), gb_(gb), diags_(diags), examples_(examples) {}

  std::string Run();

 private:
  // Only records the message. The caller decides whether to go on, and Run later sees from the
  // length of the list that something failed.
  void Error(int line, const std::string& msg) { diags_->push_back({src_.name, line, msg}); }
  void Note(const std::string& kind, const std::string& text, const std::string& value) {
    // The list of examples may be null, in which case nothing is recorded.
    if (examples_) examples_->push_back({opt_.section, kind, text, value});
  }
  int Width(const std::string& utf8);  // GB2312 bytes, 2 for an unknown character
  std::string Pad(const std::string& s, int width);

  bool Expand(int n, const std::string& in, std::string* out);
  bool Inline(int n, const std::string& name, const std::string& arg, std::string* out);
  bool Block(int n, const std::string& name, const std::string& arg);
  // Wraps a paragraph; its first line is indented by `indent` blanks
  // (the option's indent when negative).
  void Wrap(const Line& para, std::vector<Line>* out, int indent = -1);
  void Check(const Line& l, bool first);

  // Directive helpers.
  bool CharCode(int n, const std::string& ch, std::string* code);
  std::string ShortCode(const Split& sp, const std::string& ch) const;
  bool TextCode(int n, const std::string& text, std::string* code);
  bool SplitText(int n, const std::string& ch, std::string* out);
  void Layout(int n);
  void Identifiers(int n);
  void Firsts(int n);
  void Outside(int n);
  void Shorts(int n, const std::string& chars);
  bool Strokes(int n, const std::string& ch, const std::string** out);
  bool Why(int n, const std::string& ch, std::string* out);
  void SplitTable(int n, const std::string& chars);
  void Symbols(int n, const std::string& which);

  const Source& src_;
  const RenderOptions& opt_;
  const CodeData& data_;
  Gb2312* gb_;
  Diagnostics* diags_;
  std::vector<Example>* examples_;
  std::vector<Line> lines_;
};

// The five stroke roots; each opens the zone of keys whose roots start with
// that stroke, and the zone's first three keys are its identifier keys.
static const char* const kStrokes[] = {"一", "丨", "丿", "丶", "乙"};
// In the same order as kStrokes and as the digits of the strokes file: digit 1 is index 0, digit 5
// index 4. Zones are numbered the same way, so one index serves all three.
static const char* const kStrokeNames[] = {"横", "竖", "撇", "点", "折"};

// A number in Chinese, as a count of strokes; "两" for two before a measure.
static std::string Numeral(int v, bool measure = false) {
  static const char* const d[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  if (v == 2 && measure) return "两";
  if (v < 10) return d[v];
  // Tens are built from parts: 12 gives 十二, 20 gives 二十 and 23 gives 二十三. The ten digits of the
  // table allow for v from 0 to 99.
  if (v < 20) return std::string("十") + (v % 10 ? d[v % 10] : "");
  return std::string(d[v / 10]) + "十" + (v % 10 ? d[v % 10] : "");
}

// The keys that choose the k-th candidate (from 0) of a list of single characters.
static std::string Place(size_t k) { return sv::KeysOfPlace(k); }

// A short code as typed: a character second on its two keys takes its digit.
std::string Renderer::ShortCode(const Split& sp, const std::string& ch) const {
  // Without a table the place is taken as 0. Only a place above 0 adds keys, so a character that
  // is first on its code, or not listed under it (-1), shows the bare short code.
  const int place = data_.has_table() ? data_.PlaceOf(sp.short_code, ch) : 0;
  return place > 0 ? sp.short_code + Place(static_cast<size_t>(place)) : sp.short_code;
}

// Measures in output bytes, not in those of the UTF-8 input: "a一" has four bytes here but a width
// of 3. Broken bytes count as 2, since their error value is above 0x80.
int Renderer::Width(const std::string& utf8) {
  int w = 0;
  size_t pos = 0;
  std::string gb;
  while (pos < utf8.size()) {
    const char32_t cp = NextCodePoint(utf8, &pos);
    w += cp < 0x80 ? 1 : 2;
  }
  return w;
}

// Text already as wide as the column comes back whole, never cut, so an over-long cell pushes the
// rest of its line to the right.
std::string Renderer::Pad(const std::string& s, int width) {
  std::string out = s;
  for (int w = Width(s); w < width; ++w) out += ' ';
  return out;
}

// Finds a character's full code, from the splits if it is there and else from the first table
// entry. What the loaded data can confirm is tested: the code must follow from the roots and stand
// in the table. *code can be set even when the result is false.
bool Renderer::CharCode(int n, const std::string& ch, std::string* code) {
  const Split* sp = data_.SplitOf(ch);
  if (sp) {
    *code = sp->full_code;
    if (data_.has_roots()) {
      std::vector<char> keys;
      for (auto& r : sp->roots) keys.push_back(data_.KeyOf(r));
      // A 0 among the keys means that one of the roots has no key in the roots file, which makes
      // the code impossible to confirm.
      if (std::find(keys.begin(), keys.end(), 0) != keys.end() || !CodeFollowsRoots(*code, keys)) {
        Error(n, "the code " + *code + " of '" + ch + "' does not follow from its roots");
        return false;
      }
    }
  } else {
    auto codes = data_.CodesOf(ch);
    if (codes.empty()) {
      Error(n, "'" + ch + "' has no code");
      return false;
    }
    *code = codes.front();
  }
  // A code from the splits has not been compared with the table yet. This keeps a help text from
  // teaching a code that the table does not have.
  if (data_.has_table() && !data_.HasEntry(*code, ch)) {
    Error(n, "the table has no entry " + *code + " '" + ch + "'");
    return false;
  }
  return true;
}

// The code of a character or a word group; a word group's code must both be
// in the table and follow the word rule.
bool Renderer::TextCode(int n, const std::string& text, std::string* code) {
  auto chars = Chars(text);
  if (chars.size() == 1) return CharCode(n, text, code);
  std::vector<std::string> codes;
  for (auto& c : chars) {
    std::string cc;
    if (!CharCode(n, c, &cc)) return false;
    codes.push_back(cc);
  }
  *code = WordCode(codes);
  // Asked even when no table is loaded, so a word group always needs one. The message names the
  // code the table does have, if there is one, to show where the two disagree.
  if (!data_.HasEntry(*code, text)) {
    auto have = data_.CodesOf(text);
    Error(n, "the table has no word group " + *code + " '" + text + "'" +
                 (have.empty() ? std::string() : " (it has " + have.front() + ")"));
    return false;
  }
  return true;
}

// Joins the roots twice: with a full-width plus for the reader, and with blanks for the example,
// the form that the splits file uses.
bool Renderer::SplitText(int n, const std::string& ch, std::string* out) {
  const Split* sp = data_.SplitOf(ch);
  if (!sp || sp->roots.empty()) {
    Error(n, "no split for '" + ch + "'");
    return false;
  }
  std::string joined, spaced;
  for (size_t i = 0; i < sp->roots.size(); ++i) {
    if (i) {
      joined += "＋";
      spaced += " ";
    }
    joined += sp->roots[i];
    spaced += sp->roots[i];
  }
  *out = joined;
  Note("split", ch, spaced + "\t" + sp->full_code);
  return true;
}

// Gives the text that replaces one inline directive. A false result means that an error has
// already been recorded, so callers add none.
bool Renderer::Inline(int n, const std::string& name, const std::string& arg, std::string* out) {
  if (name == "code") {
    if (!TextCode(n, arg, out)) return false;
    Note("code", arg, *out);
    return true;
  }
  if (name == "short") {
    const Split* sp = data_.SplitOf(arg);
    // All three conditions are needed: a short code in the splits counts only if the table has it
    // for this very character.
    if (!sp || sp->short_code.empty() || !data_.HasEntry(sp->short_code, arg)) {
      Error(n, "'" + arg + "' has no short code in the table");
      return false;
    }
    *out = ShortCode(*sp, arg);
    // The example keeps the bare code, while the text shows it with any keys that ShortCode adds
    // for the place.
    Note("short", arg, sp->short_code);
    return true;
  }
  if (name == "split") return SplitText(n, arg, out);
  if (name == "version") {
    if (opt_.version.empty()) {
      Error(n, "{{version}} needs --program-version");
      return false;
    }
    *out = opt_.version;
    return true;
  }
  if (name == "key") {
    const char k = data_.KeyOf(arg);
    if (!k) {
      Error(n, "'" + arg + "' is not a root");
      return false;
    }
    *out = std::string(1, k);
    Note("root", arg, *out);
    return true;
  }
  if (name == "strokes" || name == "count" || name == "last") {
    // One lookup serves three forms. For strokes 12, count gives 二, last gives 竖 and strokes gives
    // 两笔：横、竖.
    const std::string* st = nullptr;
    if (!Strokes(n, arg, &st)) return false;
    if (name == "count") {
      *out = Numeral(static_cast<int>(st->size()));
    } else if (name == "last") {
      *out = kStrokeNames[st->back() - '1'];
    } else {
      *out = Numeral(static_cast<int>(st->size()), true) + "笔：";
      for (size_t i = 0; i < st->size(); ++i) *out += (i ? "、" : "") + std::string(kStrokeNames[(*st)[i] - '1']);
    }
    return true;
  }
  if (name == "why") return Why(n, arg, out);
  if (name == "word") {
    auto chars = Chars(arg);
    std::string wc;
    // TextCode reports its own failures, so only the case of too few characters, where it is not
    // called, needs a message here.
    if (chars.size() < 2 || !TextCode(n, arg, &wc)) {
      if (chars.size() < 2) Error(n, "{{word:...}} needs two or more characters");
      return false;
    }
    *out = arg + "：";
    for (size_t i = 0; i < chars.size(); ++i) {
      std::string cc;
      // The result can be ignored, because TextCode has just accepted each of these characters.
      CharCode(n, chars[i], &cc);
      *out += (i ? "，" : "") + chars[i] + " " + cc;
    }
    *out += " → " + wc;
    Note("code", arg, wc);
    return true;
  }
  Error(n, "unknown directive {{" + name + "}}");
  return false;
}

// Expands the inline directives of one line.
bool Renderer::Expand(int n, const std::string& in, std::string* out) {
  // After a failed directive the rest of the line is still expanded, so several errors on one line
  // are all reported. An unterminated {{ ends it, since there is no telling where to go on.
  out->clear();
  size_t pos = 0;
  bool ok = true;
  while (pos < in.size()) {
    const size_t open = in.find("{{", pos);
    if (open == std::string::npos) {
      *out += in.substr(pos);
      break;
    }
    *out += in.substr(pos, open - pos);
    const size_t close = in.find("}}", open + 2);
    if (close == std::string::npos) {
      Error(n, "unterminated {{");
      return false;
    }
    const std::string body = in.substr(open + 2, close - open - 2);
    // The first colon divides name and argument, so an argument may hold colons of its own.
    // Without a colon the whole body is the name and the argument is empty.
    const size_t colon = body.find(':');
    std::string value;
    if (Inline(n, body.substr(0, colon), colon == std::string::npos ? "" : body.substr(colon + 1),
               &value))
      *out += value;
    else
      ok = false;
    // Goes on after the closing braces in the input, so the text a directive gives is not searched
    // for directives again.
    pos = close + 2;
  }
  return ok;
}

// True means the line has been dealt with, even if the helper recorded errors. With false, for an
// unknown name or missing data, Run hands the same line on to Expand.
bool Renderer::Block(int n, const std::string& name, const std::string& arg) {
  if (name == "layout") {
    if (!data_.has_roots()) {
      Error(n, "{{layout}} needs the roots file");
      return false;
    }
    Layout(n);
    return true;
  }
  if (name == "splits") {
    if (!data_.has_splits()) {
      Error(n, "{{splits}} needs the splits file");
      return false;
    }
    SplitTable(n, arg);
    return true;
  }
  if (name == "symbols") {
    if (arg != "" && arg != "short" && arg != "long") {
      Error(n, "{{symbols}} takes short, long or nothing");
      return false;
    }
    Symbols(n, arg);
    return true;
  }
  if (name == "identifiers") {
    Identifiers(n);
    return true;
  }
  if (name == "firsts" || name == "outside") {
    if (!data_.has_roots() || (name == "outside" && !data_.has_strokes())) {
      Error(n, "{{" + name + "}} needs the roots file" + (name == "outside" ? " and the strokes" : ""));
      return false;
    }
    if (name == "firsts")
      Firsts(n);
    else
      Outside(n);
    return true;
  }
  if (name == "shorts") {
    if (!data_.has_splits()) {
      Error(n, "{{shorts}} needs the splits file");
      return false;
    }
    Shorts(n, arg);
    return true;
  }
  return false;
}


// Zones as [first, last] keys, from where the stroke roots sit; empty when a
// stroke root is missing or the zones are not in key order.
static std::vector<std::pair<char, char>> Zones(const CodeData& data) {
  std::vector<std::pair<char, char>> z;
  for (int i = 0; i < 5; ++i) {
    const char k = data.KeyOf(kStrokes[i]);
    // Each stroke root must be on a later key than the one before. Otherwise the subtraction below
    // would give zones that end before they begin.
    if (!k || (!z.empty() && k <= z.back().first)) return {};
    z.push_back({k, 'z'});
  }
  // A zone ends just before the next one begins, and the last keeps the z it was given. Stroke
  // roots on b, g, l, q and v would give b-f, g-k, l-p, q-u and v-z.
  for (int i = 0; i < 4; ++i) z[i].second = static_cast<char>(z[i + 1].first - 1);
  return z;
}

// Works by the distance from 'a', so k must be a lower-case letter.
static std::string Upper(char k) { return std::string(1, static_cast<char>(k - 'a' + 'A')); }

// A root's description is "memory aid；也代表 forms", either part optional.
static const char kFormsTag[] = "也代表";
static std::string FormsOf(const std::string& description) {
  const size_t at = description.find(kFormsTag);
  // sizeof counts the closing zero byte as well, hence the - 1. The result may begin with a blank,
  // which SplitSpaces drops later.
  return at == std::string::npos ? "" : description.substr(at + sizeof kFormsTag - 1);
}
static std::string AidOf(const std::string& description) {
  // Without the tag, find gives npos and the whole description is the aid. With it, the separator
  // that stood before the tag is still at the end and is taken off next.
  std::string aid = description.substr(0, description.find(kFormsTag));
  const std::string sep = "；";
  if (aid.size() >= sep.size() && aid.compare(aid.size() - sep.size(), sep.size(), sep) == 0)
    aid.erase(aid.size() - sep.size());
  while (!aid.empty() && aid.back() == ' ') aid.pop_back();
  return aid;
}

// The zone (0..4) that holds a key, -1 when none does.
static int ZoneOf(const std::vector<std::pair<char, char>>& zones, char key) {
  for (size_t i = 0; i < zones.size(); ++i)
    if (key >= zones[i].first && key <= zones[i].second) return static_cast<int>(i);
  return -1;
}

// On success *out points into the loaded data and is a non-empty string of digits 1 to 5, as
// LoadStrokes made sure.
bool Renderer::Strokes(int n, const std::string& ch, const std::string** out) {
  *out = data_.StrokesOf(ch);
  if (!*out) {
    Error(n, "no strokes for '" + ch + "' (mktext needs --strokes)");
    return false;
  }
  Note("strokes", ch, **out);
  return true;
}

// Why a character of two or three roots has its identifier key: its strokes,
// last stroke and shape, from the strokes and the code it has.
bool Renderer::Why(int n, const std::string& ch, std::string* out) {
  const std::string* st = nullptr;
  std::string code;
  if (!Strokes(n, ch, &st) || !CharCode(n, ch, &code)) return false;
  const Split* sp = data_.SplitOf(ch);
  const auto zones = Zones(data_);
  if (!sp || (sp->roots.size() != 2 && sp->roots.size() != 3) || zones.empty()) {
    Error(n, "{{why:" + ch + "}} needs a character of two or three roots");
    return false;
  }
  // By the frame rule a closing frame (囗 匚) is one root written first, so
  // the last stroke is the last of what it holds.
  const bool framed = sp->roots.front() == "囗" || sp->roots.front() == "匚";
  // For a framed character only the last stroke comes from the inner root; the stroke count
  // further down still uses the whole character.
  const std::string* inner = framed ? data_.StrokesOf(sp->roots.back()) : st;
  if (!inner) {
    Error(n, "no strokes for the root '" + sp->roots.back() + "'");
    return false;
  }
  const int last = inner->back() - '1';
  const char id = code.back();
  const int size = zones[last].second - zones[last].first + 1;
  const int strokes = static_cast<int>(st->size());
  // Undoes IdentifierAt: the key's offset in the zone less the strokes, round the zone. With zone
  // g-k (size 5), seven strokes and key j, (3 - 2 + 5) % 5 = 1, so top-bottom. Adding size keeps
  // the value from going negative, as for key g and four strokes: 0 - 4 + 5 = 1.
  const int shape = (id - zones[last].first - strokes % size + size) % size;
  // A key outside the zone makes the number above meaningless, so it is refused here together with
  // shapes over 2. This also guards the use of shape as an index below.
  if (id < zones[last].first || id > zones[last].second || shape > 2) {
    Error(n, "the identifier of '" + ch + "' (" + code + ") does not follow its strokes");
    return false;
  }
  static const char* const shapes[] = {"左右结构", "上下结构", "其他结构"};
  static const char* const extra[] = {"", "加一", "加二"};
  *out = ch + "：" + Numeral(strokes) + "画，" +
         (framed ? "末笔算“" + sp->roots.back() + "”的" : "末笔是") + kStrokeNames[last] + "，" +
         shapes[shape] + "，从" + kStrokeNames[last] + "区首键 " + Upper(zones[last].first) + " 数" +
         Numeral(strokes) + extra[shape] + "键，是 " + Upper(id);
  Note("code", ch, code);
  return true;
}

// The one-key codes: each key's first root, typed with the key and Space.
void Renderer::Firsts(int n) {
  std::map<char, const Root*> first;
  // Keeps the first root listed for a key, which is the one at place 0. The map then yields the
  // keys in alphabetical order.
  for (auto& r : data_.roots())
    if (!first.count(r.key)) first[r.key] = &r;
  std::string l = "  ";
  for (auto& [k, r] : first) {
    Note("root", r->root, std::string(1, k));
    const std::string cell = Upper(k) + " " + r->root;
    // A row is closed before a cell that would not fit. Its padding goes first, because trailing
    // blanks would count towards the width that Check measures.
    if (Width(l) + Width(cell) + 2 > opt_.width) {
      while (!l.empty() && l.back() == ' ') l.pop_back();
      lines_.push_back({n, l, true});
      l = "  ";
    }
    l += Pad(cell, 7);
  }
  while (!l.empty() && l.back() == ' ') l.pop_back();
  if (l.size() > 2) lines_.push_back({n, l, true});
}

// Every root that sits outside the zone of its first stroke, with its key,
// its place on the key and the memory aid of its description.
void Renderer::Outside(int n) {
  const auto zones = Zones(data_);
  if (zones.empty()) {
    Error(n, "{{outside}} needs the five stroke roots on keys in order");
    return;
  }
  std::map<char, size_t> place;
  for (auto& r : data_.roots()) {
    // Counted for every root, before any is skipped. Otherwise the place shown would be the rank
    // among the outside roots instead of that on the key.
    const size_t k = place[r.key]++;
    const std::string* st = data_.StrokesOf(r.root);
    if (!st) {
      Error(n, "no strokes for the root '" + r.root + "'");
      continue;
    }
    const int home = (*st)[0] - '1';
    if (ZoneOf(zones, r.key) == home) continue;
    Note("root", r.root, std::string(1, r.key));
    Note("strokes", r.root, *st);
    const std::string aid = AidOf(r.description);
    if (aid.empty()) {
      Error(n, "the root '" + r.root + "' sits outside its zone and has no memory aid");
      continue;
    }
    std::string l = "  " + r.root + " " + Upper(r.key) + Place(k) + "（第一笔" + kStrokeNames[home] + "）" + aid;
    // Long aids go on below, indented.
    if (Width(l) > opt_.width) {
      std::vector<Line> wrapped;
      // Indent 0 is passed because l already starts with its own two blanks. The lines come back
      // marked verbatim, so Run will not wrap them a second time.
      Wrap({n, l, false}, &wrapped, 0);
      for (auto& w : wrapped) lines_.push_back(w);
    } else {
      lines_.push_back({n, l, true});
    }
  }
}

// Characters with the code to type them by: the short code where they have
// one, the key and place of a root, else the full code.
void Renderer::Shorts(int n, const std::string& chars) {
  std::map<std::string, std::pair<char, size_t>> root_place;
  std::map<char, size_t> count;
  // The running count per key gives each root its place in the order of the roots file, the same
  // numbering that Outside and Layout show.
  for (auto& r : data_.roots()) root_place[r.root] = {r.key, count[r.key]++};
  std::string l = "  ";
  for (auto& ch : Chars(chars)) {
    if (ch == " ") continue;
    std::string code;
    auto rp = root_place.find(ch);
    const Split* sp = data_.SplitOf(ch);
    // The order of the tests is the rule of choice: a character that is itself a root is shown by
    // key and place even if it also has a short code.
    if (rp != root_place.end()) {
      code = std::string(1, rp->second.first) + Place(rp->second.second);
      Note("root", ch, std::string(1, rp->second.first));
    } else if (sp && !sp->short_code.empty()) {
      if (data_.has_table() && !data_.HasEntry(sp->short_code, ch)) {
        Error(n, "the table has no entry " + sp->short_code + " '" + ch + "'");
        continue;
      }
      code = ShortCode(*sp, ch);
      Note("short", ch, sp->short_code);
    } else if (CharCode(n, ch, &code)) {
      Note("code", ch, code);
    } else {
      continue;
    }
    const std::string cell = ch + " " + code;
    // A cell takes 8 columns: two for the character, one blank, up to four letters and one digit
    // for the place.
    if (Width(l) + 8 > opt_.width) {
      while (!l.empty() && l.back() == ' ') l.pop_back();
      lines_.push_back({n, l, true});
      l = "  ";
    }
    l += Pad(cell, 8);
  }
  while (!l.empty() && l.back() == ' ') l.pop_back();
  if (l.size() > 2) lines_.push_back({n, l, true});
}

// Every key with its roots: a keyboard with one sample root per key, the
// stroke zones, then one block per key.
void Renderer::Layout(int n) {
  std::map<char, std::vector<const Root*>> by_key;
  for (auto& r : data_.roots()) {
    by_key[r.key].push_back(&r);
    Note("root", r.root, std::string(1, r.key));
  }
  // Rows in keyboard order; each starts three columns further right than the one above, like the
  // staggered rows of keys.
  static const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  int indent = 2;
  for (const char* row : rows) {
    std::string l(indent, ' ');
    for (const char* k = row; *k; ++k) {
      std::string cell = Upper(*k) + " ";
      // Key A shows the word for symbols in place of a root, and the blocks below start from b for
      // the same reason.
      if (*k == 'a')
        cell += "符号";
      else if (!by_key[*k].empty())
        cell += by_key[*k].front()->root;
      l += Pad(cell, 7);
    }
    while (!l.empty() && l.back() == ' ') l.pop_back();
    lines_.push_back({n, l, true});
    indent += 3;
  }
  lines_.push_back({n, "", true});
  const auto zones = Zones(data_);
  // With no valid zones this part is left out without an error, unlike in Identifiers and Outside,
  // which cannot do without them.
  for (size_t i = 0; i < zones.size(); ++i)
    lines_.push_back({n, std::string("  ") + kStrokeNames[i] + "区  " + Upper(zones[i].first) + "～" +
                             Upper(zones[i].second) + "：第一笔是" + kStrokeNames[i] + "的字元，" +
                             kStrokes[i] + " 在 " + Upper(zones[i].first) + " 键",
                         true});
  if (!zones.empty()) lines_.push_back({n, "", true});
  for (char k = 'b'; k <= 'z'; ++k) {
    auto& roots = by_key[k];
    if (roots.empty()) continue;
    const std::string head = Upper(k) + " 键  ";
    std::string l = head;
    for (size_t i = 0; i < roots.size(); ++i) {
      const Root* r = roots[i];
      // The digit that chooses the root after its key, then the variant
      // forms named in the description, those the font can show.
      std::string item = Place(i) + r->root;
      std::string shown;
      for (auto& v : SplitSpaces(FormsOf(r->description))) {
        std::string g;
        // Convert serves only as a test here: its output is dropped, and the UTF-8 form is what
        // goes into the line.
        if (gb_->Convert(v, &g)) shown += (shown.empty() ? "" : "、") + v;
      }
      if (!shown.empty()) item += "（" + shown + "）";
      // The 1 is for the blank between two items. The first item follows the head directly, and an
      // item moved to a new line follows the indent.
      if (Width(l) + 1 + Width(item) > opt_.width) {
        lines_.push_back({n, l, true});
        l = std::string(head.size(), ' ');
      } else if (l != head) {
        l += ' ';
      }
      l += item;
    }
    lines_.push_back({n, l, true});
  }
}

// The identifier keys: by the last stroke of a character, its structure and
// its number of strokes. From the zone's first key count on as many keys as
// the character has strokes, one more for top-bottom, two more for other
// shapes, round the zone.
static int IdentifierAt(int shape, int strokes, int size) { return (shape + strokes) % size; }

void Renderer::Identifiers(int n) {
  const auto zones = Zones(data_);
  if (zones.empty()) {
    Error(n, "{{identifiers}} needs the five stroke roots on keys in order");
    return;
  }
  static const int kCounts = 12;
  // The 20 columns match the two label columns of the rows below, so each count stands over its
  // keys. Twelve counts of three columns make the table at most 56 wide.
  std::string head = Pad("            笔画数", 20);
  for (int c = 1; c <= kCounts; ++c) head += Pad(std::to_string(c), 3);
  while (!head.empty() && head.back() == ' ') head.pop_back();
  lines_.push_back({n, head, true});
  static const char* const shapes[] = {"左右", "上下", "其他"};
  for (size_t i = 0; i < zones.size(); ++i) {
    const int size = zones[i].second - zones[i].first + 1;
    // Three shapes need three different offsets. With two keys, shapes 0 and 2 would fall on the
    // same key and could not be told apart.
    if (size < 3) {
      Error(n, "the zone of a stroke has fewer than three keys");
      return;
    }
    for (int s = 0; s < 3; ++s) {
      std::string l = s ? std::string("    ") : std::string("    ") + kStrokeNames[i] + "（" + kStrokes[i] + "）";
      l = Pad(Pad(l, 14) + shapes[s], 20);
      // In zone g-k, top-bottom (1) with seven strokes gives (1 + 7) % 5 = 3, the key J. Columns
      // five apart show the same key there, since counting goes round the zone.
      for (int c = 1; c <= kCounts; ++c)
        l += Pad(Upper(static_cast<char>(zones[i].first + IdentifierAt(s, c, size))), 3);
      while (!l.empty() && l.back() == ' ') l.pop_back();
      lines_.push_back({n, l, true});
    }
  }
}

// The shape an identifier key tells (0 left-right, 1 top-bottom, 2 other),
// -1 when the code has no identifier or breaks the rule.
static int ShapeOf(const CodeData& data, const std::string& ch, const std::string& code) {
  const Split* sp = data.SplitOf(ch);
  const std::string* st = data.StrokesOf(ch);
  const auto zones = Zones(data);
  // Only two or three roots leave room in a code for an identifier letter; with four or more the
  // last letter is a root's key.
  if (!sp || !st || zones.empty() || (sp->roots.size() != 2 && sp->roots.size() != 3)) return -1;
  // The zone holding the identifier is that of the last stroke; counting
  // back the strokes from the key leaves the shape.
  for (const auto& z : zones) {
    // The zone comes from the key itself, not from the last stroke as in Why, so no special case
    // for frames is needed here.
    if (code.back() < z.first || code.back() > z.second) continue;
    const int size = z.second - z.first + 1;
    const int strokes = static_cast<int>(st->size());
    const int shape = (code.back() - z.first - strokes % size + size) % size;
    return shape <= 2 ? shape : -1;
  }
  return -1;
}

// Characters with their roots and codes, two to a line when they fit. After
// a ':' the shape they all have (lr, tb, other), which the identifier of
// each character of two or three roots must tell.
void Renderer::SplitTable(int n, const std::string& arg) {
  std::string chars = arg;
  int shape = -1;
  // The last colon is used, so what follows it must be a shape name, and everything before it is
  // taken as characters.
  const size_t colon = arg.rfind(':');
  if (colon != std::string::npos) {
    static const std::map<std::string, int> shapes = {{"lr", 0}, {"tb", 1}, {"other", 2}};
    auto it = shapes.find(arg.substr(colon + 1));
    if (it == shapes.end()) {
      Error(n, "{{splits:...:SHAPE}} takes lr, tb or other");
      return;
    }
    shape = it->second;
    chars = arg.substr(0, colon);
  }
  std::vector<std::string> cells;
  for (auto& ch : Chars(chars)) {
    if (ch == " ") continue;
    const Split* sp = data_.SplitOf(ch);
    std::string code;
    if (!sp) {
      Error(n, "no split for '" + ch + "'");
      continue;
    }
    if (!CharCode(n, ch, &code)) continue;
    if (shape >= 0) {
      const int got = ShapeOf(data_, ch, code);
      static const char* const names[] = {"left-right", "top-bottom", "other"};
      // ShapeOf gives -1 where it cannot tell, as for a character of one root; such characters
      // stay in the table without an error.
      if (got >= 0 && got != shape) {
        Error(n, "'" + ch + "' is listed as " + names[shape] + " but its identifier says " + names[got]);
        continue;
      }
    }
    std::string roots;
    for (auto& r : sp->roots) roots += (roots.empty() ? "" : " ") + r;
    Note("split", ch, roots + "\t" + code);
    Note("code", ch, code);
    cells.push_back(ch + "  " + Pad(roots, 22) + " " + code);
  }
  const int col = opt_.width / 2;
  std::string l;
  for (auto& c : cells) {
    const std::string cell = "  " + c;
    // Two cells share a line only if each fits its half. A usual cell is 2 + 2 + 2 + 22 + 1 + 4 =
    // 33 wide: at width 76 the halves are 38 and two fit, at width 60 they are 30 and each cell
    // gets its own line.
    if (!l.empty() && Width(cell) <= col - 2 && Width(l) <= col) {
      lines_.push_back({n, Pad(l, col) + cell, true});
      l.clear();
    } else {
      // The cell that was waiting goes out alone, and the new one waits in its place for a
      // partner.
      if (!l.empty()) lines_.push_back({n, l, true});
      l = cell;
    }
  }
  if (!l.empty()) lines_.push_back({n, l, true});
}

// The symbols on key A: the entries of section a, code and text; "short"
// takes the codes of up to three keys, "long" those of four.
void Renderer::Symbols(int n, const std::string& which) {
  std::string l;
  const int cell_w = 12;
  for (auto& e : data_.entries()) {
    if (e.code[0] != 'a') continue;
    // Codes have at most four letters, so short and long together cover every symbol once; an
    // empty argument takes them all.
    if ((which == "short" && e.code.size() > 3) || (which == "long" && e.code.size() < 4)) continue;
    Note("code", e.text, e.code);
    std::string cell = Pad(e.code, 5) + e.text;
    if (Width(l) + cell_w > opt_.width) {
      while (!l.empty() && l.back() == ' ') l.pop_back();
      lines_.push_back({n, l, true});
      l.clear();
    }
    // The indent is added only when a cell follows, so if no entry matches, l stays empty and no
    // blank line is written.
    if (l.empty()) l = "  ";
    l += Pad(cell, cell_w);
  }
  while (!l.empty() && l.back() == ' ') l.pop_back();
  if (!l.empty()) lines_.push_back({n, l, true});
}

// Punctuation that must not begin a line, and marks that must not end one.
bool NoStart(const std::string& u) {
  static const std::set<std::string> s = {"，", "。", "、", "；", "：", "？", "！", "”", "’",
                                          "）", "》", "」", "』", "】", "〉", "…", "·", "％",
                                          ",", ".", ";", ":", "?", "!", ")", "]", "}"};
  return s.count(u) != 0;
}
// Like NoStart, this compares a whole unit, so it matches a mark standing alone and not one inside
// an ASCII word.
bool NoEnd(const std::string& u) {
  static const std::set<std::string> s = {"“", "‘", "（", "《", "「", "『", "【", "〈", "(", "["};
  return s.count(u) != 0;
}

// A numbered heading ("一、...") stands flush left.
bool Heading(const std::string& s) {
  static const std::set<std::string> numerals = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
  // Sixteen bytes may cut a character in two, but only the first two are looked at, and the
  // numeral and mark sought take six bytes.
  std::vector<std::string> ch = Chars(s.substr(0, 16));
  return ch.size() >= 2 && numerals.count(ch[0]) && ch[1] == "、";
}

// Greedy wrap at opt_.width bytes: characters are units, an ASCII word stays
// whole, blanks at a break are dropped.
void Renderer::Wrap(const Line& para, std::vector<Line>* out, int indent) {
  // Negative means that the caller gave no indent of its own; 0 is a real value and must stay.
  if (indent < 0) indent = opt_.indent;
  std::vector<std::string> units;
  const std::string& s = para.text;
  size_t pos = 0;
  while (pos < s.size()) {
    const auto c = static_cast<unsigned char>(s[pos]);
    // A mark at the start becomes a unit by itself, but one after a word stays with it: "(abc,"
    // gives "(" and "abc,". The break rules can thus see the opening bracket, and the comma cannot
    // be parted from its word.
    if (c > 0x20 && c < 0x7F && !NoStart(std::string(1, c)) && !NoEnd(std::string(1, c))) {
      size_t end = pos;
      while (end < s.size() && static_cast<unsigned char>(s[end]) > 0x20 &&
             static_cast<unsigned char>(s[end]) < 0x7F)
        ++end;
      units.push_back(s.substr(pos, end - pos));
      pos = end;
      continue;
    }
    const size_t start = pos;
    NextCodePoint(s, &pos);
    units.push_back(s.substr(start, pos - start));
  }
  size_t i = 0;
  bool first = true;
  while (i < units.size()) {
    // Blanks are dropped only where a new line begins through wrapping. The first line keeps those
    // the text starts with.
    if (!first)
      while (i < units.size() && units[i] == " ") ++i;
    if (i >= units.size()) break;
    const int lead = first && !Heading(s) ? indent : 0;
    int w = lead;
    size_t j = i;
    while (j < units.size() && w + Width(units[j]) <= opt_.width) w += Width(units[j++]);
    if (j == i) ++j;  // a word wider than a line goes on a line of its own
    if (j < units.size()) {
      // Moves the break back while the next line would begin, or this one end, with a forbidden
      // mark. With 甲乙， at width 4, the comma does not fit, so the break goes before 乙 and the
      // second line is 乙，. It stops at one unit, so every round uses up input and the loop ends.
      size_t b = j;
      while (b > i + 1 && (NoStart(units[b]) || NoEnd(units[b - 1]))) --b;
      j = b;
    }
    std::string l(lead, ' ');
    for (size_t k = i; k < j; ++k) l += units[k];
    while (!l.empty() && l.back() == ' ') l.pop_back();
    // Each piece keeps the paragraph's source line, so that errors found by Check point to the
    // author's text and not to the wrapped output.
    out->push_back({para.source_line, l, true});
    i = j;
    first = false;
  }
}

void Renderer::Check(const Line& l, bool first) {
  const int n = l.source_line;
  // HelpFile and ArticleFile write the number straight before the text: section 3 with a text
  // starting "1." would read as #31.
  if (first && !l.text.empty() && l.text[0] >= '0' && l.text[0] <= '9')
    Error(n, "a text cannot begin with a digit: it would be read as part of its number");
  size_t pos = 0;
  int bytes = 0;
  std::string gb;
  while (pos < l.text.size()) {
    const size_t start = pos;
    const char32_t cp = NextCodePoint(l.text, &pos);
    const std::string ch = l.text.substr(start, pos - start);
    if (cp == 0xFFFFFFFF) {
      Error(n, "broken UTF-8");
      // Nothing after a broken sequence can be judged, so the line is given up here. The other
      // errors let the loop go on to find more.
      return;
    }
    if (cp < 0x20 || cp == 0x7F) {
      Error(n, "control character " + CodePointName(cp) + (cp == '\t' ? " (tab)" : ""));
      continue;
    }
    if (cp == '#' || cp == '^') {
      Error(n, "'" + ch + "' cannot stand inside a text (it marks sections)");
      continue;
    }
    if (cp < 0x80) {
      ++bytes;
      // A blank is let through here because TypeableAscii refuses it.
      if (opt_.article && cp != ' ' && !TypeableAscii(static_cast<unsigned char>(cp)))
        Error(n, "'" + ch + "' cannot be typed at an ASCII position (lower-case letters and '/' are code keys)");
      continue;
    }
    if (!gb_->Encode(cp, &gb)) {
      Error(n, "'" + ch + "' (" + CodePointName(cp) + ") is not in GB2312");
      bytes += 2;
      continue;
    }
    bytes += 2;
    if (opt_.article && !data_.Typeable(ch))
      Error(n, "'" + ch + "' (" + CodePointName(cp) + ") has no code in the table, so it cannot be typed");
  }
  // Counts bytes as they will be in GB2312, one for ASCII and two for the rest, so 38 Chinese
  // characters fill a width of 76.
  if (bytes > opt_.width)
    Error(n, "line is " + std::to_string(bytes) + " bytes, more than " + std::to_string(opt_.width));
}

std::string Renderer::Run() {
  // Errors recorded before this source are not held against it; only growth of the list from here
  // on makes the result empty.
  const size_t errors_before = diags_->size();
  // Source lines, directives expanded.
  std::istringstream in(src_.text);
  std::string raw;
  int n = 0;
  while (std::getline(in, raw)) {
    ++n;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Skipped after n has been counted, so the line numbers in messages still match the file.
    if (raw.rfind("%%", 0) == 0) continue;  // a note for the authors
    if (opt_.templates) {
      size_t a = raw.find_first_not_of(' ');
      // A block directive must fill its line, with nothing but blanks before it and no second {{.
      // A line such as "{{code:X}} {{code:Y}}" therefore goes to Expand as a whole.
      if (a != std::string::npos && raw.compare(a, 2, "{{") == 0 && raw.size() >= 4 &&
          raw.compare(raw.size() - 2, 2, "}}") == 0 && raw.find("{{", a + 2) == std::string::npos) {
        const std::string body = raw.substr(a + 2, raw.size() - a - 4);
        const size_t colon = body.find(':');
        if (Block(n, body.substr(0, colon), colon == std::string::npos ? "" : body.substr(colon + 1)))
          continue;
      }
      std::string expanded;
      // The line can be dropped because its error is already recorded, so the whole text will be
      // thrown away at the end.
      if (!Expand(n, raw, &expanded)) continue;
      raw = expanded;
    }
    // Judged after expansion, so it is the finished text that decides. Lines that are indented or
    // begin with a table border keep their layout; everything else is a paragraph and may be
    // wrapped.
    const bool verbatim = raw.empty() || raw[0] == ' ' || raw[0] == '|' || raw.rfind("┌", 0) == 0 ||
                          raw.rfind("│", 0) == 0 || raw.rfind("├", 0) == 0 || raw.rfind("└", 0) == 0;
    lines_.push_back({n, raw, verbatim});
  }
  // Wrap the paragraphs.
  std::vector<Line> out;
  for (auto& l : lines_) {
    if (l.verbatim)
      out.push_back(l);
    else
      Wrap(l, &out);
  }
  // Check and convert.
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    Check(out[i], i == 0);
    std::string gb, bad;
    // The result is not tested: whatever stops Convert, broken UTF-8 or a character outside
    // GB2312, has just been reported by Check for the same line.
    gb_->Convert(out[i].text, &gb, &bad);
    text += gb + "\r\n";
  }
  if (text.size() > kMaxTextBytes)
    Error(0, "text is " + std::to_string(text.size()) + " bytes, more than " +
                 std::to_string(kMaxTextBytes) + " (the rest would not be shown)");
  if (diags_->size() != errors_before) return "";
  return text;
}

}  // namespace

std::string RenderSection(const Source& src, const RenderOptions& opt, const CodeData& data,
                          Gb2312* gb, Diagnostics* diags, std::vector<Example>* examples) {
  return Renderer(src, opt, data, gb, diags, examples).Run();
}

std::string HelpFile(const std::vector<std::pair<int, std::string>>& sections) {
  std::string out;
  // The text ends with a line end of its own, so the closing ^ stands at the start of a line.
  // Check has kept # and ^ out of the texts, so neither can be mistaken for a marker.
  for (auto& [k, text] : sections) out += "#" + std::to_string(k) + text + "^\r\n";
  return out;
}

std::string ArticleFile(const std::vector<std::string>& articles) {
  // The count comes first, then the articles numbered from 0 in the given order: two articles give
  // $2, then #0 and #1 with their texts.
  std::string out = "$" + std::to_string(articles.size()) + "\r\n";
  for (size_t k = 0; k < articles.size(); ++k)
    out += "#" + std::to_string(k) + articles[k] + "^\r\n";
  return out;
}

bool SectionOfSourceName(const std::string& path, int* section, std::string* error) {
  // Only the last part of the path counts, so digits in folder names have no effect.
  const std::string base = std::filesystem::path(path).filename().string();
  size_t d = 0;
  long number = 0;
  while (d < base.size() && base[d] >= '0' && base[d] <= '9') {
    // Stops adding digits once the number is over the limit, so a very long run of digits cannot
    // overflow. The value stays over the limit, and the range test below still refuses it.
    if (number <= kMaxSectionNumber) number = number * 10 + (base[d] - '0');
    ++d;
  }
  if (d == 0) {
    *error = "a help source's name must begin with its section number";
    return false;
  }
  if (number > kMaxSectionNumber) {
    *error = "section number " + base.substr(0, d) + " is out of range (0.." +
             std::to_string(kMaxSectionNumber) + ")";
    return false;
  }
  *section = static_cast<int>(number);
  return true;
}

}  // namespace mktext
