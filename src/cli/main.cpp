// velk-cli: the headless front end. Every message box text goes to standard
// error. Other tools read the output of "check" line by line, so its form is
// fixed.
//
//   velk-cli check FILE     read FILE and describe the table in it
//   velk-cli copy IN OUT    read IN and write it to OUT with the writer
//   velk-cli calc IN OUT    read IN, calculate its sums and formulas, write OUT
//   velk-cli new OUT        write the standard new table to OUT
//   velk-cli export IN OUT.csv [--tree] [--encoding=cp1251] [--separator=C] [--plain-numbers]
//                           write the table of IN as CSV records
//   velk-cli import IN.csv OUT [--fixed=N] [--base] [--encoding=cp1251] [--separator=C]
//                           build a table (or a base) from CSV records
//   velk-cli run BASE OUT [NAME=CONDITION]...
//                           open the base BASE, put each CONDITION into the
//                           condition row under the column NAME, run the base
//                           and write its table copy to OUT; prints
//                           "records: N" (records kept) and "rows: M"
//   velk-cli find FILE TEXT print every cell of FILE that holds TEXT (letters
//                           in either case) as "row<TAB>column name<TAB>cell text",
//                           the row counted from 1 at the table's first line and
//                           the column named as ColumnName (model/find.h) names it
//
// Exit codes: 0 done; 1 usage error (find: nothing found); 2 a file cannot be
// opened; 3 a file is not in the VELK data format; 4 the output cannot be written;
// 5 the CSV file cannot be imported (its message names the line and the column),
// or (run) a condition is refused, names no column, or a formula of the base is
// in error; 3 also for run: the file is not a base.
//
// Every output line goes through Print, so that a control character in a
// table (a name, a cell) reaches the terminal as an escape ("\x1b") and never
// as itself; message texts on standard error are escaped the same way.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "base/base_file.h"
#include "base/run_base.h"
#include "base/table_copy.h"
#include "calc/conditions.h"
#include "calc/table_calc.h"
#include "base/csv_table.h"
#include "files/csv.h"
#include "files/file_io.h"
#include "files/velk_format.h"
#include "model/find.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/registry.h"
#include "model/session.h"
#include "platform/platform.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitCannotOpen = 2;
constexpr int kExitNotVelk = 3;
constexpr int kExitCannotWrite = 4;
constexpr int kExitRefused = 5;
constexpr int kExitCannotImport = 5;
// The arity of a command that takes options and checks its operands itself.
constexpr std::size_t kOwnOperands = static_cast<std::size_t>(-1);
constexpr int kExitNotFound = 1;

using Args = std::vector<std::string>;

// One line of standard output: "key: value", the value escaped for the
// terminal (it may hold anything a file held).
void Print(std::string_view key, std::string_view value) {
  const std::string line = std::string(key) + ": " + velk::platform::TerminalText(value, false) + "\n";
  std::fputs(line.c_str(), stdout);
}
void Print(std::string_view key, long long value) { Print(key, std::to_string(value)); }

// A fresh session whose current record holds the file at `path`; the result of
// the reader (which has shown its own message on failure). The context is not
// loaded: loading it would reset the scroll fields that copy must keep.
int ReadInto(velk::Session& s, const std::string& path) {
  velk::ResetRegistry(s);
  velk::CreateWindowRecord(s, 1);
  return velk::ReadVelkFile(s, path);
}

int Check(velk::Session& s, const Args& args) {
  if (const int r = ReadInto(s, args[0]); r != velk::kReadOk) return r;
  const velk::okno2& w = *s.CurWin;
  int rows = 0, headerRows = 0, columns = 0, fixedColumns = 0;
  for (const velk::uzel* r = w.FirstRow; r; r = r->Next) {
    ++rows;
    headerRows += r->HeadNo != 0;
  }
  for (const velk::uzel* c = w.FirstCol; c; c = c->Next) {
    ++columns;
    fixedColumns += c->Seq != 0;
  }
  Print("name", velk::Cp1251ToUtf8(w.Name));
  Print("kind", int{w.Kind});
  Print("rows", rows);
  Print("header_rows", headerRows);
  Print("columns", columns);
  Print("fixed_columns", fixedColumns);
  if (w.AddrLines) Print("addr_lines", static_cast<long long>(w.AddrLines->size()));
  else Print("addr_lines", "none");
  return kExitOk;
}

