// vardenkol-check.exe under wine, in a program folder of its own beside the program and
// bass.dll, at a private PulseAudio server (its 7.1 null sink, or a stereo one made the
// default) with a pseudo-terminal as COM1: a set-up with faults gets a failing line with its
// fix for each, and the same folder put right passes. The program itself on the stereo device
// journals the same fix. Each run makes a wine prefix of its own.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "com_one_box.h"
#include "file_bytes.h"
#include "pulse_server.h"
#include "raw_pseudo_terminal.h"
#include "temporary_directory.h"
#include "tones.h"
#include "wait_until.h"
#include "windows_program_directory.h"
#include "wine_run.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_windows::backslashed_path;

using test_windows::kWineStartPatience;
using test_windows::WineRun;

struct CheckRun {
  int status = -1;
  std::string output;

  // The line of the check of `subject`, and the fix and commands under it if it failed.
  std::string linesOf(const std::string& subject) const {
    std::istringstream lines(output);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (found.empty()) {
        if (line.find("] " + subject + ": ") == 5) found = line;
      } else if (line.rfind("         ", 0) == 0) {
        found += "\n" + line;
      } else {
        break;
      }
    }
    return found;
  }
};

class CheckUnderWine : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_pulse::PulseServer::installed()) GTEST_SKIP() << "pulseaudio is not installed";
    server_.emplace();
    fs::copy_file(VARDENKOL_WINDOWS_CHECK, folder_.path() / "vardenkol-check.exe");
    folder_.writeSounds(0.2);
  }

  // A PC whose one playback device is set to stereo: the 7.1 sink goes, a stereo one is the
  // default.
  void leaveOnlyStereo() {
    server_->add_stereo_sink("stereo");
    server_->set_default_sink("stereo");
    server_->remove_sink(test_pulse::sink_name);
  }

  // The check run from a batch file that runs `before` first, with COM1 as `com1`. The batch
  // names the folder as %cd%, the folder it starts in: cmd reads a batch in the OEM code page,
  // so it cannot name "één" itself, and takes a path with spaces after /c as two words.
  CheckRun check(const std::string& com1, const std::string& before = {}) {
    const fs::path batch = batches_.path() / "run-check.bat";
    test_support::WriteBytes(
        batch,
        "@echo off\r\n" + before + "\r\n\"%cd%\\vardenkol-check.exe\"\r\nexit /b %errorlevel%\r\n");
    const fs::path output = batches_.path() / "output";
    WineRun wine({"--audio", "pulse", "--com1", com1, "cmd", "/c", backslashed_path(batch)},
                 server_->environment(), test_support::StandardStreams::loggedTo(output.string()),
                 folder_.path());
    CheckRun run;
    run.status = wine.stop(0, kWineStartPatience);
    run.output = test_support::ReadBytes(output);
    return run;
  }

  std::optional<test_pulse::PulseServer> server_;
  test_windows::WindowsProgramDirectory folder_{"vardenkol check één"};
  test_support::TemporaryDirectory batches_{"vardenkol-check-batch"};
  pseudo_terminal::RawPseudoTerminal line_;
};

