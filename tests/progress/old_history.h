// The history's reader and weak-item scoring as they were before the history
// was read in a stream: the whole file in memory, every line kept, the
// scores summed over the runs at the end. Tests hold the streamed reader,
// the report's figures and --weak's choice to what these give.
#pragma once

#include <string>
#include <vector>

#include "progress/history.h"
#include "progress/weak.h"

namespace oracle {

std::vector<sv::HistoryEntry> ReadHistory(const char* path, int* skipped = nullptr);

std::vector<sv::WeakItem> WeakestItems(const std::vector<const sv::HistoryEntry*>& runs, size_t limit,
                                       sv::WeakScoring scoring = {});

std::vector<std::string> WeakCharacters(const std::vector<sv::HistoryEntry>& history,
                                        const std::string& learner, size_t limit);

}  // namespace oracle
