// Long random sequences of editing commands on small tables of several
// shapes. Each command is applied only where the table window would apply it
// (the refusals of model/row_rules.h, which the window's commands call), and after every step the grid must still be a table:
// lines of one length, borders on the column borders, contiguous columns,
// numbered fixed columns, header rows and row groups, and no typed character
// lost. The end result must survive a write and a read.
//
// Every command is one undo step, and undo and redo are commands of the
// sequence too: undoing every step gives back the table as it was opened,
// byte for byte in its file, and redoing them all the edited one.
//
// VELK_SEED=<n> runs one more sequence from seed n (a tester's own seed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "files/velk_format.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "model/row_rules.h"
#include "model/undo.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using Multiset = std::map<char, int>;

// Non-blank characters of every line, borders excluded.
Multiset Content(const uzel* first) {
  Multiset m;
  for (const uzel* r = first; r; r = r->Next)
    for (char c : r->Text)
      if (c != ' ' && c != kBorder) ++m[c];
  return m;
}

void Add(Multiset& m, const std::string& text, int sign) {
  for (char c : text)
    if (c != ' ' && c != kBorder) {
      m[c] += sign;
      if (m[c] == 0) m.erase(c);
    }
}

bool SubsetOf(const Multiset& a, const Multiset& b) {
  for (const auto& [c, n] : a) {
    auto it = b.find(c);
    if (it == b.end() || it->second < n) return false;
  }
  return true;
}

class Sequence {
 public:
  explicit Sequence(unsigned seed) : rng_(seed) { ResetRegistry(s_); }

  test::ScriptedPlatform platform_;
  Session s_{platform_};

  // Shapes: the standard new table, a two-level tree, a table whose header
  // has a cell spanning two scrollable columns over a second header line,
  // and a title over the whole table above the column names.
  void Start(int shape) {
    CreateWindowRecord(s_, 1);
    okno2* w = s_.CurWin;
    w->Kind = kKindTable;
    if (shape == 0) {
      InitStandardTable(s_);
      StoreContext(s_);
    } else if (shape == 1) {
      test::BuildTable(s_, {1, 4, 7, 12, 16},
                       {{1, 0, 7, 1, "|L1|L2|Name|Qty|"},
                        {0, 1, 1, 3, "|A |a |x1  |1  |"},
                        {0, 2, 1, 4, "|  |  |x2  |2  |"},
                        {0, 0, 4, 6, "|  |b |y   |3  |"},
                        {0, 0, 1, 8, "|B |c |z   |4  |"}},
                       false);
      char op = 'O';
      WinListOp(s_, op, "0000", nullptr);  // BuildTable made a second record
      w = s_.CurWin = s_.LastWin;
    } else if (shape == 3) {
      // A title over the whole table above the column names.
      test::BuildTable(s_, {1, 4, 7, 12, 16},
                       {{1, 0, 7, 1, "|Stock1234xyzab|"},
                        {2, 0, 7, 3, "|L1|L2|Name|Qty|"},
                        {0, 0, 1, 5, "|A |a |x1  |1  |"},
                        {0, 0, 1, 7, "|B |c |z   |4  |"}},
                       false);
      char op = 'O';
      WinListOp(s_, op, "0000", nullptr);
      w = s_.CurWin = s_.LastWin;
    } else {
      test::BuildTable(s_, {1, 4, 9, 14},
                       {{1, 0, 4, 1, "|K |Group    |"},
                        {2, 0, 4, 3, "|  |one |two |"},
                        {0, 0, 1, 5, "|a |1   |2   |"},
                        {0, 0, 1, 7, "|b |3   |4   |"}},
                       false);
      char op = 'O';
      WinListOp(s_, op, "0000", nullptr);
      w = s_.CurWin = s_.LastWin;
    }
    s_.CurWin->ViewCols = 1000;
    s_.CurWin->ViewRows = 1000;
    s_.CurWin->ClientW = 8000;
    s_.CurWin->ClientH = 16000;
    LoadContext(s_);
  }

