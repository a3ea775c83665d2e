// The table window's keyboard on the real widgets: typing into the edit box
// and what reaches the table, characters our files cannot hold, Enter and
// Backspace in row groups, the arrow keys with and without Ctrl and the
// scrolling they do, Shift+Insert and the width-limit message.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "input_fixture.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/storable.h"
#include "shell/keys.h"
#include "support/system_texts.h"

namespace velk::test {
namespace {

using Strings = std::vector<std::string>;

class KeysTest : public InputTest {};

TEST_F(KeysTest, TypingWidensTheColumnInEveryLine) {
  s.Shell.FileNew1.Enabled = true;
  form->NewTable();
  w = form->ActiveTableWindow();
  rec = s.CurWin;
  ASSERT_EQ(rec->Modified, 0);
  const int narrow = w->FldTbl->width();
  Type("abc");
  EXPECT_EQ(Lines(*rec), (Strings{"| |   |", "| |abc|"}));
  EXPECT_EQ(Borders(*rec), (std::vector<int>{1, 3, 7}));
  EXPECT_EQ(BoxText(), "abc");
  EXPECT_EQ(Caret(), 3);
  EXPECT_EQ(rec->Modified, 1);
  // The box and the picture follow the wider column.
  EXPECT_EQ(w->FldTbl->width(), narrow + 2 * CW());
  EXPECT_EQ(rec->GridW, 7 * CW() - CW() / 2);
  EXPECT_TRUE(p.messages.shown.empty());
  EXPECT_EQ(p.desktop.beeps, 0);
}

TEST_F(KeysTest, TypedCharactersGoInAtTheCaret) {
  Open({1, 3, 10}, {{1, 0, 3, 1, "|h|head  |"}, {0, 0, 1, 3, "|x|ac    |"}});
  Put(1, 1, 1);
  Type("b");
  EXPECT_EQ(Lines(*rec)[1], "|x|abc   |");
  EXPECT_EQ(Caret(), 2);
  // Backspace and Delete take out the character before and after the caret;
  // the column narrows while no line needs its last position.
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Lines(*rec), (Strings{"|h|head |", "|x|ac   |"}));
  EXPECT_EQ(Caret(), 1);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Lines(*rec), (Strings{"|h|head|", "|x|a   |"}));
  EXPECT_EQ(BoxText(), "a   ");
  EXPECT_EQ(Caret(), 1);
  // Typed into the full header cell: the column grows again.
  Put(0, 1, 4);
  Type("s");
  EXPECT_EQ(Lines(*rec), (Strings{"|h|heads|", "|x|a    |"}));
  EXPECT_EQ(BoxText(), "heads");
}

TEST_F(KeysTest, CharactersOurFilesCannotHoldAreRefusedWithABeep) {
  struct Case {
    const char* what;
    int row;
    const char* cell;  // the cell's text before
    int caret;
    const char* typed;
  } cases[] = {
      {"a character outside code page 1251", 1, "ab", 2, "中"},
      {"the letter code page 1251 keeps at the border byte", 1, "ab", 2, "і"},
      {"the cell-end marker typed after #", 1, "#", 1, "0"},
      {"the header marker typed after #", 1, "#", 1, "{"},
      {"# typed before 0", 1, "0", 0, "#"},
      {"{ in a header row", 0, "h", 1, "{"},
      {"} in a header row", 0, "h", 1, "}"},
  };
  for (const Case& c : cases) {
    std::string head = "|h|      |", body = "|x|      |";
    std::string& line = c.row == 0 ? head : body;
    line.replace(3, std::string(c.cell).size(), c.cell);
    Open({1, 3, 10}, {{1, 0, 3, 1, head}, {0, 0, 1, 3, body}});
    Put(c.row, 1, c.caret);
    const Strings before = Lines(*rec);
    const std::string boxBefore = BoxText();
    const int beeps = p.desktop.beeps;
    Type(c.typed);
    EXPECT_EQ(Lines(*rec), before) << c.what;
    EXPECT_EQ(p.desktop.beeps, beeps + 1) << c.what;
    EXPECT_EQ(BoxText(), boxBefore) << c.what;
    EXPECT_EQ(Caret(), c.caret) << c.what;
    EXPECT_EQ(rec->Modified, 0) << c.what;
  }
  EXPECT_TRUE(p.messages.shown.empty());
  // Nor may a deletion bring "#" and "0" together.
  for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
    Open({1, 3, 10}, {{1, 0, 3, 1, "|h|      |"}, {0, 0, 1, 3, "|x|#x0   |"}});
    Put(1, 1, key == Qt::Key_Backspace ? 2 : 1);
    const int beeps = p.desktop.beeps;
    Key(key);
    EXPECT_EQ(Lines(*rec)[1], "|x|#x0   |") << key;
    EXPECT_EQ(BoxText(), "#x0   ") << key;
    EXPECT_EQ(Caret(), key == Qt::Key_Backspace ? 2 : 1) << key;
    EXPECT_EQ(p.desktop.beeps, beeps + 1) << key;
  }
}

