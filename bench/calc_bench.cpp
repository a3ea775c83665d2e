// The calculate command on tables of 1 000, 10 000 and 100 000 rows, as
// velk-cli calc runs it: read the file, load the context, calculate, store the
// context, write the file. Each row holds a few numbers and one formula; a
// column sum closes every number column. The time per row should stay level
// as the tables grow.
//
// For comparison, the same calculation with every value written cell by cell
// through SetCellText, on smaller tables: its cost grows with the square of
// the rows.
//
// The files are generated into a temporary folder at start and removed at the
// end; with VELK_BENCH_DIR set they are generated there and kept (for
// measuring velk-cli calc on them, for instance under /usr/bin/time -v).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "calc/table_calc.h"
#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/registry.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

std::string Cp(const char* utf8) {
  std::string out;
  velk::Utf8ToCp1251(utf8, out);
  return out;
}

// One row line of the file: its fields and its cells.
std::string RowLine(int nodePos, int lineNo, const std::string* cells, int n) {
  std::string line = "0,0,0,0," + std::to_string(nodePos) + ",0,0," + std::to_string(lineNo) + "#0";
  for (int i = 0; i < n; ++i) line += cells[i] + "#0";
  return line;
}

// A work sheet (its column types come from the types row) of `rows` records
// under one header row, the names row and the types row: groups of ten items,
// each group with its rate in the first fixed column, three number columns
// and the formula Rate*A+B*C; the last row sums every number column.
std::string TableText(int rows) {
  std::string t;
  t += ",0,0,40,0,3,2,0,0,0,0,0,0,0,32000,32000\r\n";
  t += "1,8,17,26,35,44,57\r\n";
  t += "0,0,0,0,17,0,1,1#{2}" + Cp("Группы") + "#{1}A#{1}B#{1}C#{1}" + Cp("Сумма") + "#0\r\n";
  const std::string names[] = {"Rate", "Item", "A", "B", "C", "Sum"};
  const std::string types[] = {"F", "C", "F", "F", "F", "F"};
  int line = 3;
  t += RowLine(1, line, names, 6) + "\r\n";
  t += RowLine(1, line += 2, types, 6) + "\r\n";
  for (int i = 0; i < rows; ++i) {
    const bool root = i % 10 == 0;
    const std::string cells[] = {root ? std::to_string(1 + i / 10 % 5) + ",5" : "",
                                 "N" + std::to_string(i),
                                 std::to_string(i % 1000),
                                 "2,5",
                                 std::to_string(i * 7 % 100),
                                 "Rate*A+B*C"};
    t += RowLine(root ? 1 : 8, line += 2, cells, 6) + "\r\n";
  }
  const std::string sums[] = {"", Cp("Итого"), "S^", "S^", "S^", "S^"};
  t += RowLine(1, line += 2, sums, 6) + "\r\n";
  t += "<Notadrt>\r\n";
  return t;
}

class Files {
 public:
  Files() {
    if (const char* d = std::getenv("VELK_BENCH_DIR")) {
      dir_ = d;
      keep_ = true;
      fs::create_directories(dir_);
    } else {
      dir_ = (fs::temp_directory_path() / ("velk_calc_bench." + std::to_string(getpid()))).string();
      fs::create_directories(dir_);
    }
  }
  ~Files() {
    std::error_code ec;
    if (!keep_) fs::remove_all(dir_, ec);
  }

  // The table file of `rows` rows, generated on first use.
  const std::string& Table(int rows) {
    auto it = paths_.find(rows);
    if (it != paths_.end()) return it->second;
    const std::string path = dir_ + "/calc_" + std::to_string(rows) + ".orv";
    std::ofstream(path, std::ios::binary) << TableText(rows);
    return paths_.emplace(rows, path).first->second;
  }
  std::string Out(int rows) const { return dir_ + "/calc_" + std::to_string(rows) + ".out.orv"; }

 private:
  std::string dir_;
  bool keep_ = false;
  std::map<int, std::string> paths_;
};

Files& TheFiles() {
  static Files files;
  return files;
}

void Read(velk::Session& s, const std::string& path) {
  velk::ResetRegistry(s);
  velk::CreateWindowRecord(s, 1);
  if (velk::ReadVelkFile(s, path) != velk::kReadOk) throw std::runtime_error("cannot read " + path);
  velk::LoadContext(s);
}

// velk-cli calc IN OUT, in process.
void BM_CalcFile(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string& in = TheFiles().Table(rows);
  const std::string out = TheFiles().Out(rows);
  for (auto _ : state) {
    velk::platform::HeadlessPlatform p;
    velk::Session s(p);
    Read(s, in);
    int result = 0;
    velk::RunTable(s, result);
    velk::StoreContext(s);
    if (!velk::WriteVelkFile(s, out).ok) throw std::runtime_error("cannot write " + out);
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetComplexityN(rows);
}
BENCHMARK(BM_CalcFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The calculation alone, on a table read before the clock runs.
template <void (*Run)(velk::Session&, int&)>
void Calculate(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string& in = TheFiles().Table(rows);
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<velk::platform::HeadlessPlatform>();
    auto s = std::make_unique<velk::Session>(*p);
    Read(*s, in);
    state.ResumeTiming();
    int result = 0;
    Run(*s, result);
    state.PauseTiming();  // the table is freed off the clock
    s.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetComplexityN(rows);
}

void BM_RunTable(benchmark::State& state) { Calculate<velk::RunTable>(state); }
BENCHMARK(BM_RunTable)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RunTableCellByCell(benchmark::State& state) { Calculate<velk::RunTableCellByCell>(state); }
BENCHMARK(BM_RunTableCellByCell)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
