/* What the window benchmark asks of the X server: when a program's window
 * first shows something, and how long a key takes to change its pixels.
 * Pixels are watched through the DAMAGE extension (each drawing into the
 * window is reported) and read back with XGetImage; keys are sent with XTEST,
 * as a keyboard would type them.
 *
 *   xprobe launch TIMEOUT_MS SHOT CMD [ARG...]
 *       Starts CMD and prints "pid PID", then "frame WINDOW MS" once a
 *       top-level window of it shows two colours or more (MS counted from just
 *       before the start; that first picture is written to SHOT as a PPM), or
 *       "noframe" after TIMEOUT_MS. Then waits for CMD and ends with its status.
 *   xprobe keys WINDOW COUNT GAP_MS KEY [RESET_KEY...]
 *       COUNT times: waits GAP_MS, sends KEY and prints the milliseconds until
 *       the window's pixels first differ ("miss" when nothing changed within
 *       a second); then sends each RESET_KEY, waiting for its change, untimed.
 *       Keys are X keysym names (a, Right, BackSpace).
 *   xprobe window PID
 *       Prints the largest shown top-level window of PID.
 *   xprobe close WINDOW
 *       Asks the window to close, as a desktop's close button does.
 *   xprobe shot WINDOW FILE
 *       Writes the window's pixels to FILE as a PPM picture. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int damage_event_base;

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* Windows come and go under us (a toolkit's helper windows, a program that
 * ends): a request about a window that is gone is not worth dying for. */
static int ignore_error(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static Display* open_display(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "xprobe: cannot open display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "");
    exit(2);
  }
  int err, major, minor;
  if (!XDamageQueryExtension(d, &damage_event_base, &err) ||
      !XTestQueryExtension(d, &err, &err, &major, &minor)) {
    fprintf(stderr, "xprobe: the X server lacks the DAMAGE or XTEST extension\n");
    exit(2);
  }
  XSetErrorHandler(ignore_error);
  fcntl(ConnectionNumber(d), F_SETFD, FD_CLOEXEC);
  return d;
}

/* Waits up to `ms` for the X connection to have something to read. */
static void wait_readable(Display* d, double ms) {
  if (XPending(d) || ms <= 0) return;
  struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
  poll(&p, 1, (int)(ms + 0.999));
}

static XImage* grab(Display* d, Window w, int x, int y, unsigned width, unsigned height) {
  return XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
}

static unsigned long pixel(XImage* im, int x, int y) {
  if (im->bits_per_pixel == 32)
    return *(uint32_t*)(im->data + y * im->bytes_per_line + x * 4) & 0xFFFFFFu;
  return XGetPixel(im, x, y) & 0xFFFFFFu;
}

static int two_colours(XImage* im) {
  const unsigned long first = pixel(im, 0, 0);
  for (int y = 0; y < im->height; ++y)
    for (int x = 0; x < im->width; ++x)
      if (pixel(im, x, y) != first) return 1;
  return 0;
}

static int window_size(Display* d, Window w, unsigned* width, unsigned* height) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 0;
  *width = (unsigned)a.width;
  *height = (unsigned)a.height;
  return 1;
}

static long window_pid(Display* d, Window w) {
  static Atom net_wm_pid;
  if (!net_wm_pid) net_wm_pid = XInternAtom(d, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = NULL;
  long pid = -1;
  if (XGetWindowProperty(d, w, net_wm_pid, 0, 1, False, AnyPropertyType, &type, &format, &n,
                         &after, &data) == Success &&
      data && n == 1 && format == 32)
    pid = (long)*(unsigned long*)data;
  if (data) XFree(data);
  return pid;
}

/* The largest shown top-level window of `pid` (a window that names no
 * owner counts as its), leaving out those in `skip`; 0 when there is none. */
static Window find_window(Display* d, long pid, const Window* skip, unsigned nskip) {
  Window r, parent, *kids = NULL, best = 0;
  unsigned nkids = 0, best_area = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &r, &parent, &kids, &nkids)) return 0;
  for (unsigned i = 0; i < nkids; ++i) {
    int old = 0;
    for (unsigned j = 0; j < nskip; ++j) old |= skip[j] == kids[i];
    unsigned w, h;
    if (old || !window_size(d, kids[i], &w, &h) || w < 32 || h < 32) continue;
    const long owner = window_pid(d, kids[i]);
    if (owner != -1 && owner != pid) continue;
    if (w * h > best_area) {
      best = kids[i];
      best_area = w * h;
    }
  }
  if (kids) XFree(kids);
  return best;
}

