// The editor on the desktop: the registration of the two file types at every
// start, the launcher, the user-dirs lookup and the guide command. Every test
// works in a home of its own: the scripted system shell gives HOME and the
// XDG folders inside a temporary folder, and the real helper programs, where
// a test runs them, see only that environment.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "files/file_io.h"
#include "support/child_process.h"
#include "support/scripted_platform.h"
#include "support/scripted_system_shell.h"
#include "support/system_texts.h"
#include "support/tables.h"
#include "shell/desktop_integration.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;
using shell::DesktopError;
using shell::DesktopFolders;

// A home with a desktop folder and the desktop's helpers, scripted: the
// user-dirs lookup answers with the desktop folder.
class DesktopHome : public ::testing::Test {
 protected:
  void SetUp() override {
    home = TempDir() + "/home";
    fs::create_directories(home + "/Desktop");
    sys.UseHome(home);
    for (const char* tool : {"xdg-user-dir", "update-mime-database", "update-desktop-database", "gio"})
      sys.tools[tool] = std::string("/usr/bin/") + tool;
    sys.answers["xdg-user-dir"] = {0, home + "/Desktop\n"};
    folders = shell::FindDesktopFolders(sys);
  }

  // Every file the registration writes, with the launcher last.
  std::vector<std::string> Written() const {
    return {folders.DesktopEntry(),
            folders.MimePackage(),
            folders.MimeApps(),
            folders.Icon("apps", "velk"),
            folders.Icon("mimetypes", "application-x-velk-table"),
            folders.Icon("mimetypes", "application-x-velk-base"),
            Launcher()};
  }
  std::string Launcher() const { return home + "/Desktop/velk.desktop"; }

  // Puts every written file's time far back and returns the times.
  std::map<std::string, fs::file_time_type> AgeWritten() const {
    std::map<std::string, fs::file_time_type> times;
    const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    for (const std::string& f : Written()) {
      fs::last_write_time(f, old);
      times[f] = fs::last_write_time(f);
    }
    return times;
  }

