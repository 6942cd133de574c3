// What the fuzz targets share: an input taken apart field by field, one
// scratch working directory for the whole run and the report of a broken
// property.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_machine.h"

namespace svfuzz {

// An input read from the front: single bytes and words for the choices, then
// the bytes that are the file or text under test.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
  unsigned Word() {
    const unsigned lo = Byte();
    return lo | static_cast<unsigned>(Byte()) << 8;
  }
  std::string Bytes(size_t n) {
    n = std::min(n, left());
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  std::string Rest() { return Bytes(left()); }
  size_t left() const { return static_cast<size_t>(end_ - p_); }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

[[noreturn]] inline void Broken(const std::string& what) {
  std::fprintf(stderr, "property broken: %s\n", what.c_str());
  std::abort();
}

// The working directory of the whole run, made on first use.
inline const svtest::TempDir& Scratch() {
  static const svtest::TempDir dir;
  return dir;
}

// Copies built data files (R-IDOZI.dat, ...) into it.
inline void CopyBuiltData(std::initializer_list<const char*> names) {
  for (const char* name : names)
    std::filesystem::copy_file(svtest::BuiltData(name), Scratch().File(name),
                               std::filesystem::copy_options::overwrite_existing);
}

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline pcm::Adapter AdapterOf(uint8_t b) { return svtest::AllAdapters()[b % 4]; }

}  // namespace svfuzz
