// Reading and replacing files when what is at the path is hostile or belongs
// to someone else: FIFOs and devices, another user's file saved by root, a
// file size limit, a save killed part-way and what earlier killed saves left.
#include "files/file_io.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/system_texts.h"
#include "support/tables.h"

namespace velk {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

class FileIoTest : public ::testing::Test {
 protected:
  FileIoTest() : dir(test::TempDir()) {}
  ~FileIoTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  std::set<std::string> Folder() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
  }

  std::string dir;
};

// What ReadWholeFile says about `path`, from a child process, so that a read
// that would wait or never end shows as a failure instead of hanging the
// tests or filling the memory.
std::string ReadResult(const std::string& path) {
  const test::ChildResult r = test::RunInChild([&] {
    std::string bytes, error;
    return ReadWholeFile(path, bytes, error) ? "read " + std::to_string(bytes.size()) + " bytes" : error;
  }, {.seconds = 10});
  if (r.hung) return "hung";
  if (!r.exited || r.code != 0) return "ended by signal " + std::to_string(r.signal);
  return r.out;
}

TEST_F(FileIoTest, OnlyARegularFileIsRead) {
  const std::string fifo = dir + "/pipe.orv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, dir + "/to-pipe.orv");
  WriteBytes(dir + "/t.orv", "12345");
  fs::create_symlink("t.orv", dir + "/to-t.orv");
  fs::create_directory(dir + "/sub");

  const std::string notRegular = std::string(": ") + test::text::kNotRegularFile;
  const std::pair<std::string, std::string> cases[] = {
      {fifo, fifo + notRegular},
      {dir + "/to-pipe.orv", dir + "/to-pipe.orv" + notRegular},
      {"/dev/zero", "/dev/zero" + notRegular},
      {"/dev/urandom", "/dev/urandom" + notRegular},
      {"/dev/null", "/dev/null" + notRegular},
      {dir + "/sub", dir + "/sub: " + std::strerror(EISDIR)},
      {dir + "/missing", dir + "/missing: " + std::strerror(ENOENT)},
      {dir + "/t.orv", "read 5 bytes"},
      {dir + "/to-t.orv", "read 5 bytes"},
  };
  for (const auto& [path, said] : cases) EXPECT_EQ(ReadResult(path), said) << path;
  // Nobody wrote to the FIFO, and it is still there.
  struct stat st;
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FileIoTest, OnlyARegularFileIsReplaced) {
  const std::string fifo = dir + "/pipe.orv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("pipe.orv", dir + "/to-pipe.orv");
  fs::create_directory(dir + "/sub");
  std::vector<std::pair<std::string, mode_t>> cases = {
      {fifo, S_IFIFO}, {dir + "/to-pipe.orv", S_IFIFO}, {dir + "/sub", S_IFDIR}};
  // A device node of our own (root only): the null device under another name.
  const std::string device = dir + "/null.orv";
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) cases.push_back({device, S_IFCHR});

  const std::set<std::string> before = Folder();
  for (const auto& [path, kind] : cases) {
    std::string error;
    EXPECT_FALSE(ReplaceFileContents(path, "new", error)) << path;
    EXPECT_EQ(error, path + ": " + (kind == S_IFDIR ? std::strerror(EISDIR) : test::text::kNotRegularFile)) << path;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mode & S_IFMT, kind) << path;
  }
  EXPECT_TRUE(fs::is_symlink(dir + "/to-pipe.orv"));
  EXPECT_EQ(Folder(), before);
}

// A file that reads as far more than the memory (a sparse one, a few bytes on
// the disk) is an error, not the end of the program.
TEST_F(FileIoTest, AFileTooBigForTheMemoryIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends the process on such a request itself";
#endif
  const std::string huge = dir + "/huge.orv";
  WriteBytes(huge, "x");
  ASSERT_EQ(::truncate(huge.c_str(), off_t{1} << 40), 0);
  EXPECT_EQ(ReadResult(huge), huge + ": " + std::strerror(ENOMEM));
}

