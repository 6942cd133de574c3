// The three timed drills: roots, single characters and word groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_kind.h"
#include "base/run_meter.h"
#include "platform/platform.h"
#include "progress/run_log.h"
#include "ui/window.h"
#include "users/user.h"

namespace sv {

struct Prac_para {
  int left, top, wide, CharBkColor, CharColor1, CharColor2;
};

// What sets one drill's run apart from the others'.
struct PracticeTexts {
  const char* win_title;     // practice window
  const char* result_title;  // result window
  const char* result_line;   // format with the speed as its one %d
  int factor;                // count * factor / seconds = items per minute
  int16_t User::*record;     // the learner's best speed of this drill
  RunKind kind;              // in the history
};

class Practice {
 public:
  static const Prac_para prac_para[4];
  static Window prac_win;
  unsigned char buf[100] = {0};
  int left = 0;
  int top = 0;
  int wide = 0;
  int CharBkColor = 0;
  int CharColor1 = 0;
  int CharColor2 = 0;
  int count = 0;
  // With weak practice on (progress/weak.h): what of the learner's weak
  // characters this run still has to bring, weakest first, as characters
  // or as word groups holding them (GB2312); empty otherwise.
  std::vector<std::string> weak;

  // The drills as a fresh run finds them: the practice window never opened
  // and single characters drawn from the first level. Part of the run-wide
  // reset (shell/run_state.h).
  static void Reset();

  void Init();

 protected:
  // One timed run, the same for every drill: pages until GetPage reports Esc
  // (1), then the speed, the record and the result window.
  template <class Drill>
  void Run(Drill& drill, const PracticeTexts& texts) {
    const RunMeter meter = BeginRun(texts);
    RunLog run_log(texts.kind, user.name, meter, [&] { return Measure(meter); });
    do {
      prac_win.Clear(1, 15);
      drill.SetPage();
    } while (drill.GetPage() != 1);
    EndRun(texts, meter, run_log);
  }

  // Takes the weakest of `weak` out.
  std::string TakeWeak();

  // The ▲ under column `column` of the typed line; the cursor stays.
  void DrawMarker(int column);

  // Reads the composer's results until the last two are `first` `second`
  // (the first result read is never taken alone): true then, and false on
  // Esc, after blanking the marker. F1 shows the code of `hint` with `label`.
  bool AwaitCharacter(unsigned char first, unsigned char second, const unsigned char* hint,
                      const char* label);

 private:
  RunMeter BeginRun(const PracticeTexts& texts);  // started by the clock now
  // Fills `weak` for a run of `kind` from the learner's history.
  void LoadWeak(RunKind kind);
  // The seconds by the clock now, the count and the speed.
  RunFigures Measure(const RunMeter& meter) const;
  void EndRun(const PracticeTexts& texts, const RunMeter& meter, RunLog& run_log);
};

class Prac_zy : public Practice {
 public:
  void Play();
  void SetPage();
  int GetPage();
};

class Prac_dz : public Practice {
 public:
  static int level;
  void Play();
  void SetPage();
  int GetPage();
};

// The longest word group the word-group drill takes: 20 characters.
constexpr size_t kMaxWordBytes = 40;

class Prac_cz : public Practice {
 public:
  void Play();
  void SetPage();
  int GetPage();
  void GetCZ(unsigned char* buf);
};

}  // namespace sv
