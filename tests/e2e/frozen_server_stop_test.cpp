// The sound server stops answering while the program plays (SIGSTOP, as in a hung desktop
// session): a stop signal still ends the program at once and cleanly, on PulseAudio and
// PipeWire.

#include <signal.h>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "frozen_server.h"
#include "program_directory.h"
#include "sound_servers.h"
#include "wait_until.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class FrozenServerStop : public testing::TestWithParam<test_pulse::SoundServerKind> {};

TEST_P(FrozenServerStop, SigtermEndsTheProgramWithinASecondWithExitZero) {
  if (!GetParam().installed()) GTEST_SKIP() << GetParam().name << " is not installed";
  const auto server = GetParam().start();
  // Sounds long enough to be playing when the server stops.
  const ProgramDirectory directory(5.0);
  directory.linkComOneToNothing();
  const std::string errors = (directory.path() / "errors").string();
  test_support::Environment environment = server->environment();
  environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
  test_support::ChildProcess program({(directory.path() / "vardenkol-audio-control").string()},
                                     environment, {"/dev/null", "/dev/null", errors});
  ASSERT_TRUE(test_support::WaitUntil(
      [&] { return test_support::ReadBytes(errors).find("Kanaal 1 plays") != std::string::npos; },
      20s, 20ms))
      << test_support::ReadBytes(errors);

  test_pulse::FrozenServer frozen(*server);
  ASSERT_TRUE(test_pulse::output_held_up(program.pid())) << test_support::ReadBytes(errors);
  const auto before = std::chrono::steady_clock::now();
  const int status = program.stop(SIGTERM, 10s);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << test_support::ReadBytes(errors);
  EXPECT_EQ(status, 0) << test_support::ReadBytes(errors);
}

INSTANTIATE_TEST_SUITE_P(WholeProgram, FrozenServerStop,
                         ::testing::Values(test_pulse::pulseaudio, test_pulse::pipewire),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
