// The scripted system shell: an environment, a program path and helper
// programs that the test sets. Every program run and every document opened
// is recorded. The helpers answer from a table the test fills, or, once the
// test asks for it, run for real with the scripted environment (and nothing
// of the process's own), so that they too see only the test's folders.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_shell.h"

namespace velk::test {

class ScriptedSystemShell final : public platform::SystemShell {
 public:
  std::optional<std::string> Env(const std::string& name) override;
  std::string ProgramPath() override { return programPath; }
  std::string FindTool(const std::string& name) override;
  int Run(const std::vector<std::string>& argv, std::string* out) override;
  bool OpenDocument(const std::string& path) override;

  // HOME and every XDG folder variable point into `home`:
  // XDG_DATA_HOME=home/.local/share, XDG_CONFIG_HOME=home/.config, and so on.
  void UseHome(const std::string& home);
  // From now on the helpers are the real programs on the system's PATH, run
  // with `env` as their whole environment.
  void UseRealTools();

  struct Answer {
    int status = 0;
    std::string out;
  };

  std::map<std::string, std::string> env;
  std::string programPath;
  // Scripted helpers: name -> full path (found only when listed here).
  std::map<std::string, std::string> tools;
  // What a scripted helper answers, by its name; status 0 and no output
  // when it is not listed.
  std::map<std::string, Answer> answers;
  // Every program run (argv) and every document handed to the opener.
  std::vector<std::vector<std::string>> runs;
  std::vector<std::string> opened;
  bool openSucceeds = true;

 private:
  bool real_ = false;
};

}  // namespace velk::test
