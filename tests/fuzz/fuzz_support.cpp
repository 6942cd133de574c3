// The start of every fuzz target.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The targets work in a scratch directory of their own (the system reads and
// writes its files in the working directory), so the paths they are given
// are made absolute before the first input moves them there.
std::string Absolute(const char* path) { return std::filesystem::absolute(path).string(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The scratch directory in memory where there is a memory file system:
  // the system syncs every record it writes, and on a disk that wait, not
  // the code under test, would set the pace.
  std::error_code ec;
  if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ec))
    ::setenv("TMPDIR", "/dev/shm", 1);
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  static const char* const kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                           "-seed_inputs=", "-features_dir="};
  for (int k = 0; k < *argc; ++k) {
    const char* a = (*argv)[k];
    std::string arg = a;
    if (k > 0 && a[0] != '-') arg = Absolute(a);
    for (const char* flag : kPathFlags) {
      const size_t n = std::strlen(flag);
      if (std::strncmp(a, flag, n) == 0 && a[n] != '\0') {
        arg = flag + Absolute(a + n);
        // A prefix names a directory when it ends with '/'; keep that.
        if (a[std::strlen(a) - 1] == '/' && arg.back() != '/') arg += '/';
      }
    }
    args.push_back(arg);
  }
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  *argv = pointers.data();
  return 0;
}
