/*
 * Splits a help text into the entries a translator sees, looks each up with gettext and joins the
 * results line by line again. InitMessages has to run before LocalizedHelp, because the lookups
 * use the locale and catalog it sets.
 */
#include "frontend/messages.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <vector>

namespace frontend {
namespace {

constexpr char kDomain[] = "sorvan";

bool StartsOption(const std::string& line) { return line.rfind("  -", 0) == 0; }

}  // namespace

std::vector<std::string> HelpEntries(const std::string& text) {
  std::vector<std::string> entries;
  std::string entry;
  bool in_option = false;
  auto close = [&] {
    if (!entry.empty()) entries.push_back(entry);
    entry.clear();
  };
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) {
      close();
      entries.emplace_back();
      in_option = false;
      continue;
    }
    // Under an option only lines indented by four or more spaces stay with it; outside one, every
    // line up to a blank or an option joins the paragraph.
    const bool continues = in_option ? line.rfind("    ", 0) == 0 && !StartsOption(line) : !StartsOption(line);
    if (!entry.empty() && !continues) close();
    in_option = StartsOption(line) || (in_option && continues);
    entry += entry.empty() ? line : "\n" + line;
  }
  close();
  return entries;
}

void InitMessages(const std::string& exe_dir) {
  std::setlocale(LC_MESSAGES, "");
  std::setlocale(LC_CTYPE, "");
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::path(exe_dir) / "share" / "locale";
  if (!fs::is_directory(dir, ec)) dir = (fs::path(exe_dir) / ".." / "share" / "locale").lexically_normal();
  bindtextdomain(kDomain, dir.c_str());
  textdomain(kDomain);
}

std::string LocalizedHelp(const std::string& text) {
  std::string out;
  // gettext answers an empty string with the catalog's header, so a blank line's entry skips the
  // lookup.
  for (const std::string& e : HelpEntries(text)) out += (e.empty() ? e : std::string(gettext(e.c_str()))) + "\n";
  return out;
}

}  // namespace frontend
