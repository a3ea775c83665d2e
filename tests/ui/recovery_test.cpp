// Recovery copies in the editor: an editor killed in the middle of its edits
// (a child process) leaves them to the next start, which offers them; the
// answers to the offer, and a damaged copy.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <chrono>
#include <filesystem>
#include <thread>

#include "files/recovery.h"
#include "files/velk_format.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "shell/base_commands.h"
#include "shell/messages.h"
#include "ui_fixture.h"
#include "support/system_texts.h"

extern char** environ;

namespace velk::test {
namespace {

namespace fs = std::filesystem;

void TypeInto(ui::TMDIChild* w, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w->FldTbl, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w->FldTbl, &release);
  }
}

std::string Joined(const okno2& w) {
  std::string all;
  for (const std::string& l : Lines(w)) all += l + "\n";
  return all;
}

// The editor that is killed: run by the tests below as a child process of
// its own (this test program with the variables set), it opens the table (or
// the base, shown by a general input), types into it, waits for its recovery
// copy to be written by the editor's own turns, says so, and goes on until
// it is killed.
TEST(RecoveryChild, EditsUntilKilled) {
  const char* state = std::getenv("VELK_RECOVERY_STATE");
  const char* table = std::getenv("VELK_RECOVERY_TABLE");
  const char* ready = std::getenv("VELK_RECOVERY_READY");
  if (!state || !table || !ready) GTEST_SKIP() << "the editor that RecoveryTest kills";
  ScriptedPlatform p;
  p.system.env["XDG_STATE_HOME"] = state;
  Session s{p};
  const std::string dir = TempDir();
  WriteBytes(dir + "/VelkSys.cfg", ReadBytes(ExamplePath("VelkSys.cfg")));
  InFolder in(dir);
  ui::TMainForm form(s);
  ASSERT_TRUE(form.FormCreate());
  form.show();
  form.StartRecovery();
  const bool base = shell::IsBaseFile(table);
  ASSERT_TRUE(form.OpenDocument(table));
  if (base) {
    // The records shown, the cursor on the last one's first scrollable cell.
    ui::TMDIChild* w = form.ActiveTableWindow();
    w->SendMessage(ui::kMsgBaseInput, 0);
    okno2* rec = s.CurWin;
    rec->CurRow = rec->LastRow;
    rec->CurCol = rec->FirstCol;
    while (rec->CurCol->IsFixed()) rec->CurCol = rec->CurCol->Next;
    rec->CursorX = rec->CurCol->StartPos + 1;
    w->SendMessage(ui::kMsgRepaint, ui::kRepaintFull);
    w->FldTbl->setCursorPosition(0);
  }
  TypeInto(form.ActiveTableWindow(), QStringLiteral("ZQ"));
  ASSERT_EQ(s.CurWin->Modified, 1);
  const std::string copy = form.Recovery->PathFor(form.ActiveTableWindow()->Handle());
  for (int i = 0; i < 1000 && !fs::exists(copy); ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(copy));
  form.Recovery->Flush();
  if (base && std::getenv("VELK_RECOVERY_DEFINE")) {
    // VELK_RECOVERY_DEFINE: a new base defined from the open one, edited,
    // until both copies (the definition's and the open base's) are written.
    const int h = form.ActiveTableWindow()->Handle();
    form.NewBase->trigger();
    QApplication::processEvents();
    ASSERT_EQ(s.CurWin->Mode, kModeNewBaseFromOpen);
    TypeInto(form.ActiveTableWindow(), QStringLiteral("W"));
    RecoveryCopy c;
    for (int i = 0; i < 1000 && !(fs::exists(form.Recovery->PathFor(-h)) && DecodeRecoveryCopy(ReadBytes(copy), c) &&
                                  c.Base.Mode == kModeNewBaseFromOpen);
         ++i) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(c.Base.Mode, kModeNewBaseFromOpen);
    form.Recovery->Flush();
  }
  WriteBytes(ready, "ready");
  // VELK_RECOVERY_BUSY: a turn after every edit, so that a copy is being
  // written most of the time.
  const bool busy = std::getenv("VELK_RECOVERY_BUSY") != nullptr;
  for (;;) {
    TypeInto(form.ActiveTableWindow(), QStringLiteral("x"));  // the edits go on
    if (busy) form.RecoveryMarks.Changed.insert(form.ActiveTableWindow()->Handle());
    if (busy) form.RecoveryTurnNow();
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(busy ? 1 : 5));
  }
}

