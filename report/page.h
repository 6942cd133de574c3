// The report page: one HTML file with its styles and pictures inline, so it
// opens anywhere, needs nothing beside it and prints as it shows.
#pragma once

#include <string>
#include <vector>

#include "progress/history.h"
#include "report/code_data.h"

namespace report {

struct RankRow {
  long rank = 0;
  std::string name;  // UTF-8, padding dropped
  int values[5] = {};  // zylx, dzlx, czlx, zhcs, zycs
  bool is_learner = false;
};

struct PageInput {
  std::string learner;       // UTF-8; empty when the history names nobody
  std::string history_path;  // as shown on the page
  int skipped_lines = 0;
  std::vector<const sv::HistoryEntry*> lines;  // the learner's runs and markers, in order
  bool registry_found = false;
  std::vector<RankRow> ranking;  // in the tutor's ranking order
  const CodeData* codes = nullptr;
  std::string generated;  // local date and time of writing
};

std::string BuildPage(const PageInput& in);

}  // namespace report
