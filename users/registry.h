// The 31-byte records of user.tst, read and written field by field.
#pragma once

#include <cstdio>
#include <cstring>

#include "shell/platform/platform.h"
#include "users/user.h"

namespace sv {

constexpr int kUserRecordSize = 31;

void EncodeUnit(const User_unit& u, unsigned char* rec);
void DecodeUnit(const unsigned char* rec, User_unit* u);
// The next whole record of f; false at the end (a torn tail is not a record).
bool ReadUnit(FILE* f, User_unit* u);
// Writes one record at `offset` and flushes it; false when any step fails.
bool WriteUnitAt(FILE* f, long offset, const User_unit& u);

// Names compare byte for byte up to their terminating 0, padding included.
inline bool SameName(const unsigned char* a, const unsigned char* b) {
  return std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), 21) == 0;
}

}  // namespace sv
