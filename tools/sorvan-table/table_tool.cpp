/*
 * Turns UTF-8 source lines into a binary code table and checks the table loaded in the engine
 * against the program's limits. CompileTable has ParseSource sort entries into one list per first
 * letter, packs them behind a header into a temporary file, loads that file into the engine and
 * runs CheckLoadedTable on it before renaming it to the requested name. The check and
 * DescribeEntry both read whichever table the engine holds at the moment, so a table must be
 * loaded first. A section index and a code unit's offset identify an entry throughout, which is
 * how a breach found in the binary leads back to a source line.
 */
#include "tools/sorvan-table/table_tool.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/sorvan_tabl.h"
#include "engine/sorvan_tabl_layout.h"

namespace sorvan_table {

// The figures here, like those in the breach messages below, are written out by hand, so a changed
// limit constant needs the texts changed with it.
const char kUsage[] =
    "usage: sorvan-table COMMAND ...\n"
    "\n"
    "  compile SOURCE... OUT   build the code table OUT (ssorvan.dat) from sources\n"
    "  check FILE              check a table against every limit the program relies on;\n"
    "                          status 0 when all hold, else one line per breach and 1\n"
    "  lookup FILE CODE        the candidates the composer lists for the typed CODE\n"
    "                          (letters and '/'), in order; a wildcard candidate as\n"
    "                          its character, a TAB and its code\n"
    "  code FILE TEXT          the code the F1 hint shows for TEXT; status 1 and no\n"
    "                          output when there is none\n"
    "  section FILE KEY        the text of every entry whose code starts with KEY\n"
    "  rime FILE DIR VERSION   write the Rime input schema of the table into DIR:\n"
    "                          sorvan.schema.yaml, sorvan.dict.yaml, lua/sorvan_chars.lua\n"
    "  --help                  this text\n"
    "\n"
    "Sources are UTF-8 text, one entry a line:\n"
    "  CODE<TAB>TEXT\n"
    "CODE is 1 to 4 lower-case letters; TEXT is one GB2312 character (a character\n"
    "or, for a one-key code, a root) or two or more (a word group), nothing else.\n"
    "Blank lines and lines starting with '#' are ignored. Sections follow in key\n"
    "order; within a key, entries keep the order of the sources and their lines.\n"
    "\n"
    "The table is refused, naming FILE:LINE, unless: every section is under 32 KB;\n"
    "keys b-z each carry 1 to 66 roots (one-key entries), each a single character;\n"
    "each section's whole listing fits in 8000 bytes; word groups are at most 20\n"
    "characters; every wildcard candidate list fits in 20000 bytes.\n"
    "\n"
    "All output is UTF-8; errors go to standard error with a non-zero status.\n";

namespace {

// Section k holds the codes starting with 'a' + k; ParseSource indexes its lists by code[0] - 'a',
// so 0 to 25 must be valid.
constexpr int kSections = sv::kTableSections;

// Runs the whole input through iconv in 256-byte pieces. On a failure *ok is false and the result
// is whatever was converted before the bad byte, or empty when the conversion cannot be opened.
std::string Convert(const char* to, const char* from, const std::string& in, bool* ok) {
  *ok = true;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *ok = false;
    return {};
  }
  std::string out;
  // iconv takes a pointer to non-const input, so it works on a copy.
  std::vector<char> src(in.begin(), in.end());
  char* inp = src.data();
  size_t inleft = src.size();
  char buf[256];
  while (inleft > 0) {
    char* outp = buf;
    size_t outleft = sizeof buf;
    size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    out.append(buf, outp - buf);
    // E2BIG only means that buf is full: inp and inleft have already moved on, and the next round
    // continues from there with an empty buffer. Any other error ends the conversion, including a
    // character cut off at the end of the input.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      *ok = false;
      break;
    }
  }
  iconv_close(cd);
  return out;
}

// The full code of an entry: its section's letter and the unpacked keys.
std::string CodeOf(int section, const unsigned char* unit) {
  unsigned char keys[3];
  sv::AntiChange(unit, keys);
  std::string code(1, static_cast<char>('a' + section));
  for (unsigned char k : keys) {
    // A zero key marks the end of a code shorter than four letters: section 1 with keys 'c', 'd',
    // 0 gives "bcd".
    if (k == 0) break;
    code += static_cast<char>(k);
  }
  return code;
}

// Running size of one candidate list or listing; `reported` keeps an oversized list down to a
// single breach.
struct Counter {
  long bytes = 0;
  bool reported = false;
};

// Adds `bytes` to a candidate list; a breach the first time it overflows.
void Add(Counter* c, long bytes, long limit, int section, int offset, const std::string& what,
         std::vector<Breach>* out) {
  c->bytes += bytes;
  // A list of exactly `limit` bytes still passes; the entry that takes it past is the one named in
  // the breach.
  if (c->bytes > limit && !c->reported) {
    c->reported = true;
    out->push_back({section, offset, what});
  }
}

}  // namespace

