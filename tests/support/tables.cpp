/*
 * Builds small linked-list tables inside a Session and gives the tests ways to read, check and
 * change them, along with temporary folders and byte-level file access. BuildTable does the
 * construction: it creates a window record, links rows and columns into it and can load the
 * session's context from it. The ready-made sheets go through it, so they share its checks.
 * Positions count from 1, so a border at position p is character p - 1 of a row's text. Temporary
 * folders share one creation routine and one removal routine and differ in when removal happens.
 */
#include "support/tables.h"

#include "model/cp1251.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "model/nodes.h"
#include "model/registry.h"

namespace velk::test {

std::string Grid(const std::string& readable) {
  std::string out = readable;
  // Swapping byte for byte keeps the length, so border positions counted in the readable form hold
  // for the stored text too.
  for (char& c : out)
    if (c == '|') c = kBorder;
  return out;
}

std::string Readable(std::string_view grid) {
  std::string out(grid);
  for (char& c : out)
    if (c == kBorder) c = '|';
  return out;
}

okno2* BuildTable(Session& s, const std::vector<int>& borders, const std::vector<RowSpec>& rows,
                  bool load, int viewCols, int viewRows) {
  // Two borders are the least that bound one column, and FirstCol is dereferenced further down.
  if (borders.size() < 2 || borders.front() != 1) throw std::invalid_argument("borders must start at 1");
  if (rows.empty()) throw std::invalid_argument("a table needs rows");
  CreateWindowRecord(s, 1);
  okno2* w = s.CurWin;
  w->ViewCols = viewCols;
  w->ViewRows = viewRows;
  // Every row line must end on the last border: "|L1|L2|Name|" has 12 characters, matching borders
  // 1, 4, 7, 12.
  for (const RowSpec& r : rows)
    if (static_cast<int>(r.text.size()) != borders.back())
      throw std::invalid_argument("row line of wrong length: " + r.text);
  for (const RowSpec& r : rows) {
    auto* n = new uzel;
    n->HeadNo = r.HeadNo;
    n->Seq = r.Seq;
    n->NodePos = r.NodePos;
    n->SetLineNo(r.LineNo);
    n->Kind = r.Kind;
    n->Text = Grid(r.text);
    n->Prev = w->LastRow;
    if (w->LastRow) w->LastRow->Next = n; else w->FirstRow = n;
    w->LastRow = n;
  }
  int seq = 0;
  for (std::size_t i = 1; i < borders.size(); ++i) {
    auto* c = new uzel;
    c->StartPos = borders[i - 1];
    c->EndPos = borders[i];
    // A seq of 0 after the first column means numbering has ended and can't resume. With borders
    // 1, 4, 7, 12 and NodePos 7, the columns ending at 4 and 7 get 1 and 2, and the one ending at
    // 12 resets seq.
    if (c->EndPos <= w->FirstRow->NodePos && (i == 1 || seq != 0)) c->Seq = ++seq;
    else seq = 0;
    c->Prev = w->LastCol;
    if (w->LastCol) w->LastCol->Next = c; else w->FirstCol = c;
    w->LastCol = c;
  }
  RenumberIndexFrom(w->FirstRow);
  RenumberIndexFrom(w->FirstCol);
  // Only the first body row counts; a table with header rows alone leaves this line number unset
  // here.
  for (uzel* r = w->FirstRow; r; r = r->Next)
    if (r->HeadNo == 0) { w->FirstCol->SetLineNo(r->LineNo() - 1); break; }
  w->CurRow = w->FirstRow;
  w->CurCol = w->FirstCol;
  w->CurLineNo = w->FirstRow->LineNo();
  // StartPos is the border itself, so the cursor goes one position to its right, inside the cell.
  w->CursorX = w->FirstCol->StartPos + 1;
  // Loading comes last because the context is taken from the record fields filled in above.
  if (load) LoadContext(s);
  return w;
}

okno2* TwoLevelTree(Session& s) {
    return BuildTable(s, {1, 4, 7, 12},
                      {{1, 0, 7, 1, "|L1|L2|Name|"},
                       {0, 1, 1, 3, "|A |a |x1  |"},
                       {0, 2, 1, 4, "|  |  |x2  |"},
                       {0, 0, 4, 6, "|  |b |y   |"},
                       {0, 0, 1, 8, "|B |c |z   |"},
                       {0, 0, 4, 10, "|  |d |w   |"}});
}

std::vector<std::string> Lines(const uzel* firstRow) {
  std::vector<std::string> out;
  for (const uzel* r = firstRow; r; r = r->Next) out.push_back(Readable(r->Text));
  return out;
}

std::vector<std::string> Lines(const okno2& win) { return Lines(win.FirstRow); }

std::vector<int> Borders(const okno2& win) {
  std::vector<int> out;
  if (win.FirstCol) out.push_back(win.FirstCol->StartPos);
  for (const uzel* c = win.FirstCol; c; c = c->Next) out.push_back(c->EndPos);
  return out;
}

// An i of zero or less gives back first itself.
uzel* Nth(uzel* first, int i) {
  while (i-- > 0 && first) first = first->Next;
  return first;
}

namespace {
template <typename F>
std::vector<int> Each(const uzel* first, F field) {
  std::vector<int> out;
  for (const uzel* r = first; r; r = r->Next) out.push_back(field(*r));
  return out;
}
}  // namespace

std::vector<int> Seqs(const uzel* first) { return Each(first, [](const uzel& r) { return r.Seq; }); }
std::vector<int> LineNos(const uzel* first) { return Each(first, [](const uzel& r) { return r.LineNo(); }); }
std::vector<int> NodePositions(const uzel* first) { return Each(first, [](const uzel& r) { return r.NodePos; }); }

void ExpectGridKept(const Session& s) {
  const int width = s.LastCol->EndPos;
  EXPECT_EQ(s.FirstCol->StartPos, 1);
  for (const uzel* c = s.FirstCol->Next; c; c = c->Next) EXPECT_EQ(c->StartPos, c->Prev->EndPos);
  for (const uzel* r = s.FirstRow; r; r = r->Next) {
    EXPECT_EQ(static_cast<int>(r->Text.size()), width) << Readable(r->Text);
    // Header cells may span several columns, so only the length of a header line is checked.
    if (r->HeadNo != 0) continue;
    for (const uzel* c = s.FirstCol; c; c = c->Next) {
      EXPECT_EQ(r->At(c->StartPos), kBorder) << Readable(r->Text);
      EXPECT_EQ(r->At(c->EndPos), kBorder) << Readable(r->Text);
    }
  }
}

std::string Cp(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp1251(utf8, out)) << utf8;
  return out;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  // An empty file sets the stream's fail bit here, yet str() still returns an empty string.
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << bytes;
}

