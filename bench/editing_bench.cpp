// The editing engine on a large table: each operation below runs once per
// keystroke or command, so at 100 000 and 1 000 000 rows each should stay
// well below a frame (16 ms); the model call alone, without the context load
// and the repaint (bench/window times those).
//
// The table is built in memory: 100 000 or 1 000 000 body rows under one
// header line, a two-level tree (a root every ten rows, the others its
// children) in two fixed columns, and six scrollable columns of ten
// characters.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "platform/platform.h"

namespace {

using namespace velk;

constexpr int kRows = 100000;
// Columns: two fixed levels (6 and 8 wide), then Name, Qty, Price, Sum,
// Note, Code, ten characters each.
const std::vector<int> kBorders = {1, 8, 17, 28, 39, 50, 61, 72, 83};
enum Column { kRoot, kChild, kName, kQty, kPrice, kSum, kNote, kCode };

template <class Line>
void PutCell(Line& line, int col, const std::string& text) {
  const int start = kBorders[static_cast<std::size_t>(col)] + 1;
  line.replace(static_cast<std::size_t>(start - 1), text.size(), text);
}

std::string BlankLine() {
  std::string line(static_cast<std::size_t>(kBorders.back()), ' ');
  for (int b : kBorders) line[static_cast<std::size_t>(b - 1)] = kBorder;
  return line;
}

struct Table {
  platform::HeadlessPlatform platform;  // no message is shown by these operations
  std::unique_ptr<Session> s;
  okno2* w = nullptr;
  std::vector<uzel*> rows;  // body rows in order
  std::vector<uzel*> cols;

  explicit Table(int bodyRows = kRows) : s(std::make_unique<Session>(platform)) {
    Session& ss = *s;
    ResetRegistry(ss);
    ss.CharWidth = 8;
    ss.LineHeight = 19;
    CreateWindowRecord(ss, 1);
    w = ss.CurWin;
    w->ClientW = 608;
    w->ClientH = 316;

    auto append = [&](uzel* n) {
      n->Prev = w->LastRow;
      if (w->LastRow) w->LastRow->Next = n; else w->FirstRow = n;
      w->LastRow = n;
    };
    auto* head = new uzel;
    head->HeadNo = 1;
    head->SetLineNo(1);
    head->NodePos = kBorders[2];  // the fixed part ends after the two levels
    head->Text = BlankLine();
    const char* names[] = {"Root", "Child", "Name", "Qty", "Price", "Sum", "Note", "Code"};
    for (int c = 0; c < 8; ++c) PutCell(head->Text, c, names[c]);
    append(head);

    rows.reserve(static_cast<std::size_t>(bodyRows));
    for (int i = 0; i < bodyRows; ++i) {
      auto* r = new uzel;
      r->SetLineNo(3 + 2 * i);
      r->Text = BlankLine();
      if (i % 10 == 0) {
        r->NodePos = 1;
        PutCell(r->Text, kRoot, "R" + std::to_string(i / 10));
      } else {
        r->NodePos = kBorders[1];
      }
      PutCell(r->Text, kChild, "c" + std::to_string(i % 10));
      PutCell(r->Text, kName, "Item" + std::to_string(i));
      PutCell(r->Text, kQty, std::to_string(i % 97));
      PutCell(r->Text, kPrice, std::to_string(i % 1000) + ",50");
      // Every seventh sum fills its cell.
      PutCell(r->Text, kSum, i % 7 == 0 ? "1234567,89" : "12,50");
      PutCell(r->Text, kCode, "K" + std::to_string(i % 1000));
      r->Text.shrink_to_fit();
      append(r);
      rows.push_back(r);
    }
    for (std::size_t i = 1; i < kBorders.size(); ++i) {
      auto* c = new uzel;
      c->StartPos = kBorders[i - 1];
      c->EndPos = kBorders[i];
      c->Seq = i <= 2 ? static_cast<int>(i) : 0;
      c->Prev = w->LastCol;
      if (w->LastCol) w->LastCol->Next = c; else w->FirstCol = c;
      w->LastCol = c;
      cols.push_back(c);
    }
    RenumberIndexFrom(w->FirstRow);  // as the reader leaves them
    RenumberIndexFrom(w->FirstCol);
    w->FirstCol->SetLineNo(2);
    w->CurRow = Middle();
    w->CurCol = cols[kName];
    w->CurLineNo = w->CurRow->LineNo();
    w->CursorX = cols[kName]->StartPos + 1;
    LoadContext(ss);
  }

  uzel* Middle() const { return rows[rows.size() / 2]; }