int Copy(velk::Session& s, const Args& args) {
  if (const int r = ReadInto(s, args[0]); r != velk::kReadOk) return r;
  const velk::WriteResult w = velk::WriteVelkFile(s, args[1]);
  if (!w.ok) {
    s.Messages().ReportError(w.error);
    return kExitCannotWrite;
  }
  return kExitOk;
}

// The calculate command of a table window, on a file: the table's record is
// made the current context, calculated and stored back before it is written.
int Calc(velk::Session& s, const Args& args) {
  if (const int r = ReadInto(s, args[0]); r != velk::kReadOk) return r;
  velk::LoadContext(s);
  int result = 0;
  velk::RunTable(s, result);
  velk::StoreContext(s);
  const velk::WriteResult w = velk::WriteVelkFile(s, args[1]);
  if (!w.ok) {
    s.Messages().ReportError(w.error);
    return kExitCannotWrite;
  }
  return kExitOk;
}

// The table a new table window starts with, saved as the window would save
// it: an ordinary table (Kind 4) in the default view of 77 x 19 characters.
int New(velk::Session& s, const Args& args) {
  velk::ResetRegistry(s);
  velk::CreateWindowRecord(s, 1);
  velk::InitStandardTable(s);
  velk::okno2& w = *s.CurWin;
  w.Kind = velk::kKindTable;
  w.Name.clear();
  w.ViewCols = 77;
  w.ViewRows = 19;
  const velk::WriteResult r = velk::WriteVelkFile(s, args[0]);
  if (!r.ok) {
    s.Messages().ReportError(r.error);
    return kExitCannotWrite;
  }
  return kExitOk;
}

// The operands of a command with options: the words that are no option go to
// `operands`; every "--name" or "--name=value" must be one `allowed` names
// (a name ending in '=' takes a value). False on anything else.
bool SplitOptions(const Args& args, std::initializer_list<std::string_view> allowed, Args& operands,
                  std::vector<std::pair<std::string, std::string>>& options) {
  for (const std::string& a : args) {
    if (a.rfind("--", 0) != 0) {
      operands.push_back(a);
      continue;
    }
    const std::size_t eq = a.find('=');
    const std::string name = eq == std::string::npos ? a : a.substr(0, eq + 1);
    bool known = false;
    for (const std::string_view n : allowed) known = known || n == name;
    if (!known) {
      std::fprintf(stderr, "velk-cli: unknown option %s\n", velk::platform::TerminalText(a, false).c_str());
      return false;
    }
    options.emplace_back(name, eq == std::string::npos ? std::string() : a.substr(eq + 1));
  }
  return true;
}

// The separator option's value: one character, or "tab".
bool SeparatorOf(const std::string& value, char& sep) {
  if (value == "tab" || value == "\\t") sep = '\t';
  else if (value.size() == 1 && velk::csv::IsValidSeparator(value[0])) sep = value[0];
  else {
    std::fprintf(stderr, "velk-cli: the separator must be one character\n");
    return false;
  }
  return true;
}

bool EncodingOf(const std::string& value, bool& cp1251) {
  if (value == "cp1251" || value == "windows-1251") cp1251 = true;
  else if (value == "utf-8" || value == "utf8") cp1251 = false;
  else {
    std::fprintf(stderr, "velk-cli: the encoding is utf-8 or cp1251\n");
    return false;
  }
  return true;
}

int UsageError();

