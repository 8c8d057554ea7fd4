// The installer's check, run as an installer runs it, installed in a prefix of its own beside
// a program directory, on a private sound server: its verdict and which checks fail in each
// situation it must tell; where the fix is a command that can run here, the command as printed
// is run and the check then passes.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "file_bytes.h"
#include "link/linux/port_refusal.h"
#include "program_directory.h"
#include "raw_pseudo_terminal.h"
#include "sound_servers.h"
#include "wait_until.h"

namespace {

namespace fs = std::filesystem;

// References to the fixture's own members. What an arrangement changes through them, such as a
// variable added to the environment or a program started, is still there when the check runs after
// it. They stay mutable even through a const Situation.
struct Situation {
  test_pulse::SoundServer& server;
  const e2e::ProgramDirectory& directory;
  const fs::path& home;
  const fs::path& prefix;
  test_support::Environment& environment;
  std::unique_ptr<e2e::RunningProgram>& program;
};

struct CheckCase {
  const char* name;
  std::function<void(const Situation&)> arrange;
  std::set<std::string> failing;
  const char* says = "";  // a part of the output
  bool fixRuns = false;   // its fix commands can run here, and make it pass
  // What still fails once they have run, where the rest of the fix needs the box's adapter.
  std::set<std::string> failingAfterFix{};
};

void PrintTo(const CheckCase& check, std::ostream* out) {
  *out << check.name;
}

// Runs `command` with the server's variables.
void RunWith(const test_pulse::SoundServer& server, const std::vector<std::string>& command) {
  test_support::ChildProcess process(command, server.environment(), {});
  // A failing ASSERT leaves this function only: the calling arrangement goes on, with the test
  // already marked as failed.
  ASSERT_EQ(process.stop(0, std::chrono::seconds(10)), 0);
}

// Writes packaging/<template>.in to `path` as the install does.
void Configure(const std::string& name, const fs::path& path, const fs::path& programDirectory) {
  const std::string text = test_support::ReadBytes(fs::path(VARDENKOL_PACKAGING) / name);
  // With the prefix /p, @PROGRAM@ becomes /p/lib/vardenkol-audio-control/vardenkol-audio-control.
  // The closing @ in the pattern keeps it from matching the start of @PROGRAM_DIRECTORY@.
  std::string configured = std::regex_replace(
      text, std::regex("@PROGRAM@"), (programDirectory / "vardenkol-audio-control").string());
  configured =
      std::regex_replace(configured, std::regex("@PROGRAM_DIRECTORY@"), programDirectory.string());
  fs::create_directories(path.parent_path());
  test_support::WriteBytes(path, configured);
}

// The outcome of one run: the exit status, and what check() reads out of the printed lines. The
// whole output is kept for the messages of failed expectations.
struct Verdict {
  int status = -1;
  std::set<std::string> failing;
  std::map<std::string, std::vector<std::string>> commands;  // of each failed check
  std::string output;
};

class InstallerCheck
    : public testing::TestWithParam<std::tuple<test_pulse::SoundServerKind, CheckCase>> {
 protected:
  // Builds the situation in which nothing needs fixing, from which each case then departs. The
  // server comes first because the environment of the child processes is taken from it.
  void SetUp() override {
    const test_pulse::SoundServerKind& kind = std::get<0>(GetParam());
    if (!kind.installed()) GTEST_SKIP() << kind.name << " is not installed";
    server_ = kind.start();
    // A pseudo terminal stands for the serial line, so the port check meets a real terminal device
    // without any hardware.
    fs::create_symlink(line_.slavePath(), directory_.path() / "com1");
    // Installed as `cmake --install --prefix` leaves it; the check finds the unit from there.
    const fs::path installed = prefix() / "lib/vardenkol-audio-control";
    fs::create_directories(installed);
    // Copied, not linked, so that the path the check runs from lies inside the prefix.
    fs::copy_file(VARDENKOL_CHECK, installed / "vardenkol-check");
    Configure("vardenkol-audio-control.service.in",
              prefix() / "lib/systemd/user/vardenkol-audio-control.service", installed);
    // Under share/ the entry is installed but not switched on; a case switches it on by copying it
    // to config/autostart.
    Configure("vardenkol-audio-control-autostart.desktop.in",
              prefix() / "share/vardenkol-audio-control/autostart/vardenkol-audio-control.desktop",
              installed);
    // The unit enabled as `systemctl --user enable` leaves it.
    const fs::path wants = home() / "config/systemd/user/graphical-session.target.wants";
    fs::create_directories(wants);
    // The link's target need not exist on this machine, as creating a symbolic link does not look
    // at it.
    fs::create_symlink("/usr/lib/systemd/user/vardenkol-audio-control.service",
                       wants / "vardenkol-audio-control.service");
    environment_ = server_->environment();
    // Sends the check, and the fix commands run later, to the configuration under home() instead
    // of the user's own.
    environment_.emplace_back("XDG_CONFIG_HOME", (home() / "config").string());
    // systemctl works on the unit files alone, never on a user manager of this machine.
    environment_.emplace_back("SYSTEMD_OFFLINE", "1");
  }

  // Runs the installed check and parses its output. Without arguments it is given the program
  // directory; arguments replace that directory, so --help is passed alone.
  Verdict check(const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> command = {
        (prefix() / "lib/vardenkol-audio-control/vardenkol-check").string()};
    if (arguments.empty()) {
      command.push_back(directory_.path().string());
    } else {
      command.insert(command.end(), arguments.begin(), arguments.end());
    }
    // Standard output and errors share one log, so a message on either is found by the cases.
    const fs::path log = directory_.path() / "check.out";
    test_support::ChildProcess process(command, environment_,
                                       {"/dev/null", log.string(), log.string()});
    Verdict verdict;
    verdict.status = process.stop(0, std::chrono::seconds(20));
    verdict.output = test_support::ReadBytes(log);
    std::istringstream lines(verdict.output);
    std::string subject;
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("[FAIL] ")) {
        // The prefix is 7 characters long and the name ends at the first colon. In "[FAIL] port
        // com1: ..." the colon is at 16, so 9 characters from 7 on give "port com1".
        subject = line.substr(7, line.find(':') - 7);
        verdict.failing.insert(subject);
      }
      // The command follows 9 blanks and the 5 characters of "run: ". It belongs to the failure
      // printed last, so several commands gather under one check in the order they must be run.
      if (line.starts_with("         run: ")) verdict.commands[subject].push_back(line.substr(14));
    }
    return verdict;
  }

  // Each command as an installer pastes it into a shell.
  void run(const std::vector<std::string>& commands) {
    for (const std::string& command : commands) {
      SCOPED_TRACE(command);
      const fs::path log = directory_.path() / "fix.out";
      // A shell takes the line apart, so quoting and redirection in the printed command are tested
      // as well. It gets the same environment as the check, so a fix changes the files the next
      // check reads.
      test_support::ChildProcess shell({"sh", "-c", command}, environment_,
                                       {"/dev/null", log.string(), log.string()});
      // EXPECT lets the remaining commands run after one that fails.
      EXPECT_EQ(shell.stop(0, std::chrono::seconds(20)), 0) << test_support::ReadBytes(log);
    }
  }

  const fs::path& home() const { return home_.path(); }
  const fs::path& prefix() const { return prefix_.path(); }

  // Members are destroyed from the last to the first: the program ends before its terminal, its
  // directory and the server it plays on are gone.
  std::unique_ptr<test_pulse::SoundServer> server_;
  e2e::ProgramDirectory directory_{0.1};
  pseudo_terminal::RawPseudoTerminal line_;
  test_support::TemporaryDirectory home_{"check-home"};
  test_support::TemporaryDirectory prefix_{"check-prefix"};
  test_support::Environment environment_;
  std::unique_ptr<e2e::RunningProgram> program_;
};

