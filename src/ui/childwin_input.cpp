// The table window's keyboard, mouse and scroll bars: the edit box's keys
// and text changes, a click on the grid, and the two scroll bars, turned into
// the plain computations of ui/keys.h and ui/mouse.h.
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>

#include "model/registry.h"
#include "ui/childwin.h"
#include "shell/base_editing.h"
#include "shell/keys.h"
#include "ui/main_form.h"
#include "shell/messages.h"
#include "shell/mouse.h"

namespace velk::ui {

namespace {

// The edit box as the key and change handlers see it.
class BoxHost final : public EditBoxHost {
 public:
  explicit BoxHost(TMDIChild& w) : w_(w) {}
  int Caret() const override { return w_.FldTbl->cursorPosition(); }
  void SetCaret(int caret) override { w_.FldTbl->setCursorPosition(caret); }
  bool HasSelection() const override { return w_.FldTbl->hasSelectedText(); }
  std::string Text() const override { return w_.FldTbl->text().toStdString(); }
  void Select(int anchor, int caret) override { w_.FldTbl->setSelection(anchor, caret - anchor); }
  void Repaint(int code) override { w_.RepaintTable(code); }
  bool PlaceBox() override {
    w_.PlaceEditBox();
    return w_.EditBoxResized != 0;
  }
  void Cut() override { w_.CutSelection(true); }
  void DeleteSelection() override { w_.CutSelection(false); }
  void Send(int msg, int wParam) override { w_.SendMessage(msg, wParam); }

 private:
  TMDIChild& w_;
};

int VirtualKey(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Backspace: return kVkBack;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kVkReturn;
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_PageUp: return kVkPageUp;
    case Qt::Key_PageDown: return kVkPageDown;
    case Qt::Key_End: return kVkEnd;
    case Qt::Key_Home: return kVkHome;
    case Qt::Key_Left: return kVkLeft;
    case Qt::Key_Up: return kVkUp;
    case Qt::Key_Right: return kVkRight;
    case Qt::Key_Down: return kVkDown;
    case Qt::Key_Insert: return kVkInsert;
    case Qt::Key_Delete: return kVkDelete;
    default: return kVkOther;
  }
}

KeyShift ShiftOf(Qt::KeyboardModifiers m) {
  m &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (m == Qt::ControlModifier) return KeyShift::Ctrl;
  if (m == Qt::ShiftModifier) return KeyShift::Shift;
  return KeyShift::Plain;
}

// The text a key types, empty for keys that type nothing.
std::string TypedText(const QKeyEvent* e) {
  const QString t = e->text();
  if (t.isEmpty()) return {};
  for (const QChar c : t)
    if (!c.isPrint()) return {};
  return t.toStdString();
}

// The edit box's own editing commands other than typing and deleting one
// character: they would change its text behind the table's back.
bool IsBoxOwnEdit(const QKeyEvent* e) {
  for (const QKeySequence::StandardKey k :
       {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Paste, QKeySequence::Cut,
        QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine})
    if (e->matches(k)) return true;
  return false;
}

// Scroll codes of the scroll bars' actions; -1 for none.
int ScrollCodeOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return kScrollLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return kScrollLineDown;
    case QAbstractSlider::SliderPageStepSub: return kScrollPageUp;
    case QAbstractSlider::SliderPageStepAdd: return kScrollPageDown;
    case QAbstractSlider::SliderMove: return kScrollThumbTrack;
    case QAbstractSlider::SliderToMinimum: return kScrollTop;
    case QAbstractSlider::SliderToMaximum: return kScrollBottom;
    default: return -1;
  }
}

// One scroll code for a bar; the bar takes the position the handler gave it.
void DeliverScrollCode(TMDIChild& w, QScrollBar* bar, int code) {
  int pos = bar->sliderPosition();
  w.ProkrutkaXY(bar, code, pos);
  if (pos != bar->sliderPosition()) bar->setSliderPosition(pos);
}