  ScriptedSystemShell sys;
  std::string home;
  DesktopFolders folders;
};

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST_F(DesktopHome, FirstStartWritesTypesEntryIconsDefaultsAndLauncher) {
  const std::string exe = "/opt/velk 7/velk";
  EXPECT_TRUE(shell::RegisterFileTypes(sys, exe));
  for (const std::string& f : Written()) EXPECT_TRUE(fs::is_regular_file(f)) << f;

  const std::string entry = ReadBytes(folders.DesktopEntry());
  EXPECT_TRUE(HasLine(entry, "Exec=\"/opt/velk 7/velk\" %f")) << entry;
  EXPECT_TRUE(HasLine(entry, "Path=/opt/velk 7")) << entry;
  EXPECT_TRUE(HasLine(entry, "Icon=velk")) << entry;
  EXPECT_TRUE(HasLine(entry, "MimeType=application/x-velk-table;application/x-velk-base;")) << entry;

  const std::string mime = ReadBytes(folders.MimePackage());
  EXPECT_NE(mime.find("<mime-type type=\"application/x-velk-table\">"), std::string::npos);
  EXPECT_NE(mime.find("<glob pattern=\"*.orv\"/>"), std::string::npos);
  EXPECT_NE(mime.find("<mime-type type=\"application/x-velk-base\">"), std::string::npos);
  EXPECT_NE(mime.find("<glob pattern=\"*.bdt\"/>"), std::string::npos);
  EXPECT_EQ(ReadBytes(folders.MimeApps()),
            "[Default Applications]\napplication/x-velk-table=velk.desktop;\napplication/x-velk-base=velk.desktop;\n");
  for (const std::string& icon : {Written()[3], Written()[4], Written()[5]})
    EXPECT_EQ(ReadBytes(icon).rfind("<svg ", 0), 0u) << icon;

  // The launcher starts the same program in its folder, is executable, and
  // is marked trusted; the caches are refreshed before it is made.
  const std::string launcher = ReadBytes(Launcher());
  EXPECT_TRUE(HasLine(launcher, "Exec=\"/opt/velk 7/velk\" %f")) << launcher;
  EXPECT_TRUE(HasLine(launcher, "Path=/opt/velk 7")) << launcher;
  struct stat st {};
  ASSERT_EQ(stat(Launcher().c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  const std::vector<std::vector<std::string>> runs = {
      {"/usr/bin/update-mime-database", folders.DataHome + "/mime"},
      {"/usr/bin/update-desktop-database", folders.DataHome + "/applications"},
      {"/usr/bin/xdg-user-dir", "DESKTOP"},
      {"/usr/bin/gio", "set", "-t", "string", Launcher(), "metadata::trusted", "true"},
  };
  EXPECT_EQ(sys.runs, runs);
}

TEST_F(DesktopHome, SecondStartFromTheSamePathChangesNothingAndMakesNoLauncher) {
  ASSERT_TRUE(shell::RegisterFileTypes(sys, "/opt/velk/velk"));
  const auto times = AgeWritten();
  fs::remove(Launcher());
  sys.runs.clear();

  EXPECT_FALSE(shell::RegisterFileTypes(sys, "/opt/velk/velk"));
  for (const auto& [file, time] : times) {
    if (file != Launcher()) {
      EXPECT_EQ(fs::last_write_time(file), time) << file;
    }
  }
  EXPECT_FALSE(fs::exists(Launcher()));
  EXPECT_TRUE(sys.runs.empty());
}

TEST_F(DesktopHome, AStartFromAnotherPathRewritesEverything) {
  ASSERT_TRUE(shell::RegisterFileTypes(sys, "/opt/velk/velk"));
  const auto times = AgeWritten();
  sys.runs.clear();

  EXPECT_TRUE(shell::RegisterFileTypes(sys, "/home/user/velk/velk"));
  for (const auto& [file, time] : times) EXPECT_NE(fs::last_write_time(file), time) << file;
  for (const std::string& f : {folders.DesktopEntry(), Launcher()}) {
    const std::string text = ReadBytes(f);
    EXPECT_TRUE(HasLine(text, "Exec=\"/home/user/velk/velk\" %f")) << f;
    EXPECT_TRUE(HasLine(text, "Path=/home/user/velk")) << f;
  }
  EXPECT_EQ(sys.runs.size(), 4u);
  // The defaults are set once, not once per start.
  EXPECT_EQ(ReadBytes(folders.MimeApps()),
            "[Default Applications]\napplication/x-velk-table=velk.desktop;\napplication/x-velk-base=velk.desktop;\n");
}

TEST_F(DesktopHome, AnEntryOfSomeOtherProgramOrAnIncompleteOneIsReplaced) {
  // The desktop entry is written last: one that does not start this program
  // (another program's, or none) means the registration is to be made.
  fs::create_directories(fs::path(folders.DesktopEntry()).parent_path());
  WriteBytes(folders.DesktopEntry(), "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n");
  EXPECT_TRUE(shell::RegisterFileTypes(sys, "/opt/velk/velk"));
  EXPECT_TRUE(HasLine(ReadBytes(folders.DesktopEntry()), "Exec=\"/opt/velk/velk\" %f"));
  // An Exec in another group does not count.
  WriteBytes(folders.DesktopEntry(), "[Desktop Action x]\nExec=\"/opt/velk/velk\" %f\n");
  EXPECT_TRUE(shell::RegisterFileTypes(sys, "/opt/velk/velk"));
}

TEST_F(DesktopHome, TheDesktopsOwnToolsAcceptTheEntriesAndFindOurTypes) {
  sys.tools.clear();
  sys.UseRealTools();
  if (sys.FindTool("update-mime-database").empty()) GTEST_SKIP() << "update-mime-database is not installed";
  // A path that needs every kind of escape.
  const std::string exe = "/opt/say \"hi\" $x/100% a\\b/velk";
  ASSERT_TRUE(shell::RegisterFileTypes(sys, exe));

  const std::string globs = ReadBytes(folders.DataHome + "/mime/globs2");
  EXPECT_NE(globs.find(":application/x-velk-table:*.orv"), std::string::npos) << globs;
  EXPECT_NE(globs.find(":application/x-velk-base:*.bdt"), std::string::npos) << globs;
  if (!sys.FindTool("update-desktop-database").empty()) {
    const std::string cache = ReadBytes(folders.DataHome + "/applications/mimeinfo.cache");
    EXPECT_NE(cache.find("application/x-velk-table=velk.desktop;"), std::string::npos) << cache;
    EXPECT_NE(cache.find("application/x-velk-base=velk.desktop;"), std::string::npos) << cache;
  }
  ASSERT_TRUE(fs::exists(Launcher()));
  const std::string validate = sys.FindTool("desktop-file-validate");
  if (validate.empty()) GTEST_SKIP() << "desktop-file-validate is not installed";
  for (const std::string& f : {folders.DesktopEntry(), Launcher()}) {
    std::string out;
    EXPECT_EQ(sys.Run({validate, f}, &out), 0) << f << "\n" << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
  }
}

TEST(DesktopEntryTest, TheProgramPathIsQuotedAsOneArgument) {
  struct Case {
    const char* exe;
    const char* exec;  // as the file holds it
  } cases[] = {
      {"/usr/lib/velk/velk", R"("/usr/lib/velk/velk" %f)"},
      {"/home/a b/velk", R"("/home/a b/velk" %f)"},
      {"/home/Иван/Программы/velk", R"("/home/Иван/Программы/velk" %f)"},
      // '"', '`', '$' and '\' take a backslash inside the quotes, and the
      // string escape doubles every backslash once more; '%' is doubled.
      {"/opt/say \"hi\"/velk", R"("/opt/say \\"hi\\"/velk" %f)"},
      {"/opt/$HOME/`id`/velk", R"("/opt/\\$HOME/\\`id\\`/velk" %f)"},
      {"/opt/a\\b/velk", R"("/opt/a\\\\b/velk" %f)"},
      {"/opt/100%/velk", R"("/opt/100%%/velk" %f)"},
      {"/opt/it's;me/velk", R"("/opt/it's;me/velk" %f)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::ExecValue(c.exe), c.exec) << c.exe;
    EXPECT_TRUE(HasLine(shell::DesktopEntryText(c.exe, false), std::string("Exec=") + c.exec)) << c.exe;
  }
  // The folder is a plain string: only the backslash is escaped.
  EXPECT_TRUE(HasLine(shell::DesktopEntryText("/opt/a\\b $x/velk", false), "Path=/opt/a\\\\b $x"));
}

TEST_F(DesktopHome, APathNoDesktopEntryCanHoldIsAnErrorAndWritesNothing) {
  const std::vector<std::string> bad = {"/opt/new\nline/velk", "/opt/tab\there/velk", "/opt/\xC0\xAF/velk",
                                       "/opt/\xE2\x82/velk", "/opt/\xFF/velk"};
  for (const std::string& exe : bad) {
    EXPECT_THROW(shell::ExecValue(exe), DesktopError) << exe;
    EXPECT_THROW(shell::RegisterFileTypes(sys, exe), DesktopError) << exe;
  }
  EXPECT_FALSE(fs::exists(folders.DataHome));
  EXPECT_TRUE(sys.runs.empty());
}

TEST(DesktopFoldersTest, XdgFoldersOrTheirDefaultsBelowHome) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* data;
    const char* config;
  } cases[] = {
      {{{"HOME", "/home/u"}}, "/home/u/.local/share", "/home/u/.config"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}}, "/d", "/c"},
      // A relative or empty value counts as unset.
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "rel/d"}, {"XDG_CONFIG_HOME", ""}}, "/home/u/.local/share",
       "/home/u/.config"},
      {{{"XDG_DATA_HOME", "/d"}}, "/d", ""},
      {{}, "", ""},
      {{{"HOME", "relative"}}, "", ""},
  };
  for (const Case& c : cases) {
    ScriptedSystemShell sys;
    sys.env = c.env;
    const DesktopFolders f = shell::FindDesktopFolders(sys);
    EXPECT_EQ(f.DataHome, c.data);
    EXPECT_EQ(f.ConfigHome, c.config);
  }
}

