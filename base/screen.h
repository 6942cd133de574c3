// Display profiles: the adapter found at start-up becomes a profile index
// 0..3, and every layout table of the system is read at that index.
#pragma once

namespace sv {

// The profile of adapter code 1, 3, 7, 9 (CGA, EGA, Hercules, VGA): 0..3;
// -1 for any other code.
int ProfileOfAdapter(int adapter_code);

class Driver {
 public:
  int graph_driver = 0;
  // Adapter code 1, 3, 7, 9 -> profile 0..3; any other code leaves it as it is.
  void Init(int old_driver);
};

struct Scr_para {
  int _ScrWide, _ScrHigh, _CharWide, _CharHigh, _CharTop, _MaxCol, _MaxRaw;
};
extern const Scr_para ScrPara[4];

class Screen {
 public:
  int ScrWide = 0, ScrHigh = 0, CharWide = 0, CharHigh = 0, CharTop = 0, MaxCol = 0, MaxRaw = 0;
  void Init(int driver);
};

// The profile index is read everywhere as graph_driver.graph_driver.
extern Driver graph_driver;
extern Screen graph_screen;
// Both as a fresh run finds them, before the adapter is detected: profile 0
// and no geometry. Part of the run-wide reset (shell/run_state.h).
void ResetDisplay();

}  // namespace sv
