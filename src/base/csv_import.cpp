// The import of CSV records as a table or a base. The records are read and
// checked in one pass into one buffer; the rows are then built in a second
// pass over that buffer and linked into the record only when all is well.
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

// The records read: all cells, row after row, in one buffer.
struct Cells {
  std::size_t columns = 0;
  std::string bytes;
  std::vector<std::size_t> ends;  // end of every cell in `bytes`
  std::size_t Records() const { return columns ? ends.size() / columns : 0; }
  std::string_view At(std::size_t record, std::size_t column) const {
    const std::size_t k = record * columns + column;
    const std::size_t begin = k == 0 ? 0 : ends[k - 1];
    return std::string_view(bytes).substr(begin, ends[k] - begin);
  }
};

int Length(std::string_view t) { return static_cast<int>(t.size()); }

// One line of the grid: a border at every column border, each text at the
// start of its column. `text(j)` gives the text of column j (empty: blank).
template <typename TextOf>
std::string GridLine(const std::vector<int>& starts, int length, TextOf text) {
  std::string line(static_cast<std::size_t>(length), ' ');
  for (std::size_t j = 0; j < starts.size(); ++j) {
    line[static_cast<std::size_t>(starts[j] - 1)] = kBorder;
    const std::string_view t = text(j);
    std::copy(t.begin(), t.end(), line.begin() + starts[j]);
  }
  line.back() = kBorder;
  return line;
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

  csv::Reader reader(text, o.Separator);
  std::vector<std::string> fields;
  std::vector<std::string> names;
  Cells cells;
  std::vector<int> widths;
  std::string cp;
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
      for (std::size_t j = 0; j < fields.size(); ++j) {
        if (const char* why = CellText(fields[j], o.Cp1251, true, cp)) {
          error = "Импорт из CSV невозможен: " + Where(line, static_cast<int>(j) + 1) + ": " + why;
          return false;
        }
        names.push_back(cp);
        widths.push_back(std::max(1, Length(cp)));
      }
      cells.columns = names.size();
      continue;
    }
    if (fields.size() > cells.columns) {
      error = "Импорт из CSV невозможен: " + Where(line, static_cast<int>(cells.columns) + 1) +
              ": полей больше, чем имён в первой строке";
      return false;
    }
    for (std::size_t j = 0; j < cells.columns; ++j) {
      if (j < fields.size()) {
        if (const char* why = CellText(fields[j], o.Cp1251, false, cp)) {
          error = "Импорт из CSV невозможен: " + Where(line, static_cast<int>(j) + 1) + ": " + why;
          return false;
        }
        cells.bytes.append(cp);
        widths[j] = std::max(widths[j], Length(cp));
      }
      cells.ends.push_back(cells.bytes.size());
    }
  }
  if (!haveNames) {
    error = "Файл CSV пуст";
    return false;
  }
  const std::size_t records = cells.Records();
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
    for (std::size_t j = 0; j < names.size(); ++j) {
      bool number = true, date = true, any = false;
      for (std::size_t i = 0; i < records && (number || date); ++i) {
        std::string_view t = cells.At(i, j);
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        if (t.empty()) continue;
        any = true;
        if (number && !IsNumberCell(s.Formats, t)) number = false;
        DateValue d;
        if (date && !TextToDateTime(s, t, d)) date = false;
      }
      types.push_back(!any ? 'C' : number ? 'F' : date ? 'D' : 'C');
    }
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

  // The rows, built apart.
  uzel* first = nullptr;
  uzel* last = nullptr;
  auto append = [&](uzel* r) {
    r->Prev = last;
    if (last) last->Next = r;
    else first = r;
    last = r;
  };
  auto named = [&](std::size_t j) -> std::string_view { return names[j]; };
  auto* head = new uzel;
  head->HeadNo = 1;
  head->SetLineNo(1);
  head->NodePos = fixedEnd;
  head->Text = GridLine(starts, length, named);
  append(head);
  int lineNo = 1;
  if (o.Base) {
    for (int k = 0; k < 2; ++k) {
      auto* r = new uzel;
      r->NodePos = 1;
      r->SetLineNo(lineNo += 2);
      const std::string letters(types.begin(), types.end());
      r->Text = k == 0 ? GridLine(starts, length, named)
                       : GridLine(starts, length, [&](std::size_t j) { return std::string_view(letters).substr(j, 1); });
      append(r);
    }
  }
  const std::size_t csvColumns = cells.columns;
  for (std::size_t i = 0; i < records; ++i) {
    std::size_t equal = 0;
    if (i > 0)
      while (equal < fixed && cells.At(i, equal) == cells.At(i - 1, equal)) ++equal;
    auto* r = new uzel;
    const bool further = i > 0 && equal == fixed;  // a further line of the node above
    if (further) {
      r->SetLineNo(last->LineNo() + 1);
      r->NodePos = last->NodePos;
      if (last->Seq == 0) last->Seq = 1;
      r->Seq = last->Seq + 1;
    } else {
      r->SetLineNo(lineNo += 2);
      r->NodePos = starts[equal];
    }
    lineNo = r->LineNo();
    const std::size_t from = further ? fixed : equal;
    r->Text = GridLine(starts, length, [&](std::size_t j) -> std::string_view {
      if (j < from) return {};
      if (j >= csvColumns) return today;
      return cells.At(i, j);
    });
    append(r);
  }
  if (records == 0 && !o.Base) {
    auto* r = new uzel;
    r->NodePos = 1;
    r->SetLineNo(3);
    r->Text = GridLine(starts, length, [](std::size_t) { return std::string_view(); });
    append(r);
  }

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
