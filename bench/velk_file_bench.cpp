// Reading and writing VELK files of 10 000, 100 000 and 1 000 000 rows with
// 8 columns: rows and bytes per second, which should stay level as the files
// grow (the reader and the writer are linear in the file size).
//
// The files are generated into a temporary folder at start and removed at the
// end; with VELK_BENCH_DIR set they are generated there and kept (for
// measuring velk-cli on them).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "files/file_io.h"
#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/registry.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 8;
constexpr int kWidth = 10;  // every column: a border and 9 characters

std::string Cp(const char* utf8) {
  std::string out;
  velk::Utf8ToCp1251(utf8, out);
  return out;
}

// A cell padded to the column width.
template <class Line>
void AppendCell(Line& line, const std::string& text) {
  line.push_back(velk::kBorder);
  line.append(std::string_view(text).substr(0, kWidth - 1));
  if (text.size() < kWidth - 1) line.append(kWidth - 1 - text.size(), ' ');
}

// A table of `rows` body rows under one header row: two fixed columns holding
// a two-level tree (a root node, then a child node, by turns) and six
// scrollable columns of text, numbers, money and dates.
void BuildTable(velk::okno2& w, int rows) {
  const std::string root = Cp("Узел "), leaf = Cp("Лист "), text = Cp("Текст");
  int start = 1;
  velk::uzel* prevCol = nullptr;
  for (int c = 0; c < kColumns; ++c) {
    auto* col = new velk::uzel;
    col->StartPos = start;
    col->EndPos = start + kWidth;
    col->Seq = c < 2 ? c + 1 : 0;
    start = col->EndPos;
    col->Prev = prevCol;
    if (prevCol) prevCol->Next = col; else w.FirstCol = col;
    prevCol = col;
  }
  w.LastCol = prevCol;
  auto append = [&w](velk::uzel* r) {
    r->Prev = w.LastRow;
    if (w.LastRow) w.LastRow->Next = r; else w.FirstRow = r;
    w.LastRow = r;
  };
  auto* head = new velk::uzel;
  head->HeadNo = 1;
  head->SetLineNo(1);
  head->NodePos = 1 + 2 * kWidth;
  for (const char* h : {"Уровень 1", "Уровень 2", "Имя", "Кол-во", "Цена", "Сумма", "Дата", "Прим."})
    AppendCell(head->Text, Cp(h));
  head->Text.push_back(velk::kBorder);
  append(head);
  for (int i = 0; i < rows; ++i) {
    auto* r = new velk::uzel;
    r->SetLineNo(3 + 2 * i);
    const bool isRoot = i % 2 == 0;
    r->NodePos = isRoot ? 1 : 1 + kWidth;
    velk::LineText& t = r->Text;
    t.reserve(kColumns * kWidth + 1);
    AppendCell(t, isRoot ? root + std::to_string(i / 2) : "");
    AppendCell(t, isRoot ? "" : leaf + std::to_string(i));
    AppendCell(t, text);
    AppendCell(t, std::to_string(i % 1000));
    AppendCell(t, std::to_string(i % 977) + ",50");
    AppendCell(t, std::to_string(i % 10) + " " + std::to_string(100 + i % 900) + ",00");
    AppendCell(t, "01.02.25");
    AppendCell(t, "");
    t.push_back(velk::kBorder);
    append(r);
  }
  w.Kind = velk::kKindTable;
  w.ViewCols = 77;
  w.ViewRows = 19;
  w.CurRow = w.FirstRow;
  w.CurCol = w.FirstCol;
  w.CurLineNo = 1;
  w.CursorX = 2;
}

// The generated files, one per row count, made on first use.
class Files {
 public:
  Files() {
    if (const char* d = std::getenv("VELK_BENCH_DIR")) {
      dir_ = d;
      keep_ = true;
      fs::create_directories(dir_);
    } else {
      std::string tmpl = (fs::temp_directory_path() / "velk-bench-XXXXXX").string();
      if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
      dir_ = tmpl;
    }
  }
  ~Files() {
    std::error_code ec;
    if (!keep_) fs::remove_all(dir_, ec);
  }

  const std::string& Dir() const { return dir_; }

  const std::string& Path(int rows) {
    auto it = paths_.find(rows);
    if (it != paths_.end()) return it->second;
    velk::okno2 w;
    BuildTable(w, rows);
    std::string text, error;
    if (!velk::EncodeVelkText(w, text, error)) throw std::runtime_error(error);
    const std::string path = dir_ + "/rows" + std::to_string(rows) + ".orv";
    if (!velk::ReplaceFileContents(path, text, error)) throw std::runtime_error(error);
    return paths_[rows] = path;
  }

 private:
  std::string dir_;
  bool keep_ = false;
  std::map<int, std::string> paths_;
};

Files& Generated() {
  static Files files;
  return files;
}

void Report(benchmark::State& state, int rows, const std::string& path) {
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

void BM_ReadVelkFile(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string& path = Generated().Path(rows);
  velk::platform::HeadlessPlatform platform;
  velk::Session s(platform);
  velk::ResetRegistry(s);
  for (auto _ : state) {
    velk::CreateWindowRecord(s, 1);
    if (velk::ReadVelkFile(s, path) != velk::kReadOk) state.SkipWithError("read failed");
    state.PauseTiming();
    velk::ResetRegistry(s);  // frees the table outside the measured time
    state.ResumeTiming();
  }
  Report(state, rows, path);
}

// Encoding the record into the file text, in memory.
void BM_EncodeVelkText(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string& path = Generated().Path(rows);
  velk::platform::HeadlessPlatform platform;
  velk::Session s(platform);
  velk::ResetRegistry(s);
  velk::CreateWindowRecord(s, 1);
  velk::ReadVelkFile(s, path);
  for (auto _ : state) {
    std::string text, error;
    if (!velk::EncodeVelkText(*s.CurWin, text, error)) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(text.data());
  }
  Report(state, rows, path);
}

// The whole write: encoding, the temporary file, fsync and the rename.
void BM_WriteVelkFile(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string& path = Generated().Path(rows);
  const std::string out = Generated().Dir() + "/out.orv";
  velk::platform::HeadlessPlatform platform;
  velk::Session s(platform);
  velk::ResetRegistry(s);
  velk::CreateWindowRecord(s, 1);
  velk::ReadVelkFile(s, path);
  for (auto _ : state)
    if (!velk::WriteVelkFile(s, out).ok) state.SkipWithError("write failed");
  Report(state, rows, path);
  std::error_code ec;
  fs::remove(out, ec);
}

BENCHMARK(BM_ReadVelkFile)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeVelkText)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteVelkFile)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