static int write_ppm(XImage* im, const char* path) {
  FILE* f = fopen(path, "wb");
  if (!f) {
    perror(path);
    return 0;
  }
  fprintf(f, "P6\n%d %d\n255\n", im->width, im->height);
  for (int y = 0; y < im->height; ++y)
    for (int x = 0; x < im->width; ++x) {
      const unsigned long p = pixel(im, x, y);
      const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8),
                                    (unsigned char)p};
      fwrite(rgb, 1, 3, f);
    }
  return fclose(f) == 0;
}

/* ------------------------------------------------------------------ launch */

static int launch(char** argv) {
  const double timeout = atof(argv[2]);
  Display* d = open_display();
  const Window root = DefaultRootWindow(d);
  /* Windows there before the start are not the program's. */
  Window r, parent, *kids = NULL;
  unsigned nkids = 0;
  XQueryTree(d, root, &r, &parent, &kids, &nkids);
  Window* before = calloc(nkids + 1, sizeof(Window));
  memcpy(before, kids, nkids * sizeof(Window));
  const unsigned nbefore = nkids;
  if (kids) XFree(kids);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  const double t0 = now_ms();
  const pid_t pid = fork();
  if (pid < 0) {
    perror("xprobe: fork");
    return 2;
  }
  if (pid == 0) {
    execvp(argv[4], argv + 4);
    fprintf(stderr, "xprobe: cannot start %s: %s\n", argv[4], strerror(errno));
    _exit(127);
  }
  printf("pid %d\n", (int)pid);
  fflush(stdout);

  Window watched[64];
  int nwatched = 0;
  int found = 0;
  double next_scan = 0;
  while (!found) {
    const double t = now_ms();
    if (t - t0 > timeout) break;
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      printf("noframe\n");
      fflush(stdout);
      XCloseDisplay(d);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int look = 0;
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == damage_event_base + XDamageNotify)
        XDamageSubtract(d, ((XDamageNotifyEvent*)&e)->damage, None, None);
      if (e.type == MapNotify || e.type == ConfigureNotify || e.type == damage_event_base + XDamageNotify)
        look = 1;
    }
    if (t >= next_scan) {
      look = 1;
      next_scan = t + 20;
    }
    if (look) {
      const Window w = find_window(d, pid, before, nbefore);
      unsigned width, height;
      if (w && window_size(d, w, &width, &height)) {
        int known = 0;
        for (int j = 0; j < nwatched; ++j) known |= watched[j] == w;
        if (!known && nwatched < 64) {
          /* Told of every drawing from now on, so the check runs when it matters. */
          XDamageCreate(d, w, XDamageReportNonEmpty);
          watched[nwatched++] = w;
        }
        const double seen = now_ms();
        XImage* im = grab(d, w, 0, 0, width, height);
        if (im && two_colours(im)) {
          printf("frame %lu %.1f\n", (unsigned long)w, seen - t0);
          fflush(stdout);
          write_ppm(im, argv[3]);
          found = 1;
        }
        if (im) XDestroyImage(im);
      }
    }
    if (!found) wait_readable(d, 5);
  }
  if (!found) printf("noframe\n");
  fflush(stdout);
  XCloseDisplay(d);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/* -------------------------------------------------------------------- keys */

typedef struct {
  Display* d;
  Window w;
  unsigned width, height;
  XImage* before;
} Watch;

static void send_key(Display* d, const char* name) {
  const KeySym sym = XStringToKeysym(name);
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
  if (!code) {
    fprintf(stderr, "xprobe: no key for %s\n", name);
    exit(2);
  }
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

/* Whether the area a damage event names now differs from `before`. */
static int area_changed(Watch* s, const XDamageNotifyEvent* e) {
  int x0 = e->area.x, y0 = e->area.y;
  int x1 = x0 + e->area.width, y1 = y0 + e->area.height;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > (int)s->width) x1 = (int)s->width;
  if (y1 > (int)s->height) y1 = (int)s->height;
  if (x1 <= x0 || y1 <= y0) return 0;
  XImage* im = grab(s->d, s->w, x0, y0, (unsigned)(x1 - x0), (unsigned)(y1 - y0));
  if (!im) return 0;
  int changed = 0;
  for (int y = y0; y < y1 && !changed; ++y)
    for (int x = x0; x < x1 && !changed; ++x)
      changed = pixel(im, x - x0, y - y0) != pixel(s->before, x, y);
  XDestroyImage(im);
  return changed;
}

