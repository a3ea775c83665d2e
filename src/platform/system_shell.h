// What the desktop integration of the editor asks of the system: the
// environment, the program's own path, the desktop's helper programs and the
// opener of documents. Programs are always started with an argument list,
// never through a shell, so no text read from elsewhere becomes a command
// line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velk::platform {

class SystemShell {
 public:
  virtual ~SystemShell() = default;
  // The value of an environment variable; nullopt when it is not set.
  virtual std::optional<std::string> Env(const std::string& name) = 0;
  // The full path of the running program; empty when it cannot be found.
  virtual std::string ProgramPath() = 0;
  // The full path of a helper program found on PATH; empty when there is none.
  virtual std::string FindTool(const std::string& name) = 0;
  // Runs the program argv[0] (a full path) with the other elements as its
  // arguments and waits for it. Its standard input is empty, its standard
  // output goes to `out` when that is given (else it is dropped), its
  // standard error is dropped. Returns its exit status, or -1 when it could
  // not be started or did not end normally.
  virtual int Run(const std::vector<std::string>& argv, std::string* out) = 0;
  // Opens a local file with the desktop's default program for its type and
  // does not wait for that program; false when no opener could be started.
  virtual bool OpenDocument(const std::string& path) = 0;
};

// Runs `argv` as SystemShell::Run describes, with exactly the environment
// `env` (entries "NAME=value").
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* out);

// Starts `argv` (argv[0] a full path) with the environment `env` as a program
// of its own, in a new session, and does not wait for it; no zombie is left.
// False when it could not be started.
bool StartDetached(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// The first executable regular file named `name` in the folders of `path`
// (a PATH value, folders separated by ':'); empty when there is none. A name
// with a '/' is not searched.
std::string FindOnPath(const std::string& name, const std::string& path);

// The system shell of this process: its own environment, /proc/self/exe, the
// tools on its PATH, and "xdg-open" as the opener.
class PosixSystemShell : public SystemShell {
 public:
  std::optional<std::string> Env(const std::string& name) override;
  std::string ProgramPath() override;
  std::string FindTool(const std::string& name) override;
  int Run(const std::vector<std::string>& argv, std::string* out) override;
  bool OpenDocument(const std::string& path) override;
};

}  // namespace velk::platform