// A link is written through only where that is asked for; executable files
// get execute permission where they are readable.
TEST_F(FileIoTest, LinksLeftAsTheyAreAndExecutableFiles) {
  WriteBytes(dir + "/private", "mine");
  fs::create_symlink(dir + "/private", dir + "/link");
  std::string error;
  EXPECT_FALSE(ReplaceFileContents(dir + "/link", "new", error, {.followLinks = false}));
  EXPECT_EQ(error, dir + "/link: " + std::strerror(ELOOP));
  EXPECT_TRUE(fs::is_symlink(dir + "/link"));
  EXPECT_EQ(ReadBytes(dir + "/private"), "mine");

  const mode_t mask = ::umask(022);
  EXPECT_TRUE(ReplaceFileContents(dir + "/run", "x", error, {.followLinks = false, .executable = true})) << error;
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat((dir + "/run").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(Folder(), (std::set<std::string>{"private", "link", "run"}));
}

struct Ownership {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  friend bool operator==(const Ownership&, const Ownership&) = default;
};
std::ostream& operator<<(std::ostream& o, const Ownership& w) {
  return o << w.uid << ":" << w.gid << " " << std::oct << w.mode << std::dec;
}
Ownership OwnershipOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

TEST_F(FileIoTest, RootKeepsTheOwnerGroupAndModeOfAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can save another user's file";
  const Ownership cases[] = {{12345, 23456, 0600}, {12345, 12345, 04755}, {12345, 23456, 02775}, {0, 23456, 0640}};
  for (const Ownership& was : cases) {
    const std::string target = dir + "/t.orv";
    WriteBytes(target, "old");
    ASSERT_EQ(::chown(target.c_str(), was.uid, was.gid), 0);
    ASSERT_EQ(::chmod(target.c_str(), was.mode), 0);
    std::string error;
    ASSERT_TRUE(ReplaceFileContents(target, "new", error)) << error;
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(OwnershipOf(target), was);
  }
  // Through a link the file it points to keeps its owner.
  fs::create_symlink("t.orv", dir + "/l.orv");
  std::string error;
  ASSERT_TRUE(ReplaceFileContents(dir + "/l.orv", "via link", error)) << error;
  EXPECT_EQ(OwnershipOf(dir + "/t.orv"), cases[3]);
  EXPECT_EQ(Folder(), (std::set<std::string>{"t.orv", "l.orv"}));
}

// A user who may write another user's file, in a folder everybody may write,
// cannot give the new file its owner: setuid and setgid must not come over to
// a file that is now the saver's. The group is kept where the saver is one of
// it. Made by root, saved by the user "nobody" in a child process.
TEST_F(FileIoTest, AFileWhoseOwnerChangesLosesSetuidAndSetgid) {
  if (::geteuid() != 0) GTEST_SKIP() << "the other user's file is made by root";
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  struct Case {
    Ownership was;
    std::vector<gid_t> saverGroups;
    Ownership after;
  } cases[] = {
      {{12345, 23456, 06777}, {}, {65534, 65534, 0777}},
      {{12345, 23456, 06777}, {23456}, {65534, 23456, 0777}},
      {{12345, 23456, 0666}, {}, {65534, 65534, 0666}},
  };
  for (const Case& c : cases) {
    const std::string target = dir + "/t.orv";
    WriteBytes(target, "old");
    ASSERT_EQ(::chown(target.c_str(), c.was.uid, c.was.gid), 0);
    ASSERT_EQ(::chmod(target.c_str(), c.was.mode), 0);
    const test::ChildResult r = test::RunInChild([&]() -> std::string {
      if (::setgroups(c.saverGroups.size(), c.saverGroups.data()) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        return "cannot become nobody";
      std::string error;
      return ReplaceFileContents(target, "new", error) ? "saved" : error;
    });
    EXPECT_EQ(r.out, "saved");
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(OwnershipOf(target), c.after) << c.was;
    EXPECT_EQ(Folder(), std::set<std::string>{"t.orv"});
  }
}

// A save killed part-way (here by the file size limit, whose signal ends the
// process as a kill does) leaves the old file and nothing else.
TEST_F(FileIoTest, AKilledSaveLeavesNothingBehind) {
  const std::string target = dir + "/t.orv";
  WriteBytes(target, "old");
  const std::string big(1 << 20, 'x');
  const test::ChildResult r = test::RunInChild([&] {
    std::string error;
    return ReplaceFileContents(target, big, error) ? std::string("saved") : error;
  }, {.fileSize = 64 * 1024});
  EXPECT_EQ(r.signal, SIGXFSZ) << r.out;
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_EQ(Folder(), std::set<std::string>{"t.orv"});

  // With the signal ignored the write fails with an error instead.
  const test::ChildResult ignored = test::RunInChild([&] {
    std::string error;
    return ReplaceFileContents(target, big, error) ? std::string("saved") : error;
  }, {.fileSize = 64 * 1024, .fileSizeSignal = false});
  EXPECT_EQ(ignored.out, target + ": " + std::strerror(EFBIG));
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_EQ(Folder(), std::set<std::string>{"t.orv"});
}

// What killed saves left before (a hidden temporary file named after the
// target) goes with the next save of that target; anything else stays.
TEST_F(FileIoTest, StaleTemporaryFilesOfTheTargetGoWithTheNextSave) {
  // Two hours old; a link itself, not what it points to.
  auto age = [&](const std::string& name) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - 7200;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/" + name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
  };
  auto plant = [&](const std::string& name, bool aged) {
    WriteBytes(dir + "/" + name, "partial");
    if (aged) age(name);
  };
  // Our own, stale: removed.
  plant(".t.orv.velk-Ab12Cd", true);
  plant(".t.orv.velk-000000", true);
  // Still being written by a save running now, another target's, not ours by
  // the name, or not a regular file: kept.
  const std::set<std::string> kept = {".t.orv.velk-Xy34Zw", ".u.orv.velk-Ab12Cd", ".t.orv.velk-Ab12Cd7",
                                      ".t.orv.velk-Ab-2Cd", "t.orv.velk-Ab12Cd",   ".t.orv.velk-Qq11Qq",
                                      ".t.orv.velk-Dd11Dd"};
  plant(".t.orv.velk-Xy34Zw", false);
  plant(".u.orv.velk-Ab12Cd", true);
  plant(".t.orv.velk-Ab12Cd7", true);
  plant(".t.orv.velk-Ab-2Cd", true);
  plant("t.orv.velk-Ab12Cd", true);
  WriteBytes(dir + "/outside", "keep");
  age("outside");
  fs::create_symlink(dir + "/outside", dir + "/.t.orv.velk-Qq11Qq");
  age(".t.orv.velk-Qq11Qq");
  fs::create_directory(dir + "/.t.orv.velk-Dd11Dd");
  age(".t.orv.velk-Dd11Dd");
  std::string error;
  ASSERT_TRUE(ReplaceFileContents(dir + "/t.orv", "new", error)) << error;

  std::set<std::string> expected = kept;
  expected.insert({"t.orv", "outside"});
  EXPECT_EQ(Folder(), expected);
  EXPECT_EQ(ReadBytes(dir + "/outside"), "keep");

  // A name too long for a suffix is saved all the same, with nothing left.
  const std::string longName = std::string(240, 'n') + ".orv";
  ASSERT_TRUE(ReplaceFileContents(dir + "/" + longName, "long", error)) << error;
  EXPECT_EQ(ReadBytes(dir + "/" + longName), "long");
  expected.insert(longName);
  EXPECT_EQ(Folder(), expected);
}

// Where the unnamed file cannot be linked in (no /proc, and a user who may
// not link a file by its descriptor) the save uses a hidden named temporary
// file: it works all the same, and what a killed one left goes with a later
// save once it is stale. Root makes a child that sees no /proc and is
// "nobody"; without a mount namespace the test is skipped.
TEST_F(FileIoTest, WithoutUnnamedFilesASaveUsesANamedOneAndCleansUpAfterAKill) {
  if (::geteuid() != 0) GTEST_SKIP() << "the child without /proc is made by root";
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  const std::string target = dir + "/t.orv";
  WriteBytes(target, "old");
  ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  auto save = [&](const std::string& bytes, const test::ChildLimits& limits) {
    return test::RunInChild([&]() -> std::string {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
        return "no namespace";
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return "cannot become nobody";
      std::string error;
      return ReplaceFileContents(target, bytes, error) ? "saved" : error;
    }, limits);
  };
  test::ChildResult r = save("new", {});
  if (r.out == "no namespace") GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(r.out, "saved");
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(Folder(), std::set<std::string>{"t.orv"});

  r = save(std::string(1 << 20, 'x'), {.fileSize = 64 * 1024});
  EXPECT_EQ(r.signal, SIGXFSZ) << r.out;
  EXPECT_EQ(ReadBytes(target), "new");
  std::set<std::string> left = Folder();
  left.erase("t.orv");
  ASSERT_EQ(left.size(), 1u);
  const std::string temp = *left.begin();
  EXPECT_EQ(temp.rfind(".t.orv.velk-", 0), 0u) << temp;

  // Just left, it could belong to a save running now: kept. Stale: removed.
  EXPECT_EQ(save("newer", {}).out, "saved");
  EXPECT_EQ(Folder(), (std::set<std::string>{"t.orv", temp}));
  timespec times[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/" + temp).c_str(), times, 0), 0);
  EXPECT_EQ(save("newest", {}).out, "saved");
  EXPECT_EQ(ReadBytes(target), "newest");
  EXPECT_EQ(Folder(), std::set<std::string>{"t.orv"});
}

}  // namespace
}  // namespace velk
