// The oracle: the tutor's own composer (sv::SORVAN on a running system with
// the built code table), driven key by key with the same scripts as Rime.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace svtest {
class RunningSystem;
}

namespace rimetest {

class TutorComposer {
 public:
  TutorComposer();
  ~TutorComposer();

  // What reaches the screen that asked for keys: committed text (UTF-8) and
  // the keys the composer passes on, in order. The composer has no Esc of
  // its own (the screen takes it and keeps the code); Rime clears the code on
  // Esc as the tutor's Enter does, so an Esc is typed here as Enter.
  std::string Type(const std::vector<int>& keys);
  // Nothing typed, as after Enter.
  void Clear();
  // The candidates the composer lists for the typed code, in order: a
  // wildcard candidate as its character alone.
  std::vector<std::string> Candidates(const std::string& code);
  // How many candidates each of the composer's pages of that code's list
  // holds, paging on from the first: a page holds what fits in 50 columns,
  // each candidate its width and 3, and a wildcard candidate shows its code.
  std::vector<int> PageSizes(const std::string& code);
  // Every code of the table that keys can type, once each, in table order.
  std::vector<std::string> Codes();

 private:
  std::unique_ptr<svtest::RunningSystem> system_;
};

}  // namespace rimetest
