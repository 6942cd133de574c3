// The splash screen shown once at start-up.
#include "base/screen.h"
#include "base/version.h"
#include "shell/startup.h"
#include "ui/getkey.h"
#include "ui/window.h"

namespace sv {

const Face_locate face_locate[4] = {
    {160, 34, 320, 132, 0, 0},
    {160, 109, 320, 132, 13, 9},
    {200, 108, 320, 132, 0, 0},
    {160, 174, 320, 132, 13, 9},
};

namespace {

const char kTitle[] = "Sorvan 学 园      V" SORVAN_VERSION;
const char kInventor[] = "Sorvan发明人: 林嘉禾";
const char kDesigner[] = "软件设计:     苏启文";
const char kBlank[] = "                             ";
const char kPressKey[] = "按任意键继续......";

// Byte lengths in GB2312, as the splash layout was drawn for them; the title
// ends in a version of the form 8.0.0.
constexpr bool OneDigitParts(const char* v) {
  for (int i = 0; i < 5; ++i)
    if (i % 2 ? v[i] != '.' : v[i] < '0' || v[i] > '9') return false;
  return v[5] == '\0';
}
static_assert(OneDigitParts(SORVAN_VERSION), "the splash's title is drawn for a version D.D.D");
static_assert(sizeof(kTitle) - 1 == 24);
static_assert(sizeof(kInventor) - 1 == 20);
static_assert(sizeof(kDesigner) - 1 == 20);
static_assert(sizeof(kBlank) - 1 == 29);
static_assert(sizeof(kPressKey) - 1 == 18);

}  // namespace

void face() {
  const Face_locate& r = face_locate[graph_driver.graph_driver];
  Window win;
  win.Init(r.x0, r.y0, r.wi, r.hi, "");
  win.Open();
  win.Clear(1, 15);
  const char* const lines[6] = {kTitle, kInventor, kDesigner, kBlank, kBlank, kPressKey};
  for (int k = 0; k < 6; ++k)
    win.Text(8, 8 + 20 * k, k == 0 ? r.color1 : r.color2, 15, lines[k]);
  GetKey();
}

}  // namespace sv
