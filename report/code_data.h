// How to type an item: its code from the built code table, through the
// engine's lookups, and its split into roots from splits.tsv; the roots of
// every key from roots.tsv, for the keyboard chart.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace report {

struct RootOnKey {
  char key = 0;
  std::string root;  // UTF-8
  std::string hint;  // what the tutorial says beside it ("横", "也代表 ⺝"), may be empty
};

struct SplitRow {
  std::vector<std::string> roots;  // UTF-8, in writing order
  std::string short_code;          // empty when the character has none
};

class CodeData {
 public:
  // Loads the code table at `table_path` (empty: none found) and the two
  // tables of `data_dir`; what is missing is named in warnings().
  void Load(const std::string& table_path, const std::string& data_dir);

  bool has_table() const { return table_loaded_; }
  // The code that types a UTF-8 item: the one the F1 hint shows, or for a
  // symbol the F1 hint does not look up, its code on the symbol key (，
  // adh), as the tutorial teaches it; empty when it has none.
  std::string CodeOf(const std::string& item) const;
  // The short code of a character when the table lists it there too, as
  // typed: with the digit of its place when it is not first ("ty2").
  std::string ShortCodeOf(const std::string& item) const;
  // The character's roots, each with its key ("口 i"), in writing order;
  // empty when splits.tsv does not know it.
  std::vector<std::pair<std::string, std::string>> SplitOf(const std::string& item) const;
  const std::vector<RootOnKey>& roots() const { return roots_; }
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  bool table_loaded_ = false;
  std::map<std::string, SplitRow> splits_;
  std::vector<RootOnKey> roots_;
  std::map<std::string, char> key_of_root_;
  std::map<std::string, std::string> symbol_codes_;  // GB2312 text -> its first code on key a
  std::vector<std::string> warnings_;
};

}  // namespace report
