// The test program of the editor: a QApplication on the offscreen platform
// (unless the environment chooses another), then every test.
//
// The editor registers itself with the user's desktop at every start, so
// this program, and every editor it starts, gets a home of its own: HOME and
// every XDG folder variable point into a fresh temporary folder, removed at
// the end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string OwnHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velk-home-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const std::string home = pattern;
  const std::pair<const char*, const char*> vars[] = {
      {"HOME", ""},
      {"XDG_DATA_HOME", "/.local/share"},
      {"XDG_CONFIG_HOME", "/.config"},
      {"XDG_CACHE_HOME", "/.cache"},
      {"XDG_STATE_HOME", "/.local/state"},
      {"XDG_RUNTIME_DIR", "/.run"},
      {"XDG_DATA_DIRS", "/.system/share"},
      {"XDG_CONFIG_DIRS", "/.system/config"},
  };
  for (const auto& [name, below] : vars) {
    std::filesystem::create_directories(home + below);
    setenv(name, (home + below).c_str(), 1);
  }
  std::filesystem::permissions(home + "/.run", std::filesystem::perms::owner_all);
  return home;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string home = OwnHome();
  if (home.empty()) return 1;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int status = 0;
  {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return status;
}
