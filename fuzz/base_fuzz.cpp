// An open base through the operations that read what a user or a file gives
// it. The input is a base file, a zero byte, then the choices: conditions for
// the condition row, cell edits with the answers to the save question (the
// general input), the row to delete and the answer about its formulas, and
// last a table of records merged into the stored base. After the run, the
// general input, the deletion, the merge and the table copy the base must be
// sound (the checks of the tests).
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/base_file.h"
#include "base/delete_info.h"
#include "base/edit_marks.h"
#include "base/general_input.h"
#include "base/merge.h"
#include "base/run_base.h"
#include "base/table_copy.h"
#include "calc/conditions.h"
#include "fuzz_support.h"
#include "model/base_marks.h"
#include "model/editing.h"
#include "support/base_builder.h"
#include "support/scripted_table_windows.h"
#include "support/tables.h"

namespace velk::fuzz {
namespace {

constexpr int kHandle = 1001;

okno2* Named(Session& s, const std::string& name) {
  for (okno2* w = s.FirstWin; w; w = w->NextWin)
    if (w->Name == name) return w;
  return nullptr;
}

// Makes the base window current again with its context loaded; false when
// an operation took it away.
bool BaseWindowCurrent(Session& s) {
  okno2* w = Named(s, kBaseWindowName);
  if (!w) return false;
  s.CurWin = w;
  LoadContext(s);
  return true;
}

// What the opened base promised, kept after every step: both sheets are
// grids as the reader leaves them (Harness::CheckSound). A file may hold
// rows numbered or grouped unlike the ones the editor makes, or a base that
// is not sound as a base (a column without a type letter, records out of key
// order): the checks of the tests apply only where the opened base passed
// them.
struct Promise {
  bool tables = true;  // test::TableViolations of both sheets
  bool whole = true;   // test::BaseViolations
};

std::string SheetViolations(Harness& h, const char* name, const std::string& when) {
  Session& s = h.s;
  okno2* w = Named(s, name);
  if (!w) return {};
  s.CurWin = w;
  LoadContext(s);
  h.CheckSound((std::string(name) + ", " + when).c_str());
  return test::TableViolations(s);
}

Promise Opened(Harness& h) {
  Promise p;
  p.tables = SheetViolations(h, kStoredBaseName, "opened").empty() &&
             SheetViolations(h, kBaseWindowName, "opened").empty();
  p.whole = p.tables && BaseWindowCurrent(h.s) && test::BaseViolations(h.s).empty();
  return p;
}

void CheckBase(Harness& h, const char* when, const Promise& p) {
  for (const char* name : {kStoredBaseName, kBaseWindowName}) {
    const std::string v = SheetViolations(h, name, when);
    Check(!p.tables || v.empty(), std::string(name) + " (" + when + "): " + v);
  }
  if (!BaseWindowCurrent(h.s) || !p.whole) return;
  const std::string base = test::BaseViolations(h.s);
  Check(base.empty(), std::string("base (") + when + "): " + base);
}

std::string Word(FuzzedDataProvider& in, int maxLen) {
  std::string t;
  for (int n = in.ConsumeIntegralInRange<int>(0, maxLen); n > 0; --n) {
    const char c = in.ConsumeIntegral<char>();
    t += c == kBorder || c == '\r' || c == '\n' || c == '\0' ? 'x' : c;
  }
  return t;
}

uzel* PickColumn(Session& s, FuzzedDataProvider& in) {
  int n = 0;
  for (uzel* c = s.FirstCol; c; c = c->Next) ++n;
  uzel* c = s.FirstCol;
  for (int i = in.ConsumeIntegralInRange<int>(0, n - 1); i > 0 && c->Next; --i) c = c->Next;
  return c;
}

// A body row of the base window below the condition row, or null.
uzel* PickRecordRow(Session& s, FuzzedDataProvider& in) {
  uzel* cond = s.TopRow ? s.TopRow->Next : nullptr;
  if (!cond || !cond->Next) return nullptr;
  int n = 0;
  for (uzel* r = cond->Next; r; r = r->Next) ++n;
  uzel* r = cond->Next;
  for (int i = in.ConsumeIntegralInRange<int>(0, n - 1); i > 0 && r->Next; --i) r = r->Next;
  return r;
}

platform::MsgAnswer Answer(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: return platform::MsgAnswer::Yes;
    case 1: return platform::MsgAnswer::No;
    default: return platform::MsgAnswer::Cancel;
  }
}

struct BaseRun {
  Harness h;
  Session& s = h.s;
  test::ScriptedTableWindows windows{s};
  std::string path;

