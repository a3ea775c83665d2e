/*
 * Shows the session's Shell state as the main window and sends the user's actions to the shell
 * commands or to the active table window. Commands change the state, not the widgets; Mirror then
 * copies it to the actions, the tab strip and the open table windows. After construction
 * FormCreate has to run and succeed, since it fills the tab strip and makes the layout;
 * FitToDesktopFrame corrects that layout once the real window frame is known. Table windows enter
 * children_ in CreateTableWindow and leave it in TableWindowClosed, under the handle by which
 * FormWindows finds them.
 */
#include "ui/main_form.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <filesystem>

#include "files/velk_format.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/registry.h"
#include "ui/about.h"
#include "ui/childwin.h"
#include "ui/form_windows.h"
#include "shell/desktop_integration.h"
#include "shell/file_commands.h"
#include "ui/icons.h"
#include "shell/messages.h"
#include "shell/base_commands.h"
#include "shell/row_commands.h"

namespace velk::ui {

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

void Apply(QAction* a, const CommandState& c) {
  if (a) a->setEnabled(c.Enabled);
}

}  // namespace

TMainForm::TMainForm(Session& s, QWidget* parent) : QMainWindow(parent), s_(s) {
  setObjectName(QStringLiteral("MainForm"));
  // A single border without a maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowIcon(MakeIcon(IconKind::Program));
  tableTab_ = MakeIcon(IconKind::TableTab);
  baseTab_ = MakeIcon(IconKind::BaseTab);
  // The caption goes into the state as well as the title, because each Mirror sets the title from
  // MainCaption.
  s_.Shell.MainCaption = kMainCaption;
  setWindowTitle(Q(kMainCaption));
  BuildMenu();
  BuildToolBar();
  // Panel1 must exist before the column layout below takes it in, and Bars later measures the tool
  // bar, the panel and the status bar together.
  BuildPanel();

  MdiArea = new QMdiArea;
  MdiArea->setObjectName(QStringLiteral("MdiArea"));
  MdiArea->setFrameShape(QFrame::NoFrame);
  MdiArea->setBackground(QColor(171, 171, 171));
  MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  // Panel1 and MdiArea were made without a parent; adding them to this widget's layout makes it
  // their owner, and setCentralWidget hands it to the window.
  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(Panel1);
  // The stretch factor gives the area all the height that the fixed-height panel leaves.
  column->addWidget(MdiArea, 1);
  setCentralWidget(central);

  StatusBar = new QStatusBar;
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  setStatusBar(StatusBar);
}

// The handler set in FormActivate captures this window, while the platform can outlive it, as it
// does in main. Without clearing it, a later activation would call into a destroyed window.
TMainForm::~TMainForm() { s_.Platform().Screen().SetActivationHandler({}); }

