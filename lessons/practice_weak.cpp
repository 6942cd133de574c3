// Practice of what is weak: single-character and word-group pages draw at
// least half their places from the learner's weak characters, and the word
// groups holding them, until this run has brought each once.
#include <algorithm>
#include <limits>

#include "engine/sorvan_tabl.h"
#include "lessons/practice.h"
#include "progress/history.h"
#include "progress/text.h"
#include "progress/weak.h"

namespace sv {

namespace {

// The weakest characters a run brings back (that its pages can show), as
// many as the progress report lists.
constexpr size_t kWeakPerRun = 30;

// Whether single-character practice at `level` draws the character.
bool OnLevel(const std::string& ch, int level) {
  const unsigned char row = static_cast<unsigned char>(ch[0]);
  const unsigned char pos = static_cast<unsigned char>(ch[1]);
  if (row < 0xB0 || pos < 0xA1 || pos > 0xFE) return false;
  if (row == 0xD7 && pos > 0xF9) return false;  // the empty end of level 1
  return row <= (level == 0 ? 0xD7 : 0xF7);
}

// Whether the GB2312 text holds the character at a character's place.
bool Holds(const unsigned char* text, int len, const std::string& ch) {
  for (int i = 0; i + 1 < len; i += text[i] >= 0xA0 ? 2 : 1) {
    if (text[i] == static_cast<unsigned char>(ch[0]) && text[i + 1] == static_cast<unsigned char>(ch[1]))
      return true;
  }
  return false;
}

// Every word group of sections b..z that holds the character.
std::vector<std::string> WordGroupsHolding(const std::string& ch) {
  std::vector<std::string> found;
  for (int k = 1; k < 26; ++k) {
    int pos = 0;
    SorvanEntry e;
    while (NextSorvanEntry(k, &pos, &e)) {
      if (e.text_len <= 2 || e.text_len > static_cast<int>(kMaxWordBytes) || !Holds(e.text, e.text_len, ch)) continue;
      found.emplace_back(reinterpret_cast<const char*>(e.text), static_cast<size_t>(e.text_len));
    }
  }
  return found;
}

}  // namespace

void Practice::LoadWeak(RunKind kind) {
  weak.clear();
  if (!WeakPractice() || (kind != RunKind::Characters && kind != RunKind::Words)) return;
  const std::vector<std::string> chars =
      WeakCharacters(kHistoryFile, TrimmedName(user.name), std::numeric_limits<size_t>::max());
  for (const std::string& ch : chars) {
    if (weak.size() == kWeakPerRun) break;
    if (kind == RunKind::Characters) {
      if (OnLevel(ch, Prac_dz::level)) weak.push_back(ch);
      continue;
    }
    // One word group for each weak character that has any, chosen at random.
    const std::vector<std::string> words = WordGroupsHolding(ch);
    if (words.empty()) continue;
    const std::string& word = words[random(static_cast<int>(words.size()))];
    if (std::find(weak.begin(), weak.end(), word) == weak.end()) weak.push_back(word);
  }
}

std::string Practice::TakeWeak() {
  std::string item = weak.front();
  weak.erase(weak.begin());
  return item;
}

}  // namespace sv
