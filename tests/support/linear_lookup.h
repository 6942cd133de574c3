// The code table's lookups as plain forward scans over the loaded sections,
// the way they ran before the index: the indexed lookups of sorvan_tabl.h
// must give exactly their records in their order. The tests' and the
// benchmarks' oracle; the system never runs it.
#pragma once

#include <cstddef>

#include "engine/sorvan_tabl.h"

namespace svtest::linear_lookup {

int fromSORVANtoJNM3(const unsigned char* bm, unsigned char* find,
                     size_t find_size = sv::kCandidateBufferSize);
int fromSORVANtoJNM2(const unsigned char* bm, unsigned char* find,
                     size_t find_size = sv::kCandidateBufferSize);
int fromSORVANtoJNM4(const unsigned char* bm, unsigned char* find,
                     size_t find_size = sv::kCandidateBufferSize);
void fromLMtoSORVAN(const unsigned char* word, int len, unsigned char* sorvan_str);

}  // namespace svtest::linear_lookup
