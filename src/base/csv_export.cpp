// The export of a table as CSV records.
#include <algorithm>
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

std::string CsvTextOf(const Session& s, const okno2& win, const CsvExportOptions& o) {
  std::string out;
  if (!win.FirstRow || !win.FirstCol) return out;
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

  // The node text of every fixed column for every body row: node[j][i] is
  // the number of the node of row i at level j, text[j][n] its text.
  std::vector<std::vector<int>> node(fixedCount, std::vector<int>(body.size()));
  std::vector<std::vector<std::string>> text(fixedCount);
  std::vector<std::vector<bool>> starts(fixedCount, std::vector<bool>(body.size()));
  for (std::size_t j = 0; j < fixedCount; ++j) {
    const uzel& col = *cols[j];
    std::string pending;  // line feeds of empty lines not yet known to be inside the text
    for (std::size_t i = 0; i < body.size(); ++i) {
      const uzel* r = body[i];
      const bool start = i == 0 || (r->LineNo() - body[i - 1]->LineNo() == 2 && r->NodePos <= col.StartPos);
      const std::string_view line = BodyCell(*r, col);
      if (start) {
        text[j].emplace_back(line);
        pending.clear();
      } else if (!line.empty()) {
        std::string& t = text[j].back();
        t.append(pending);
        t.push_back('\n');
        t.append(line);
        pending.clear();
      } else {
        pending.push_back('\n');
      }
      starts[j][i] = start;
      node[j][i] = static_cast<int>(text[j].size()) - 1;
    }
  }

  auto encode = [&](std::string_view cp) { return o.Cp1251 ? std::string(cp) : Cp1251ToUtf8(cp); };
  std::vector<std::string> fields;
  fields.reserve(cols.size());
  for (const std::string& h : header) fields.push_back(encode(h));
  csv::AppendRecord(out, fields, o.Separator);
  for (std::size_t i = firstRecord; i < body.size(); ++i) {
    fields.clear();
    for (std::size_t j = 0; j < cols.size(); ++j) {
      std::string cell;
      if (j < fixedCount) {
        if (!o.Tree || starts[j][i] || i == firstRecord) cell = text[j][static_cast<std::size_t>(node[j][i])];
      } else {
        cell = std::string(BodyCell(*body[i], *cols[j]));
      }
      if (o.PlainNumbers) cell = PlainNumber(s.Formats, cell);
      fields.push_back(encode(cell));
    }
    csv::AppendRecord(out, fields, o.Separator);
  }
  return out;
}

bool ExportCsvFile(const Session& s, const okno2& win, const std::string& path, const CsvExportOptions& o,
                   std::string& error) {
  return ReplaceFileContents(path, CsvTextOf(s, win, o), error);
}

}  // namespace velk
