// ReadVelkFile: the VELK data format into the current window record.
#include <charconv>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "files/file_io.h"
#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/registry.h"

namespace velk {

namespace {

constexpr const char* kOpenErrorKind = "Ошибка открытия файла";
constexpr const char* kNotVelk = "   Ошибка. Это не формат данных VELK   ";
constexpr std::size_t kLineSpare = 16;

// The lines of the file text in order. A line ends at CR LF, CR or LF; a
// final line ending does not make an extra empty line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : rest_(text) {}

  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    std::size_t i = 0;
    const std::size_t n = rest_.size();
    while (i < n && rest_[i] != '\r' && rest_[i] != '\n') ++i;
    line = rest_.substr(0, i);
    if (i < n) i += (rest_[i] == '\r' && i + 1 < n && rest_[i + 1] == '\n') ? 2 : 1;
    rest_.remove_prefix(i);
    return true;
  }

  bool Peek(std::string_view& line) const {
    LineCursor copy = *this;
    return copy.Next(line);
  }

 private:
  std::string_view rest_;
};

// A decimal integer with an optional '-', the whole field, within int.
bool ParseInt(std::string_view field, int& value) {
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  auto [p, ec] = std::from_chars(field.data(), end, value);
  return ec == std::errc() && p == end;
}

// A byte field keeps the low 8 bits of the number read.
bool ParseByte(std::string_view field, std::uint8_t& value) {
  int v;
  if (!ParseInt(field, v)) return false;
  value = static_cast<std::uint8_t>(v);
  return true;
}

// The text up to the next ',' (which is consumed), or false without one.
bool TakeField(std::string_view& rest, std::string_view& field) {
  const std::size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  field = rest.substr(0, comma);
  rest.remove_prefix(comma + 1);
  return true;
}

bool TakeInt(std::string_view& rest, int& value) {
  std::string_view f;
  return TakeField(rest, f) && ParseInt(f, value);
}

