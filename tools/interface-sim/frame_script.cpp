#include "frame_script.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace interface_sim {
namespace {

bool ParseSeconds(const std::string& word, std::chrono::milliseconds& at) {
  double seconds = 0;
  const auto [end, error] =
      std::from_chars(word.data(), word.data() + word.size(), seconds, std::chars_format::fixed);
  if (error != std::errc{} || end != word.data() + word.size() || !(seconds >= 0) || seconds > 1e6)
    return false;
  at = std::chrono::milliseconds(std::llround(seconds * 1000));
  return true;
}

bool ParseMask(const std::string& word, std::uint8_t& mask) {
  const bool hex = word.starts_with("0x") || word.starts_with("0X");
  const char* begin = word.data() + (hex ? 2 : 0);
  const char* end = word.data() + word.size();
  unsigned value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
  if (begin == end || error != std::errc{} || stop != end || value > 255) return false;
  mask = static_cast<std::uint8_t>(value);
  return true;
}

}  // namespace

std::vector<ScriptStep> ReadFrameScript(std::istream& in) {
  std::vector<ScriptStep> steps;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string time, mask, extra;
    if (!(words >> time)) continue;
    ScriptStep step{};
    if (!(words >> mask) || words >> extra || !ParseSeconds(time, step.at) ||
        !ParseMask(mask, step.mask) || (!steps.empty() && step.at < steps.back().at))
      throw std::runtime_error("script line " + std::to_string(number) +
                               ": expected '<seconds> <mask>' in time order, got '" + line + "'");
    steps.push_back(step);
  }
  return steps;
}

}  // namespace interface_sim