TEST_F(KeysTest, NeighboursOfTheRefusedCharactersAreTaken) {
  struct Case {
    const char* what;
    int row;
    const char* cell;
    int caret;
    const char* typed;
    const char* line;  // the row's line after
  } cases[] = {
      {"a Cyrillic letter", 1, "ab", 2, "ж", "|x|abж   |"},
      {"the letter next to the border byte's", 1, "ab", 2, "І", "|x|abІ   |"},
      {"0 not right after #", 1, "# ", 2, "0", "|x|# 0   |"},
      {"{ in a body row", 1, "ab", 2, "{", "|x|ab{   |"},
      {"# in a header row", 0, "h", 1, "#", "|h|h#    |"},
  };
  for (const Case& c : cases) {
    std::string head = "|h|      |", body = "|x|      |";
    std::string& line = c.row == 0 ? head : body;
    line.replace(3, std::string(c.cell).size(), c.cell);
    Open({1, 3, 10}, {{1, 0, 3, 1, head}, {0, 0, 1, 3, body}});
    Put(c.row, 1, c.caret);
    const int beeps = p.desktop.beeps;
    Type(c.typed);
    EXPECT_EQ(p.desktop.beeps, beeps) << c.what;
    EXPECT_EQ(Cp1251ToUtf8(Lines(*rec)[static_cast<std::size_t>(c.row)]), c.line) << c.what;
  }
}

TEST_F(KeysTest, EveryTypedBlankStays) {
  // Typed key by key into the body cell of a table whose cell is `width`
  // wide; the cell then holds exactly what was typed. A blank typed at the
  // cell's last position is the user's: the next character goes after it.
  struct Case {
    const char* what;
    int width;
    const char* typed;  // "\b" stands for Backspace
    const char* cell;   // the cell's text after, blanks to its width
  } cases[] = {
      {"a name with a blank into a narrow cell", 1, "Иван Петров", "Иван Петров"},
      {"a blank landing on the last position", 5, "Иван Петров", "Иван Петров"},
      {"a blank in a one-character cell", 1, "x y", "x y"},
      {"a money text in a two-character cell", 2, "1 234,50", "1 234,50"},
      {"several blanks in a row", 1, "a   b", "a   b"},
      {"blanks after the padding runs out", 3, "ab  cd", "ab  cd"},
      {"a blank, then Backspace", 2, "ab \bc", "abc"},
      {"a text that fits leaves the padding", 6, "a b", "a b   "},
      {"a blank typed at the very end", 2, "ab ", "ab "},
  };
  for (const Case& c : cases) {
    const std::string pad(static_cast<std::size_t>(c.width), ' ');
    Open({1, 3, 4 + c.width}, {{1, 0, 3, 1, "|h|" + pad + "|"}, {0, 0, 1, 3, "|x|" + pad + "|"}});
    Put(1, 1, 0);
    for (const QChar ch : QString::fromUtf8(c.typed)) {
      if (ch == QLatin1Char('\b')) Key(Qt::Key_Backspace);
      else Type(QString(ch));
    }
    EXPECT_EQ(Cp1251ToUtf8(Lines(*rec)[1]), std::string("|x|") + c.cell + "|") << c.what;
    EXPECT_TRUE(TableViolations(s).empty()) << c.what;
    EXPECT_EQ(p.desktop.beeps, 0) << c.what;
  }
}

