// The door's run: the host's options set where the system reads them, then
// the start-up sequence.
#include "shell/host.h"

#include "platform/file_system.h"
#include "platform/platform.h"
#include "progress/weak.h"
#include "shell/startup.h"

namespace sv {

namespace {

// The host's disk, with the host told after every commit and handle write.
class CommittingFileSystem : public HostFileSystem {
 public:
  void set_after(std::function<void()> after) { after_ = std::move(after); }
  int CommitStream(std::FILE* f) override {
    const int r = HostFileSystem::CommitStream(f);
    if (r == 0) after_();
    return r;
  }
  int Write(int handle, const void* buf, unsigned len) override {
    const int n = HostFileSystem::Write(handle, buf, len);
    if (n > 0) after_();
    return n;
  }

 private:
  std::function<void()> after_;
};

}  // namespace

RunResult RunSystemOn(emu::Machine& machine, const SystemOptions& options) {
  if (options.after_commit) {
    static CommittingFileSystem committing;
    committing.set_after(options.after_commit);
    SetFileSystem(&committing);
  }
  SetDataDirectory(options.data_directory);
  SetWeakPractice(options.weak_practice);
  SetStartNotices(options.start_notices);
  SetBeforeRecords(options.before_records);
  SetMachine(&machine);
  return RunSystem(options.free_memory.value_or(kDefaultFreeMemory));
}

}  // namespace sv
