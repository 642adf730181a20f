/*
 * Spawns a child program with its stdout on a pipe and gathers what it prints into whole lines.
 * The waiting calls all pull output through readSome, which alone fills the line list and closes
 * the pipe at its end, so lines arrive only while a caller waits. An exit status of -1 means not
 * yet reaped, and signals and the destructor's kill depend on it.
 */
#include "tests/app/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

extern char** environ;

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  // Fractions of a millisecond are cut off, so 0.9 ms left already counts as expired.
  return left > 0 ? int(left) : 0;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                 const std::string& cwd) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) all[std::string(*e, std::size_t(eq - *e))] = eq + 1;
  }
  for (const auto& [k, v] : env) all[k] = v;
  std::vector<std::string> envText;
  for (const auto& [k, v] : all) envText.push_back(k + "=" + v);
  // These pointers lead into envText and argText, so both must stay unchanged until the spawn
  // returns.
  std::vector<char*> envp, args;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText = argv;
  for (auto& a : argText) args.push_back(a.data());
  args.push_back(nullptr);

  int pipeFds[2];
  // Close-on-exec keeps both ends out of spawned programs; the copy that dup2 makes on stdout
  // loses the flag and survives.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);  // stderr stays the test's own
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end, reading would never meet end of file.
  close(pipeFds[1]);
  out_ = pipeFds[0];
}

Process::~Process() {
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

bool Process::readSome(int ms) {
  if (out_ < 0) return false;
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return false;
  char buffer[4096];
  ssize_t n = read(out_, buffer, sizeof buffer);
  if (n <= 0) {
    close(out_);
    out_ = -1;
    // A last line without a newline still counts once the output ends.
    if (!partial_.empty()) lines_.push_back(partial_), partial_.clear();
    return false;
  }
  partial_.append(buffer, std::size_t(n));
  // One read may hold several lines or part of one: "ab\ncd" stores "ab" and keeps "cd" for the
  // next read.
  for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
    lines_.push_back(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
  return true;
}

std::optional<std::string> Process::waitForLine(const std::string& prefix, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  // Starting at 0 lets lines from earlier calls match too.
  for (std::size_t seen = 0;; ) {
    for (; seen < lines_.size(); ++seen)
      if (lines_[seen].rfind(prefix, 0) == 0) return lines_[seen];
    if (out_ < 0 || msLeft(until) == 0) return std::nullopt;
    readSome(msLeft(until));
  }
}

void Process::readFor(int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (out_ >= 0 && msLeft(until) > 0) readSome(msLeft(until));
}

std::string Process::transcript() const {
  std::string out;
  for (const std::string& line : lines_) out += "\n  " + line;
  return out;
}

void Process::signal(int sig) {
  // Once reaped, the pid may belong to another process.
  if (pid_ > 0 && status_ == -1) kill(pid_, sig);
}

int Process::wait(int ms) {
  if (pid_ <= 0) return -1;
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (status_ == -1) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
      break;
    }
    if (msLeft(until) == 0) return -1;
    if (out_ >= 0) {
      // Reading keeps a full pipe from blocking the child; the 20 ms cap returns to waitpid even
      // if the pipe stays silent.
      readSome(std::min(msLeft(until), 20));
    } else {
      // The output has closed: wait for the exit itself.
      int pidfd = int(syscall(SYS_pidfd_open, pid_, 0));
      pollfd p{pidfd, POLLIN, 0};
      if (pidfd >= 0) poll(&p, 1, msLeft(until)), close(pidfd);
    }
  }
  // Output written just before the exit may still sit in the pipe.
  while (readSome(0)) {
  }
  return status_;
}

}  // namespace testing_support
