#pragma once
// Child processes for the tests that run the game as a program: started with
// their own environment and their stdout on a pipe, read line by line, stopped.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testing_support {

class Process {
 public:
  // Starts `argv` with the test's environment plus `env` (which wins), in the
  // directory `cwd` (the test's own when empty).
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::string& cwd = "");
  ~Process();  // kills the process if it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Reads stdout until a line starting with `prefix` has come, and returns the
  // first such line; nothing when the output ends or `ms` pass before it.
  [[nodiscard]] std::optional<std::string> waitForLine(const std::string& prefix, int ms);
  // Lets it run for `ms`, or until its output ends, reading what it says meanwhile.
  void readFor(int ms);
  // Every line read so far, one a line, for a failure's message.
  std::string transcript() const;
  // Every line read so far.
  const std::vector<std::string>& lines() const { return lines_; }
  void signal(int sig);
  // Waits up to `ms` for the end, reading what is left of stdout; the status as
  // waitpid gives it, or -1 if the process is still running.
  int wait(int ms);

 private:
  bool readSome(int ms);

  pid_t pid_ = -1;
  int out_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  int status_ = -1;
};

}  // namespace testing_support