void TMainForm::BuildMenu() {
  // Captions are UTF-8 because they hold Cyrillic, while object names and shortcuts are plain
  // Latin. The window owns the actions.
  auto action = [this](const char* name, const char* caption, const char* shortcut = nullptr) {
    auto* a = new QAction(Q(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    if (shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    return a;
  };
  FileNew1 = action("FileNew1", "&Новая таблица", "Ctrl+N");
  NewBase1 = action("NewBase1", "Новая база");
  // A click toggles the check mark by itself; the Mirror after the command sets it back to what
  // s_.Menu says. The same goes for OpenBase1.
  NewBase1->setCheckable(true);
  FileOpen1 = action("FileOpen1", "&Открыть таблицу", "Ctrl+O");
  OpenBase1 = action("OpenBase1", "Открыть базу");
  OpenBase1->setCheckable(true);
  FileClose1 = action("FileClose1", "&Закрыть");
  FileSave1 = action("FileSave1", "&Сохранить таблицу", "Ctrl+S");
  SaveAs1 = action("SaveAs1", "Сохранить как...");
  Print1 = action("Print1", "Печать");
  FileExit1 = action("FileExit1", "Выход");
  HelpAbout1 = action("HelpAbout1", "О Программе");
  Guide = action("Guide", "Инструкция");
  Send1 = action("Send1", "Отправить");

  QMenu* file = menuBar()->addMenu(Q("&Файл"));
  file->setObjectName(QStringLiteral("File1"));
  file->addActions({FileNew1, NewBase1, FileOpen1, OpenBase1, FileClose1, FileSave1, SaveAs1});
  file->addSeparator();
  ImportCsv1 = action("ImportCsv1", "Импорт из CSV...");
  ExportCsv1 = action("ExportCsv1", "Экспорт в CSV...");
  ExportPdf1 = action("ExportPdf1", "Экспорт в PDF...");
  file->addActions({ImportCsv1, ExportCsv1});
  file->addSeparator();
  file->addActions({Print1, ExportPdf1});
  file->addSeparator();
  file->addAction(FileExit1);
  connect(ImportCsv1, &QAction::triggered, this, &TMainForm::ImportCsvClick);
  connect(ExportCsv1, &QAction::triggered, this, &TMainForm::ExportCsvClick);
  connect(ExportPdf1, &QAction::triggered, this, &TMainForm::ExportPdfClick);
  Undo1 = action("Undo1", "Отменить", "Ctrl+Z");
  Redo1 = action("Redo1", "Повторить", "Ctrl+Y");
  // setShortcuts replaces the whole list, so Ctrl+Y has to be named again beside the second key.
  Redo1->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
  Find1 = action("Find1", "Найти...", "Ctrl+F");
  FindNext1 = action("FindNext1", "Найти далее", "F3");
  FindPrev1 = action("FindPrev1", "Найти ранее", "Shift+F3");
  QMenu* edit = menuBar()->addMenu(Q("&Правка"));
  edit->setObjectName(QStringLiteral("Edit1"));
  edit->addActions({Undo1, Redo1});
  edit->addSeparator();
  edit->addActions({Find1, FindNext1, FindPrev1});
  // The active window is looked up when the action fires, so the edit commands follow the user
  // from window to window and do nothing when none is open.
  connect(Undo1, &QAction::triggered, this, [this] {
    if (TMDIChild* c = ActiveTableWindow()) c->UndoClick();
  });
  connect(Redo1, &QAction::triggered, this, [this] {
    if (TMDIChild* c = ActiveTableWindow()) c->RedoClick();
  });
  connect(Find1, &QAction::triggered, this, [this] {
    if (TMDIChild* c = ActiveTableWindow()) c->OpenFindBar();
  });
  connect(FindNext1, &QAction::triggered, this, [this] {
    if (TMDIChild* c = ActiveTableWindow()) c->FindAgain(false);
  });
  connect(FindPrev1, &QAction::triggered, this, [this] {
    if (TMDIChild* c = ActiveTableWindow()) c->FindAgain(true);
  });
  QMenu* help = menuBar()->addMenu(Q("&Помощь"));
  help->setObjectName(QStringLiteral("Help1"));
  help->addActions({HelpAbout1, Guide});
  // "Отправить" stands in the menu bar, always disabled.
  menuBar()->addAction(Send1);
  // Only the state is set here; the Mirror at the end of FormCreate is what greys the action.
  s_.Shell.Send1.Enabled = false;

  // NewBase1 and OpenBase1 get their handlers in BuildToolBar, and Print1 gets its own in
  // FormCreate.
  connect(FileNew1, &QAction::triggered, this, &TMainForm::NewTable);
  connect(FileOpen1, &QAction::triggered, this, &TMainForm::OpenTableDialog);
  connect(FileClose1, &QAction::triggered, this, &TMainForm::CloseActiveTable);
  connect(FileSave1, &QAction::triggered, this, &TMainForm::SaveActiveTable);
  connect(SaveAs1, &QAction::triggered, this, &TMainForm::SaveActiveTableAs);
  connect(FileExit1, &QAction::triggered, this, &QWidget::close);
  connect(HelpAbout1, &QAction::triggered, this, &TMainForm::ShowAbout);
  connect(Guide, &QAction::triggered, this, [this] { OpenUserGuide(s_.Platform()); });
}

void TMainForm::BuildToolBar() {
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
  addToolBar(Qt::TopToolBarArea, ToolBar1);
  // A button is an action of its own, separate from the menu item for the same command, so both
  // have to be connected and both mirrored.
  auto button = [this](const char* name, IconKind icon, const char* hint) {
    auto* a = new QAction(MakeIcon(icon), Q(hint), this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(Q(hint));
    a->setStatusTip(Q(hint));
    ToolBar1->addAction(a);
    return a;
  };
  New = button("New", IconKind::NewTable, "Новая  таблица");
  NewBase = button("NewBase", IconKind::NewBase, "Новая база");
  Open = button("Open", IconKind::OpenTable, "Открыть таблицу");
  OPenBase = button("OPenBase", IconKind::OpenBase, "Открыть базу");
  Save = button("Save", IconKind::Save, "Сохранить таблицу");
  ToolBar1->addSeparator();
  NewRow = button("NewRow", IconKind::InsertRow, "Вставить строку");
  CutRow = button("CutRow", IconKind::DeleteRow, "Удалить строку,узел");
  NewCol = button("NewCol", IconKind::InsertColumn, "Вставить колонку");
  CutCol = button("CutCol", IconKind::DeleteColumn, "Удалить колонку");
  ToolBar1->addSeparator();
  InputBut = button("InputBut", IconKind::GeneralInput, "Общий Ввод ");
  RadBut = button("RadBut", IconKind::Formulas, "Показать формулы");
  RadBut->setCheckable(true);
  Table = button("Table", IconKind::TableCopy, "Табличная копия  базы");
  Calcul = button("Calcul", IconKind::Calculate, "Калькулировать таблицу");
  // The print button, then buttons the form holds without showing them;
  // they have no function.
  Print = button("Print", IconKind::Print, "Печать");
  CreatePan = button("CreatePan", IconKind::Print, "");
  CheckBox = button("CheckBox", IconKind::Print, "");
  LabelBut = button("LabelBut", IconKind::Print, "");
  ComboBut = button("ComboBut", IconKind::Print, "");
  ImageBut = button("ImageBut", IconKind::Print, "");
  PanelBut = button("PanelBut", IconKind::Print, "");
  ShowText = button("ShowText", IconKind::Print, "");
  EditBut = button("EditBut", IconKind::Print, "");
  for (QAction* a : {CreatePan, CheckBox, LabelBut, ComboBut, ImageBut, PanelBut, ShowText, EditBut})
    a->setVisible(false);

  connect(New, &QAction::triggered, this, &TMainForm::NewTable);
  connect(Open, &QAction::triggered, this, &TMainForm::OpenTableDialog);
  connect(Save, &QAction::triggered, this, &TMainForm::SaveActiveTable);
  // The row, column, input, formula and calculate buttons forward their
  // message to the active table window.
  connect(NewRow, &QAction::triggered, this, [this] { ForwardToActive(kMsgInsertRow); });
  connect(CutRow, &QAction::triggered, this, [this] { ForwardToActive(kMsgDeleteRow); });
  connect(NewCol, &QAction::triggered, this, [this] { ForwardToActive(kMsgInsertColumn); });
  connect(CutCol, &QAction::triggered, this, [this] { ForwardToActive(kMsgDeleteColumn); });
  // The base commands and the buttons of a base window (shell/base_commands.h).
  auto base = [this](void (*command)(Session&, platform::TableWindows&)) {
    // `command` is captured by value because the parameter is gone by the time the button is
    // clicked. FormWindows only holds a reference to the form, so a new one for each click costs
    // nothing and keeps no state between commands.
    return [this, command] {
      FormWindows windows(*this);
      command(s_, windows);
      Mirror();
    };
  };
  connect(InputBut, &QAction::triggered, this, base(&GeneralInputButton));
  connect(RadBut, &QAction::triggered, this, [this](bool down) {
    // The click has already flipped the button, so the new position is stored before the command
    // runs and can read it from the session. Mirror then shows whatever position the command left.
    s_.Shell.RadBut.Down = down;
    FormWindows windows(*this);
    FormulaButton(s_, windows);
    Mirror();
  });
  connect(Calcul, &QAction::triggered, this, base(&CalculateButton));
  // The shell:: prefix is needed: inside this class plain NewBase means the button.
  connect(NewBase, &QAction::triggered, this, base(&shell::NewBase));
  connect(NewBase1, &QAction::triggered, this, base(&shell::NewBase));
  connect(OPenBase, &QAction::triggered, this, base(&OpenBaseCommand));
  connect(OpenBase1, &QAction::triggered, this, base(&OpenBaseCommand));
  connect(Table, &QAction::triggered, this, base(&TableCopyOfBase));
}

void TMainForm::BuildPanel() {
  Panel1 = new QWidget;
  Panel1->setObjectName(QStringLiteral("Panel1"));
  PageControl1 = new QTabBar(Panel1);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setExpanding(false);
  PageControl1->setDrawBase(true);
  PageControl1->setIconSize(QSize(16, 16));
  ClosBth = new QToolButton(Panel1);
  ClosBth->setObjectName(QStringLiteral("ClosBth"));
  ClosBth->setIcon(MakeIcon(IconKind::Close));
  ClosBth->setAutoRaise(true);
  ClosBth->setToolTip(Q("Закрыть"));
  connect(ClosBth, &QToolButton::clicked, this, &TMainForm::ClosBthClick);
  connect(PageControl1, &QTabBar::currentChanged, this, &TMainForm::PageControl1Change);
  // The strip is as high as a tab.
  QTabBar probe;
  // A throwaway tab bar is measured, since PageControl1 has no tabs until FormCreate. The icon and
  // text stand for a typical sheet; without them the hint would not have a tab's height.
  probe.setIconSize(QSize(16, 16));
  probe.addTab(MakeIcon(IconKind::TableTab), QStringLiteral("Wnd"));
  const int h = std::max(probe.sizeHint().height(), 22);
  Panel1->setFixedHeight(h);
  // These widths only serve until ApplyLayout knows the window's width.
  PageControl1->setGeometry(0, 0, 200, h);
  ClosBth->setGeometry(200, 0, 20, h);
}

// Uses the size hints of the tool bar and status bar, because the first layout is made before the
// window is shown, when their real heights are not settled. Panel1 has a fixed height and can be
// asked directly.
int TMainForm::Bars() const {
  return ToolBar1->sizeHint().height() + Panel1->height() + StatusBar->sizeHint().height();
}

// Measures the margins on a trial window around a widget of 100 by 100: an outer size of 108 by
// 127 means a frame of 8 by 27.
QSize TMainForm::TableWindowFrame() const {
  // A table window's frame gets its margins once it lies in an area.
  QMdiArea area;
  // The local area takes ownership of the trial window, and that of its inner widget, so all of
  // them go when the method returns.
  auto* probe = new QMdiSubWindow;
  // These flags must stay the same as in CreateTableWindow, or the measured frame would not be the
  // one real table windows get.
  probe->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* inner = new QWidget;
  inner->setFixedSize(100, 100);
  probe->setWidget(inner);
  area.addSubWindow(probe);
  probe->show();
  const QSize outer = probe->size();
  return QSize(std::max(0, outer.width() - 100), std::max(0, outer.height() - 100));
}

bool TMainForm::FormCreate() {
  // The file types and, when they had to be (re)registered, the launcher.
  RegisterAtStart(s_.Platform());
  // The process-wide number and date formats.
  s_.Formats = NumberFormats{};
  s_.Formats.DecimalSeparator = ',';
  s_.Formats.ThousandSeparator = ' ';
  s_.Formats.DateSeparator = '.';
  s_.Formats.ShortDateFormat = "dd.mm.yy";
  s_.Formats.CurrencyString.clear();
  s_.Formats.CurrencyDecimals = 2;

  move(-2, -2);
  LayOut();

  // On failure the print handlers, tab sheets and idle updates are not set up; the caller must
  // give up on the window, as main does by ending the process.
  if (!CheckSystemFile(s_)) return false;

  connect(Print1, &QAction::triggered, this, &TMainForm::PrintClick);
  connect(Print, &QAction::triggered, this, &TMainForm::PrintClick);

  s_.Shell.TabSet.clear();
  s_.Shell.Tabs.clear();
  // With -1 the range test in Mirror fails and the tab bar's current sheet is left alone.
  s_.Shell.ActiveTab = -1;
  {
    // Making the sheets selects none of them.
    const QSignalBlocker quiet(PageControl1);
    while (PageControl1->count() > 0) PageControl1->removeTab(0);
    // Shell.Tabs and the tab bar grow in step, so an index means the same sheet in both; Mirror
    // depends on that. QTabBar makes its first tab current, which would reach PageControl1Change
    // if the signals were not blocked.
    for (int n = 1; n <= kTabSheets; ++n) {
      s_.Shell.Tabs.push_back({"Wnd" + std::to_string(n), "", 0, false});
      PageControl1->addTab(QString());
    }
  }
  StartIdleUpdates();
  Mirror();
  return true;
}

void TMainForm::LayOut() {
  // The main window first takes the whole screen; its client area then is
  // the screen less the desktop's frame and the menu bar.
  platform::Desktop& desktop = s_.Platform().Screen();
  TaskbarLayoutInput in;
  in.Taskbar = desktop.TaskbarRect();
  in.Adjust = 0;
  in.Bars = Bars();
  in.ClientW = desktop.ScreenWidth() - desktopFrame_.width();
  // The menu bar is taken off here, but the bars inside the client area go separately in in.Bars.
  // A screen 1080 high with a frame of 30 and a menu of 22 gives 1028.
  in.ClientH = desktop.ScreenHeight() - desktopFrame_.height() - menuBar()->sizeHint().height();
  ApplyLayout(LayoutByTaskbar(in));
}

// Works only once the window is on the screen, because the desktop adds its frame then; main
// therefore shows the window and lets events run first. An outer size of 808 by 630 around 800 by
// 600 gives a frame of 8 by 30.
void TMainForm::FitToDesktopFrame() {
  const QSize frame = frameGeometry().size() - geometry().size();
  // Nothing is done when the frame is the one already used, or when a difference is negative and
  // so no usable measure. With table windows open the layout also stays, since ApplyLayout would
  // change the client size they share.
  if (frame == desktopFrame_ || !children_.empty() || frame.width() < 0 || frame.height() < 0) return;
  desktopFrame_ = frame;
  LayOut();
}

void TMainForm::ApplyLayout(const TaskbarLayout& l) {
  s_.Shell.TaskbarPos = l.TaskbarPos;
  // A table window must fit in the main window on the screen: where its
  // frame and caption take more than the layout keeps free for them, its
  // client area gives up the difference.
  platform::Desktop& desktop = s_.Platform().Screen();
  const platform::Rect t = desktop.TaskbarRect();
  const QSize frame = TableWindowFrame();
  const int menu = menuBar()->sizeHint().height();
  // A taskbar along the top or bottom edge costs height; in the other case its width is taken off
  // instead.
  const bool across = l.TaskbarPos == kTaskbarBottom || l.TaskbarPos == kTaskbarTop;
  // The height left for a table window's client area: 1080 less a frame of 30, a taskbar of 40, a
  // menu of 22, bars of 80 and a table window frame of 27 leaves 881.
  const int roomH = desktop.ScreenHeight() - desktopFrame_.height() - (across ? t.Height() : 0) - menu - Bars() -
                    frame.height();
  const int roomW = desktop.ScreenWidth() - desktopFrame_.width() - (across ? 0 : t.Width()) - frame.width();
  s_.Shell.ChildClientW = std::max(1, std::min(l.ChildClientW, roomW));
  // The smaller of the planned and the available height wins, so a plan of 900 with room for 881
  // gives 881. The lower bound of 1 keeps the size positive on a very small screen.
  s_.Shell.ChildClientH = std::max(1, std::min(l.ChildClientH, roomH));

  const int clientW = s_.Shell.ChildClientW + frame.width();
  // The main window is sized outwards from the table window: 881 + 27 + 80 is 988, and the menu of
  // 22 added below makes 1010. With the desktop frame of 30 and the taskbar of 40 this comes to
  // the 1080 of the screen again.
  const int clientH = Bars() + s_.Shell.ChildClientH + frame.height();
  setFixedSize(clientW, menu + clientH);
  const int panel = clientW + 2;
  // The 22 is the button's 20 and the 2 by which `panel` exceeds the client width. For a client
  // width of 1000 the tabs take 980 and the button ends flush at 1000.
  const int tabs = std::max(0, panel - 22);
  PageControl1->setGeometry(0, 0, tabs, Panel1->height());
  ClosBth->setGeometry(tabs, 0, 20, Panel1->height());
}

// Runs at each activation of the window and simply sets the handler again. The handler asks for
// the active table window when it is called, so it needs no update as windows open and close.
void TMainForm::FormActivate() {
  s_.Platform().Screen().SetActivationHandler([this] {
    if (TMDIChild* w = ActiveTableWindow()) w->SendMessage(kMsgRepaint, kRepaintFull);
  });
}

bool TMainForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QMainWindow::event(e);
}

void TMainForm::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(e);
    if (windowState() & Qt::WindowMaximized) {
      // Maximising is refused.
      setWindowState(windowState() & ~Qt::WindowMaximized);
    } else if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) {
      // Restored: the active table window is repainted.
      if (TMDIChild* w = ActiveTableWindow()) w->SendMessage(kMsgRepaint, kRepaintFull);
    }
  }
  QMainWindow::changeEvent(e);
}