// This machine's own grant, which no case arranges.
bool TakeRealTime(Verdict& verdict) {
  // erase() returns how many entries it removed: 0 means the check did not fail, so real time is
  // granted. The entry is gone either way, and the rest can be compared with the case's own set.
  return verdict.failing.erase("real-time scheduling") == 0;
}

TEST_P(InstallerCheck, GivesTheVerdictOfItsSituation) {
  const CheckCase& situation = std::get<1>(GetParam());
  situation.arrange({*server_, directory_, home(), prefix(), environment_, program_});
  Verdict verdict = check();
  const bool realTimeGranted = TakeRealTime(verdict);
  EXPECT_EQ(verdict.failing, situation.failing) << verdict.output;
  EXPECT_EQ(verdict.status, situation.failing.empty() && realTimeGranted ? 0 : 1) << verdict.output;
  EXPECT_NE(verdict.output.find(situation.says), std::string::npos) << verdict.output;
  if (!situation.fixRuns) return;

  for (const std::string& subject : situation.failing) {
    ASSERT_FALSE(verdict.commands[subject].empty()) << verdict.output;
    run(verdict.commands[subject]);
  }
  Verdict after = check();
  TakeRealTime(after);
  EXPECT_EQ(after.failing, situation.failingAfterFix) << after.output;
}

