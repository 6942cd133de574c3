// The two option dialogs: speaker on or off, and the character set of the
// single-character practice.
#include "lessons/set.h"

#include "base/screen.h"
#include "lessons/practice.h"
#include "ui/gen_menu.h"
#include "ui/sound.h"
#include "ui/window.h"

namespace sv {

const Set_para Set::para[4] = {
    {170, 58, 300, 100},
    {170, 100, 300, 150},
    {210, 100, 300, 150},
    {170, 100, 300, 150},
};

namespace {

const char* const kSoundItems[2] = {"   关     闭   ", "   打     开   "};
const char* const kLevelItems[2] = {" 国标一级汉字 ", " 国标二级汉字 "};

// One option dialog: a window over the profile's body with a two-entry list
// whose chosen entry becomes the option's value.
struct OptionDialog {
  const char* title;
  int list_left;    // pixels from the body's left edge to the list
  int list_height;  // the list is placed as if this high, centred in the body
  const char* const* items;
  int width;        // of an entry, in columns
  int* option;
  void (*sample)(); // run before the window closes; nullptr: nothing
};

// A sample of the sound whenever the dialog leaves it on.
void SampleSound() {
  if (sv::Sound::turn == 1) sv::Sound::WarnSound();
}

// The level list sits 4 pixels above the centre of the body.
const OptionDialog kSoundDialog = {"声音设置", 100, 36, kSoundItems, 15, &sv::Sound::turn, SampleSound};
const OptionDialog kLevelDialog = {"单字练习难度设置", 96, 44, kLevelItems, 14, &Prac_dz::level,
                                   nullptr};

void RunDialog(const OptionDialog& d) {
  const Set_para& p = Set::para[graph_driver.graph_driver];
  Window win;
  win.Init(p.x, p.y, p.w, p.h, d.title);
  win.Open();
  win.Clear(11, 10);

  Gen_menu list;
  list.Init((p.x + d.list_left) / 8, p.y + (p.h - d.list_height) / 2, d.items, 2, 2, d.width,
            *d.option);
  const int re = list.Play();
  if (re == 0 || re == 1) *d.option = re;
  if (d.sample) d.sample();
  win.Close();
}

}  // namespace

void Set::Sound() { RunDialog(kSoundDialog); }

void Set::Level() { RunDialog(kLevelDialog); }

}  // namespace sv
