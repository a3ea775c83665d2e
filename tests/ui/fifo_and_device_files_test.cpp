// The editor's open and save commands when the file is hostile or belongs to
// someone else: a FIFO or a device in place of a table, a file size limit,
// another user's file saved by root. Nothing may hang, end the editor or
// replace what is not a table file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "files/file_io.h"
#include "support/child_process.h"
#include "support/system_texts.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;
using platform::MsgAnswer;
using platform::MsgIcon;

const std::string kCannotOpen = test::text::kCannotOpen;

class SpecialFilesTest : public StartedShell {
 protected:
  okno2* RecordOf(const ui::TMDIChild* w) {
    for (okno2* r = s.FirstWin->NextWin; r; r = r->NextWin)
      if (r->Handle == w->Handle()) return r;
    return nullptr;
  }
  std::set<std::string> Folder() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
  }
  // A copy of the sample table in the folder, open in a window, changed.
  ui::TMDIChild* OpenedCopy(const std::string& name = "t.orv") {
    WriteBytes(dir + "/" + name, ReadBytes(ExamplePath("sample.orv")));
    ui::TMDIChild* w = OpenFile(dir + "/" + name);
    RecordOf(w)->Modified = 1;
    return w;
  }
  bool IsFifo(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  }
};

// Opening a FIFO: the editor does not wait for a writer. A writer is offered
// all the same (it would give a valid table), so that a reader that waited
// would read it instead of hanging the tests.
TEST_F(SpecialFilesTest, OpeningAFifoOrADeviceIsRefusedWithoutWaiting) {
  const std::string fifo = dir + "/pipe.orv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("pipe.orv", dir + "/to-pipe.orv");
  const std::string table = ReadBytes(ExamplePath("sample.orv"));
  std::atomic<bool> stop{false};
  // Stopped and joined on every way out of the test.
  struct Joined : std::thread {
    using std::thread::thread;
    std::atomic<bool>* stop = nullptr;
    ~Joined() {
      *stop = true;
      join();
    }
  };
  Joined writer([&] {
    while (!stop) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        (void)!::write(fd, table.data(), table.size());
        ::close(fd);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  });
  writer.stop = &stop;
  for (const std::string& path : {fifo, dir + "/to-pipe.orv", std::string("/dev/null")}) {
    p.messages.shown.clear();
    EXPECT_FALSE(form->OpenTable(path)) << path;
    ASSERT_EQ(p.messages.shown.size(), 1u) << path;
    EXPECT_EQ(p.messages.shown[0].text, kCannotOpen + path + ": " + test::text::kNotRegularFile);
    EXPECT_TRUE(form->TableWindows().empty()) << path;
  }
  EXPECT_TRUE(IsFifo(fifo));
}

// Saving onto a FIFO (the bound file, or one chosen in the save dialog and
// confirmed): refused with the system's kind of message, the FIFO stays, the
// table stays changed.
TEST_F(SpecialFilesTest, SavingOntoAFifoIsRefusedAndTheTableStaysChanged) {
  const std::string fifo = dir + "/pipe.orv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("pipe.orv", dir + "/to-pipe.orv");
  for (const std::string& target : {fifo, dir + "/to-pipe.orv"}) {
    for (const bool saveAs : {false, true}) {
      ui::TMDIChild* w = OpenedCopy();
      okno2* rec = RecordOf(w);
      if (saveAs) {
        p.dialogs.answers.push_back(target);
        p.messages.answers.push_back(MsgAnswer::Yes);  // the overwrite question
      } else {
        rec->FileName = target;
      }
      p.messages.shown.clear();
      if (saveAs) form->SaveActiveTableAs();
      else form->SaveActiveTable();
      ASSERT_FALSE(p.messages.shown.empty()) << target;
      EXPECT_EQ(p.messages.shown.back().icon, MsgIcon::Error);
      EXPECT_EQ(p.messages.shown.back().text, target + ": " + test::text::kNotRegularFile);
      EXPECT_EQ(rec->Modified, 1);
      EXPECT_TRUE(IsFifo(fifo));
      EXPECT_TRUE(fs::is_symlink(dir + "/to-pipe.orv"));
      rec->Modified = 0;
      form->FileClose1->trigger();
      QApplication::processEvents();
    }
  }
  EXPECT_EQ(Folder(), (std::set<std::string>{"VelkSys.cfg", "t.orv", "pipe.orv", "to-pipe.orv"}));
}

// A save beyond the file size limit fails like any failed save (the editor
// ignores the limit's signal from its start, as here): the old file stays, no
// temporary file is left, the table stays changed.
TEST_F(SpecialFilesTest, ASaveBeyondTheFileSizeLimitIsAnErrorAndLosesNothing) {
  ui::TMDIChild* w = OpenedCopy();
  okno2* rec = RecordOf(w);
  const std::string old = ReadBytes(dir + "/t.orv");
  const std::set<std::string> before = Folder();

  IgnoreFileSizeLimitSignal();
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  p.messages.shown.clear();
  form->SaveActiveTable();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);

  ASSERT_EQ(p.messages.shown.size(), 1u);
  EXPECT_EQ(p.messages.shown[0].icon, MsgIcon::Error);
  EXPECT_EQ(p.messages.shown[0].text, dir + "/t.orv: " + std::strerror(EFBIG));
  EXPECT_EQ(rec->Modified, 1);
  EXPECT_EQ(ReadBytes(dir + "/t.orv"), old);
  EXPECT_EQ(Folder(), before);
}

TEST_F(SpecialFilesTest, RootSavingAnotherUsersTableKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can save another user's file";
  OpenedCopy();
  const std::string path = dir + "/t.orv";
  ASSERT_EQ(::chown(path.c_str(), 12345, 23456), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  p.messages.shown.clear();
  form->SaveActiveTable();
  EXPECT_TRUE(p.messages.shown.empty());
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 23456u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The editor as a process: special files named on its command line are
// reported and the start goes on, and under a file size limit the picture
// that cannot be written is an error, not the end of the process by signal.
TEST(EditorProcessSpecialFilesTest, SpecialFilesAndAFileSizeLimit) {
  const std::string dir = TempDir();
  WriteBytes(dir + "/VelkSys.cfg", ReadBytes(ExamplePath("VelkSys.cfg")));
  ASSERT_EQ(::mkfifo((dir + "/pipe.orv").c_str(), 0600), 0);
  const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + dir + "/home", "XDG_DATA_HOME=",
                                        "XDG_CONFIG_HOME="};
  ChildResult r = RunProgram({VELK_EDITOR_PATH, "--screenshot=out.png", "pipe.orv", "/dev/zero"}, {.seconds = 60},
                             env, dir);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_NE(r.err.find(kCannotOpen + dir + "/pipe.orv: " + test::text::kNotRegularFile), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(kCannotOpen + "/dev/zero: " + test::text::kNotRegularFile), std::string::npos) << r.err;
  EXPECT_FALSE(QImage(QString::fromStdString(dir + "/out.png")).isNull());

  // The picture's name comes back escaped for the terminal. (The picture
  // library keeps a buffer of a picture it failed to write: under the leak
  // checker that is not counted here.)
  std::vector<std::string> limitedEnv = env;
  limitedEnv.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
  r = RunProgram({VELK_EDITOR_PATH, "--screenshot=out\x1b[2J.png", ExamplePath("sample.orv")},
                 {.fileSize = 4096, .seconds = 60}, limitedEnv, dir);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("cannot write the picture out\\x1b[2J.png\n"), std::string::npos) << r.err;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace velk::test
