// The drawing surface of a table window: filled rectangles, straight rules
// and text in the table font. The table display paints through it; the
// editor's implementation draws with Qt, a test double records the calls.
#pragma once

#include <cstdint>
#include <string>

namespace velk::platform {

struct Colour {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// The colours of the table display.
inline constexpr Colour kBtnFace{240, 240, 240};  // window background, header and fixed area
inline constexpr Colour kWhite{255, 255, 255};    // body area, the rule at the top of the grid
inline constexpr Colour kBlack{0, 0, 0};          // text, rules, the band left of the body area
inline constexpr Colour kAqua{0, 255, 255};       // the current row
inline constexpr Colour kFuchsia{255, 0, 255};    // the first body row of a base window

class Canvas {
 public:
  virtual ~Canvas() = default;
  // Fills the pixels from (left, top) up to, not including, (right, bottom).
  virtual void FillRect(int left, int top, int right, int bottom, Colour c) = 0;
  // A horizontal or vertical rule from (x1, y1) to (x2, y2); the end point
  // itself is not drawn. A rule `width` pixels wide covers, across its
  // direction, the pixels from y - width / 2 (x - width / 2) on.
  virtual void Line(int x1, int y1, int x2, int y2, Colour c, int width) = 0;
  // UTF-8 text whose character cells start at (x, y), on a transparent
  // background.
  virtual void Text(int x, int y, const std::string& utf8, Colour c) = 0;
};

}  // namespace velk::platform
