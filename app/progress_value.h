#pragma once
// One column of the progress row as SQLite gave it back.
#include <cmath>
#include <string>
#include <vector>

namespace game {

struct ProgressValue {
  enum class Type { Missing, Number, Text } type = Type::Missing;  // NULL and blobs count as missing
  double number = 0;
  std::string text;

  static ProgressValue ofNumber(double n) { return {Type::Number, n, {}}; }
  static ProgressValue ofText(std::string t) { return {Type::Text, 0, std::move(t)}; }

  // A stage is completed when its column holds the text "1" or the number 1.
  bool completed() const { return type == Type::Number ? number == 1 : type == Type::Text && text == "1"; }
  // What the main menu adds up: a number, or text that reads wholly as a number; else 0.
  double numeric() const;
  // What it counts for in the main menu's count: numeric(), when that could be a
  // count at all; a value not finite, or beyond every whole number a double holds
  // exactly, is no count and adds nothing. So the sum of thirty stays well inside
  // a long long, and its whole part reads as a plain number.
  double counted() const {
    constexpr double kLargestCount = 9007199254740992.0;  // 2^53
    double n = numeric();
    return std::isfinite(n) && std::fabs(n) <= kLargestCount ? n : 0;
  }
};

// Level11..Level40 in table order, or empty when there was no row to read.
using ProgressRow = std::vector<ProgressValue>;

}  // namespace game
