// ReadVelkFile: the VELK data format into the current window record.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "files/file_io.h"
#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

constexpr const char* kOpenErrorKind = "Ошибка открытия файла";
constexpr const char* kNotVelk = "   Ошибка. Это не формат данных VELK   ";

// What a file can mean. Line numbers and a row's place in its group are
// never negative and stay far enough below the largest int that the
// renumbering of later edits cannot overflow.
constexpr int kMaxLineNo = 1 << 30;
constexpr int kMaxLine = kMaxLineLength;
// A table's lines may be this much longer than the longest row line of its
// file (cells are stored without their padding); a table whose lines are
// longer has its over-wide columns narrowed to kKeptWidth or to their
// widest text.
constexpr std::size_t kSpareLine = 4096;
constexpr long long kKeptWidth = 255;
// The largest view (a work sheet's) and the range of a screen coordinate.
constexpr int kMaxView = 32000;
constexpr int kMaxPixel = 32767;

// The padding makes the grid larger than the file: it may take at most
// 256 MiB plus 64 bytes per byte of the file. A real table, whose cells are
// rarely that much wider than their texts, stays far below.
long long GridBudget(std::size_t fileSize) {
  return (256LL << 20) + 64 * static_cast<long long>(fileSize);
}

// The first CR or LF in [p, end), or end. Eight bytes are looked at at a
// time: the lines of a big table are read at the speed of memory.
inline const char* FindLineEnd(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  while (end - p >= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    const std::uint64_t cr = v ^ (kOnes * '\r');
    const std::uint64_t lf = v ^ (kOnes * '\n');
    // A byte of the word is CR or LF exactly when one of the two has a zero byte.
    if ((((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHigh) break;
    p += 8;
  }
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

// The lines of a file text in order. A line ends at CR LF, CR or LF; a final
// line ending does not make an extra empty line. A line given stays valid
// until the next one is taken.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text), rest_(text) {}

  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    const std::size_t n = rest_.size();
    std::size_t i = static_cast<std::size_t>(FindLineEnd(rest_.data(), rest_.data() + n) - rest_.data());
    line = rest_.substr(0, i);
    if (i < n) i += (rest_[i] == '\r' && i + 1 < n && rest_[i + 1] == '\n') ? 2 : 1;
    rest_.remove_prefix(i);
    return true;
  }
  // Back to the first line, for a second pass; false when the text is not
  // what the first pass read.
  bool Restart() {
    rest_ = text_;
    return true;
  }
  bool StillSame() const { return true; }
  // The size of the text, as far as it is known.
  std::size_t Size() const { return text_.size(); }

 private:
  std::string_view text_;
  std::string_view rest_;
};

// The lines of a file read in pieces of kChunk bytes, with the line ends of
// LineCursor: only the piece holding the current line is in memory (a line
// longer than a piece is held whole).
class FileLines {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;

  explicit FileLines(FileReader& file) : file_(file) {}

  bool Next(std::string_view& line) {
    for (;;) {
      // The line ends at the first CR or LF after the start of the line; the
      // part already looked at is not looked at again.
      const std::size_t i =
          static_cast<std::size_t>(FindLineEnd(buf_.data() + scanned_, buf_.data() + end_) - buf_.data());
      scanned_ = i;
      if (i < end_ && !(buf_[i] == '\r' && i + 1 == end_ && !eof_)) {
        line = std::string_view(buf_.data() + begin_, i - begin_);
        begin_ = i + ((buf_[i] == '\r' && i + 1 < end_ && buf_[i + 1] == '\n') ? 2 : 1);
        scanned_ = begin_;
        return true;
      }
      if (eof_) {
        if (begin_ == end_) return false;
        line = std::string_view(buf_.data() + begin_, end_ - begin_);
        begin_ = scanned_ = end_;
        return true;
      }
      if (!Fill()) return false;
    }
  }
  bool Restart() {
    if (!file_.Rewind(error_)) {
      failed_ = true;
      return false;
    }
    begin_ = end_ = scanned_ = 0;
    consumed_ = 0;
    eof_ = false;
    return true;
  }
  bool StillSame() const { return file_.Unchanged(); }
  std::size_t Size() const {
    return std::max(consumed_, static_cast<std::size_t>(std::max(file_.Size(), 0LL)));
  }
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }

 private:
  // More of the file after what is held; the line begun stays.
  bool Fill() {
    if (begin_ > 0) {
      std::copy(buf_.begin() + static_cast<std::ptrdiff_t>(begin_), buf_.begin() + static_cast<std::ptrdiff_t>(end_),
                buf_.begin());
      end_ -= begin_;
      scanned_ -= begin_;
      begin_ = 0;
    }
    if (buf_.size() - end_ < kChunk / 2) buf_.resize(std::max(kChunk, buf_.size() * 2));
    const long long n = file_.Read(buf_.data() + end_, buf_.size() - end_, error_);
    if (n < 0) {
      failed_ = true;
      return false;
    }
    if (n == 0) eof_ = true;
    end_ += static_cast<std::size_t>(n);
    consumed_ += static_cast<std::size_t>(n);
    return true;
  }

  FileReader& file_;
  std::string buf_;
  std::size_t begin_ = 0, end_ = 0, scanned_ = 0, consumed_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  std::string error_;
};

// A decimal integer with an optional '-' at p: the end of its digits, or
// null when there is none or it is outside int (the form and range of
// std::from_chars, in a loop short numbers take quickly).
const char* ReadInt(const char* p, const char* end, int& value) {
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  std::uint64_t v = 0;
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;  // past every int, kept from growing further
  while (p < end && static_cast<unsigned char>(*p - '0') < 10) {
    v = std::min(v * 10 + static_cast<unsigned char>(*p - '0'), kLimit + 1);
    ++p;
  }
  if (p == digits || v > (negative ? kLimit : kLimit - 1)) return nullptr;
  value = negative ? static_cast<int>(-static_cast<std::int64_t>(v)) : static_cast<int>(v);
  return p;
}

// A decimal integer with an optional '-', the whole field, within int.
bool ParseInt(std::string_view field, int& value) {
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  auto [p, ec] = std::from_chars(field.data(), end, value);
  return ec == std::errc() && p == end;
}

// The text up to the next ',' (which is consumed), or false without one.
bool TakeField(std::string_view& rest, std::string_view& field) {
  const std::size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  field = rest.substr(0, comma);
  rest.remove_prefix(comma + 1);
  return true;
}

// A number that is the whole text up to the next ',' (as TakeField and
// ParseInt would take it), read in one go.
bool TakeInt(std::string_view& rest, int& value) {
  const char* end = rest.data() + rest.size();
  const char* p = ReadInt(rest.data(), end, value);
  if (!p || p == end || *p != ',') return false;
  rest.remove_prefix(static_cast<std::size_t>(p - rest.data()) + 1);
  return true;
}

// A byte field keeps the low 8 bits of the number read.
bool TakeByte(std::string_view& rest, std::uint8_t& value) {
  int v;
  if (!TakeInt(rest, v)) return false;
  value = static_cast<std::uint8_t>(v);
  return true;
}

std::string_view TrimRight(std::string_view t) {
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// The scalar fields of the header line, held until the whole file was read.
struct HeaderFields {
  std::string Name;
  std::uint8_t NewFlag = 0, LevelLock = 0, Kind = 0;
  int ScrollX = 0, CurLineNo = 0, CursorX = 0, TabNo = 0, ScrollY = 0;
  std::uint8_t Reserved1 = 0, Reserved2 = 0, Reserved3 = 0;
  int Left = 0, Top = 0, ViewCols = 0, ViewRows = 0;
};

bool ParseHeaderLine(std::string_view line, HeaderFields& h) {
  std::string_view name;
  if (!TakeField(line, name)) return false;
  h.Name.assign(name);
  // The sixteenth field is the rest of the line after the fifteenth ','.
  return TakeByte(line, h.NewFlag) && TakeByte(line, h.LevelLock) && TakeByte(line, h.Kind) &&
         TakeInt(line, h.ScrollX) && TakeInt(line, h.CurLineNo) && TakeInt(line, h.CursorX) &&
         TakeInt(line, h.TabNo) && TakeInt(line, h.ScrollY) && TakeByte(line, h.Reserved1) &&
         TakeByte(line, h.Reserved2) && TakeByte(line, h.Reserved3) && TakeInt(line, h.Left) &&
         TakeInt(line, h.Top) && TakeInt(line, h.ViewCols) && ParseInt(line, h.ViewRows);
}

// "1," then the end position of every column; the first column starts at 1 and
// every further one where the previous one ends, so the borders must increase.
bool ParseColumnLine(std::string_view line, std::vector<int>& ends) {
  if (line.substr(0, 2) != "1,") return false;
  line.remove_prefix(2);
  int start = 1;
  for (;;) {
    const std::size_t comma = line.find(',');
    int end;
    if (!ParseInt(line.substr(0, comma), end) || end <= start || end > kMaxLine) return false;
    ends.push_back(end);
    start = end;
    if (comma == std::string_view::npos) return true;
    line.remove_prefix(comma + 1);
  }
}

// A row list under construction; frees its nodes unless they were handed over.
class NodeList {
 public:
  NodeList() = default;
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;
  ~NodeList() {
    FreeNodeList(first);
    FreeNodeList(ahead_);
  }

  // The nodes of many rows are taken at once, so that the nodes lie side by
  // side in memory: a walk along the rows then reads memory in order. A
  // short list takes few (the pages of a node chunk not taken stay
  // untouched), a long one a node chunk at a time.
  void AllocateAhead() {
    ahead_ = NewNodeRun(std::clamp<std::size_t>(taken_, 16, kNodesPerChunk));
  }

  uzel* Append() {
    if (!ahead_) AllocateAhead();
    ++taken_;
    uzel* n = ahead_;
    if (n) {
      ahead_ = n->Next;
      n->Next = nullptr;
    } else {
      n = new uzel;
    }
    AppendNode(first, last, n);
    return n;
  }
  void Release() {
    first = last = nullptr;
    FreeNodeList(ahead_);
    ahead_ = nullptr;
  }

  uzel* first = nullptr;
  uzel* last = nullptr;

 private:
  uzel* ahead_ = nullptr;  // allocated, not yet appended, chained by Next
  std::size_t taken_ = 0;  // nodes appended
};

// Position of the first "#0" or "#{".
std::size_t NextMarker(std::string_view s) {
  for (std::size_t p = s.find('#'); p != std::string_view::npos; p = s.find('#', p + 1))
    if (p + 1 < s.size() && (s[p + 1] == '0' || s[p + 1] == '{')) return p;
  return std::string_view::npos;
}

// The cells of a body row: "#0", then every column's text followed by "#0",
// nothing after. Calls cell(column, 1, text) for each column; false when the
// cells are not in that form (fewer or more cells than columns, text after
// the last "#0", a text holding "#{", which cannot be written back, or the
// border byte).
template <class Cell>
bool ScanBodyCells(std::string_view cells, std::size_t columns, Cell&& cell) {
  if (cells.substr(0, 2) != "#0") return false;
  // The border byte is in no mark: anywhere after the first it is in a text
  // or after the last mark, and either way the cells are not well-formed.
  if (std::memchr(cells.data(), kBorder, cells.size())) return false;
  const char* p = cells.data() + 2;
  const char* const end = cells.data() + cells.size();
  for (std::size_t c = 0; c < columns; ++c) {
    // The text runs to the first "#0"; a "#{" before it is in the text.
    const char* const start = p;
    for (;;) {
      p = static_cast<const char*>(std::memchr(p, '#', static_cast<std::size_t>(end - p)));
      if (!p || p + 1 == end) return false;
      if (p[1] == '0') break;
      if (p[1] == '{') return false;
      ++p;
    }
    cell(c, 1, std::string_view(start, static_cast<std::size_t>(p - start)));
    p += 2;
  }
  return p == end;
}

// The cells of a header row: "#{n}text" per cell spanning n columns, "#0"
// after the last; the spans cover the columns exactly. Calls
// cell(first column, span, text) for each cell.
template <class Cell>
bool ScanHeaderCells(std::string_view cells, std::size_t columns, Cell&& cell) {
  std::size_t col = 0;
  while (col < columns) {
    if (cells.substr(0, 2) != "#{") return false;  // the spans stop short of the last column
    cells.remove_prefix(2);
    const std::size_t close = cells.find('}');
    if (close == std::string_view::npos) return false;
    int span;
    if (!ParseInt(cells.substr(0, close), span) || span < 1 || static_cast<std::size_t>(span) > columns - col)
      return false;
    cells.remove_prefix(close + 1);
    const std::size_t mark = NextMarker(cells);
    if (mark == std::string_view::npos) return false;
    const std::string_view text = cells.substr(0, mark);
    if (text.find(kBorder) != std::string_view::npos) return false;
    cell(col, span, text);
    cells.remove_prefix(mark);
    col += static_cast<std::size_t>(span);
  }
  return cells == "#0";
}

// The column borders of a table: the end of every column, the first one
// starting at 1 and every further one where the previous one ends.
struct Borders {
  std::vector<int> ends;

  std::size_t Count() const { return ends.size(); }
  int Start(std::size_t c) const { return c == 0 ? 1 : ends[c - 1]; }
  int Length() const { return ends.back(); }
  // The inner width of the cell over columns first..first+span-1.
  int Width(std::size_t first, std::size_t span) const { return ends[first + span - 1] - Start(first) - 1; }
};

// What the cells of the file need: the widest text (trailing blanks aside)
// of every column in the body rows, and every header cell with its span.
struct Needs {
  struct HeadCell {
    std::size_t col;
    std::size_t span;
    long long length;
  };
  std::vector<long long> body;
  std::vector<HeadCell> head;
};

// The cell text as it goes into a cell of `width`: trailing blanks beyond
// the width lose nothing and are cut.
std::string_view Fitted(std::string_view cell, std::size_t width) {
  while (cell.size() > width && cell.back() == ' ') cell.remove_suffix(1);
  return cell;
}

// The grid text of one row from its cells, in the columns of `b`: for every
// cell the border byte, the text and blanks up to the cell's width; a border
// byte after the last cell. False when a text is longer than its cell.
// With `needs`, the cells are measured into it as they are put (a body row
// of the first pass).
bool BuildRowText(const uzel& row, std::string_view cells, const Borders& b, std::string& text,
                  Needs* needs = nullptr, bool* wellFormed = nullptr) {
  bool fits = true;
  // The buffer is kept from row to row; the line goes into the chunks. Every
  // cell writes its border and its width, from its column's start on: the
  // cells cover the columns in order, so the line is written whole.
  text.resize(static_cast<std::size_t>(b.Length()));
  char* const out = text.data();
  auto put = [&](std::size_t col, std::size_t span, std::string_view t) {
    if (needs) needs->body[col] = std::max(needs->body[col], static_cast<long long>(TrimRight(t).size()));
    const auto width = static_cast<std::size_t>(b.Width(col, span));
    t = Fitted(t, width);
    if (t.size() > width) {
      fits = false;
      return;
    }
    char* at = out + b.Start(col) - 1;
    *at++ = kBorder;
    std::memcpy(at, t.data(), t.size());
    std::memset(at + t.size(), ' ', width - t.size());
  };
  const bool scanned = row.HeadNo == 0 ? ScanBodyCells(cells, b.Count(), put) : ScanHeaderCells(cells, b.Count(), put);
  out[b.Length() - 1] = kBorder;
  if (wellFormed) *wellFormed = scanned;
  return scanned && fits;
}

// Sums of column widths over ranges while single widths grow.
class WidthSums {
 public:
  explicit WidthSums(const std::vector<long long>& widths) : tree_(widths.size() + 1, 0) {
    for (std::size_t i = 0; i < widths.size(); ++i) Add(i, widths[i]);
  }
  void Add(std::size_t i, long long d) {
    for (std::size_t k = i + 1; k < tree_.size(); k += k & (~k + 1)) tree_[k] += d;
  }
  // The sum of widths first..first+span-1.
  long long Range(std::size_t first, std::size_t span) const { return Prefix(first + span) - Prefix(first); }

 private:
  long long Prefix(std::size_t n) const {
    long long sum = 0;
    for (std::size_t k = n; k > 0; k -= k & (~k + 1)) sum += tree_[k];
    return sum;
  }
  std::vector<long long> tree_;
};

// The final column borders. Every column has an inner position. A cell text
// longer than its column widens the
// column to the text (a header cell's text widens the last column it spans),
// so that the file opens and the next save loses nothing. A table whose
// lines are far longer than any of its row lines (a damaged border, one
// digit too many) gets every column that is wider than kKeptWidth narrowed
// to its widest text, but not below kKeptWidth: the work of every later
// operation is then bounded by the size of the file. False when the lines
// would be longer than any table can be.
bool FitColumns(Borders& b, const Needs& needs, std::size_t longestRowLine) {
  const std::size_t n = b.Count();
  std::vector<long long> width(n);
  for (std::size_t c = 0; c < n; ++c) width[c] = b.Width(c, 1);
  if (static_cast<std::size_t>(b.Length()) > longestRowLine + kSpareLine)
    for (std::size_t c = 0; c < n; ++c) width[c] = std::min(width[c], std::max(needs.body[c], kKeptWidth));
  for (std::size_t c = 0; c < n; ++c) width[c] = std::max({width[c], needs.body[c], 1LL});
  WidthSums sums(width);
  for (const Needs::HeadCell& h : needs.head) {
    const long long room = sums.Range(h.col, h.span) + static_cast<long long>(h.span) - 1;
    if (h.length <= room) continue;
    width[h.col + h.span - 1] += h.length - room;
    sums.Add(h.col + h.span - 1, h.length - room);
  }
  long long end = 1;
  for (std::size_t c = 0; c < n; ++c) {
    end += width[c] + 1;
    if (end > kMaxLine) return false;
    b.ends[c] = static_cast<int>(end);
  }
  return true;
}

// Where a position of the lines as the file gave them lies once the columns
// have their final widths: a border, and any position right of it, moves
// with the border; a position inside a column keeps its distance from the
// column's start, within the column when it narrowed.
long long MovedPosition(long long p, const Borders& from, const Borders& to) {
  if (p <= 1) return p;
  const auto it = std::upper_bound(from.ends.begin(), from.ends.end(), p);
  const auto k = static_cast<std::size_t>(it - from.ends.begin());  // ends at or left of p
  if (k == from.Count()) return p + to.Length() - from.Length();
  if (k > 0 && from.ends[k - 1] == p) return to.ends[k - 1];
  return std::min<long long>(to.Start(k) + (p - from.Start(k)), to.ends[k] - 1);
}

bool IsTrailer(std::string_view line) { return line == "<adrt>" || line == "<Notadrt>"; }

// One row line into `node`: seven ","-terminated numbers, the line number up to
// the first "#0" (body row) or "#{" (header row); `cells` is the rest of the
// line. Row Seq and HeadNo are kept as read (a group may have more than 255
// rows); Reserved and Kind keep the low 8 bits.
bool ParseRowFields(std::string_view line, uzel& node, std::string_view& cells) {
  std::uint8_t kind;
  if (!TakeByte(line, node.Reserved) || !TakeInt(line, node.StartPos) || !TakeInt(line, node.EndPos) ||
      !TakeInt(line, node.Seq) || !TakeInt(line, node.NodePos) || !TakeByte(line, kind) ||
      !TakeInt(line, node.HeadNo))
    return false;
  node.Kind = static_cast<char>(kind);
  // The line number is all of the text up to the first mark: digits, so the
  // mark follows them at once.
  int lineNo;
  const char* end = line.data() + line.size();
  const char* p = ReadInt(line.data(), end, lineNo);
  if (!p || end - p < 2 || p[0] != '#' || p[1] != (node.HeadNo == 0 ? '0' : '{')) return false;
  node.SetLineNo(lineNo);
  cells = line.substr(static_cast<std::size_t>(p - line.data()));
  return true;
}

// Measures the cells of a row into `needs`; false when they are not well-formed.
bool MeasureRowCells(const uzel& row, std::string_view cells, std::size_t columns, Needs& needs) {
  if (row.HeadNo == 0)
    return ScanBodyCells(cells, columns, [&](std::size_t col, std::size_t, std::string_view t) {
      needs.body[col] = std::max(needs.body[col], static_cast<long long>(TrimRight(t).size()));
    });
  return ScanHeaderCells(cells, columns, [&](std::size_t col, std::size_t span, std::string_view t) {
    needs.head.push_back({col, span, static_cast<long long>(TrimRight(t).size())});
  });
}

// The test that tells a VELK file from any other text: the first row line
// holds at least three '#'. A table whose first row is a header row of one
// cell over every column has only two, and is a VELK file all the same; such
// a row passes when it is well-formed, which the cell scan checks.
bool PassesFormatTest(std::string_view firstRowLine, const uzel& firstRow) {
  int hashes = 0;
  for (char c : firstRowLine)
    if (c == '#' && ++hashes == 3) return true;
  return firstRow.HeadNo != 0;
}

// Everything the file holds, built apart from the current record.
struct ParsedFile {
  HeaderFields header;
  NodeList rows;
  NodeList cols;
  std::unique_ptr<std::vector<std::string>> addrLines;
  uzel* curRow = nullptr;
  uzel* curCol = nullptr;
  // The row lines, back to back in chunks, and the line being built.
  LineChunks lines;
  std::string line;
};

// The grid text of a row into its line (BuildRowText).
bool PutRowText(ParsedFile& f, uzel& row, std::string_view cells, const Borders& b, Needs* needs = nullptr,
                bool* wellFormed = nullptr) {
  if (!BuildRowText(row, cells, b, f.line, needs, wellFormed)) return false;
  f.lines.Put(row.Text, f.line, kReadLineRoom);
  return true;
}

// Column nodes from the borders. Seq numbers the fixed columns: those whose
// EndPos does not exceed the first row's NodePos (the right edge of the fixed
// part of the table).
void BuildColumns(const Borders& borders, int fixedEdge, NodeList& cols) {
  int prevSeq = 0;
  for (std::size_t i = 0; i < borders.Count(); ++i) {
    uzel* c = cols.Append();
    c->StartPos = borders.Start(i);
    c->EndPos = borders.ends[i];
    c->Seq = c->EndPos <= fixedEdge ? prevSeq + 1 : 0;
    prevSeq = c->Seq;
  }
}

// In a work sheet (Kind 40) the second body row is the types row: each
// column's type letter is the first character of its cell, upper-cased, with
// '$' stored as '4'; an empty cell leaves the type unset.
void DeriveColumnTypes(const uzel* firstRow, uzel* firstCol) {
  const uzel* r = firstRow;
  while (r && r->HeadNo != 0) r = r->Next;
  if (!r || !r->Next) return;
  const std::string_view t = r->Next->Text;
  for (uzel* c = firstCol; c; c = c->Next) {
    for (int p = c->StartPos + 1; p < c->EndPos && p <= static_cast<int>(t.size()); ++p) {
      const char ch = t[static_cast<std::size_t>(p - 1)];
      if (ch == ' ') continue;
      c->Kind = ch == '$' ? '4' : Cp1251Upper(ch);
      break;
    }
  }
}

// The current column from CursorX: the fixed column under the cursor, else the
// scrollable column under it (ScrollX applied); when the cursor lies beyond
// every column, the first column with the cursor just inside it.
uzel* FindCurrentColumn(uzel* firstCol, HeaderFields& h) {
  uzel* c = firstCol;
  while (c->Seq != 0 && c->EndPos < h.CursorX && c->Next) c = c->Next;
  if (c->Seq != 0) return c;
  while (c && static_cast<long long>(c->EndPos) - h.ScrollX < h.CursorX) c = c->Next;
  if (c) return c;
  h.CursorX = firstCol->StartPos + 1;
  h.ScrollX = 0;
  return firstCol;
}

int Clamped(long long v, long long lo, long long hi) { return static_cast<int>(std::clamp(v, lo, hi)); }

// The view fields of the header line say where the table was shown; a value
// no view can have is brought into range: the scroll offsets into the table,
// the cursor onto the first column's first position or right of it (a cursor
// beyond every column is the current column's business), the view's size to
// at least one character and line and at most a work sheet's, the window's
// place to what a screen coordinate holds.
void BringViewIntoRange(HeaderFields& h, int lineLength, int rowCount) {
  h.ScrollX = Clamped(h.ScrollX, 0, lineLength);
  h.ScrollY = Clamped(h.ScrollY, 0, rowCount);
  h.CursorX = std::max(h.CursorX, 2);
  h.ViewCols = Clamped(h.ViewCols, 1, kMaxView);
  h.ViewRows = Clamped(h.ViewRows, 1, kMaxView);
  h.Left = Clamped(h.Left, -kMaxPixel, kMaxPixel);
  h.Top = Clamped(h.Top, -kMaxPixel, kMaxPixel);
}

// The grid text of every row again, from a second pass over the lines, once
// the columns have their final borders. The rows must be those of the first
// pass: a file that changed in between is not read.
template <class Lines>
bool RebuildRowTexts(Lines& lines, ParsedFile& f, const Borders& borders) {
  std::string_view line;
  if (!lines.Restart() || !lines.Next(line) || !lines.Next(line)) return false;
  uzel again;
  for (uzel* r = f.rows.first; r; r = r->Next) {
    std::string_view cells;
    if (!lines.Next(line) || !ParseRowFields(line, again, cells)) return false;
    if (again.LineNo() != r->LineNo() || again.Seq != r->Seq || (again.HeadNo == 0) != (r->HeadNo == 0)) return false;
    if (!PutRowText(f, *r, cells, borders)) return false;
  }
  return lines.StillSame();
}

template <class Lines>
bool ParseVelkText(Lines& lines, ParsedFile& f) {
  std::string_view line;
  if (!lines.Next(line) || !ParseHeaderLine(line, f.header)) return false;
  Borders borders;
  if (!lines.Next(line) || !ParseColumnLine(line, borders.ends)) return false;
  const std::size_t columns = borders.Count();
  const int length = borders.Length();

  // Row lines up to the trailer, which is required. Header rows come first
  // and are numbered from 1 in order; line numbers increase from row to row.
  // One node per line after the two above (allocated a few thousand ahead).
  Needs needs;
  needs.body.assign(columns, 0);
  // The grid texts are built as the rows are read while the lines are known
  // to keep their borders: a column without an inner position gets one (a
  // cell must have room for the cursor), and a table whose lines are far
  // longer than the longest row line of its file has its columns narrowed.
  // Otherwise they are built in a second pass once the columns are fitted.
  bool fits = true;
  for (std::size_t c = 0; c < columns; ++c) fits = fits && borders.Width(c, 1) >= 1;
  std::size_t longest = 0;  // the longest row line so far
  long long rowCount = 0;
  int headNo = 0;
  bool anyBody = false;
  for (;;) {
    if (!lines.Next(line)) return false;
    if (IsTrailer(line)) {
      if (!f.rows.first) return false;
      break;
    }
    longest = std::max(longest, line.size());
    uzel* row = f.rows.Append();
    std::string_view cells;
    if (!ParseRowFields(line, *row, cells)) return false;
    if (!f.rows.first->Next && !PassesFormatTest(line, *row)) return false;
    if (row->HeadNo != 0) {
      if (anyBody) return false;  // a header row below the body
      row->HeadNo = ++headNo;
    }
    anyBody = anyBody || row->HeadNo == 0;
    if (row->LineNo() < 0 || row->LineNo() > kMaxLineNo || (row->Prev && row->LineNo() <= row->Prev->LineNo())) return false;
    if (row->Seq < 0 || row->Seq > kMaxLineNo || row->NodePos < 0 || row->NodePos > length) return false;
    ++rowCount;
    // The padding makes the grid larger than the file: within the budget,
    // or left to the second pass, where it is checked once more.
    const long long grid = static_cast<long long>(length) * rowCount;
    if (fits && (static_cast<std::size_t>(length) > longest + kSpareLine || grid > GridBudget(lines.Size())))
      fits = false;
    if (fits && row->HeadNo == 0) {
      // A body row is measured as its line is built, in one look at its cells.
      bool wellFormed = false;
      fits = PutRowText(f, *row, cells, borders, &needs, &wellFormed);
      if (!wellFormed) return false;
    } else {
      if (!MeasureRowCells(*row, cells, columns, needs)) return false;
      if (fits) fits = PutRowText(f, *row, cells, borders);
    }
    if (!fits) row->Text.clear();
  }
  if (!anyBody) return false;  // every table has a body row
  // Lines after "<Notadrt>" belong to no field and are passed over.
  if (line == "<adrt>") {
    f.addrLines = std::make_unique<std::vector<std::string>>();
    while (lines.Next(line)) f.addrLines->emplace_back(line);
  }

  // The first row's NodePos is the right border of the fixed part: it must
  // be the end of a column, or the table would have no tree level at all or
  // a column cut by the fixed part, and its cells would not show.
  if (!std::binary_search(borders.ends.begin(), borders.ends.end(), f.rows.first->NodePos)) return false;

  HeaderFields& h = f.header;
  if (!fits) {
    const Borders given = borders;
    if (!FitColumns(borders, needs, longest)) return false;
    if (static_cast<long long>(borders.Length()) * rowCount > GridBudget(lines.Size())) return false;
    for (uzel* r = f.rows.first; r; r = r->Next) r->NodePos = static_cast<int>(MovedPosition(r->NodePos, given, borders));
    h.CursorX = Clamped(MovedPosition(h.CursorX, given, borders), INT_MIN, INT_MAX);
    if (!RebuildRowTexts(lines, f, borders)) return false;
  }

  const int fixedEdge = f.rows.first->NodePos;
  BuildColumns(borders, fixedEdge, f.cols);
  if (h.Kind == kKindWorkSheet) DeriveColumnTypes(f.rows.first, f.cols.first);
  for (const uzel* r = f.rows.first; r; r = r->Next)
    if (r->HeadNo == 0) {
      f.cols.first->SetLineNo(r->LineNo() - 1);
      break;
    }
  f.rows.first->Kind = 0;

  for (uzel* r = f.rows.first; r && !f.curRow; r = r->Next)
    if (r->LineNo() == h.CurLineNo) f.curRow = r;
  if (!f.curRow) {
    f.curRow = f.rows.first;
    h.CurLineNo = f.curRow->LineNo();
  }
  BringViewIntoRange(h, borders.Length(), static_cast<int>(rowCount));
  f.curCol = FindCurrentColumn(f.cols.first, h);
  return true;
}

// Hands the parsed file over to `w`, freeing the table it held before.
void Commit(Session& s, okno2& w, ParsedFile& f, const std::string& path) {
  FreeRecordNodes(s, w);
  const HeaderFields& h = f.header;
  w.Name = h.Name;
  w.NewFlag = h.NewFlag;
  w.LevelLock = h.LevelLock;
  w.Kind = h.Kind;
  w.ScrollX = h.ScrollX;
  w.CurLineNo = h.CurLineNo;
  w.CursorX = h.CursorX;
  w.TabNo = 0;  // a record read from a file has no tab yet
  w.ScrollY = h.ScrollY;
  w.Reserved1 = h.Reserved1;
  w.Reserved2 = h.Reserved2;
  w.Reserved3 = h.Reserved3;
  w.Left = h.Left;
  w.Top = h.Top;
  w.ViewCols = h.ViewCols;
  w.ViewRows = h.ViewRows;
  w.FirstRow = f.rows.first;
  w.LastRow = f.rows.last;
  w.FirstCol = f.cols.first;
  w.LastCol = f.cols.last;
  w.CurRow = f.curRow;
  w.CurCol = f.curCol;
  w.TopRowSeen = nullptr;
  f.rows.Release();
  f.cols.Release();
  w.AddrLines = std::move(f.addrLines);
  w.FileName = path;
}

}  // namespace

std::uint8_t ReadVelkFile(Session& s, const std::string& path) {
  if (!s.CurWin) throw std::logic_error("ReadVelkFile: no current window record");
  std::string error;
  FileReader file;
  if (!file.Open(path, error)) {
    s.Messages().ReportError(std::string(kOpenErrorKind) + "\n" + error);
    return kReadCannotOpen;
  }
  // The file is read in pieces as it is parsed, never held whole.
  FileLines lines(file);
  ParsedFile parsed;
  const bool ok = ParseVelkText(lines, parsed);
  if (lines.Failed()) {
    s.Messages().ReportError(std::string(kOpenErrorKind) + "\n" + lines.Error());
    return kReadCannotOpen;
  }
  if (!ok) {
    s.Messages().Inform(kNotVelk);
    return kReadNotVelk;
  }
  Commit(s, *s.CurWin, parsed, path);
  return kReadOk;
}

std::uint8_t ReadVelkBytes(Session& s, std::string_view bytes, const std::string& path) {
  if (!s.CurWin) throw std::logic_error("ReadVelkBytes: no current window record");
  ParsedFile parsed;
  LineCursor lines(bytes);
  if (!ParseVelkText(lines, parsed)) {
    s.Messages().Inform(kNotVelk);
    return kReadNotVelk;
  }
  Commit(s, *s.CurWin, parsed, path);
  return kReadOk;
}

}  // namespace velk
