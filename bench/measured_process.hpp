#pragma once

// Runs a program as a child process and measures it from outside: its wall time and the
// peak resident memory the kernel recorded for it (`ru_maxrss` from wait4).
//
// The child is not started straight from the benchmark process. A process made by fork (or
// the vfork behind posix_spawn) starts its life in a copy of its parent's memory, and the
// kernel keeps that copy's high-water mark as the floor of the child's `ru_maxrss` even after
// exec: a benchmark process that holds a gigabyte would give every child a peak of at least a
// gigabyte. So the benchmark binary is started again as a small launcher (before any of its
// own work, see `runLauncherIfAsked`), which forks and execs the program from its own small
// memory and writes what wait4 reports into a file.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace quorvale::bench {

struct ProcessRun {
  bool succeeded = false;  // ran and exited with 0
  double seconds = 0.0;
  double peakMiB = 0.0;
  double cpuSeconds = 0.0;  // user and system time of the child, all its threads
};

// User and system time of everything `usage` covers, all threads.
inline double cpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Set in a launcher's environment: the file it writes its child's figures into.
inline constexpr const char* launcherResultVariable = "QUORVALE_BENCH_LAUNCHER_RESULT";

// Call before anything else in the process (a namespace-scope initializer): when this process
// was started as a launcher, runs the program named by its arguments, writes
// "<exit status> <peak KiB> <seconds> <cpu seconds>" into the result file and ends the process.
inline void runLauncherIfAsked() {
  const char* into = std::getenv(launcherResultVariable);
  if (into == nullptr) return;
  const std::string resultFile = into;
  ::unsetenv(launcherResultVariable);

  // This process's own arguments, the first being the benchmark binary itself.
  std::vector<std::string> arguments;
  {
    std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    while (std::getline(commandLine, argument, '\0')) arguments.push_back(argument);
  }
  if (arguments.size() < 2) std::_Exit(2);
  std::vector<char*> argv;
  for (std::size_t i = 1; i < arguments.size(); ++i) argv.push_back(arguments[i].data());
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) std::_Exit(2);
  if (child == 0) {
    ::execvp(argv.front(), argv.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  pid_t waited = 0;
  do {
    waited = ::wait4(child, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const int exitStatus = waited == child && WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  if (FILE* file = std::fopen(resultFile.c_str(), "w")) {
    std::fprintf(file, "%d %ld %.6f %.6f\n", exitStatus, usage.ru_maxrss, elapsed.count(),
                 cpuSeconds(usage));
    std::fclose(file);
  }
  std::_Exit(0);
}

// Every file that includes this header checks, in its first namespace-scope initializer, whether
// this process is a launcher; the check runs once, before the benchmarks are even registered.
inline const bool launcherChecked = (runLauncherIfAsked(), true);

// The benchmark binary's own path.
inline std::filesystem::path selfBinary() {
  std::error_code error;
  const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : binary;
}

// Runs `arguments` (the first is the program, looked up on PATH) through a launcher, with the
// benchmark's environment plus `extraEnvironment` ("NAME=value" entries). The child's
// standard output and error go to `log`, else nowhere; `resultFile` is where the launcher
// leaves its figures.
inline ProcessRun runMeasured(const std::vector<std::string>& arguments,
                              const std::filesystem::path& resultFile,
                              const std::vector<std::string>& extraEnvironment = {},
                              const std::optional<std::string>& log = std::nullopt) {
  ProcessRun run;
  if (arguments.empty()) return run;

  std::vector<std::string> argumentText = {selfBinary().string()};
  argumentText.insert(argumentText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argumentText) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::vector<std::string> environmentText = extraEnvironment;
  environmentText.push_back(std::string(launcherResultVariable) + "=" + resultFile.string());
  std::vector<char*> envp;
  for (std::string& entry : environmentText) envp.push_back(entry.data());
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  envp.push_back(nullptr);

  std::error_code ignored;
  std::filesystem::remove(resultFile, ignored);
  const std::string output = log.value_or("/dev/null");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t launcher = 0;
  const int spawned =
      posix_spawn(&launcher, argv.front(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  pid_t waited = 0;
  do {
    waited = ::waitpid(launcher, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != launcher) return run;

  int exitStatus = 255;
  long peakKiB = 0;
  double seconds = 0.0;
  double cpuSeconds = 0.0;
  std::ifstream figures(resultFile);
  if (!(figures >> exitStatus >> peakKiB >> seconds >> cpuSeconds)) return run;
  run.succeeded = exitStatus == 0;
  run.seconds = seconds;
  run.peakMiB = static_cast<double>(peakKiB) / 1024.0;
  run.cpuSeconds = cpuSeconds;
  return run;
}

// Whether `program` can be found on PATH and started.
inline bool programRuns(const std::string& program, const std::filesystem::path& resultFile,
                        const std::string& versionFlag = "-version") {
  return runMeasured({program, versionFlag}, resultFile).succeeded;
}

}  // namespace quorvale::bench