void TMainForm::SendMessage(int msg, int wParam, int lParam) {
  switch (msg) {
    case kMainCycleWindows:
      // With 77 no window is switched, 1 goes to the next one and other values go to the previous
      // one. Mirror still runs in all three cases.
      if (lParam == 77) break;
      if (lParam == 1) MdiArea->activateNextSubWindow();
      else MdiArea->activatePreviousSubWindow();
      break;
    // The button states of a new frame, a table window or a base window.
    case kMainButtonStates:
      SetToolButtonStates(s_, wParam);
      break;
    default:
      break;
  }
  Mirror();
}

void TMainForm::ForwardToActive(int msg) {
  if (TMDIChild* w = ActiveTableWindow()) w->SendMessage(msg, 0);
}

void TMainForm::ShowAbout() {
  // main puts a box of its own in AboutBox; without one, it is made on first use, kept for later
  // calls and owned by this window.
  if (!AboutBox) AboutBox = new TAboutBox(this);
  AboutBox->exec();
}

TMDIChild* TMainForm::CreateTableWindow(const std::string& caption) {
  // The handle, not the pointer, is how the shell names a window; FormWindows turns it back into a
  // TMDIChild.
  const int handle = nextHandle_++;
  auto* child = new TMDIChild(s_, *this, handle);
  child->setObjectName(QStringLiteral("MDIChild"));
  // Creates the window's entry in the shell state, so that it is there under the handle when the
  // child's FormCreate runs.
  s_.Shell.Windows[handle].Caption = caption;
  child->FormCreate();
  auto* frame = new QMdiSubWindow;
  // The frame becomes the child's parent and is deleted when closed, taking the child along.
  // FormWindows relies on this parent to activate or close the window.
  frame->setWidget(child);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // A table window has no border icons and no system menu: it closes only
  // through the close commands, which ask about a changed table first.
  frame->setSystemMenu(nullptr);
  // The child sees the frame's events before the frame does.
  frame->installEventFilter(child);
  MdiArea->addSubWindow(frame);
  frame->adjustSize();
  frame->move(0, 0);
  frame->show();
  MdiArea->setActiveSubWindow(frame);
  // children_ does not own the window. From here TableWindows and the loop in Mirror include it,
  // and the call below brings just this child up to date; the main window's own Mirror is left to
  // the callers.
  children_[handle] = child;
  child->Mirror();
  return child;
}

