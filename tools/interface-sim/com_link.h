#pragma once

#include <filesystem>

namespace interface_sim {

// The entry `com1` in a program directory, linked to the box's line for as long as this
// object lives. Only a link that this tool makes is ever replaced or removed: one that
// points into /dev/pts/ (left behind by an earlier run that was killed). Anything else
// there, a link to a real port among them, makes the constructor throw
// std::runtime_error and stays untouched.
class ComLink {
 public:
  ComLink(const std::filesystem::path& programDirectory, const std::filesystem::path& line);
  ~ComLink();
  ComLink(const ComLink&) = delete;
  ComLink& operator=(const ComLink&) = delete;

  const std::filesystem::path& path() const { return link_; }

 private:
  std::filesystem::path link_;
  std::filesystem::path line_;
};

}  // namespace interface_sim