void RemoveFolder(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove_all(path, ec);
  if (!ec) return;
  // A test may have taken the write permission away from a folder (or the
  // read permission from a file): give it back and try again.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  // Each subfolder gets its permissions back in the loop body, before increment tries to descend
  // into it.
  for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // A separate error code keeps one failed entry from ending the walk, which stops on ec.
    std::error_code ignored;
    // Changing permissions follows a symlink, which would alter a target that may lie outside the
    // folder.
    if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  ec.clear();
  fs::remove_all(path, ec);
}

namespace {

// The folders TempDir made, removed when the test program ends.
struct MadeFolders {
  std::vector<std::string> paths;
  ~MadeFolders() {
    for (const std::string& p : paths) RemoveFolder(p);
  }
};

MadeFolders& Made() {
  // Created on first use and destroyed at normal program exit, which triggers the removal of the
  // folders.
  static MadeFolders made;
  return made;
}

std::string MakeFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "velk-test-XXXXXX").string();
  // mkdtemp writes the unique name over the X characters, so tmpl holds the real path afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

}  // namespace

std::string TempDir() {
  std::string path = MakeFolder();
  Made().paths.push_back(path);
  return path;
}

// This folder isn't entered in Made(), as the destructor removes it.
TempFolder::TempFolder() : path_(MakeFolder()) {}

TempFolder::~TempFolder() { RemoveFolder(path_); }

std::string DataPath(const std::string& name) { return std::string(VELK_TEST_DATA_DIR) + "/" + name; }

std::string ExamplePath(const std::string& name) { return std::string(VELK_EXAMPLES_DIR) + "/" + name; }


std::string CellsLine(const std::vector<int>& widths, const std::vector<std::string>& cells) {
  std::string out = "|";
  for (std::size_t i = 0; i < widths.size(); ++i) {
    std::string cell = i < cells.size() ? cells[i] : "";
    // Resizing pads short cells with blanks and cuts long ones. Widths 7 and 51 give 1 + 7 + 1 +
    // 51 + 1 = 61 characters.
    cell.resize(static_cast<std::size_t>(widths[i]), ' ');
    out += cell + "|";
  }
  return out;
}

void PutCellText(uzel* row, uzel* col, const std::string& text) {
  const int width = col->EndPos - col->StartPos - 1;
  // On failure ASSERT_LE returns from this function at once, leaving the row unchanged.
  ASSERT_LE(static_cast<int>(text.size()), width) << text;
  std::string cell = text;
  cell.resize(static_cast<std::size_t>(width), ' ');
  // Index StartPos is the first character after the left border. A column from 9 to 22 has 12
  // characters, at indexes 9 to 20.
  row->Text.replace(static_cast<std::size_t>(col->StartPos), static_cast<std::size_t>(width), cell);
}

okno2* PriceSheet(Session& s) {
  const std::vector<int> w = {7, 12, 12, 12, 12};
  okno2* win = BuildTable(s, {1, 9, 22, 35, 48, 61},
                          {{1, 0, 9, 1, CellsLine({7, 51}, {"No", "Goods"})},
                           {0, 0, 1, 3, CellsLine(w, {"N", "Price", "Qty", "Sum", "Name"})},
                           {0, 0, 1, 5, CellsLine(w, {"", "F", "F", "F", "C"})},
                           {0, 0, 1, 7, CellsLine(w, {"1", "2", "3", "", "nail"})},
                           {0, 0, 1, 9, CellsLine(w, {"2", "", "?", "", "bolt"})}});
  const char kinds[] = {'F', 'F', 'F', 'C'};
  // The offset of one skips the "N" column. Reading s.FirstCol relies on BuildTable having loaded
  // the context, its default.
  for (int i = 0; i < 4; ++i) Nth(s.FirstCol, i + 1)->Kind = kinds[i];
  return win;
}

}  // namespace velk::test
