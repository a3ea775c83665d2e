// The table window's cell clipboard and its close request: the popup menu
// of the edit box, the selection by mouse that fills the clipboard, the
// clipboard keys, and the question whether to save a changed table when the
// window is to close.
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "model/base_marks.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/registry.h"
#include "model/storable.h"
#include "platform/platform.h"
#include "shell/base_commands.h"
#include "shell/cell_clipboard.h"
#include "ui/childwin.h"
#include "ui/form_windows.h"
#include "shell/messages.h"

namespace velk::ui {

namespace {

// The edit box's mouse and clipboard keys. The box's own clipboard handling
// is kept away from it: the keys Ctrl+X, Ctrl+C and Ctrl+V run the popup
// menu's commands (while they are enabled), the middle button's paste of the
// desktop's selection does nothing. The left button's press, release and
// double click reach the box first, so that the caret and the selection are
// the box's own, and then the window's handlers.
class FldTblEvents final : public QObject {
 public:
  explicit FldTblEvents(TMDIChild& w) : QObject(&w), w_(w) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (passing_ || watched != w_.FldTbl) return false;
    switch (e->type()) {
      case QEvent::KeyPress: return Key(static_cast<QKeyEvent*>(e));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: return Mouse(watched, static_cast<QMouseEvent*>(e));
      default: return false;
    }
  }

 private:
  // The letter key of a clipboard key. With a Cyrillic layout the keys of
  // X, C and V bring their Cyrillic letters; they are known by their place
  // on the keyboard (the desktop's key numbers of X, C and V).
  static int LetterOf(const QKeyEvent* k) {
    if (k->key() < 0x80) return k->key();
    switch (k->nativeScanCode()) {
      case 53: return Qt::Key_X;
      case 54: return Qt::Key_C;
      case 55: return Qt::Key_V;
      default: return k->key();
    }
  }

  bool Key(QKeyEvent* k) {
    if (k->modifiers() != Qt::ControlModifier) return false;
    switch (LetterOf(k)) {
      case Qt::Key_X:
        if (w_.Cut1->isEnabled()) w_.Cut1Click();
        return true;
      case Qt::Key_C:
        if (w_.Copy1->isEnabled()) w_.Copy1Click();
        return true;
      case Qt::Key_V:
        if (w_.Paste1->isEnabled()) w_.Paste1Click();
        return true;
      default: return false;
    }
  }

  bool Mouse(QObject* watched, QMouseEvent* m) {
    if (m->button() == Qt::MiddleButton) return true;
    if (m->button() != Qt::LeftButton) return false;
    passing_ = true;
    QCoreApplication::sendEvent(watched, m);
    passing_ = false;
    const int x = qRound(m->position().x());
    switch (m->type()) {
      case QEvent::MouseButtonPress: w_.FldTblMouseDown(x); break;
      case QEvent::MouseButtonRelease: w_.FldTblMouseUp(x); break;
      default: w_.FldTblDblClick(); break;
    }
    return true;
  }

  TMDIChild& w_;
  bool passing_ = false;
};

// The caret the clipboard commands work at: where a selection starts, else
// the caret itself.
int CaretOf(const QLineEdit* box) { return box->hasSelectedText() ? box->selectionStart() : box->cursorPosition(); }

}  // namespace

void TMDIChild::WireCellClipboard() {
  connect(Cut1, &QAction::triggered, this, &TMDIChild::Cut1Click);
  connect(Copy1, &QAction::triggered, this, &TMDIChild::Copy1Click);
  connect(Paste1, &QAction::triggered, this, &TMDIChild::Paste1Click);
  FldTbl->installEventFilter(new FldTblEvents(*this));
  // Nothing reaches the edit box from the desktop's clipboard or by dragging.
  FldTbl->setAcceptDrops(false);
}

void TMDIChild::FldTblMouseDown(int x) {
  SelAnchorX = x;
  if (MakeCurrent() && s_.CurWin->FirstRow) {
    LoadContext(s_);
    CursorFromCellOffset(s_, kCaretAfter, s_.CursorX, FldTbl->cursorPosition());
    if (s_.CurRow->HeadNo != 0) SnapCurColToCursor(s_);
    StoreContext(s_);
    // A click into the current cell brings the buttons up to date as well.
    UpdateToolButtons();
  }
  SelDragging = 1;
}