// The table of IN as CSV records in OUT.
int Export(velk::Session& s, const Args& args) {
  Args files;
  std::vector<std::pair<std::string, std::string>> options;
  if (!SplitOptions(args, {"--tree", "--encoding=", "--separator=", "--plain-numbers"}, files, options) ||
      files.size() != 2)
    return UsageError();
  velk::CsvExportOptions o;
  for (const auto& [name, value] : options) {
    if (name == "--tree") o.Tree = true;
    else if (name == "--plain-numbers") o.PlainNumbers = true;
    else if (name == "--encoding=" && !EncodingOf(value, o.Cp1251)) return kExitUsage;
    else if (name == "--separator=" && !SeparatorOf(value, o.Separator)) return kExitUsage;
  }
  if (const int r = ReadInto(s, files[0]); r != velk::kReadOk) return r;
  std::string error;
  if (!velk::ExportCsvFile(s, *s.CurWin, files[1], o, error)) {
    s.Messages().ReportError(error);
    return kExitCannotWrite;
  }
  return kExitOk;
}

// A table (or with --base a base) built from the CSV records of IN, written
// to OUT; nothing is written when the file cannot be imported.
int Import(velk::Session& s, const Args& args) {
  Args files;
  std::vector<std::pair<std::string, std::string>> options;
  if (!SplitOptions(args, {"--fixed=", "--base", "--encoding=", "--separator="}, files, options) ||
      files.size() != 2)
    return UsageError();
  velk::CsvImportOptions o;
  for (const auto& [name, value] : options) {
    if (name == "--base") {
      o.Base = true;
    } else if (name == "--fixed=") {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || n < 1 || n > 10000) {
        std::fprintf(stderr, "velk-cli: --fixed wants a number of columns, 1 or more\n");
        return kExitUsage;
      }
      o.Fixed = static_cast<int>(n);
    } else if (name == "--encoding=" && !EncodingOf(value, o.Cp1251)) {
      return kExitUsage;
    } else if (name == "--separator=" && !SeparatorOf(value, o.Separator)) {
      return kExitUsage;
    }
  }
  velk::ResetRegistry(s);
  velk::CreateWindowRecord(s, 1);
  std::string error;
  if (!velk::ImportCsvFile(s, files[0], o, error)) {
    s.Messages().ReportError(error);
    return kExitCannotImport;
  }
  const velk::WriteResult w = velk::WriteVelkFile(s, files[1]);
  if (!w.ok) {
    s.Messages().ReportError(w.error);
    return kExitCannotWrite;
  }
  return kExitOk;
}

// Every cell holding the text, in reading order. A text that cp1251 cannot
// hold is in no cell.
int Find(velk::Session& s, const Args& args) {
  if (const int r = ReadInto(s, args[0]); r != velk::kReadOk) return r;
  std::string text;
  if (!velk::Utf8ToCp1251(args[1], text)) return kExitNotFound;
  const velk::okno2& w = *s.CurWin;
  const bool any = velk::FindAllCells(
      w, text, false, [&](int rowIndex, const velk::FindHit& hit, std::string_view cell) {
        const std::string name = velk::ColumnName(w, hit.Col);
        const std::string line = std::to_string(rowIndex + 1) + "\t" +
                                 velk::platform::TerminalText(velk::Cp1251ToUtf8(name), false) + "\t" +
                                 velk::platform::TerminalText(velk::Cp1251ToUtf8(cell), false) + "\n";
        std::fputs(line.c_str(), stdout);
      });
  return any ? kExitOk : kExitNotFound;
}

