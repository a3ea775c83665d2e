/*
 * Paints the icons in code on a logical square of 16 by 16 units that Draw scales to the wanted
 * pixel size. Draw composes a picture from the small shape helpers, where later shapes cover
 * earlier ones and each helper sets the pen it draws with. MakeIcon collects four sizes into one
 * icon and, for the kinds ThemeName knows, offers that icon only as the fallback to the desktop
 * theme.
 */
#include "ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velk::ui {

namespace {

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kGreen(30, 150, 50);
const QColor kRed(200, 40, 40);
const QColor kBlue(40, 90, 180);
const QColor kGold(220, 170, 60);

// A small table: a header band and a grid of cells.
void Grid(QPainter& p, QRectF r) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawRect(r);
  // The band ends at top + 3.5, just short of the first row line at top + 4.
  p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 0.5, 3), QColor(200, 210, 230));
  // The strict comparison keeps a row line off the bottom border: a grid from 7.5 to 15.5 gets one
  // line at 11.5, and 15.5 is left to the outline.
  for (double y = r.top() + 4; y < r.bottom(); y += 4) p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  p.drawLine(QPointF(r.left() + r.width() / 2, r.top()), QPointF(r.left() + r.width() / 2, r.bottom()));
}

// A base: a cylinder.
void Cylinder(QPainter& p, QRectF r) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(210, 220, 240));
  // The full height of the ellipses; the straight sides start and end half of it inside the
  // rectangle, where the ellipses are widest.
  const double e = 3;
  QPainterPath body;
  body.moveTo(r.left(), r.top() + e / 2);
  body.lineTo(r.left(), r.bottom() - e / 2);
  // Angles are in degrees, counterclockwise from the right: from 180 the arc runs through the
  // bottom to the right side. It starts where the left side ended, so no joining line appears.
  body.arcTo(QRectF(r.left(), r.bottom() - e, r.width(), e), 180, 180);
  body.lineTo(r.right(), r.top() + e / 2);
  p.drawPath(body);
  // Drawn after the body, so that the lid covers the body's open upper edge.
  p.drawEllipse(QRectF(r.left(), r.top(), r.width(), e));
  p.setBrush(Qt::NoBrush);
  // drawArc counts in sixteenths of a degree, unlike arcTo above, hence the factor 16.
  p.drawArc(QRectF(r.left(), r.top() + r.height() / 2 - e / 2, r.width(), e), 180 * 16, 180 * 16);
}

void Page(QPainter& p) {
  QPainterPath page;
  page.moveTo(3.5, 1.5);
  page.lineTo(9.5, 1.5);
  page.lineTo(12.5, 4.5);
  page.lineTo(12.5, 14.5);
  page.lineTo(3.5, 14.5);
  page.closeSubpath();
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawPath(page);
  p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
  p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
}

void Folder(QPainter& p) {
  p.setPen(QPen(QColor(120, 90, 20), 1));
  p.setBrush(kGold);
  QPainterPath f;
  f.moveTo(1.5, 4.5);
  f.lineTo(5.5, 4.5);
  f.lineTo(6.5, 5.5);
  f.lineTo(12.5, 5.5);
  f.lineTo(12.5, 13.5);
  f.lineTo(1.5, 13.5);
  f.closeSubpath();
  p.drawPath(f);
}

// QPen's default square caps add half the pen width at each end, so the sign is 8 units across:
// centred on 12 it runs from 8 to 16, the very edge of the picture.
void Plus(QPainter& p, QPointF c, const QColor& colour) {
  p.setPen(QPen(colour, 2));
  p.drawLine(QPointF(c.x() - 3, c.y()), QPointF(c.x() + 3, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - 3), QPointF(c.x(), c.y() + 3));
}

void Minus(QPainter& p, QPointF c) {
  p.setPen(QPen(kRed, 2));
  p.drawLine(QPointF(c.x() - 3, c.y()), QPointF(c.x() + 3, c.y()));
}

