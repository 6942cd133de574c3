// The table compiler (sorvan-table compile) on source text of any bytes. A
// refused source writes nothing and says why. A table it writes loads and
// keeps every limit the program relies on; typing a code lists the texts of
// that code in the order of their source lines, and the hint for a text
// names the first code that has it, so typing the hint lists it.
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/sorvan-table/table_tool.h"

namespace {

using svfuzz::Broken;

struct SourceEntry {
  std::string code;
  std::string gb;  // GB2312
};

// The entries of a source the compiler took, in line order.
std::vector<SourceEntry> Entries(const std::string& source) {
  std::vector<SourceEntry> out;
  std::istringstream in(source);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    SourceEntry e{line.substr(0, tab), ""};
    if (!sorvan_table::Utf8ToGb2312(line.substr(tab + 1), &e.gb)) Broken("a taken line is not GB2312");
    out.push_back(e);
  }
  return out;
}

std::vector<std::string> Listed(const std::string& code) {
  static std::vector<unsigned char> buf(sv::kCandidateBufferSize);
  unsigned char bm[6] = {0};
  std::memcpy(bm, code.data(), code.size());
  const int n = sv::fromSORVANtoLM(bm, buf.data(), buf.size());
  std::vector<std::string> out;
  const char* p = reinterpret_cast<const char*>(buf.data());
  for (int k = 0; k < n; ++k) {
    out.emplace_back(p);
    p += out.back().size() + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  const svtest::TempDir& dir = svfuzz::Scratch();
  const std::string src = dir.File("table.tsv"), out = dir.File("ssorvan.dat");
  dir.Write("table.tsv", source);
  std::filesystem::remove(out);
  sv::SetFreeMemory(64ul << 20);

  std::vector<std::string> errors;
  if (!sorvan_table::CompileTable({src}, out, &errors)) {
    if (errors.empty()) Broken("a refusal without a message");
    if (std::filesystem::exists(out) || std::filesystem::exists(out + ".tmp"))
      Broken("a refused source left a file behind");
    return 0;
  }
  std::string error;
  if (!sv::LoadSorvanTable(out.c_str(), &error)) Broken("a compiled table does not load: " + error);
  if (!sorvan_table::CheckLoadedTable().empty()) Broken("a compiled table breaks a limit");

  const std::vector<SourceEntry> entries = Entries(source);
  std::map<std::string, std::vector<std::string>> by_code;
  for (const SourceEntry& e : entries) by_code[e.code].push_back(e.gb);
  int checked = 0;
  for (const auto& [code, texts] : by_code) {
    if (++checked > 64) break;
    if (Listed(code) != texts) Broken("typing " + code + " lists other texts");
  }

  // The hint searches keys b..z in key order, each in line order.
  std::map<std::string, std::string> hint;
  for (char key = 'b'; key <= 'z'; ++key)
    for (const SourceEntry& e : entries)
      if (e.code[0] == key) hint.emplace(e.gb, e.code);
  checked = 0;
  for (const SourceEntry& e : entries) {
    if (++checked > 64) break;
    unsigned char code[10] = {0};
    sv::fromLMtoSORVAN(reinterpret_cast<const unsigned char*>(e.gb.data()),
                       static_cast<int>(e.gb.size()), code);
    const auto it = hint.find(e.gb);
    if (reinterpret_cast<const char*>(code) != (it == hint.end() ? std::string() : it->second))
      Broken("the hint for an entry of " + e.code + " is another code");
  }
  return 0;
}
