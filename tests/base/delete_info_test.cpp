// Deleting information from an open base: the node goes from the stored base
// (found by its key path, an edited key by its kept value) and from the base
// window together; the first record's formulas go to the next record on
// request; the column notes of the rows that follow keep pointing at their
// rows, so that the next merge still applies every unsaved edit.
#include "base/delete_info.h"

#include <gtest/gtest.h>

#include "base/base_file.h"
#include "base/base_layout.h"
#include "base/column_notes.h"
#include "base/merge.h"
#include "base/run_base.h"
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

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using test::BaseRow;
using test::BaseRows;
using test::BaseShape;
using test::BuildBase;
using Strings = std::vector<std::string>;

constexpr const char* kFormulasQuestion = "       Сохранить существующие в колонках формулы?        ";

using test::Cp;

class DeleteInfoTest : public ::testing::Test {
 public:
  void SetUp() override { ResetRegistry(s); }

  // Two fixed levels (store, code), a quantity, a computed sum and the time
  // stamp. The first record holds the sum's formula.
  void Stock(bool formula = true) {
    BuildBase(s, {"Склад", "Код", "Кол", "Сумма", "DTNow"}, {"C", "F", "$", "$", "D"},
              {{1, {"Восток", "1", "10", formula ? "Кол*2" : "", "01.02.25"}},
               {2, {"", "2", "5", "", "15.03.25"}},
               {1, {"Запад", "1", "7", "", "20.11.26"}},
               {1, {"Север", "4", "2", "", ""}}},
              BaseShape{2, kModeEditing, true});
  }

  uzel* Record(int i) {
    uzel* r = s.TopRow->Next->Next;
    while (i-- > 0 && r) r = r->Next;
    return r;
  }
  uzel* Column(int i) {
    uzel* c = s.FirstCol;
    while (i-- > 0 && c) c = c->Next;
    return c;
  }