// The processes other than `except` whose environment holds `marker`.
std::vector<pid_t> ProcessesWith(const std::string& marker, pid_t except) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == except || pid == getpid()) continue;
    std::string env;
    if (FILE* f = std::fopen((e.path() / "environ").c_str(), "rb")) {
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) env.append(buf, n);
      std::fclose(f);
    }
    if (env.find(marker) != std::string::npos) out.push_back(pid);
  }
  return out;
}

class RecoveryTest : public StartedShell {
 protected:
  void SetUp() override {
    StartedShell::SetUp();
    state = dir + "/state";
    p.system.env["XDG_STATE_HOME"] = state;
    table = dir + "/staff.orv";
    WriteBytes(table, ReadBytes(ExamplePath("sample.orv")));
  }
  std::string Folder() { return state + "/velk/recovery"; }
  std::vector<std::string> Copies() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Folder(), ec))
      if (e.path().extension() == ".rec") out.push_back(e.path().filename().string());
    return out;
  }
  // A copy left by a run that ended.
  void LeaveCopy(const std::string& name, const std::string& file, const std::string& text) {
    fs::create_directories(Folder());
    WriteBytes(Folder() + "/" + name, EncodeRecoveryCopy(file, "caption", 1700000000, text));
  }

  // Runs the editor of RecoveryChild on `file` and kills it with SIGKILL once
  // its copy is written.
  // `busy`: killed while a copy is being written (the editor's process
  // writing it dies with the editor).
  // `define`: a base, a new base being defined from it when killed.
  void KillAnEditorWhileItEdits(const std::string& file, bool busy = false, bool define = false) {
    const std::string original = ReadBytes(file);
    const std::string ready = dir + "/ready";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("VELK_RECOVERY_STATE=" + state);
    env.push_back("VELK_RECOVERY_TABLE=" + file);
    env.push_back("VELK_RECOVERY_READY=" + ready);
    if (busy) env.push_back("VELK_RECOVERY_BUSY=1");
    if (define) env.push_back("VELK_RECOVERY_DEFINE=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=RecoveryChild.EditsUntilKilled";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    bool up = false;
    for (int i = 0; i < 6000 && !up; ++i) {
      up = fs::exists(ready);
      int status = 0;
      if (!up && waitpid(child, &status, WNOHANG) == child) break;  // it ended by itself: a failure
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up) << "the child editor never wrote its copy";
    const std::string marker = "VELK_RECOVERY_READY=" + ready;
    if (busy) {
      // Killed while its process writing a copy runs.
      bool writing = false;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!writing && std::chrono::steady_clock::now() < until) writing = !ProcessesWith(marker, child).empty();
      EXPECT_TRUE(writing) << "no copy was being written";
    }
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Nothing of the editor goes on writing behind it.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
      gone = ProcessesWith(marker, child).empty();
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
    // The user's file is as it was: the copy is elsewhere.
    EXPECT_EQ(ReadBytes(file), original);
    ASSERT_EQ(Copies().size(), define ? 2u : 1u);
  }

  std::string state, table;
};

TEST_F(RecoveryTest, AnEditorKilledInTheMiddleOfItsEditsGivesThemBackAtTheNextStart) {
  const std::string original = ReadBytes(table);
  ASSERT_NO_FATAL_FAILURE(KillAnEditorWhileItEdits(table));

  p.messages.answers.push_back(platform::MsgAnswer::Yes);
  form->StartRecovery();
  ASSERT_EQ(p.messages.shown.size(), 1u);
  EXPECT_NE(p.messages.shown[0].text.find(test::text::kRecoveryFound), std::string::npos);
  EXPECT_NE(p.messages.shown[0].text.find(table), std::string::npos);
  ui::TMDIChild* w = form->ActiveTableWindow();
  ASSERT_NE(w, nullptr);
  okno2* rec = s.CurWin;
  EXPECT_EQ(rec->FileName, table);
  EXPECT_EQ(rec->Modified, 1);
  EXPECT_NE(Joined(*rec).find("ZQ"), std::string::npos);
  EXPECT_EQ(s.Shell.Windows[w->Handle()].Caption, "staff.orv");
  EXPECT_EQ(ReadBytes(table), original);
  // The old copy went once the restored window had its own.
  form->Recovery->Flush();
  const std::vector<std::string> copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].rfind(form->Recovery->Run() + "-", 0), 0u);
  // Saving writes the edits into the file and removes the copy.
  form->SaveActiveTable();
  form->Recovery->Flush();
  EXPECT_NE(ReadBytes(table), original);
  EXPECT_EQ(rec->Modified, 0);
  EXPECT_TRUE(Copies().empty());
}

