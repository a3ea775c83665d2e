// Finding text in the cells of a table: a row's line is first tested as a
// whole (a cell can match only when its line does), so that a search over a
// large table touches each line once and looks at cells only where the text
// occurs.
#include "model/find.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "model/cp1251.h"
#include "model/nodes.h"

namespace velk {

namespace {

// The text sought, ready to be compared with row lines.
class Matcher {
 public:
  Matcher(std::string_view text, bool matchCase) : matchCase_(matchCase) {
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      fold_[static_cast<std::size_t>(b)] = matchCase ? c : Cp1251Upper(c);
    }
    needle_.reserve(text.size());
    for (const char c : text) needle_.push_back(Fold(c));
    // The bytes that fold to the needle's first byte: a line is scanned for
    // them with memchr.
    if (!needle_.empty())
      for (int b = 0; b < 256; ++b)
        if (fold_[static_cast<std::size_t>(b)] == needle_[0]) firsts_.push_back(static_cast<char>(b));
  }

  bool Usable() const { return !needle_.empty() && needle_.find(kBorder) == std::string::npos; }
  std::size_t Size() const { return needle_.size(); }

  // True when [p, p + n) holds the text.
  bool In(const char* p, std::size_t n) const {
    const std::size_t m = needle_.size();
    if (n < m) return false;
    if (matchCase_) return std::string_view(p, n).find(needle_) != std::string_view::npos;
    if (firsts_.size() <= 2) {
      // Scan for each form of the first letter in turn.
      for (const char f : firsts_) {
        const char* q = p;
        const char* const end = p + (n - m) + 1;
        while (q < end) {
          const void* hit = std::memchr(q, static_cast<unsigned char>(f), static_cast<std::size_t>(end - q));
          if (!hit) break;
          q = static_cast<const char*>(hit);
          if (RestMatches(q)) return true;
          ++q;
        }
      }
      return false;
    }
    for (std::size_t i = 0; i + m <= n; ++i)
      if (Fold(p[i]) == needle_[0] && RestMatches(p + i)) return true;
    return false;
  }

 private:
  char Fold(char c) const { return fold_[static_cast<unsigned char>(c)]; }
  bool RestMatches(const char* q) const {
    for (std::size_t k = 1; k < needle_.size(); ++k)
      if (Fold(q[k]) != needle_[k]) return false;
    return true;
  }

  bool matchCase_;
  std::array<char, 256> fold_{};
  std::string needle_;
  std::string firsts_;
};

// One cell of a line: its text runs from `start` to `end` (1-based, `end`
// exclusive), between two borders or the ends of the line.
struct Cell {
  int start;
  int end;
};

void CellsOf(const uzel& row, std::vector<Cell>& cells) {
  cells.clear();
  const std::string_view t = row.Text;
  const int n = static_cast<int>(t.size());
  int open = 0;  // the border before the cell (0: the line's start)
  for (int p = 1; p <= n + 1; ++p) {
    if (p <= n && t[static_cast<std::size_t>(p - 1)] != kBorder) continue;
    if (p - open > 1) cells.push_back({open + 1, p});
    open = p;
  }
}

// The trimmed text of a cell.
std::string_view CellText(const uzel& row, const Cell& c) {
  int a = c.start, b = c.end;
  while (a < b && row.Text[static_cast<std::size_t>(a - 1)] == ' ') ++a;
  while (b > a && row.Text[static_cast<std::size_t>(b - 2)] == ' ') --b;
  return std::string_view(row.Text.data() + (a - 1), static_cast<std::size_t>(b - a));
}

class Search {
 public:
  Search(const okno2& win, std::string_view text, bool matchCase) : m_(text, matchCase) {
    for (uzel* c = win.FirstCol; c; c = c->Next) cols_.push_back(c);
  }

  bool Usable() const { return m_.Usable() && !cols_.empty(); }

  // The column under a cell's first text position: the last one whose left
  // border lies before it.
  uzel* ColumnAt(int start) const {
    auto it = std::upper_bound(cols_.begin(), cols_.end(), start - 1,
                               [](int p, const uzel* c) { return p < c->StartPos; });
    return it == cols_.begin() ? cols_.front() : *(it - 1);
  }

  bool LineMayMatch(const uzel& row) const { return m_.In(row.Text.data(), row.Text.size()); }

  bool CellMatches(const uzel& row, const Cell& c) const {
    const std::string_view t = CellText(row, c);
    return m_.In(t.data(), t.size());
  }