TEST_F(KeysTest, MarkersAreRefusedWhereTheColumnWidens) {
  // A one-character cell is full after its first character: every further
  // one widens the column, and the markers are refused on that path too.
  struct Case {
    const char* what;
    int row;
    const char* typed;
    const char* line;  // the row's line after
    int beeps;
  } cases[] = {
      {"the cell-end marker", 1, "x#0y", "|x|x#y|", 1},
      {"the header marker", 1, "q#{", "|x|q#|", 1},
      {"the cell-end marker in a header cell", 0, "x#0", "|x#|", 1},
      {"# and 0 apart", 1, "#a0", "|x|#a0|", 0},
  };
  for (const Case& c : cases) {
    Open({1, 3, 5}, {{1, 0, 3, 1, "|h| |"}, {0, 0, 1, 3, "|x| |"}});
    Put(c.row, 1, 0);
    const int beeps = p.desktop.beeps;
    Type(c.typed);
    const std::string line = Lines(*rec)[static_cast<std::size_t>(c.row)];
    EXPECT_EQ(c.row == 0 ? line.substr(2) : line, c.line) << c.what;
    EXPECT_EQ(p.desktop.beeps, beeps + c.beeps) << c.what;
    // What the table holds can be saved.
    for (const uzel* r = rec->FirstRow; r; r = r->Next)
      for (const uzel* col = rec->FirstCol; col; col = col->Next)
        EXPECT_TRUE(IsStorableCellText(GetCellText(r, col), r->HeadNo != 0)) << c.what;
  }
}

TEST_F(KeysTest, DeleteAndBackspaceTakeASelectionOutAsOneEdit) {
  // The cell "abcd" with "bc" selected, the clipboard holding "zz" and the
  // popup's Cut item off (as after a paste). Delete cuts the selection into
  // the clipboard; Backspace only removes it.
  struct Case {
    const char* what;
    Qt::Key key;
    const char* cell;  // before, 6 wide
    int from, length;  // the selection in the edit box
    const char* line;  // the body line after (the column narrows)
    const char* clipboard;
    int caret;
    int beeps;
  } cases[] = {
      {"Delete cuts the selection", Qt::Key_Delete, "abcd  ", 1, 2, "|x|ad|", "bc", 1, 0},
      {"Backspace removes it", Qt::Key_Backspace, "abcd  ", 1, 2, "|x|ad|", "zz", 1, 0},
      {"Backspace on the whole box", Qt::Key_Backspace, "abcd  ", 0, 6, "|x| |", "zz", 0, 0},
      {"Delete refuses to join a marker", Qt::Key_Delete, "#x0   ", 1, 1, "|x|#x0   |", "zz", 1, 1},
      {"Backspace refuses to join a marker", Qt::Key_Backspace, "#x0   ", 1, 1, "|x|#x0   |", "zz", 1, 1},
  };
  for (const Case& c : cases) {
    Open({1, 3, 10}, {{1, 0, 3, 1, "|h|      |"}, {0, 0, 1, 3, std::string("|x|") + c.cell + "|"}});
    s.CellClipboard = "zz";
    w->SendMessage(ui::kMsgTabChanged, 0);  // Cut and Copy off, Paste on
    ASSERT_FALSE(w->Cut1->isEnabled()) << c.what;
    Put(1, 1, 0);
    w->FldTbl->setSelection(c.from, c.length);
    const int beeps = p.desktop.beeps;
    Key(c.key);
    EXPECT_EQ(Lines(*rec)[1], c.line) << c.what;
    const std::string line = c.line;
    EXPECT_EQ(BoxText(), line.substr(3, line.size() - 4)) << c.what;
    EXPECT_EQ(s.CellClipboard, c.clipboard) << c.what;
    EXPECT_EQ(p.desktop.beeps, beeps + c.beeps) << c.what;
    if (c.beeps == 0) {
      EXPECT_EQ(Caret(), c.caret) << c.what;
      EXPECT_EQ(rec->Modified, 1) << c.what;
    }
  }
  // The keyboard's own selections: Shift+Home, and Ctrl+A.
  Open({1, 3, 10}, {{1, 0, 3, 1, "|h|      |"}, {0, 0, 1, 3, "|x|abcd  |"}});
  Put(1, 1, 2);
  Key(Qt::Key_Home, Qt::ShiftModifier);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Lines(*rec)[1], "|x|cd|");
  EXPECT_EQ(s.CellClipboard, "ab");
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Lines(*rec)[1], "|x| |");
  EXPECT_EQ(s.CellClipboard, "ab");
}