void LinkComOne(const Situation& at, const fs::path& target) {
  // The old link must go first, as create_symlink fails on an existing path. Removing it leaves
  // the terminal it points to alone.
  fs::remove(at.directory.path() / "com1");
  fs::create_symlink(target, at.directory.path() / "com1");
}

// Settings naming `sound` for Kanaal 3.
void ChooseForKanaalThree(const Situation& at, const fs::path& sound) {
  std::ofstream settings(at.directory.path() / "settings.dat", std::ios::binary);
  for (int channel = 1; channel <= 8; ++channel) {
    settings << '"' << (channel == 3 ? sound.string() : " ") << "\"\r\n";
  }
}

void AddStereoSink(const Situation& at) {
  RunWith(at.server, {"pactl", "load-module", "module-null-sink", "sink_name=stereo", "channels=2",
                      "channel_map=front-left,front-right"});
}

// ALSA's default as `definition`, for the check alone.
void AlsaDefault(const Situation& at, const std::string& definition) {
  const fs::path conf = at.home / "asound.conf";
  std::ofstream(conf) << "pcm.!default " << definition << "\n";
  // Added to the environment of the child processes only; the test's own process keeps its ALSA
  // configuration.
  at.environment.emplace_back("ALSA_CONFIG_PATH", conf.string());
}

