// The progress report in the page: the page of `sorvan report`, written from
// the stored history and registry, handed to the page for a tab of its own.
#pragma once

namespace frontend {

// The page's command asking for the report.
constexpr int kCommandReport = 1;

// Where the page keeps the learner's files and where the installed data are.
inline constexpr const char* kWebWorkingDir = "/data";
inline constexpr const char* kWebInstallDir = "/share/sorvan";

void BuildReportPage();

}  // namespace frontend
