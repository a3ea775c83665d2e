// The editor's main window on the desktop: it registers the file types at
// its creation, reports what fails through the general error report, and its
// guide command hands the guide to the desktop's opener. Every test works in
// a home of its own inside a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/desktop_integration.h"
#include "support/scripted_platform.h"
#include "support/scripted_system_shell.h"
#include "support/tables.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;

// A main window created in a folder with VelkSys.cfg, for a program at
// /opt/velk/velk whose home (a fresh one, or `givenHome`) has a desktop
// folder that the user-dirs lookup names; `setup` may change the system shell
// before the window is created.
struct StartedShellWithHome {
  template <class Setup>
  explicit StartedShellWithHome(Setup setup, const std::string& givenHome = "") {
    dir = TempDir();
    WriteBytes(dir + "/VelkSys.cfg", ReadBytes(ExamplePath("VelkSys.cfg")));
    home = givenHome.empty() ? dir + "/home" : givenHome;
    fs::create_directories(home + "/Desktop");
    p.system.UseHome(home);
    p.system.programPath = "/opt/velk/velk";
    p.system.tools["xdg-user-dir"] = "/usr/bin/xdg-user-dir";
    p.system.answers["xdg-user-dir"] = {0, home + "/Desktop\n"};
    setup(p.system, home);
    InFolder in(dir);
    form = std::make_unique<ui::TMainForm>(s);
    created = form->FormCreate();
  }

  ScriptedPlatform p;
  Session s{p};
  std::string dir, home;
  std::unique_ptr<ui::TMainForm> form;
  bool created = false;
};

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The general error report at start: a lookup that fails after the entries
// are written, and an entry that cannot be written; the start goes on.
TEST(RegisterAtStartTest, ErrorsGoToTheGeneralErrorReportAndTheStartGoesOn) {
  {
    StartedShellWithHome started([](ScriptedSystemShell& sys, const std::string&) {
      sys.tools["xdg-user-dir"] = "/usr/bin/xdg-user-dir";
      sys.answers["xdg-user-dir"] = {2, ""};
    });
    ASSERT_TRUE(started.created);
    ASSERT_EQ(started.p.messages.shown.size(), 1u);
    EXPECT_EQ(started.p.messages.shown[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(started.p.messages.shown[0].text, "Folder key \"" + started.home + "/.config/user-dirs.dirs\" not found");
    EXPECT_TRUE(fs::exists(shell::FindDesktopFolders(started.p.system).DesktopEntry()));
  }
  {
    // The data folder is a file.
    StartedShellWithHome started([](ScriptedSystemShell&, const std::string& home) {
      fs::create_directories(home + "/.local");
      WriteBytes(home + "/.local/share", "not a folder");
    });
    ASSERT_TRUE(started.created);
    ASSERT_EQ(started.p.messages.shown.size(), 1u);
    EXPECT_EQ(started.p.messages.shown[0].icon, platform::MsgIcon::Error);
    EXPECT_NE(started.p.messages.shown[0].text.find(started.home + "/.local/share"), std::string::npos)
        << started.p.messages.shown[0].text;
  }
}

TEST(RegisterAtStartTest, TheMainWindowRegistersAtItsCreationOncePerProgramPath) {
  StartedShellWithHome first([](ScriptedSystemShell&, const std::string&) {});
  ASSERT_TRUE(first.created);
  EXPECT_TRUE(first.p.messages.shown.empty());
  EXPECT_TRUE(HasLine(ReadBytes(shell::FindDesktopFolders(first.p.system).DesktopEntry()),
                      "Exec=\"" + first.p.system.programPath + "\" %f"));
  EXPECT_TRUE(fs::exists(first.home + "/Desktop/velk.desktop"));
  EXPECT_FALSE(first.p.system.runs.empty());

  const std::string home = first.home;
  StartedShellWithHome second([&](ScriptedSystemShell&, const std::string&) {}, home);
  ASSERT_TRUE(second.created);
  EXPECT_TRUE(second.p.system.runs.empty());
}

TEST(GuideCommandTest, TheOpenerIsHandedTheGuideBesideTheProgram) {
  EXPECT_EQ(shell::GuidePathFor("/usr/lib/velk/velk"), "/usr/lib/velk/Описание/start.htm");
  EXPECT_EQ(shell::GuidePathFor("/home/a b/$x/velk"), "/home/a b/$x/Описание/start.htm");

  StartedShellWithHome started([](ScriptedSystemShell& sys, const std::string&) {
    sys.programPath = "/opt/my tools/velk/velk";
  });
  ASSERT_TRUE(started.created);
  started.p.system.openSucceeds = false;
  started.form->Guide->trigger();
  const std::vector<std::string> opened = {"/opt/my tools/velk/Описание/start.htm"};
  EXPECT_EQ(started.p.system.opened, opened);
  // Nothing is said when the opener fails, and no program is run for it.
  EXPECT_TRUE(started.p.messages.shown.empty());
}

}  // namespace
}  // namespace velk::test