const CheckCase kCases[] = {
    {"SevenOneSinkAndEverythingInPlace",
     [](const Situation&) {},
     {},
     "one speaker for each channel"},
    {"StereoSink",
     [](const Situation& at) {
       // The sink has to exist before it can be made the default.
       AddStereoSink(at);
       RunWith(at.server, {"pactl", "set-default-sink", "stereo"});
     },
     {"default output"},
     "2 channels (front-left,front-right)"},
    // The server's default sink is 7.1, but ALSA's default leads to another one.
    {"AlsaDefaultOnAStereoSink",
     [](const Situation& at) {
       AddStereoSink(at);
       AlsaDefault(
           at, "{ type pulse server \"" + at.server.server_address() + "\" device \"stereo\" }");
     },
     {"default output"},
     "stereo, 2 channels"},
    {"AlsaDefaultNoServerAtAll",
     [](const Situation& at) { AlsaDefault(at, "{ type null }"); },
     {"default output"},
     "a device of type null"},
    {"NoComOne",
     [](const Situation& at) { fs::remove(at.directory.path() / "com1"); },
     {"port com1"},
     "is missing"},
    {"DanglingComOne",
     [](const Situation& at) {
       fs::remove(at.directory.path() / "com1");
       at.directory.linkComOneToNothing();
     },
     {"port com1"},
     "which does not exist"},
    // As the package lays it out: settings.dat and com1 are links to a folder the operator may
    // write, and com1 is made there.
    {"SettingsAndComOneInAFolderOfTheirOwn",
     [](const Situation& at) {
       const fs::path data = at.home / "data";
       fs::create_directories(data);
       fs::rename(at.directory.path() / "settings.dat", data / "settings.dat");
       fs::create_symlink(data / "settings.dat", at.directory.path() / "settings.dat");
       LinkComOne(at, data / "com1");
     },
     {"port com1"},
     "data/com1)"},
    // The program refuses both, for want of a terminal ("Inappropriate ioctl for device").
    {"ComOneOnDevZero",
     [](const Situation& at) { LinkComOne(at, "/dev/zero"); },
     {"port com1"},
     "no serial port: /dev/zero is no terminal device"},
    {"ComOneOnAFifo",
     [](const Situation& at) {
       const fs::path fifo = at.home / "line";
       ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
       LinkComOne(at, fifo);
     },
     {"port com1"},
     "is no terminal device"},
    // As the installer runs it after the install, with the program started at login.
    {"ComOneHeldByTheRunningProgram",
     [](const Situation& at) {
       // Kept in the fixture, so the program still runs when the check starts after this
       // arrangement has returned.
       at.program = std::make_unique<e2e::RunningProgram>(at.directory, at.server);
       // The lock is looked up by the device itself, so the com1 link is resolved first.
       const std::string device = fs::canonical(at.directory.path() / "com1").string();
       // Starting the program does not mean it has opened the port yet. Without this wait the
       // check could find a free port and print no holder.
       ASSERT_TRUE(test_support::WaitUntil([&] {
         return vardenkol::PortLockHolder(device).has_value();
       })) << at.program->errors();
     },
     {},
     "held by the running program"},
    {"ASoundThatIsNotASound",
     [](const Situation& at) {
       test_support::WriteBytes(at.directory.path() / "kanaal5.wav", "RIFF, but not a sound");
     },
     {"Kanaal 5"},
     "is not a sound"},
    {"ASoundThatIsAFifo",
     [](const Situation& at) {
       // Opening a FIFO for plain reading waits for a writer, and none comes here: a check that
       // opened it that way would hang until its time limit.
       const fs::path fifo = at.home / "pipe.wav";
       ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
       ChooseForKanaalThree(at, fifo);
     },
     {"Kanaal 3"},
     "pipe.wav: a FIFO, no regular file"},
    {"ASoundThatIsADevice",
     [](const Situation& at) { ChooseForKanaalThree(at, "/dev/zero"); },
     {"Kanaal 3"},
     "/dev/zero: a character device, no regular file"},
    {"SettingsThatAreAFifo",
     [](const Situation& at) {
       // mkfifo fails where a file already exists.
       fs::remove(at.directory.path() / "settings.dat");
       ASSERT_EQ(mkfifo((at.directory.path() / "settings.dat").c_str(), 0600), 0);
     },
     {"settings"},
     "settings.dat cannot be read: a FIFO, no regular file"},
    // Stored as the zip's settings are, by names in the program directory.
    {"SoundsStoredByRelativePaths",
     [](const Situation& at) {
       std::ofstream settings(at.directory.path() / "settings.dat", std::ios::binary);
       for (int channel = 1; channel <= 8; ++channel) {
         settings << "\"kanaal" << channel << ".wav\"\r\n";
       }
     },
     {},
     "kanaal8.wav, 1 channel(s)"},
    // A damaged disk's file of ten gigabytes of NUL bytes, sparse: read no further than the program does.
    {"SettingsOfTenGigabytes",
     [](const Situation& at) {
       const fs::path settings = at.directory.path() / "settings.dat";
       test_support::WriteBytes(settings, "");
       fs::resize_file(settings, std::uintmax_t{10} << 30);
     },
     {"settings"},
     "is longer than eight paths make it"},
    {"SettingsOfOneTenMegabyteLine",
     [](const Situation& at) {
       // 10 << 20 is 10485760 bytes with no line end among them, far past the limit of 32768 for a
       // line.
       test_support::WriteBytes(at.directory.path() / "settings.dat", std::string(10 << 20, 'a'));
     },
     {"settings"},
     "line 1 is longer than 32768 bytes"},
    {"ComOneAFolder",
     [](const Situation& at) {
       fs::remove(at.directory.path() / "com1");
       fs::create_directory(at.directory.path() / "com1");
     },
     {"port com1"},
     "com1 is a folder",
     true,
     {"port com1"}},  // then missing, until the adapter is there to link it to
    {"LibraryCutShort",
     [](const Situation& at) { fs::resize_file(at.directory.path() / "bass.dll", 40000); },
     {"audio library"},
     "is cut short"},
    {"NoSoundServer",
     [](const Situation& at) { at.server.stop(); },
     {"sound server", "default output"},
     "none answers"},
    {"NotStartedAtLogin",
     [](const Situation& at) { fs::remove_all(at.home / "config/systemd"); },
     {"start at login"},
     "run: systemctl --user enable /",
     true},
    {"UnitAndAutostartEntryBothOn",
     [](const Situation& at) {
       // SetUp has already enabled the unit, so adding the entry makes two ways to start at login.
       fs::create_directories(at.home / "config/autostart");
       fs::copy_file(
           at.prefix / "share/vardenkol-audio-control/autostart/vardenkol-audio-control.desktop",
           at.home / "config/autostart/vardenkol-audio-control.desktop");
     },
     {"start at login"},
     "both the user unit",
     true},
};

