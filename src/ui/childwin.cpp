#include "ui/childwin.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <string>
#include <vector>

#include "base/action_gate.h"
#include "calc/table_calc.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/registry.h"
#include "ui/platform/qt_canvas.h"
#include "shell/layout.h"
#include "ui/form_windows.h"
#include "ui/main_form.h"
#include "shell/messages.h"
#include "shell/base_editing.h"
#include "shell/row_commands.h"
#include "shell/table_commands.h"

namespace velk::ui {

QFont TableFont() {
  QFont f(QStringLiteral("Courier New"));
  f.setPixelSize(13);
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setKerning(false);
  // Every character takes exactly CharWidth pixels, so that text drawn as a
  // whole stays on the grid (a scalable face may advance by a fraction).
  const qreal advance = QFontMetricsF(f).horizontalAdvance(QLatin1Char('K'));
  const qreal whole = qRound(advance);
  if (advance != whole) f.setLetterSpacing(QFont::AbsoluteSpacing, whole - advance);
  return f;
}

TMDIChild::TMDIChild(Session& s, TMainForm& main, int handle, QWidget* parent)
    : QWidget(parent), s_(s), main_(main), handle_(handle), font_(TableFont()) {
  // The window paints all of its area itself; nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(font_);
  setFocusPolicy(Qt::NoFocus);

  FldTbl = new QLineEdit(this);
  FldTbl->setObjectName(QStringLiteral("FldTbl"));
  FldTbl->setFont(font_);
  FldTbl->setFrame(false);
  FldTbl->setStyleSheet(QStringLiteral(
      "QLineEdit { background: white; color: black; border: 1px solid rgb(122, 122, 122);"
      " padding: 0px; margin: 0px; }"));
  FldTbl->setContextMenuPolicy(Qt::CustomContextMenu);
  FldTbl->hide();

  ScrollBarX = new QScrollBar(Qt::Horizontal, this);
  ScrollBarX->setObjectName(QStringLiteral("ScrollBarX"));
  ScrollBarX->setFocusPolicy(Qt::NoFocus);
  ScrollBarX->hide();
  ScrollBarY = new QScrollBar(Qt::Vertical, this);
  ScrollBarY->setObjectName(QStringLiteral("ScrollBarY"));
  ScrollBarY->setFocusPolicy(Qt::NoFocus);
  ScrollBarY->hide();

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Cut1 = PopupMenu1->addAction(QStringLiteral("Вырезать"));
  Cut1->setObjectName(QStringLiteral("Cut1"));
  Cut1->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
  Copy1 = PopupMenu1->addAction(QStringLiteral("Копировать"));
  Copy1->setObjectName(QStringLiteral("Copy1"));
  Copy1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
  Paste1 = PopupMenu1->addAction(QStringLiteral("Вставить"));
  Paste1->setObjectName(QStringLiteral("Paste1"));
  Paste1->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
  for (QAction* a : {Cut1, Copy1, Paste1}) a->setShortcutVisibleInContextMenu(true);
  connect(FldTbl, &QLineEdit::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->exec(FldTbl->mapToGlobal(at)); });
  // The clipboard's filter goes on after the keys' one, so that it sees the
  // clipboard keys first.
  WireKeysAndMouse();
  WireCellClipboard();
}

// The edit box and the scroll bars go first, while the window is still
// whole: the events they send as they are destroyed pass the window's event
// filters, which must no longer take them for the window's own.
TMDIChild::~TMDIChild() {
  QWidget* parts[] = {FldTbl, ScrollBarX, ScrollBarY};
  FldTbl = nullptr;
  ScrollBarX = ScrollBarY = nullptr;
  for (QWidget* w : parts) delete w;
}

void TMDIChild::FormCreate() {
  TableWindowState& ws = s_.Shell.Windows[handle_];
  // Cut and copy while the cell clipboard is empty, paste once it holds text.
  const bool empty = s_.CellClipboard.empty();
  ws.Cut1.Enabled = ws.Copy1.Enabled = empty;
  ws.Paste1.Enabled = !empty;

  // The cell metrics, shared by every table window.
  const QFontMetrics fm(font_);
  s_.LineHeight = fm.height() + 3;
  s_.CharWidth = fm.horizontalAdvance(QLatin1Char('K'));
  FldTbl->setFixedHeight(s_.LineHeight);

  SetUpWindowRecord(s_, handle_);

  s_.Shell.InputBut.Enabled = false;

  setFixedSize(s_.Shell.ChildClientW, s_.Shell.ChildClientH);
  picture_ = QImage(size(), QImage::Format_RGB32);
  picture_.fill(platform::ToQColor(platform::kBtnFace));
  Mirror();
}

