// Column notes of a base window: splitting a notes string into its entries,
// and renumbering the entries of the rows that follow an inserted row or a
// row about to be deleted.
#include "base/column_notes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/base_marks.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BuildTable;

uzel* Nth(uzel* first, int i) {
  while (i-- > 0 && first) first = first->Next;
  return first;
}

TEST(SplitNotesTest, EntriesKeepTheirTextsWholeAndTellTheirNumbers) {
  // The second entry's text holds a ";" and a "#"; the third is a merge entry.
  const std::string notes = "#2#9Alpha;#14#9a;b#c;#15#9old>new;";
  const std::vector<NoteEntry> e = SplitNotes(notes);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(notes.substr(e[0].Begin, e[0].End - e[0].Begin), "#2#9Alpha;");
  EXPECT_EQ(notes.substr(e[1].Begin, e[1].End - e[1].Begin), "#14#9a;b#c;");
  EXPECT_EQ(notes.substr(e[2].Begin, e[2].End - e[2].Begin), "#15#9old>new;");
  EXPECT_EQ((std::vector<int>{e[0].Number, e[1].Number, e[2].Number}), (std::vector<int>{2, 14, 15}));
  for (const NoteEntry& x : e) EXPECT_TRUE(x.Numeric);

  // A number that is none, and an entry cut short, are entries all the same.
  const std::vector<NoteEntry> bad = SplitNotes("#x#9t;#3#9u");
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_FALSE(bad[0].Numeric);
  EXPECT_TRUE(bad[1].Numeric);
  EXPECT_EQ(bad[1].End, 11u);
  EXPECT_TRUE(SplitNotes("").empty());
}

class RenumberNotesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRegistry(s); }

  // Two fixed levels and a scrollable column. Row numbers (NodeIndex + 1):
  //   1 header, 2 A a (edited), 3 b, 4 the row the command works on,
  //   5 B c (edited), 6 d (edited).
  okno2* Tree(int markOfRow4) {
    okno2* w = BuildTable(s, {1, 4, 7, 11},
                          {{1, 0, 7, 1, "|L1|L2|Nam|"},
                           {0, 0, 1, 3, "|A |a |x  |"},
                           {0, 0, 4, 5, "|  |b |y  |"},
                           {0, 0, 4, 7, "|  |n |   |"},
                           {0, 0, 1, 9, "|B |c |z  |"},
                           {0, 0, 4, 11, "|  |d |w  |"}});
    Row(1)->StartPos = 1;
    Row(3)->StartPos = markOfRow4;
    Row(4)->StartPos = 1;
    Row(5)->StartPos = 1;
    return w;
  }
  uzel* Row(int i) { return Nth(s.FirstRow, i); }
  uzel* Col(int i) { return Nth(s.FirstCol, i); }

  test::ScriptedPlatform p;
  Session s{p};
};

TEST_F(RenumberNotesTest, TheEntriesOfTheFollowingRowsMoveWithTheirRows) {
  struct Case {
    const char* name;
    int delta;
    int markOfRow4;  // 2: the row was just inserted; 1: an edited row about to go
    const char* l1;  // notes of the two fixed columns before
    const char* l2;
    const char* l1After;
    const char* l2After;
  };
  const Case cases[] = {
      // Row 4 was inserted: the rows after it were 4 and 5 before.
      {"inserted", +1, 2, "#2#9A0;#4#9B0;", "#4#9c0;#5#9d;0;", "#2#9A0;#5#9B0;", "#5#9c0;#6#9d;0;"},
      // Row 4 is about to be deleted (its own entries already dropped).
      {"deleted", -1, 1, "#2#9A0;#5#9B0;", "#5#9c0;#6#9d0;", "#2#9A0;#4#9B0;", "#4#9c0;#5#9d0;"},
      // A column whose entries all lie above the change keeps them, and the
      // columns after it are renumbered all the same.
      {"entries above only", +1, 2, "#2#9A0;", "#4#9c0;", "#2#9A0;", "#5#9c0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRegistry(s);
    Tree(c.markOfRow4);
    Col(0)->Text = c.l1;
    Col(1)->Text = c.l2;
    Col(2)->Text = "#5#9scrollable;";
    int err = 7;
    RenumberNotes(s, c.delta, err, Col(0), Row(3));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Col(0)->Text, c.l1After);
    EXPECT_EQ(Col(1)->Text, c.l2After);
    // Scrollable columns keep no notes that are renumbered.
    EXPECT_EQ(Col(2)->Text, "#5#9scrollable;");
  }
}

