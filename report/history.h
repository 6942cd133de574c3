// history.jsonl as the drills append it: one JSON object a line, each a run
// of a drill or test, or a marker where a learner's records were cleared.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace report {

// The drills and tests, in menu order, and the marker kind.
inline constexpr const char* kRunKinds[] = {"roots", "characters", "words", "article", "free"};
inline constexpr const char kClearedKind[] = "cleared";

struct HistoryLine {
  std::string time;        // "2026-12-21T10:00:30", the PC's time at the end
  std::string learner;     // the name in UTF-8, for showing
  std::string learner_gb;  // the name's bytes in hex, for matching
  std::string kind;
  long seconds = 0;
  long count = 0;
  long speed = 0;
  std::optional<double> accuracy;  // article: percent as shown
  std::string accuracy_text;
  std::optional<long> effective_speed;  // article
  std::optional<long> article;          // article: section of testtext.txt
  std::map<std::string, long> errors;   // item -> times typed wrong
  std::map<std::string, long> hints;    // item -> times asked for with F1
  bool abandoned = false;

  std::string Day() const { return time.substr(0, 10); }
};

struct History {
  std::vector<HistoryLine> lines;  // in file order, which is the order of the runs
  int skipped = 0;                 // lines that are no whole record (a damaged end)
};

// Every line that parses as a JSON object with "v" and "kind"; fields of an
// unexpected type count as absent.
History ReadHistory(std::istream& in);

}  // namespace report