// A large table, its copies written by a process of their own while the
// editor goes on: the editor killed while one is being written leaves the
// last copy written whole (the one being written never appears half), and
// nothing of it goes on.
TEST_F(RecoveryTest, AnEditorKilledWhileItsCopyIsBeingWrittenLeavesAWholeCopy) {
  {
    ScriptedPlatform p2;
    Session s2{p2};
    ResetRegistry(s2);
    std::vector<RowSpec> rows = {{1, 0, 4, 1, "|ab|cd" + std::string(98, ' ') + "|"}};
    for (int i = 0; i < 40000; ++i) rows.push_back({0, 0, 1, 3 + 2 * i, "|x |" + std::string(100, 'y') + "|"});
    BuildTable(s2, {1, 4, 105}, rows, false);
    ASSERT_TRUE(WriteVelkFile(s2, table).ok);
  }
  const std::string original = ReadBytes(table);
  ASSERT_NO_FATAL_FAILURE(KillAnEditorWhileItEdits(table, true));
  const std::vector<RecoveryCopy> left = LeftoverCopies(Folder(), "none");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(left[0].Damaged);
  EXPECT_NE(left[0].Text.find("ZQ"), std::string::npos);

  p.messages.answers.push_back(platform::MsgAnswer::Yes);
  form->StartRecovery();
  ASSERT_NE(form->ActiveTableWindow(), nullptr);
  okno2* rec = s.CurWin;
  EXPECT_EQ(rec->FileName, table);
  EXPECT_EQ(rec->Modified, 1);
  EXPECT_EQ(NodeIndex(rec->LastRow), 40000);
  EXPECT_NE(Joined(*rec).find("ZQ"), std::string::npos);
  EXPECT_EQ(ReadBytes(table), original);
}

TEST_F(RecoveryTest, ABaseKilledInTheMiddleOfItsEditsComesBackAsTheBaseAndIsWrittenByGeneralInput) {
  const std::string base = dir + "/stock.bdt";
  WriteBytes(base, ReadBytes(ExamplePath("stock.bdt")));
  const std::string original = ReadBytes(base);
  ASSERT_NO_FATAL_FAILURE(KillAnEditorWhileItEdits(base));

  p.messages.answers = {platform::MsgAnswer::Yes, platform::MsgAnswer::Yes};
  form->StartRecovery();
  ASSERT_EQ(p.messages.shown.size(), 1u);
  EXPECT_NE(p.messages.shown[0].text.find(base), std::string::npos);
  ui::TMDIChild* w = form->ActiveTableWindow();
  ASSERT_NE(w, nullptr);
  okno2* rec = RecordWithHandle(s, w->Handle());
  EXPECT_EQ(rec->Name, kBaseWindowName);
  EXPECT_EQ(rec->Modified, 1);
  EXPECT_EQ(EditMark(rec->LastRow), kRowEdited);
  EXPECT_NE(Joined(*rec).find("ZQ"), std::string::npos);
  EXPECT_EQ(ReadBytes(base), original);
  // The general input writes the edit into the base file.
  w->SendMessage(ui::kMsgBaseInput, 0);
  ASSERT_EQ(p.messages.shown.size(), 2u);
  EXPECT_EQ(p.messages.shown[1].text, "Сохранить изменения? stock.bdt");
  EXPECT_NE(ReadBytes(base).find("ZQ"), std::string::npos);
  EXPECT_EQ(rec->Modified, 0);
}

