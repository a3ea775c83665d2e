// velk-cli run as a child process, for the tests of what other tools rely on:
// its exit code, standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace velk::test {

struct CliRun {
  int code = -1;  // the exit status, -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs the velk-cli that was built with the tests, with `args`; its output
// passes through files in `scratchDir`, which are removed afterwards.
CliRun RunCli(const std::vector<std::string>& args, const std::string& scratchDir);

}  // namespace velk::test