static void take_before(Watch* s) {
  if (s->before) XDestroyImage(s->before);
  s->before = grab(s->d, s->w, 0, 0, s->width, s->height);
  if (!s->before) {
    fprintf(stderr, "xprobe: cannot read window 0x%lx\n", (unsigned long)s->w);
    exit(2);
  }
  /* What was drawn before the picture was taken is in it. */
  while (XPending(s->d)) {
    XEvent e;
    XNextEvent(s->d, &e);
  }
}

/* Milliseconds from `t0` to the first change of the window, or -1. */
static double wait_change(Watch* s, double t0, double timeout) {
  for (;;) {
    const double left = t0 + timeout - now_ms();
    if (left <= 0) return -1;
    wait_readable(s->d, left);
    while (XPending(s->d)) {
      XEvent e;
      XNextEvent(s->d, &e);
      const double t = now_ms();
      if (e.type == damage_event_base + XDamageNotify &&
          area_changed(s, (XDamageNotifyEvent*)&e))
        return t - t0;
    }
  }
}

static void drain_for(Watch* s, double ms) {
  const double end = now_ms() + ms;
  for (double left; (left = end - now_ms()) > 0;) {
    wait_readable(s->d, left);
    while (XPending(s->d)) {
      XEvent e;
      XNextEvent(s->d, &e);
    }
  }
}

static int keys(int argc, char** argv) {
  Watch s = {0};
  s.d = open_display();
  s.w = (Window)strtoul(argv[2], NULL, 0);
  const int count = atoi(argv[3]);
  const double gap = atof(argv[4]);
  if (!window_size(s.d, s.w, &s.width, &s.height)) {
    fprintf(stderr, "xprobe: window %s is not shown\n", argv[2]);
    return 2;
  }
  /* Keys go where the focus is: put it, and the pointer, on the window. */
  XWarpPointer(s.d, None, s.w, 0, 0, 0, 0, (int)s.width / 2, (int)s.height / 2);
  XSetInputFocus(s.d, s.w, RevertToPointerRoot, CurrentTime);
  XDamageCreate(s.d, s.w, XDamageReportRawRectangles);
  XSync(s.d, False);
  for (int i = 0; i < count; ++i) {
    drain_for(&s, gap);
    take_before(&s);
    const double t0 = now_ms();
    send_key(s.d, argv[5]);
    const double ms = wait_change(&s, t0, 1000);
    if (ms < 0)
      printf("miss\n");
    else
      printf("%.3f\n", ms);
    fflush(stdout);
    for (int k = 6; k < argc; ++k) {
      drain_for(&s, gap / 2);
      take_before(&s);
      const double t1 = now_ms();
      send_key(s.d, argv[k]);
      wait_change(&s, t1, 1000);
    }
  }
  XCloseDisplay(s.d);
  return 0;
}

/* ------------------------------------------------------------ window, close */

static int window(char** argv) {
  Display* d = open_display();
  const Window w = find_window(d, atol(argv[2]), NULL, 0);
  XCloseDisplay(d);
  if (!w) return 1;
  printf("%lu\n", (unsigned long)w);
  return 0;
}

static int close_window(char** argv) {
  Display* d = open_display();
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = (Window)strtoul(argv[2], NULL, 0);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

/* -------------------------------------------------------------------- shot */

static int shot(char** argv) {
  Display* d = open_display();
  const Window w = (Window)strtoul(argv[2], NULL, 0);
  unsigned width, height;
  XImage* im = window_size(d, w, &width, &height) ? grab(d, w, 0, 0, width, height) : NULL;
  if (!im) {
    fprintf(stderr, "xprobe: cannot read window %s\n", argv[2]);
    return 1;
  }
  const int ok = write_ppm(im, argv[3]);
  XDestroyImage(im);
  XCloseDisplay(d);
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  const char* what = argc >= 2 ? argv[1] : "";
  if (strcmp(what, "launch") == 0 && argc >= 5) return launch(argv);
  if (strcmp(what, "keys") == 0 && argc >= 6) return keys(argc, argv);
  if (strcmp(what, "window") == 0 && argc == 3) return window(argv);
  if (strcmp(what, "close") == 0 && argc == 3) return close_window(argv);
  if (strcmp(what, "shot") == 0 && argc == 4) return shot(argv);
  fprintf(stderr, "usage: xprobe launch TIMEOUT_MS SHOT CMD [ARG...]\n"
                    "       xprobe keys WINDOW COUNT GAP_MS KEY [RESET_KEY...]\n"
                    "       xprobe window PID\n"
                    "       xprobe close WINDOW\n"
                    "       xprobe shot WINDOW FILE\n");
  return 2;
}
