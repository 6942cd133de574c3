#include "ui/section_file.h"

namespace sv {

int LoadSection(FILE* fp, int code, unsigned char* buf, int max_bytes) {
  rewind(fp);
  bool found = false;
  for (;;) {
    int c = fgetc(fp);
    if (c == EOF) break;
    if (c != '#') continue;
    // A '#' without a number matches nothing and the search goes on after it.
    int number = 0;
    if (fscanf(fp, "%d", &number) == 1 && number == code) {
      found = true;
      break;
    }
  }
  int stored = 0;
  if (found) {
    int c = fgetc(fp);
    while (c != EOF && c != '^' && stored < max_bytes) {
      buf[stored++] = static_cast<unsigned char>(c);
      c = fgetc(fp);
    }
  }
  buf[stored] = '^';
  return stored;
}

}  // namespace sv
