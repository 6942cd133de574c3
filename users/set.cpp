// The two option dialogs: speaker on or off, and the character set of the
// single-character practice.
#include "users/set.h"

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

}  // namespace

void Set::Sound() {
  const Set_para& p = para[graph_driver.graph_driver];
  Window win;
  win.Init(p.x, p.y, p.w, p.h, "声音设置");
  win.Open();
  win.Clear(11, 10);

  Gen_menu list;
  list.Init((p.x + 100) / 8, p.y + (p.h - 36) / 2, kSoundItems, 2, 2, 15, sv::Sound::turn);
  const int re = list.Play();
  if (re == 0 || re == 1) sv::Sound::turn = re;
  // A sample of the sound whenever the dialog leaves it on.
  if (sv::Sound::turn == 1) sv::Sound::WarnSound();
  win.Close();
}

void Set::Level() {
  const Set_para& p = para[graph_driver.graph_driver];
  Window win;
  win.Init(p.x, p.y, p.w, p.h, "单字练习难度设置");
  win.Open();
  win.Clear(11, 10);

  Gen_menu list;
  list.Init((p.x + 96) / 8, p.y + (p.h - 44) / 2, kLevelItems, 2, 2, 14, Prac_dz::level);
  const int re = list.Play();
  if (re == 0 || re == 1) Prac_dz::level = re;
  win.Close();
}

}  // namespace sv
