#include "frontend/layout.h"

#include <cmath>

namespace frontend {
namespace {

// How far a picture's shape strays from a 4:3 monitor's, as the log of the
// ratio, so a picture twice too wide is as far off as one twice too tall.
double ShapeError(double w, double h) { return std::fabs(std::log(w / h * 3.0 / 4.0)); }

// Lower is better. A bigger picture is easier to read and a truer shape
// looks right: doubling the area is worth a shape 19 % further off
// (ln 2 / 4). At that rate a VGA screen is never stretched on one axis
// only, and a Hercules screen is not widened to twice its height.
double Cost(double w, double h) { return ShapeError(w, h) - std::log(w * h) / 4.0; }

}  // namespace

PictureLayout LayOutPicture(Size frame, Size room) {
  PictureLayout best;
  if (frame.w <= 0 || frame.h <= 0) return best;
  double best_cost = 0;
  bool found = false;
  for (int sx = 1; sx * frame.w <= room.w; ++sx) {
    for (int sy = 1; sy * frame.h <= room.h; ++sy) {
      const double cost = Cost(sx * frame.w, sy * frame.h);
      if (!found || cost < best_cost) {
        best_cost = cost;
        best.scale_x = sx;
        best.scale_y = sy;
        found = true;
      }
    }
  }
  best.w = frame.w * best.scale_x;
  best.h = frame.h * best.scale_y;
  best.x = (room.w - best.w) / 2;
  best.y = (room.h - best.h) / 2;
  return best;
}

Size MinimumPicture(Size frame) {
  if (frame.w <= 0 || frame.h <= 0) return {};
  int best = 1;
  for (int sy = 2; ShapeError(frame.w, sy * frame.h) < ShapeError(frame.w, best * frame.h); ++sy)
    best = sy;
  return {frame.w, frame.h * best};
}

}  // namespace frontend
