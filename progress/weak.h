// What a learner is weak at, from the history: the characters typed wrong or
// asked for with F1, recent runs weighing more. Practice of them is a setting
// of the host (sorvan --weak), off unless it asks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "progress/history.h"

namespace sv {

void SetWeakPractice(bool on);
bool WeakPractice();

// A miss weighs half as much for every this many of the learner's runs after it.
constexpr double kWeakHalfLifeRuns = 10.0;

// The learner's (`learner`: the name's bytes) weakest characters, at most
// `limit`, weakest first, as GB2312 (two bytes each): missed or asked for in
// single-character and word-group practice and in the article test. Root
// practice asks for keys, not codes, and counts for none.
std::vector<std::string> WeakCharacters(const std::vector<HistoryEntry>& history,
                                        const std::string& learner, size_t limit);

}  // namespace sv