void TMDIChild::FldTblMouseUp(int x) {
  if (!SelDragging) return;
  const int cw = std::max(1, s_.CharWidth);
  // A press that stays in one character cell is not a selection yet.
  if (x / cw == SelAnchorX / cw) return;
  if (FldTbl->hasSelectedText() && TakeIntoClipboard(s_, FldTbl->selectedText().toStdString()))
    ClipboardReceived(s_, handle_);
  SelDragging = 0;
  Mirror();
}

void TMDIChild::FldTblDblClick() {
  const QString selected = FldTbl->selectedText();
  if (!selected.trimmed().isEmpty()) {
    if (TakeIntoClipboard(s_, selected.toStdString())) ClipboardReceived(s_, handle_);
  } else {
    s_.LastKey = 38;
    FldTbl->deselect();
    s_.LastKey = 0;
  }
  Mirror();
}

void TMDIChild::Cut1Click() {
  BeginEdit(StepKind::Edit);
  CutSelection(true);
  EndEdit();
}

void TMDIChild::CutSelection(bool intoClipboard) {
  // Only a selection is cut: the text the user sees selected leaves the cell.
  if (!FldTbl->hasSelectedText() || !MakeCurrent() || !s_.CurWin->FirstRow) return;
  std::string selected;
  if (!ToStorableCellText(FldTbl->selectedText().toStdString(), false, selected)) {
    s_.Platform().Screen().Beep();
    return;
  }
  LoadContext(s_);
  const int start = FldTbl->selectionStart();
  const std::string held = s_.CellClipboard;
  s_.LastKey = kKeyCut;
  const CutResult cut = CutFromCell(s_, start, selected);
  s_.LastKey = 0;
  if (cut != CutResult::Cut) {
    // A cut the cell could not keep is refused with a beep; one a base
    // does not allow here does nothing.
    StoreContext(s_);
    if (cut == CutResult::Refused) s_.Platform().Screen().Beep();
    return;
  }
  s_.CurWin->Modified = 1;
  RepaintTable(kRepaintFull);
  // The caret stands where the selection began.
  FldTbl->setCursorPosition(start);
  if (intoClipboard) {
    ClipboardSpent(s_, handle_);
  } else {
    s_.CellClipboard = held;
  }
  Mirror();
}

void TMDIChild::Copy1Click() {
  // The mouse selection is in the clipboard already; a selection made
  // otherwise is taken now.
  if (FldTbl->hasSelectedText()) TakeIntoClipboard(s_, FldTbl->selectedText().toStdString());
  ClipboardSpent(s_, handle_);
  Mirror();
}

void TMDIChild::Paste1Click() {
  BeginEdit(StepKind::Edit);
  PasteClipboard();
  EndEdit();
}

void TMDIChild::PasteClipboard() {
  if (s_.CellClipboard.empty() || !MakeCurrent() || !s_.CurWin->FirstRow) return;
  LoadContext(s_);
  s_.LastKey = kKeyPaste;
  const PasteResult pasted = PasteIntoCell(s_, CaretOf(FldTbl));
  if (pasted != PasteResult::Pasted) {
    // A text the cell could not keep in its file is refused with a beep; a
    // paste a base does not allow here does nothing. Nothing is written.
    s_.LastKey = 0;
    StoreContext(s_);
    if (pasted == PasteResult::Refused) s_.Platform().Screen().Beep();
    return;
  }
  s_.CurWin->Modified = 1;
  s_.LastKey = 0;
  RepaintTable(kRepaintFull);
  ClipboardSpent(s_, handle_);
  Mirror();
}

FormPosition TMDIChild::FormPlace() const {
  const QWidget* frame = parentWidget();
  const QPoint at = frame ? frame->pos() : pos();
  return {at.x(), at.y()};
}

void TMDIChild::MoveForm(const FormPosition& p) {
  QWidget* frame = parentWidget() ? parentWidget() : this;
  if (frame->pos() != QPoint(p.Left, p.Top)) frame->move(p.Left, p.Top);
}

void TMDIChild::CloseRequest(int) {
  s_.Shell.MayClose = 0;
  if (!MakeCurrent()) return;
  if (s_.CurWin->FirstRow) {
    LoadContext(s_);
    StoreContext(s_);
  }
  // A base window's request is answered by the base commands.
  if (s_.CurWin->Name == kBaseWindowName) {
    FormWindows windows(main_);
    CloseRequestBase(s_, windows, handle_);
    return;
  }
  FormPosition at = FormPlace();
  CloseRequestTable(s_, at);
  MoveForm(at);
  RepaintTable(kRepaintFull);
}

}  // namespace velk::ui