TEST_F(CheckUnderWine, FailsEachFaultWithItsFixThenPassesOnceThoseAreFixed) {
  leaveOnlyStereo();
  const std::string whole = test_support::ReadBytes(folder_.path() / "bass.dll");
  test_support::WriteBytes(folder_.path() / "bass.dll", whole.substr(0, 4096));

  const CheckRun faulty = check("none");
  if (faulty.status == 77) GTEST_SKIP() << "wine cannot run here: " << faulty.output;
  EXPECT_EQ(faulty.status, 1) << faulty.output;
  struct Fault {
    const char* subject;
    const char* found;
    const char* fix;
  };
  for (const Fault& fault : {
           Fault{"audio library", "does not load", "unpack the program's zip again"},
           Fault{"playback device", "2 channels (FL,FR)", "choose 7.1 Surround"},
           // Wine opens the first serial device of the machine in a missing COM1's place.
           Fault{"port COM1", "serial port", "Device Manager"},
           Fault{"start at login", "nothing starts", "shell:startup"},
       }) {
    const std::string lines = faulty.linesOf(fault.subject);
    EXPECT_EQ(lines.rfind("[FAIL] ", 0), 0u) << fault.subject << "\n" << faulty.output;
    EXPECT_NE(lines.find(fault.found), std::string::npos) << lines;
    EXPECT_NE(lines.find("fix: "), std::string::npos) << lines;
    EXPECT_NE(lines.find(fault.fix), std::string::npos) << lines;
  }
  EXPECT_EQ(faulty.output.find('%'), std::string::npos) << faulty.output;

  // Put right: the whole library, a 7.1 sink, the line as COM1, and the start at login by
  // the command that the failing line gives, pasted as it stands.
  const std::string login = faulty.linesOf("start at login");
  const auto run = login.find("run: ");
  ASSERT_NE(run, std::string::npos) << login;
  test_support::WriteBytes(folder_.path() / "bass.dll", whole);
  // The 7.1 sink back beside the stereo default, as a second card would be.
  server_->make_speakers_again();
  std::string command = login.substr(run + 5);
  const std::string folder = backslashed_path(folder_.path());
  command.replace(command.find(folder), folder.size(), "%cd%");
  const CheckRun good = check(line_.slavePath(), command + " >nul");
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_NE(good.output.find("all checks passed"), std::string::npos) << good.output;
  // The program plays on the 7.1 device, as the library chooses it over the stereo default.
  const std::string device = good.linesOf("playback device");
  EXPECT_NE(device.find("the program plays on "), std::string::npos) << device;
  EXPECT_NE(device.find("8 channels (FL,FR,FC,LFE,BL,BR,SL,SR)"), std::string::npos) << device;
  for (int channel = 1; channel <= e2e::kChannels; ++channel) {
    EXPECT_EQ(good.linesOf("Kanaal " + std::to_string(channel)).rfind("[ ok ] ", 0), 0u)
        << good.output;
  }
}

// Wine mixes the eight channels into the two (real Windows refuses them): the journal, on the
// program's standard error here, names the speaker setting to change.
TEST_F(CheckUnderWine, TheProgramWarnsOfAStereoDeviceWithWindowsFix) {
  leaveOnlyStereo();
  const test_windows::ComOneBox line(0ms);
  const fs::path journal = batches_.path() / "journal";
  std::vector<std::string> arguments = {"--audio", "pulse", "--display"};
  for (const std::string& option : line.wineRunOptions()) arguments.push_back(option);
  arguments.push_back((folder_.path() / test_windows::WindowsProgramDirectory::kProgram).string());
  WineRun wine(arguments, server_->environment(),
               {"/dev/null", journal.string(), journal.string()});
  const std::string fix = ": set Sound > Playback > Configure > 7.1 Surround";
  const auto warning = [&] {
    const std::string lines = test_support::ReadBytes(journal);
    const auto end = lines.find(fix);
    if (end == std::string::npos) return std::string();
    const auto start = lines.rfind('\n', end);
    return lines.substr(start == std::string::npos ? 0 : start + 1, end + fix.size() - start);
  };
  // Until the warning, or the end of a program that cannot run.
  (void)test_support::WaitUntil([&] { return !warning().empty() || !wine.running(); },
                                kWineStartPatience, 100ms);
  // wine-run ends the program with its prefix.
  const int status = wine.stop(SIGTERM, 60s);
  if (status == 77) GTEST_SKIP() << "wine cannot run here";
  EXPECT_NE(warning().find("audio output: "), std::string::npos)
      << test_support::ReadBytes(journal);
  EXPECT_NE(warning().find("lacks the 7.1 speakers"), std::string::npos) << warning();
}

TEST_F(CheckUnderWine, TellsItsUsage) {
  const fs::path output = folder_.path() / "usage";
  WineRun wine({(folder_.path() / "vardenkol-check.exe").string(), "--help"},
               server_->environment(), test_support::StandardStreams::loggedTo(output.string()));
  const int status = wine.stop(0, kWineStartPatience);
  if (status == 77) GTEST_SKIP() << "wine cannot run here";
  EXPECT_EQ(status, 0);
  const std::string usage = test_support::ReadBytes(output);
  EXPECT_EQ(usage.rfind("usage: vardenkol-check.exe [PROGRAM-FOLDER]\r\n", 0), 0u) << usage;
}

}  // namespace
