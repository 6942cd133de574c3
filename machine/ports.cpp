// The port bus: the sequencer's Map Mask, the graphics controller's Read Map
// Select, timer channel 2 and the speaker gate.
//
// Port 0x43, timer command:  bits 7-6 channel (2 = speaker), bits 5-4 access
//   (1 low byte, 2 high byte, 3 low then high), bits 3-1 mode, bit 0 BCD.
// Port 0x61, system control: bit 0 timer 2 gate, bit 1 speaker data; the
//   speaker sounds while both are set.
#include "machine/machine.h"

namespace emu {

namespace {
constexpr uint16_t kSeqIndex = 0x3C4, kSeqData = 0x3C5;
constexpr uint16_t kGcIndex = 0x3CE, kGcData = 0x3CF;
constexpr uint16_t kTimer2 = 0x42, kTimerCommand = 0x43, kSystemControl = 0x61;
constexpr uint8_t kSeqMapMask = 2, kGcReadMap = 4;
}  // namespace

void Machine::SetMapMask(uint8_t mask) {
  map_mask_ = mask & 0x0F;
  lanes_ = 0;
  for (int p = 0; p < 4; ++p)
    if (map_mask_ & (1 << p)) lanes_ |= 0xFFu << (8 * p);
}

bool Machine::SpeakerOn() const { return (port61_ & 3) == 3; }

unsigned Machine::SpeakerFrequencyHz() const {
  return SpeakerOn() && divisor_ ? kTimerClockHz / divisor_ : 0;
}

void Machine::KeepTones(size_t count) {
  kept_tones_ = count;
  while (tones_.size() > kept_tones_) tones_.pop_front();
}

void Machine::FinishTone() {
  Tone t;
  t.divisor = divisor_;
  t.frequency_hz = divisor_ ? kTimerClockHz / divisor_ : 0;
  t.steps = tone_steps_;
  if (kept_tones_ > 0) {
    if (tones_.size() == kept_tones_) tones_.pop_front();
    tones_.push_back(t);
  }
  tone_steps_ = 0;
  if (host_) host_->OnTone(t);
}

void Machine::DelaySteps(unsigned steps) {
  if (SpeakerOn()) tone_steps_ += steps;
}

void Machine::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case kSeqIndex: seq_index_ = value; break;
    case kSeqData:
      if (seq_index_ == kSeqMapMask) SetMapMask(value);
      break;
    case kGcIndex: gc_index_ = value; break;
    case kGcData:
      if (gc_index_ == kGcReadMap) read_plane_ = value & 3;
      break;
    case kTimerCommand:
      if ((value >> 6) == 2 && ((value >> 4) & 3) != 0) {  // channel 2, not a latch
        timer_command_ = value;
        timer_low_next_ = true;
      }
      break;
    case kTimer2: {
      const unsigned access = (timer_command_ >> 4) & 3;
      unsigned next = divisor_;
      bool complete = true;
      if (access == 1) {
        next = value;
      } else if (access == 2) {
        next = static_cast<unsigned>(value) << 8;
      } else if (timer_low_next_) {
        divisor_latch_ = value;
        timer_low_next_ = false;
        complete = false;
      } else {
        next = divisor_latch_ | (static_cast<unsigned>(value) << 8);
        timer_low_next_ = true;
      }
      if (complete && next != divisor_) {
        // A new pitch while sounding ends one tone and starts the next.
        if (SpeakerOn()) FinishTone();
        divisor_ = next;
      }
      break;
    }
    case kSystemControl: {
      const bool was_on = SpeakerOn();
      port61_ = value;
      if (was_on && !SpeakerOn()) FinishTone();
      if (!was_on && SpeakerOn()) tone_steps_ = 0;
      break;
    }
    default: break;  // nothing else is wired
  }
}

uint8_t Machine::In(uint16_t port) {
  switch (port) {
    case kSeqIndex: return seq_index_;
    case kSeqData: return seq_index_ == kSeqMapMask ? map_mask_ : 0;
    case kGcIndex: return gc_index_;
    case kGcData: return gc_index_ == kGcReadMap ? read_plane_ : 0;
    case kSystemControl: return port61_;
    default: return 0xFF;  // an open bus
  }
}

}  // namespace emu
