// TMDIChild: the window that shows one table or base. It owns no table data:
// it shows the window record whose Handle is its own, makes that record
// current before it acts, and repaints the whole picture from the model on
// every repaint message. Commands of the main window reach it as private
// messages (ui/messages.h), handled at once.
#pragma once

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <cstdint>

#include "model/session.h"
#include "model/undo.h"
#include "shell/display.h"
#include "shell/file_commands.h"

namespace velk::ui {

// The widgets call the shell's plain computations by their plain names.
using namespace velk::shell;

class TMainForm;
class FindBar;

// The table font: the face "Courier New" at a character height of 13
// pixels, fixed pitch (fontconfig gives its metric twin where it is missing).
QFont TableFont();

class TMDIChild : public QWidget {
  Q_OBJECT

 public:
  TMDIChild(Session& s, TMainForm& main, int handle, QWidget* parent = nullptr);
  ~TMDIChild() override;

  int Handle() const { return handle_; }

  // The window's creation: the popup menu's state, the cell metrics and the
  // set-up of a new window (CreateMode 260) or of an opened one (362).
  void FormCreate();

  // Handles a private message at once. A message without a handler does
  // nothing.
  void SendMessage(int msg, int wParam);

  // The repaint message: loads the window's context, re-decides the scroll
  // bars (except for code 101), paints, places the edit box and decides
  // whether it is shown.
  void RepaintTable(int code);
  // Lays FldTbl over the current cell and fills it with the cell's text.
  void PlaceEditBox();

  // Makes this window's record current (the record whose Handle is this
  // window's); false when there is none.
  bool MakeCurrent();

  // The cell clipboard (childwin_clipboard.cpp): the popup menu's commands,
  // also reached by Ctrl+X, Ctrl+C and Ctrl+V in the edit box.
  void Cut1Click();
  void Copy1Click();
  void Paste1Click();
  void PasteClipboard();
  // Takes the edit box's selection out of the cell as one edit, into the
  // clipboard (as the popup's cut does) or, without `intoClipboard`, only
  // removing it; a cut that would bring a marker of the row format together
  // is refused with a beep.
  void CutSelection(bool intoClipboard);
  // Selection inside the edit box by the left button, X in the edit box's pixels.
  void FldTblMouseDown(int x);
  void FldTblMouseUp(int x);
  void FldTblDblClick();
  // Where the window lies in the main window's client area, and moving it there.
  FormPosition FormPlace() const;
  void MoveForm(const FormPosition& pos);

  // The keyboard, the mouse and the scroll bars (childwin_input.cpp).
  // The key handler sees every key of the edit box before the box does;
  // true when the box must not see it.
  bool FldTblKeyDown(QKeyEvent* e);
  // Runs after every change of the edit box's text.
  void FldTblChange();
  // The wheel over the grid, the edit box or a bar: the rows, or with Shift
  // the columns, through the bars' scroll codes.
  void wheelEvent(QWheelEvent* e) override;
  // A wheel turn for the rows, or `across` for the columns.
  void TurnWheel(QWheelEvent* e, bool across);
  static constexpr int kWheelLines = 3;
  // The form's mouse-down handler; X, Y in the window's pixels.
  void KoordMous(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
  // Pixel point to cell: sets CurRow and CurCol; X becomes CursorX, Y CursorY.
  void HitTest(int& X, int& Y);
  // The scroll handler of both bars: `code` is the scroll code, `pos` the
  // position the bar will take (it may be changed).
  void ProkrutkaXY(QScrollBar* sender, int code, int& pos);
  // The scroll bars' positions last set by the window.
  int PrevPosX = 0;
  int PrevPosY = 0;
  // The part of a wheel notch turned so far.
  int WheelRest = 0;

  // The menu "&Правка" (childwin_edit.cpp): the find bar (Ctrl+F), the
  // search with its text forward (F3) or backward (Shift+F3); the found cell
  // becomes current, the status bar notes a wrap or that nothing was found.
  void OpenFindBar();
  void FindAgain(bool backward);
  FindBar* Finder = nullptr;
  // Undo (Ctrl+Z) and redo (Ctrl+Y, Ctrl+Shift+Z) of the window's table.
  void UndoClick();
  void RedoClick();
  // One user action on the window's table begins and ends (model/undo.h).
  void BeginEdit(StepKind kind);
  void EndEdit();
  void UndoOrRedo(bool redo);

  // Shows the caption and the popup menu's state from the session.
  void Mirror();

  // The picture as last painted (the client area).
  const QImage& Picture() const { return picture_; }
  // The scroll bars as last decided.
  const ScrollBars& Bars() const { return bars_; }

  // Form parts.
  QLineEdit* FldTbl = nullptr;
  QScrollBar* ScrollBarX = nullptr;
  QScrollBar* ScrollBarY = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Cut1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* Paste1 = nullptr;

  // Where the left button went down in the edit box, and whether that press
  // is still held (selection inside the edit box).
  int SelAnchorX = 0;
  std::uint8_t SelDragging = 0;
  // 1 when the last PlaceEditBox changed the edit box's width.
  std::uint8_t EditBoxResized = 0;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  // Keys while the edit box is hidden go to the key handler as the box's do.
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  using Handler = void (TMDIChild::*)(int wParam);
  Handler HandlerFor(int msg) const;

  bool FormCloseQuery();
  void FormClose();
  void TabChanged(int wParam);
  // The close request: asks whether to save a changed table and sets the
  // main window's may-close flag.
  void CloseRequest(int wParam);
  // Connects the popup menu and the edit box's mouse and clipboard keys.
  void WireCellClipboard();
  // Connects the edit box's keys and text changes and the scroll bars.
  void WireKeysAndMouse();
  // The main window's tool buttons after the cursor or the view moved (main
  // message $403: wParam 2 for a table window, 3 for a base window), so that
  // no command is refused by a state left from another cell.
  void UpdateToolButtons();
  // Calculates the table when the calculate button is enabled.
  void Calculate(int wParam);
  // The general input of the window ($408) and the opened base read into
  // the base window ($412) (childwin_base.cpp).
  void BaseInput(int wParam);
  void ReadBase(int wParam);
  // The formula display of a base window and the definition of a new base
  // from the open one, 2 to start it, 4 to end it (childwin_formulas.cpp).
  void ShowFormulasMessage(int wParam);
  void CreateBaseMessage(int wParam);
  void ApplyScrollBar(QScrollBar* bar, const ScrollBarSetup& setup);

  Session& s_;
  TMainForm& main_;
  int handle_;
  QFont font_;
  QImage picture_;
  ScrollBars bars_;
  bool closed_ = false;
  // The edit box's text as of its last change.
  QString boxText_;
};

}  // namespace velk::ui
