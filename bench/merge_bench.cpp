// The merge of a base's changes into its stored base: 10 000 changed records
// (every tenth) of a base of 100 000, from the base window and from a table
// of records as velk-cli merge reads it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/base_file.h"
#include "base/merge.h"
#include "base/run_base.h"
#include "files/velk_format.h"
#include "model/base_marks.h"
#include "model/editing.h"
#include "model/registry.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Rows of a table file: cells after "#0".
std::string RowLine(int nodePos, int lineNo, const std::vector<std::string>& cells) {
  // The fifth number is the node position and the eighth the line number. "#0" ends the line
  // number and each cell, so an empty cell still holds its place.
  std::string line = "0,0,0,0," + std::to_string(nodePos) + ",0,0," + std::to_string(lineNo) + "#0";
  for (const std::string& c : cells) line += c + "#0";
  return line + "\r\n";
}

// Columns: Group 8, Item 8, Name 10, Qty 8, Price 8, DTNow 10. Every tenth
// record starts a group of ten items.
std::string BaseText(int records) {
  // The second line lists the column borders; a width is the gap between two of them less one, so
  // 1 and 10 leave 8 characters.
  std::string t = "TCTB,0,0,40,0,3,2,0,0,0,0,0,0,0,32000,32000\r\n1,10,19,30,39,48,59\r\n";
  t += "0,0,0,0,19,0,1,1#{6}#0\r\n";
  int line = 3;
  t += RowLine(1, line, {"Group", "Item", "Name", "Qty", "Price", "DTNow"});
  t += RowLine(1, line += 2, {"C", "F", "C", "F", "$", "D"});
  char group[16];
  for (int i = 0; i < records; ++i) {
    const bool root = i % 10 == 0;
    std::snprintf(group, sizeof group, "G%06d", i / 10);
    // A group's first record sits at border 1 and carries the key; the other nine sit at border 10
    // with an empty Group cell. Record 23 gets item 4 and line number 7 + 2 * 23 = 53.
    t += RowLine(root ? 1 : 10, line += 2,
                 {root ? group : "", std::to_string(i % 10 + 1), "N" + std::to_string(i), std::to_string(i % 1000),
                  "1,50", "01.12.2026"});
  }
  return t + "<Notadrt>\r\n";
}

// A table of `edits` records: every tenth group gets its first item changed
// and an eleventh item.
std::string EditsText(int records, int edits) {
  std::string t = ",0,0,4,0,3,2,0,0,0,0,0,0,0,77,19\r\n1,10,19,30\r\n0,0,0,0,19,0,1,1#{3}#0\r\n";
  int line = 3;
  t += RowLine(1, line, {"Group", "Item", "Qty"});
  char group[16];
  const int groups = records / 10;
  // Each chosen group yields two rows: 100 000 records and 10 000 edits give 10 000 groups and a
  // step of 2, so every second group is used. The lower bound of 1 keeps the loop moving; edits is
  // a divisor and must not be zero.
  const int step = std::max(1, groups * 2 / edits);
  for (int g = 0, n = 0; n < edits && g < groups; g += step) {
    std::snprintf(group, sizeof group, "G%06d", g);
    t += RowLine(1, line += 2, {group, "1", "7"});
    // Items in the base run from 1 to 10, so item 1 meets an existing record and item 11 is new.
    t += RowLine(1, line += 2, {"", "11", "8"});
    n += 2;
  }
  return t + "<Notadrt>\r\n";
}

std::string TempFile(const std::string& name, const std::string& text) {
  // Both benchmarks share the ".bdt" path, so they must run one after the other; the process id
  // keeps separate processes apart.
  const std::string path = (fs::temp_directory_path() / ("velk_merge_bench." + std::to_string(getpid()) + name)).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void BM_MergeWindowEdits(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const std::string path = TempFile(".bdt", BaseText(records));
  for (auto _ : state) {
    state.PauseTiming();
    // The session holds on to the platform, so the platform is declared first and destroyed last.
    auto p = std::make_unique<velk::platform::HeadlessPlatform>();
    auto s = std::make_unique<velk::Session>(*p);
    velk::ResetRegistry(*s);
    int code = 0;
    velk::OpenBaseRecords(*s, path, code);
    code = velk::kRunBaseStart;
    velk::RunBase(*s, code);
    if (code < 0) throw std::runtime_error("the run failed");
    velk::LoadContext(*s);
    // Every tenth record edited: its quantity written in place.
    velk::uzel* qty = s->FirstCol->Next->Next->Next;
    int i = 0;
    for (velk::uzel* r = s->TopRow->Next->Next; r; r = r->Next, ++i) {
      if (i % 10 != 5) continue;
      // StartPos counts from 1 and is the border, so as an index from 0 it is the cell's first
      // character. Overwriting it ("15" becomes "95") keeps the line length, and no column has to
      // widen.
      r->Text[static_cast<std::size_t>(qty->StartPos)] = '9';
      // The text was written directly, so the row is marked by hand.
      velk::SetEditMark(r, velk::kRowEdited);
    }
    velk::StoreContext(*s);
    state.ResumeTiming();
    velk::MergeIntoStoredBase(*s, code);
    if (code != 0) throw std::runtime_error("the merge failed");
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  fs::remove(path);
  state.SetItemsProcessed(state.iterations() * records / 10);
}

void BM_MergeTable(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const std::string base = TempFile(".bdt", BaseText(records));
  const std::string edits = TempFile(".orv", EditsText(records, records / 10));
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<velk::platform::HeadlessPlatform>();
    auto s = std::make_unique<velk::Session>(*p);
    velk::ResetRegistry(*s);
    int code = 0;
    s->CurPath = base;
    velk::ReadBaseFile(*s, code);
    // The base's window is kept here because the next call makes another window current, which
    // ReadVelkFile then fills.
    velk::okno2* stored = s->CurWin;
    velk::CreateWindowRecord(*s, 40);
    velk::okno2* table = s->CurWin;
    if (code < 0 || velk::ReadVelkFile(*s, edits) != velk::kReadOk) throw std::runtime_error("cannot read");
    state.ResumeTiming();
    velk::MergeReport report;
    if (velk::MergeTableIntoBase(*s, stored, table, report) != 0) throw std::runtime_error("the merge failed");
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  fs::remove(base);
  fs::remove(edits);
  state.SetItemsProcessed(state.iterations() * records / 10);
}

}  // namespace

BENCHMARK(BM_MergeWindowEdits)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