  // The first matching cell of `row` whose start lies in [lo, hi], from the
  // left (from the right when `backward`).
  bool InRow(uzel* row, int lo, int hi, bool backward, FindHit& hit) {
    if (!LineMayMatch(*row)) return false;
    CellsOf(*row, cells_);
    const int n = static_cast<int>(cells_.size());
    for (int k = 0; k < n; ++k) {
      const Cell& c = cells_[static_cast<std::size_t>(backward ? n - 1 - k : k)];
      if (c.start < lo || c.start > hi || !CellMatches(*row, c)) continue;
      hit.Row = row;
      hit.Col = ColumnAt(c.start);
      hit.Start = c.start;
      return true;
    }
    return false;
  }

  std::vector<Cell>& Cells() { return cells_; }

 private:
  Matcher m_;
  std::vector<uzel*> cols_;
  std::vector<Cell> cells_;
};

// The first text position of the cell of `row` that covers `col`.
int CellStartCovering(const uzel& row, const uzel* col) {
  std::vector<Cell> cells;
  CellsOf(row, cells);
  const int p = col ? col->StartPos + 1 : 1;
  for (const Cell& c : cells)
    if (p >= c.start && p <= c.end) return c.start;
  return cells.empty() ? 1 : cells.back().start;
}

}  // namespace

bool FindCell(const okno2& win, const uzel* fromRow, const uzel* fromCol, std::string_view text,
              const FindOptions& options, FindHit& hit) {
  hit = FindHit{};
  Search search(win, text, options.MatchCase);
  if (!search.Usable() || !win.FirstRow) return false;
  const bool back = options.Backward;
  uzel* const from = const_cast<uzel*>(fromRow);
  if (!from) {
    for (uzel* r = back ? win.LastRow : win.FirstRow; r; r = back ? r->Prev : r->Next)
      if (search.InRow(r, INT_MIN, INT_MAX, back, hit)) return true;
    return false;
  }
  const int cur = CellStartCovering(*from, fromCol);
  // The rest of the starting row, then the rows after it (before it).
  if (back ? search.InRow(from, INT_MIN, cur - 1, true, hit) : search.InRow(from, cur + 1, INT_MAX, false, hit))
    return true;
  for (uzel* r = back ? from->Prev : from->Next; r; r = back ? r->Prev : r->Next)
    if (search.InRow(r, INT_MIN, INT_MAX, back, hit)) return true;
  // Round from the other end of the table up to the starting cell itself.
  hit.Wrapped = true;
  for (uzel* r = back ? win.LastRow : win.FirstRow; r && r != from; r = back ? r->Prev : r->Next)
    if (search.InRow(r, INT_MIN, INT_MAX, back, hit)) return true;
  if (back ? search.InRow(from, cur, INT_MAX, true, hit) : search.InRow(from, INT_MIN, cur, false, hit)) return true;
  hit = FindHit{};
  return false;
}

bool FindAllCells(const okno2& win, std::string_view text, bool matchCase,
                  const std::function<void(int rowIndex, const FindHit& hit, std::string_view cellText)>& each) {
  Search search(win, text, matchCase);
  if (!search.Usable()) return false;
  bool any = false;
  int index = 0;
  for (uzel* r = win.FirstRow; r; r = r->Next, ++index) {
    if (!search.LineMayMatch(*r)) continue;
    CellsOf(*r, search.Cells());
    for (const Cell& c : search.Cells()) {
      if (!search.CellMatches(*r, c)) continue;
      any = true;
      FindHit hit;
      hit.Row = r;
      hit.Col = search.ColumnAt(c.start);
      hit.Start = c.start;
      each(index, hit, CellText(*r, c));
    }
  }
  return any;
}

std::string ColumnName(const okno2& win, const uzel* col) {
  if (!col) return {};
  const uzel* named = nullptr;
  if (win.Kind == kKindWorkSheet) {
    named = NamesRow(win.FirstRow);
  } else {
    for (const uzel* r = win.FirstRow; r && r->HeadNo != 0; r = r->Next) named = r;
  }
  if (named) {
    std::vector<Cell> cells;
    CellsOf(*named, cells);
    const int p = col->StartPos + 1;
    for (const Cell& c : cells)
      if (p >= c.start && p < c.end) {
        const std::string_view t = CellText(*named, c);
        if (!t.empty()) return std::string(t);
      }
  }
  int n = 1;
  for (const uzel* c = win.FirstCol; c && c != col; c = c->Next) ++n;
  return std::to_string(n);
}

}  // namespace velk