  // One random command; returns a description for the failure trace.
  std::string Step() {
    Place();
    const Multiset before = Content(s_.FirstRow);
    Multiset expected = before;
    bool exact = true;
    std::ostringstream what;
    what << "at row " << NodeIndex(s_.CurRow) << " col " << s_.CurCol->StartPos << ": ";
    const int op = Pick({30, 8, 8, 4, 8, 6, 5, 4, 3, 6, 3, 4, 2});
    if (op >= 11) {
      const bool undo = op == 11;
      const bool done = undo ? Undo(s_, *s_.CurWin) : Redo(s_, *s_.CurWin);
      what << (undo ? "undo" : "redo") << (done ? "" : " (nothing)");
      return what.str();
    }
    StoreContext(s_);
    // What the edit box's change handler writes is typing; Backspace and
    // Delete that close up the lines of a group are the key handler's.
    const bool typing = op == 0 || ((op == 1 || op == 2) && !CloseUpApplies());
    // The row commands say which lines they may change, as the table window
    // begins their steps; every such step is checked against the comparison
    // of the whole table.
    const bool rows = op == 3 || op == 4 || op == 5 || op == 6 || ((op == 1 || op == 2) && !typing);
    CheckRowSteps(*s_.CurWin);
    const int misfound = RowStepsMisfound(*s_.CurWin);
    // A column inserted or deleted is told as the engine's passes over the
    // lines, as the table window begins its step.
    const bool columns = op == 7 || op == 8;
    BeginStep(s_, *s_.CurWin,
              typing ? StepKind::Typing : rows ? StepKind::Rows : columns ? StepKind::Columns : StepKind::Edit);
    switch (op) {
      case 0: what << Type(expected); break;
      case 1: what << Backspace(expected); break;
      case 2: what << DeleteKey(expected); break;
      case 3: what << CloseUp(); break;
      case 4: what << Enter(); break;
      case 5: what << NewRow(); break;
      case 6: what << CutRow(); exact = false; break;
      case 7: what << NewCol(); break;
      case 8: what << CutCol(); exact = false; break;
      case 9: what << SetText(expected); break;
      case 10: what << Paste(expected); break;
    }
    StoreContext(s_);
    s_.CurWin->Modified = 1;  // as the table window marks every command
    EndStep(s_, *s_.CurWin);
    LoadContext(s_);
    const Multiset after = Content(s_.FirstRow);
    if (exact && after != expected) what << "\n  characters changed";
    if (RowStepsMisfound(*s_.CurWin) != misfound) what << "\n  row step misfound";
    if (!exact && !SubsetOf(after, before)) what << "\n  characters appeared";
    return what.str();
  }

  bool ContentOk(const std::string& what) const {
    return what.find("\n  characters") == std::string::npos && what.find("\n  row step") == std::string::npos;
  }

  std::string Dump() const {
    std::ostringstream out;
    for (const uzel* r = s_.FirstRow; r; r = r->Next)
      out << r->HeadNo << "," << r->Seq << "," << r->NodePos << "," << r->LineNo() << " " << test::Readable(r->Text) << "\n";
    return out.str();
  }

 private:
  std::mt19937 rng_;

  int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  int Pick(std::initializer_list<int> weights) {
    std::discrete_distribution<int> d(weights.begin(), weights.end());
    return d(rng_);
  }
  char Letter() {
    static const char kChars[] = "abcxyz0123456789";
    if (Rand(0, 3) == 0) return static_cast<char>(Rand(0xC0, 0xFF));  // Cyrillic
    return kChars[Rand(0, 15)];
  }
  std::string Word(int maxLen) {
    std::string t;
    const int n = Rand(0, maxLen);
    for (int i = 0; i < n; ++i) t += Rand(0, 5) == 0 ? ' ' : Letter();
    return t;
  }

  static int RowCount(const uzel* r) {
    int n = 0;
    for (; r; r = r->Next) ++n;
    return n;
  }
  static uzel* Nth(uzel* r, int i) {
    while (i-- > 0) r = r->Next;
    return r;
  }

  // Puts the cursor on a random cell, as a click would: CurRow, CurCol and a
  // CursorX inside the cell; in a header row CurCol is the cell's first column.
  void Place() {
    okno2* w = s_.CurWin;
    w->ScrollX = w->ScrollY = 0;
    uzel* row = Nth(s_.FirstRow, Rand(0, RowCount(s_.FirstRow) - 1));
    uzel* col = s_.FirstCol;
    for (int i = Rand(0, 8); i > 0 && col->Next; --i) col = col->Next;
    if (row->HeadNo != 0) {
      uzel* last = col;
      const int start = HeadCellSpan(last, row);
      col = s_.FirstCol;
      while (col->StartPos + 1 < start && col->Next) col = col->Next;
    }
    w->CurRow = row;
    w->CurCol = col;
    w->CursorX = col->StartPos + 1;
    LoadContext(s_);
  }

