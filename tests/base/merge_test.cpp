// Merging the base window's changes into the stored base: records inserted
// at their key order (also between records the window does not show), keys
// changed through the notes moving their nodes, data copied, and every fault
// stopping the merge with both sheets as they were. A random sequence of
// edits is checked against a plain map from key path to cells.
#include "base/merge.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "base/base_checks.h"
#include "base/column_notes.h"
#include "base/delete_info.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/base_builder.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BaseRow;
using test::BaseRows;
using test::BaseShape;
using test::BuildBase;

using test::Cp;

uzel* Record(Session& s, int i) {
  uzel* r = s.TopRow->Next->Next;
  while (i-- > 0) r = r->Next;
  return r;
}

uzel* Column(Session& s, int i) {
  uzel* c = s.FirstCol;
  while (i-- > 0) c = c->Next;
  return c;
}

// The user's edit of a cell as the table window keeps it: the first change
// of a fixed cell keeps the old value in the column's notes; the row is
// marked edited.
void Edit(Session& s, uzel* row, uzel* col, const std::string& utf8) {
  if (col->Seq != 0 && EditMark(row) != kRowInserted && FindNote(row, col, 0) == std::string::npos) {
    // Entries ordered by row number.
    const int k = NodeIndex(row) + 1;
    std::size_t at = col->Text.size();
    for (const NoteEntry& e : SplitNotes(col->Text))
      if (e.Numeric && e.Number > k) {
        at = e.Begin;
        break;
      }
    col->Text.insert(at, "#" + std::to_string(k) + "#9" + GetCellText(row, col) + ";");
  }
  SetCellText(s, Cp(utf8), row, col);
  if (EditMark(row) != kRowInserted) SetEditMark(row, kRowEdited);
  s.CurWin->Modified = 1;
  StoreContext(s);
}

// A new node after the node of `row` at the level of `col`, its cells from
// that column on.
uzel* Insert(Session& s, uzel* row, uzel* col, const std::vector<std::string>& cells) {
  s.CurRow = row;
  s.CurCol = col;
  InsertRow(s, kInsertNode);
  uzel* n = s.CurRow;
  // The notes of the rows below move with them, as the table window keeps them.
  int err = 0;
  RenumberNotes(s, +1, err, col, n);
  EXPECT_EQ(err, 0);
  uzel* c = col;
  for (const std::string& t : cells) {
    SetCellText(s, Cp(t), n, c);
    c = c->Next;
  }
  SetEditMark(n, kRowInserted);
  SetInsertPos(n, col->StartPos);
  s.CurWin->Modified = 1;
  StoreContext(s);
  return n;
}

std::vector<std::string> StoredRows(Session& s) {
  const auto rows = BaseRows(*RecordNamed(s, kStoredBaseName));
  return std::vector<std::string>(rows.begin() + 2, rows.end());
}

void Stock(Session& s, bool windowRecords = true) {
  BuildBase(s, {"Склад", "Код", "Товар", "Кол", "DTNow"}, {"C", "F", "C", "$", "D"},
            {{1, {"Восток", "1", "Болты", "10", "01.02.25"}},
             {2, {"", "2", "Гайки", "5", "15.03.25"}},
             {1, {"Запад", "1", "Винты", "7", "20.11.26"}},
             {1, {"Север", "4", "Клей", "2", ""}}},
            BaseShape{2, kModeEditing, windowRecords});
}

int Merge(Session& s, MergeReport* report = nullptr) {
  int code = 5;
  okno2* win = RecordNamed(s, kBaseWindowName);
  s.CurWin = win;
  LoadContext(s);
  MergeIntoStoredBase(s, code, report);
  return code;
}

TEST(MergeTest, DataChangesAreCopiedAndAnEmptiedCellBlanksTheStoredOne) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  Stock(s);
  Edit(s, Record(s, 1), Column(s, 2), "Шурупы");
  Edit(s, Record(s, 3), Column(s, 3), "");
  MergeReport report;
  EXPECT_EQ(Merge(s, &report), 0);
  EXPECT_EQ(s.CurWin->Name, kStoredBaseName);
  EXPECT_EQ(report.updated, 2);
  EXPECT_EQ(report.inserted, 0);
  EXPECT_EQ(StoredRows(s), (std::vector<std::string>{"Восток|1|Болты|10|01.02.25", "|2|Шурупы|5|15.03.25",
                                                     "Запад|1|Винты|7|20.11.26", "Север|4|Клей||"}));
  EXPECT_EQ(test::BaseViolations(s), "");
}