// A header line, a group of three lines and a single-line group.
const std::vector<RowSpec> kGroups = {
    {1, 0, 3, 1, "|h|       |"},  //
    {0, 1, 1, 3, "|A|one two|"},  //
    {0, 2, 1, 4, "| |       |"},  //
    {0, 3, 1, 5, "| |three  |"},  //
    {0, 0, 1, 7, "|B|four   |"},
};

TEST_F(KeysTest, EnterAndBackspaceInRowGroups) {
  struct Case {
    const char* what;
    Qt::Key key;
    int row, caret;
    Strings lines;  // the body lines after the key
    int curRow, curCaret;
    bool modified;
  } cases[] = {
      {"Enter in the middle of a line moves the rest and the lines below down", Qt::Key_Return, 1, 3,
       {"|A|one    |", "| | two   |", "| |       |", "| |three  |", "|B|four   |"}, 2, 0, true},
      {"Enter after the last character of a full cell moves none of it", Qt::Key_Return, 1, 7,
       {"|A|one two|", "| |       |", "| |       |", "| |three  |", "|B|four   |"}, 2, 0, true},
      {"Enter at the start of a line leaves the cursor on the emptied line", Qt::Key_Return, 4, 0,
       {"|A|one two|", "| |       |", "| |three  |", "|B|       |", "| |four   |"}, 4, 0, true},
      {"Enter at the end of a group's last line opens an empty line", Qt::Key_Return, 3, 5,
       {"|A|one two|", "| |       |", "| |three  |", "| |       |", "|B|four   |"}, 4, 0, true},
      {"Backspace on the empty middle line closes the group up", Qt::Key_Backspace, 2, 0,
       {"|A|one two|", "| |three  |", "| |       |", "|B|four   |"}, 2, 0, true},
      {"Delete on the empty middle line closes the group up", Qt::Key_Delete, 2, 0,
       {"|A|one two|", "| |three  |", "| |       |", "|B|four   |"}, 2, 0, true},
      {"Backspace at the start of a group's last line does nothing", Qt::Key_Backspace, 3, 0,
       {"|A|one two|", "| |       |", "| |three  |", "|B|four   |"}, 3, 0, false},
  };
  for (const Case& c : cases) {
    Open({1, 3, 11}, kGroups);
    Put(c.row, 1, c.caret);
    Key(c.key);
    Strings body = Lines(*rec);
    body.erase(body.begin());
    EXPECT_EQ(body, c.lines) << c.what;
    EXPECT_EQ(RowIndex(), c.curRow) << c.what;
    EXPECT_EQ(ColIndex(), 1) << c.what;
    EXPECT_EQ(Caret(), c.curCaret) << c.what;
    EXPECT_EQ(BoxText(), Cp1251ToUtf8(Lines(*rec)[static_cast<std::size_t>(c.curRow)].substr(3, 7))) << c.what;
    // A changed table counts as changed, so that closing it asks first.
    EXPECT_EQ(rec->Modified, c.modified ? 1 : 0) << c.what;
  }
}

TEST_F(KeysTest, EnterInAHeaderThatLeavesTooFewBodyLinesDoesNothing) {
  const int viewRows = OpenFile(ExamplePath("sample.orv")) ? s.CurWin->ViewRows : 0;
  for (int headerLines : {viewRows - 2, viewRows - 3}) {
    std::vector<RowSpec> rows;
    for (int i = 1; i <= headerLines; ++i) rows.push_back({i, 0, 3, i, "|h|ab |"});
    rows.push_back({0, 0, 1, headerLines + 2, "|x|   |"});
    Open({1, 3, 7}, rows);
    Put(headerLines - 1, 1, 1);
    const std::size_t before = Lines(*rec).size();
    Key(Qt::Key_Return);
    // One header line fewer than the limit still takes a new line.
    EXPECT_EQ(Lines(*rec).size(), headerLines == viewRows - 2 ? before : before + 1) << headerLines;
  }
}

