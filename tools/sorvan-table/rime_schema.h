// The Rime input schema of the loaded code table, so that the code learned in
// the tutor types in any program: the schema, its dictionary in table order
// and the single characters the '/' wildcard lists. The key handling lives in
// the Lua scripts beside this tool (rime/).
#pragma once

#include <string>

namespace sorvan_table {

// Writes sorvan.schema.yaml, sorvan.dict.yaml and lua/sorvan_chars.lua into
// `dir` (which must exist) from the table loaded in the engine; `version`
// names the schema's and dictionary's version. False and a message on
// failure. *entries and *skipped count the entries written and those whose
// code no key sequence can type.
bool WriteRimeSchema(const std::string& dir, const std::string& version, int* entries,
                     int* skipped, std::string* error);

}  // namespace sorvan_table