void TMainForm::NewTable() {
  FormWindows windows(*this);
  shell::NewTable(s_, windows);
  Mirror();
}

void TMainForm::OpenTableDialog() {
  s_.CreateMode = kAdoptRecord;
  std::string path;
  // Bases can be opened as tables too.
  if (!s_.Platform().Dialogs().OpenFile(s_.OpenBaseMode ? kOpenBaseFilter : kOpenTableFilter, path)) {
    // A cancelled dialog must also drop the base mode, or the next call would still offer the base
    // filter and stop short of opening a table.
    s_.OpenBaseMode = 0;
    if (TMDIChild* w = ActiveTableWindow()) w->SendMessage(kMsgRepaint, kRepaintFull);
    Mirror();
    return;
  }
  // The method returns nothing, so in base mode the chosen path is handed on through CurPath
  // alone.
  s_.CurPath = path;
  // The open-base command goes on from the chosen file.
  if (s_.OpenBaseMode) return;
  OpenTable(path);
}

bool TMainForm::OpenBase(const std::string& path) {
  FormWindows windows(*this);
  const bool opened = shell::OpenBase(s_, windows, path);
  Mirror();
  return opened;
}

bool TMainForm::OpenDocument(const std::string& path) {
  // Both branches report whether the document opened; main turns a failure into its exit status
  // for an unattended run.
  return IsBaseFile(path) ? OpenBase(path) : OpenTable(path);
}

