// The keys that choose a candidate by its place, as the composer pages a
// list of single characters: ten to a page, '.' turns one.
#pragma once

#include <cstddef>
#include <string>

namespace sv {

// The k-th candidate (from 0): "1" is the first, "0" the tenth, ".1" the
// first of the next page.
inline std::string KeysOfPlace(size_t k) { return std::string(k / 10, '.') + std::to_string((k + 1) % 10); }

}  // namespace sv