bool Utf8ToGb2312(const std::string& in, std::string* out) {
  bool ok = false;
  *out = Convert("GB2312", "UTF-8", in, &ok);
  if (ok) return true;
  // Some GB2312 code points have two customary Unicode forms (A1A4 is U+30FB
  // or U+00B7, A1AA U+2015 or U+2014); the C library knows only the first.
  // Take the wider GBK mapping, but only where every code is one of GB2312.
  *out = Convert("GBK", "UTF-8", in, &ok);
  // The result of this conversion is thrown away; only its success counts, since it fails on any
  // GBK code outside GB2312.
  if (ok) Convert("UTF-8", "GB2312", *out, &ok);
  return ok;
}

// Bytes that do not convert cut the text short at that point; the caller gets no sign of it.
std::string Gb2312ToUtf8(const std::string& in) {
  bool ok = false;
  std::string s = Convert("UTF-8", "GB2312", in, &ok);
  return s;
}

std::string DescribeEntry(int section, int offset) {
  int pos = offset;
  sv::SorvanEntry e;
  // Reading starts at `offset` itself, and the second test makes sure the entry found really
  // begins there.
  if (!sv::NextSorvanEntry(section, &pos, &e) || e.offset != offset) return "?";
  return CodeOf(section, e.unit) + " " +
         Gb2312ToUtf8(std::string(reinterpret_cast<const char*>(e.text), e.text_len));
}

// Walks every section once, adding each entry to all the lists it can appear in, so the breaches
// come out in table order. An empty result means that every limit holds.
std::vector<Breach> CheckLoadedTable() {
  std::vector<Breach> out;
  if (!sv::SorvanTableLoaded()) {
    out.push_back({-1, -1, "no table loaded"});
    return out;
  }
  // Worst wildcard lists. With '/' first, a pattern of L keys with one letter
  // x at place j and '/' elsewhere lists a superset of every other pattern
  // of L keys with x at j; with a letter s first, "s" and L-1 slashes lists
  // the most. (Slashes alone list nothing.)
  std::map<std::string, Counter> wild;

  for (int k = 0; k < kSections; ++k) {
    const char key = static_cast<char>('a' + k);
    int roots = 0;
    Counter listing;
    int pos = 0;
    sv::SorvanEntry e;
    while (sv::NextSorvanEntry(k, &pos, &e)) {
      std::string code = CodeOf(k, e.unit);
      const int L = static_cast<int>(code.size());
      // Section 'a' is exempt from the root rules, here and in the test for a missing root below.
      if (L == 1 && k > 0) {
        if (e.text_len != 2) {
          // Comparing for equality with 67 reports a crowded key once, at its first surplus root,
          // however many follow.
          out.push_back({k, e.offset, "a one-key entry (root) must be a single character"});
        } else if (++roots == kMaxRootsPerKey + 1) {
          out.push_back({k, e.offset,
                         std::string("key ") + key + " carries more than 66 roots"});
        }
      }
      if (e.text_len > kMaxWordGroupBytes) {
        out.push_back({k, e.offset, "word group longer than 20 characters (40 bytes)"});
      }
      Add(&listing, e.text_len + 1, kMaxSectionListing, k, e.offset,
          std::string("the listing of section ") + key + " exceeds 8000 bytes", &out);
      // Only single characters with a code of two or more letters count towards the wildcard
      // lists.
      if (e.text_len != 2 || L < 2) continue;
      // The character's two bytes, its code and one byte more. A four-letter code takes 7, so 2857
      // such entries (19999 bytes) fit in a list and the next one breaches.
      const long record = 2 + L + 1;
      std::string own = std::string(1, key) + std::string(L - 1, '/');
      // Indexing the map creates a zeroed counter the first time a pattern turns up. An entry
      // "bcd" adds to "b//" here and to "/c/" and "//d" in the loop below.
      Add(&wild[own], record, kMaxCandidateList, k, e.offset,
          "the candidate list of '" + own + "' exceeds 20000 bytes", &out);
      for (int j = 1; j < L; ++j) {
        std::string pattern(L, '/');
        pattern[j] = code[j];
        Add(&wild[pattern], record, kMaxCandidateList, k, e.offset,
            "the candidate list of '" + pattern + "' exceeds 20000 bytes", &out);
      }
    }
    if (k > 0 && roots == 0) {
      // No entry can be named for something absent, so the offset is -1 and CompileTable prints
      // the message without a source line.
      out.push_back({k, -1, std::string("key ") + key + " carries no root (one-key entry)"});
    }
  }
  return out;
}

