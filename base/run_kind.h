// The timed runs a learner makes: the three drills and the two tests, and
// their names in one table: the history's kind, the title their windows
// show. The titles are UTF-8 (for the hosts, the history and the report),
// written as bytes so that the table is the same in every file that includes
// it, whatever that file's character set.
#pragma once

#include <cstddef>
#include <string_view>

namespace sv {

enum class RunKind { Roots, Characters, Words, Article, Free };

struct RunKindNames {
  RunKind kind;
  const char* id;     // the history's "kind"
  const char* title;  // the run's window title, UTF-8
};

inline constexpr RunKindNames kRunKinds[] = {
    {RunKind::Roots, "roots", "\xE5\xAD\x97\xE5\x85\x83\xE7\xBB\x83\xE4\xB9\xA0"},  // 字元练习
    {RunKind::Characters, "characters", "\xE5\x8D\x95\xE5\xAD\x97\xE7\xBB\x83\xE4\xB9\xA0"},  // 单字练习
    {RunKind::Words, "words", "\xE8\xAF\x8D\xE7\xBB\x84\xE7\xBB\x83\xE4\xB9\xA0"},  // 词组练习
    {RunKind::Article, "article", "\xE7\xBB\xBC\xE5\x90\x88\xE6\xB5\x8B\xE8\xAF\x95"},  // 综合测试
    {RunKind::Free, "free", "\xE8\x87\xAA\xE7\x94\xB1\xE6\xB5\x8B\xE8\xAF\x95"},  // 自由测试
};
inline constexpr size_t kRunKindCount = sizeof kRunKinds / sizeof kRunKinds[0];

inline const RunKindNames& NamesOf(RunKind kind) { return kRunKinds[static_cast<size_t>(kind)]; }
inline const char* RunKindId(RunKind kind) { return NamesOf(kind).id; }
inline const char* RunKindTitle(RunKind kind) { return NamesOf(kind).title; }
// The kind of a history id; false for an id no run has.
inline bool ParseRunKind(std::string_view id, RunKind* kind) {
  for (const RunKindNames& n : kRunKinds) {
    if (id == n.id) {
      *kind = n.kind;
      return true;
    }
  }
  return false;
}

static_assert(static_cast<size_t>(RunKind::Free) + 1 == kRunKindCount);

}  // namespace sv
