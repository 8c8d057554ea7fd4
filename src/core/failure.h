#pragma once

#include <stdexcept>
#include <string>

namespace vardenkol {

// A failed step. Its description is what a failure box shows; the number tells
// failures apart where a caller tests for one (the cancelled open-file dialog).
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& description, int number = 0)
      : std::runtime_error(description), number_(number) {}

  int number() const { return number_; }

 private:
  int number_;
};

}  // namespace vardenkol