TEST_F(KeysTest, TypingIntoAFullCellOfAHeaderLineUnderASpanningTitleKeepsTheCharacter) {
  // Two header lines of one group (as Enter in the header makes them): the
  // first spans both scrollable columns, the second has the full cell "ab".
  const std::vector<RowSpec> rows{
      {1, 1, 3, 1, "|h|span   |"}, {2, 2, 3, 2, "|g|ab|cd  |"}, {0, 0, 1, 3, "|x|  |    |"}};
  struct Case {
    const char* what;
    int caret;
    Strings lines;
    std::string box;
  } cases[] = {
      {"at the start", 0, {"|h|span    |", "|g|tab|cd  |", "|x|   |    |"}, "tab"},
      {"at the end", 2, {"|h|span    |", "|g|abt|cd  |", "|x|   |    |"}, "abt"},
  };
  for (const Case& c : cases) {
    Open({1, 3, 6, 11}, rows);
    Put(1, 1, c.caret);
    Type("t");
    // The cell's own column grows; the title only widens around it.
    EXPECT_EQ(Lines(*rec), c.lines) << c.what;
    EXPECT_EQ(BoxText(), c.box) << c.what;
    EXPECT_EQ(Caret(), c.caret + 1) << c.what;
    EXPECT_EQ(rec->Modified, 1) << c.what;
  }
}

TEST_F(KeysTest, TypingIntoATitleOverTheFixedPartGoesInAtTheCaretShown) {
  // The first header line is one cell over the fixed column and the
  // scrollable ones; the box shows it from the fixed part's border on.
  struct Case {
    const char* what;
    std::string title;
    std::string after;
  } cases[] = {
      {"a cell with room", "|whole title |", "|whQole title|"},
      {"a full cell", "|whole titles|", "|whQole titles|"},
  };
  for (const Case& c : cases) {
    Open({1, 3, 6, 10, 14}, {{1, 0, 3, 1, c.title}, {0, 0, 1, 3, "|x|ab|cd |ef |"}});
    Put(0, 2, 0);
    const std::string shown = BoxText();
    ASSERT_EQ(shown.substr(0, 3), "ole") << c.what;
    Type("Q");
    EXPECT_EQ(Lines(*rec)[0], c.after) << c.what;
    EXPECT_EQ(BoxText().substr(0, 4), "Qole") << c.what;
    EXPECT_EQ(Caret(), 1) << c.what;
  }
}

class MovesTest : public KeysTest {};

