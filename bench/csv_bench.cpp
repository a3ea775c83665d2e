// Importing and exporting CSV files of 10 000, 100 000 and 1 000 000 lines
// with 6 fields (two tree levels, text, numbers, money and dates): lines and
// bytes per second, which should stay level as the files grow (both are
// linear in the size).
#include <benchmark/benchmark.h>

#include <string>

#include "base/csv_table.h"
#include "model/registry.h"
#include "platform/platform.h"

namespace {

// A CSV text of `lines` records under a names line; every fourth record
// starts a new root, the others alternate between two children.
std::string CsvText(int lines) {
  std::string t = "Группа,Узел,Текст,Число,Сумма,Дата\r\n";
  for (int i = 0; i < lines; ++i) {
    t += "Группа " + std::to_string(i / 4) + ",Узел " + std::to_string(i / 2) + ",\"Текст, " + std::to_string(i) +
         "\"," + std::to_string(i % 1000) + ",\"1 234," + std::to_string(10 + i % 90) + "\",0" +
         std::to_string(1 + i % 9) + ".02.25\r\n";
  }
  return t;
}

void BM_CsvImport(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string text = CsvText(lines);
  velk::platform::HeadlessPlatform platform;
  velk::CsvImportOptions o;
  o.Fixed = 2;
  for (auto _ : state) {
    velk::Session s(platform);
    velk::ResetRegistry(s);
    velk::CreateWindowRecord(s, 1);
    std::string error;
    if (!velk::ImportCsvText(s, text, o, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(s.CurWin->LastRow);
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(BM_CsvImport)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_CsvExport(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  velk::platform::HeadlessPlatform platform;
  velk::Session s(platform);
  velk::ResetRegistry(s);
  velk::CreateWindowRecord(s, 1);
  velk::CsvImportOptions in;
  in.Fixed = 2;
  std::string error;
  if (!velk::ImportCsvText(s, CsvText(lines), in, error)) state.SkipWithError(error.c_str());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string csv = velk::CsvTextOf(s, *s.CurWin, {});
    bytes = csv.size();
    benchmark::DoNotOptimize(csv.data());
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes));
}
BENCHMARK(BM_CsvExport)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