  // The cursor on `row` in `col`, as the table window leaves it.
  void Cursor(uzel* row, uzel* col) {
    Session& ss = *s;
    ss.CurRow = row;
    ss.CurCol = col;
    ss.CursorX = col->StartPos + 1 - (col->Seq == 0 ? ss.ScrollX : 0);
  }
};

// A character typed into a cell with room: it goes into the row's line.
void BM_TypeIntoCellWithRoom(benchmark::State& state) {
  Table t(static_cast<int>(state.range(0)));
  Session& s = *t.s;
  uzel* row = t.Middle();
  uzel* col = t.cols[kNote];
  const std::string saved(row->Text);
  for (auto _ : state) {
    t.Cursor(row, col);
    uzel* r = row;
    uzel* c = col;
    WriteCellText(s, "x", r, c, 1, 'x');
    row->Text = saved;  // the cell has room again (a copy of one line)
  }
}
BENCHMARK(BM_TypeIntoCellWithRoom)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMicrosecond);

// A character typed at the end of a full cell: the column widens by one in
// every row. With `fresh` each run starts from lines without spare capacity
// (every line is reallocated, the worst case); otherwise the lines have room,
// as the file reader leaves them and as an earlier widening gave them.
void TypeIntoFullCell(benchmark::State& state, bool fresh) {
  Table t(static_cast<int>(state.range(0)));
  Session& s = *t.s;
  uzel* row = t.rows[t.rows.size() / 2 / 7 * 7];  // a full sum
  uzel* col = t.cols[kSum];
  std::vector<std::string> saved;
  for (uzel* r = t.w->FirstRow; r; r = r->Next) saved.emplace_back(r->Text);
  for (auto _ : state) {
    t.Cursor(row, col);
    s.CursorX = col->EndPos - 1;  // the caret after the last character
    uzel* r = row;
    uzel* c = col;
    WriteCellText(s, "1234567,891", r, c, 11, '1');
    state.PauseTiming();
    std::size_t i = 0;
    for (uzel* x = t.w->FirstRow; x; x = x->Next) {
      if (fresh) x->Text = std::string(saved[i++]);
      else x->Text.assign(saved[i++]);
    }
    for (std::size_t k = 0; k < t.cols.size(); ++k) {
      t.cols[k]->StartPos = kBorders[k];
      t.cols[k]->EndPos = kBorders[k + 1];
    }
    state.ResumeTiming();
  }
}
void BM_TypeIntoFullCell(benchmark::State& state) { TypeIntoFullCell(state, false); }
void BM_TypeIntoFullCellNoSpareRoom(benchmark::State& state) { TypeIntoFullCell(state, true); }
BENCHMARK(BM_TypeIntoFullCell)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TypeIntoFullCellNoSpareRoom)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMillisecond)->Iterations(20);

// A program write of a ten-character text into a cell of a column whose
// width other rows need (every seventh sum fills it).
void BM_SetCellText10(benchmark::State& state) {
  Table t(static_cast<int>(state.range(0)));
  Session& s = *t.s;
  uzel* row = t.rows[t.rows.size() / 2 + 1];
  uzel* col = t.cols[kSum];
  t.Cursor(t.rows[10], t.cols[kName]);
  for (auto _ : state) SetCellText(s, "9876543,21", row, col);
}
BENCHMARK(BM_SetCellText10)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMillisecond);

// The same into a column that no other row fills: emptying the cell narrows
// the column in every row, and writing the text widens it again.
void BM_SetCellText10NarrowingColumn(benchmark::State& state) {
  Table t(static_cast<int>(state.range(0)));
  Session& s = *t.s;
  uzel* row = t.rows[t.rows.size() / 2 + 1];
  uzel* col = t.cols[kCode];
  t.Cursor(t.rows[10], t.cols[kName]);
  for (auto _ : state) SetCellText(s, "ABCDEFGHIJ", row, col);
}
BENCHMARK(BM_SetCellText10NarrowingColumn)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMillisecond);

// A new node below a row in the middle (the insert-row command works at the
// level of the last fixed column).
void BM_InsertRow(benchmark::State& state) {
  Table t(static_cast<int>(state.range(0)));
  Session& s = *t.s;
  uzel* row = t.Middle();
  for (auto _ : state) {
    t.Cursor(row, t.cols[kChild]);
    InsertRow(s, kInsertNode);
  }
}
BENCHMARK(BM_InsertRow)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMillisecond)->Iterations(200);

// Deleting a row in the middle, from a scrollable column (one row in ten is
// a root whose key moves down into its first child's line).
void BM_DeleteRow(benchmark::State& state) {
  Table t(static_cast<int>(state.range(0)));
  Session& s = *t.s;
  uzel* row = t.Middle();
  for (auto _ : state) {
    t.Cursor(row, t.cols[kName]);
    DeleteRow(s);
    row = s.CurRow;
  }
}
BENCHMARK(BM_DeleteRow)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
