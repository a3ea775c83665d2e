// A page is a small table of its own: the header rows and the page's body
// rows with the cells of the fixed columns and of the page's scrollable
// columns, built in a scratch session and painted by the table display.
#include "shell/print_pages.h"

#include <algorithm>

#include "model/registry.h"
#include "shell/display.h"

namespace velk::shell {

namespace {

// The text between two positions of a line (first up to before `end`).
std::string_view Slice(const uzel& row, int first, int end) {
  const int len = static_cast<int>(row.Text.size());
  first = std::max(first, 1);
  end = std::min(end, len + 1);
  if (end <= first) return {};
  return std::string_view(row.Text).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(end - first));
}

uzel* CopyRow(const uzel& r, std::string text) {
  auto* n = new uzel;
  n->Reserved = r.Reserved;
  n->Seq = r.Seq;
  n->NodePos = r.NodePos;
  n->Kind = r.Kind;
  n->HeadNo = r.HeadNo;
  n->SetLineNo(r.LineNo());
  n->Text = std::move(text);
  return n;
}

}  // namespace

TablePrint::TablePrint(const okno2& win, PageGrid grid) : win_(win), grid_(grid) {
  for (const uzel* r = win.FirstRow; r; r = r->Next) (r->HeadNo != 0 ? header_ : body_).push_back(r);
  for (const uzel* c = win.FirstCol; c; c = c->Next) cols_.push_back(c);
  if (body_.empty() || cols_.empty()) return;
  const int fixedEnd = win.FirstRow->NodePos;
  while (fixed_ < cols_.size() && cols_[fixed_]->EndPos <= fixedEnd) ++fixed_;
  if (fixed_ == 0) fixed_ = 1;

  const std::size_t perPage =
      static_cast<std::size_t>(std::max(1, grid.Lines - static_cast<int>(header_.size())));
  // The column runs across: the fixed part and then as many scrollable
  // columns as fit, at least one.
  std::vector<std::pair<int, int>> runs;
  const int fixedWidth = cols_[fixed_ - 1]->EndPos;
  for (std::size_t j = fixed_; j < cols_.size();) {
    std::size_t k = j;
    int width = fixedWidth + (cols_[k]->EndPos - cols_[k]->StartPos);
    while (k + 1 < cols_.size() && width + (cols_[k + 1]->EndPos - cols_[k + 1]->StartPos) <= grid.Columns) {
      ++k;
      width += cols_[k]->EndPos - cols_[k]->StartPos;
    }
    runs.emplace_back(static_cast<int>(j), static_cast<int>(k));
    j = k + 1;
  }
  if (runs.empty()) runs.emplace_back(-1, -1);
  int number = 0;
  for (std::size_t b = 0; b < body_.size(); b += perPage)
    for (const auto& [first, last] : runs)
      pages_.push_back({++number, b, std::min(perPage, body_.size() - b), first, last});
}

std::vector<TablePrint::Column> TablePrint::PageColumns(const PrintPage& p) const {
  std::vector<Column> out;
  int pos = 1;
  auto add = [&](const uzel* c) {
    const int width = c->EndPos - c->StartPos;
    out.push_back({c, pos, pos + width});
    pos += width;
  };
  for (std::size_t j = 0; j < fixed_ && j < cols_.size(); ++j) add(cols_[j]);
  if (p.FirstScroll >= 0)
    for (int j = p.FirstScroll; j <= p.LastScroll; ++j) add(cols_[static_cast<std::size_t>(j)]);
  return out;
}

// A header row on the page: each of its cells over the page's part of its
// columns, its text cut to that width.
std::string TablePrint::HeaderLine(const uzel& row, const std::vector<Column>& cols) const {
  std::string line(static_cast<std::size_t>(cols.back().end), ' ');
  std::size_t i = 0;  // index in cols_
  while (i < cols_.size()) {
    // The cell starting at column i ends at the first column with a border at its end.
    std::size_t k = i;
    while (k + 1 < cols_.size() && row.At(cols_[k]->EndPos) != kBorder) ++k;
    std::string_view text = Slice(row, cols_[i]->StartPos + 1, cols_[k]->EndPos);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // The page columns this cell covers.
    int first = -1, last = -1;
    for (std::size_t c = 0; c < cols.size(); ++c) {
      const uzel* n = cols[c].node;
      if (n->StartPos >= cols_[i]->StartPos && n->EndPos <= cols_[k]->EndPos) {
        if (first < 0) first = static_cast<int>(c);
        last = static_cast<int>(c);
      }
    }
    if (first >= 0) {
      const int a = cols[static_cast<std::size_t>(first)].start;
      const int b = cols[static_cast<std::size_t>(last)].end;
      line[static_cast<std::size_t>(a - 1)] = kBorder;
      line[static_cast<std::size_t>(b - 1)] = kBorder;
      const std::size_t room = static_cast<std::size_t>(b - a - 1);
      const std::string_view shown = text.substr(0, std::min(room, text.size()));
      std::copy(shown.begin(), shown.end(), line.begin() + a);
    }
    i = k + 1;
  }
  return line;
}

