// Code and programs run in a child process that cannot hang the tests or take
// the machine's memory, under limits the parent chooses: for the behaviour of
// the program on FIFOs and devices, under a file size limit, killed part-way,
// or as another user.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velk::test {

struct ChildLimits {
  long long fileSize = -1;    // RLIMIT_FSIZE in bytes; -1: as the parent has it
  bool fileSizeSignal = true; // SIGXFSZ as the system sets it (it ends the process)
  unsigned seconds = 30;      // then the child is killed and counts as hung
};

struct ChildResult {
  bool exited = false;  // ended normally, with `code`
  int code = -1;
  int signal = 0;       // the signal that ended it
  bool hung = false;    // killed after ChildLimits::seconds
  std::string out;      // its standard output (for RunInChild: what the function returned)
  std::string err;      // its standard error
};

// Runs `body` in a forked child; what it returns comes back in `out`, and the
// child exits with 0.
ChildResult RunInChild(const std::function<std::string()>& body, const ChildLimits& limits = {});

// Runs the program argv[0] (a full path) with the other elements as its
// arguments, in `folder` (empty: the current one), with the environment of
// the tests where `extraEnv` ("NAME=value") does not set a variable.
ChildResult RunProgram(const std::vector<std::string>& argv, const ChildLimits& limits = {},
                       const std::vector<std::string>& extraEnv = {}, const std::string& folder = "");

}  // namespace velk::test
