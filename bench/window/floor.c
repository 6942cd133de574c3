/* The floor: the least an SDL2 program can do to show our window. It opens a
 * window of the size ours opens for a VGA screen (640x480 at the largest whole
 * scale within nine tenths of the desktop), presents one frame, then sleeps in
 * SDL_WaitEvent; each key press changes one text cell and presents at once
 * the rows it changed, as ours does (the whole frame only at the start and
 * after a window event). What it costs is what any SDL2 window costs: the bar
 * for ours.
 *
 * usage: sorvan_floor [--surface] [--size=WxH]
 *   default      presents through an accelerated renderer and a streaming
 *                texture, as our --renderer=accelerated does: only the
 *                changed rows go into the texture, the renderer presents all
 *   --surface    presents through the window surface, as our default does:
 *                software blits into shared memory of the changed rows, and
 *                only those rows sent to the desktop (SDL would back the
 *                surface with a GL texture unless told not to)
 *   --size=WxH   opens the window at that size instead, so a benchmark can
 *                match whatever size ours opens at */
#include <SDL.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { kW = 640, kH = 480, kCellW = 8, kCellH = 16 };

static uint32_t frame[kW * kH];

static void fill_cell(int cx, int cy, uint32_t colour) {
  for (int y = 0; y < kCellH; ++y)
    for (int x = 0; x < kCellW; ++x) frame[(cy * kCellH + y) * kW + cx * kCellW + x] = colour;
}

/* A first frame with something on it: a line of grey cells on black. */
static void first_frame(void) {
  for (int i = 0; i < kW * kH; ++i) frame[i] = 0xFF000000u;
  for (int cx = 2; cx < 40; cx += 2) fill_cell(cx, 11, 0xFFAAAAAAu);
}

typedef struct {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
} Screen;

/* Presents frame rows first .. last (0 .. kH - 1 for the whole frame). */
static int present_rows(Screen* s, int first, int last) {
  const int whole = first == 0 && last == kH - 1;
  if (s->renderer) {
    const SDL_Rect rows = {0, first, kW, last - first + 1};
    if (SDL_UpdateTexture(s->texture, &rows, frame + first * kW, kW * 4) != 0) return -1;
    SDL_SetRenderDrawColor(s->renderer, 0, 0, 0, 255);
    SDL_RenderClear(s->renderer);
    SDL_RenderCopy(s->renderer, s->texture, NULL, NULL);
    SDL_RenderPresent(s->renderer);
    return 0;
  }
  /* The surface may be new after a resize: ask for it each time. */
  SDL_Surface* dst = SDL_GetWindowSurface(s->window);
  if (!dst) return -1;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(frame + first * kW, kW, last - first + 1,
                                                        32, kW * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!src) return -1;
  if (whole) SDL_FillRect(dst, NULL, SDL_MapRGB(dst->format, 0, 0, 0));
  const int scale = dst->w / kW < dst->h / kH ? dst->w / kW : dst->h / kH;
  SDL_Rect to = {0, 0, 0, 0};
  if (scale >= 1) {
    to.x = (dst->w - kW * scale) / 2;
    to.y = (dst->h - kH * scale) / 2 + first * scale;
    to.w = kW * scale;
    to.h = (last - first + 1) * scale;
    if (scale == 1)
      SDL_BlitSurface(src, NULL, dst, &to);
    else
      SDL_BlitScaled(src, NULL, dst, &to);
  }
  SDL_FreeSurface(src);
  if (whole || scale < 1) return SDL_UpdateWindowSurface(s->window);
  return SDL_UpdateWindowSurfaceRects(s->window, &to, 1);
}

static int present(Screen* s) { return present_rows(s, 0, kH - 1); }

int main(int argc, char** argv) {
  int surface = 0, width = 0, height = 0;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--surface") == 0) {
      surface = 1;
    } else if (sscanf(argv[i], "--size=%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
      fprintf(stderr, "usage: sorvan_floor [--surface] [--size=WxH]\n");
      return 2;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    fprintf(stderr, "sorvan_floor: %s\n", SDL_GetError());
    return 1;
  }
  if (surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Screen s = {0};
  SDL_Rect usable;
  if (!width) {
    int scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      const int sx = usable.w * 9 / 10 / kW, sy = usable.h * 9 / 10 / kH;
      scale = sx < sy ? sx : sy;
      if (scale < 1) scale = 1;
    }
    width = kW * scale;
    height = kH * scale;
  }
  s.window = SDL_CreateWindow("Sorvan floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              width, height, SDL_WINDOW_RESIZABLE);
  if (!s.window) {
    fprintf(stderr, "sorvan_floor: %s\n", SDL_GetError());
    return 1;
  }
  if (!surface) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
    if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (s.renderer)
      s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kW, kH);
    if (!s.renderer || !s.texture) {
      fprintf(stderr, "sorvan_floor: %s\n", SDL_GetError());
      return 1;
    }
    SDL_RenderSetLogicalSize(s.renderer, kW, kH);
    SDL_RenderSetIntegerScale(s.renderer, SDL_TRUE);
  }
  SDL_StopTextInput();
  first_frame();
  present(&s);

  int cursor = 0;
  SDL_Event e;
  while (SDL_WaitEvent(&e)) {
    if (e.type == SDL_QUIT) break;
    if (e.type == SDL_KEYDOWN) {
      /* Each key lights the next cell of a row and darkens the one before. */
      const int cells = kW / kCellW;
      fill_cell((cursor + cells - 1) % cells, 13, 0xFF000000u);
      fill_cell(cursor, 13, 0xFFFFFFFFu);
      cursor = (cursor + 1) % cells;
      present_rows(&s, 13 * kCellH, 14 * kCellH - 1);
    } else if (e.type == SDL_WINDOWEVENT) {
      present(&s);
    }
  }
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  SDL_DestroyWindow(s.window);
  SDL_Quit();
  return 0;
}
