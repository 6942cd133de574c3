// The program in a browser page: the learner's files from the browser's
// storage, the machine on the adapter the page asks for, the system run on
// it until the learner leaves.
#include <emscripten.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/web/web_host.h"
#include "frontend/web/web_report.h"
#include "frontend/working_dir.h"
#include "shell/host.h"

// The learner's folder mounted from IndexedDB and read in; the copy in
// memory is written back by SyncStorage.
EM_ASYNC_JS(void, sv_web_mount, (const char* dir), { await Module.svMount(UTF8ToString(dir)); });
EM_JS(void, sv_web_ended, (int status), { Module.svEnded(status); });

namespace {

struct PageOptions {
  emu::Adapter adapter = emu::Adapter::Vga;
  frontend::WebOptions web;
  sv::SystemOptions run;
};

// The page's settings, as it passes them: --adapter=NAME, --weak,
// --free-memory=BYTES, --virtual-clock, --key-ms=N. Anything else is left.
PageOptions ParsePage(int argc, char** argv) {
  PageOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      const size_t n = std::strlen(name);
      return a.compare(0, n, name) == 0 ? argv[i] + n : nullptr;
    };
    if (const char* v = value("--adapter=")) {
      emu::ParseAdapter(v, &o.adapter);
    } else if (a == "--weak") {
      o.run.weak_practice = true;
    } else if (const char* m = value("--free-memory=")) {
      o.run.free_memory = std::strtoul(m, nullptr, 10);
    } else if (a == "--virtual-clock") {
      o.web.virtual_clock = true;
    } else if (const char* k = value("--key-ms=")) {
      o.web.key_ms = static_cast<unsigned>(std::strtoul(k, nullptr, 10));
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  PageOptions o = ParsePage(argc, argv);
  // The folder is mounted already; its files are read in while the splash
  // shows, which needs none of them.
  if (::chdir(frontend::kWebWorkingDir) != 0) return 1;

  emu::Machine machine(o.adapter);
  frontend::WebHost host(machine, o.web);
  machine.set_host(&host);
  o.run.data_directory = frontend::kWebInstallDir;
  o.run.after_commit = [] { frontend::SyncStorage(); };
  o.run.before_records = [] {
    sv_web_mount(frontend::kWebWorkingDir);
    std::vector<std::string> notices = frontend::FillWorkingDirectory(".", frontend::kWebInstallDir);
    frontend::SyncStorageIfChanged();
    return notices;
  };
  const sv::RunResult r = sv::RunSystemOn(machine, o.run);
  host.Present();
  frontend::SyncStorageIfChanged();
  machine.set_host(nullptr);
  sv_web_ended(r.status);
  return r.status;
}
