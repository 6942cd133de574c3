// The lookups of the code table as plain forward scans over the sections,
// the way they ran before the index: the indexed lookups of sorvan_tabl.h
// must give exactly their records in their order. For tests and benchmarks.
#pragma once

#include <cstddef>

#include "engine/sorvan_tabl.h"

namespace sv {

// Bytes the index built beside the loaded table takes.
size_t SorvanIndexBytes();

namespace scan {

int fromSORVANtoJNM3(const unsigned char* bm, unsigned char* find,
                     size_t find_size = kCandidateBufferSize);
int fromSORVANtoJNM2(const unsigned char* bm, unsigned char* find,
                     size_t find_size = kCandidateBufferSize);
int fromSORVANtoJNM4(const unsigned char* bm, unsigned char* find,
                     size_t find_size = kCandidateBufferSize);
void fromLMtoSORVAN(const unsigned char* word, int len, unsigned char* sorvan_str);

}  // namespace scan
}  // namespace sv
