// The host's notices at the start of a run (shell/host.h).
#include <utility>

#include "shell/startup.h"
#include "ui/getkey.h"
#include "ui/window.h"

namespace sv {

namespace {

std::vector<std::string> start_notices;
std::function<std::vector<std::string>()> before_records;

}  // namespace

void SetStartNotices(std::vector<std::string> lines) { start_notices = std::move(lines); }

void SetBeforeRecords(std::function<std::vector<std::string>()> before) {
  before_records = std::move(before);
}

void ShowStartNotices() {
  // Once a run, as the notices are.
  if (const auto before = std::exchange(before_records, nullptr)) {
    for (std::string& line : before()) start_notices.push_back(std::move(line));
  }
  if (start_notices.empty()) return;
  const std::vector<std::string> lines = std::move(start_notices);
  start_notices.clear();
  // On a screen of their own, a line down from its top edge; the log-in
  // screen then starts from a clear one, as after the splash. All planes:
  // the splash's text leaves the Map Mask on some.
  ClearReg();
  cleardevice();
  printf("\n");
  for (const std::string& line : lines) printf("%s\n", line.c_str());
  printf("Press any key to continue!");
  GetKey();
  ClearReg();
  cleardevice();
}

}  // namespace sv
