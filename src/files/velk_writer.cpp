// WriteVelkFile and EncodeRowCells: the current window record in the VELK data
// format. Whatever the writer writes, the reader reads back; a record that
// could not come back is refused with a reason instead of being written.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "files/file_io.h"
#include "files/velk_format.h"
#include "model/table_image.h"

namespace velk {

namespace {

// The markers and the line ending, with their lengths known.
constexpr std::string_view kCellEnd = "#0";
constexpr std::string_view kCellOpen = "#{";
constexpr std::string_view kLineEnd = "\r\n";

constexpr const char* kErrBorders = "границы ячеек не совпадают с границами колонок";
constexpr const char* kErrMarkers = "текст ячейки содержит «#0» или «#{»";
constexpr const char* kErrLineBreak = "текст ячейки содержит перевод строки";
constexpr const char* kErrNoTable = "В таблице нет строк или колонок";
constexpr const char* kErrNoBody = "В таблице нет ни одной строки данных";
constexpr const char* kErrColumns = "Колонки таблицы не следуют одна за другой от позиции 1";
constexpr const char* kErrName = "Имя окна содержит запятую или перевод строки";
constexpr const char* kErrFixedEdge = "Фиксированная часть таблицы не кончается на границе колонки";
constexpr const char* kErrAddrLine = "Строка списка адресов содержит перевод строки";
constexpr const char* kErrOneColumn =
    "Таблицу из одной колонки, первая строка которой — строка данных, нельзя записать в формате VELK";
constexpr const char* kNoRecord = "Нет текущей таблицы";

void AppendInt(std::string& out, int v) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

std::string_view TrimRight(std::string_view t) {
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

bool HasLineBreak(std::string_view t) { return t.find_first_of("\r\n") != std::string_view::npos; }

// What keeps a cell text out of the file, in one pass over it: the border
// byte (a border where no column ends), a marker ("#0", "#{": the format has
// no escape) or a line break. Null when the text can be carried.
const char* CellTextProblem(std::string_view cell) {
  const std::size_t n = cell.size();
  // Eight bytes at a time up to the first word that may hold one of them
  // (most cells hold none), then byte by byte.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  auto holds = [](std::uint64_t v, unsigned char b) {
    const std::uint64_t x = v ^ (kOnes * b);
    return ((x - kOnes) & ~x & kHigh) != 0;
  };
  std::size_t i = 0;
  for (; n - i >= 8; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, cell.data() + i, 8);
    if (holds(v, static_cast<unsigned char>(kBorder)) || holds(v, '\r') || holds(v, '\n') || holds(v, '#')) break;
  }
  for (; i < n; ++i) {
    const char ch = cell[i];
    if (ch == kBorder) return kErrBorders;
    if (ch == '\r' || ch == '\n') return kErrLineBreak;
    if (ch == '#' && i + 1 < n && (cell[i + 1] == '0' || cell[i + 1] == '{')) return kErrMarkers;
  }
  return nullptr;
}

}  // namespace

