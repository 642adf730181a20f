#pragma once
// The console: lines for the developer, never shown to the child.
#include <cstdio>
#include <string>
#include <vector>

namespace pf {

class Console {
 public:
  void print(const std::string& line) {
    lines_.push_back(line);
    if (echo_) std::printf("%s\n", line.c_str()), std::fflush(stdout);
  }
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(const std::string& line) const {
    for (const auto& l : lines_)
      if (l == line) return true;
    return false;
  }
  void setEcho(bool echo) { echo_ = echo; }

 private:
  std::vector<std::string> lines_;
  bool echo_ = true;
};

}  // namespace pf