  // The user's edit of a cell as the table window keeps it: the first
  // change of a fixed cell keeps the old value in the column's notes.
  void Edit(uzel* row, uzel* col, const std::string& utf8) {
    if (col->IsFixed() && EditMark(row) != kRowInserted && FindNote(row, col, 0) == std::string::npos) {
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

  // Runs the deletion with the cursor on record `row`, column `col`.
  int Delete(int row, int col) {
    s.CurWin = RecordNamed(s, kBaseWindowName);
    LoadContext(s);
    s.CurRow = Record(row);
    s.CurCol = Column(col);
    s.CursorX = s.CurCol->StartPos + 1;
    StoreContext(s);
    int count = -1;
    DeleteBaseInformation(s, count);
    EXPECT_EQ(s.CurWin->Name, kBaseWindowName);
    return count;
  }

  Strings Stored() {
    const Strings rows = BaseRows(*RecordNamed(s, kStoredBaseName));
    return Strings(rows.begin() + 2, rows.end());
  }
  Strings Window() {
    const Strings rows = BaseRows(*RecordNamed(s, kBaseWindowName));
    return Strings(rows.begin() + 2, rows.end());
  }

  int Merge() {
    s.CurWin = RecordNamed(s, kBaseWindowName);
    LoadContext(s);
    int code = 5;
    MergeIntoStoredBase(s, code);
    s.CurWin = RecordNamed(s, kBaseWindowName);
    LoadContext(s);
    return code;
  }

  test::ScriptedPlatform p;
  Session s{p};
};

// ---- the first record and its formulas ----

TEST_F(DeleteInfoTest, TheFirstRecordGoesWithItsFormulasCarriedOverOnYesAndDroppedOnNo) {
  struct Case {
    const char* what;
    MsgAnswer answer;
    int count;
    Strings stored;
    bool computedAfter;
  };
  const Case cases[] = {
      {"yes", MsgAnswer::Yes, 2, {"Запад|1|7|Кол*2|20.11.26", "Север|4|2||"}, true},
      {"no", MsgAnswer::No, 2, {"Запад|1|7||20.11.26", "Север|4|2||"}, false},
      {"cancel", MsgAnswer::Cancel, 0,
       {"Восток|1|10|Кол*2|01.02.25", "|2|5||15.03.25", "Запад|1|7||20.11.26", "Север|4|2||"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRegistry(s);
    p.messages.shown.clear();
    Stock();
    const Strings window = Window();
    p.messages.answers.push_back(c.answer);
    EXPECT_EQ(Delete(0, 0), c.count);
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, kFormulasQuestion);
    EXPECT_EQ(p.messages.shown[0].icon, MsgIcon::Confirmation);
    EXPECT_EQ(p.messages.shown[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(Stored(), c.stored);
    if (c.count == 0) {
      EXPECT_EQ(Window(), window);
      EXPECT_EQ(RecordNamed(s, kStoredBaseName)->Modified, 0);
    } else {
      EXPECT_EQ(Window(), (Strings{"Запад|1|7||20.11.26", "Север|4|2||"}));
      EXPECT_EQ(RecordNamed(s, kStoredBaseName)->Modified, 1);
      EXPECT_EQ(s.CurWin->SubMode, kSubModeNoComputed);
      EXPECT_EQ(s.Shell.RadBut.Enabled, c.computedAfter);
    }
    // The sum is computed exactly while a formula is left in the stored base.
    int code = 0;
    EXPECT_EQ(IsComputedColumn(s, Column(3), code), c.computedAfter);
    EXPECT_EQ(test::BaseViolations(s), "");
  }
}

TEST_F(DeleteInfoTest, WithoutFormulasOrWithoutFollowersNothingIsAsked) {
  Stock(false);
  EXPECT_EQ(Delete(0, 0), 2);
  EXPECT_TRUE(p.messages.shown.empty());
  EXPECT_EQ(Stored(), (Strings{"Запад|1|7||20.11.26", "Север|4|2||"}));

  // The last record of a base with a formula in it: nothing follows it.
  ResetRegistry(s);
  BuildBase(s, {"Склад", "Кол", "Сумма", "DTNow"}, {"C", "$", "$", "D"}, {{1, {"Восток", "3", "Кол*2", ""}}});
  s.Shell.RadBut.Enabled = true;
  EXPECT_EQ(Delete(0, 1), 1);
  EXPECT_TRUE(p.messages.shown.empty());
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(Window().empty());
  // Names and condition rows stay in the window, names and types in the base.
  EXPECT_EQ(BaseRows(*RecordNamed(s, kStoredBaseName)), (Strings{"Склад|Кол|Сумма|DTNow", "C|$|$|D"}));
  EXPECT_EQ(BaseRows(*s.CurWin).size(), 2u);
  EXPECT_FALSE(s.Shell.RadBut.Enabled);
  EXPECT_EQ(s.CurRow, s.TopRow->Next);
  EXPECT_EQ(test::BaseViolations(s), "");
}

// ---- nodes and rows ----

TEST_F(DeleteInfoTest, TheLevelOfTheCursorDecidesWhatGoes) {
  struct Case {
    const char* what;
    int row, col;
    int count;
    Strings stored;
    Strings window;  // the window keeps the values it showed
  };
  const Case cases[] = {
      // A sub-node in the middle of its parent: only its row.
      {"second code of Восток", 1, 1, 1,
       {"Восток|1|10|Кол*2|01.02.25", "Запад|1|7||20.11.26", "Север|4|2||"},
       {"Восток|1|10|Кол*2|01.02.25", "Запад|1|7||20.11.26", "Север|4|2||"}},
      // A scrollable column: the record of the last fixed level.
      {"quantity of Запад", 2, 2, 1,
       {"Восток|1|10|Кол*2|01.02.25", "|2|5||15.03.25", "Север|4|2||"},
       {"Восток|1|10|Кол*2|01.02.25", "|2|5||15.03.25", "Север|4|2||"}},
      // A computed column is stepped over to the level left of it.
      {"sum of Север", 3, 3, 1,
       {"Восток|1|10|Кол*2|01.02.25", "|2|5||15.03.25", "Запад|1|7||20.11.26"},
       {"Восток|1|10|Кол*2|01.02.25", "|2|5||15.03.25", "Запад|1|7||20.11.26"}},
      // The root column on a sub-row: the whole root node.
      {"store of Восток from its second row", 1, 0, 2, {"Запад|1|7|Кол*2|20.11.26", "Север|4|2||"},
       {"Запад|1|7||20.11.26", "Север|4|2||"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRegistry(s);
    p.messages.shown.clear();
    p.messages.answers.assign({MsgAnswer::Yes});
    Stock();
    EXPECT_EQ(Delete(c.row, c.col), c.count);
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(Window(), c.window);
    EXPECT_EQ(test::BaseViolations(s), "");
  }
}

TEST_F(DeleteInfoTest, TheFirstSubNodeOfTheFirstRecordLeavesItsParentOnTheNextRow) {
  Stock();
  p.messages.answers.push_back(MsgAnswer::Yes);
  EXPECT_EQ(Delete(0, 1), 1);
  EXPECT_EQ(p.messages.Texts(), Strings{kFormulasQuestion});
  EXPECT_EQ(Stored(), (Strings{"Восток|2|5|Кол*2|15.03.25", "Запад|1|7||20.11.26", "Север|4|2||"}));
  EXPECT_EQ(Window(), (Strings{"Восток|2|5||15.03.25", "Запад|1|7||20.11.26", "Север|4|2||"}));
  EXPECT_EQ(test::BaseViolations(s), "");
}

// ---- keys the window changed, records the base lacks ----

TEST_F(DeleteInfoTest, ARecordWithAnEditedKeyIsFoundByItsOldKey) {
  Stock();
  Edit(Record(2), s.FirstCol, "Юг");
  EXPECT_EQ(Delete(2, 0), 1);
  EXPECT_EQ(Stored(), (Strings{"Восток|1|10|Кол*2|01.02.25", "|2|5||15.03.25", "Север|4|2||"}));
  EXPECT_EQ(Window(), (Strings{"Восток|1|10|Кол*2|01.02.25", "|2|5||15.03.25", "Север|4|2||"}));
  // Its note went with it.
  EXPECT_TRUE(s.FirstCol->Text.empty());
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST_F(DeleteInfoTest, AnInsertedOrUnknownRecordIsDeletedNowhere) {
  Stock();
  // A record typed into the window and not saved yet.
  s.CurRow = Record(3);
  s.CurCol = s.FirstCol;
  InsertRow(s, kInsertNode);
  uzel* fresh = s.CurRow;
  SetCellText(s, Cp("Юг"), fresh, s.FirstCol);
  SetCellText(s, Cp("1"), fresh, Column(1));
  SetEditMark(fresh, kRowInserted);
  SetInsertPos(fresh, s.FirstCol->StartPos);
  StoreContext(s);
  const Strings stored = Stored();
  const Strings window = Window();
  EXPECT_EQ(Delete(4, 0), 0);
  // A saved row whose key path the stored base does not have.
  SetCellText(s, Cp("Нигде"), Record(3), s.FirstCol);
  StoreContext(s);
  EXPECT_EQ(Delete(3, 1), 0);
  EXPECT_EQ(Stored(), stored);
  EXPECT_EQ(Window().size(), window.size());
  EXPECT_EQ(RecordNamed(s, kStoredBaseName)->Modified, 0);
  EXPECT_TRUE(p.messages.shown.empty());
}

// ---- the notes of the rows that stay ----

TEST_F(DeleteInfoTest, EditsBelowAndAboveTheDeletedNodeStillMerge) {
  Stock();
  // A key changed below the node to delete, a value changed above it.
  Edit(Record(3), s.FirstCol, "Юг");
  Edit(Record(2), Column(2), "8");
  p.messages.answers.push_back(MsgAnswer::Yes);
  EXPECT_EQ(Delete(0, 0), 2);
  EXPECT_EQ(Window(), (Strings{"Запад|1|8||20.11.26", "Юг|4|2||"}));
  // The note of the changed key moved up with its row.
  EXPECT_EQ(FindNote(Record(1), s.FirstCol, 0), 0u);
  EXPECT_EQ(Merge(), 0) << testing::PrintToString(p.messages.Texts());
  EXPECT_EQ(Stored(), (Strings{"Запад|1|8|Кол*2|20.11.26", "Юг|4|2||"}));
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST_F(DeleteInfoTest, AnEditedParentKeyPassesToTheRowThatTakesOverTheParent) {
  Stock();
  // Восток renamed on its first row, then that row's sub-node deleted: the
  // rename now belongs to the second row, which holds Восток from then on.
  Edit(Record(0), s.FirstCol, "Юг");
  p.messages.answers.push_back(MsgAnswer::Yes);
  EXPECT_EQ(Delete(0, 1), 1);
  EXPECT_EQ(Window()[0], "Юг|2|5||15.03.25");
  EXPECT_EQ(EditMark(Record(0)), kRowEdited);
  EXPECT_EQ(Merge(), 0) << testing::PrintToString(p.messages.Texts());
  EXPECT_EQ(Stored(), (Strings{"Запад|1|7|Кол*2|20.11.26", "Север|4|2||", "Юг|2|5||15.03.25"}));
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST_F(DeleteInfoTest, AnEditedParentKeyIsNotHandedToANewRow) {
  Stock();
  // Восток renamed on its first row, and a new sub-node typed under it.
  Edit(Record(0), s.FirstCol, "Юг");
  s.CurRow = Record(0);
  s.CurCol = Column(1);
  s.CursorX = s.CurCol->StartPos + 1;
  InsertRow(s, kInsertNode);
  uzel* fresh = s.CurRow;
  ASSERT_EQ(fresh, Record(1));
  SetCellText(s, Cp("3"), fresh, Column(1));
  SetEditMark(fresh, kRowInserted);
  SetInsertPos(fresh, Column(1)->StartPos);
  StoreContext(s);
  const Strings stored = Stored();
  const Strings window = Window();
  // Deleting the first sub-node would make the new row the head of Юг,
  // and a new row keeps no old value: the stored Восток records could no
  // longer be found. Nothing is deleted, and the user is told why.
  EXPECT_EQ(Delete(0, 1), -1);
  EXPECT_EQ(p.messages.Texts(), (Strings{kKeyChangeWouldBeLost}));
  EXPECT_EQ(Stored(), stored);
  EXPECT_EQ(Window(), window);
  // The rename and the new row both reach the stored base.
  EXPECT_EQ(Merge(), 0) << testing::PrintToString(p.messages.Texts());
  EXPECT_EQ(Stored(), (Strings{"Запад|1|7|Кол*2|20.11.26", "Север|4|2||", "Юг|1|10||01.02.25", "|2|5||15.03.25",
                               "|3|||"}));
  EXPECT_EQ(test::BaseViolations(s), "");
}

// ---- a stored base that is not open ----

TEST_F(DeleteInfoTest, AStoredBaseThatIsNotOpenIsReadFromTheBaseFile) {
  Stock();
  const std::string path = test::TempDir() + "/stock.bdt";
  // The base on disk, its stored sheet then closed.
  ASSERT_EQ(test::WriteStoredBase(s, path), 0);
  char op = 'O';
  WinListOp(s, op, kStoredBaseName, nullptr);
  ASSERT_EQ(RecordNamed(s, kStoredBaseName), nullptr);

  // A file that cannot be read: nothing is deleted.
  s.CurPath = path + ".missing";
  EXPECT_EQ(Delete(2, 0), 0);
  EXPECT_EQ(RecordNamed(s, kStoredBaseName), nullptr);
  EXPECT_EQ(Window().size(), 4u);

  s.CurPath = path;
  EXPECT_EQ(Delete(2, 0), 1);
  EXPECT_EQ(Stored(), (Strings{"Восток|1|10|Кол*2|01.02.25", "|2|5||15.03.25", "Север|4|2||"}));
  EXPECT_EQ(Window(), Stored());
  EXPECT_EQ(test::BaseViolations(s), "");
}

// A base file whose first record carries on the line numbers of its types
// row reads as one group of both: the record's rows reach above the records,
// and deleting it must take nothing (not the types row) from either sheet.
TEST(DeleteInfoFromFile, ARecordGroupedWithTheTypesRowIsNotDeleted) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  const std::string path = test::TempDir() + "/grouped.bdt";
  test::WriteBytes(path, Cp("TCTB,0,0,40,0,7,10,0,0,0,0,0,0,0,32000,32000\r\n1,8,20,30,40\r\n"
                            "0,0,0,0,8,0,1,1#{4}Склад#0\r\n0,0,0,0,1,0,0,3#0Код#0Товар#0Цена#0Дата#0\r\n"
                            "0,0,0,0,1,0,0,5#0C#0c#0$#0#0\r\n0,0,8,0,1,0,0,6#01#0Гвозди#012,50#001.02.25#0\r\n"
                            "0,0,0,0,1,0,0,9#02#0Шурупы#01 234,00#015.03.25#0\r\n<Notadrt>\r\n"));
  for (int col = 0; col < 4; ++col) {
    SCOPED_TRACE(col);
    int code = 0;
    OpenBaseRecords(s, path, code);
    ASSERT_EQ(code, 0);
    code = kRunBaseStart;
    RunBase(s, code);
    ASSERT_GE(code, 0);
    const Strings stored = BaseRows(*RecordNamed(s, kStoredBaseName));
    const Strings window = BaseRows(*RecordNamed(s, kBaseWindowName));
    s.CurRow = s.TopRow->Next->Next;
    s.CurCol = s.FirstCol;
    for (int i = 0; i < col && s.CurCol->Next; ++i) s.CurCol = s.CurCol->Next;
    s.CursorX = s.CurCol->StartPos + 1;
    StoreContext(s);
    int count = -1;
    DeleteBaseInformation(s, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(BaseRows(*RecordNamed(s, kStoredBaseName)), stored);
    EXPECT_EQ(BaseRows(*RecordNamed(s, kBaseWindowName)), window);
    ResetRegistry(s);
  }
}

}  // namespace
}  // namespace velk