void Letters(QPainter& p, const QString& text, const QColor& colour, int px) {
  QFont f("DejaVu Sans");
  // The size is in logical units and grows with the painter's scale: 11 becomes 33 pixels in the
  // 48 pixel picture.
  f.setPixelSize(px);
  f.setBold(true);
  p.setFont(f);
  p.setPen(colour);
  p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

QPixmap Draw(IconKind kind, int size) {
  QPixmap pm(size, size);
  // A new pixmap has undefined contents, so it must be cleared before anything is painted.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 16.0, size / 16.0);
  // There is no default case: a kind added to the enum without a case here would give an empty,
  // transparent picture.
  switch (kind) {
    case IconKind::NewTable:
      Page(p);
      Plus(p, QPointF(11, 11), kGreen);
      break;
    case IconKind::NewBase:
      Cylinder(p, QRectF(1.5, 1.5, 10, 12));
      Plus(p, QPointF(12, 12), kGreen);
      break;
    case IconKind::OpenTable:
      Folder(p);
      Grid(p, QRectF(7.5, 7.5, 8, 8));
      break;
    case IconKind::OpenBase:
      Folder(p);
      Cylinder(p, QRectF(8.5, 7.5, 7, 8));
      break;
    case IconKind::Save:
      p.setPen(QPen(kInk, 1));
      p.setBrush(kBlue);
      p.drawRect(QRectF(1.5, 1.5, 13, 13));
      p.fillRect(QRectF(4, 2, 8, 5), kPaper);
      p.fillRect(QRectF(4, 9, 8, 5), QColor(220, 220, 220));
      break;
    case IconKind::InsertRow:
      Grid(p, QRectF(0.5, 0.5, 11, 11));
      Plus(p, QPointF(12, 12), kGreen);
      break;
    case IconKind::DeleteRow:
      Grid(p, QRectF(0.5, 0.5, 11, 11));
      Minus(p, QPointF(12, 12));
      break;
    case IconKind::InsertColumn:
      Grid(p, QRectF(0.5, 0.5, 11, 11));
      // The strip goes over the grid's right edge but before the sign, which must stay on top.
      p.fillRect(QRectF(9, 1, 2.5, 10.5), QColor(150, 220, 160));
      Plus(p, QPointF(12, 12), kGreen);
      break;
    case IconKind::DeleteColumn:
      Grid(p, QRectF(0.5, 0.5, 11, 11));
      p.fillRect(QRectF(9, 1, 2.5, 10.5), QColor(240, 170, 170));
      Minus(p, QPointF(12, 12));
      break;
    case IconKind::GeneralInput:
      Cylinder(p, QRectF(6.5, 4.5, 9, 11));
      p.setPen(QPen(kGreen, 2));
      p.drawLine(QPointF(1, 6), QPointF(6, 6));
      p.drawLine(QPointF(4, 3.5), QPointF(6.5, 6));
      p.drawLine(QPointF(4, 8.5), QPointF(6.5, 6));
      break;
    case IconKind::Formulas:
      Letters(p, "fx", kBlue, 11);
      break;
    case IconKind::TableCopy:
      Cylinder(p, QRectF(0.5, 0.5, 8, 10));
      Grid(p, QRectF(6.5, 6.5, 9, 9));
      break;
    case IconKind::Calculate:
      Letters(p, QString(QChar(0x03A3)), kInk, 14);
      break;
    case IconKind::Print:
      p.setPen(QPen(kInk, 1));
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(QRectF(1.5, 6.5, 13, 6));
      p.setBrush(kPaper);
      p.drawRect(QRectF(4.5, 1.5, 7, 5));
      break;
    case IconKind::Close:
      p.setPen(QPen(kInk, 1.6));
      p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
      p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
      break;
    case IconKind::TableTab:
      Grid(p, QRectF(1.5, 2.5, 13, 11));
      break;
    case IconKind::BaseTab:
      Cylinder(p, QRectF(2.5, 1.5, 11, 13));
      break;
    case IconKind::Program:
      Grid(p, QRectF(0.5, 0.5, 15, 15));
      // Painted over the finished grid, so the row lines at 8.5 and 12.5 vanish inside this strip.
      p.fillRect(QRectF(1, 4.5, 3.5, 11), QColor(200, 210, 230));
      break;
  }
  return pm;
}

// The theme's name for an icon that the desktop may have.
const char* ThemeName(IconKind kind) {
  switch (kind) {
    case IconKind::NewTable: return "document-new";
    case IconKind::OpenTable: return "document-open";
    case IconKind::Save: return "document-save";
    case IconKind::Print: return "document-print";
    case IconKind::Close: return "window-close";
    // A null name makes MakeIcon use the drawn picture; the base, row and column kinds are among
    // these.
    default: return nullptr;
  }
}

}  // namespace

QIcon MakeIcon(IconKind kind) {
  QIcon drawn;
  for (int size : {16, 24, 32, 48}) drawn.addPixmap(Draw(kind, size));
  if (const char* name = ThemeName(kind)) return QIcon::fromTheme(name, drawn);
  return drawn;
}

}  // namespace velk::ui
