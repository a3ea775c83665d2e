// The recovery copy of a large table: the editor's own part (the snapshot it
// hands over between two keystrokes) and the writer's part (encoding and
// writing the copy on its own thread).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>

#include "big_table.h"
#include "files/recovery.h"
#include "files/velk_format.h"
#include "model/registry.h"
#include "shell/recovery_offer.h"

namespace {

using namespace velk;
using bench::BigTable;

void BM_RecoverySnapshot(benchmark::State& state) {
  BigTable t(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CaptureTable(*t.w));
}
BENCHMARK(BM_RecoverySnapshot)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same table as the editor holds it once opened: written to a file and
// read back, its rows and lines laid out as the reader lays them.
void BM_RecoverySnapshotOfReadTable(benchmark::State& state) {
  BigTable t(static_cast<int>(state.range(0)));
  const std::string path = std::filesystem::temp_directory_path() / "velk-recovery-bench.orv";
  if (!WriteVelkFile(t.s, path).ok) {
    state.SkipWithError("cannot write the table");
    return;
  }
  CreateWindowRecord(t.s, 1);
  if (ReadVelkFile(t.s, path) != kReadOk) {
    state.SkipWithError("cannot read the table back");
    return;
  }
  std::filesystem::remove(path);
  for (auto _ : state) benchmark::DoNotOptimize(CaptureTable(*t.s.CurWin));
}
BENCHMARK(BM_RecoverySnapshotOfReadTable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A turn of the editor over a changed table window as the reader laid it
// out: the editor's part only (what the turn costs between two keystrokes);
// the copy is written outside the timing. Arg 1: the turn as it hands over
// snapshots when no copy of the process can be made. The largest writing
// process's peak memory is reported as child_peak_MB.
void BM_RecoveryTurn(benchmark::State& state) {
  BigTable t(static_cast<int>(state.range(0)));
  const bool snapshots = state.range(1) != 0;
  const std::string path = std::filesystem::temp_directory_path() / "velk-recovery-turn-bench.orv";
  if (!WriteVelkFile(t.s, path).ok) {
    state.SkipWithError("cannot write the table");
    return;
  }
  FreeRecordNodes(t.s, *t.w);
  CreateWindowRecord(t.s, 1);
  if (ReadVelkFile(t.s, path) != kReadOk) {
    state.SkipWithError("cannot read the table back");
    return;
  }
  std::filesystem::remove(path);
  okno2& w = *t.s.CurWin;
  w.Handle = 7;
  w.Name = "Wnd7";
  w.Modified = 1;
  const std::string folder = std::filesystem::temp_directory_path() / "velk-recovery-turn-bench";
  {
    RecoveryWriter writer(folder);
    shell::RecoveryState marks;
    for (auto _ : state) {
      marks.Changed.insert(w.Handle);
      if (snapshots) writer.Write(w.Handle, CaptureTable(w), "bench", 1);
      else shell::RecoveryTurn(t.s, writer, marks, 1);
      state.PauseTiming();
      writer.Flush();
      state.ResumeTiming();
    }
    if (!writer.LastError().empty()) state.SkipWithError(writer.LastError().c_str());
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    state.counters["child_peak_MB"] = static_cast<double>(children.ru_maxrss) / 1024.0;
    writer.Remove(w.Handle);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecoveryTurn)
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

void BM_RecoveryWrite(benchmark::State& state) {
  BigTable t(static_cast<int>(state.range(0)));
  const std::string folder = std::filesystem::temp_directory_path() / "velk-recovery-bench";
  {
    RecoveryWriter writer(folder);
    for (auto _ : state) {
      writer.Write(1, CaptureTable(*t.w), "bench", 1);
      writer.Flush();
    }
    writer.Remove(1);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecoveryWrite)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
