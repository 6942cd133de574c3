// The services the system calls on its PC: BGI-style graphics, console keys,
// clock and random numbers, files, heap, standard output, ports and video
// memory. They all act on the current emulated machine (machine/).
//
// All of the system's own code lives in namespace sv, so an unqualified call
// such as rand(), printf() or exit() inside it reaches these services and not
// the host's C library.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/key_wait.h"
#include "machine/machine.h"

namespace sv {

// ---------------------------------------------------------------- the run
// The machine the services act on. Set by the host (front end or test) before
// any system code runs; choosing it changes nothing else.
void SetMachine(emu::Machine* m);
namespace detail {
extern emu::Machine* current_machine;
[[noreturn]] void NoMachine();
}  // namespace detail
// Inline: every byte the text writers store comes through here.
inline emu::Machine& machine() {
  if (detail::current_machine == nullptr) detail::NoMachine();
  return *detail::current_machine;
}
bool HaveMachine();

// What coreleft reports at the start of a run unless the host says otherwise:
// 8 MiB, the PC with extended memory a school would have, not 640 KB. The
// log-in list and the ranking hold the whole registry, about 48 bytes a
// learner at the most, so a folder of 100 000 learners fits beside the font
// with room to grow.
constexpr unsigned long kDefaultFreeMemory = 8ul << 20;
// The services as a fresh run finds them: the default colour and fill, no
// half-delivered extended key, the generator seeded with 1, `free_memory`
// bytes of heap free, the installed file system as a fresh run finds it
// (FileSystem::ResetForRun) and no observer of the key waits.
// The machine and the data directory are the host's and stay as they are.
// Part of the run-wide reset (shell/run_state.h).
void ResetServices(unsigned long free_memory);

// The system ended through exit(status): thrown by exit() and caught by the
// start-up sequence (shell/startup.h), never by system code.
struct ProgramExit {
  int status;
};
// KeysExhausted and WindowClosed end a key wait (base/key_wait.h).

[[noreturn]] void exit(int status);
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------- graphics
// The fill patterns setfillstyle knows (any other leaves the style as it
// is), and the one way putimage puts an image back.
enum { SOLID_FILL = 1, CLOSE_DOT_FILL = 11 };
enum { COPY_PUT = 0 };

// detectgraph: the adapter codes 1, 3, 7, 9 and each one's highest mode.
void detectgraph(int* driver, int* mode);
void initgraph(int* driver, int* mode, const char* path);
void closegraph();
void cleardevice();
void setcolor(int color);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void setfillstyle(int pattern, int color);
void bar(int left, int top, int right, int bottom);
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

// ---------------------------------------------------------------- hardware
void outportb(unsigned port, unsigned char value);
unsigned char inportb(unsigned port);
inline void pokeb(unsigned segment, unsigned offset, unsigned char value) {
  machine().PokeB(static_cast<uint16_t>(segment), static_cast<uint16_t>(offset), value);
}
// EGA/VGA: all four planes of an address in one store (plane p in bits
// 8p..8p+7), as four pokeb with the Map Mask on each plane in turn would
// leave them; the Map Mask is left as it is.
inline void poke_planes(unsigned segment, unsigned offset, uint32_t planes) {
  machine().PokePlanes(static_cast<uint16_t>(segment), static_cast<uint16_t>(offset), planes);
}
// What video memory holds in pixel rows [top, top + n), every plane, row
// after row (rows off the screen hold nothing): a picture of them, so that a
// writer can tell later whether anything drew there since.
void copy_video_rows(int top, int n, std::string* picture);
bool same_video_rows(int top, int n, const std::string& picture);
// Equal marks taken at two times mean that nothing on the screen changed in
// between: the cheap test before same_video_rows.
struct VideoMark {
  uint64_t machine = 0;  // counts the machines set, so a new one never matches
  uint64_t generation = 0;
  bool operator==(const VideoMark& o) const { return machine == o.machine && generation == o.generation; }
};
VideoMark video_mark();
// One delay step of the speaker's counted loop (a short timed wait).
void delay_steps(unsigned steps);

// ---------------------------------------------------------------- keyboard
int getch();            // waits; 0 then the scan code for an extended key
int bioskey(int cmd);   // cmd 1: non-zero when a key waits (the key stays)

// Told each time the system is about to ask the host for keys: before every
// wait for a key, and before a poll that finds none waiting. One at a time;
// nullptr removes it, and so does ResetServices.
class KeyWaitObserver {
 public:
  virtual ~KeyWaitObserver() = default;
  virtual void BeforeKeyWait() = 0;
};
void SetKeyWaitObserver(KeyWaitObserver* observer);

// ---------------------------------------------------------------- clock
struct time {
  unsigned char ti_min;
  unsigned char ti_hour;
  unsigned char ti_hund;
  unsigned char ti_sec;
};
void gettime(struct time* t);
// The clock's two names of the DOS C library: time() hides the constructor of
// struct time, which is only ever written `struct time`.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
long time(long* t);  // calendar seconds
#pragma GCC diagnostic pop
// The PC's date: the day whose time of day gettime reads, however the clock
// keeps its calendar seconds.
struct date {
  int da_year;
  unsigned char da_day;
  unsigned char da_mon;
};
void getdate(struct date* d);
// The generator: seed = seed * 22695477 + 1; rand = (seed >> 16) & 0x7FFF.
void srand(unsigned seed);
int rand();  // 0..32767

// ---------------------------------------------------------------- files
// searchpath: the working directory, then each directory of PATH, then the
// installed data directory (SetDataDirectory). Returns a static buffer holding
// the full name, or nullptr when the file is found nowhere.
const char* searchpath(const char* filename);
void SetDataDirectory(const std::string& dir);

// Streams in untranslated byte mode (the "b" of a mode changes nothing on this
// host). Thin wrappers over the C library; what opens a file for writing,
// writes or seeks goes through the installed file system
// (platform/file_system.h). Every stream and handle is a file on the disk: a
// FIFO, a device or a directory is refused as a missing file is (errno
// EINVAL), so no open, read or write can hang or run on for ever; what is
// opened for writing is never reached through a symbolic link (errno ELOOP),
// and a file made gets 0666 less the umask.
// sv::FILE is a type of its own, not the C library's FILE: with the host's
// FILE, argument-dependent lookup would also find ::fgetc and friends and
// every call from system code would be ambiguous. Defined in files.cpp (it
// wraps a std::FILE*).
struct FILE;
FILE* fopen(const char* name, const char* mode);
int fclose(FILE* f);
size_t fread(void* buf, size_t size, size_t n, FILE* f);
size_t fwrite(const void* buf, size_t size, size_t n, FILE* f);
int fseek(FILE* f, long offset, int whence);
void rewind(FILE* f);
int fgetc(FILE* f);
int fflush(FILE* f);
int fprintf(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
int fscanf(FILE* f, const char* format, ...) __attribute__((format(scanf, 2, 3)));
long filelength(FILE* f);
// Waits for an advisory lock on the whole of the stream's file, exclusive for
// a change (a stream open for writing), shared for a reading; it is held until
// the stream is closed. fcntl record locks, which network file systems honour
// too. 0 once locked; else -1 with errno ENOLCK when the file system keeps
// no locks, EAGAIN when another program still held it after a few seconds
// (kLockWaitMs, platform/file_system.h).
int lockfile(FILE* f, bool exclusive);
// Flushes the stream and waits until the disk holds what was written; 0 on
// success.
int fcommit(FILE* f);
// A new file beside `beside` under a name no other program has (made with
// O_EXCL), open for writing: what is to replace `beside` whole is written
// there, then renamed over it. Its name in *temp_name; nullptr on failure.
FILE* fopen_temp(const char* beside, std::string* temp_name);
// Renames a file over another, on the disk once it returns 0; -1 on failure.
int rename(const char* from, const char* to);
// Removes a file; 0, else -1.
int unlink(const char* name);
// Cuts the stream's file to `length` bytes; 0 on success.
int chsize(FILE* f, long length);

// Low-level handles: read only (the font file), or for appending whole
// lines that must reach the disk as they are (the history): every write goes
// to the end of the file, in one piece, and fsync waits until it is on disk.
// open_append and write go through the installed file system.
int open_readonly(const char* name);  // -1 on failure
int open_append(const char* name);    // made if missing; also readable; -1 on failure
long lseek(int handle, long offset, int whence);
int read(int handle, void* buf, unsigned len);         // bytes read, -1 on failure
int write(int handle, const void* buf, unsigned len);  // bytes written, -1 on failure
int fsync(int handle);                                 // 0 once on disk, -1 on failure
int close(int handle);
long filelength(int handle);

// ---------------------------------------------------------------- heap
// The heap has a budget (SetFreeMemory); malloc fails when it is exceeded.
void* malloc(size_t size);
void free(void* p);
unsigned long coreleft();
void SetFreeMemory(unsigned long bytes);

// ---------------------------------------------------------------- random
// random(n) = rand() * n / 32768 in 32 bits; 0 when n is 0.
int random(int n);
// Seeds the generator from the calendar time in seconds, cut to 16 bits.
void randomize();

}  // namespace sv
