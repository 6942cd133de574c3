// `sorvan report`: a learner's progress as one HTML page, from the history
// of runs, the registry and the code table of the data directory.
#pragma once

#include <optional>
#include <string>

namespace report {

// The --out that puts the page on standard output.
inline constexpr char kStandardOutput[] = "-";

struct ReportOptions {
  std::optional<std::string> data_dir;
  std::optional<std::string> learner;  // as typed (UTF-8); default: the last one who ran
  std::optional<std::string> out;      // default: report.html in the data directory; "-": stdout
  bool open = false;                   // hand the page to xdg-open
  bool class_page = false;             // the teacher's page of every learner
  bool help = false;
};

struct ReportParse {
  ReportOptions options;
  std::string error;  // empty when understood
};

// The words after "report".
ReportParse ParseReportOptions(int argc, const char* const* argv);
std::string ReportHelpText();

struct ReportPlaces {
  std::string working_dir;       // the current directory: history, registry
  std::string install_data_dir;  // splits.tsv and roots.tsv
  std::string out_path;          // absolute, or kStandardOutput
};

// Writes the page and says where; the exit status: 0, or 1 when the page
// cannot be written, the learner is unknown or the page cannot be opened.
// The code table is looked for as the tutor looks for it (searchpath).
int WriteReport(const ReportOptions& options, const ReportPlaces& places);

}  // namespace report
