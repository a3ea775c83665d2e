// Loading the context of a table, which every keystroke and every repaint
// does: it walks the row list to count the rows and find the rows shown.
#include <benchmark/benchmark.h>

#include "model/records.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "model/session.h"
#include "platform/platform.h"

namespace velk {
namespace {

struct BigTable {
  platform::HeadlessPlatform platform;
  Session s{platform};
  explicit BigTable(int bodyRows) {
    ResetRegistry(s);
    CreateWindowRecord(s, 1);
    okno2* w = s.CurWin;
    auto add = [&](int headNo, int lineNo, int nodePos) {
      auto* r = new uzel;
      r->HeadNo = headNo;
      r->SetLineNo(lineNo);
      r->NodePos = nodePos;
      r->Text = std::string(1, kBorder) + "ab" + kBorder + "cdefgh" + kBorder;
      r->Prev = w->LastRow;
      if (w->LastRow) w->LastRow->Next = r; else w->FirstRow = r;
      w->LastRow = r;
    };
    add(1, 1, 4);
    for (int i = 0; i < bodyRows; ++i) add(0, 3 + 2 * i, 1);
    for (int b : {1, 4}) {
      auto* c = new uzel;
      c->StartPos = b;
      c->EndPos = b == 1 ? 4 : 11;
      c->Seq = b == 1 ? 1 : 0;
      c->Prev = w->LastCol;
      if (w->LastCol) w->LastCol->Next = c; else w->FirstCol = c;
      w->LastCol = c;
    }
    RenumberIndexFrom(w->FirstRow);  // as the reader leaves them
    RenumberIndexFrom(w->FirstCol);
    w->CurRow = w->FirstRow->Next;
    w->CurCol = w->LastCol;
    w->ViewCols = 77;
    w->ViewRows = 19;
    w->ClientW = 608;
    s.CharWidth = 8;
    s.LineHeight = 18;
  }
};

// The view at the top of the table, and in the middle with the current row
// there: the walks go as far as the rows shown (and the current row's index).
void LoadContextAt(benchmark::State& state, bool middle) {
  const int rows = static_cast<int>(state.range(0));
  BigTable t(rows);
  if (middle) {
    t.s.CurWin->ScrollY = rows / 2;
    uzel* r = t.s.CurWin->FirstRow;
    for (int i = 0; i < rows / 2; ++i) r = r->Next;
    t.s.CurWin->CurRow = r;
  }
  for (auto _ : state) {
    LoadContext(t.s);
    benchmark::DoNotOptimize(t.s.TopRow);
  }
}
void BM_LoadContextTop(benchmark::State& state) { LoadContextAt(state, false); }
void BM_LoadContextMiddle(benchmark::State& state) { LoadContextAt(state, true); }
BENCHMARK(BM_LoadContextTop)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadContextMiddle)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velk