bool TMainForm::OpenTable(const std::string& path) {
  FormWindows windows(*this);
  const bool opened = shell::OpenTable(s_, windows, path);
  Mirror();
  return opened;
}

namespace {

// Save and Save As of the active table window: its live context goes into its
// record first, and the window takes the place the save gives it.
void SaveActive(Session& s, TMDIChild* w, bool (*save)(Session&, FormPosition&)) {
  // The session has a single CurWin, so the window to be saved must become the current one before
  // the record is read through it.
  if (!w || !w->MakeCurrent()) return;
  if (s.CurWin->FirstRow) {
    LoadContext(s);
    StoreContext(s);
  }
  // `at` goes both ways: it carries the window's present place into the save and brings back the
  // place to move to. The move and the repaint follow whatever the save returns.
  FormPosition at = w->FormPlace();
  save(s, at);
  w->MoveForm(at);
  w->SendMessage(kMsgRepaint, kRepaintFull);
}

}  // namespace

void TMainForm::SaveActiveTable() {
  SaveActive(s_, ActiveTableWindow(), SaveTable);
  RecoveryTurnNow();
  Mirror();
}

void TMainForm::SaveActiveTableAs() {
  SaveActive(s_, ActiveTableWindow(), SaveTableAs);
  RecoveryTurnNow();
  Mirror();
}

