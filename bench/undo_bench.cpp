// The cost of an undo step in a large table: the time a command takes with
// its step, and the bytes the step adds to the history ("step_bytes"; the
// history's image of the table is made once, here by a first Edit step, and
// is counted apart as "image_bytes").
#include <benchmark/benchmark.h>

#include "big_table.h"
#include "model/editing.h"
#include "model/registry.h"
#include "model/nodes.h"
#include "model/undo.h"

namespace {

using namespace velk;
using bench::BigTable;

struct Undoable : BigTable {
  explicit Undoable(int rows) : BigTable(rows) {
    s.CharWidth = 8;
    s.LineHeight = 19;
    w->ViewCols = 77;
    w->ViewRows = 19;
    w->ClientW = 608;
    w->ClientH = 316;
    RenumberIndexFrom(w->FirstRow);
    // The cursor in the middle of the table, in the name column.
    uzel* mid = w->FirstRow;
    for (int i = 0; i < rows / 2; ++i) mid = mid->Next;
    w->CurRow = mid;
    w->CurCol = w->FirstCol->Next;
    w->CursorX = w->CurCol->StartPos + 1;
    LoadContext(s);
    // The first step makes the history's image of the table.
    BeginStep(s, *w, StepKind::Edit);
    EndStep(s, *w);
  }
  void Cursor(uzel* col, int offset) {
    s.CurRow = w->CurRow;
    s.CurCol = col;
    s.CursorX = col->StartPos + 1 + offset;
    StoreContext(s);
  }
};

void Report(benchmark::State& state, std::size_t image, std::size_t total, std::size_t steps) {
  state.counters["image_bytes"] = static_cast<double>(image);
  state.counters["step_bytes"] = steps ? static_cast<double>(total - image) / static_cast<double>(steps) : 0;
}

// A character typed into a cell with room, as one step; undone afterwards.
void BM_UndoStepTypedCharacter(benchmark::State& state) {
  Undoable t(static_cast<int>(state.range(0)));
  const std::size_t image = UndoMemory(*t.w);
  std::size_t bytes = 0, steps = 0;
  for (auto _ : state) {
    t.Cursor(t.w->FirstCol->Next, 0);
    BeginStep(t.s, *t.w, StepKind::Typing);
    uzel* r = t.s.CurRow;
    uzel* c = t.s.CurCol;
    WriteCellText(t.s, "x" + GetCellText(r, c), r, c, 1, 'x');
    StoreContext(t.s);
    EndStep(t.s, *t.w);
    state.PauseTiming();
    bytes += UndoMemory(*t.w) - image;
    ++steps;
    Undo(t.s, *t.w);
    state.ResumeTiming();
  }
  Report(state, image, image + bytes, steps);
}

// A new node below the current row.
void BM_UndoStepRowInsertion(benchmark::State& state) {
  Undoable t(static_cast<int>(state.range(0)));
  const std::size_t image = UndoMemory(*t.w);
  std::size_t bytes = 0, steps = 0;
  for (auto _ : state) {
    t.Cursor(t.w->FirstCol->Next, 0);
    BeginStep(t.s, *t.w, StepKind::Rows);  // as the table window begins it
    InsertRow(t.s, kInsertNode);
    StoreContext(t.s);
    EndStep(t.s, *t.w);
    state.PauseTiming();
    bytes += UndoMemory(*t.w) - image;
    ++steps;
    Undo(t.s, *t.w);
    state.ResumeTiming();
  }
  Report(state, image, image + bytes, steps);
}

// A character typed at the end of a full cell: the column widens in every row.
void BM_UndoStepColumnWidening(benchmark::State& state) {
  Undoable t(static_cast<int>(state.range(0)));
  uzel* note = t.w->LastCol;
  SetCellText(t.s, "0123456789AB", t.w->CurRow, note);
  StoreContext(t.s);
  BeginStep(t.s, *t.w, StepKind::Edit);
  EndStep(t.s, *t.w);
  const std::size_t image = UndoMemory(*t.w);
  std::size_t bytes = 0, steps = 0;
  for (auto _ : state) {
    const int width = note->EndPos - note->StartPos - 1;
    t.Cursor(note, width - 1);
    BeginStep(t.s, *t.w, StepKind::Typing);
    uzel* r = t.s.CurRow;
    uzel* c = t.s.CurCol;
    const std::string text = GetCellText(r, c) + "C";
    WriteCellText(t.s, text, r, c, static_cast<int>(text.size()), 'C');
    StoreContext(t.s);
    EndStep(t.s, *t.w);
    state.PauseTiming();
    bytes += UndoMemory(*t.w) - image;
    ++steps;
    Undo(t.s, *t.w);
    state.ResumeTiming();
  }
  Report(state, image, image + bytes, steps);
}

// A column inserted or deleted (range 1: 0 the engine alone, 1 as a
// Columns step); undone (or inserted again) afterwards, not timed.
void ColumnCommand(benchmark::State& state, bool insert) {
  Undoable t(static_cast<int>(state.range(0)));
  const bool step = state.range(1) != 0;
  const std::size_t image = UndoMemory(*t.w);
  std::size_t bytes = 0, steps = 0;
  for (auto _ : state) {
    t.Cursor(t.w->FirstCol->Next->Next, 0);
    if (step) BeginStep(t.s, *t.w, StepKind::Columns);
    LoadContext(t.s);
    int result = 0;
    if (insert) InsertColumn(t.s, result);
    else DeleteColumn(t.s);
    StoreContext(t.s);
    if (step) EndStep(t.s, *t.w);
    state.PauseTiming();
    if (step) {
      bytes += UndoMemory(*t.w) - image;
      ++steps;
      Undo(t.s, *t.w);
    } else {
      LoadContext(t.s);
      if (insert) DeleteColumn(t.s);
      else InsertColumn(t.s, result);
      StoreContext(t.s);
    }
    state.ResumeTiming();
  }
  Report(state, image, image + bytes, steps);
}
void BM_UndoStepColumnInsertion(benchmark::State& state) { ColumnCommand(state, true); }
void BM_UndoStepColumnDeletion(benchmark::State& state) { ColumnCommand(state, false); }

BENCHMARK(BM_UndoStepTypedCharacter)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_UndoStepRowInsertion)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UndoStepColumnWidening)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UndoStepColumnInsertion)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UndoStepColumnDeletion)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
