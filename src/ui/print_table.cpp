/*
 * Paints the pages of a table onto a paged device, and uses this one routine for both the PDF file
 * and the print preview. The cell size of the table font and the device's size, both in screen
 * pixels, give the page grid; the pages are cut by it and painted through a scaled painter. The
 * PDF is built in memory and goes to the file only after the painting has succeeded.
 */
#include "ui/print_table.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "files/file_io.h"
#include "ui/platform/qt_canvas.h"
#include "shell/data_exchange.h"
#include "shell/print_pages.h"
#include "ui/childwin.h"

namespace velk::ui {

namespace {

// Pages are laid out in the pixels of the screen (96 to the inch), so that a
// printed table looks as the window shows it; the painter scales them to
// the device.
constexpr double kScreenDpi = 96.0;

struct Cells {
  int charWidth, lineHeight;
};

Cells CellsOf(const QFont& font) {
  const QFontMetrics fm(font);
  // At least 1, since GridOf divides by the width.
  return {std::max(1, fm.horizontalAdvance(QLatin1Char('K'))), fm.height() + 3};
}

// One column and two lines of the page are held back, and at least one of each remains. At 300 dpi
// the scale is 3.125, so a device width of 2400 is 768 screen pixels; with characters 8 wide that
// gives 96 - 1 = 95 columns.
shell::PageGrid GridOf(const QPagedPaintDevice& device, Cells c) {
  const double scale = device.logicalDpiX() / kScreenDpi;
  const int w = static_cast<int>(device.width() / scale);
  const int h = static_cast<int>(device.height() / scale);
  return {std::max(1, w / c.charWidth - 1), std::max(1, h / c.lineHeight - 2)};
}

}  // namespace

bool PaintTablePages(Session& s, const okno2& win, QPagedPaintDevice& device) {
  if (!win.FirstRow || !win.FirstCol) return false;
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const QFont font = TableFont();
  const Cells cells = CellsOf(font);
  const shell::TablePrint print(win, GridOf(device, cells));
  const std::string name = shell::PrintName(s, win);
  const std::string date = shell::PrintDate(s);
  const double scale = device.logicalDpiX() / kScreenDpi;
  const int pages = static_cast<int>(print.Pages().size());
  for (int i = 0; i < pages; ++i) {
    // The device begins with its first page open, so a new one is needed only from the second on.
    if (i > 0 && !device.newPage()) break;
    // Saved and restored for each page, or the scale would multiply from page to page.
    painter.save();
    painter.scale(scale, scale);
    platform::QtCanvas canvas(painter, font);
    print.Paint(s, static_cast<std::size_t>(i), canvas, cells.charWidth, cells.lineHeight,
                shell::PrintFooter(name, i + 1, pages, date));
    painter.restore();
  }
  return painter.end();
}

bool WriteTablePdf(Session& s, const okno2& win, const std::string& path, std::string& error) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  bool painted = false;
  {
    // The writer lives only in this block, so it is done with the buffer before the bytes are
    // read.
    QPdfWriter pdf(&buffer);
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("VELK"));
    pdf.setTitle(QString::fromStdString(shell::PrintName(s, win)));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    // A table wider than a portrait page is printed across.
    const Cells cells = CellsOf(TableFont());
    // Measured on the portrait page; PaintTablePages takes the grid again and so follows the
    // orientation chosen here.
    if (win.LastCol && win.LastCol->EndPos > GridOf(pdf, cells).Columns)
      pdf.setPageOrientation(QPageLayout::Landscape);
    painted = PaintTablePages(s, win, pdf);
  }
  if (!painted) {
    error = "Страницы таблицы не удалось нарисовать";
    return false;
  }
  const QByteArray& bytes = buffer.data();
  return ReplaceFileContents(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error);
}

void PrintTableWithPreview(Session& s, const okno2& win, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(shell::PrintName(s, win)));
  printer.setPageSize(QPageSize(QPageSize::A4));
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle(QString::fromUtf8("Печать"));
  // The preview can ask for the pages repeatedly, for instance after a change of paper, so each
  // request cuts them anew for the printer it gets.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&](QPrinter* p) { PaintTablePages(s, win, *p); });
  preview.exec();
}

}  // namespace velk::ui