TEST_F(MovesTest, ArrowsMoveTheCursorAndScroll) {
  OpenWide();
  const int page = R - 2;  // the view less the header line and one
  const int pageDown = std::min(page, N - (R - 1));
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int row, col, caret, scrollX, scrollY;  // before
    int toRow, toCol, toCaret, toScrollX, toScrollY;
  } cases[] = {
      {"Up on the first row only puts the caret at the start", Qt::Key_Up, Qt::NoModifier, 0, 1, 3, 0, 0,
       0, 1, 0, 0, 0},
      {"Down on the last row only puts the caret at the start", Qt::Key_Down, Qt::NoModifier, N, 1, 3, 0, N + 1 - R,
       N, 1, 0, 0, N + 1 - R},
      {"Down from the header goes to the first body row shown", Qt::Key_Down, Qt::NoModifier, 0, 1, 0, 0, 3,
       4, 1, 0, 0, 3},
      {"Down on the bottom line scrolls by one", Qt::Key_Down, Qt::NoModifier, R - 1, 1, 0, 0, 0,
       R, 1, 0, 0, 1},
      {"Up on the top body row scrolls back by one", Qt::Key_Up, Qt::NoModifier, 3, 1, 0, 0, 2,
       2, 1, 0, 0, 1},
      {"Up on the top body row of an unscrolled table goes to the header", Qt::Key_Up, Qt::NoModifier, 1, 1, 0, 0, 0,
       0, 1, 0, 0, 0},
      {"Ctrl+Down on the bottom line pages down", Qt::Key_Down, Qt::ControlModifier, R - 1, 1, 0, 0, 0,
       R - 1 + pageDown, 1, 0, 0, pageDown},
      {"Ctrl+Down above the bottom line goes to the bottom line", Qt::Key_Down, Qt::ControlModifier, 2, 1, 0, 0, 0,
       R - 1, 1, 0, 0, 0},
      {"Ctrl+Up on the top body row pages up", Qt::Key_Up, Qt::ControlModifier, 6, 1, 0, 0, 5,
       1, 1, 0, 0, 0},
      {"Ctrl+Up below the top body row goes to it", Qt::Key_Up, Qt::ControlModifier, 5, 1, 0, 0, 2,
       3, 1, 0, 0, 2},
      {"Ctrl+Right into a column that ends out of view scrolls its end to the edge", Qt::Key_Right,
       Qt::ControlModifier, 2, 2, 3, 0, 0, 2, 3, 0, 30, 0},
      {"Ctrl+Right into a column wider than the view shows its start", Qt::Key_Right, Qt::ControlModifier, 2, 1, 0,
       0, 0, 2, 2, 0, 10, 0},
      {"Ctrl+Left into a column under the fixed part scrolls it back", Qt::Key_Left, Qt::ControlModifier, 2, 3, 0,
       30, 0, 2, 2, 0, 10, 0},
      {"Ctrl+Left back to the first scrollable column", Qt::Key_Left, Qt::ControlModifier, 2, 2, 2, 15, 0,
       2, 1, 0, 0, 0},
      {"Ctrl+Left on the first column only moves the caret", Qt::Key_Left, Qt::ControlModifier, 2, 0, 1, 0, 0,
       2, 0, 0, 0, 0},
      {"Right near the right edge scrolls by one", Qt::Key_Right, Qt::NoModifier, 2, 2, V - 17, 0, 0,
       2, 2, V - 16, 1, 0},
      {"Right inside the view does not scroll", Qt::Key_Right, Qt::NoModifier, 2, 2, 3, 0, 0,
       2, 2, 4, 0, 0},
      {"Left at the left edge of the scrollable part scrolls back by one", Qt::Key_Left, Qt::NoModifier, 2, 1, 0,
       5, 0, 2, 1, 0, 4, 0},
      {"Left inside the cell does not scroll", Qt::Key_Left, Qt::NoModifier, 2, 1, 2, 5, 0,
       2, 1, 1, 5, 0},
  };
  for (const Case& c : cases) {
    Put(c.row, c.col, c.caret, c.scrollX, c.scrollY);
    ASSERT_EQ(Caret(), c.caret) << c.what;
    Key(c.key, c.mods);
    EXPECT_EQ(RowIndex(), c.toRow) << c.what;
    EXPECT_EQ(ColIndex(), c.toCol) << c.what;
    EXPECT_EQ(Caret(), c.toCaret) << c.what;
    EXPECT_EQ(rec->ScrollX, c.toScrollX) << c.what;
    EXPECT_EQ(rec->ScrollY, c.toScrollY) << c.what;
    // The edit box lies over the cell the cursor went to, in view.
    EXPECT_FALSE(w->FldTbl->isHidden()) << c.what;
    const int line = c.toRow == 0 ? 0 : c.toRow - c.toScrollY;
    EXPECT_EQ(w->FldTbl->y(), line * LH()) << c.what;
  }
  EXPECT_EQ(Lines(*rec).size(), static_cast<std::size_t>(N + 1));
  EXPECT_EQ(rec->Modified, 0);
}