bool TakeByte(std::string_view& rest, std::uint8_t& value) {
  std::string_view f;
  return TakeField(rest, f) && ParseByte(f, value);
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

struct ColumnBorders {
  int StartPos;
  int EndPos;
};

// "1," then the end position of every column; the first column starts at 1 and
// every further one where the previous one ends, so the borders must increase.
bool ParseColumnLine(std::string_view line, std::vector<ColumnBorders>& cols) {
  if (line.substr(0, 2) != "1,") return false;
  line.remove_prefix(2);
  int start = 1;
  for (;;) {
    const std::size_t comma = line.find(',');
    int end;
    if (!ParseInt(line.substr(0, comma), end) || end <= start) return false;
    cols.push_back({start, end});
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
  ~NodeList() { FreeNodeList(first); }

  uzel* Append() {
    auto* n = new uzel;
    n->Index = last ? last->Index + 1 : 0;
    n->Prev = last;
    if (last) last->Next = n; else first = n;
    last = n;
    return n;
  }
  void Release() { first = last = nullptr; }

  uzel* first = nullptr;
  uzel* last = nullptr;
};

// Builds row texts in the grid form: cells between border bytes, each cell's
// text left-aligned and padded with blanks to its width.
//
// The padding makes the grid larger than the file. A damaged column line (one
// digit too many in a border) would make it huge, so the grid may take at
// most 256 MiB plus 64 bytes per byte of the file; a real table, whose cells
// are rarely that much wider than their texts, stays far below.
class RowBuilder {
 public:
  RowBuilder(const std::vector<ColumnBorders>& cols, std::size_t fileSize)
      : cols_(cols), length_(cols.back().EndPos), budget_((std::size_t{256} << 20) + 64 * fileSize) {}

  // Body cells: "#0", then every column's text followed by "#0", nothing after.
  bool Body(std::string_view cells, std::string& text) {
    if (cells.substr(0, 2) != "#0") return false;
    cells.remove_prefix(2);
    if (!Begin(text)) return false;
    for (const ColumnBorders& c : cols_) {
      const std::size_t mark = cells.find("#0");
      if (mark == std::string_view::npos) return false;  // fewer cells than columns
      const std::string_view cell = cells.substr(0, mark);
      cells.remove_prefix(mark + 2);
      // "#{" cannot be written back, so it is refused here as well.
      if (cell.find("#{") != std::string_view::npos) return false;
      if (!AppendCell(text, cell, c.EndPos - c.StartPos - 1)) return false;
    }
    return cells.empty() && End(text);  // more cells than columns, or text after the last "#0"
  }

  // Header cells: "#{n}text" per cell spanning n columns, "#0" after the last;
  // the spans cover the columns exactly.
  bool Header(std::string_view cells, std::string& text) {
    if (!Begin(text)) return false;
    std::size_t col = 0;
    while (col < cols_.size()) {
      if (cells.substr(0, 2) != "#{") return false;  // the spans stop short of the last column
      cells.remove_prefix(2);
      const std::size_t close = cells.find('}');
      if (close == std::string_view::npos) return false;
      int span;
      if (!ParseInt(cells.substr(0, close), span) || span < 1 ||
          static_cast<std::size_t>(span) > cols_.size() - col)
        return false;
      cells.remove_prefix(close + 1);
      const std::size_t mark = NextMarker(cells);
      if (mark == std::string_view::npos) return false;
      const int width = cols_[col + static_cast<std::size_t>(span) - 1].EndPos - cols_[col].StartPos - 1;
      if (!AppendCell(text, cells.substr(0, mark), width)) return false;
      cells.remove_prefix(mark);
      col += static_cast<std::size_t>(span);
    }
    return cells == "#0" && End(text);
  }

 private:
  bool Begin(std::string& text) {
    const auto length = static_cast<std::size_t>(length_);
    if (length > budget_ - used_) return false;
    used_ += length;
    text.clear();
    // Room for a few widenings: typing into a full cell widens its column in
    // every line, which would otherwise reallocate every line of the table.
    text.reserve(length + kLineSpare);
    return true;
  }

  // The border before the cell, the text and the padding. Trailing blanks
  // beyond the width lose nothing and are cut; a longer text is refused rather
  // than cut, so that the next save does not lose the user's text.
  static bool AppendCell(std::string& text, std::string_view cell, int width) {
    if (static_cast<int>(cell.size()) > width) cell = TrimRight(cell);
    if (static_cast<int>(cell.size()) > width) return false;
    if (cell.find(kBorder) != std::string_view::npos) return false;
    text.push_back(kBorder);
    text.append(cell);
    text.append(static_cast<std::size_t>(width) - cell.size(), ' ');
    return true;
  }

  bool End(std::string& text) const {
    text.push_back(kBorder);
    return static_cast<int>(text.size()) == length_;
  }

  // Position of the first "#0" or "#{".
  static std::size_t NextMarker(std::string_view s) {
    for (std::size_t p = s.find('#'); p != std::string_view::npos; p = s.find('#', p + 1))
      if (p + 1 < s.size() && (s[p + 1] == '0' || s[p + 1] == '{')) return p;
    return std::string_view::npos;
  }

  const std::vector<ColumnBorders>& cols_;
  int length_;
  std::size_t budget_;
  std::size_t used_ = 0;
};

// One row line into `node`: seven ","-terminated numbers, the line number up to
// the first "#0" (body row) or "#{" (header row), then the row cells. Row Seq
// and HeadNo are kept exactly as read (a group may have more than 255 rows);
// Reserved and Kind keep the low 8 bits.
bool ParseRowLine(std::string_view line, RowBuilder& rows, uzel& node) {
  std::uint8_t kind;
  if (!TakeByte(line, node.Reserved) || !TakeInt(line, node.StartPos) || !TakeInt(line, node.EndPos) ||
      !TakeInt(line, node.Seq) || !TakeInt(line, node.NodePos) || !TakeByte(line, kind) ||
      !TakeInt(line, node.HeadNo))
    return false;
  node.Kind = static_cast<char>(kind);
  const std::size_t cells = line.find(node.HeadNo == 0 ? "#0" : "#{");
  if (cells == std::string_view::npos || !ParseInt(line.substr(0, cells), node.LineNo)) return false;
  line.remove_prefix(cells);
  return node.HeadNo == 0 ? rows.Body(line, node.Text) : rows.Header(line, node.Text);
}

// The test that tells a VELK file from any other text: the first row line
// holds at least three '#'. A table whose first row is a header row of one
// cell over every column has only two, and is a VELK file all the same; such
// a row passes when it is well-formed, which ParseRowLine checks.
bool PassesFormatTest(std::string_view firstRowLine, const uzel& firstRow) {
  int hashes = 0;
  for (char c : firstRowLine)
    if (c == '#' && ++hashes == 3) return true;
  return firstRow.HeadNo != 0;
}

bool IsTrailer(std::string_view line) { return line == "<adrt>" || line == "<Notadrt>"; }

// Everything the file holds, built apart from the current record.
struct ParsedFile {
  HeaderFields header;
  NodeList rows;
  NodeList cols;
  std::unique_ptr<std::vector<std::string>> addrLines;
  uzel* curRow = nullptr;
  uzel* curCol = nullptr;
};

// Column nodes from the borders. Seq numbers the fixed columns: those whose
// EndPos does not exceed the first row's NodePos (the right edge of the fixed
// part of the table).
void BuildColumns(const std::vector<ColumnBorders>& borders, int fixedEdge, NodeList& cols) {
  int prevSeq = 0;
  for (const ColumnBorders& b : borders) {
    uzel* c = cols.Append();
    c->StartPos = b.StartPos;
    c->EndPos = b.EndPos;
    c->Seq = b.EndPos <= fixedEdge ? prevSeq + 1 : 0;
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
  const std::string& t = r->Next->Text;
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

bool ParseVelkText(std::string_view text, ParsedFile& f) {
  LineCursor lines(text);
  std::string_view line;
  if (!lines.Next(line) || !ParseHeaderLine(line, f.header)) return false;
  std::vector<ColumnBorders> borders;
  if (!lines.Next(line) || !ParseColumnLine(line, borders)) return false;
  RowBuilder builder(borders, text.size());

  // Row lines up to the trailer, which is required.
  bool first = true;
  bool anyBody = false;
  for (;;) {
    if (!lines.Next(line)) return false;
    if (IsTrailer(line)) {
      if (first) return false;
      break;
    }
    uzel* row = f.rows.Append();
    if (!ParseRowLine(line, builder, *row)) return false;
    if (first && !PassesFormatTest(line, *row)) return false;
    anyBody = anyBody || row->HeadNo == 0;
    first = false;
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
  const int fixedEdge = f.rows.first->NodePos;
  bool edgeOnBorder = false;
  for (const ColumnBorders& b : borders) edgeOnBorder = edgeOnBorder || b.EndPos == fixedEdge;
  if (!edgeOnBorder) return false;
  BuildColumns(borders, fixedEdge, f.cols);
  HeaderFields& h = f.header;
  if (h.Kind == kKindWorkSheet) DeriveColumnTypes(f.rows.first, f.cols.first);
  for (const uzel* r = f.rows.first; r; r = r->Next)
    if (r->HeadNo == 0) {
      f.cols.first->LineNo = r->LineNo - 1;
      break;
    }
  f.rows.first->Kind = 0;

  for (uzel* r = f.rows.first; r && !f.curRow; r = r->Next)
    if (r->LineNo == h.CurLineNo) f.curRow = r;
  if (!f.curRow) {
    f.curRow = f.rows.first;
    h.CurLineNo = f.curRow->LineNo;
  }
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
  std::string bytes;
  std::string error;
  if (!ReadWholeFile(path, bytes, error)) {
    s.Messages().ReportError(std::string(kOpenErrorKind) + "\n" + error);
    return kReadCannotOpen;
  }
  ParsedFile parsed;
  if (!ParseVelkText(bytes, parsed)) {
    s.Messages().Inform(kNotVelk);
    return kReadNotVelk;
  }
  Commit(s, *s.CurWin, parsed, path);
  return kReadOk;
}

}  // namespace velk