bool TMDIChild::MakeCurrent() {
  okno2* const mine = RecordWithHandle(s_, handle_);
  if (mine) s_.CurWin = mine;
  return mine != nullptr;
}

namespace {

// The row and column commands of the tool buttons, plain code over the session.
using RowCommand = CommandOutcome (*)(Session&);
RowCommand RowCommandFor(int msg) {
  switch (msg) {
    case kMsgInsertRow: return &InsertRowCommand;
    case kMsgDeleteRow: return &DeleteRowCommand;
    case kMsgInsertColumn: return &InsertColumnCommand;
    case kMsgDeleteColumn: return &DeleteColumnCommand;
    default: return nullptr;
  }
}

}  // namespace

TMDIChild::Handler TMDIChild::HandlerFor(int msg) const {
  switch (msg) {
    case kMsgRepaint: return &TMDIChild::RepaintTable;
    case kMsgTabChanged: return &TMDIChild::TabChanged;
    case kMsgCalculate: return &TMDIChild::Calculate;
    case kMsgCloseRequest: return &TMDIChild::CloseRequest;
    case kMsgBaseInput: return &TMDIChild::BaseInput;
    case kMsgReadBase: return &TMDIChild::ReadBase;
    case kMsgFormulas: return &TMDIChild::ShowFormulasMessage;
    case kMsgCreateBase: return &TMDIChild::CreateBaseMessage;
    // The row and column commands are dispatched by RowCommandFor; the base
    // commands and the formula display come with the commands that handle them.
    default: return nullptr;
  }
}

void TMDIChild::SendMessage(int msg, int wParam) {
  if (closed_) return;
  // The commands that change the table are one undo step each; a general
  // input of a base, or a base read into the window, is a barrier.
  const bool step = msg == kMsgInsertRow || msg == kMsgDeleteRow || msg == kMsgInsertColumn ||
                    msg == kMsgDeleteColumn || msg == kMsgCalculate;
  // Inserting or deleting a row changes only the lines of the current row's
  // node (and in a base window the notes of its columns).
  const okno2* record = RecordWithHandle(s_, handle_);
  const bool rows = msg == kMsgInsertRow || msg == kMsgDeleteRow;
  // So does a column inserted or deleted, as the engine tells what it does
  // to the lines.
  const bool columns = (msg == kMsgInsertColumn || msg == kMsgDeleteColumn) && record && record->Name != kBaseWindowName;
  if (step) BeginEdit(rows ? StepKind::Rows : columns ? StepKind::Columns : StepKind::Edit);
  bool storedBaseChanged = false;
  if (const Handler h = HandlerFor(msg)) {
    (this->*h)(wParam);
  } else if (const RowCommand command = RowCommandFor(msg); command && MakeCurrent()) {
    // Deleting from a base may tell the window to show its formulas anew.
    FormWindows windows(main_);
    const CommandOutcome done = msg == kMsgDeleteRow ? DeleteRowCommand(s_, &windows) : command(s_);
    if (done.CaretHome) FldTbl->setCursorPosition(0);
    if (done.Repaint != 0) RepaintTable(done.Repaint);
    storedBaseChanged = done.StoredBaseChanged;
  }
  // The stored base does not come back with the window's rows: the step
  // is not even looked for.
  if (storedBaseChanged) {
    if (okno2* r = RecordWithHandle(s_, handle_)) UndoBarrier(*r);
  }
  if (step) EndEdit();
  if (msg == kMsgBaseInput || msg == kMsgReadBase) {
    if (okno2* r = RecordWithHandle(s_, handle_)) UndoBarrier(*r);
  }
  Mirror();
  main_.Mirror();
}

void TMDIChild::TabChanged(int) {
  if (s_.CellClipboard.empty()) return;
  TableWindowState& ws = s_.Shell.Windows[handle_];
  ws.Copy1.Enabled = ws.Cut1.Enabled = false;
  ws.Paste1.Enabled = true;
}

void TMDIChild::Calculate(int) {
  if (!s_.Shell.Calcul.Enabled || !MakeCurrent() || !s_.CurWin->FirstRow) return;
  LoadContext(s_);
  // Values written by the run are an edit like any other: a table they
  // changed asks to be saved when it is closed.
  int result = 0;
  bool wrote = false;
  RunTable(s_, result, wrote);
  StoreContext(s_);
  if (wrote) s_.CurWin->Modified = 1;
  if (result == 0) RepaintTable(kRepaintFull);
}

