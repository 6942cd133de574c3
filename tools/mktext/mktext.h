// mktext: builds the tutorial help.hlp and the test articles testtext.txt from
// UTF-8 sources. Output is GB2312 with CR LF line ends in the section text
// format ('#' number, text, '^'); every line is checked against what the reader
// can show and, for articles, against what a learner can type.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mktext {

// One problem found, reported as "file:line: message".
struct Diagnostic {
  std::string file;
  int line = 0;
  std::string message;
  std::string Format() const;
};
using Diagnostics = std::vector<Diagnostic>;

// UTF-8 to GB2312, one code point at a time (iconv underneath, plus the two
// code points that other converters use for the GB2312 dash and middle dot).
class Gb2312 {
 public:
  Gb2312();
  ~Gb2312();
  Gb2312(const Gb2312&) = delete;
  Gb2312& operator=(const Gb2312&) = delete;
  // The GB2312 bytes of one code point; false when it has none.
  bool Encode(char32_t cp, std::string* out);
  // Converts a whole UTF-8 string; false (and the first offending character,
  // as UTF-8, in *bad) when a character is not in GB2312 or the UTF-8 is broken.
  bool Convert(std::string_view utf8, std::string* out, std::string* bad = nullptr);

 private:
  void* cd_;
  std::map<char32_t, std::string> cache_;
};

// Decodes one UTF-8 code point at *pos and advances it; returns 0xFFFFFFFF on
// a broken sequence (and advances by one byte).
char32_t NextCodePoint(std::string_view s, size_t* pos);
std::string CodePointName(char32_t cp);  // "U+4E2D"

// What the tutorial's generated parts and the article checks read: the code
// table sources, the root layout and the character splits.
struct Root {
  char key = 0;
  std::string root;  // UTF-8
  std::string description;
};
struct Split {
  std::vector<std::string> roots;  // UTF-8, in writing order
  std::string full_code;
  std::string short_code;  // empty when none
};

class CodeData {
 public:
  // Each loader appends its problems to *diags and returns false on any.
  bool LoadTable(const std::string& path, Diagnostics* diags);
  bool LoadRoots(const std::string& path, Diagnostics* diags);
  bool LoadSplits(const std::string& path, Diagnostics* diags);
  // char<TAB>strokes, one digit a stroke: 1 横 2 竖 3 撇 4 点 5 折.
  bool LoadStrokes(const std::string& path, Diagnostics* diags);

  bool has_table() const { return !entries_.empty(); }
  bool has_roots() const { return !roots_.empty(); }
  bool has_splits() const { return !splits_.empty(); }
  bool has_strokes() const { return !strokes_.empty(); }

  // Entries in file order.
  struct Entry {
    std::string code;
    std::string text;  // UTF-8
  };
  const std::vector<Entry>& entries() const { return entries_; }
  const std::vector<Root>& roots() const { return roots_; }
  // Codes of a text in file order (empty when none).
  std::vector<std::string> CodesOf(const std::string& text) const;
  bool HasEntry(const std::string& code, const std::string& text) const;
  // The place (from 0) of text among the entries of exactly this code, as
  // the composer lists them; -1 when it is not one of them.
  int PlaceOf(const std::string& code, const std::string& text) const;
  const Split* SplitOf(const std::string& ch) const;
  // The strokes of a character in writing order, nullptr when unknown.
  const std::string* StrokesOf(const std::string& ch) const;
  // The key of a root, 0 when the root is not on any key.
  char KeyOf(const std::string& root) const;
  // Whether the single character (UTF-8) can be typed: it is the whole text
  // of some entry.
  bool Typeable(const std::string& ch) const { return singles_.count(ch) != 0; }

 private:
  std::vector<Entry> entries_;
  std::multimap<std::string, size_t> by_text_;
  std::set<std::string> singles_;
  std::vector<Root> roots_;
  std::map<std::string, char> key_of_;
  std::map<std::string, Split> splits_;
  std::map<std::string, std::string> strokes_;
};

// The word rule: the code of a word group from the full codes of its
// characters. Empty when fewer than two codes are given.
std::string WordCode(const std::vector<std::string>& char_codes);

// Whether a full code follows from the keys of a character's roots: keys of
// the 1st, 2nd, 3rd and last roots; two or three roots add one identifier
// key; a single root is followed by keys of its strokes.
bool CodeFollowsRoots(const std::string& code, const std::vector<char>& root_keys);

// One generated example of the tutorial, for the test that compares them with
// the built table.
struct Example {
  int section = 0;
  std::string kind;   // "code", "short", "word", "split", "root", "strokes"
  std::string text;   // UTF-8: the character, word or root
  std::string value;  // the code, the key, the roots joined by spaces, a TAB and the code,
                      // or the strokes (digits) a text states
};

struct RenderOptions {
  int width = 76;         // bytes per line, GB2312
  int indent = 4;         // blanks before the first line of a paragraph
  bool article = false;   // check that a learner can type every character
  bool templates = false; // expand {{...}} directives
  int section = 0;        // for the examples list
  std::string version;    // the program's version, for {{version}}
};

// A source: its name (for messages) and its UTF-8 text.
struct Source {
  std::string name;
  std::string text;
};

// Renders one section: expands directives, wraps paragraphs, checks every
// line. Returns the section text in GB2312 with CR LF line ends (each line
// ended by CR LF), or sets diagnostics. *examples receives the generated
// examples.
std::string RenderSection(const Source& src, const RenderOptions& opt, const CodeData& data,
                          Gb2312* gb, Diagnostics* diags, std::vector<Example>* examples);

// Whole files.
std::string HelpFile(const std::vector<std::pair<int, std::string>>& sections);
std::string ArticleFile(const std::vector<std::string>& articles);

// Whether a learner can type this ASCII byte of an article at an ASCII position
// through the composer: digits, capitals and punctuation that are not code keys.
bool TypeableAscii(unsigned char c);

// Section limit of the reader and the test: bytes of one text.
constexpr size_t kMaxTextBytes = 20000;

// The largest section number the reader can be asked for (a 16-bit int).
constexpr int kMaxSectionNumber = 32767;

// The section number a help source's file name begins with ("3_split.txt" is
// section 3); false, and why in *error, when it has none or one past
// kMaxSectionNumber.
bool SectionOfSourceName(const std::string& path, int* section, std::string* error);

}  // namespace mktext
