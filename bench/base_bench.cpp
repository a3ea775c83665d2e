// The run of a base on bases of 10 000, 100 000 and 1 000 000 records: the
// base read from its file (as velk-cli run opens it, off the clock), then the
// run: the reload from the stored base, the computed amount and the filter
// by a condition that keeps about 1 % of the rows, or one that keeps all. The
// time per record should stay level as the base grows.
//
// For comparison, the same run done with the editor's per-row operations on
// small bases: its cost grows with the square of the records.
//
// Each base has two fixed columns (a store, and an item number under it,
// ten items a store), six attribute columns and one computed column
// (Кол*Цена). The files are generated into a temporary folder and removed
// at the end; with VELK_BENCH_DIR set they are generated there and kept (for
// timing velk-cli run on them under /usr/bin/time -v).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/base_file.h"
#include "base/run_base.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/registry.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

std::string Cp(const char* utf8) {
  std::string out;
  velk::Utf8ToCp1251(utf8, out);
  return out;
}

std::string RowLine(int nodePos, int lineNo, const std::string* cells, int n) {
  std::string line = "0,0,0,0," + std::to_string(nodePos) + ",0,0," + std::to_string(lineNo) + "#0";
  for (int i = 0; i < n; ++i) line += cells[i] + "#0";
  return line;
}

// Columns: Склад 8, Код 8, Товар 10, Кол 5, Цена 6, Сумма 10, Дата 10,
// Прим 6, DTNow 10 characters.
std::string BaseText(int records) {
  std::string t;
  t += "TCTB,0,0,40,0,3,2,0,0,0,0,0,0,0,32000,32000\r\n";
  t += "1,10,19,30,36,43,54,65,72,83\r\n";
  t += "0,0,0,0,19,0,1,1#{9}#0\r\n";
  const std::string names[] = {Cp("Склад"), Cp("Код"), Cp("Товар"), Cp("Кол"), Cp("Цена"),
                               Cp("Сумма"), Cp("Дата"), Cp("Прим"), "DTNow"};
  const std::string types[] = {"C", "F", "C", "F", "$", "F", "D", "C", "D"};
  int line = 3;
  t += RowLine(1, line, names, 9) + "\r\n";
  t += RowLine(1, line += 2, types, 9) + "\r\n";
  char store[16];
  char date[16];
  for (int i = 0; i < records; ++i) {
    const bool root = i % 10 == 0;
    std::snprintf(store, sizeof store, "S%06d", i / 10);
    std::snprintf(date, sizeof date, "%02d.%02d.20%02d", 1 + i % 28, 1 + i % 12, 10 + i % 15);
    const std::string cells[] = {root ? std::string(store) : std::string(),
                                 std::to_string(i % 10 + 1),
                                 "T" + std::to_string(i),
                                 std::to_string(i % 1000),
                                 std::to_string(1 + i % 50) + ",50",
                                 i == 0 ? Cp("Кол*Цена") : std::string(),
                                 date,
                                 i % 3 == 0 ? "x" : "",
                                 "01.12.2026"};
    t += RowLine(root ? 1 : 10, line += 2, cells, 9) + "\r\n";
  }
  t += "<Notadrt>\r\n";
  return t;
}

class Files {
 public:
  Files() {
    if (const char* d = std::getenv("VELK_BENCH_DIR")) {
      dir_ = d;
      keep_ = true;
    } else {
      dir_ = (fs::temp_directory_path() / ("velk_base_bench." + std::to_string(getpid()))).string();
    }
    fs::create_directories(dir_);
  }
  ~Files() {
    std::error_code ec;
    if (!keep_) fs::remove_all(dir_, ec);
  }
  const std::string& Base(int records) {
    auto it = paths_.find(records);
    if (it != paths_.end()) return it->second;
    const std::string path = dir_ + "/base_" + std::to_string(records) + ".bdt";
    std::ofstream(path, std::ios::binary) << BaseText(records);
    return paths_.emplace(records, path).first->second;
  }

 private:
  std::string dir_;
  bool keep_ = false;
  std::map<int, std::string> paths_;
};

Files& TheFiles() {
  static Files files;
  return files;
}

// The base opened, and the condition typed under Кол.
void Open(velk::Session& s, const std::string& path, const char* condition) {
  velk::ResetRegistry(s);
  int code = 0;
  velk::OpenBaseRecords(s, path, code);
  if (code < 0) throw std::runtime_error("cannot open " + path);
  std::string name = Cp("Кол");
  velk::uzel* col = s.FirstCol;
  if (!velk::FindColumnByName(name, s.TopRow, col)) throw std::runtime_error("no column");
  velk::SetCellText(s, condition, s.TopRow->Next, col);
}

template <void (*Run)(velk::Session&, int&)>
void RunOn(benchmark::State& state, const char* condition) {
  const int records = static_cast<int>(state.range(0));
  const std::string& path = TheFiles().Base(records);
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<velk::platform::HeadlessPlatform>();
    auto s = std::make_unique<velk::Session>(*p);
    Open(*s, path, condition);
    state.ResumeTiming();
    int code = velk::kRunBaseStart;
    Run(*s, code);
    if (code != velk::kRunBaseComputed) throw std::runtime_error("the run failed");
    state.PauseTiming();  // the base is freed off the clock
    s.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.SetComplexityN(records);
}

void BM_RunBaseKeepsOnePercent(benchmark::State& state) { RunOn<velk::RunBase>(state, "<10"); }
BENCHMARK(BM_RunBaseKeepsOnePercent)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RunBaseKeepsAll(benchmark::State& state) { RunOn<velk::RunBase>(state, ">=0"); }
BENCHMARK(BM_RunBaseKeepsAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RunBaseRowByRow(benchmark::State& state) { RunOn<velk::RunBaseRowByRow>(state, "<10"); }
BENCHMARK(BM_RunBaseRowByRow)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
