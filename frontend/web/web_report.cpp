/*
 * Writes the report with default options to /tmp/report.html, then hands the page that path and
 * WriteReport's status through Module.svReportReady, which is called whatever the status is.
 */
#include "frontend/web/web_report.h"

#include <emscripten.h>

#include "report/report.h"

EM_JS(void, sv_web_report_ready, (const char* path, int status), {
  Module.svReportReady(UTF8ToString(path), status);
});

namespace frontend {

void BuildReportPage() {
  constexpr const char* kOut = "/tmp/report.html";
  report::ReportOptions options;
  report::ReportPlaces places;
  places.working_dir = kWebWorkingDir;
  places.install_data_dir = kWebInstallDir;
  places.out_path = kOut;
  sv_web_report_ready(kOut, report::WriteReport(options, places));
}

}  // namespace frontend
