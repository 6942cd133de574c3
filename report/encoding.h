// Text for the report's page. The tutor's GB2312 names and items are read
// with the history's own conversions (progress/text.h).
#pragma once

#include <string>
#include <string_view>

namespace report {

// Text for HTML element content and attribute values.
std::string HtmlEscape(std::string_view text);

}  // namespace report
