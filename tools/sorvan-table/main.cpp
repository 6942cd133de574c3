// sorvan-table: build, check and query Sorvan code tables (see --help).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "engine/sorvan_tabl_layout.h"
#include "platform/platform.h"
#include "tools/sorvan-table/rime_schema.h"
#include "tools/sorvan-table/table_tool.h"

namespace {

using sorvan_table::Gb2312ToUtf8;

// Returns the exit status as well as printing, so a command can end with return Usage(). Status 2
// means the command could not be run, as in Fail; 1 is left for a negative result.
int Usage() {
  std::fputs(sorvan_table::kUsage, stderr);
  return 2;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "sorvan-table: %s\n", what.c_str());
  return 2;
}

// Loads FILE through the engine; a message and false when it cannot.
bool Load(const std::string& path, std::string* error, bool* damaged) {
  *damaged = false;
  // Opening the file here first separates a path that cannot be read from a file the engine
  // rejects. Only the second sets *damaged, which Check needs to choose its exit status.
  if (!std::ifstream(path, std::ios::binary)) {
    *error = path + ": cannot open";
    return false;
  }
  std::string message;
  if (!sv::LoadSorvanTable(path.c_str(), &message)) {
    *damaged = true;
    *error = message;
    return false;
  }
  return true;
}

// The last argument is the output and those between the command and it are sources. With "compile
// a b out", argc is 5, so sources takes argv[2] and argv[3], and argv[4] is written. Fewer than
// four arguments would leave no source.
int Compile(int argc, char** argv) {
  if (argc < 4) return Usage();
  std::vector<std::string> sources(argv + 2, argv + argc - 1);
  std::vector<std::string> errors;
  if (sorvan_table::CompileTable(sources, argv[argc - 1], &errors)) return 0;
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  return 1;
}

// A table the engine refuses is a finding, printed on stdout with status 1 like the breaches
// below; a file that cannot be opened is a failure with status 2.
int Check(const std::string& path) {
  std::string error;
  bool damaged = false;
  if (!Load(path, &error, &damaged)) {
    if (!damaged) return Fail(error);
    std::printf("%s\n", error.c_str());
    return 1;
  }
  std::vector<sorvan_table::Breach> breaches = sorvan_table::CheckLoadedTable();
  for (const auto& b : breaches) {
    // A negative offset marks a breach tied to no single entry, so there is no entry to describe.
    if (b.offset >= 0) {
      std::printf("%s: %s\n", sorvan_table::DescribeEntry(b.section, b.offset).c_str(),
                  b.message.c_str());
    } else {
      std::printf("%s\n", b.message.c_str());
    }
  }
  return breaches.empty() ? 0 : 1;
}

int Lookup(const std::string& path, const std::string& code) {
  // The limit of four keeps the copy into bm within its six bytes and leaves a zero after the
  // code.
  bool code_ok = code.size() <= 4;
  for (char c : code) code_ok = code_ok && ((c >= 'a' && c <= 'z') || c == '/');
  if (!code_ok) return Fail("a code is up to 4 lower-case letters or '/'");
  std::string error;
  bool damaged = false;
  if (!Load(path, &error, &damaged)) return Fail(error);
  std::vector<unsigned char> buf(sv::kCandidateBufferSize);
  unsigned char bm[6] = {0};
  std::memcpy(bm, code.data(), code.size());
  const bool wildcard = sv::sort_bm(bm) != 3;
  int n = sv::fromSORVANtoLM(bm, buf.data(), buf.size());
  const char* p = reinterpret_cast<const char*>(buf.data());
  // The buffer holds n zero-terminated records back to back, so a record of 2 bytes moves p on by
  // 3.
  for (int i = 0; i < n; ++i) {
    std::string record(p);
    p += record.size() + 1;
    // Wildcard records are one two-byte GB2312 character followed directly by its code, split here
    // into two columns; otherwise the whole record is text.
    if (wildcard) {
      std::printf("%s\t%s\n", Gb2312ToUtf8(record.substr(0, 2)).c_str(), record.substr(2).c_str());
    } else {
      std::printf("%s\n", Gb2312ToUtf8(record).c_str());
    }
  }
  return 0;
}

int Code(const std::string& path, const std::string& text) {
  std::string gb;
  if (!sorvan_table::Utf8ToGb2312(text, &gb)) return Fail("text is not GB2312");
  std::string error;
  bool damaged = false;
  if (!Load(path, &error, &damaged)) return Fail(error);
  unsigned char code[10] = {0};
  sv::fromLMtoSORVAN(reinterpret_cast<const unsigned char*>(gb.data()),
                     static_cast<int>(gb.size()), code);
  // Text without a code prints nothing and gives status 1, so a script can tell it from a failure,
  // which gives 2.
  if (code[0] == 0) return 1;
  std::printf("%s\n", reinterpret_cast<const char*>(code));
  return 0;
}

int Section(const std::string& path, const std::string& key) {
  if (key.size() != 1 || key[0] < 'a' || key[0] > 'z') return Fail("a key is one lower-case letter");
  std::string error;
  bool damaged = false;
  if (!Load(path, &error, &damaged)) return Fail(error);
  // A whole section, even one over the practice's 8000 bytes.
  std::vector<unsigned char> buf(2 * (sv::kMaxSectionBytes + 1));
  const unsigned char bm[2] = {static_cast<unsigned char>(key[0]), 0};
  int n = sv::fromSORVANtoJNM6(bm, buf.data(), buf.size());
  const char* p = reinterpret_cast<const char*>(buf.data());
  for (int i = 0; i < n; ++i) {
    std::string text(p);
    p += text.size() + 1;
    std::printf("%s\n", Gb2312ToUtf8(text).c_str());
  }
  return 0;
}

int Rime(const std::string& path, const std::string& dir, const std::string& version) {
  std::string error;
  bool damaged = false;
  if (!Load(path, &error, &damaged)) return Fail(error);
  int entries = 0, skipped = 0;
  if (!sorvan_table::WriteRimeSchema(dir, version, &entries, &skipped, &error)) return Fail(error);
  // Skipped entries are reported on stderr only; the status stays 0.
  if (skipped > 0) std::fprintf(stderr, "sorvan-table: %d entries no keys can type left out\n", skipped);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::fputs(sorvan_table::kUsage, stdout);
    return 0;
  }
  // The table lives on the engine's heap; give it room for any table.
  sv::SetFreeMemory(64ul << 20);
  // Compile takes any number of sources and rime three operands, so both are dispatched before the
  // count check below.
  if (cmd == "compile") return Compile(argc, argv);
  if (cmd == "rime") return argc == 5 ? Rime(argv[2], argv[3], argv[4]) : Usage();
  // Check takes one operand, hence argc 3; lookup, code and section take two, hence 4.
  if (argc != (cmd == "check" ? 3 : 4)) return Usage();
  if (cmd == "check") return Check(argv[2]);
  if (cmd == "lookup") return Lookup(argv[2], argv[3]);
  if (cmd == "code") return Code(argv[2], argv[3]);
  if (cmd == "section") return Section(argv[2], argv[3]);
  return Usage();
}
