// The table window's canvas drawn with a QPainter in the table font.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "platform/canvas.h"

namespace velk::platform {

QColor ToQColor(Colour c);

class QtCanvas final : public Canvas {
 public:
  QtCanvas(QPainter& painter, const QFont& font) : painter_(painter), font_(font), metrics_(font) {}
  void FillRect(int left, int top, int right, int bottom, Colour c) override;
  void Line(int x1, int y1, int x2, int y2, Colour c, int width) override;
  void Text(int x, int y, const std::string& utf8, Colour c) override;

 private:
  QPainter& painter_;
  QFont font_;
  QFontMetrics metrics_;
};

}  // namespace velk::platform
