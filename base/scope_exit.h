// Gives back what an operation took when the operation ends, however it
// ends: normally, or abandoned part way because the keys ran out, the window
// was closed or the system exited (all three unwind as exceptions).
#pragma once

#include <utility>

namespace sv {

template <class Release>
class ScopeExit {
 public:
  explicit ScopeExit(Release release) : release_(std::move(release)) {}
  ~ScopeExit() { release_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Release release_;
};

}  // namespace sv