  // The current cell: start position, last column, and its raw text.
  int CellStart(uzel*& last) {
    last = s_.CurCol;
    if (s_.CurRow->HeadNo != 0) return HeadCellSpan(last, s_.CurRow);
    return s_.CurCol->StartPos + 1;
  }
  std::string RawCell() {
    uzel* last = nullptr;
    const int st = CellStart(last);
    return s_.CurRow->Text.substr(static_cast<std::size_t>(st - 1), static_cast<std::size_t>(last->EndPos - st));
  }
  static int TrimmedLength(const std::string& t) {
    int n = static_cast<int>(t.size());
    while (n > 0 && t[static_cast<std::size_t>(n - 1)] == ' ') --n;
    return n;
  }
  void CaretToCursor(int caretPos) {  // window position of a caret inside the cell
    uzel* last = nullptr;
    s_.CursorX = CellStart(last) + caretPos - (s_.CurCol->Seq == 0 ? s_.ScrollX : 0);
  }

  std::string Type(Multiset& expected) {
    std::string text = RawCell();
    const int caret = Rand(0, static_cast<int>(text.size()));
    const char c = Letter();
    text.insert(static_cast<std::size_t>(caret), 1, c);
    CaretToCursor(caret);  // mode 4: cell start + new caret - 1
    Add(expected, std::string(1, c), +1);
    WriteCellText(s_, text, s_.CurRow, s_.CurCol, caret + 1, static_cast<unsigned char>(c));
    return "type " + std::to_string(static_cast<unsigned char>(c)) + " at " + std::to_string(caret);
  }

  std::string Backspace(Multiset& expected) {
    std::string text = RawCell();
    if (CloseUpApplies()) return CloseUp();
    const int len = TrimmedLength(text);
    if (len == 0) return "backspace refused";
    const int caret = Rand(1, len);
    Add(expected, text.substr(static_cast<std::size_t>(caret - 1), 1), -1);
    text.erase(static_cast<std::size_t>(caret - 1), 1);
    CaretToCursor(caret - 1);  // mode 5
    WriteCellText(s_, text, s_.CurRow, s_.CurCol, caret - 1, kKeyBackspace);
    return "backspace at " + std::to_string(caret);
  }

  std::string DeleteKey(Multiset& expected) {
    std::string text = RawCell();
    if (CloseUpApplies()) return CloseUp();
    const int len = TrimmedLength(text);
    if (len == 0) return "delete refused";
    const int caret = Rand(0, len - 1);
    Add(expected, text.substr(static_cast<std::size_t>(caret), 1), -1);
    text.erase(static_cast<std::size_t>(caret), 1);
    CaretToCursor(caret);
    WriteCellText(s_, text, s_.CurRow, s_.CurCol, caret, kKeyDelete);
    return "delete at " + std::to_string(caret);
  }

  bool CloseUpApplies() {
    uzel* r = s_.CurRow;
    return r->Seq != 0 && r->Next && r->Seq < r->Next->Seq && GetCellText(r, s_.CurCol).empty();
  }
  std::string CloseUp() {
    if (!CloseUpApplies()) return "close up refused";
    CaretToCursor(0);
    CloseUpLine(s_, s_.CurRow);
    return "close up";
  }

  std::string Enter() {
    const std::string text = RawCell();
    const int caret = Rand(0, TrimmedLength(text));
    CaretToCursor(caret);
    if (s_.CurRow->HeadNo != 0) SnapCurColToCursor(s_);
    LineBreak(s_);
    return "enter at " + std::to_string(caret);
  }

  std::string NewRow() {
    int x = s_.CursorX;
    if (!InsertRowAllowed(s_, x)) return "new row refused";
    s_.CursorX = x;
    uzel* kept = nullptr;
    if (s_.CurCol->Seq == 0 && s_.CurRow->HeadNo == 0) {
      kept = s_.CurCol;
      s_.CurCol = s_.LastFixedCol;
    }
    InsertRow(s_, kInsertNode);
    if (kept) s_.CurCol = kept;
    return "new row";
  }

  std::string CutRow() {
    if (!DeleteRowAllowed(s_)) return "cut row refused";
    if (DeletesWholeNode(s_)) {
      const NodeRows node = NodeOfCurrentRow(s_);
      DeleteNodeRows(s_, node);
      return "cut node of " + std::to_string(node.count);
    }
    s_.CursorX = s_.CurCol->StartPos + 1;
    DeleteRow(s_);
    return "cut row";
  }

  std::string NewCol() {
    if (!InsertColumnAllowed(s_)) return "new col refused";
    int result = 0;
    InsertColumn(s_, result);
    return "new col";
  }

  std::string CutCol() {
    if (!DeleteColumnAllowed(s_)) return "cut col refused";
    DeleteColumn(s_);
    return "cut col";
  }

