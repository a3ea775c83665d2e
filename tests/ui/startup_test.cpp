// Start-up of the editor: the check of VelkSys.cfg, the registry after it,
// the main window's menu, tool bar, tabs and about box, and the window-level
// behaviours of the main window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "model/cp1251.h"
#include "ui/about.h"
#include "shell/messages.h"
#include "ui_fixture.h"
#include "support/system_texts.h"

namespace velk::test {
namespace {

using ui::TMainForm;

using test::text::kNotVelk;

// What one finished run of the editor leaves for the tests: its exit code, and all it wrote to
// stderr. The status stays -1 when there was no normal exit to read a code from.
struct EditorRun {
  int status = -1;
  std::string err;
};

// Runs the editor in `dir` with the arguments and the offscreen platform.
EditorRun RunEditor(const std::string& dir, const std::string& args) {
  // The redirection truncates this file on each run, so a second run in the same folder reads back
  // its own errors alone.
  const std::string err = dir + "/stderr.txt";
  // The shell changes into `dir` first, so relative names in the arguments, such as out.png, are
  // resolved there. `dir` stands in single quotes and must not contain one itself. `args` is
  // pasted in unquoted, which lets it carry several arguments but leaves the quoting of paths to
  // the caller.
  const std::string cmd = "cd '" + dir + "' && QT_QPA_PLATFORM=offscreen '" VELK_EDITOR_PATH "' " + args +
                          " >/dev/null 2>'" + err + "' </dev/null";
  const int raw = std::system(cmd.c_str());
  EditorRun r;
  // The value from std::system is a wait status, not an exit code: an exit with 3 arrives as 0x300
  // and is unpacked to 3 here. It describes the shell, so an editor killed by a signal normally
  // shows up as a code above 128, not as -1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = ReadBytes(err);
  return r;
}

// The number of records after the first one.
int RecordsAfterFirst(const Session& s) {
  int n = 0;
  // An empty list and a list of one record both give 0, so callers that care about the first
  // record check FirstWin themselves.
  for (const okno2* w = s.FirstWin ? s.FirstWin->NextWin : nullptr; w; w = w->NextWin) ++n;
  return n;
}

TEST_F(StartedShell, ConfigurationIsReadAndDroppedLeavingOnlyTheFirstRecord) {
  EXPECT_TRUE(p.messages.shown.empty());
  ASSERT_NE(s.FirstWin, nullptr);
  EXPECT_EQ(s.FirstWin->Name, "KMND");
  EXPECT_EQ(RecordsAfterFirst(s), 0);
  EXPECT_TRUE(FindWindow(s, "Sys"));  // true: not found
  // The path of the configuration stays in the session although the record read from it has been
  // dropped.
  EXPECT_EQ(s.CurPath, dir + "/VelkSys.cfg");
  EXPECT_EQ(s.Shell.BaseOpenCount, 0);
  EXPECT_EQ(s.Formats.DecimalSeparator, ',');
  EXPECT_EQ(s.Formats.ShortDateFormat, "dd.mm.yy");
}

TEST_F(StartedShell, TwentyFiveHiddenTabSheets) {
  // Both sizes are asserted, not just expected, because the loop below indexes the tabs up to 24.
  ASSERT_EQ(s.Shell.Tabs.size(), 25u);
  ASSERT_EQ(form->PageControl1->count(), 25);
  for (int i = 0; i < 25; ++i) {
    // The names count from 1 while the index counts from 0: tab 0 is Wnd1 and tab 24 is Wnd25.
    EXPECT_EQ(s.Shell.Tabs[i].Name, "Wnd" + std::to_string(i + 1));
    EXPECT_EQ(s.Shell.Tabs[i].Caption, "");
    EXPECT_FALSE(s.Shell.Tabs[i].Visible);
    EXPECT_FALSE(form->PageControl1->isTabVisible(i));
  }
  EXPECT_TRUE(s.Shell.TabSet.empty());
  // The close button stands at the right end of the strip.
  EXPECT_EQ(form->ClosBth->x(), form->PageControl1->x() + form->PageControl1->width());
}

TEST_F(StartedShell, MenuItemsWithTheirCaptionsAndShortcuts) {
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Orvane"));
  const QList<QAction*> top = form->menuBar()->actions();
  ASSERT_EQ(top.size(), 4);
  EXPECT_EQ(top[0]->text(), QString::fromUtf8("&Файл"));
  EXPECT_EQ(top[1]->text(), QString::fromUtf8("&Правка"));
  EXPECT_EQ(top[2]->text(), QString::fromUtf8("&Помощь"));
  EXPECT_EQ(top[3]->text(), QString::fromUtf8("Отправить"));
  EXPECT_FALSE(top[3]->isEnabled());

  // Gives the caption and main shortcut of each item in menu order, leaving out separators, so the
  // comparisons below also fix the order. Captions keep their & marks, and PortableText keeps the
  // shortcut names independent of the system's language.
  auto items = [](QMenu* m) {
    std::vector<std::pair<std::string, std::string>> out;
    for (QAction* a : m->actions())
      if (!a->isSeparator())
        out.push_back({a->text().toStdString(), a->shortcut().toString(QKeySequence::PortableText).toStdString()});
    return out;
  };
  const std::vector<std::pair<std::string, std::string>> file = {
      {"&Новая таблица", "Ctrl+N"}, {"Новая база", ""},         {"&Открыть таблицу", "Ctrl+O"},
      {"Открыть базу", ""},         {"&Закрыть", ""},           {"&Сохранить таблицу", "Ctrl+S"},
      {"Сохранить как...", ""},     {"Импорт из CSV...", ""},   {"Экспорт в CSV...", ""},
      {"Печать", ""},               {"Экспорт в PDF...", ""},   {"Выход", ""}};
  EXPECT_EQ(items(top[0]->menu()), file);
  const std::vector<std::pair<std::string, std::string>> help = {{"О Программе", ""}, {"Инструкция", ""}};
  const std::vector<std::pair<std::string, std::string>> edit = {
      {"Отменить", "Ctrl+Z"},    {"Повторить", "Ctrl+Y"},       {"Найти...", "Ctrl+F"},
      {"Найти далее", "F3"},     {"Найти ранее", "Shift+F3"}};
  EXPECT_EQ(items(top[1]->menu()), edit);
  // The lists above see an action's first shortcut only, so the second one of Redo is checked
  // here. value(1) gives an empty sequence when there is none, which fails the comparison instead
  // of reading past the list.
  EXPECT_EQ(form->Redo1->shortcuts().value(1), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
  // With no table window there is nothing to undo, redo or search.
  form->IdleUpdate();
  for (QAction* a : top[1]->menu()->actions())
    if (!a->isSeparator()) {
      EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
  EXPECT_EQ(items(top[2]->menu()), help);
  EXPECT_TRUE(form->NewBase1->isCheckable());
  EXPECT_TRUE(form->OpenBase1->isCheckable());
}

TEST_F(StartedShell, ToolBarShowsItsButtonsWithHints) {
  std::vector<std::pair<std::string, std::string>> shown;
  // The actions are collected in tool bar order, so the comparison fails for a moved button as
  // well as for a missing or an extra one.
  for (QAction* a : form->ToolBar1->actions())
    if (a->isVisible() && !a->isSeparator()) shown.push_back({a->objectName().toStdString(), a->toolTip().toStdString()});
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"New", "Новая  таблица"},
      {"NewBase", "Новая база"},
      {"Open", "Открыть таблицу"},
      {"OPenBase", "Открыть базу"},
      {"Save", "Сохранить таблицу"},
      {"NewRow", "Вставить строку"},
      {"CutRow", "Удалить строку,узел"},
      {"NewCol", "Вставить колонку"},
      {"CutCol", "Удалить колонку"},
      {"InputBut", "Общий Ввод "},
      {"RadBut", "Показать формулы"},
      {"Table", "Табличная копия  базы"},
      {"Calcul", "Калькулировать таблицу"},
      {"Print", "Печать"}};
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(form->RadBut->isCheckable());
  // The hint is what the status bar shows.
  EXPECT_EQ(form->CutRow->statusTip(), QString::fromUtf8("Удалить строку,узел"));
  // These actions exist in the form but must stay hidden; the list above would not tell a hidden
  // action from one that is not on the bar.
  for (QAction* a : {form->CreatePan, form->CheckBox, form->LabelBut, form->ComboBut, form->ImageBut,
                     form->PanelBut, form->ShowText, form->EditBut})
    EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
}

TEST_F(StartedShell, AboutBox) {
  ui::TAboutBox about(form.get());
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  std::vector<std::string> texts;
  for (const QLabel* l : about.findChildren<QLabel*>())
    if (!l->text().isEmpty()) texts.push_back(l->text().toStdString());
  EXPECT_EQ(texts, (std::vector<std::string>{"VELK system", "Version 1.0"}));
  EXPECT_NE(about.findChild<QPushButton*>(QStringLiteral("OKButton")), nullptr);
}

TEST_F(StartedShell, MaximisingIsRefused) {
  form->setWindowState(Qt::WindowMaximized);
  QApplication::processEvents();
  // The state is a set of flags, so only the maximised bit is tested; the events are run first to
  // let the window react to the change.
  EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
}

// A table window whose current cell text the test changes in the model, to
// see whether a repaint came.
class RepaintProbe : public StartedShell {
 protected:
  void SetUp() override {
    StartedShell::SetUp();
    w = OpenFile(DataPath("tree.orv"));
    ASSERT_NE(w, nullptr);
    // The shown text is saved before the model is changed; it is what Repainted compares with.
    before = w->FldTbl->text();
    // Write into the current cell behind the window's back.
    ASSERT_TRUE(w->MakeCurrent());
    // The row and column are read only after MakeCurrent has succeeded, since they are taken from
    // the session's current record.
    uzel* row = s.CurWin->CurRow;
    const uzel* col = s.CurWin->CurCol;
    // One character is overwritten in place, at the column's start position, so the row keeps its
    // length and the layout stays valid.
    row->Text[static_cast<std::size_t>(col->StartPos)] = 'Q';
  }
  // The cell's field goes on showing the old text until it is filled from the model again, so a
  // difference means that a repaint took place.
  bool Repainted() const { return w->FldTbl->text() != before; }
  ui::TMDIChild* w = nullptr;
  QString before;
};

TEST_F(RepaintProbe, ActivatingTheApplicationRepaintsTheActiveTableWindow) {
  EXPECT_FALSE(Repainted());
  form->FormActivate();
  p.desktop.Activate();
  EXPECT_TRUE(Repainted());
}

TEST_F(RepaintProbe, RestoringTheMainWindowRepaintsTheActiveTableWindow) {
  form->setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  // Minimising alone must not repaint; otherwise the check after the restore would prove nothing.
  EXPECT_FALSE(Repainted());
  form->setWindowState(Qt::WindowNoState);
  QApplication::processEvents();
  EXPECT_TRUE(Repainted());
}

TEST_F(StartedShell, MainMessageCyclesTheTableWindows) {
  ui::TMDIChild* a = OpenFile(DataPath("tree.orv"));
  ui::TMDIChild* b = OpenFile(ExamplePath("sample.orv"));
  ASSERT_NE(a, b);
  EXPECT_EQ(form->ActiveTableWindow(), b);
  // The window opened last is the active one, and a last argument of 77 leaves it so. 1 and 2 each
  // move on to the other window; with just two open, the test does not tell their directions
  // apart.
  form->SendMessage(ui::kMainCycleWindows, 0, 77);
  EXPECT_EQ(form->ActiveTableWindow(), b);
  form->SendMessage(ui::kMainCycleWindows, 0, 1);
  EXPECT_EQ(form->ActiveTableWindow(), a);
  form->SendMessage(ui::kMainCycleWindows, 0, 2);
  EXPECT_EQ(form->ActiveTableWindow(), b);
}

TEST_F(StartedShell, TheLayoutFollowsTheScriptedScreen) {
  // No taskbar: counted as one at the left of width 0.
  EXPECT_EQ(s.Shell.TaskbarPos, ui::kTaskbarLeft);
  EXPECT_EQ(s.Shell.ChildClientW, 1024 - 10);
  // The table window with its frame fits below the bars.
  const QSize frame = form->TableWindowFrame();
  EXPECT_LE(form->height(), 768);
  // The area for the table windows is the client size kept in the session plus the window frame,
  // in both directions.
  EXPECT_EQ(form->MdiArea->height(), s.Shell.ChildClientH + frame.height());
  EXPECT_EQ(form->MdiArea->width(), s.Shell.ChildClientW + frame.width());
}

TEST(StartupTest, BottomTaskbarGivesTheTableWindowsTheRoomAboveIt) {
  ScriptedPlatform p;
  // A strip along the bottom edge from y = 738 to 768, 30 high, which leaves 738 for the form. It
  // is set before the form is created, because the layout is worked out from the desktop during
  // the start.
  p.desktop.taskbar = {0, 738, 1024, 768};
  Session s(p);
  const std::string dir = TempDir();
  WriteBytes(dir + "/VelkSys.cfg", ReadBytes(ExamplePath("VelkSys.cfg")));
  InFolder here(dir);
  TMainForm form(s);
  ASSERT_TRUE(form.FormCreate());
  EXPECT_EQ(s.Shell.TaskbarPos, ui::kTaskbarBottom);
  EXPECT_LE(form.height(), 738);
}

// Start-up in a folder whose VelkSys.cfg is missing or bad: the reader's
// message, then the start-up's own; no record is left behind.
TEST(StartupTest, MissingOrBadConfigurationEndsTheStartWithBothMessages) {
  struct Case {
    const char* what;
    const char* content;  // nullptr: no file
    std::string firstMessageStart;
  } cases[] = {
      {"missing", nullptr, "Ошибка открытия файла"},
      {"not a VELK file", "just some text\r\nmore\r\n", kNotVelk},
  };
  // Each case gets its own platform, session and folder, so the count of two messages is not mixed
  // with those of the case before.
  for (const Case& c : cases) {
    ScriptedPlatform p;
    Session s(p);
    const std::string dir = TempDir();
    if (c.content) WriteBytes(dir + "/VelkSys.cfg", c.content);
    InFolder here(dir);
    TMainForm form(s);
    EXPECT_FALSE(form.FormCreate()) << c.what;
    const std::vector<std::string> texts = p.messages.Texts();
    ASSERT_EQ(texts.size(), 2u) << c.what;
    // rfind with position 0 can match at the very start only, so this is a prefix test; what
    // follows in the message is left open. The second message is compared whole.
    EXPECT_EQ(texts[0].rfind(c.firstMessageStart, 0), 0u) << c.what << ": " << texts[0];
    EXPECT_EQ(texts[1], test::text::kNoConfig) << c.what;
    EXPECT_EQ(RecordsAfterFirst(s), 0) << c.what;
    EXPECT_FALSE(form.isVisible());
  }
}

TEST(EditorProcessTest, WithoutConfigurationTheProcessEndsWithAnErrorStatusAndNoPicture) {
  const std::string dir = TempDir();
  const EditorRun r = RunEditor(dir, "--screenshot=out.png");
  EXPECT_EQ(r.status, 1);
  const std::size_t reader = r.err.find("Ошибка открытия файла");
  const std::size_t ours = r.err.find(test::text::kNoConfig);
  ASSERT_NE(reader, std::string::npos) << r.err;
  ASSERT_NE(ours, std::string::npos) << r.err;
  // Comparing the positions shows the order of the two messages; the assertions before it rule out
  // npos, which would make the comparison meaningless.
  EXPECT_LT(reader, ours);
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.png"));
}

TEST(EditorProcessTest, ScreenshotOfTheSampleTables) {
  const std::string dir = TempDir();
  WriteBytes(dir + "/VelkSys.cfg", ReadBytes(ExamplePath("VelkSys.cfg")));
  // The paths are quoted here because RunEditor hands its arguments to the shell as they are.
  const EditorRun r = RunEditor(dir, "--screenshot=out.png '" + ExamplePath("sample.orv") + "' '" + DataPath("tree.orv") + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  const QImage shot(QString::fromStdString(dir + "/out.png"));
  // QImage is null when the file is missing or cannot be decoded, so this covers both before the
  // size is looked at.
  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(shot.width(), 300);
  EXPECT_GT(shot.height(), 200);
}

TEST(EditorProcessTest, AFileThatCannotBeOpenedIsReportedButThePictureIsWritten) {
  const std::string dir = TempDir();
  WriteBytes(dir + "/VelkSys.cfg", ReadBytes(ExamplePath("VelkSys.cfg")));
  const EditorRun r = RunEditor(dir, "--screenshot=out.png missing.orv");
  // A status of its own: the run is not a success, yet the picture is still written, unlike the
  // start without a configuration, which ends with 1 and no picture.
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("Ошибка открытия файла"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/out.png"));
}

TEST(EditorProcessTest, WrongUsage) {
  const std::string dir = TempDir();
  EXPECT_EQ(RunEditor(dir, "--frobnicate").status, 2);
  // The space ends the option, so its value is empty and sample.orv is a separate argument. The
  // folder holds no VelkSys.cfg, yet the status is 2 and not 1: wrong usage is reported ahead of
  // the missing configuration.
  EXPECT_EQ(RunEditor(dir, "--screenshot= sample.orv").status, 2);
}

}  // namespace
}  // namespace velk::test