namespace {

// An accepted source line, already in table form; `where` outlives the parsing so that later size
// and limit errors can still name the line.
struct SourceEntry {
  std::string gb;      // GB2312 text
  unsigned char unit[2];
  std::string where;   // file:line
};

// Appends the entries of one source to the shared section lists. A bad line is recorded and
// skipped, so one run reports the faults of the whole file; the false result then keeps the table
// from being built.
bool ParseSource(const std::string& path, std::vector<SourceEntry> (&sections)[kSections],
                 std::vector<std::string>* errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors->push_back(path + ": cannot open");
    return false;
  }
  std::string line;
  int number = 0;
  bool ok = true;
  auto fail = [&](const std::string& where, const std::string& what) {
    errors->push_back(where + ": " + what);
    ok = false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Left in place, a byte order mark would become part of the first code or hide a leading '#'.
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    const std::string where = path + ":" + std::to_string(number);
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos) {
      fail(where, "expected CODE<TAB>TEXT");
      continue;
    }
    std::string code = line.substr(0, tab);
    std::string text = line.substr(tab + 1);
    bool code_ok = !code.empty() && code.size() <= 4;
    for (char c : code) code_ok = code_ok && c >= 'a' && c <= 'z';
    if (!code_ok) {
      fail(where, "code '" + code + "' is not 1 to 4 lower-case letters");
      continue;
    }
    std::string gb;
    if (text.empty()) {
      fail(where, "entry has no text");
      continue;
    }
    if (!Utf8ToGb2312(text, &gb)) {
      fail(where, "text is not GB2312");
      continue;
    }
    // An odd length cannot be all two-byte characters; the loop then looks for a single code byte
    // and stops at the first.
    bool double_byte = gb.size() % 2 == 0;
    for (size_t i = 0; double_byte && i < gb.size(); ++i) {
      double_byte = !sv::IsCodeByte(static_cast<unsigned char>(gb[i]));
    }
    if (!double_byte) {
      fail(where, "text must be GB2312 characters only (no ASCII, no blanks)");
      continue;
    }
    SourceEntry e;
    e.gb = gb;
    e.where = where;
    // The code's keys after its first (at most three, checked above).
    unsigned char rest[4] = {0, 0, 0, 0};
    // For "bcd" this gives 'c', 'd', 0, 0; the zeros stand for the keys the code lacks.
    for (size_t i = 1; i < code.size() && i < 4; ++i) rest[i - 1] = static_cast<unsigned char>(code[i]);
    sv::sorvanchange(rest, e.unit);
    // Appending keeps the order of lines and, as the lists are shared between calls, of sources
    // too.
    sections[code[0] - 'a'].push_back(e);
  }
  return ok;
}

}  // namespace

bool CompileTable(const std::vector<std::string>& sources, const std::string& out,
                  std::vector<std::string>* errors) {
  std::vector<SourceEntry> sections[kSections];
  bool ok = true;
  // ParseSource stands before && so that it runs for later sources even after one has failed.
  for (const std::string& s : sources) ok = ParseSource(s, sections, errors) && ok;

  std::string body[kSections];
  // Offset of each entry's code unit, to name its line in a breach.
  std::map<std::pair<int, int>, std::string> origin;
  for (int k = 0; k < kSections; ++k) {
    bool reported = false;
    for (const SourceEntry& e : sections[k]) {
      // The body's size before the append is the offset of this entry's code unit, the same value
      // CheckLoadedTable puts in a breach.
      origin[{k, static_cast<int>(body[k].size())}] = e.where;
      body[k].append(reinterpret_cast<const char*>(e.unit), 2);
      body[k] += e.gb;
      // Only the first entry past the limit is reported for a section.
      if (body[k].size() > sv::kMaxSectionBytes && !reported) {
        reported = true;
        ok = false;
        errors->push_back(e.where + ": section " + static_cast<char>('a' + k) +
                          " reaches 32 KB");
      }
    }
  }
  if (!ok) return false;

  size_t sizes[kSections];
  for (int k = 0; k < kSections; ++k) sizes[k] = body[k].size();
  unsigned char header[sv::kTableHeaderBytes];
  sv::EncodeTableHeader(sv::HeaderForSections(sizes), header);
  std::string image(reinterpret_cast<const char*>(header), sizeof header);
  // The bodies follow the header in section order, the order in which their sizes were given to
  // it.
  for (const std::string& b : body) image += b;

  const std::string tmp = out + ".tmp";
  {
    // The enclosing block closes the stream, and so flushes it, before the engine opens the file
    // by name.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(image.data(), static_cast<std::streamsize>(image.size()));
    if (!f) {
      errors->push_back(tmp + ": cannot write");
      std::remove(tmp.c_str());
      return false;
    }
  }
  std::string error;
  // This makes the new table the engine's loaded one, which CheckLoadedTable needs.
  if (!sv::LoadSorvanTable(tmp.c_str(), &error)) {
    errors->push_back(error);
    std::remove(tmp.c_str());
    return false;
  }
  const std::vector<Breach> breaches = CheckLoadedTable();
  for (const Breach& b : breaches) {
    // Breaches with offset -1 have no origin and are printed as the bare message.
    auto it = origin.find({b.section, b.offset});
    errors->push_back(it != origin.end() ? it->second + ": " + b.message : b.message);
  }
  if (!breaches.empty()) {
    std::remove(tmp.c_str());
    return false;
  }
  // Until this step a table already at `out` is untouched; every earlier failure returns without
  // changing it.
  if (std::rename(tmp.c_str(), out.c_str()) != 0) {
    errors->push_back(out + ": cannot write");
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace sorvan_table
