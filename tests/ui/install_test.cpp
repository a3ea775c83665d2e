// The installed editor on a desktop: `cmake --install` of this build into a
// temporary prefix, a first start through the velk command in a home of its
// own, and then what the desktop's own tools make of the registration. The
// programs run with an environment that holds only that home (HOME and every
// XDG folder variable inside it) and PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/system_shell.h"
#include "support/tables.h"
#include "shell/desktop_integration.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;

std::string SystemPath() {
  const char* p = std::getenv("PATH");
  return p ? p : "/usr/local/bin:/usr/bin:/bin";
}

std::string Tool(const std::string& name) { return platform::FindOnPath(name, SystemPath()); }

// An environment with only PATH, the offscreen platform and a home below
// `home`; `extra` is added.
std::vector<std::string> HomeEnvironment(const std::string& home, const std::map<std::string, std::string>& extra = {}) {
  std::map<std::string, std::string> env = {
      {"PATH", SystemPath()},
      {"QT_QPA_PLATFORM", "offscreen"},
      {"HOME", home},
      {"XDG_DATA_HOME", home + "/.local/share"},
      {"XDG_CONFIG_HOME", home + "/.config"},
      {"XDG_CACHE_HOME", home + "/.cache"},
      {"XDG_STATE_HOME", home + "/.local/state"},
      {"XDG_RUNTIME_DIR", home + "/.run"},
      {"XDG_DATA_DIRS", home + "/.system/share"},
      {"XDG_CONFIG_DIRS", home + "/.system/config"},
  };
  for (const auto& [k, v] : extra) env[k] = v;
  fs::create_directories(home + "/.run");
  fs::permissions(home + "/.run", fs::perms::owner_all);
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

TEST(InstallTest, InstalledEditorRegistersItsTypesAtTheFirstStart) {
  const std::string cmake = Tool("cmake");
  if (cmake.empty()) GTEST_SKIP() << "cmake is not installed";
  const std::string build = fs::path(VELK_EDITOR_PATH).parent_path().string();
  const std::string root = TempDir();
  const std::string prefix = root + "/prefix with blank";
  const std::string home = root + "/home";
  fs::create_directories(home + "/Desktop");

  std::string out;
  ASSERT_EQ(platform::RunProgram({cmake, "--install", build, "--prefix", prefix}, HomeEnvironment(home), &out), 0)
      << out;
  const std::string dir = prefix + "/lib/velk";
  for (const std::string& f : {prefix + "/bin/velk", prefix + "/bin/velk-cli", dir + "/velk", dir + "/VelkSys.cfg",
                               dir + "/Описание/start.htm", dir + "/examples/sample.orv"})
    EXPECT_TRUE(fs::is_regular_file(f)) << f;

  // The velk command, given a file and a picture by names relative to the
  // folder it is started in, runs the editor in its own folder.
  const std::string work = root + "/work";
  fs::create_directories(work);
  WriteBytes(work + "/таблица 1.orv", ReadBytes(ExamplePath("sample.orv")));
  WriteBytes(work + "/склад.BDT", ReadBytes(DataPath("base.bdt")));
  // (A fixed script: the folder and the command come as its arguments; the
  // editor's messages are kept to show when it fails.)
  const std::vector<std::string> start = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\" 2>&1", work,
                                          prefix + "/bin/velk", "--screenshot=shot.png", "таблица 1.orv"};
  ASSERT_EQ(platform::RunProgram(start, HomeEnvironment(home), &out), 0) << out;
  EXPECT_TRUE(fs::is_regular_file(work + "/shot.png"));

  // The registration names the installed program and its folder.
  const std::string entry = home + "/.local/share/applications/velk.desktop";
  const std::string text = ReadBytes(entry);
  EXPECT_NE(text.find("\nExec=\"" + dir + "/velk\" %f\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nPath=" + dir + "\n"), std::string::npos) << text;
  EXPECT_TRUE(fs::is_regular_file(home + "/Desktop/velk.desktop"));

  // A second start from the same place rewrites nothing.
  const auto written = fs::last_write_time(entry);
  ASSERT_EQ(platform::RunProgram(start, HomeEnvironment(home), &out), 0) << out;
  EXPECT_EQ(fs::last_write_time(entry), written);

  const std::string validate = Tool("desktop-file-validate");
  if (!validate.empty()) {
    for (const std::string& f : {entry, home + "/Desktop/velk.desktop"}) {
      EXPECT_EQ(platform::RunProgram({validate, f}, HomeEnvironment(home), &out), 0) << f << "\n" << out;
      EXPECT_EQ(out.find("error"), std::string::npos) << out;
    }
  }

  // The desktop's file type lookup (through GLib, as on a GNOME desktop)
  // and its default application for both types.
  const std::string xdgMime = Tool("xdg-mime");
  if (xdgMime.empty() || Tool("gio").empty()) GTEST_SKIP() << "xdg-mime or gio is not installed";
  const auto gnome = HomeEnvironment(home, {{"XDG_CURRENT_DESKTOP", "GNOME"}});
  struct Case {
    std::string file, type;
  } cases[] = {{work + "/таблица 1.orv", ui::kTableMimeType}, {work + "/склад.BDT", ui::kBaseMimeType}};
  for (const Case& c : cases) {
    ASSERT_EQ(platform::RunProgram({xdgMime, "query", "filetype", c.file}, gnome, &out), 0) << c.file;
    EXPECT_EQ(Trimmed(out), c.type) << c.file;
    ASSERT_EQ(platform::RunProgram({xdgMime, "query", "default", c.type}, gnome, &out), 0) << c.type;
    EXPECT_EQ(Trimmed(out), ui::kDesktopEntryName) << c.type;
  }
}

}  // namespace
}  // namespace velk::test
