// A page starts no programs: the report's hand-over to a desktop viewer
// (posix_spawnp), which the browser's C library lacks, fails as on a system
// without one, and the page opens the report itself.
#include <errno.h>
#include <spawn.h>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const[], char* const[]) {
  return ENOSYS;
}
