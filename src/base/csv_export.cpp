// The export of a table as CSV records.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "calc/numbers.h"
#include "files/csv.h"
#include "base/csv_table.h"
#include "files/file_io.h"
#include "model/cp1251.h"

namespace velk {

namespace {

// The text between two positions of a row's line (first to before `end`),
// without its trailing blanks.
std::string_view Slice(const uzel& row, int first, int end) {
  const int len = static_cast<int>(row.Text.size());
  first = std::max(first, 1);
  end = std::min(end, len + 1);
  if (end <= first) return {};
  std::string_view t(row.Text.data() + first - 1, static_cast<std::size_t>(end - first));
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

std::string_view BodyCell(const uzel& row, const uzel& col) { return Slice(row, col.StartPos + 1, col.EndPos); }

// The cells of a header row: a cell starts at each border and gives its text
// to the column it starts in.
std::vector<std::string> HeaderFields(const okno2& win, const uzel& row) {
  std::vector<std::string> out;
  for (const uzel* c = win.FirstCol; c; c = c->Next) {
    if (row.At(c->StartPos) != kBorder) {
      out.emplace_back();
      continue;
    }
    int end = c->StartPos + 1;
    while (end <= static_cast<int>(row.Text.size()) && row.At(end) != kBorder) ++end;
    out.emplace_back(Slice(row, c->StartPos + 1, end));
  }
  return out;
}

// Whether a types row stands in `row`: every cell empty or one of the type
// letters, and at least one not empty.
bool LooksLikeTypesRow(const okno2& win, const uzel& row) {
  bool any = false;
  for (const uzel* c = win.FirstCol; c; c = c->Next) {
    std::string_view t = BodyCell(row, *c);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    if (t.empty()) continue;
    const char k = Cp1251Upper(t.front());
    if (k != 'C' && k != 'F' && k != 'D' && k != '$' && k != 'P') return false;
    any = true;
  }
  return any;
}

bool AllDigits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number in the money form: an optional sign, digits grouped by three with
// blanks, an optional decimal part.
bool GroupedNumber(const NumberFormats& f, std::string_view t) {
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  std::string_view frac;
  if (const auto d = t.find(f.DecimalSeparator); d != std::string_view::npos) {
    frac = t.substr(d + 1);
    t = t.substr(0, d);
    if (!AllDigits(frac)) return false;
  }
  const auto first = t.find(f.ThousandSeparator);
  if (first == std::string_view::npos) return AllDigits(t);
  if (first == 0 || first > 3 || !AllDigits(t.substr(0, first))) return false;
  t.remove_prefix(first);
  while (!t.empty()) {
    if (t.size() < 4 || t[0] != f.ThousandSeparator || !AllDigits(t.substr(1, 3))) return false;
    t.remove_prefix(4);
  }
  return true;
}

// The plain form of a number cell ("1 234,50" gives "1234.50"); any other
// text is returned as it is.
std::string PlainNumber(const NumberFormats& f, std::string_view cell) {
  std::string_view t = cell;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (!IsNumberCell(f, t)) return std::string(cell);
  std::string out;
  for (const char c : t) {
    if (c == f.ThousandSeparator) continue;
    out.push_back(c == f.DecimalSeparator ? '.' : c);
  }
  return out;
}

}  // namespace

bool IsNumberCell(const NumberFormats& f, std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return !t.empty() && (IsNumberText(f, t) || GroupedNumber(f, t));
}

namespace {

// The CSV text of `win` appended to `out`, handed to `flush` whenever it
// holds more than `piece` bytes (flush takes it and may clear `out`; false
// stops). The records are written one by one with buffers kept from field
// to field: a big table is exported without a second copy of it in memory.
template <class Flush>
bool EncodeCsv(const Session& s, const okno2& win, const CsvExportOptions& o, std::string& out, std::size_t piece,
               Flush&& flush) {
  if (!win.FirstRow || !win.FirstCol) return flush(out);
  std::vector<const uzel*> cols;
  for (const uzel* c = win.FirstCol; c; c = c->Next) cols.push_back(c);
  const int fixedEnd = win.FirstRow->NodePos;
  std::size_t fixedCount = 0;
  while (fixedCount < cols.size() && cols[fixedCount]->EndPos <= fixedEnd) ++fixedCount;

  const uzel* lastHeader = nullptr;
  std::vector<const uzel*> body;
  for (const uzel* r = win.FirstRow; r; r = r->Next) {
    if (r->HeadNo != 0) lastHeader = r;
    else body.push_back(r);
  }

  // A base keeps its column names in its first body row; a base or its
  // stored sheet has the types (or conditions) in the second.
  bool anyType = false;
  for (const uzel* c : cols) anyType = anyType || c->Kind != 0;
  const bool base = win.Kind == kKindWorkSheet || win.Name.rfind("GNRL", 0) == 0 || win.Name.rfind("TCTB", 0) == 0;
  std::size_t firstRecord = 0;
  std::vector<std::string> header;
  if ((base || anyType) && !body.empty()) {
    for (const uzel* c : cols) header.emplace_back(BodyCell(*body[0], *c));
    firstRecord = 1;
    if (body.size() > 1 && (base || LooksLikeTypesRow(win, *body[1]))) firstRecord = 2;
  } else if (lastHeader) {
    header = HeaderFields(win, *lastHeader);
  } else {
    header.assign(cols.size(), std::string());
  }

  std::string utf8, plain;
  auto field = [&](std::size_t j, std::string_view cell) {
    if (j) out.push_back(o.Separator);
    if (o.PlainNumbers) cell = plain = PlainNumber(s.Formats, cell);
    if (!o.Cp1251) {
      utf8.clear();
      AppendCp1251AsUtf8(cell, utf8);
      cell = utf8;
    }
    csv::AppendField(out, cell, o.Separator);
  };
  for (std::size_t j = 0; j < header.size(); ++j) {
    if (j) out.push_back(o.Separator);
    csv::AppendField(out, o.Cp1251 ? header[j] : Cp1251ToUtf8(header[j]), o.Separator);
  }
  out += "\r\n";

  // The node of a fixed column starts on the first body row and on every
  // row two lines below the one before it whose node starts at or left of
  // the column; its text is its lines joined by line feeds, empty lines at
  // its end left out. `node[j]` is the text of the node of column j the
  // current row belongs to, found when the node starts.
  auto starts = [&](std::size_t j, std::size_t i) {
    return i == 0 || (body[i]->LineNo() - body[i - 1]->LineNo() == 2 && body[i]->NodePos <= cols[j]->StartPos);
  };
  std::vector<std::string> node(fixedCount);
  std::string pending;  // line feeds of empty lines not yet known to be inside the text
  for (std::size_t i = 0; i < body.size(); ++i) {
    for (std::size_t j = 0; j < fixedCount; ++j) {
      if (!starts(j, i)) continue;
      std::string& t = node[j];
      t.assign(BodyCell(*body[i], *cols[j]));
      pending.clear();
      for (std::size_t k = i + 1; k < body.size() && !starts(j, k); ++k) {
        const std::string_view line = BodyCell(*body[k], *cols[j]);
        if (line.empty()) {
          pending.push_back('\n');
          continue;
        }
        t.append(pending);
        t.push_back('\n');
        t.append(line);
        pending.clear();
      }
    }
    if (i < firstRecord) continue;
    for (std::size_t j = 0; j < cols.size(); ++j) {
      if (j < fixedCount) field(j, !o.Tree || starts(j, i) || i == firstRecord ? std::string_view(node[j]) : "");
      else field(j, BodyCell(*body[i], *cols[j]));
    }
    out += "\r\n";
    if (out.size() > piece && !flush(out)) return false;
  }
  return flush(out);
}

}  // namespace

std::string CsvTextOf(const Session& s, const okno2& win, const CsvExportOptions& o) {
  std::string out;
  EncodeCsv(s, win, o, out, SIZE_MAX, [](std::string&) { return true; });
  return out;
}

bool ExportCsvFile(const Session& s, const okno2& win, const std::string& path, const CsvExportOptions& o,
                   std::string& error) {
  // The text goes to the file through a buffer of kPiece bytes, never whole.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  const ContentsProducer produce = [&](const ContentsSink& put, std::string&) {
    std::string buffer;
    buffer.reserve(kPiece + 4096);
    return EncodeCsv(s, win, o, buffer, kPiece, [&](std::string& out) {
      if (!put(out)) return false;
      out.clear();
      return true;
    });
  };
  return ReplaceFileContentsWith(path, produce, error);
}

}  // namespace velk
