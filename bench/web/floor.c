// The floor page: a hello-world wasm program that draws one 640 x 480 frame
// on a canvas, as the tutor's page draws its first. Its load-to-frame time is
// what any wasm page on a canvas costs.
#include <emscripten.h>
#include <stdint.h>
#include <stdlib.h>

EM_JS(void, floor_draw, (const uint8_t* rgba, int w, int h), {
  const c = document.getElementById('screen');
  c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h), 0, 0);
  window.floorFrameAt = performance.now();
});

int main(void) {
  enum { kW = 640, kH = 480 };
  uint8_t* rgba = malloc(kW * kH * 4);
  for (int i = 0; i < kW * kH; ++i) {
    rgba[i * 4] = (uint8_t)(i % kW);
    rgba[i * 4 + 1] = (uint8_t)(i / kW);
    rgba[i * 4 + 2] = 0x55;
    rgba[i * 4 + 3] = 255;
  }
  floor_draw(rgba, kW, kH);
  return 0;
}