// An editor killed while a new base is defined from an open base with
// unsaved edits: the open base comes back with its edits, set aside, and the
// definition is made from it again with its own.
TEST_F(RecoveryTest, ANewBaseDefinedFromAnOpenBaseComesBackDefinedFromItAfterAKill) {
  const std::string base = dir + "/stock.bdt";
  WriteBytes(base, ReadBytes(ExamplePath("stock.bdt")));
  const std::string original = ReadBytes(base);
  ASSERT_NO_FATAL_FAILURE(KillAnEditorWhileItEdits(base, false, true));

  p.messages.answers = {platform::MsgAnswer::Yes};
  form->StartRecovery();
  ASSERT_EQ(p.messages.shown.size(), 1u);
  okno2* definition = RecordNamed(s, kBaseWindowName);
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(definition->Mode, kModeNewBaseFromOpen);
  EXPECT_EQ(definition->Modified, 1);
  EXPECT_NE(Joined(*definition).find("W"), std::string::npos);
  EXPECT_EQ(s.BaseBuilding, 1);
  okno2* aside = RecordNamed(s, SetAsideBaseName(definition->Handle));
  ASSERT_NE(aside, nullptr);
  EXPECT_NE(Joined(*aside).find("ZQ"), std::string::npos);
  EXPECT_EQ(ReadBytes(base), original);
  // Both have copies of this run; the ones left over are gone.
  form->Recovery->Flush();
  const std::vector<std::string> copies = Copies();
  ASSERT_EQ(copies.size(), 2u);
  for (const std::string& c : copies) EXPECT_EQ(c.rfind(form->Recovery->Run() + "-", 0), 0u) << c;
}

TEST_F(RecoveryTest, NoKeepsTheCopiesCancelDeletesThemADamagedOneIsReportedAndKept) {
  const std::string text = ReadBytes(table);
  LeaveCopy("100_1-1001.rec", table, text);
  LeaveCopy("100_1-1002.rec", "", text);  // a table that was never saved
  WriteBytes(Folder() + "/100_1-1003.rec", EncodeRecoveryCopy(table, "", 1, text).substr(0, 100));

  p.messages.answers = {platform::MsgAnswer::Ok, platform::MsgAnswer::No};
  form->StartRecovery();
  ASSERT_EQ(p.messages.shown.size(), 2u);
  EXPECT_EQ(p.messages.shown[0].text, std::string(test::text::kRecoveryDamaged) + Folder() + "/100_1-1003.rec");
  EXPECT_NE(p.messages.shown[1].text.find("caption"), std::string::npos);  // the unsaved table by its caption
  EXPECT_EQ(form->ActiveTableWindow(), nullptr);
  EXPECT_EQ(Copies().size(), 3u);

  // Another start: Cancel deletes the usable copies; the damaged one stays.
  p.messages.shown.clear();
  p.messages.answers = {platform::MsgAnswer::Ok, platform::MsgAnswer::Cancel};
  form->OfferRecovery();
  EXPECT_EQ(p.messages.shown.size(), 2u);
  EXPECT_EQ(Copies(), std::vector<std::string>{"100_1-1003.rec"});
  EXPECT_EQ(form->ActiveTableWindow(), nullptr);
}

TEST_F(RecoveryTest, ChangedWindowsAreWrittenOnlyWhenChangedAndLoseTheirCopyWhenClosed) {
  form->StartRecovery();
  ui::TMDIChild* w = OpenFile(table);
  const std::string copy = form->Recovery->PathFor(w->Handle());
  form->RecoveryTurnNow();
  form->Recovery->Flush();
  EXPECT_FALSE(fs::exists(copy));  // nothing unsaved yet
  TypeInto(w, QStringLiteral("Q"));
  form->RecoveryTurnNow();
  form->Recovery->Flush();
  ASSERT_TRUE(fs::exists(copy));
  // No input since: the next turn writes nothing.
  fs::remove(copy);
  form->RecoveryTurnNow();
  form->Recovery->Flush();
  EXPECT_FALSE(fs::exists(copy));
  TypeInto(w, QStringLiteral("R"));
  form->RecoveryTurnNow();
  form->Recovery->Flush();
  RecoveryCopy c;
  ASSERT_TRUE(DecodeRecoveryCopy(ReadBytes(copy), c));
  EXPECT_NE(c.Text.find("QR"), std::string::npos);
  // Closing without saving drops the changes and the copy.
  p.messages.answers.push_back(platform::MsgAnswer::No);
  form->CloseActiveTable();
  form->Recovery->Flush();
  EXPECT_EQ(form->ActiveTableWindow(), nullptr);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(ReadBytes(table), ReadBytes(ExamplePath("sample.orv")));
}

}  // namespace
}  // namespace velk::test
