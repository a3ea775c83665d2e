/*
 * Stands in for the environment, the tool lookup and the program runs of the system. Lookups and
 * runs use the test's tables until UseRealTools switches them to the platform's own functions,
 * which then get only the variables in `env`. Runs are recorded in both modes.
 */
#include "support/scripted_system_shell.h"

#include <cstdlib>
#include <filesystem>

namespace velk::test {

std::optional<std::string> ScriptedSystemShell::Env(const std::string& name) {
  const auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

std::string ScriptedSystemShell::FindTool(const std::string& name) {
  // The search follows the scripted PATH, not that of the test process.
  if (real_) return platform::FindOnPath(name, Env("PATH").value_or(""));
  const auto it = tools.find(name);
  return it == tools.end() ? std::string() : it->second;
}

int ScriptedSystemShell::Run(const std::vector<std::string>& argv, std::string* out) {
  runs.push_back(argv);
  if (real_) {
    std::vector<std::string> entries;
    for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
    return platform::RunProgram(argv, entries, out);
  }
  // Answers are keyed by file name alone: "/opt/bin/tool" finds the entry "tool".
  const std::string name = argv.empty() ? std::string() : std::filesystem::path(argv[0]).filename().string();
  const auto it = answers.find(name);
  const Answer a = it == answers.end() ? Answer{} : it->second;
  if (out) *out = a.out;
  return a.status;
}

// Nothing is opened, even with the real tools on; the test chooses the result through
// `openSucceeds`.
bool ScriptedSystemShell::OpenDocument(const std::string& path) {
  opened.push_back(path);
  return openSucceeds;
}

void ScriptedSystemShell::UseHome(const std::string& home) {
  env["HOME"] = home;
  env["XDG_DATA_HOME"] = home + "/.local/share";
  env["XDG_CONFIG_HOME"] = home + "/.config";
  env["XDG_CACHE_HOME"] = home + "/.cache";
  env["XDG_STATE_HOME"] = home + "/.local/state";
  env["XDG_RUNTIME_DIR"] = home + "/.run";
  env["XDG_DATA_DIRS"] = home + "/.system/share";
  env["XDG_CONFIG_DIRS"] = home + "/.system/config";
}

void ScriptedSystemShell::UseRealTools() {
  real_ = true;
  // A PATH the test has already set is kept.
  if (!env.count("PATH")) {
    const char* path = std::getenv("PATH");
    env["PATH"] = path ? path : "/usr/local/bin:/usr/bin:/bin";
  }
}

}  // namespace velk::test
