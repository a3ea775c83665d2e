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
#include "model/base_marks.h"
#include "model/cp1251.h"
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
  WriteBytes(ready, "ready");
  for (;;) {
    TypeInto(form.ActiveTableWindow(), QStringLiteral("x"));  // the edits go on
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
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
  void KillAnEditorWhileItEdits(const std::string& file) {
    const std::string original = ReadBytes(file);
    const std::string ready = dir + "/ready";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("VELK_RECOVERY_STATE=" + state);
    env.push_back("VELK_RECOVERY_TABLE=" + file);
    env.push_back("VELK_RECOVERY_READY=" + ready);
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
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The user's file is as it was: the copy is elsewhere.
    EXPECT_EQ(ReadBytes(file), original);
    ASSERT_EQ(Copies().size(), 1u);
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