void TMainForm::CloseActiveTable() {
  // The window asks first whether its changes are to be saved (a table and
  // a base alike) and closes unless the user kept it.
  FormWindows windows(*this);
  CloseCommand(s_, windows);
  Mirror();
}

TMDIChild* TMainForm::ActiveTableWindow() const {
  QMdiSubWindow* frame = MdiArea->currentSubWindow();
  // With no current window the front one is taken instead: stacking order lists the topmost window
  // last. An empty area, or a frame holding some other widget, gives null, so callers have to test
  // the result.
  if (!frame) {
    const QList<QMdiSubWindow*> order = MdiArea->subWindowList(QMdiArea::StackingOrder);
    if (!order.isEmpty()) frame = order.last();
  }
  return frame ? qobject_cast<TMDIChild*>(frame->widget()) : nullptr;
}

// Returns a copy, so a caller can go through it while windows close and drop out of children_.
std::vector<TMDIChild*> TMainForm::TableWindows() const {
  std::vector<TMDIChild*> out;
  for (const auto& [handle, child] : children_) out.push_back(child);
  return out;
}

void TMainForm::TableWindowClosed(TMDIChild* child) {
  // The child must still be alive here, as its handle is read. It leaves the map before Mirror
  // runs, so that Mirror no longer calls a window that is closing.
  children_.erase(child->Handle());
  if (Recovery) shell::RecoveryWindowClosed(*Recovery, RecoveryMarks, child->Handle());
  Mirror();
}

