#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Environment variables as name and value.
using Environment = std::vector<std::pair<std::string, std::string>>;

// This process's environment with `extra` added, as NAME=value entries.
std::vector<std::string> EnvironmentWith(const Environment& extra);

// Sets variables in this process for as long as it lives, then puts back what stood there
// before (or nothing), so that a test that ends early leaves the next one a clean process.
class [[nodiscard]] EnvironmentInPlace {
 public:
  explicit EnvironmentInPlace(const Environment& variables);
  ~EnvironmentInPlace();
  EnvironmentInPlace(EnvironmentInPlace&& other) noexcept
      : before_(std::exchange(other.before_, {})) {}
  EnvironmentInPlace& operator=(EnvironmentInPlace&&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

}  // namespace test_support