// Routes the edit box's keys to the key handler and the scroll bars' mouse
// releases and wheel turns to the scroll handler.
class InputEvents final : public QObject {
 public:
  explicit InputEvents(TMDIChild& w) : QObject(&w), w_(w) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == w_.FldTbl && e->type() == QEvent::KeyPress) return w_.FldTblKeyDown(static_cast<QKeyEvent*>(e));
    // The wheel over the edit box scrolls the table as over the grid.
    if (watched == w_.FldTbl && e->type() == QEvent::Wheel) {
      w_.wheelEvent(static_cast<QWheelEvent*>(e));
      return true;
    }
    auto* bar = qobject_cast<QScrollBar*>(watched);
    if (!bar || (bar != w_.ScrollBarX && bar != w_.ScrollBarY)) return false;
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      // The thumb let go at a position, then the end of scrolling; the bar
      // then takes the release as usual.
      if (bar->isSliderDown()) DeliverScrollCode(w_, bar, kScrollThumbAt);
      DeliverScrollCode(w_, bar, kScrollEnd);
      return false;
    }
    if (e->type() == QEvent::Wheel) {
      // Over a bar the wheel moves what that bar moves.
      w_.TurnWheel(static_cast<QWheelEvent*>(e), bar == w_.ScrollBarX);
      return true;
    }
    return false;
  }

 private:
  TMDIChild& w_;
};

}  // namespace

void TMDIChild::WireKeysAndMouse() {
  auto* events = new InputEvents(*this);
  FldTbl->installEventFilter(events);
  connect(FldTbl, &QLineEdit::textChanged, this, &TMDIChild::FldTblChange);
  for (QScrollBar* bar : {ScrollBarX, ScrollBarY}) {
    bar->installEventFilter(events);
    bar->setContextMenuPolicy(Qt::NoContextMenu);
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
      const int code = ScrollCodeOf(action);
      if (code >= 0) DeliverScrollCode(*this, bar, code);
    });
  }
}

bool TMDIChild::FldTblKeyDown(QKeyEvent* e) {
  if (closed_) return false;
  // Keys reach the table only in the front window, and not in a window of
  // kind 50; otherwise the edit box has them as they are.
  if (main_.ActiveTableWindow() != this || !s_.FirstWin || s_.FirstWin->TabNo == 0) return false;
  if (!MakeCurrent() || !s_.CurWin->FirstRow || s_.CurWin->Kind == 50) return false;
  LoadContext(s_);

  int key = VirtualKey(e);
  // Undo and redo are the table's, never the edit box's own.
  {
    const Qt::KeyboardModifiers m =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (m == Qt::ControlModifier && e->key() == Qt::Key_Z) {
      UndoClick();
      return true;
    }
    if ((m == Qt::ControlModifier && e->key() == Qt::Key_Y) ||
        (m == (Qt::ControlModifier | Qt::ShiftModifier) && e->key() == Qt::Key_Z)) {
      RedoClick();
      return true;
    }
  }
  if (key == kVkOther && IsBoxOwnEdit(e)) return true;
  if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return true;  // the box keeps the focus
  const int original = key;
  const std::string typed = TypedText(e);
  BoxHost host(*this);
  const uzel* const row = s_.CurRow;
  const uzel* const col = s_.CurCol;
  const int scrollX = s_.ScrollX, scrollY = s_.ScrollY;
  // Enter, Backspace, Delete and Insert may change more than the cell (a line
  // break, lines closing up, a selection cut, a paste): one step over the
  // whole key, the change of the edit box's text it makes included.
  struct KeyStep {
    TMDIChild* w;
    bool on;
    ~KeyStep() {
      if (on) w->EndEdit();
    }
  } keyStep{this, (key == kVkReturn && !IsBaseWindow(s_)) || key == kVkBack || key == kVkDelete || key == kVkInsert};
  // Enter, Backspace and Delete change the lines of the current row's node
  // (a line break, lines closing up) and the text of the cell.
  const bool rowsKey = key == kVkReturn || key == kVkBack || key == kVkDelete;
  if (keyStep.on) BeginEdit(rowsKey ? StepKind::Rows : StepKind::Edit);
  const bool base = GateDecides(s_);
  TableKeyDown(s_, host, key, ShiftOf(e->modifiers()), typed);
  const bool moved = s_.CurRow != row || s_.CurCol != col || s_.ScrollX != scrollX || s_.ScrollY != scrollY;
  // In a base the arrow keys set the buttons and the caption themselves
  // (the action gate for Up and Down, the base's rules for the column and
  // area moves); the window shows what they set.
  const bool arrow = original == kVkUp || original == kVkDown || original == kVkLeft || original == kVkRight;
  if (moved && !(base && arrow)) UpdateToolButtons();
  if (base) {
    Mirror();
    main_.Mirror();
  }
  switch (key) {
    case kVkDone: return true;
    case kVkHome:
      if (original == kVkHome) return false;
      FldTbl->setCursorPosition(0);
      return true;
    case kVkBack:
      // Exactly one character goes, whatever the shift keys or a selection.
      FldTbl->deselect();
      FldTbl->backspace();
      return true;
    case kVkDelete:
      FldTbl->deselect();
      FldTbl->del();
      return true;
    default:
      // A typed character goes in at the caret; a selection stays in the cell.
      if (!typed.empty()) FldTbl->deselect();
      return false;
  }
}