bool EncodeRowCells(const okno2& win, const uzel& row, std::string& out, std::string* error) {
  const std::size_t mark = out.size();
  auto fail = [&](const char* why) {
    out.resize(mark);
    if (error) *error = why;
    return false;
  };
  const uzel* first = win.FirstCol;
  const std::string_view t = row.Text;
  const int length = static_cast<int>(t.size());
  if (!first || first->StartPos != 1 || win.LastCol->EndPos != length || t[0] != kBorder) return fail(kErrBorders);

  // The columns must follow each other from position 1 and stay inside the
  // line; this is what makes the indexing below safe.
  auto columnFits = [length](const uzel* c, int start) {
    return c->StartPos == start && c->EndPos > start && c->EndPos <= length;
  };

  if (row.HeadNo == 0) {
    // Body row: a border at every column border, none anywhere else. The
    // cells are written in place: with their marks they take at most twice
    // the line (every column is at least one character wide).
    out.resize(mark + 2 + 2 * t.size());
    char* o = out.data() + mark;
    std::memcpy(o, kCellEnd.data(), 2);
    o += 2;
    int start = 1;
    for (const uzel* c = first; c; c = c->Next) {
      if (!columnFits(c, start) || t[static_cast<std::size_t>(c->EndPos - 1)] != kBorder) return fail(kErrBorders);
      const std::string_view cell(t.data() + c->StartPos, static_cast<std::size_t>(c->EndPos - c->StartPos - 1));
      if (const char* why = CellTextProblem(cell)) return fail(why);
      const std::string_view kept = TrimRight(cell);
      std::memcpy(o, kept.data(), kept.size());
      o += kept.size();
      std::memcpy(o, kCellEnd.data(), 2);
      o += 2;
      start = c->EndPos;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return true;
  }

  // Header row: a cell runs from a column's start to the first column end that
  // holds a border, and counts the columns in between. A border where no
  // column ends cannot be told apart in the file.
  int start = 1;
  for (const uzel* c = first; c; c = c->Next) {
    const uzel* cellFirst = c;
    int span = 0;
    for (;;) {
      if (!columnFits(c, start)) return fail(kErrBorders);
      start = c->EndPos;
      ++span;
      if (t[static_cast<std::size_t>(c->EndPos - 1)] == kBorder) break;
      c = c->Next;
      if (!c) return fail(kErrBorders);
    }
    const std::string_view cell(t.data() + cellFirst->StartPos,
                                static_cast<std::size_t>(c->EndPos - cellFirst->StartPos - 1));
    if (const char* why = CellTextProblem(cell)) return fail(why);
    out += kCellOpen;
    AppendInt(out, span);
    out += '}';
    out += TrimRight(cell);
  }
  out += kCellEnd;
  return true;
}

namespace {

// What the reader could not read back, found before anything is written; the
// rows themselves are checked as they are encoded. `first` is the first row
// (null for none), `anyBody` whether a body row follows the header.
const char* RecordProblem(const okno2& w, const uzel* first, bool anyBody) {
  if (!first || !w.FirstCol) return kErrNoTable;
  if (w.Name.find(',') != std::string::npos || HasLineBreak(w.Name)) return kErrName;
  int start = 1;
  for (const uzel* c = w.FirstCol; c; c = c->Next) {
    if (c->StartPos != start || c->EndPos <= start) return kErrColumns;
    start = c->EndPos;
  }
  // The first row's NodePos, where the fixed part ends, is read back only
  // when it is the end of a column.
  bool edgeOnBorder = false;
  for (const uzel* c = w.FirstCol; c; c = c->Next) edgeOnBorder = edgeOnBorder || c->EndPos == first->NodePos;
  if (!edgeOnBorder) return kErrFixedEdge;
  if (!anyBody) return kErrNoBody;
  if (w.AddrLines)
    for (const std::string& a : *w.AddrLines)
      if (HasLineBreak(a)) return kErrAddrLine;
  return nullptr;
}

bool AnyBodyRow(const okno2& w) {
  for (const uzel* r = w.FirstRow; r; r = r->Next)
    if (r->HeadNo == 0) return true;
  return false;
}

const char* RecordProblem(const okno2& w) { return RecordProblem(w, w.FirstRow, AnyBodyRow(w)); }

// The rows of a record, one after the other, to `put` (false stops).
struct RecordRows {
  const okno2& w;
  template <class Put>
  bool operator()(Put&& put) const {
    for (const uzel* r = w.FirstRow; r; r = r->Next)
      if (!put(*r)) return false;
    return true;
  }
};

// The file text of `w` appended to `out`, handed to `flush` whenever it
// holds more than `piece` bytes (flush takes what it wants and may clear
// `out`). The rows come from `rows` (RecordRows: the record's own), the
// first of them `first`. False with the reason in `error` at the first row
// that cannot be written; what was appended then is taken back.
template <class Rows, class Flush>
bool EncodeInPieces(const okno2& w, const uzel* first, bool anyBody, Rows&& rows, std::string& out,
                    std::size_t piece, Flush&& flush, std::string& error) {
  const std::size_t mark = out.size();
  auto fail = [&](std::string why) {
    out.resize(mark);
    error = std::move(why);
    return false;
  };
  if (const char* why = RecordProblem(w, first, anyBody)) return fail(why);

  // Header line: the scalar fields in record order.
  out += w.Name;
  for (int v : {int{w.NewFlag}, int{w.LevelLock}, int{w.Kind}, w.ScrollX, w.CurLineNo, w.CursorX, w.TabNo,
                w.ScrollY, int{w.Reserved1}, int{w.Reserved2}, int{w.Reserved3}, w.Left, w.Top, w.ViewCols,
                w.ViewRows}) {
    out += ',';
    AppendInt(out, v);
  }
  out += kLineEnd;

  // Column line: every column's start, then the last column's end.
  for (const uzel* c = w.FirstCol; c; c = c->Next) {
    AppendInt(out, c->StartPos);
    out += ',';
  }
  AppendInt(out, w.LastCol->EndPos);
  out += kLineEnd;

  // Row lines.
  int index = 0;
  std::string why;
  bool failed = false;
  const bool rowsDone = rows([&](const uzel& r) {
    ++index;
    // The row's numbers, each after its ',' but the line number, in one append.
    char fields[8 * 12];
    char* at = fields;
    for (int v : {int{r.Reserved}, r.StartPos, r.EndPos, r.Seq, r.NodePos, int{static_cast<unsigned char>(r.Kind)},
                  r.HeadNo}) {
      at = std::to_chars(at, fields + sizeof fields, v).ptr;
      *at++ = ',';
    }
    at = std::to_chars(at, fields + sizeof fields, r.LineNo()).ptr;
    out.append(fields, at);
    const std::size_t cells = out.size();
    if (!EncodeRowCells(w, r, out, &why)) {
      fail("Строка " + std::to_string(index) + ": " + why);
      failed = true;
      return false;
    }
    if (index == 1 && r.HeadNo == 0 && w.FirstCol == w.LastCol) {
      // The reader knows a VELK file by three '#' in its first row line.
      int hashes = 0;
      for (std::size_t i = cells; i < out.size(); ++i) hashes += out[i] == '#';
      if (hashes < 3) {
        fail(kErrOneColumn);
        failed = true;
        return false;
      }
    }
    out += kLineEnd;
    if (out.size() - mark > piece && !flush(out)) {
      fail(error);
      failed = true;
      return false;
    }
    return true;
  });
  if (failed || !rowsDone) return false;

  // Trailer.
  if (w.AddrLines) {
    out += "<adrt>\r\n";
    for (const std::string& a : *w.AddrLines) {
      out += a;
      out += kLineEnd;
    }
  } else {
    out += "<Notadrt>\r\n";
  }
  return flush(out);
}

}  // namespace

bool EncodeVelkText(const okno2& w, std::string& out, std::string& error) {
  std::size_t estimate = 128;
  if (!RecordProblem(w)) {
    for (const uzel* r = w.FirstRow; r; r = r->Next) estimate += r->Text.size() + 48;
    if (w.AddrLines)
      for (const std::string& a : *w.AddrLines) estimate += a.size() + 2;
  }
  out.reserve(out.size() + estimate);
  return EncodeInPieces(w, w.FirstRow, AnyBodyRow(w), RecordRows{w}, out, SIZE_MAX,
                        [](std::string&) { return true; }, error);
}

bool EncodeVelkPieces(const okno2& w, std::size_t piece, const std::function<bool(std::string_view)>& put,
                      std::string& error) {
  std::string buffer;
  buffer.reserve(piece + 4096);
  return EncodeInPieces(
      w, w.FirstRow, AnyBodyRow(w), RecordRows{w}, buffer, piece,
      [&](std::string& out) {
        if (!put(out)) return false;
        out.clear();
        return true;
      },
      error);
}

bool EncodeVelkImage(const TableImage& im, std::string& out, std::string& error) {
  if (!im.Header) {
    error = kErrNoTable;
    return false;
  }
  // The record's fields and columns as a record of their own; the rows pass
  // one by one through one node.
  const std::unique_ptr<okno2> w = BuildRecordWithoutRows(im);
  uzel first, row;
  bool anyBody = false;
  for (const NodeImage& m : im.Rows) anyBody = anyBody || m.HeadNo == 0;
  if (!im.Rows.empty()) first.NodePos = im.Rows.front().NodePos;
  std::size_t estimate = 128 + im.RowTexts.size() + 48 * im.Rows.size();
  out.reserve(out.size() + estimate);
  const auto rows = [&](auto&& put) {
    std::size_t at = 0;
    for (const NodeImage& m : im.Rows) {
      PutNodeImage(m, std::string_view(im.RowTexts).substr(at, m.TextSize), row);
      at += m.TextSize;
      if (!put(row)) return false;
    }
    return true;
  };
  return EncodeInPieces(*w, im.Rows.empty() ? nullptr : &first, anyBody, rows, out, SIZE_MAX,
                        [](std::string&) { return true; }, error);
}

WriteResult WriteVelkFile(Session& s, const std::string& path) {
  WriteResult result;
  if (!s.CurWin) return {false, kNoRecord};
  const okno2& w = *s.CurWin;
  // A record that cannot be written is refused before the file is touched.
  if (const char* why = RecordProblem(w)) return {false, why};
  // The text goes to the file through a buffer of kPiece bytes, never whole.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  const ContentsProducer produce = [&w](const ContentsSink& put, std::string& error) {
    std::string buffer;
    buffer.reserve(kPiece + 4096);
    return EncodeInPieces(
        w, w.FirstRow, AnyBodyRow(w), RecordRows{w}, buffer, kPiece,
        [&](std::string& out) {
          if (!put(out)) return false;
          out.clear();
          return true;
        },
        error);
  };
  if (!ReplaceFileContentsWith(path, produce, result.error)) result.ok = false;
  return result;
}

}  // namespace velk
