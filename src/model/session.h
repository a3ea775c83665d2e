// The process-wide state of the editor: the window registry, the single
// current context, the screen metrics and the command state. One Session is
// passed by reference to every core operation; each test makes a fresh one.
#pragma once

#include <string>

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
  // The row whose cell text MoveCellTexts is splitting.
  uzel* SplitRow = nullptr;

  // 0 when no row was inserted by the last row operation, 26 after one.
  int InsertionCode = 0;
  // The key the edit box is handling, or a marker.
  int LastKey = 0;
  // The text held by the cell clipboard (cp1251).
  std::string CellClipboard;

  // Menu and tool-button states that the windows mirror.
  struct MenuState {
    bool NewBaseChecked = false;  // "Новая база": a new base is being defined
  } Menu;

  NumberFormats Formats;

 private:
  platform::Platform* platform_;
};

}  // namespace velk
