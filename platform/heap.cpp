// The heap with a budget: coreleft reports what is left, malloc refuses what
// does not fit.
#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"

namespace sv {

namespace {
unsigned long free_bytes = kDefaultFreeMemory;
// Each block carries its size in front, padded so the caller's part stays aligned.
constexpr size_t kHeader = 16;
}  // namespace

void* malloc(size_t size) {
  if (size > free_bytes) return nullptr;
  void* raw = std::malloc(size + kHeader);
  if (!raw) return nullptr;
  *static_cast<size_t*>(raw) = size;
  free_bytes -= size;
  return static_cast<unsigned char*>(raw) + kHeader;
}

void free(void* p) {
  if (!p) return;
  unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
  free_bytes += *reinterpret_cast<size_t*>(raw);
  std::free(raw);
}

unsigned long coreleft() { return free_bytes; }

void SetFreeMemory(unsigned long bytes) { free_bytes = bytes; }

}  // namespace sv
