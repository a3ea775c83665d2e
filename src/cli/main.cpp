// velk-cli: the headless front end. Every message box text goes to standard
// error. Other tools read the output of "check" line by line, so its form is
// fixed.
//
//   velk-cli check FILE     read FILE and describe the table in it
//   velk-cli copy IN OUT    read IN and write it to OUT with the writer
//   velk-cli calc IN OUT    read IN, calculate its sums and formulas, write OUT
//   velk-cli new OUT        write the standard new table to OUT
//
// Exit codes: 0 done; 1 usage error; 2 a file cannot be opened; 3 a file is not
// in the VELK data format; 4 the output cannot be written.
//
// Every output line goes through Print, so that a control character in a
// table (a name, a cell) reaches the terminal as an escape ("\x1b") and never
// as itself; message texts on standard error are escaped the same way.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "calc/table_calc.h"
#include "files/file_io.h"
#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/registry.h"
#include "model/session.h"
#include "platform/platform.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitCannotWrite = 4;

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
};

int Usage() {
  std::fputs("usage:\n", stderr);
  for (const Command& c : kCommands)
    std::fprintf(stderr, "  velk-cli %.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                 static_cast<int>(c.operands.size()), c.operands.data());
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // A write beyond a file size limit fails and is reported like any other.
  velk::IgnoreFileSizeLimitSignal();
  if (argc < 2) return Usage();
  const std::string_view name = argv[1];
  for (const Command& c : kCommands) {
    if (c.name != name) continue;
    const Args args(argv + 2, argv + argc);
    if (args.size() != c.arity) return Usage();
    velk::platform::HeadlessPlatform platform;
    velk::Session s(platform);
    const int code = c.run(s, args);
    std::fflush(stdout);
    return code;
  }
  return Usage();
}