std::string TablePrint::BodyLine(const uzel& row, const std::vector<Column>& cols) {
  std::string line(static_cast<std::size_t>(cols.back().end), ' ');
  for (const Column& c : cols) {
    line[static_cast<std::size_t>(c.start - 1)] = kBorder;
    const std::string_view t = Slice(row, c.node->StartPos + 1, c.node->EndPos);
    std::copy(t.begin(), t.end(), line.begin() + c.start);
  }
  line.back() = kBorder;
  return line;
}

std::vector<std::string> TablePrint::PageLines(std::size_t index) const {
  std::vector<std::string> out;
  if (index >= pages_.size()) return out;
  const PrintPage& p = pages_[index];
  const std::vector<Column> cols = PageColumns(p);
  for (const uzel* h : header_) out.push_back(HeaderLine(*h, cols));
  for (std::size_t i = p.FirstBody; i < p.FirstBody + p.BodyCount; ++i) out.push_back(BodyLine(*body_[i], cols));
  return out;
}

void TablePrint::Paint(Session& s, std::size_t index, platform::Canvas& canvas, int charWidth, int lineHeight,
                       const std::string& footer) const {
  if (index >= pages_.size() || charWidth <= 0 || lineHeight <= 0) return;
  const PrintPage& p = pages_[index];
  const std::vector<Column> cols = PageColumns(p);
  const std::vector<std::string> lines = PageLines(index);

  Session page(s.Platform());
  page.CharWidth = charWidth;
  page.LineHeight = lineHeight;
  ResetRegistry(page);
  CreateWindowRecord(page, 1);
  okno2& w = *page.CurWin;
  w.Name = win_.Name == "GNRL" ? std::string("PRNT") : win_.Name;
  w.Kind = win_.Kind;
  uzel* last = nullptr;
  auto link = [&](uzel* n) {
    n->Prev = last;
    if (last) last->Next = n;
    else w.FirstRow = n;
    last = n;
  };
  std::size_t li = 0;
  for (const uzel* h : header_) link(CopyRow(*h, lines[li++]));
  for (std::size_t i = p.FirstBody; i < p.FirstBody + p.BodyCount; ++i) link(CopyRow(*body_[i], lines[li++]));
  w.LastRow = last;
  // The first row carries the end of the fixed part.
  w.FirstRow->NodePos = win_.FirstRow->NodePos;
  for (std::size_t j = 0; j < cols.size(); ++j) {
    auto* c = new uzel;
    c->StartPos = cols[j].start;
    c->EndPos = cols[j].end;
    c->Seq = j < fixed_ ? static_cast<int>(j) + 1 : 0;
    c->Kind = cols[j].node->Kind;
    c->Prev = w.LastCol;
    if (w.LastCol) w.LastCol->Next = c;
    else w.FirstCol = c;
    w.LastCol = c;
  }
  w.CurRow = w.FirstRow;
  w.CurCol = w.FirstCol;
  w.CursorX = 2;
  w.ScrollX = w.ScrollY = 0;
  w.ViewCols = w.LastCol->EndPos;
  w.ViewRows = static_cast<int>(lines.size());
  w.ClientW = (w.ViewCols + 2) * charWidth + 16;
  w.ClientH = (w.ViewRows + 1) * lineHeight;
  LoadContext(page);
  PaintTable(page, canvas, w.GridW + 1, w.GridH + 1, false);
  const int footerLine = std::max(grid_.Lines, static_cast<int>(lines.size())) + 1;
  if (!footer.empty()) canvas.Text(2, footerLine * lineHeight + 2, footer, platform::kBlack);
}

std::string PrintFooter(const std::string& fileName, int page, int pages, const std::string& date) {
  return fileName + "    Страница " + std::to_string(page) + " из " + std::to_string(pages) + "    " + date;
}

}  // namespace velk::shell
