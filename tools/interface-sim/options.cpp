/*
 * Walks once through the arguments and fills in Options, whose defaults stand for whatever is not
 * given. A word that fits nowhere, a bad delay or a missing directory ends it with an exception.
 */
#include "options.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace interface_sim {
namespace {

std::optional<Clock::duration> ParseDelay(const std::string& word) {
  // No value means that the box does not answer at all, unlike a delay of 0, which answers at
  // once.
  if (word == "never") return std::nullopt;
  unsigned milliseconds = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), milliseconds);
  // The number must fill the word: "20ms", "-5" and a value too large for `unsigned` are all
  // refused.
  if (word.empty() || error != std::errc{} || end != word.data() + word.size())
    throw std::runtime_error("--answer-delay takes milliseconds or 'never', not '" + word + "'");
  return std::chrono::milliseconds(milliseconds);
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options options;
  bool haveDirectory = false;
  for (int at = 1; at < argc; ++at) {
    const std::string word = argv[at];
    const bool takesValue = word == "--answer-delay" || word == "--script";
    if (takesValue && at + 1 == argc) throw std::runtime_error(word + " needs a value");
    if (word == "--answer-delay") {
      // Moves past the value, so the loop does not take it for the directory. If an option is
      // repeated, the last one counts.
      options.answerDelay = ParseDelay(argv[++at]);
    } else if (word == "--script") {
      options.script = argv[++at];
    } else if (!word.starts_with("-") && !haveDirectory) {
      options.programDirectory = word;
      haveDirectory = true;
    } else {
      // A second directory ends up here, as does an unknown option.
      throw std::runtime_error("unexpected argument '" + word + "'");
    }
  }
  if (!haveDirectory) throw std::runtime_error("no program directory given");
  return options;
}

}  // namespace interface_sim