// A price list whose amount is computed, or not, by the first record's cell.
void Prices(Session& s, const std::string& firstAmount) {
  BuildBase(s, {"Товар", "Кол", "Цена", "Сумма", "DTNow"}, {"C", "F", "F", "F", "D"},
            {{1, {"А", "2", "3", firstAmount, ""}}, {1, {"Б", "4", "5", "", ""}}, {1, {"В", "1", "1", "", ""}}},
            BaseShape{1, kModeEditing, true});
}

// The first-record cell of a scrollable column typed over, as the table
// window marks it: the column's formula changed.
void EditFormula(Session& s, const std::string& utf8) {
  uzel* amount = Column(s, 3);
  Edit(s, Record(s, 0), amount, utf8);
  amount->NodePos = amount->StartPos;
  StoreContext(s);
}

TEST(MergeTest, AFormulaTypedOrRemovedInTheWindowDecidesWhetherTheStoredColumnIsComputed) {
  {
    // A new formula: the column is computed in the stored base, its values
    // below the first record are not kept.
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    Prices(s, "6");
    s.CurWin = RecordNamed(s, kStoredBaseName);
    LoadContext(s);
    SetCellText(s, "20", Record(s, 1), Column(s, 3));
    StoreContext(s);
    s.CurWin = RecordNamed(s, kBaseWindowName);
    LoadContext(s);
    EditFormula(s, "Кол*Цена");
    EXPECT_EQ(Merge(s), 0);
    EXPECT_EQ(StoredRows(s), (std::vector<std::string>{"А|2|3|Кол*Цена|", "Б|4|5||", "В|1|1||"}));
    EXPECT_EQ(test::BaseViolations(s), "");
  }
  {
    // The formula removed: the stored amounts are unknown again, except
    // where the window's rows give them.
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    Prices(s, "Кол*Цена");
    EditFormula(s, "7");
    Edit(s, Record(s, 1), Column(s, 3), "20");
    EXPECT_EQ(Merge(s), 0);
    EXPECT_EQ(StoredRows(s), (std::vector<std::string>{"А|2|3|7|", "Б|4|5|20|", "В|1|1|?|"}));
    EXPECT_EQ(Column(s, 3)->Kind, 'F');
    EXPECT_EQ(test::BaseViolations(s), "");
  }
  {
    // A formula kept: nothing of the column is stored below the first record.
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    Prices(s, "Кол*Цена");
    Edit(s, Record(s, 2), Column(s, 1), "3");
    EXPECT_EQ(Merge(s), 0);
    EXPECT_EQ(StoredRows(s), (std::vector<std::string>{"А|2|3|Кол*Цена|", "Б|4|5||", "В|3|1||"}));
  }
}

