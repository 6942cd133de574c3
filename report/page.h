// The report page: one HTML file with its styles and pictures inline, so it
// opens anywhere, needs nothing beside it and prints as it shows.
#pragma once

#include <string>
#include <vector>

#include "report/code_data.h"
#include "report/figures.h"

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
  long skipped_lines = 0;
  const LearnerFigures* figures = nullptr;  // the learner's runs and markers
  bool registry_found = false;
  std::vector<RankRow> ranking;  // in the tutor's ranking order
  const CodeData* codes = nullptr;
  std::string generated;  // local date and time of writing
};

std::string BuildPage(const PageInput& in);
// The styles every page of the report holds.
const char* PageStyle();

}  // namespace report
