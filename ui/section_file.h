// Section text files: '#' and a decimal number start a section, its text
// follows at once and runs to the next '^'. The tutorial, the ranking list and
// the test articles share the format.
#pragma once

#include "platform/platform.h"

namespace sv {

// Finds the first section numbered `code` in `fp` (the search reads a number
// after every '#', as "%d" reads it, and compares the whole number), stores
// at most `max_bytes` bytes of its text in `buf` and ends them with '^'.
// Returns the number of bytes stored; 0 and a lone '^' when there is no such
// section.
int LoadSection(FILE* fp, int code, unsigned char* buf, int max_bytes);

}  // namespace sv
