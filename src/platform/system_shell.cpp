/*
 * Starts other programs from argument lists and finds programs on disk. Run hands its list to
 * RunProgram, which waits for the exit status, while OpenDocument looks up the opener with
 * FindTool and hands it to StartDetached, which does not wait for it to end. Both pass on a copy
 * of this process's environment. The starters do not search PATH themselves, so argv[0] must
 * already be a full path, as FindOnPath returns it.
 */
#include "platform/system_shell.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace velk::platform {

namespace {

// A NULL-terminated array of pointers into `items`, for exec and spawn.
std::vector<char*> Pointers(const std::vector<std::string>& items) {
  // The pointers borrow the strings' buffers, so `items` must outlive the result and stay
  // unchanged.
  std::vector<char*> out;
  out.reserve(items.size() + 1);
  for (const std::string& s : items) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

std::vector<std::string> OwnEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

// Gives 0 to 255 for a normal exit and -1 for a program ended by a signal. A wait interrupted by a
// signal is repeated, or the child would stay unreaped.
int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CloseQuietly(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* out) {
  if (argv.empty() || argv[0].empty()) return -1;
  int pipeFds[2] = {-1, -1};
  if (out && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copy on descriptor 1 loses the close-on-exec flag, so the program keeps it while both
  // original pipe ends close.
  if (out) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  const std::vector<char*> args = Pointers(argv);
  const std::vector<char*> envp = Pointers(env);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the write end, the read loop below would never see the end of the
  // output.
  CloseQuietly(pipeFds[1]);
  if (spawned != 0) {
    CloseQuietly(pipeFds[0]);
    return -1;
  }
  // The output is drained before the wait: a program that fills the pipe blocks until someone
  // reads, and would never exit.
  if (out) {
    out->clear();
    char buf[4096];
    for (;;) {
      const ssize_t n = read(pipeFds[0], buf, sizeof buf);
      if (n > 0) out->append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) break;
    }
    close(pipeFds[0]);
  }
  return WaitFor(pid);
}

bool StartDetached(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  if (argv.empty() || argv[0].empty()) return false;
  // Built before the fork, because the child may not allocate memory.
  const std::vector<char*> args = Pointers(argv);
  const std::vector<char*> envp = Pointers(env);
  // The program runs as a grandchild, which the system adopts, so that no
  // zombie waits for us. A pipe that closes on exec tells whether the exec
  // succeeded: it brings the exec's error number, or nothing.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    close(report[0]);
    // Called before the second fork, so the grandchild is in the new session without being its
    // leader.
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      const int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // If the descriptor is itself 0, 1 or 2 it is one of the standard streams and must stay
        // open.
        if (devnull > 2) close(devnull);
      }
      execve(args[0], args.data(), envp.data());
      const int error = errno;
      (void)!write(report[1], &error, sizeof error);
      // Unlike exit, this runs no exit handlers and flushes no stdio buffers copied from the
      // parent.
      _exit(127);
    }
    if (grandchild < 0) {
      const int error = errno;
      (void)!write(report[1], &error, sizeof error);
    }
    _exit(0);
  }
  // The read below ends only when every write end is gone, this one included.
  close(report[1]);
  WaitFor(child);
  int error = 0;
  ssize_t n;
  do n = read(report[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  // Zero bytes mean the exec closed the pipe; a failed fork or exec leaves an error number, so n
  // is positive.
  return n == 0;
}

std::string FindOnPath(const std::string& name, const std::string& path) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  std::size_t from = 0;
  // For "/a:/b", `from` goes 0, 3, 6 and the loop ends; equality still admits the empty piece
  // after a trailing colon.
  while (from <= path.size()) {
    std::size_t colon = path.find(':', from);
    if (colon == std::string::npos) colon = path.size();
    const std::string dir = path.substr(from, colon - from);
    from = colon + 1;
    // An empty entry would mean the current folder: never searched.
    if (dir.empty() || dir[0] != '/') continue;
    const std::string candidate = dir + "/" + name;
    struct stat st {};
    // Folders pass the X_OK test too, hence the check for a regular file.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

std::optional<std::string> PosixSystemShell::Env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string PosixSystemShell::ProgramPath() {
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    // readlink cuts a long path without an error, so a completely filled buffer counts as cut and
    // is doubled.
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

std::string PosixSystemShell::FindTool(const std::string& name) {
  // The fallback serves only an unset PATH; one set to nothing finds no tool.
  return FindOnPath(name, Env("PATH").value_or("/usr/local/bin:/usr/bin:/bin"));
}

int PosixSystemShell::Run(const std::vector<std::string>& argv, std::string* out) {
  return RunProgram(argv, OwnEnvironment(), out);
}

bool PosixSystemShell::OpenDocument(const std::string& path) {
  const std::string opener = FindTool("xdg-open");
  if (opener.empty()) return false;
  // True means that the opener started, not that it could show the document.
  return StartDetached({opener, path}, OwnEnvironment());
}

}  // namespace velk::platform
