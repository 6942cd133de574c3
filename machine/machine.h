// The emulated PC: video memory of the four adapters, the port bus, timer
// channel 2 with the speaker gate, a BIOS-like key buffer, a clock and console
// output. Plain C++ with no I/O, so every test can build one in memory; the
// front ends show it and feed it through MachineHost. Namespace emu: the
// emulated machine, apart from the system (sv) that runs on it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace emu {

enum class Adapter { Cga, Ega, Hercules, Vga };

// Adapter code as the graphics detection reports it: 1, 3, 7, 9.
int AdapterCode(Adapter a);
// "cga", "ega", "hercules", "vga" -> adapter; false for anything else.
bool ParseAdapter(const std::string& name, Adapter* out);
const char* AdapterName(Adapter a);

// One key as the BIOS keeps it: the character code (0 for an extended key)
// and the keyboard scan code.
struct KeyStroke {
  uint8_t ascii = 0;
  uint8_t scan = 0;
};

// The timer's input clock as this PC counts it, the one the system's own
// divisors are worked out from: a tone sounds at kTimerClockHz / divisor.
constexpr unsigned kTimerClockHz = 1192576;

// One speaker tone, as the timer divisor and gate decided it.
struct Tone {
  unsigned frequency_hz = 0;  // kTimerClockHz / divisor, 0 when the divisor is 0
  unsigned divisor = 0;
  unsigned steps = 0;         // delay steps the gate stayed open
};

// A reading of a clock outside the machine: the time of day in hundredths
// since midnight and the calendar time in seconds since the epoch.
struct WallTime {
  uint32_t hundredths_of_day = 0;
  long calendar_seconds = 0;
};

// What the machine asks of whoever runs it. The default does nothing, so a
// test machine in memory needs no host.
class MachineHost {
 public:
  virtual ~MachineHost() = default;
  // The system waits for a key and the buffer is empty: block until a key is
  // in the buffer (or end the run by throwing; see platform/). A loop that
  // keeps polling for a key waits here too, from its second empty poll on.
  virtual void WaitForKey() {}
  // The system asks whether a key waits and the buffer is empty: put in the
  // keys that have already arrived, without waiting for any.
  virtual void PollKeys() {}
  // A tone has ended (speaker gate closed after `steps` delay steps).
  virtual void OnTone(const Tone&) {}
  // The console bell (BEL written to standard output).
  virtual void OnBell() {}
  // Text written to standard output by the system, as bytes (GB2312).
  virtual void OnConsoleOutput(const std::string&) {}
  // Video memory changed and the system is idle long enough to show it.
  virtual void Present() {}
  // A delay of `steps` speaker delay steps (about 0.25 ms each) is due.
  virtual void Delay(unsigned /*steps*/) {}
};

class Machine {
 public:
  explicit Machine(Adapter adapter);

  Adapter adapter() const { return adapter_; }
  int width() const;   // 640 or 720
  int height() const;  // 200, 350, 348, 480
  bool planar() const { return planar_; }

  void set_host(MachineHost* host) { host_ = host; }
  MachineHost* host() const { return host_; }

  // --- memory: real-mode segment:offset access to the adapter's video memory.
  // CGA: two banks at 0xB800 (even rows) and 0xBA00 (odd rows), 80 bytes a row.
  // EGA/VGA: one window at 0xA000, 80 bytes a row, four planes; a write goes to
  //   every plane the Map Mask enables; a read returns plane `read_plane`.
  // Hercules: four banks 0xB000, 0xB200, 0xB400, 0xB600 (row mod 4), 90 bytes a row.
  // Addresses outside the adapter's video memory are ignored (reads give 0).
  // PokeB is every byte writer's path (the text writers reach it through the
  // platform's pokeb), so it is inline: one range check and, on the planar
  // adapters, one word operation with the Map Mask already widened to lanes.
  void PokeB(uint16_t segment, uint16_t offset, uint8_t value) {
    const uint32_t i = static_cast<uint32_t>(segment) * 16u + offset - video_base_;
    if (i >= video_size_) return;
    if (planar_) {
      const uint32_t old = planes_[i];
      const uint32_t next = (old & ~lanes_) | (value * 0x01010101u & lanes_);
      planes_[i] = next;
      video_generation_ += old != next;
    } else {
      video_generation_ += mono_[i] != value;
      mono_[i] = value;
    }
  }
  // The four planes of one planar address at once, whatever the Map Mask
  // (plane p from bits 8p..8p+7): what four writes with the Map Mask on
  // each plane in turn leave there, in one store. Nothing on the other
  // adapters.
  void PokePlanes(uint16_t segment, uint16_t offset, uint32_t planes) {
    const uint32_t i = static_cast<uint32_t>(segment) * 16u + offset - video_base_;
    if (i >= video_size_ || !planar_) return;
    video_generation_ += planes_[i] != planes;
    planes_[i] = planes;
  }
  uint8_t PeekB(uint16_t segment, uint16_t offset) const;