void TMDIChild::RepaintTable(int code) {
  if (closed_) return;
  const bool hadFocus = FldTbl->hasFocus() || hasFocus();
  FldTbl->hide();
  if (!MakeCurrent()) return;
  if (s_.CurWin->FirstRow) LoadContext(s_);
  // Code 101 places the cursor of a base as a click does (the gate sets the
  // buttons and the caption for its cell) and keeps the scroll bars.
  const bool decideBars = code != kRepaintAfterGate;
  if (!decideBars && s_.CurWin->FirstRow && GateDecides(s_)) {
    BaseActionGate(s_, kGateClick);
    Mirror();
    main_.Mirror();
  }
  if (decideBars) bars_ = DecideScrollBars(s_);
  {
    QPainter painter(&picture_);
    platform::QtCanvas canvas(painter, font_);
    PaintTable(s_, canvas, picture_.width(), picture_.height());
  }
  PlaceEditBox();
  if (decideBars) {
    const bool any = bars_.X.Needed || bars_.Y.Needed;
    ApplyScrollBar(ScrollBarX, any ? bars_.X : ScrollBarSetup{});
    ApplyScrollBar(ScrollBarY, any ? bars_.Y : ScrollBarSetup{});
    // The positions the scroll handler compares its next ones with.
    PrevPosX = ScrollBarX->value();
    PrevPosY = ScrollBarY->value();
  }
  if (EditBoxVisible(s_)) {
    FldTbl->show();
    FldTbl->setFocus();
  } else if (hadFocus) {
    // The current cell scrolled out of view: the window keeps the keys, so
    // that the keys that move the cursor still reach the table.
    setFocus();
  }
  update();
}

void TMDIChild::ApplyScrollBar(QScrollBar* bar, const ScrollBarSetup& b) {
  if (b.Width > 0 && b.Height > 0) {
    bar->setGeometry(b.Left, b.Top, b.Width, b.Height);
    bar->setRange(b.Min, std::max(b.Min, b.Max));
    bar->setSingleStep(b.SmallChange);
    bar->setPageStep(std::max(1, b.PageSize));
    bar->setValue(b.Position);
    bar->setEnabled(b.Enabled);
  }
  bar->setVisible(b.Needed);
}

void TMDIChild::PlaceEditBox() {
  if (!s_.CurWin || !s_.CurWin->FirstRow) return;
  const EditBoxPlacement e = shell::PlaceEditBox(s_);
  EditBoxResized = e.Width != FldTbl->width() ? 1 : 0;
  FldTbl->setGeometry(e.Left, e.Top, std::max(e.Width, 1), e.Height);
  // A change of the text by the program, which the editing ignores.
  s_.LastKey = 38;
  const int caret = FldTbl->cursorPosition();
  FldTbl->clear();
  FldTbl->setText(QString::fromStdString(Cp1251ToUtf8(e.Text)));
  FldTbl->setCursorPosition(caret);
  s_.LastKey = 0;
}

void TMDIChild::Mirror() {
  const auto it = s_.Shell.Windows.find(handle_);
  if (it == s_.Shell.Windows.end()) return;
  const TableWindowState& ws = it->second;
  setWindowTitle(QString::fromStdString(ws.Caption));
  Cut1->setEnabled(ws.Cut1.Enabled);
  Copy1->setEnabled(ws.Copy1.Enabled);
  Paste1->setEnabled(ws.Paste1.Enabled);
}

void TMDIChild::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, picture_);
}

bool TMDIChild::FormCloseQuery() { return true; }

void TMDIChild::closeEvent(QCloseEvent* e) {
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

void TMDIChild::FormClose() {
  if (closed_) return;
  closed_ = true;
  CloseWindowRecord(s_, handle_);
  main_.TableWindowClosed(this);
}

bool TMDIChild::eventFilter(QObject* watched, QEvent* e) {
  auto* frame = qobject_cast<QMdiSubWindow*>(watched);
  if (!frame || frame->widget() != this) return QWidget::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      // The frame and caption neither move nor size the window; a press
      // only brings it to the front.
      if (e->type() == QEvent::MouseButtonPress && frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
      return true;
    case QEvent::WindowStateChange: {
      const auto* change = static_cast<QWindowStateChangeEvent*>(e);
      if ((change->oldState() & Qt::WindowMinimized) && !(frame->windowState() & Qt::WindowMinimized))
        RepaintTable(kRepaintFull);
      return false;
    }
    default:
      return QWidget::eventFilter(watched, e);
  }
}

}  // namespace velk::ui