TEST_F(MovesTest, PageKeysAndCtrlHomeAndCtrlEndMoveByPagesAndToTheEnds) {
  OpenWide();
  const int page = R - 2;  // the view less the header line and one
  const int m = N + 1 - R;  // the scroll with the last row on the last line
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int row, scrollY;  // before
    int toRow, toScrollY;
  } cases[] = {
      {"PageDown: a page of rows, the view with them", Qt::Key_PageDown, Qt::NoModifier, 1, 0,
       1 + page, std::min(page, m)},
      {"PageDown near the end stops at the last row", Qt::Key_PageDown, Qt::NoModifier, N - 2, m, N, m},
      {"PageUp: a page back", Qt::Key_PageUp, Qt::NoModifier, N, m, N - page, std::max(0, m - page)},
      {"PageUp near the top stops at the first body row", Qt::Key_PageUp, Qt::NoModifier, 3, 2, 1, 0},
      {"PageDown from the header goes to the first body row shown", Qt::Key_PageDown, Qt::NoModifier, 0, 3, 4, 3},
      {"PageUp in the header goes to its first row", Qt::Key_PageUp, Qt::NoModifier, 0, 3, 0, 3},
      {"Ctrl+Home: the first body row, the view at the top", Qt::Key_Home, Qt::ControlModifier, N, m, 1, 0},
      {"Ctrl+End: the last row, on the last line", Qt::Key_End, Qt::ControlModifier, 2, 0, N, m},
      {"Ctrl+End from the header", Qt::Key_End, Qt::ControlModifier, 0, 0, N, m},
  };
  for (const Case& c : cases) {
    Put(c.row, 1, 2, 0, c.scrollY);
    Key(c.key, c.mods);
    EXPECT_EQ(RowIndex(), c.toRow) << c.what;
    EXPECT_EQ(ColIndex(), 1) << c.what;
    EXPECT_EQ(rec->ScrollY, c.toScrollY) << c.what;
    EXPECT_EQ(Caret(), 0) << c.what;
    // The box over the cell, in view, and the thumb where the view is.
    EXPECT_FALSE(w->FldTbl->isHidden()) << c.what;
    EXPECT_EQ(w->FldTbl->y(), (c.toRow == 0 ? 0 : c.toRow - c.toScrollY) * LH()) << c.what;
    EXPECT_EQ(w->ScrollBarY->value(), c.toScrollY) << c.what;
  }
  EXPECT_EQ(rec->Modified, 0);
}

TEST_F(KeysTest, EndStopsAfterTheCellsTextAndTypingGoesOnThere) {
  struct Case {
    const char* what;
    const char* cell;  // 10 wide
    int caret;
    int toCaret;
  } cases[] = {
      {"a text with a blank inside", "ab cd     ", 0, 5},
      {"an empty cell", "          ", 3, 0},
      {"a full cell", "abcdefghij", 2, 10},
      {"a text after leading blanks", "  ab      ", 0, 4},
  };
  for (const Case& c : cases) {
    Open({1, 3, 14}, {{1, 0, 3, 1, "|h|          |"}, {0, 0, 1, 3, std::string("|x|") + c.cell + "|"}});
    Put(1, 1, c.caret);
    Key(Qt::Key_End);
    EXPECT_EQ(Caret(), c.toCaret) << c.what;
    // The cursor follows the caret; it never stands on the cell's border.
    EXPECT_EQ(rec->CursorX, std::min(rec->CurCol->StartPos + 1 + c.toCaret, rec->CurCol->EndPos - 1)) << c.what;
    EXPECT_EQ(rec->Modified, 0) << c.what;
  }
  // Typed after End the text goes on right after the last character.
  Open({1, 3, 14}, {{1, 0, 3, 1, "|h|          |"}, {0, 0, 1, 3, "|x|r1c19     |"}});
  Put(1, 1, 0);
  Key(Qt::Key_End);
  Type(" END");
  EXPECT_EQ(Lines(*rec)[1], "|x|r1c19 END |");
  // Shift+End selects up to the text's end, not the padding.
  Put(1, 1, 2);
  Key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(w->FldTbl->selectedText().toStdString(), "c19 END");
  EXPECT_EQ(Caret(), 9);
}

TEST_F(MovesTest, TypingAtTheRightEdgeScrollsAndTheCaretStaysAfterTheCharacter) {
  OpenWide();
  // The wide column, its start under the fixed part: the box shows it from
  // the fixed part's border on.
  Put(2, 2, V - 5, 15, 0);
  ASSERT_EQ(s.FirstScrollCol, Col(2));
  Type("xy");
  // Each character scrolled the view by one; both went in side by side.
  EXPECT_EQ(rec->ScrollX, 17);
  const std::string line(Row(2)->Text);
  EXPECT_EQ(line.substr(static_cast<std::size_t>(V + 13), 2), "xy");
  EXPECT_EQ(GetCellText(Row(2), Col(2)), "xy");
  EXPECT_EQ(Caret(), V - 5);
  EXPECT_EQ(w->FldTbl->text().mid(Caret() - 2, 2), QStringLiteral("xy"));
}