  // --- ports: 0x3C4/0x3C5 sequencer (index 2 = Map Mask), 0x42 timer 2 data,
  // 0x43 timer command, 0x61 speaker gate (bit 0 gate, bit 1 speaker data).
  void Out(uint16_t port, uint8_t value);
  uint8_t In(uint16_t port);
  uint8_t map_mask() const { return map_mask_; }

  // --- pixels, for the graphics services and the front ends. Colour 0..15;
  // on the two-colour adapters 0 is dark and any other colour lit (reads give
  // 0 or 15). SetPixel on the planar adapters honours the Map Mask as the
  // hardware does: planes the mask disables keep their bit.
  uint8_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint8_t color);
  // Pixels x0..x1 of row y (clipped to the screen): where the 8-pixel
  // `pattern` byte (MSB leftmost, aligned to the screen's byte columns) has a
  // bit, colour `color`, elsewhere colour 0; the Map Mask applies as in SetPixel.
  void FillRow(int y, int x0, int x1, uint8_t pattern, uint8_t color);
  // The colours of the n pixels of row y from x0 on, as Pixel reads them
  // (0 off the screen), and their setting as SetPixel would set them one by
  // one (off-screen ones skipped): the image services' spans.
  void GetRow(int y, int x0, int n, uint8_t* colors) const;
  void PutRow(int y, int x0, int n, const uint8_t* colors);
  // The byte of plane `plane` (0..3) at a planar offset; for tests and decoding.
  uint8_t PlaneByte(int plane, uint32_t offset) const;
  // Where the byte of pixel row `row`, byte column `byte_column` lives in this
  // adapter's layout; false outside the screen.
  bool RowAddress(int row, int byte_column, uint16_t* segment, uint16_t* offset) const;
  // Pixel row y as video memory stores it, width() / 8 byte columns side by
  // side: on the planar adapters one word each (plane p in bits 8p..8p+7), on
  // the others one byte each (MSB leftmost); null for the other kind and for
  // rows off the screen. For readers of many pixels at once (the screen
  // read-back, the composer checking what it drew).
  const uint32_t* PlanarRow(int y) const;
  const uint8_t* MonoRow(int y) const;
  // The stored bytes of pixel rows [top, top + n) (those on the screen), row
  // after row as PlanarRow and MonoRow give them: a picture of part of the
  // screen, and whether the rows still hold a picture taken before.
  void CopyRows(int top, int n, std::string* picture) const;
  bool SameRows(int top, int n, const std::string& picture) const;

  // --- video mode: text mode (80 x 25 characters, as at power-on and after
  // closegraph) or the adapter's graphics mode. Switching clears the screen
  // and puts the console cursor home; entering graphics also resets the Map
  // Mask to 0x0F, as a mode set does.
  bool graphics_mode() const { return graphics_; }
  void SetGraphicsMode(bool on);

  // Counts changes of the picture: it grows whenever a write changes video
  // memory or the text screen, and at every mode set; it stays put while
  // nothing on the screen changes, so a front end can skip redrawing.
  uint64_t video_generation() const { return video_generation_; }

  // The picture on the screen now, as colour indices row after row: the
  // adapter's pixels in graphics mode, the text buffer drawn with the ROM font
  // (640 x 400, colour 7 on 0) in text mode.
  int FrameWidth() const;
  int FrameHeight() const;
  std::vector<uint8_t> Frame() const;
  // The character at text-mode cell (column 0..79, row 0..24).
  uint8_t TextChar(int column, int row) const;

  // --- keyboard (BIOS buffer).
  void PushKey(KeyStroke k);
  bool KeyWaiting() const { return !keys_.empty(); }
  KeyStroke PopKey();  // precondition: KeyWaiting() (else a zero key)
  KeyStroke PeekKey() const;  // the next key, left in the buffer (zero key if none)
  size_t KeysQueued() const { return keys_.size(); }

  // --- clock: time of day in hundredths since midnight, and a calendar date
  // (seconds since the epoch of the day's start). The machine's own clock is
  // virtual: it starts at 10:00:00.00 and moves only by AdvanceMs. A host
  // that installs a wall clock is read instead, as a PC keeps the time of its
  // battery clock; nullptr goes back to the virtual one.
  uint32_t hundredths_of_day() const;
  void AdvanceMs(uint32_t ms);
  void SetTimeOfDay(int hour, int minute, int second, int hundredth);
  long CalendarSeconds() const;  // epoch seconds of day_start + time of day
  void set_wall_clock(std::function<WallTime()> clock) { wall_clock_ = std::move(clock); }

  // --- speaker: the tone sounding now (gate open), if any, and its pitch
  // (0 when silent or the divisor is 0). Each tone goes to OnTone as it ends.
  bool SpeakerOn() const;
  unsigned SpeakerFrequencyHz() const;
  unsigned timer_divisor() const { return divisor_; }
  // Delay steps while the gate is open are counted into the tone.
  void DelaySteps(unsigned steps);
  unsigned bells() const { return bells_; }

  // --- console: the system's standard output. Each BEL counts a bell and
  // calls OnBell, the rest goes to OnConsoleOutput, and the text is drawn as a
  // BIOS teletype would: into the text buffer in text mode, into video memory
  // in graphics mode (8 x 16 cells, colour 15 on 0, all planes whatever the
  // Map Mask; past the last row it wraps to the top). LF starts a new line,
  // as the C library's text-mode standard output turns it into CR LF.
  void ConsoleWrite(const std::string& bytes);

  // --- what the machine keeps of its tones and console bytes for a host or
  // test that asks: nothing until asked, then the last `count` tones and the
  // last `bytes` bytes written to the console (BEL included), oldest first;
  // 0 keeps nothing again.
  void KeepTones(size_t count);
  void KeepConsole(size_t bytes);
  const std::deque<Tone>& tones() const { return tones_; }
  const std::string& console_text() const { return console_; }

 private:
  // Index into mono_/planes_ of a segment:offset, or -1 outside video memory.
  long VideoIndex(uint16_t segment, uint16_t offset) const;
  long PixelIndex(int x, int y) const;  // byte index of pixel (x, y); -1 outside
  void ClearVideo();
  void TeletypeChar(uint8_t ch);
  void DrawCell(int column, int row, uint8_t ch);
  void FinishTone();

  void SetMapMask(uint8_t mask);

  Adapter adapter_;
  bool planar_;
  MachineHost* host_ = nullptr;
  std::vector<uint8_t> mono_;      // CGA / Hercules bit planes (1 bit a pixel)
  std::vector<uint32_t> planes_;   // EGA/VGA: four planes packed per byte address
  uint32_t video_base_ = 0;        // linear address of video memory's first byte
  uint32_t video_size_ = 0;        // bytes (planar: addresses) of video memory
  uint64_t video_generation_ = 0;
  bool graphics_ = false;
  uint8_t seq_index_ = 0;
  uint8_t gc_index_ = 0;  // graphics controller index (0x3CE); 4 = Read Map Select
  uint8_t map_mask_ = 0x0F;
  uint32_t lanes_ = 0xFFFFFFFFu;  // the Map Mask widened: 0xFF in each enabled plane's byte
  uint8_t read_plane_ = 0;
  // timer channel 2
  uint8_t timer_command_ = 0;
  bool timer_low_next_ = true;
  uint16_t divisor_latch_ = 0;
  unsigned divisor_ = 0;
  uint8_t port61_ = 0;
  unsigned tone_steps_ = 0;
  size_t kept_tones_ = 0;
  std::deque<Tone> tones_;
  unsigned bells_ = 0;
  std::deque<KeyStroke> keys_;
  uint32_t hundredths_ = 10u * 3600u * 100u;
  long day_start_ = 1798156800;  // 2026-12-25 00:00:00 UTC, a fixed day
  uint32_t sub_hundredth_ms_ = 0;
  std::function<WallTime()> wall_clock_;
  size_t kept_console_ = 0;
  std::string console_;
  // teletype cursor: cell column and row of the current mode
  int cursor_col_ = 0;
  int cursor_row_ = 0;
  std::vector<uint8_t> text_;  // text mode: 80 x 25 characters
};

// The ROM's 8 x 16 character set (code page 437): 16 row bytes of `code`,
// MSB the leftmost pixel.
const uint8_t* RomGlyph(uint8_t code);

}  // namespace emu
