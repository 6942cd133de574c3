/*
 * Drives the machine from a key script, advancing its virtual clock as events are consumed. A real
 * wait carries out the leading wait, shot and dump tokens in order and then takes one key; a poll
 * takes a key only when it is the very next event. Both check for a stop signal first, and leave
 * the script untouched while the machine still holds a key.
 */
#include "frontend/headless/headless_host.h"

#include <cerrno>
#include <cstring>

#include "frontend/console_echo.h"
#include "frontend/headless/png.h"
#include "frontend/headless/screen_dump.h"
#include "frontend/palette.h"
#include "frontend/stop_signals.h"
#include "shell/host.h"

namespace frontend {

bool HeadlessHost::Shot(const std::string& name) {
  const std::string path = config_.shots_dir + "/" + name + ".png";
  if (!PngSupported()) {
    std::fprintf(stderr, "sorvan: cannot write %s: this program was built without PNG support\n",
                 path.c_str());
    return false;
  }
  const auto palette = machine_.graphics_mode() ? PaletteFor(machine_.adapter()) : kStandardPalette;
  if (WritePng(path, machine_.FrameWidth(), machine_.FrameHeight(), machine_.Frame(),
               std::vector<Rgb>(palette.begin(), palette.end())))
    return true;
  std::fprintf(stderr, "sorvan: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
  return false;
}

void HeadlessHost::RunTokens() {
  // Peek is called again after each Pop, which destroys the event e points to.
  for (const ScriptEvent* e = script_.Peek(); e && e->kind != ScriptEvent::Kind::Key;
       e = script_.Peek()) {
    switch (e->kind) {
      case ScriptEvent::Kind::Wait:
        machine_.AdvanceMs(e->wait_ms);
        break;
      case ScriptEvent::Kind::Shot:
        Shot(e->name);
        break;
      case ScriptEvent::Kind::Dump: {
        const std::string dump = DumpScreen();
        std::fwrite(dump.data(), 1, dump.size(), stdout);
        std::fflush(stdout);
        break;
      }
      case ScriptEvent::Kind::Key:
        break;
    }
    script_.Pop();
  }
}

void HeadlessHost::TakeKey() {
  ThrowIfStopSignal();
  const ScriptEvent* e = script_.Peek();
  ThrowIfStopSignal();  // also what broke off a wait for the script's next keys
  // Peek also returns null when a signal interrupts it, so the check above must come first or a
  // stop would pass for the script's end.
  if (!e) throw sv::KeysExhausted{};
  // With key_ms 500, a key after a 200 ms wait token arrives 700 ms on.
  machine_.AdvanceMs(config_.key_ms);
  machine_.PushKey(e->key);
  script_.Pop();
}

void HeadlessHost::WaitForKey() {
  ThrowIfStopSignal();
  if (machine_.KeyWaiting()) return;
  RunTokens();
  TakeKey();
}

void HeadlessHost::PollKeys() {
  ThrowIfStopSignal();
  if (machine_.KeyWaiting()) return;
  // Keys written together were typed ahead; any other token is the learner
  // pausing, so the poll finds no key and the token waits for a real wait.
  const ScriptEvent* e = script_.Peek();
  // A null event is ignored here, so a finished script ends the run only at a real wait.
  if (e && e->kind == ScriptEvent::Kind::Key) TakeKey();
}

void HeadlessHost::OnTone(const emu::Tone& tone) {
  if (!config_.tone_log) return;
  std::fprintf(config_.tone_log, "%u %u %u\n", tone.frequency_hz, tone.divisor, tone.steps);
  std::fflush(config_.tone_log);
}

void HeadlessHost::OnBell() {
  if (!config_.tone_log) return;
  std::fputs("BEL\n", config_.tone_log);
  std::fflush(config_.tone_log);
}

void HeadlessHost::OnConsoleOutput(const std::string& bytes) { EchoConsole(bytes); }

}  // namespace frontend
