// Where the PC's screen sits in the window: whole multiples on each axis, so
// every emulated pixel is a block of the same size and strokes stay even,
// shaped as near as whole numbers allow to the 4:3 monitor the adapter drove.
#pragma once

namespace frontend {

struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

struct PictureLayout {
  int scale_x = 1, scale_y = 1;  // host pixels per emulated pixel, across and down
  int x = 0, y = 0;              // the picture's top left corner in the room
  int w = 0, h = 0;              // the picture's size: frame size times the scales
  bool operator==(const PictureLayout&) const = default;
};

// The picture of a `frame` shown in `room` (the window's inside), centred:
// of the scales that fit, the one whose picture is largest and nearest 4:3.
// A room smaller than the frame shows it unscaled, centred and cropped.
PictureLayout LayOutPicture(Size frame, Size room);

// The smallest window that shows the frame in its shape: one host pixel
// across, and as many down as come nearest 4:3.
Size MinimumPicture(Size frame);

}  // namespace frontend
