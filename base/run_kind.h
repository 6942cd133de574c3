// The timed runs a learner makes: the three drills and the two tests.
#pragma once

namespace sv {

enum class RunKind { Roots, Characters, Words, Article, Free };

}  // namespace sv