  std::string SetText(Multiset& expected) {
    if (s_.CurRow->HeadNo != 0) return "set text skipped in the header";
    const std::string text = Word(12);
    Add(expected, RawCell(), -1);
    Add(expected, text, +1);
    SetCellText(s_, text, s_.CurRow, s_.CurCol);
    return "set text '" + text + "'";
  }

  std::string Paste(Multiset& expected) {
    std::string text = RawCell();
    const int caret = Rand(0, TrimmedLength(text));
    s_.CellClipboard = Word(6);
    Add(expected, s_.CellClipboard, +1);
    CaretToCursor(caret);
    WriteCellText(s_, s_.CellClipboard, s_.CurRow, s_.CurCol, caret, kKeyPaste);
    return "paste '" + s_.CellClipboard + "' at " + std::to_string(caret);
  }
};

// The file text of the table without its first line, which holds the
// cursor's place (undo puts the cursor on the cell that changed).
std::string FileText(const okno2& w) {
  std::string out, error;
  EXPECT_TRUE(EncodeVelkText(w, out, error)) << error;
  return out.substr(out.find('\n') + 1);
}

void RunSequence(unsigned seed, int steps) {
  for (int shape = 0; shape < 4; ++shape) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " shape " << shape);
    Sequence q(seed * 7 + static_cast<unsigned>(shape));
    q.Start(shape);
    ASSERT_EQ(test::TableViolations(q.s_), "") << q.Dump();
    const std::string opened = FileText(*q.s_.CurWin);
    std::vector<std::string> log;
    for (int i = 0; i < steps; ++i) {
      const std::string before = q.Dump();
      const std::string what = q.Step();
      log.push_back(what);
      const std::string bad = test::TableViolations(q.s_);
      if (!bad.empty() || !q.ContentOk(what)) {
        std::ostringstream trail;
        for (std::size_t k = log.size() > 8 ? log.size() - 8 : 0; k < log.size(); ++k) trail << "  " << log[k] << "\n";
        FAIL() << "step " << i << ": " << what << "\n" << bad << "before:\n" << before << "after:\n"
               << q.Dump() << "last steps:\n" << trail.str();
      }
    }
    // Undo and redo the whole history, while it holds every step.
    if (static_cast<std::size_t>(steps) <= kUndoSteps) {
      okno2& w = *q.s_.CurWin;
      while (Redo(q.s_, w)) ASSERT_EQ(test::TableViolations(q.s_), "") << "redo\n" << q.Dump();
      const std::string edited = FileText(w);
      const std::uint8_t modified = w.Modified;
      while (Undo(q.s_, w)) ASSERT_EQ(test::TableViolations(q.s_), "") << "undo\n" << q.Dump();
      EXPECT_EQ(FileText(w), opened);
      EXPECT_EQ(w.Modified, 0);
      while (Redo(q.s_, w)) ASSERT_EQ(test::TableViolations(q.s_), "") << "redo\n" << q.Dump();
      EXPECT_EQ(FileText(w), edited);
      EXPECT_EQ(w.Modified, modified);
    }
    // The result survives a write and a read.
    const std::string dir = test::TempDir();
    const std::string path = dir + "/t.orv";
    StoreContext(q.s_);
    const WriteResult wr = WriteVelkFile(q.s_, path);
    ASSERT_TRUE(wr.ok) << wr.error;
    const std::vector<std::string> lines = test::Lines(*q.s_.CurWin);
    const std::vector<int> borders = test::Borders(*q.s_.CurWin);
    CreateWindowRecord(q.s_, 1);
    ASSERT_EQ(ReadVelkFile(q.s_, path), kReadOk);
    EXPECT_EQ(test::Lines(*q.s_.CurWin), lines);
    EXPECT_EQ(test::Borders(*q.s_.CurWin), borders);
    std::remove(path.c_str());
    std::remove(dir.c_str());
  }
}

TEST(EditingInvariants, RandomSequencesKeepTheTableSound) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) RunSequence(seed, 600);
}

TEST(EditingInvariants, UndoingEverythingGivesBackTheOpenedTable) {
  for (unsigned seed : {11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u}) RunSequence(seed, 400);
}

TEST(EditingInvariants, TestersOwnSeed) {
  const char* env = std::getenv("VELK_SEED");
  if (!env) GTEST_SKIP() << "set VELK_SEED to run a sequence from your own seed";
  RunSequence(static_cast<unsigned>(std::strtoul(env, nullptr, 10)), 3000);
}

}  // namespace
}  // namespace velk