TEST_F(RenumberNotesTest, NothingChangesWithoutAnEditedRowBelowOrWithoutARow) {
  Tree(2);
  Col(0)->Text = "#4#9B0;";
  int err = 7;
  // No edited row follows row 4.
  Row(4)->StartPos = 0;
  Row(5)->StartPos = 0;
  RenumberNotes(s, +1, err, Col(0), Row(3));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Col(0)->Text, "#4#9B0;");
  // An entry changed only in its scrollable columns (mark 3) counts as edited.
  Row(5)->StartPos = 3;
  RenumberNotes(s, +1, err, Col(0), Row(3));
  EXPECT_EQ(Col(0)->Text, "#5#9B0;");
  // No row, no column, or the last row: nothing.
  RenumberNotes(s, +1, err, Col(0), nullptr);
  RenumberNotes(s, +1, err, nullptr, Row(3));
  RenumberNotes(s, +1, err, Col(0), Row(5));
  EXPECT_EQ(Col(0)->Text, "#5#9B0;");
  EXPECT_EQ(err, 0);
}

TEST_F(RenumberNotesTest, AnEntryWithoutANumberStopsTheWalkAndLeavesItsColumn) {
  Tree(2);
  Col(0)->Text = "#4#9B0;#x#9?;";
  Col(1)->Text = "#4#9c0;";
  int err = 0;
  RenumberNotes(s, +1, err, Col(0), Row(3));
  EXPECT_EQ(err, -12);
  EXPECT_EQ(Col(0)->Text, "#4#9B0;#x#9?;");
  EXPECT_EQ(Col(1)->Text, "#4#9c0;");
  // Before the entries that move, such an entry is left as it is.
  Col(0)->Text = "#x#9?;#4#9B0;";
  RenumberNotes(s, +1, err, Col(0), Row(3));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Col(0)->Text, "#x#9?;#5#9B0;");
  EXPECT_EQ(Col(1)->Text, "#5#9c0;");
}


// The renumbering as it reads literally: first a walk down the rows after
// `row` for an edited one, then every entry from the first moved row's
// number on renumbered (an entry without a number among them stops it).
void RenumberNotesLiterally(Session& s, int delta, int& err, uzel* col, uzel* row) {
  err = 0;
  if (!row || !col || !row->Next || !s.FirstCol) return;
  bool anyNotes = false;
  for (const uzel* c = s.FirstCol; c && c->Seq != 0; c = c->Next) anyNotes = anyNotes || !c->Text.empty();
  if (!anyNotes) return;
  bool edited = false;
  for (const uzel* r = row->Next; r; r = r->Next) {
    if (EditMark(r) == kRowEdited || EditMark(r) == kRowChangedScrollable) {
      edited = true;
      break;
    }
    if (r == s.LastRow) break;
  }
  if (!edited) return;
  const int from = CountNodesBefore(row->Next) - (delta > 0 ? 1 : 0) + 1;
  for (uzel* c = s.FirstCol; c && c->Seq != 0; c = c->Next) {
    if (!c->Text.empty()) {
      const std::string t(c->Text);
      const std::vector<NoteEntry> entries = SplitNotes(t);
      bool moving = false;
      for (const NoteEntry& e : entries) {
        moving = moving || (e.Numeric && e.Number >= from);
        if (moving && !e.Numeric) {
          err = -12;
          return;
        }
      }
      std::string out;
      for (const NoteEntry& e : entries) {
        if (!e.Numeric || e.Number < from) {
          out.append(t, e.Begin, e.End - e.Begin);
          continue;
        }
        out.append(t, e.Begin, e.NumberBegin - e.Begin);
        out += std::to_string(e.Number + delta);
        out.append(t, e.NumberEnd, e.End - e.NumberEnd);
      }
      c->Text = out;
    }
    if (c == s.LastFixedCol) break;
  }
}

// The renumbering looks at the rows below only when some entry would move;
// whatever the marks, the notes and the row, it gives what the literal walk
// gives.
TEST_F(RenumberNotesTest, GivesWhatTheLiteralWalkGives) {
  std::mt19937 rng(17);
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto notes = [&] {
    std::string t;
    for (int k = pick(4); k > 0; --k) {
      if (pick(9) == 0) t += "#x#9?;";
      else t += "#" + std::to_string(1 + pick(8)) + "#9v" + std::to_string(pick(10)) + ";";
    }
    return t;
  };
  for (int run = 0; run < 400; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const int marks[6] = {0, pick(4), pick(4), pick(4), pick(4), pick(4)};
    const std::string l1 = notes(), l2 = notes();
    const int at = pick(6);
    const int delta = pick(2) ? +1 : -1;
    std::string literal[2];
    int literalErr = 0;
    for (int pass = 0; pass < 2; ++pass) {
      ResetRegistry(s);
      Tree(2);
      for (int i = 0; i < 6; ++i) Row(i)->StartPos = marks[i];
      Col(0)->Text = l1;
      Col(1)->Text = l2;
      int err = 5;
      if (pass == 0) {
        RenumberNotesLiterally(s, delta, err, Col(0), Row(at));
        literal[0] = std::string(Col(0)->Text);
        literal[1] = std::string(Col(1)->Text);
        literalErr = err;
      } else {
        RenumberNotes(s, delta, err, Col(0), Row(at));
        EXPECT_EQ(err, literalErr);
        EXPECT_EQ(std::string(Col(0)->Text), literal[0]);
        EXPECT_EQ(std::string(Col(1)->Text), literal[1]);
      }
    }
  }
}

}  // namespace
}  // namespace velk
