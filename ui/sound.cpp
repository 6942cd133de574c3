// The PC speaker through timer channel 2.
#include "ui/sound.h"

#include "platform/platform.h"

namespace sv {

int Sound::turn = 0;

void Sound::Reset() { turn = 0; }

void Sound::GenSound(unsigned fre, unsigned time) {
  if (fre == 0) return;  // no divisor for it; callers pass at least 19 Hz
  outportb(0x43, 0xB6);  // channel 2, low then high byte, mode 3, binary
  const unsigned divisor = static_cast<unsigned>(1192576UL / (fre & 0xFFFF)) & 0xFFFF;
  outportb(0x42, static_cast<unsigned char>(divisor & 0xFF));
  outportb(0x42, static_cast<unsigned char>(divisor >> 8));
  const unsigned char gate = inportb(0x61);
  outportb(0x61, static_cast<unsigned char>(gate | 0x03));  // gate and speaker data on
  delay_steps(time);
  outportb(0x61, gate);
}

void Sound::WarnSound() {
  if (turn == 0) return;
  for (unsigned f = 100; f < 5000; f += 100) GenSound(f, 9);
}

}  // namespace sv
