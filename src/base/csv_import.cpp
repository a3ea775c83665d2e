// The import of CSV records as a table or a base. A first pass over the
// records checks them and finds the columns' widths (and a base's types); a
// second pass reads them again and builds the rows, side by side in node and
// line chunks as the reader lays out a table file, linked into the record
// only when all is well. No copy of the records is held between the passes.
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "calc/numbers.h"
#include "files/csv.h"
#include "base/csv_table.h"
#include "files/file_io.h"
#include "model/cp1251.h"
#include "model/nodes.h"

namespace velk {

namespace {

constexpr const char* kDateColumn = "DTNow";
// The longest line and the largest grid (characters) an import builds.
constexpr long long kMaxLine = 1'000'000;
constexpr long long kMaxGrid = 1'000'000'000;

std::string Where(int line, int column) {
  return "строка " + std::to_string(line) + ", колонка " + std::to_string(column);
}

// What makes a field's text impossible in a table cell (UTF-8), or null. The
// cp1251 form goes to `out`, without trailing blanks.
const char* CellText(std::string_view in, bool cp1251, bool name, std::string& out) {
  if (cp1251) {
    out.assign(in);
    if (out.find('\x98') != std::string::npos) return "символ, которого нет в кодовой странице 1251";
  } else if (!Utf8ToCp1251(in, out)) {
    return "символ, которого нет в кодовой странице 1251 (или текст не в UTF-8)";
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == '\r' || c == '\n') return "перевод строки внутри поля";
    if (c < 0x20 || c == 0x7F) return "управляющий символ";
    if (out[i] == kBorder) return "символ \"і\" (байт B3), которым таблица разделяет колонки";
    if (c == '#' && i + 1 < out.size() && out[i + 1] == '0') return "сочетание \"#0\", которого файл таблицы не хранит";
    if (c == '#' && i + 1 < out.size() && out[i + 1] == '{') return "сочетание \"#{\", которого файл таблицы не хранит";
    if (name && (c == '{' || c == '}')) return "фигурная скобка в имени колонки";
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return nullptr;
}

int Length(std::string_view t) { return static_cast<int>(t.size()); }

// One line of the grid into `line`: a border at every column border, each
// text at the start of its column. `text(j)` gives the text of column j
// (empty: blank).
template <typename TextOf>
void GridLine(const std::vector<int>& starts, int length, TextOf text, std::string& line) {
  line.assign(static_cast<std::size_t>(length), ' ');
  for (std::size_t j = 0; j < starts.size(); ++j) {
    line[static_cast<std::size_t>(starts[j] - 1)] = kBorder;
    const std::string_view t = text(j);
    std::copy(t.begin(), t.end(), line.begin() + starts[j]);
  }
  line.back() = kBorder;
}

// The records of a CSV text, checked and in cp1251: `onNames(cells)` for
// the first one, `onRecord(cells)` for every further one (cells as many as
// the names, a missing field empty). False with the error, the same on
// every pass over the same text.
template <class OnNames, class OnRecord>
bool ScanCsvRecords(std::string_view text, const CsvImportOptions& o, std::string& error, OnNames&& onNames,
                    OnRecord&& onRecord) {
  csv::Reader reader(text, o.Separator);
  std::vector<std::string> fields;
  std::vector<std::string> cells;
  std::size_t columns = 0;
  bool haveNames = false;
  while (true) {
    const csv::Reader::Status st = reader.Next(fields);
    if (st == csv::Reader::Status::End) break;
    if (st == csv::Reader::Status::Error) {
      error = "Ошибка в файле CSV: " + Where(reader.ErrorLine(), reader.ErrorField()) + ": " + reader.ErrorText();
      return false;
    }
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    const int line = reader.RecordLine();
    if (!haveNames) {
      haveNames = true;
      if (fields.size() < 2) {
        error = "В файле CSV должно быть не меньше двух колонок (" + Where(line, 1) + ")";
        return false;
      }
      if (static_cast<std::size_t>(o.Fixed) > fields.size()) {
        error = "Фиксированных колонок (" + std::to_string(o.Fixed) + ") больше, чем колонок в файле (" +
                std::to_string(fields.size()) + ")";
        return false;
      }
      columns = fields.size();
      cells.resize(columns);
      for (std::size_t j = 0; j < columns; ++j)
        if (const char* why = CellText(fields[j], o.Cp1251, true, cells[j])) {
          error = "Импорт из CSV невозможен: " + Where(line, static_cast<int>(j) + 1) + ": " + why;
          return false;
        }
      onNames(cells);
      continue;
    }
    if (fields.size() > columns) {
      error = "Импорт из CSV невозможен: " + Where(line, static_cast<int>(columns) + 1) +
              ": полей больше, чем имён в первой строке";
      return false;
    }
    for (std::size_t j = 0; j < columns; ++j) {
      if (j >= fields.size()) {
        cells[j].clear();
        continue;
      }
      if (const char* why = CellText(fields[j], o.Cp1251, false, cells[j])) {
        error = "Импорт из CSV невозможен: " + Where(line, static_cast<int>(j) + 1) + ": " + why;
        return false;
      }
    }
    onRecord(cells);
  }
  if (!haveNames) {
    error = "Файл CSV пуст";
    return false;
  }
  return true;
}

}  // namespace

bool ImportCsvText(Session& s, std::string_view text, const CsvImportOptions& o, std::string& error) {
  if (!s.CurWin) return false;
  if (o.Fixed < 1) {
    error = "Число фиксированных колонок должно быть не меньше 1";
    return false;
  }
  if (!csv::IsValidSeparator(o.Separator)) {
    error = "Этот символ не может разделять поля";
    return false;
  }
  if (!o.Cp1251 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  // The first pass: the names, the widths, the number of records and, for
  // a base, what every column's values are (a number, a date).
  std::vector<std::string> names;
  std::vector<int> widths;
  std::size_t records = 0;
  std::vector<char> number, date, any;
  const bool ok = ScanCsvRecords(
      text, o, error,
      [&](const std::vector<std::string>& cells) {
        names = cells;
        for (const std::string& n : names) widths.push_back(std::max(1, Length(n)));
        number.assign(names.size(), 1);
        date.assign(names.size(), 1);
        any.assign(names.size(), 0);
      },
      [&](const std::vector<std::string>& cells) {
        ++records;
        for (std::size_t j = 0; j < cells.size(); ++j) {
          widths[j] = std::max(widths[j], Length(cells[j]));
          if (!o.Base || !(number[j] || date[j])) continue;
          std::string_view t = cells[j];
          while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
          if (t.empty()) continue;
          any[j] = 1;
          if (number[j] && !IsNumberCell(s.Formats, t)) number[j] = 0;
          DateValue d;
          if (date[j] && !TextToDateTime(s, t, d)) date[j] = 0;
        }
      });
  if (!ok) return false;
  const std::size_t csvColumns = names.size();
  const std::size_t fixed = static_cast<std::size_t>(o.Fixed);

  // A base: named columns, the types guessed, the date column.
  std::vector<char> types;
  bool addDate = false;
  std::string today;
  if (o.Base) {
    std::set<std::string_view> seen;
    for (std::size_t j = 0; j < names.size(); ++j) {
      if (names[j].empty()) {
        error = "Импорт базы невозможен: " + Where(1, static_cast<int>(j) + 1) + ": у колонки нет имени";
        return false;
      }
      if (!seen.insert(names[j]).second) {
        error = "Импорт базы невозможен: " + Where(1, static_cast<int>(j) + 1) + ": дублирование имени колонки";
        return false;
      }
    }
    for (std::size_t j = 0; j < names.size(); ++j)
      types.push_back(!any[j] ? 'C' : number[j] ? 'F' : date[j] ? 'D' : 'C');
    addDate = names.back() != kDateColumn;
    if (addDate) {
      today = DateToText(s.Formats, DateOnly(CurrentDateTime(s)));
      names.emplace_back(kDateColumn);
      widths.push_back(std::max(Length(kDateColumn), Length(today)));
      types.push_back('D');
    } else {
      types.back() = 'D';
    }
  }

  // Every line of the grid is as long as all columns together: a table whose
  // grid would not fit in memory is refused before anything is built.
  const std::size_t columns = names.size();
  long long total = 1;
  for (const int w : widths) total += w + 1;
  const long long lines = static_cast<long long>(records) + 3;
  if (total > kMaxLine || total * lines > kMaxGrid) {
    error = "Импорт из CSV невозможен: таблица из " + std::to_string(lines) + " строк по " + std::to_string(total) +
            " символов слишком велика";
    return false;
  }
  std::vector<int> starts(columns);
  int pos = 1;
  for (std::size_t j = 0; j < columns; ++j) {
    starts[j] = pos;
    pos += widths[j] + 1;
  }
  const int length = pos;
  const int fixedEnd = starts[fixed - 1] + widths[fixed - 1] + 1;

  // The rows, built apart: their nodes side by side, their lines back to
  // back in chunks.
  const std::size_t rowCount = 1 + (o.Base ? 2 : 0) + std::max<std::size_t>(records, o.Base ? 0 : 1);
  uzel* ahead = NewNodeRun(rowCount);
  uzel* first = nullptr;
  uzel* last = nullptr;
  auto append = [&]() {
    uzel* r = ahead;
    ahead = r->Next;
    r->Next = nullptr;
    r->Prev = last;
    if (last) last->Next = r;
    else first = r;
    last = r;
    return r;
  };
  LineChunks chunks;
  std::string grid;
  auto named = [&](std::size_t j) -> std::string_view { return names[j]; };
  uzel* head = append();
  head->HeadNo = 1;
  head->SetLineNo(1);
  head->NodePos = fixedEnd;
  GridLine(starts, length, named, grid);
  chunks.Put(head->Text, grid);
  int lineNo = 1;
  if (o.Base) {
    const std::string letters(types.begin(), types.end());
    for (int k = 0; k < 2; ++k) {
      uzel* r = append();
      r->NodePos = 1;
      r->SetLineNo(lineNo += 2);
      if (k == 0) GridLine(starts, length, named, grid);
      else GridLine(starts, length, [&](std::size_t j) { return std::string_view(letters).substr(j, 1); }, grid);
      chunks.Put(r->Text, grid);
    }
  }
  // The second pass: the records again, each compared with the one before
  // it in the fixed columns.
  std::vector<std::string> prev(csvColumns);
  std::size_t i = 0;
  const bool again = ScanCsvRecords(
      text, o, error, [](const std::vector<std::string>&) {},
      [&](const std::vector<std::string>& cells) {
        if (i == records) return;  // never: the text is the first pass's
        std::size_t equal = 0;
        if (i > 0)
          while (equal < fixed && cells[equal] == prev[equal]) ++equal;
        uzel* r = append();
        const bool further = i > 0 && equal == fixed;  // a further line of the node above
        if (further) {
          r->SetLineNo(r->Prev->LineNo() + 1);
          r->NodePos = r->Prev->NodePos;
          if (r->Prev->Seq == 0) r->Prev->Seq = 1;
          r->Seq = r->Prev->Seq + 1;
        } else {
          r->SetLineNo(lineNo += 2);
          r->NodePos = starts[equal];
        }
        lineNo = r->LineNo();
        const std::size_t from = further ? fixed : equal;
        GridLine(
            starts, length,
            [&](std::size_t j) -> std::string_view {
              if (j < from) return {};
              if (j >= csvColumns) return today;
              return cells[j];
            },
            grid);
        chunks.Put(r->Text, grid);
        for (std::size_t j = 0; j < fixed; ++j) prev[j] = cells[j];
        ++i;
      });
  if (!again) {
    FreeNodeList(first);
    FreeNodeList(ahead);
    return false;
  }
  if (records == 0 && !o.Base) {
    uzel* r = append();
    r->NodePos = 1;
    r->SetLineNo(3);
    GridLine(starts, length, [](std::size_t) { return std::string_view(); }, grid);
    chunks.Put(r->Text, grid);
  }
  FreeNodeList(ahead);

  okno2& w = *s.CurWin;
  w.FreeNodes();
  w.FirstRow = first;
  w.LastRow = last;
  for (std::size_t j = 0; j < columns; ++j) {
    auto* c = new uzel;
    c->StartPos = starts[j];
    c->EndPos = starts[j] + widths[j] + 1;
    c->Seq = j < fixed ? static_cast<int>(j) + 1 : 0;
    if (o.Base) c->Kind = types[j];
    c->Prev = w.LastCol;
    if (w.LastCol) w.LastCol->Next = c;
    else w.FirstCol = c;
    w.LastCol = c;
  }
  // The order index of both lists, so that no later step counts rows.
  RenumberIndexFrom(w.FirstRow);
  RenumberIndexFrom(w.FirstCol);
  w.FirstCol->SetLineNo(first->Next->LineNo() - 1);
  w.CurRow = first->Next;
  w.CurCol = w.FirstCol;
  w.CurLineNo = w.CurRow->LineNo();
  w.CursorX = 2;
  w.ScrollX = w.ScrollY = 0;
  w.TabNo = 0;
  if (o.Base) {
    w.Name = "TCTB";
    w.Kind = kKindWorkSheet;
    w.ViewCols = w.ViewRows = 32000;
  } else {
    w.Name.clear();
    w.Kind = kKindTable;
    w.ViewCols = 77;
    w.ViewRows = 19;
  }
  return true;
}

bool ImportCsvFile(Session& s, const std::string& path, const CsvImportOptions& o, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, error)) return false;
  return ImportCsvText(s, bytes, o, error);
}

}  // namespace velk
