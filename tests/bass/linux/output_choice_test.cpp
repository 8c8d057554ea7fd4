// Which output is kept when a sound server comes back while the outputs are asked in turn:
// a server that answers only once a later output has opened is preferred to it.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bass.h"
#include "bass/linux/output_choice.h"

namespace bass_test {
namespace {

class NamedOutput final : public bass::Output {
 public:
  NamedOutput(std::string name, int& alive) : name_(std::move(name)), alive_(alive) { ++alive_; }
  ~NamedOutput() override { --alive_; }
  NamedOutput(const NamedOutput&) = delete;
  NamedOutput& operator=(const NamedOutput&) = delete;

  std::vector<std::optional<bass::Speaker>> layout() const override { return {}; }
  const char* name() const override { return name_.c_str(); }
  void start(std::shared_ptr<bass::Renderer>) override {}

 private:
  const std::string name_;
  int& alive_;
};

// What an output does at each time it is asked: no server there, a server whose stream does
// not come up, a working output.
enum class Answer { absent, fails, works };

struct ChoiceCase {
  const char* name;
  std::vector<std::vector<Answer>> servers;  // each server's answers, in turn
  Answer fallback;
  const char* kept;                // the output's name, or nullptr for none
  std::vector<std::size_t> asked;  // how often each server was asked
};

void PrintTo(const ChoiceCase& case_, std::ostream* out) {
  *out << case_.name;
}

class OutputChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(OutputChoice, KeepsTheFirstThatWorksOnceTheLaterHasOpened) {
  const ChoiceCase& choice = GetParam();
  int alive = 0;
  std::vector<std::size_t> asked(choice.servers.size(), 0);
  auto opened = [&alive](Answer answer, const std::string& name) {
    if (answer == Answer::works) {
      return bass::OpenedOutput{std::make_unique<NamedOutput>(name, alive), BASS_NO_ERROR};
    }
    return bass::OpenedOutput{nullptr, BASS_ERR_NO_OUTPUT};
  };
  std::vector<bass::ServerOpener> servers;
  for (std::size_t server = 0; server < choice.servers.size(); ++server) {
    servers.push_back([&, server]() -> std::optional<bass::OpenedOutput> {
      const Answer answer = choice.servers[server].at(asked[server]++);
      if (answer == Answer::absent) return std::nullopt;
      return opened(answer, "server " + std::to_string(server));
    });
  }
  int fallbacks = 0;
  const bass::OpenedOutput kept = bass::open_preferred_output(servers, [&] {
    ++fallbacks;
    return opened(choice.fallback, "fallback");
  });

  if (choice.kept == nullptr) {
    EXPECT_EQ(kept.output, nullptr);
    EXPECT_EQ(kept.error, BASS_ERR_NO_OUTPUT);
  } else {
    ASSERT_NE(kept.output, nullptr);
    EXPECT_STREQ(kept.output->name(), choice.kept);
  }
  EXPECT_EQ(alive, kept.output ? 1 : 0) << "what was not kept is closed";
  EXPECT_EQ(asked, choice.asked);
  EXPECT_LE(fallbacks, 1);
}

using enum Answer;

INSTANTIATE_TEST_SUITE_P(
    Servers, OutputChoice,
    testing::Values(
        ChoiceCase{"TheFirstAtItsTurn", {{works}, {}}, works, "server 0", {1, 0}},
        ChoiceCase{"AServerThatAnswersAtItsTurnIsItsError", {{fails}, {}}, works, nullptr, {1, 0}},
        ChoiceCase{"NoServerLeavesTheFallback",
                   {{absent, absent}, {absent, absent}},
                   works,
                   "fallback",
                   {2, 2}},
        ChoiceCase{
            "AServerBackDuringTheFallback", {{absent, works}, {absent}}, works, "server 0", {2, 1}},
        ChoiceCase{
            "TheFirstBackDuringTheSecond", {{absent, works}, {works}}, works, "server 0", {2, 1}},
        ChoiceCase{"TheSecondBackDuringTheFallback",
                   {{absent, absent}, {absent, works}},
                   works,
                   "server 1",
                   {2, 2}},
        ChoiceCase{"AServerBackWhoseStreamFailsLeavesTheFallback",
                   {{absent, fails}, {absent, absent}},
                   works,
                   "fallback",
                   {2, 2}},
        ChoiceCase{
            "AFailedFallbackAsksNoServerAgain", {{absent}, {absent}}, fails, nullptr, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bass_test
