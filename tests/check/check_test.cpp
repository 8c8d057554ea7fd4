// The installer's check, run as an installer runs it, on a program directory of its own and a
// private sound server: its verdict, and which checks fail, in each situation it must tell.

#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "file_bytes.h"
#include "program_directory.h"
#include "raw_pseudo_terminal.h"
#include "sound_servers.h"

namespace {

namespace fs = std::filesystem;

struct Situation {
  test_pulse::SoundServer& server;
  const e2e::ProgramDirectory& directory;
  const fs::path& home;
};

struct CheckCase {
  const char* name;
  std::function<void(const Situation&)> arrange;
  std::set<std::string> failing;
};

void PrintTo(const CheckCase& check, std::ostream* out) {
  *out << check.name;
}

// Runs `command` with the server's variables.
void RunWith(const test_pulse::SoundServer& server, const std::vector<std::string>& command) {
  test_support::ChildProcess process(command, server.environment(), {});
  ASSERT_EQ(process.stop(0, std::chrono::seconds(10)), 0);
}

class InstallerCheck
    : public testing::TestWithParam<std::tuple<test_pulse::SoundServerKind, CheckCase>> {
 protected:
  void SetUp() override {
    const test_pulse::SoundServerKind& kind = std::get<0>(GetParam());
    if (!kind.installed()) GTEST_SKIP() << kind.name << " is not installed";
    server_ = kind.start();
    fs::create_symlink(line_.slavePath(), directory_.path() / "com1");
    // The unit enabled as `systemctl --user enable` leaves it.
    const fs::path wants = home_.path() / "config/systemd/user/graphical-session.target.wants";
    fs::create_directories(wants);
    fs::create_symlink("/usr/lib/systemd/user/vardenkol-audio-control.service",
                       wants / "vardenkol-audio-control.service");
  }

  // Runs the check; returns its exit status and fills in the subjects of its failed lines.
  int check(std::set<std::string>& failing, std::string& output) {
    test_support::Environment environment = server_->environment();
    environment.emplace_back("XDG_CONFIG_HOME", (home_.path() / "config").string());
    const fs::path log = directory_.path() / "check.out";
    test_support::ChildProcess process({VARDENKOL_CHECK, directory_.path().string()}, environment,
                                       {"/dev/null", log.string(), log.string()});
    const int status = process.stop(0, std::chrono::seconds(20));
    output = test_support::ReadBytes(log);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("[FAIL] ")) failing.insert(line.substr(7, line.find(':') - 7));
    }
    return status;
  }

  std::unique_ptr<test_pulse::SoundServer> server_;
  e2e::ProgramDirectory directory_{0.1};
  pseudo_terminal::RawPseudoTerminal line_;
  test_support::TemporaryDirectory home_{"check-home"};
};

TEST_P(InstallerCheck, GivesTheVerdictOfItsSituation) {
  const CheckCase& situation = std::get<1>(GetParam());
  situation.arrange({*server_, directory_, home_.path()});
  std::set<std::string> failing;
  std::string output;
  const int status = check(failing, output);
  // This machine's own grant, which no case arranges.
  const bool realTimeGranted = failing.erase("real-time scheduling") == 0;
  EXPECT_EQ(failing, situation.failing) << output;
  EXPECT_EQ(status, situation.failing.empty() && realTimeGranted ? 0 : 1) << output;
  for (const std::string& subject : failing) {
    EXPECT_NE(output.find("[FAIL] " + subject), std::string::npos);
  }
}

const CheckCase kCases[] = {
    {"SevenOneSinkAndEverythingInPlace", [](const Situation&) {}, {}},
    {"StereoSink",
     [](const Situation& at) {
       RunWith(at.server, {"pactl", "load-module", "module-null-sink", "sink_name=stereo",
                           "channels=2", "channel_map=front-left,front-right"});
       RunWith(at.server, {"pactl", "set-default-sink", "stereo"});
     },
     {"default output"}},
    {"NoComOne",
     [](const Situation& at) { fs::remove(at.directory.path() / "com1"); },
     {"port com1"}},
    {"DanglingComOne",
     [](const Situation& at) {
       fs::remove(at.directory.path() / "com1");
       at.directory.linkComOneToNothing();
     },
     {"port com1"}},
    {"ASoundThatIsNotASound",
     [](const Situation& at) {
       test_support::WriteBytes(at.directory.path() / "kanaal5.wav", "RIFF, but not a sound");
     },
     {"Kanaal 5"}},
    {"NoSoundServer",
     [](const Situation& at) { at.server.stop(); },
     {"sound server", "default output"}},
    {"NotStartedAtLogin",
     [](const Situation& at) { fs::remove_all(at.home / "config/systemd"); },
     {"start at login"}},
};

INSTANTIATE_TEST_SUITE_P(Situations, InstallerCheck,
                         testing::Combine(testing::Values(test_pulse::pulseaudio,
                                                          test_pulse::pipewire),
                                          testing::ValuesIn(kCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