void TMainForm::Mirror() {
  // Setting widgets or mirroring a child can lead back here; a nested call returns at once, and
  // the outer one finishes the job.
  if (mirroring_) return;
  mirroring_ = true;
  const ShellState& sh = s_.Shell;
  setWindowTitle(Q(sh.MainCaption));
  Apply(FileNew1, sh.FileNew1);
  Apply(FileOpen1, sh.FileOpen1);
  Apply(FileSave1, sh.FileSave1);
  Apply(FileClose1, sh.FileClose1);
  Apply(FileExit1, sh.FileExit1);
  Apply(HelpAbout1, sh.HelpAbout1);
  Apply(NewBase1, sh.NewBase1);
  Apply(OpenBase1, sh.OpenBase1);
  Apply(SaveAs1, sh.SaveAs1);
  Apply(Print1, sh.Print1);
  Apply(Guide, sh.Guide);
  Apply(Send1, sh.Send1);
  Apply(Undo1, sh.Undo1);
  Apply(Redo1, sh.Redo1);
  Apply(Find1, sh.Find1);
  Apply(FindNext1, sh.FindNext1);
  Apply(FindPrev1, sh.FindPrev1);
  // setChecked does not emit triggered, the signal the commands are connected to, so showing the
  // state never starts a command.
  NewBase1->setChecked(s_.Menu.NewBaseChecked);
  OpenBase1->setChecked(s_.Menu.OpenBaseChecked);
  // A button with an action is enabled only while its action is.
  New->setEnabled(sh.New.Enabled && sh.FileNew1.Enabled);
  Open->setEnabled(sh.Open.Enabled && sh.FileOpen1.Enabled);
  Save->setEnabled(sh.Save.Enabled && sh.FileSave1.Enabled);
  Print->setEnabled(sh.Print.Enabled && sh.Print1.Enabled);
  // The exports need a table window.
  const bool anyWindow = ActiveTableWindow() != nullptr;
  ExportCsv1->setEnabled(anyWindow);
  ExportPdf1->setEnabled(anyWindow);
  Apply(NewBase, sh.NewBase);
  Apply(OPenBase, sh.OPenBase);
  Apply(NewRow, sh.NewRow);
  Apply(CutRow, sh.CutRow);
  Apply(NewCol, sh.NewCol);
  Apply(CutCol, sh.CutCol);
  Apply(InputBut, sh.InputBut);
  Apply(RadBut, sh.RadBut);
  RadBut->setChecked(sh.RadBut.Down);
  Apply(Table, sh.Table);
  Apply(Calcul, sh.Calcul);

  Panel1->setVisible(sh.TabStripVisible);
  // Hiding tabs or changing the current one emits currentChanged, which PageControl1Change would
  // take for the user's choice of a sheet. The block lasts until the method ends.
  const QSignalBlocker quiet(PageControl1);
  // Both lengths are checked because the state and the tab bar need not have the same number of
  // sheets, as when FormCreate has not filled them yet.
  for (int i = 0; i < PageControl1->count() && i < static_cast<int>(sh.Tabs.size()); ++i) {
    const TabSheet& t = sh.Tabs[static_cast<std::size_t>(i)];
    PageControl1->setTabText(i, Q(t.Caption));
    // An image that is neither a base nor a table gets an empty icon, which removes the one a
    // reused sheet had before.
    PageControl1->setTabIcon(i, t.Image == kBaseImage ? baseTab_ : t.Image == kTableImage ? tableTab_ : QIcon());
    PageControl1->setTabVisible(i, t.Visible);
  }
  // The active sheet is selected only after the loop has settled which tabs are visible; an index
  // that is out of range or hidden changes nothing.
  if (sh.ActiveTab >= 0 && sh.ActiveTab < PageControl1->count() && PageControl1->isTabVisible(sh.ActiveTab))
    PageControl1->setCurrentIndex(sh.ActiveTab);
  // mirroring_ is still set here, so a child that calls the main window's Mirror in turn does not
  // start the round again.
  for (const auto& [handle, child] : children_) child->Mirror();
  mirroring_ = false;
}

}  // namespace velk::ui
