// Printing a table: its cutting into pages and the painting of one page, as
// plain computations over the table's record. Every page shows the header
// rows and the fixed columns (the tree) and as many body lines and
// scrollable columns as fit; columns that do not fit go to the following
// pages, which come across first and then down. A page is painted as the
// table window paints the table (header, tree rules, borders) without the
// current-row highlight, with a footer line under the grid. The editor's
// printer and PDF glue hand the pages to the desktop's print support.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/records.h"
#include "model/session.h"
#include "platform/canvas.h"

namespace velk::shell {

// What a page holds room for, in character cells of the table font.
struct PageGrid {
  int Columns = 80;  // characters across
  int Lines = 60;    // lines of the grid, the footer line not counted
};

struct PrintPage {
  int Number = 0;  // 1-based
  // The body rows by their index among the body rows.
  std::size_t FirstBody = 0, BodyCount = 0;
  // The scrollable columns by their index in the column list; both -1 when
  // the table has no scrollable column.
  int FirstScroll = -1, LastScroll = -1;
};

class TablePrint {
 public:
  // The pages of the table of `win` (which must stay unchanged while this
  // lives). Every page has at least one body line and one scrollable column.
  TablePrint(const okno2& win, PageGrid grid);

  const std::vector<PrintPage>& Pages() const { return pages_; }

  // Paints page `index` with its top left corner at (0, 0), in cells of
  // `charWidth` x `lineHeight` pixels, and `footer` (UTF-8) on the last line
  // of the page (the line after the page's grid lines and a blank one). `s` gives the platform for a scratch session; nothing of `s`
  // changes.
  void Paint(Session& s, std::size_t index, platform::Canvas& canvas, int charWidth, int lineHeight,
             const std::string& footer) const;

  // The texts of the rows on a page, as the page table holds them (cp1251,
  // borders as 0xB3), for the tests and for checks.
  std::vector<std::string> PageLines(std::size_t index) const;

 private:
  struct Column {
    const uzel* node;
    int start, end;  // on the page
  };
  std::vector<Column> PageColumns(const PrintPage& p) const;
  std::string HeaderLine(const uzel& row, const std::vector<Column>& cols) const;
  static std::string BodyLine(const uzel& row, const std::vector<Column>& cols);

  const okno2& win_;
  PageGrid grid_;
  std::vector<const uzel*> header_, body_, cols_;
  std::size_t fixed_ = 0;
  std::vector<PrintPage> pages_;
};

// The footer of a printed page: the file name, the page number of all
// pages and the date, e.g. "sample.orv    Страница 2 из 5    19.12.26".
std::string PrintFooter(const std::string& fileName, int page, int pages, const std::string& date);

}  // namespace velk::shell
