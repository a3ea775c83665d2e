// The recovery copy of a large table: the editor's own part (the snapshot it
// hands over between two keystrokes) and the writer's part (encoding and
// writing the copy on its own thread).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "big_table.h"
#include "files/recovery.h"
#include "files/velk_format.h"
#include "model/registry.h"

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
