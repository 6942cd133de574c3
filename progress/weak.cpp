/*
 * Ranks the characters a learner mistyped or asked about, adding up their counts over the history
 * with less weight for older runs. Age is the position in the list, so the history must come
 * oldest first. The practice switch is only stored here; the ranking does not look at it.
 */
#include "progress/weak.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "progress/text.h"

namespace sv {
namespace {

bool weak_practice = false;

bool CountsForCharacters(const std::string& kind) {
  return kind == "characters" || kind == "words" || kind == "article";
}

}  // namespace

void SetWeakPractice(bool on) { weak_practice = on; }
bool WeakPractice() { return weak_practice; }

std::vector<std::string> WeakCharacters(const std::vector<HistoryEntry>& history,
                                        const std::string& learner, size_t limit) {
  std::vector<const HistoryEntry*> runs;
  for (const HistoryEntry& e : history)
    if (e.learner_gb == learner && e.kind != "cleared") runs.push_back(&e);

  struct Weight {
    double score = 0;
    long times = 0;
  };
  std::map<std::string, Weight> by_character;  // GB2312 -> weight
  for (size_t i = 0; i < runs.size(); ++i) {
    if (!CountsForCharacters(runs[i]->kind)) continue;
    // Runs of other kinds stay in the list and age the misses too. The newest run has exponent 0
    // and weight 1, the one 10 places before it 0.5, the one 20 before it 0.25.
    const double weight = std::pow(0.5, static_cast<double>(runs.size() - 1 - i) / kWeakHalfLifeRuns);
    for (const ItemCounts* counts : {&runs[i]->errors, &runs[i]->hints}) {
      for (const auto& [item, times] : *counts) {
        const std::optional<std::string> gb = Utf8ToGb(item);
        // Keeps single two-byte characters only: a word of two characters has 4 bytes, and "ab"
        // has 2 but starts below A1.
        if (!gb || gb->size() != 2 || static_cast<unsigned char>((*gb)[0]) < 0xA1) continue;
        Weight& w = by_character[*gb];
        w.score += weight * static_cast<double>(times);
        w.times += times;
      }
    }
  }
  std::vector<std::pair<std::string, Weight>> ranked(by_character.begin(), by_character.end());
  // The map hands the characters over in byte order, and the stable sort keeps that order for full
  // ties, so the same history gives the same list.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.second.score != b.second.score) return a.second.score > b.second.score;
    return a.second.times > b.second.times;
  });
  std::vector<std::string> weakest;
  for (size_t i = 0; i < ranked.size() && i < limit; ++i) weakest.push_back(ranked[i].first);
  return weakest;
}

}  // namespace sv
