#pragma once

#include <stdexcept>
#include <string>

namespace vardenkol {

// A failed step. Its description is what a failure box shows.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& description) : std::runtime_error(description) {}
};

}  // namespace vardenkol
