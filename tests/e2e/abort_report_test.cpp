// SIGABRT, as the service manager sends it when the watchdog's pings stop, or as any other
// process may: the journal says who sent it, and the program ends as an abort.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "file_bytes.h"
#include "program_directory.h"
#include "sound_servers.h"
#include "wait_until.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct AbortCase {
  const char* name;
  bool watchdog;
};

void PrintTo(const AbortCase& abort, std::ostream* out) {
  *out << abort.name;
}

class AbortReport : public testing::TestWithParam<AbortCase> {};

TEST_P(AbortReport, TheJournalSaysWhoSentSigabrtAndTheProgramEndsAsAnAbort) {
  if (!test_pulse::pulseaudio.installed()) GTEST_SKIP() << "PulseAudio is not installed";
  // An abort writes no core file of it here.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const auto server = test_pulse::pulseaudio.start();
  const ProgramDirectory directory(0.2);
  directory.linkComOneToNothing();
  const std::string errors = (directory.path() / "errors").string();
  std::ofstream{errors};
  struct stat file {};
  stat(errors.c_str(), &file);
  test_support::Environment environment = server->environment();
  environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
  environment.emplace_back("JOURNAL_STREAM",
                           std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino));
  if (GetParam().watchdog) {
    // This test starts the program, so it stands where the service manager does.
    environment.emplace_back("NOTIFY_SOCKET", (directory.path() / "notify").string());
    environment.emplace_back("WATCHDOG_USEC", "30000000");
  }
  test_support::ChildProcess program({(directory.path() / "vardenkol-audio-control").string()},
                                     environment, {"/dev/null", "/dev/null", errors});
  ASSERT_TRUE(test_support::WaitUntil(
      [&] { return test_support::ReadBytes(errors).find("Kanaal 1 plays") != std::string::npos; },
      20s, 20ms))
      << test_support::ReadBytes(errors);

  EXPECT_EQ(program.stop(SIGABRT, 10s), 128 + SIGABRT);
  const std::string expected =
      GetParam().watchdog ? "<3>SIGABRT received from the service manager: its watchdog got no "
                            "ping, as the event loop stopped answering\n"
                          : "<3>SIGABRT received from process " + std::to_string(getpid()) + "\n";
  EXPECT_NE(test_support::ReadBytes(errors).find(expected), std::string::npos)
      << test_support::ReadBytes(errors);
}

INSTANTIATE_TEST_SUITE_P(WholeProgram, AbortReport,
                         testing::Values(AbortCase{"FromTheWatchdog", true},
                                         AbortCase{"FromAnotherProcess", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