TEST_F(MovesTest, DeletingTheOneCharacterShownOfACellKeepsWhatIsOutOfView) {
  OpenWide();
  Row(2)->Text.replace(3, 9, "abcdefghi");
  // Scrolled so far that only the cell's last character shows.
  Put(2, 1, 1, 8, 0);
  ASSERT_EQ(BoxText(), "i");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(GetCellText(Row(2), Col(1)), "abcdefgh");
  EXPECT_EQ(rec->Modified, 1);
}

TEST_F(KeysTest, ShiftInsertLeavesTheTableAndTheBox) {
  Open({1, 3, 10}, {{1, 0, 3, 1, "|h|head  |"}, {0, 0, 1, 3, "|x|ab    |"}});
  Put(1, 1, 2);
  QGuiApplication::clipboard()->setText(QStringLiteral("zzz"));
  const Strings before = Lines(*rec);
  Key(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(Lines(*rec), before);
  EXPECT_EQ(BoxText(), "ab    ");
  EXPECT_EQ(rec->Modified, 0);
  // The box's own undo does not reach the table, and Ctrl+Backspace takes
  // one character, as Backspace does (the column narrows).
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(Lines(*rec), (Strings{"|h|head |", "|x|a    |"}));
  EXPECT_EQ(BoxText(), "a    ");
}

TEST_F(KeysTest, AFullFixedCellInAViewThatCannotWidenShowsTheWidthMessage) {
  struct Case {
    const char* what;
    const char* fixed;  // the fixed cell of the body row, 6 wide
    int viewCols;
    bool message;
    const char* line;  // the body row after typing "z" at the caret
    int caret = -1;    // -1: at the end of the cell's text
  } cases[] = {
      {"a full cell with the fixed part near the view's width", "abcdef", 10, true, "|abcdef|xy |"},
      {"room left in the cell", "abcde ", 10, false, "|abcdez|xy |"},
      {"a view wide enough for the fixed part to grow", "abcdef", 14, false, "|abcdefz|xy |"},
      {"after a blank typed at the cell's end", "abcde ", 10, true, "|abcde |xy |", 6},
  };
  for (const Case& c : cases) {
    p.messages.shown.clear();
    Open({1, 8, 12}, {{1, 0, 8, 1, "|head  |   |"}, {0, 0, 1, 3, std::string("|") + c.fixed + "|xy |"}});
    rec->ViewCols = c.viewCols;
    Put(1, 0, c.caret >= 0 ? c.caret : static_cast<int>(GetCellText(Row(1), Col(0)).size()));
    Type("z");
    EXPECT_EQ(Lines(*rec)[1], c.line) << c.what;
    EXPECT_EQ(Lines(*rec).size(), 2u) << c.what;
    if (c.message) {
      ASSERT_EQ(p.messages.Texts(), Strings{test::text::kWidthLimit}) << c.what;
      EXPECT_EQ(BoxText(), c.fixed) << c.what;
    } else {
      EXPECT_TRUE(p.messages.shown.empty()) << c.what;
    }
  }
}

TEST(AddRowNoteTest, KeepsTheFirstValueOfEachRowInRowOrder) {
  struct Case {
    const char* what;
    std::string notes;  // before; the current row is number 3, its cell "old"
    std::string after;
  } cases[] = {
      {"the column's first note", "", "#3#9old;"},
      {"before a later row", "#5#9e;", "#3#9old;#5#9e;"},
      {"between two rows", "#1#9a;#7#9g;", "#1#9a;#3#9old;#7#9g;"},
      {"after every earlier row", "#1#9a;#2#9b;", "#1#9a;#2#9b;#3#9old;"},
      {"a row noted already keeps its first value", "#3#9first;", "#3#9first;"},
      {"a kept text with ; in it is one entry", "#2#9a;b;#4#9d;", "#2#9a;b;#3#9old;#4#9d;"},
  };
  for (const Case& c : cases) {
    ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    BuildTable(s, {1, 5, 9}, {{1, 0, 5, 1, "|KEY|   |"}, {0, 0, 1, 3, "|a  |   |"}, {0, 0, 1, 5, "|old|   |"}});
    s.CurRow = s.LastRow;
    s.CurCol = s.FirstCol;
    s.CurCol->Text = c.notes;
    ui::AddRowNote(s);
    EXPECT_EQ(s.FirstCol->Text, c.after) << c.what;
  }
}

}  // namespace
}  // namespace velk::test