TEST(DesktopFoldersTest, WithoutAHomeNothingIsRegisteredAndNothingIsSaid) {
  ScriptedPlatform p;
  p.system.programPath = "/opt/velk/velk";
  shell::RegisterAtStart(p);
  EXPECT_TRUE(p.messages.shown.empty());
  EXPECT_TRUE(p.system.runs.empty());
}

TEST(MimeAppsTest, OurDefaultsAreSetAndEveryOtherLineKept) {
  const std::string ours =
      "application/x-velk-table=velk.desktop;\n"
      "application/x-velk-base=velk.desktop;\n";
  struct Case {
    const char* before;
    std::string after;
  } cases[] = {
      {"", "[Default Applications]\n" + ours},
      {"[Added Associations]\ntext/plain=gedit.desktop;\n",
       "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + ours},
      // Another program's default for our type is replaced where it stands;
      // the missing one follows the group's last line before the blank.
      {"[Default Applications]\ntext/html=firefox.desktop;\napplication/x-velk-base=other.desktop;\n\n"
       "[Added Associations]\nimage/png=gimp.desktop;\n",
       "[Default Applications]\ntext/html=firefox.desktop;\napplication/x-velk-base=velk.desktop;\n"
       "application/x-velk-table=velk.desktop;\n\n[Added Associations]\nimage/png=gimp.desktop;\n"},
      // A repeated key of ours goes; comments and a last line without a
      // line end stay.
      {"# mine\n[Default Applications]\napplication/x-velk-table = a.desktop;\napplication/x-velk-table=b.desktop;\n"
       "text/html=firefox.desktop;",
       "# mine\n[Default Applications]\napplication/x-velk-table=velk.desktop;\ntext/html=firefox.desktop;\n"
       "application/x-velk-base=velk.desktop;\n"},
      // Only the first such group is changed.
      {"[Default Applications]\n[Default Applications]\napplication/x-velk-base=x.desktop;\n",
       "[Default Applications]\n" + ours + "[Default Applications]\napplication/x-velk-base=x.desktop;\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::WithDefaultApplications(c.before), c.after) << c.before;
    // Setting them again changes nothing.
    EXPECT_EQ(shell::WithDefaultApplications(c.after), c.after) << c.before;
  }
}

TEST_F(DesktopHome, TheUserDirsLookupAndItsTwoErrors) {
  const std::string key = home + "/.config/user-dirs.dirs";
  struct Case {
    bool tool;
    int status;
    const char* out;
    std::string folder;  // empty: the error below
    std::string error;
  } cases[] = {
      {true, 0, "/home/u/Рабочий стол\n", "/home/u/Рабочий стол", ""},
      {true, 0, "/data/desk", "/data/desk", ""},
      {false, 0, "", home + "/Desktop", ""},
      {true, 1, "", "", "Folder key \"" + key + "\" not found"},
      {true, 0, "\n", "", "\"Desktop\" item not found in registry"},
      {true, 0, "relative/desk\n", "", "\"Desktop\" item not found in registry"},
  };
  for (const Case& c : cases) {
    if (c.tool) sys.tools["xdg-user-dir"] = "/usr/bin/xdg-user-dir";
    else sys.tools.erase("xdg-user-dir");
    sys.answers["xdg-user-dir"] = ScriptedSystemShell::Answer{c.status, c.out};
    if (c.folder.empty()) {
      try {
        shell::GetShellFolder(sys, "Desktop");
        ADD_FAILURE() << "no error for " << c.out;
      } catch (const DesktopError& e) {
        EXPECT_EQ(e.what(), c.error);
      }
    } else {
      EXPECT_EQ(shell::GetShellFolder(sys, "Desktop"), c.folder);
    }
  }
  ScriptedSystemShell homeless;
  try {
    shell::GetShellFolder(homeless, "Desktop");
    ADD_FAILURE() << "no error without a home";
  } catch (const DesktopError& e) {
    EXPECT_EQ(std::string(e.what()), "Folder key \"~/.config/user-dirs.dirs\" not found");
  }
}

TEST_F(DesktopHome, ALauncherThatCannotBeSavedIsLeftOutQuietly) {
  fs::remove(home + "/Desktop");
  EXPECT_TRUE(shell::RegisterFileTypes(sys, "/opt/velk/velk"));
  EXPECT_FALSE(fs::exists(Launcher()));
  EXPECT_TRUE(fs::exists(folders.DesktopEntry()));
  // Nobody to mark as trusted.
  for (const auto& run : sys.runs) EXPECT_NE(run[0], "/usr/bin/gio");
}

// A link planted where the registration writes, to a private file or a folder
// outside the home: nothing is written through it, the link stays and the
// error names it.
TEST_F(DesktopHome, NothingIsWrittenThroughALinkAndTheLinkIsReported) {
  const std::string outside = TempDir();
  const std::string secret = outside + "/secret", elsewhere = outside + "/folder";
  WriteBytes(secret, "private");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  fs::create_directory(elsewhere);
  struct Case {
    std::string link;
    bool toFolder;
  };
  auto casesFor = [&](const DesktopFolders& f, const std::string& launcher) {
    return std::vector<Case>{
        {f.MimeApps(), false},
        {f.MimePackage(), false},
        {f.DesktopEntry(), false},
        {f.Icon("apps", "velk"), false},
        {launcher, false},
        {f.DataHome + "/applications", true},
        {f.DataHome + "/mime/packages", true},
        {f.DataHome + "/icons", true},
        {f.DataHome + "/icons/hicolor/scalable/mimetypes", true},
    };
  };
  const std::size_t count = casesFor(folders, Launcher()).size();
  for (std::size_t k = 0; k < count; ++k) {
    // A fresh home for every case.
    SetUp();
    const Case c = casesFor(folders, Launcher())[k];
    fs::create_directories(fs::path(c.link).parent_path());
    fs::create_symlink(c.toFolder ? elsewhere : secret, c.link);
    try {
      shell::RegisterFileTypes(sys, "/opt/velk/velk");
      ADD_FAILURE() << c.link << ": no error";
    } catch (const DesktopError& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + c.link + "\" is a symbolic link: it is left as it is");
    }
    EXPECT_TRUE(fs::is_symlink(c.link)) << c.link;
    EXPECT_EQ(ReadBytes(secret), "private") << c.link;
    struct stat st {};
    ASSERT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << c.link;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << c.link;
  }
  // The XDG folder itself may be a link: a home kept elsewhere is written.
  SetUp();
  const std::string data = TempDir();
  fs::create_directories(home + "/.local");
  fs::create_directory_symlink(data, home + "/.local/share");
  EXPECT_TRUE(shell::RegisterFileTypes(sys, "/opt/velk/velk"));
  EXPECT_TRUE(fs::is_regular_file(data + "/applications/velk.desktop"));
}

// A mimeapps.list that is there but cannot be read holds associations the
// registration cannot keep: it is reported and not replaced. Run in a child
// process (as the user "nobody" when the tests run as root, who could read
// it), so that a list that would make the reading wait cannot hang the tests.
TEST_F(DesktopHome, AMimeappsListThatCannotBeReadIsNotReplaced) {
  const std::string theirs = "[Default Applications]\ntext/plain=editor.desktop;\n";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
    std::string reason;
  } cases[] = {
      {"unreadable",
       [&](const std::string& list) {
         WriteBytes(list, theirs);
         ASSERT_EQ(::chmod(list.c_str(), 0200), 0);
       },
       std::strerror(EACCES)},
      {"a FIFO", [](const std::string& list) { ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0); }, test::text::kNotRegularFile},
      {"a folder", [](const std::string& list) { fs::create_directory(list); }, std::strerror(EISDIR)},
  };
  const bool root = ::geteuid() == 0;
  for (const Case& c : cases) {
    SetUp();
    const std::string list = folders.MimeApps();
    fs::create_directories(fs::path(list).parent_path());
    c.plant(list);
    if (root) {
      // The tree from the temporary folder down belongs to "nobody".
      ASSERT_EQ(::chmod(fs::path(home).parent_path().c_str(), 0755), 0);
      for (const auto& e : fs::recursive_directory_iterator(home)) ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
      ASSERT_EQ(::lchown(home.c_str(), 65534, 65534), 0);
    }
    const test::ChildResult r = test::RunInChild([&]() -> std::string {
      if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
        return "cannot become nobody";
      try {
        shell::RegisterFileTypes(sys, "/opt/velk/velk");
        return "registered";
      } catch (const DesktopError& e) {
        return e.what();
      }
    }, {.seconds = 10});
    EXPECT_FALSE(r.hung) << c.what;
    EXPECT_EQ(r.out, "Cannot read \"" + list + "\": " + c.reason + "; it is left as it is") << c.what;
    if (std::string(c.what) == "unreadable") {
      ASSERT_EQ(::chmod(list.c_str(), 0600), 0);
      EXPECT_EQ(ReadBytes(list), theirs);
    }
    EXPECT_FALSE(fs::exists(folders.DesktopEntry())) << c.what;
  }
}

}  // namespace
}  // namespace velk::test
