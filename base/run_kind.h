// The timed runs a learner makes: the three drills and the two tests, and
// their names in one table: the history's kind, the title their windows
// show. The titles are written here once; each file that includes this keeps
// them in its own character set (GB2312 in the system, UTF-8 on the host).
#pragma once

#include <cstddef>
#include <string_view>

namespace sv {

enum class RunKind { Roots, Characters, Words, Article, Free };

struct RunKindNames {
  RunKind kind;
  const char* id;     // the history's "kind"
  const char* title;  // the run's window title
};

inline constexpr RunKindNames kRunKinds[] = {
    {RunKind::Roots, "roots", "字元练习"},      {RunKind::Characters, "characters", "单字练习"},
    {RunKind::Words, "words", "词组练习"},      {RunKind::Article, "article", "综合测试"},
    {RunKind::Free, "free", "自由测试"},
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
