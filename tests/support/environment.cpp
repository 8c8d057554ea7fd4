/*
 * Builds a merged environment for a child, or changes this process's own and undoes that later.
 * Either way, a name given twice ends up with its later value.
 */
#include "environment.h"

#include <cstdlib>
#include <map>
#include <ranges>

extern char** environ;

namespace test_support {

std::vector<std::string> EnvironmentWith(const Environment& extra) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    // Split at the first equals sign, so "A=b=c" keeps "b=c" as its value; entries without one are
    // dropped.
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : extra) variables[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

EnvironmentInPlace::EnvironmentInPlace(const Environment& variables) {
  for (const auto& [name, value] : variables) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    before_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
}

EnvironmentInPlace::~EnvironmentInPlace() {
  // Backwards, so that a name set twice gets its first value back.
  for (const auto& [name, value] : std::views::reverse(before_)) {
    // No value means the variable did not exist, which differs from an empty one, so it is
    // removed.
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

}  // namespace test_support