INSTANTIATE_TEST_SUITE_P(Situations, InstallerCheck,
                         testing::Combine(testing::Values(test_pulse::pulseaudio,
                                                          test_pulse::pipewire),
                                          testing::ValuesIn(kCases)),
                         [](const auto& info) {
                           // The server's name comes first because each case name occurs once for
                           // each server.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

class CheckOfAFolder : public InstallerCheck {};

// A program directory that cannot be entered (here a link to itself, which stops root as
// well) is told as such, and nothing in it is guessed at.
TEST_P(CheckOfAFolder, ThatCannotBeEnteredSaysSoAndEndsNormally) {
  const fs::path loop = home() / "loop";
  fs::create_symlink(loop, loop);
  Verdict verdict = check({loop.string()});
  TakeRealTime(verdict);
  EXPECT_EQ(verdict.status, 1) << verdict.output;
  EXPECT_EQ(verdict.failing, std::set<std::string>{"program directory"}) << verdict.output;
  EXPECT_NE(verdict.output.find("cannot be entered"), std::string::npos) << verdict.output;
}

INSTANTIATE_TEST_SUITE_P(Once, CheckOfAFolder,
                         testing::Combine(testing::Values(test_pulse::pulseaudio),
                                          testing::Values(kCases[0])),
                         [](const auto&) { return std::string("PulseAudio"); });

// A suite of its own keeps this test from being repeated for each situation, while it still gets
// the installed prefix from SetUp.
class CheckHelp : public InstallerCheck {};

TEST_P(CheckHelp, PrintsItsUsageAndChecksNothing) {
  const Verdict verdict = check({"--help"});
  EXPECT_EQ(verdict.status, 0);
  EXPECT_TRUE(verdict.output.starts_with("usage: vardenkol-check")) << verdict.output;
  // The word belongs to a real run, so its absence shows that the check stopped after the usage.
  EXPECT_EQ(verdict.output.find("checking"), std::string::npos) << verdict.output;
}

INSTANTIATE_TEST_SUITE_P(Once, CheckHelp,
                         testing::Combine(testing::Values(test_pulse::pulseaudio),
                                          testing::Values(kCases[0])),
                         [](const auto&) { return std::string("PulseAudio"); });

}  // namespace