  BaseRun() {
    path = "/tmp/velk-base-fuzz-" + std::to_string(::getpid()) + ".bdt";
    s.Shell.Tabs.resize(25);
    windows.order = {kHandle};
  }
  ~BaseRun() { std::remove(path.c_str()); }

  bool Open(std::string_view bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr, "temporary base file");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    int code = 0;
    OpenBaseRecords(s, path, code);
    if (code < 0) return false;
    s.CurWin->Handle = kHandle;
    s.CurWin->TabNo = 1;
    s.FirstWin->Handle = kHandle;
    ReadBaseIntoWindow(s);
    return BaseWindowCurrent(s);
  }

  void Run(FuzzedDataProvider& in) {
    uzel* cond = s.TopRow ? s.TopRow->Next : nullptr;
    if (!cond) return;
    for (int n = in.ConsumeIntegralInRange<int>(0, 3); n > 0; --n) {
      uzel* col = PickColumn(s, in);
      SetCellText(s, Word(in, 10), cond, col);
    }
    StoreContext(s);
    uzel* col = s.FirstCol;
    if (!CheckConditionRow(s, col)) return;
    int code = kRunBaseStart;
    RunBase(s, code);
    StoreContext(s);
  }

  void Edit(FuzzedDataProvider& in) {
    for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n) {
      uzel* row = PickRecordRow(s, in);
      if (!row) break;
      uzel* col = PickColumn(s, in);
      const std::string text = Word(in, 12);
      SetCellText(s, text, row, col);
      NoteCellEdit(s, text, row, col, 1, 0);
      StoreContext(s);
      LoadContext(s);
    }
    for (int n = in.ConsumeIntegralInRange<int>(0, 3); n > 0; --n) h.platform.messages.answers.push_back(Answer(in));
    GeneralInput(s, windows, kInputCommit);
    h.platform.messages.answers.clear();
    StoreContext(s);
  }

  void Delete(FuzzedDataProvider& in) {
    uzel* row = PickRecordRow(s, in);
    if (!row) return;
    uzel* col = PickColumn(s, in);
    s.CurRow = row;
    s.CurCol = col;
    StoreContext(s);
    LoadContext(s);
    h.platform.messages.answers.push_back(Answer(in));
    int count = 0;
    DeleteBaseInformation(s, count);
    h.platform.messages.answers.clear();
    StoreContext(s);
  }

  void Merge(std::string_view table) {
    okno2* stored = Named(s, kStoredBaseName);
    if (!stored) return;
    CreateWindowRecord(s, 40);
    okno2* edits = s.CurWin;
    edits->Name = "EDTS";
    if (ReadVelkBytes(s, table, "/fuzz/edits.orv") != kReadOk) return;
    MergeReport report;
    MergeTableIntoBase(s, stored, edits, report);
  }

  void Copy() {
    CreateWindowRecord(s, 1);
    InitStandardTable(s);
    s.CurWin->Name = "Wnd7";
    StoreContext(s);
    int code = 0;
    TableCopy(s, kBaseWindowName, "Wnd7", 2, code);
    okno2* copy = Named(s, "Wnd7");
    Check(copy != nullptr, "copy");
    s.CurWin = copy;
    LoadContext(s);
    h.CheckSound("table copy");
  }
};

}  // namespace
}  // namespace velk::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = all.find('\0');
  const std::string_view file = all.substr(0, zero);
  const std::string_view rest = zero == std::string_view::npos ? std::string_view{} : all.substr(zero + 1);
  FuzzedDataProvider in(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
  velk::fuzz::BaseRun b;
  if (!b.Open(file)) return 0;
  const velk::fuzz::Promise whole = velk::fuzz::Opened(b.h);
  b.Run(in);
  velk::fuzz::CheckBase(b.h, "run", whole);
  if (velk::fuzz::BaseWindowCurrent(b.s)) b.Edit(in);
  velk::fuzz::CheckBase(b.h, "general input", whole);
  if (velk::fuzz::BaseWindowCurrent(b.s)) b.Delete(in);
  velk::fuzz::CheckBase(b.h, "deletion", whole);
  b.Merge(in.ConsumeRemainingBytesAsString());
  velk::fuzz::CheckBase(b.h, "merge", whole);
  if (velk::fuzz::BaseWindowCurrent(b.s)) b.Copy();
  return 0;
}