void TMDIChild::FldTblChange() {
  const QString before = boxText_;
  boxText_ = FldTbl->text();
  if (closed_ || s_.LastKey == kLastKeyProgram || s_.LastKey == kLastKeyIgnored) return;
  if (!MakeCurrent() || !s_.CurWin->FirstRow) return;
  BeginEdit(StepKind::Typing);
  LoadContext(s_);
  BoxHost host(*this);
  TableTextChanged(s_, host, before.toStdString(), boxText_.toStdString());
  EndEdit();
  if (IsBaseWindow(s_)) main_.Mirror();
}

void TMDIChild::keyPressEvent(QKeyEvent* e) {
  // Only the keys that move the cursor: nothing is typed or deleted in a
  // cell out of view.
  const bool ctrl = ShiftOf(e->modifiers()) == KeyShift::Ctrl;
  switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      if (ctrl) break;
      [[fallthrough]];
    default: e->ignore(); return;
  }
  if (FldTbl->isHidden()) FldTblKeyDown(e);
  e->accept();
}

void TMDIChild::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  KoordMous(e->button(), e->modifiers(), at.x(), at.y());
}

void TMDIChild::KoordMous(Qt::MouseButton button, Qt::KeyboardModifiers, int X, int Y) {
  if (closed_ || button != Qt::LeftButton) return;
  if (!MakeCurrent() || !s_.CurWin->FirstRow) return;
  LoadContext(s_);
  const bool moved = ClickCell(s_, X, Y);
  if (GateDecides(s_)) {
    // What the base's gate set, also for a refused click.
    Mirror();
    main_.Mirror();
  }
  if (!moved) return;
  UpdateToolButtons();
  FldTbl->setCursorPosition(0);
  RepaintTable(kRepaintAfterDelete);
}

void TMDIChild::wheelEvent(QWheelEvent* e) {
  const QPoint d = e->angleDelta();
  TurnWheel(e, (e->modifiers() & Qt::ShiftModifier) || (d.y() == 0 && d.x() != 0));
}

void TMDIChild::TurnWheel(QWheelEvent* e, bool across) {
  e->accept();
  if (closed_) return;
  // A notch is 120; finer wheels add up to whole notches.
  const QPoint d = e->angleDelta();
  WheelRest += d.y() != 0 ? d.y() : d.x();
  const int notches = WheelRest / 120;
  WheelRest -= notches * 120;
  if (notches == 0) return;
  // The rows scroll three lines a notch, the columns (with Shift) a column
  // end a notch, as the bars' arrows scroll them.
  QScrollBar* bar = across ? ScrollBarX : ScrollBarY;
  if (!bar->isVisibleTo(this)) return;
  const int steps = std::abs(notches) * (across ? 1 : kWheelLines);
  for (int i = 0; i < steps; ++i) DeliverScrollCode(*this, bar, notches > 0 ? kScrollLineUp : kScrollLineDown);
  DeliverScrollCode(*this, bar, kScrollEnd);
}

void TMDIChild::UpdateToolButtons() {
  if (closed_ || !MakeCurrent()) return;
  main_.SendMessage(kMainButtonStates, s_.CurWin->Name == "GNRL" ? 3 : 2, 0);
}

void TMDIChild::HitTest(int& X, int& Y) { shell::HitTest(s_, X, Y); }

void TMDIChild::ProkrutkaXY(QScrollBar* sender, int code, int& pos) {
  if (closed_ || !MakeCurrent() || !s_.CurWin->FirstRow) return;
  LoadContext(s_);
  const bool vertical = sender == ScrollBarY;
  ScrollBarView view;
  view.Vertical = vertical;
  view.Enabled = sender->isEnabled();
  view.Min = sender->minimum();
  view.Max = sender->maximum();
  // Each step is stored at once, so that the next one starts from it; the
  // picture follows at the end of scrolling.
  switch (ScrollByBar(s_, view, code, pos, vertical ? PrevPosY : PrevPosX)) {
    case ScrollResult::Scrolled: StoreContext(s_); break;
    case ScrollResult::Ended:
      RepaintTable(kRepaintAfterOpen);
      UpdateToolButtons();
      break;
    case ScrollResult::Ignored: break;
  }
}

}  // namespace velk::ui
