/*
 * Runs a function or a program in a forked child and gathers its output and how it ended.
 * RunInChild and RunProgram each hand Fork a piece of work; Fork makes two pipes, applies the
 * limits in the child and gives the parent's read ends to Collect, which reads until both pipes
 * close or the deadline passes and then reaps the child. When a pipe or the fork fails, the caller
 * gets a default ChildResult: not exited, code -1.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

extern char** environ;

namespace velk::test {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// In the child, before it runs: the limits, and a memory bound so that a
// read without end fails there instead of filling the machine (not under the
// address sanitizer, which reserves far more address space than it uses).
void ApplyLimits(const ChildLimits& limits) {
  if (limits.fileSize >= 0) {
    rlimit r{static_cast<rlim_t>(limits.fileSize), static_cast<rlim_t>(limits.fileSize)};
    setrlimit(RLIMIT_FSIZE, &r);
  }
  // An ignored signal stays ignored across execve, so a started program sees its write fail with
  // EFBIG instead of being ended.
  signal(SIGXFSZ, limits.fileSizeSignal ? SIG_DFL : SIG_IGN);
  if (!kSanitized) {
    // The shift is done in rlim_t because 2 << 30 (2 GiB) does not fit a 32-bit int.
    rlimit r{rlim_t{2} << 30, rlim_t{2} << 30};
    setrlimit(RLIMIT_AS, &r);
  }
}

// Reads both pipes until they close or the time is up, then waits for the
// child (killing it when it is late).
ChildResult Collect(pid_t pid, int outFd, int errFd, unsigned seconds) {
  ChildResult r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  int open = 2;
  while (open > 0) {
    // Computed anew each round from one fixed deadline, so a child that keeps writing a little
    // cannot extend its time.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.hung = true;
      kill(pid, SIGKILL);
      break;
    }
    const int n = poll(fds, 2, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report only POLLHUP; it must still be read, for the remaining bytes and
      // then the 0 that ends it.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        into[i]->append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // poll skips negative descriptors, so the entry can stay in place and `i` still matches
        // `into`.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  close(outFd);
  close(errFd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return r;
}

template <class Child>
ChildResult Fork(const ChildLimits& limits, Child child) {
  int out[2], err[2];
  // The pipe ends close on execve, while the copies dup2 makes on 1 and 2 stay open for the
  // program.
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    close(err[0]);
    ApplyLimits(limits);
    child(out[1], err[1]);
    // Reached when the work returns, as after a failed execve; _exit skips the exit handlers and
    // stdio buffers copied from the parent.
    _exit(127);
  }
  // While the parent held a write end, read would never return 0 and Collect would wait until the
  // deadline.
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    return {};
  }
  return Collect(pid, out[0], err[0], limits.seconds);
}

}  // namespace

ChildResult RunInChild(const std::function<std::string()>& body, const ChildLimits& limits) {
  return Fork(limits, [&](int outFd, int) {
    const std::string text = body();
    std::string_view rest = text;
    while (!rest.empty()) {
      const ssize_t n = write(outFd, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(126);
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    _exit(0);
  });
}

ChildResult RunProgram(const std::vector<std::string>& argv, const ChildLimits& limits,
                       const std::vector<std::string>& extraEnv, const std::string& folder) {
  // The tests' environment, with the variables of `extraEnv` in place of
  // theirs.
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    bool replaced = false;
    // Only the part before '=' is compared: "HOME=/x" displaces an inherited "HOME=/home/u".
    for (const std::string& x : extraEnv) replaced = replaced || nameOf(x) == nameOf(*e);
    if (!replaced) env.emplace_back(*e);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> args, envp;
  // The pointers refer to the strings in `argv` and `env`, so both must be complete by now and
  // outlive the fork.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  return Fork(limits, [&](int outFd, int errFd) {
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    execve(args[0], args.data(), envp.data());
  });
}

}  // namespace velk::test
