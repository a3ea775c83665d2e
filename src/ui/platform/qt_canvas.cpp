/*
 * Turns the canvas calls of a table window into QPainter calls: rectangles without their right and
 * bottom edges, lines without their end point, and text placed by its top edge. Horizontal and
 * vertical lines are filled as rectangles; only slanting ones are left to the pen.
 */
#include "ui/platform/qt_canvas.h"

#include <algorithm>

namespace velk::platform {

QColor ToQColor(Colour c) { return QColor(c.R, c.G, c.B); }

void QtCanvas::FillRect(int left, int top, int right, int bottom, Colour c) {
  if (right <= left || bottom <= top) return;
  painter_.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(c));
}

void QtCanvas::Line(int x1, int y1, int x2, int y2, Colour c, int width) {
  if (width < 1) width = 1;
  // The pixels from the start point towards the end point, the end excluded.
  auto span = [](int a, int b, int& lo, int& hi) {
    // From 5 to 9 this covers 5..8, from 9 to 5 it covers 6..9; equal ends put hi below lo, and
    // nothing is drawn.
    if (b >= a) {
      lo = a;
      hi = b - 1;
    } else {
      lo = b + 1;
      hi = a;
    }
  };
  int lo = 0, hi = 0;
  if (y1 == y2) {
    span(x1, x2, lo, hi);
    if (hi < lo) return;
    painter_.fillRect(QRect(lo, y1 - width / 2, hi - lo + 1, width), ToQColor(c));
  } else if (x1 == x2) {
    span(y1, y2, lo, hi);
    if (hi < lo) return;
    painter_.fillRect(QRect(x1 - width / 2, lo, width, hi - lo + 1), ToQColor(c));
  } else {
    QPen pen(ToQColor(c));
    pen.setWidth(width);
    painter_.setPen(pen);
    painter_.drawLine(x1, y1, x2, y2);
  }
}

void QtCanvas::Text(int x, int y, const std::string& utf8, Colour c) {
  painter_.setFont(font_);
  painter_.setPen(ToQColor(c));
  // drawText expects the baseline, hence the ascent.
  painter_.drawText(x, y + metrics_.ascent(), QString::fromStdString(utf8));
}

}  // namespace velk::platform