// The run of a base as a user makes it in the base window: open the base,
// type the conditions into the condition row, general input, then the table
// copy of the base window, saved.
int Run(velk::Session& s, const Args& args) {
  if (args.size() < 2) return UsageError();
  velk::ResetRegistry(s);
  int code = 0;
  velk::BaseReadFailure why = velk::BaseReadFailure::None;
  velk::OpenBaseRecords(s, args[0], code, &why);
  if (code < 0) return why == velk::BaseReadFailure::CannotOpen ? kExitCannotOpen : kExitNotVelk;
  velk::okno2* base = s.CurWin;
  velk::uzel* cond = s.TopRow ? s.TopRow->Next : nullptr;
  if (!cond) return kExitNotVelk;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::size_t eq = a.find('=');
    std::string name, condition;
    if (eq == std::string::npos || !velk::Utf8ToCp1251(a.substr(0, eq), name) ||
        !velk::Utf8ToCp1251(a.substr(eq + 1), condition)) {
      s.Messages().Inform("  Условие не прочитано : " + a);
      return kExitRefused;
    }
    velk::uzel* col = s.FirstCol;
    std::string key = name;
    if (!velk::FindColumnByName(key, s.TopRow, col)) {
      s.Messages().Inform("  В базе нет колонки  " + a.substr(0, eq));
      return kExitRefused;
    }
    velk::SetCellText(s, condition, cond, col);
  }
  velk::uzel* col = s.FirstCol;
  if (!velk::CheckConditionRow(s, col)) return kExitRefused;
  code = velk::kRunBaseStart;
  velk::RunBase(s, code);
  if (code < 0) return kExitRefused;

  int records = 0, rows = 0;
  cond = s.TopRow ? s.TopRow->Next : nullptr;
  for (const velk::uzel* r = cond ? cond->Next : nullptr; r; r = r->Next) {
    ++rows;
    records += r->NodePos <= s.FirstCol->StartPos;
  }

  // The table copy of the base window: a new table from row 2 (the names
  // row) on.
  velk::CreateWindowRecord(s, 1);
  velk::okno2* copy = s.CurWin;
  velk::InitStandardTable(s);
  copy->Kind = velk::kKindTable;
  copy->Name = "Wnd1";
  copy->ViewCols = 77;
  copy->ViewRows = 19;
  s.CurRow = s.LastRow;
  s.CurCol = s.FirstCol;
  s.CursorX = s.FirstCol->StartPos + 1;
  velk::StoreContext(s);
  int r = 0;
  velk::TableCopy(s, base->Name, copy->Name, 2, r);
  s.CurWin = copy;
  velk::LoadContext(s);
  s.CurRow = s.FirstRow;
  while (s.CurRow->HeadNo != 0 && s.CurRow->Next) s.CurRow = s.CurRow->Next;
  s.ScrollX = s.ScrollY = 0;
  velk::StoreContext(s);
  // Saved as a table file keeps it: no name, no tab, the default view.
  copy->Name.clear();
  copy->TabNo = 0;
  const velk::WriteResult w = velk::WriteVelkFile(s, args[1]);
  if (!w.ok) {
    s.Messages().ReportError(w.error);
    return kExitCannotWrite;
  }
  Print("records", records);
  Print("rows", rows);
  return kExitOk;
}

struct Command {
  std::string_view name;
  std::string_view operands;  // for the usage text
  std::size_t arity;
  int (*run)(velk::Session&, const Args&);
};

constexpr Command kCommands[] = {
    {"check", "FILE", 1, Check},
    {"copy", "IN OUT", 2, Copy},
    {"calc", "IN OUT", 2, Calc},
    {"new", "OUT", 1, New},
    {"export", "IN OUT.csv [--tree] [--encoding=cp1251] [--separator=C] [--plain-numbers]", kOwnOperands, Export},
    {"import", "IN.csv OUT [--fixed=N] [--base] [--encoding=cp1251] [--separator=C]", kOwnOperands, Import},
    {"find", "FILE TEXT", 2, Find},
    {"run", "BASE OUT [NAME=CONDITION]...", kOwnOperands, Run},
};

int Usage() {
  std::fputs("usage:\n", stderr);
  for (const Command& c : kCommands)
    std::fprintf(stderr, "  velk-cli %.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                 static_cast<int>(c.operands.size()), c.operands.data());
  return kExitUsage;
}

int UsageError() { return Usage(); }

}  // namespace

int main(int argc, char** argv) {
  // A write beyond a file size limit fails and is reported like any other.
  velk::IgnoreFileSizeLimitSignal();
  if (argc < 2) return Usage();
  const std::string_view name = argv[1];
  for (const Command& c : kCommands) {
    if (c.name != name) continue;
    const Args args(argv + 2, argv + argc);
    if (c.arity != kOwnOperands && args.size() != c.arity) return Usage();
    velk::platform::HeadlessPlatform platform;
    velk::Session s(platform);
    const int code = c.run(s, args);
    std::fflush(stdout);
    return code;
  }
  return Usage();
}
