#if SORVAN_WITH_SDL
#include "frontend/layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using frontend::LayOutPicture;
using frontend::PictureLayout;
using frontend::Size;

constexpr Size kCga{640, 200}, kEga{640, 350}, kHercules{720, 348}, kVga{640, 480};

struct Case {
  const char* adapter;
  Size frame, room;
  int scale_x, scale_y;  // the picture is the frame times these
};

TEST(Layout, GivenAnAdapterAndTheRoomThenThePictureIsTheLargestNearFourToThreeThatFits) {
  const Case cases[] = {
      // VGA is 4:3 itself: the same whole number on both axes.
      {"vga", kVga, {640, 480}, 1, 1},
      {"vga", kVga, {1024, 768}, 1, 1},
      {"vga", kVga, {1280, 1024}, 2, 2},
      {"vga", kVga, {1280, 990}, 2, 2},
      {"vga", kVga, {1920, 1080}, 2, 2},
      {"vga", kVga, {2000, 1100}, 2, 2},  // never 3 across and 2 down
      {"vga", kVga, {2560, 1440}, 3, 3},
      // CGA pixels are 2.4 times as tall as wide on its monitor.
      {"cga", kCga, {640, 400}, 1, 2},
      {"cga", kCga, {1024, 768}, 1, 3},
      {"cga", kCga, {1280, 990}, 2, 4},
      {"cga", kCga, {1280, 1024}, 2, 5},
      {"cga", kCga, {1920, 1080}, 2, 5},
      {"cga", kCga, {2560, 1440}, 3, 7},
      // EGA: 1 x 1 is 1.83 wide for 1, 1 x 2 only 0.91, so a room for one
      // screen across takes twice as many rows only when they fit; 2 x 3 is
      // 1.22 and as near as whole numbers come.
      {"ega", kEga, {800, 600}, 1, 1},
      {"ega", kEga, {1024, 768}, 1, 2},
      {"ega", kEga, {1280, 1024}, 2, 2},
      {"ega", kEga, {1920, 1080}, 2, 3},
      {"ega", kEga, {2560, 1440}, 3, 4},
      // Hercules: 720 x 348 is 2.07 wide for 1; 2 x 3 makes it 1.38.
      {"hercules", kHercules, {800, 600}, 1, 1},
      {"hercules", kHercules, {1280, 1024}, 1, 2},
      {"hercules", kHercules, {1440, 900}, 1, 2},  // not 1440 x 696, twice as wide as tall
      {"hercules", kHercules, {1600, 1200}, 2, 3},
      {"hercules", kHercules, {1920, 1080}, 2, 3},
      {"hercules", kHercules, {2560, 1440}, 3, 4},
      // Text mode, before the system sets its graphics mode.
      {"text", {640, 400}, {1280, 960}, 2, 2},
  };
  for (const Case& c : cases) {
    const PictureLayout got = LayOutPicture(c.frame, c.room);
    const PictureLayout want{c.scale_x,
                             c.scale_y,
                             (c.room.w - c.frame.w * c.scale_x) / 2,
                             (c.room.h - c.frame.h * c.scale_y) / 2,
                             c.frame.w * c.scale_x,
                             c.frame.h * c.scale_y};
    EXPECT_EQ(got, want) << c.adapter << " in " << c.room.w << "x" << c.room.h << ": got "
                         << got.scale_x << "x" << got.scale_y << " at (" << got.x << ","
                         << got.y << ")";
  }
}

TEST(Layout, GivenAWindowOpenedAtItsPictureThenItKeepsThatScaleAndNeverCrops) {
  // The window opens at the picture's size; laid out again in it, the
  // picture must not change scale (it would jump on the first frame).
  for (const Size frame : {kCga, kEga, kHercules, kVga, Size{640, 400}}) {
    for (int w = 600; w <= 2600; w += 37) {
      for (int h = 300; h <= 1500; h += 29) {
        const PictureLayout in_room = LayOutPicture(frame, {w, h});
        const PictureLayout in_window = LayOutPicture(frame, {in_room.w, in_room.h});
        const std::string where = std::to_string(frame.w) + "x" + std::to_string(frame.h) +
                                  " in " + std::to_string(w) + "x" + std::to_string(h);
        ASSERT_EQ(in_window.scale_x, in_room.scale_x) << where;
        ASSERT_EQ(in_window.scale_y, in_room.scale_y) << where;
        if (w >= frame.w && h >= frame.h) {
          ASSERT_LE(in_room.w, w);
          ASSERT_LE(in_room.h, h);
        }
      }
    }
  }
}

TEST(Layout, GivenLessRoomThanTheFrameThenItIsShownUnscaledCentredAndCropped) {
  EXPECT_EQ(LayOutPicture(kVga, {600, 400}), (PictureLayout{1, 1, -20, -40, 640, 480}));
  EXPECT_EQ(LayOutPicture(kVga, {0, 0}), (PictureLayout{1, 1, -320, -240, 640, 480}));
}

TEST(Layout, GivenEachAdapterThenTheSmallestWindowShowsItOnceAcrossInItsShape) {
  EXPECT_EQ(frontend::MinimumPicture(kCga), (Size{640, 400}));
  EXPECT_EQ(frontend::MinimumPicture(kEga), (Size{640, 350}));
  EXPECT_EQ(frontend::MinimumPicture(kHercules), (Size{720, 696}));
  EXPECT_EQ(frontend::MinimumPicture(kVga), (Size{640, 480}));
}

}  // namespace
#endif