TEST(MergeTest, ARecordTypedIntoAFilteredWindowGoesBetweenTheNeighboursItDoesNotShow) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  Stock(s, false);  // the window shows no stored record
  uzel* cond = s.TopRow->Next;
  uzel* a = Insert(s, cond, s.FirstCol, {"Пристань", "3", "Скобы", "12,5", ""});
  Insert(s, a, Column(s, 1), {"1", "Гвозди", "1", ""});
  Insert(s, a, s.FirstCol, {"Восток", "0", "Штифты", "", ""});
  EXPECT_EQ(test::BaseViolations(s), "");
  MergeReport report;
  EXPECT_EQ(Merge(s, &report), 0) << testing::PrintToString(p.messages.Texts());
  EXPECT_EQ(report.inserted, 3);
  EXPECT_EQ(StoredRows(s),
            (std::vector<std::string>{"Восток|0|Штифты||", "|1|Болты|10|01.02.25", "|2|Гайки|5|15.03.25",
                                      "Запад|1|Винты|7|20.11.26", "Пристань|1|Гвозди|1|", "|3|Скобы|12,5|",
                                      "Север|4|Клей|2|"}));
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST(MergeTest, AnInsertedRecordWhoseKeyExistsUpdatesItsFilledCells) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  Stock(s, false);
  Insert(s, s.TopRow->Next, s.FirstCol, {"запад", "1", "", "8", ""});
  MergeReport report;
  EXPECT_EQ(Merge(s, &report), 0);
  EXPECT_EQ(report.inserted, 0);
  EXPECT_EQ(report.updated, 1);
  EXPECT_EQ(StoredRows(s)[2], "Запад|1|Винты|8|20.11.26");
  EXPECT_EQ(StoredRows(s).size(), 4u);
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST(MergeTest, AChangedRootKeyMovesTheRecordWithItsSubNodes) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  Stock(s);
  Edit(s, Record(s, 0), s.FirstCol, "Юг");
  Edit(s, Record(s, 1), Column(s, 3), "6");
  EXPECT_EQ(Merge(s), 0) << testing::PrintToString(p.messages.Texts());
  EXPECT_EQ(StoredRows(s), (std::vector<std::string>{"Запад|1|Винты|7|20.11.26", "Север|4|Клей|2|",
                                                     "Юг|1|Болты|10|01.02.25", "|2|Гайки|6|15.03.25"}));
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST(MergeTest, AFaultStopsTheMergeWithBothSheetsAsTheyWere) {
  struct Case {
    const char* what;
    std::string message;
    int code;
  };
  const std::vector<Case> cases = {
      {"a root key changed to one another record has", std::string(kDuplicateKey) + "ЗАПАД", -1},
      {"a sub-key changed to its sibling's", std::string(kDuplicateKey) + "2", -1},
      {"a window column the stored base lacks", std::string(kStoredBaseLacksColumn) + "Цена", -77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    Stock(s);
    const std::string what = c.what;
    Edit(s, Record(s, 3), Column(s, 2), "Смола");
    if (what == "a root key changed to one another record has") Edit(s, Record(s, 0), s.FirstCol, "Запад");
    else if (what == "a sub-key changed to its sibling's") Edit(s, Record(s, 0), Column(s, 1), "2");
    else SetCellText(s, Cp("Цена"), s.TopRow, Column(s, 3));
    StoreContext(s);
    const auto stored = StoredRows(s);
    const auto window = BaseRows(*RecordNamed(s, kBaseWindowName));
    std::vector<std::string> notes;
    for (uzel* col = s.FirstCol; col; col = col->Next) notes.emplace_back(col->Text);
    MergeReport report;
    EXPECT_EQ(Merge(s, &report), c.code);
    EXPECT_EQ(p.messages.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(report.fault, c.message);
    EXPECT_EQ(StoredRows(s), stored);
    EXPECT_EQ(s.CurWin->Name, kBaseWindowName);
    EXPECT_EQ(BaseRows(*s.CurWin), window);
    std::vector<std::string> notesAfter;
    for (uzel* col = s.FirstCol; col; col = col->Next) notesAfter.emplace_back(col->Text);
    EXPECT_EQ(notesAfter, notes);
    EXPECT_EQ(EditMark(Record(s, 3)), kRowEdited);
  }
}

// ---- a random sequence of edits and deletions against a plain map ----

TEST(MergeTest, RandomEditsMergedMatchAPlainMapOfKeyPaths) {
  std::mt19937 rng(20261219);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    // Records with a text root key and a number sub-key.
    std::map<std::pair<std::string, int>, std::string> model;  // (root, sub) -> name
    std::vector<BaseRow> rows;
    const int roots = 1 + static_cast<int>(rng() % 5);
    for (int i = 0; i < roots; ++i) {
      const std::string root = std::string(1, static_cast<char>('b' + 2 * i));
      const int subs = 1 + static_cast<int>(rng() % 3);
      for (int j = 0; j < subs; ++j) {
        const int sub = 2 * j + 2;
        const std::string name = "n" + std::to_string(rng() % 100);
        model[{root, sub}] = name;
        rows.push_back({j == 0 ? 1 : 2, {j == 0 ? root : "", std::to_string(sub), name}});
      }
    }
    BuildBase(s, {"K", "N", "V"}, {"C", "F", "C"}, rows, BaseShape{2, kModeEditing, true});
    // Edits: data changes, sub-key and root-key changes to free keys, inserts
    // of new sub-nodes, and deletions of records and sub-nodes from the base,
    // which reach the stored base at once.
    std::set<std::string> rootsUsed;
    for (const auto& [key, v] : model) rootsUsed.insert(key.first);
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      uzel* first = s.TopRow->Next->Next;
      if (!first) break;  // every record deleted
      int count = 0;
      for (uzel* r = first; r; r = r->Next) ++count;
      uzel* row = first;
      for (int k = static_cast<int>(rng() % static_cast<unsigned>(count)); k > 0; --k) row = row->Next;
      uzel* head = row;
      while (head != first && !IsNodeHead(head, s.FirstCol)) head = head->Prev;
      const std::string root = GetCellText(head, s.FirstCol);
      const int kind = static_cast<int>(rng() % 5);
      if (kind == 3) {
        // A new root key, never used before; an inserted row holds no note.
        if (EditMark(head) == kRowInserted || FindNote(head, s.FirstCol, 0) != std::string::npos) continue;
        std::string fresh;
        for (char c = 'a'; c <= 'z' && fresh.empty(); ++c)
          if (!rootsUsed.count(std::string(1, c)) && rng() % 3 == 0) fresh = std::string(1, c);
        if (fresh.empty()) continue;
        rootsUsed.insert(fresh);
        Edit(s, head, s.FirstCol, fresh);
        std::map<std::pair<std::string, int>, std::string> renamed;
        for (const auto& [key, v] : model) renamed[{key.first == root ? fresh : key.first, key.second}] = v;
        model = std::move(renamed);
      } else if (kind == 4) {
        // The delete-row command offers only saved rows to the base.
        if (EditMark(row) == kRowInserted) continue;
        const bool wholeRecord = rng() % 2 == 0;
        // A sub-node that heads its record passes the record's key on to the
        // next row; when that row is an inserted one it cannot carry a
        // pending change of the record's key, and the deletion is refused.
        const bool refused = !wholeRecord && row == head && row->Next && !IsNodeHead(row->Next, s.FirstCol) &&
                             EditMark(row->Next) == kRowInserted &&
                             FindNote(head, s.FirstCol, 0) != std::string::npos;
        const int sub = std::stoi(GetCellText(row, Column(s, 1)));
        s.CurRow = row;
        s.CurCol = wholeRecord ? s.FirstCol : Column(s, 1);
        StoreContext(s);
        int deleted = 0;
        DeleteBaseInformation(s, deleted);
        if (refused) {
          ASSERT_EQ(deleted, -1);
          continue;
        }
        ASSERT_GT(deleted, 0);
        if (wholeRecord) {
          std::erase_if(model, [&](const auto& entry) { return entry.first.first == root; });
        } else {
          model.erase({root, sub});
        }
        EXPECT_EQ(test::BaseViolations(s), "");
      } else if (EditMark(row) == kRowInserted || kind == 0) {
        const std::string v = "v" + std::to_string(rng() % 1000);
        int sub = 0;
        double d = 0;
        (void)d;
        sub = std::stoi(GetCellText(row, Column(s, 1)));
        Edit(s, row, Column(s, 2), v);
        model[{root, sub}] = v;
      } else if (kind == 1) {
        const int oldSub = std::stoi(GetCellText(row, Column(s, 1)));
        if (FindNote(row, Column(s, 1), 0) != std::string::npos) continue;
        const int newSub = 2 * static_cast<int>(rng() % 6) + 1;
        if (model.count({root, newSub})) continue;
        Edit(s, row, Column(s, 1), std::to_string(newSub));
        model[{root, newSub}] = model[{root, oldSub}];
        model.erase({root, oldSub});
      } else {
        const int sub = 100 + static_cast<int>(rng() % 50);
        if (model.count({root, sub})) continue;
        const std::string v = "i" + std::to_string(sub);
        Insert(s, row, Column(s, 1), {std::to_string(sub), v});
        model[{root, sub}] = v;
      }
    }
    ASSERT_EQ(Merge(s), 0) << testing::PrintToString(p.messages.Texts());
    std::vector<std::string> expected;
    std::string lastRoot;
    for (const auto& [key, v] : model) {
      expected.push_back((key.first == lastRoot ? "" : key.first) + "|" + std::to_string(key.second) + "|" + v);
      lastRoot = key.first;
    }
    EXPECT_EQ(StoredRows(s), expected);
    EXPECT_EQ(test::BaseViolations(s), "");
  }
}

}  // namespace
}  // namespace velk
