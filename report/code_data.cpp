/*
 * Loads the code table and two TSV files, then answers which keys type an item, which short code
 * it has and how it splits into roots. Load must come first: it fills the lookup maps and records
 * a warning for each source it cannot read, and the lookups then return empty results instead of
 * failing. Items come in as UTF-8 and are converted to GB2312 for the table, while the split data
 * is looked up by the UTF-8 text itself.
 */
#include "report/code_data.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/candidate_place.h"
#include "engine/sorvan_tabl.h"
#include "progress/text.h"

namespace report {
namespace {

// The fields between separators; a trailing separator ends an empty field.
std::vector<std::string> Split(const std::string& line, char sep) {
  // Splitting "a,,b" at commas gives "a", "" and "b", so columns keep their positions; an empty
  // line gives no fields at all.
  std::vector<std::string> fields;
  if (line.empty()) return fields;
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(sep, start);
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

// The data lines of a TSV file: '#' comments and blank lines left out.
bool ReadTsv(const std::string& path, std::vector<std::vector<std::string>>* rows) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) return false;
  std::string text;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in.get())) > 0) text.append(buf, n);
  // The whole file is read before any row is added, so a read error leaves `rows` as it was.
  if (std::ferror(in.get())) return false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Drops the carriage return of a CRLF line end, which would otherwise stick to the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    rows->push_back(Split(line, '\t'));
  }
  return true;
}

}  // namespace

void CodeData::Load(const std::string& table_path, const std::string& data_dir) {
  if (table_path.empty()) {
    warnings_.push_back("no code table ssorvan.dat found: the page shows no codes");
  } else {
    std::string error;
    table_loaded_ = sv::LoadSorvanTable(table_path.c_str(), &error);
    if (!table_loaded_) warnings_.push_back(error + " the page shows no codes");
  }
  // The symbol key's section, which the F1 hint leaves out: the first code
  // of each symbol, as the composer lists it.
  int pos = 0;
  sv::SorvanEntry e;
  while (table_loaded_ && sv::NextSorvanEntry(0, &pos, &e)) {
    // Read back below as a NUL-ended string, so at least one of the four bytes has to stay zero.
    unsigned char keys[4] = {0, 0, 0, 0};
    sv::AntiChange(e.unit, keys);
    // emplace leaves an existing entry alone, which is what keeps the first code of a symbol
    // listed more than once.
    symbol_codes_.emplace(std::string(reinterpret_cast<const char*>(e.text), static_cast<size_t>(e.text_len)),
                          "a" + std::string(reinterpret_cast<const char*>(keys)));
  }

  std::vector<std::vector<std::string>> rows;
  const std::string splits = data_dir + "/splits.tsv";
  if (!ReadTsv(splits, &rows)) warnings_.push_back("cannot read " + splits + ": the page shows no splits");
  // After a failed read `rows` is empty, so this loop does nothing and Load goes on to the roots.
  for (const auto& r : rows) {
    if (r.size() < 2 || r[0].empty()) continue;
    SplitRow row;
    for (const std::string& root : Split(r[1], ' '))
      if (!root.empty()) row.roots.push_back(root);
    if (r.size() > 3) row.short_code = r[3];
    // A later row for the same item replaces the earlier one, whereas key_of_root_ below keeps the
    // first key of a root.
    splits_[r[0]] = std::move(row);
  }

  // Without this the split rows would be taken for root rows too.
  rows.clear();
  const std::string roots = data_dir + "/roots.tsv";
  if (!ReadTsv(roots, &rows)) warnings_.push_back("cannot read " + roots + ": the page has no root chart");
  for (const auto& r : rows) {
    if (r.size() < 2 || r[0].size() != 1 || r[0][0] < 'a' || r[0][0] > 'z' || r[1].empty()) continue;
    roots_.push_back({r[0][0], r[1], r.size() > 2 ? r[2] : std::string()});
    key_of_root_.emplace(r[1], r[0][0]);
  }
}

std::string CodeData::CodeOf(const std::string& item) const {
  if (!table_loaded_) return {};
  const std::optional<std::string> gb = sv::Utf8ToGb(item);
  if (!gb || gb->empty() || gb->size() > 40) return {};
  unsigned char code[5] = {0, 0, 0, 0, 0};
  sv::fromLMtoSORVAN(reinterpret_cast<const unsigned char*>(gb->data()), static_cast<int>(gb->size()),
                     code);
  // The zeroed buffer makes an empty code mean that the table gave none; only then is the symbol
  // section tried.
  if (code[0] != 0) return reinterpret_cast<const char*>(code);
  auto symbol = symbol_codes_.find(*gb);
  return symbol != symbol_codes_.end() ? symbol->second : std::string();
}

std::string CodeData::ShortCodeOf(const std::string& item) const {
  auto it = splits_.find(item);
  if (!table_loaded_ || it == splits_.end() || it->second.short_code.empty()) return {};
  const std::string& code = it->second.short_code;
  const std::optional<std::string> gb = sv::Utf8ToGb(item);
  // A short code has at most four keys; a longer one in the data counts as none.
  if (!gb || code.size() > 4) return {};
  // Only a short code the built table really lists the character under.
  std::vector<unsigned char> found(sv::kCandidateBufferSize);
  const int n = sv::fromSORVANtoLM(reinterpret_cast<const unsigned char*>(code.c_str()), found.data(),
                                   found.size());
  const unsigned char* p = found.data();
  // Candidates lie end to end, each closed by a NUL, hence the step of len + 1. A match at k = 0
  // needs the code alone; at k = 2 the keys for place 2 are appended.
  for (int k = 0; k < n; ++k) {
    const size_t len = std::strlen(reinterpret_cast<const char*>(p));
    // After the first, the keys of its place.
    if (std::string(reinterpret_cast<const char*>(p), len) == *gb)
      return k == 0 ? code : code + sv::KeysOfPlace(static_cast<size_t>(k));
    p += len + 1;
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> CodeData::SplitOf(const std::string& item) const {
  std::vector<std::pair<std::string, std::string>> split;
  auto it = splits_.find(item);
  if (it == splits_.end()) return split;
  for (const std::string& root : it->second.roots) {
    std::string key = CodeOf(root);
    // A one-key code from the table is the root's key. Any other result, empty or longer, falls
    // back to the root chart; a root missing there as well stays in the split with an empty key.
    if (key.size() != 1) {
      auto k = key_of_root_.find(root);
      key = k != key_of_root_.end() ? std::string(1, k->second) : std::string();
    }
    split.emplace_back(root, key);
  }
  return split;
}

}  // namespace report
