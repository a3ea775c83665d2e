// The process-wide state of the editor: the window registry, the single
// current context, the screen metrics and the command state. One Session is
// passed by reference to every core operation; each test makes a fresh one.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/records.h"
#include "platform/platform.h"

namespace velk {

// The process-wide number and date formats, set at start and never changed.
struct NumberFormats {
  char DecimalSeparator = ',';
  char ThousandSeparator = ' ';
  char DateSeparator = '.';
  std::string ShortDateFormat = "dd.mm.yy";
  std::string CurrencyString;  // empty, placed after the amount
  int CurrencyDecimals = 2;
};

// One command of the main window (a menu item, a tool button or an action
// shared by both) or of a table window's popup menu, as the windows show it.
struct CommandState {
  bool Enabled = true;
  bool Down = false;  // a check-style tool button held down
};

// A table window as the shell shows it.
struct TableWindowState {
  std::string Caption = " ";  // UTF-8
  // The popup menu of the edit box.
  CommandState Cut1, Copy1, Paste1;
};

// One of the 25 tab sheets of the main window's tab strip.
struct TabSheet {
  std::string Name;     // "Wnd1" .. "Wnd25"
  std::string Caption;  // UTF-8
  int Image = 0;        // 29 a table, 22 a base
  bool Visible = false;
};

// The state of the desktop shell as plain data: the Qt windows mirror it
// after every command, and the tests read it without a window. The check
// marks of "Новая база" and "Открыть базу" are in MenuState.
struct ShellState {
  std::string AppTitle;     // the application's title, "VELK7Demv"
  std::string MainCaption;  // the main window's caption, "Orvane"

  // Actions: each is shared by its menu item and its tool button.
  CommandState FileNew1, FileOpen1, FileSave1, FileClose1, FileExit1, HelpAbout1;
  // The menu "&Правка": undo, redo and find.
  CommandState Undo1{false}, Redo1{false}, Find1, FindNext1, FindPrev1;
  // Menu items without an action.
  CommandState NewBase1, OpenBase1, SaveAs1, Print1, Guide, Send1;
  // The visible tool buttons. `New`, `Open` and `Save` follow their actions
  // unless a command sets them apart.
  CommandState New, NewBase, Open, OPenBase, Save, NewRow, CutRow, NewCol, CutCol, InputBut, RadBut,
      Table, Calcul;
  // The invisible print button (no command makes it or its siblings visible).
  CommandState Print;

  // Open table windows by their Handle.
  std::map<int, TableWindowState> Windows;

  // PageControl1: the sheets and the index of the active one (-1: none).
  std::vector<TabSheet> Tabs;
  int ActiveTab = -1;
  // Tab numbers 1..24 in use.
  std::set<int> TabSet;
  // The tab strip and its panel are shown while a table window is open.
  bool TabStripVisible = true;

  // Client size given to every table window when it is created; start-up
  // measures the screen and recomputes them.
  int ChildClientW = 608;
  int ChildClientH = 316;
  // Where the taskbar was found: 1 bottom, 2 right, 3 top, 4 left.
  int TaskbarPos = 0;
  // Bases opened and not yet closed.
  int BaseOpenCount = 0;
  // Set by a table window's close request: 1 it may close, 0 the user cancelled.
  std::uint8_t MayClose = 0;
};

class Session {
 public:
  explicit Session(platform::Platform& platform) : platform_(&platform) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();  // frees every window record

  platform::Platform& Platform() { return *platform_; }
  platform::MessageBoxes& Messages() { return platform_->Messages(); }

  // The window registry.
  okno2* FirstWin = nullptr;
  okno2* CurWin = nullptr;
  okno2* LastWin = nullptr;

  // The current context: the table of CurWin once LoadContext ran. Integers
  // are exact (no 8- or 16-bit wrap-around: a line may outgrow 255 characters).
  uzel* FirstRow = nullptr;
  uzel* LastRow = nullptr;
  uzel* CurRow = nullptr;
  uzel* FirstCol = nullptr;
  uzel* LastCol = nullptr;
  uzel* CurCol = nullptr;
  int ScrollX = 0;
  int ScrollY = 0;
  int CursorX = 0;
  int CursorY = 0;
  int VisCols = 0;
  int VisRows = 0;
  // Derived by LoadContext.
  uzel* LastHeadRow = nullptr;
  uzel* LastFixedCol = nullptr;
  uzel* TopRow = nullptr;
  uzel* BottomRow = nullptr;
  uzel* FirstScrollCol = nullptr;
  uzel* LastVisCol = nullptr;

  // Cell metrics, set by the table window when it is created.
  int CharWidth = 0;
  int LineHeight = 0;

  // 260: the next table window creates its own record; 362: it adopts CurWin.
  int CreateMode = 0;
  // The current file path set by the file and base commands.
  std::string CurPath;
  // The file name (without its folder) shown as the caption of a table
  // window opened or saved through a dialog.
  std::string DisplayName;
  // 1 while the open-base command uses the open command only to choose a file.
  std::uint8_t OpenBaseMode = 0;
  // 1 while a new base is being defined.
  std::uint8_t BaseBuilding = 0;
  // The row whose cell text MoveCellTexts is splitting.
  uzel* SplitRow = nullptr;

  // 0 when no row was inserted by the last row operation, 26 after one.
  int InsertionCode = 0;
  // The key the edit box is handling, or a marker.
  int LastKey = 0;
  // The text held by the cell clipboard (cp1251).
  std::string CellClipboard;

  // What the find command looks for (cp1251) and whether letters must match
  // in case; kept between searches and table windows.
  struct FindState {
    std::string Text;
    bool MatchCase = false;
  } Find;

  // Menu and tool-button states that the windows mirror.
  struct MenuState {
    bool NewBaseChecked = false;  // "Новая база": a new base is being defined
    bool OpenBaseChecked = false;  // "Открыть базу": an opened base is the active one
  } Menu;

  // The desktop shell: captions, command states, tabs and the main window's
  // own fields (see ShellState).
  ShellState Shell;

  NumberFormats Formats;

  // A pass of the editing engine over every row of a table (a column
  // inserted, deleted or widened) runs in parts on up to RowPassThreads
  // threads (0: as many as the machine has, up to 8), each part of at least
  // RowPassRows rows; the tests make parts of a few rows.
  int RowPassThreads = 0;
  int RowPassRows = 16384;

 private:
  platform::Platform* platform_;
};

}  // namespace velk
