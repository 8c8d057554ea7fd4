/*
 * Lays out a temporary directory with the program, its bass.dll and, if asked, settings and
 * sounds, and starts the program there as a child process. RunningProgram refuses a directory
 * without com1, so a test creates that entry first, for example with linkComOneToNothing(). It
 * keeps only a path into the directory, which therefore has to outlive it. StartedUntilFirstSound
 * makes no such check and hands the process over to its caller.
 */
#include "program_directory.h"

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "file_bytes.h"
#include "tones.h"
#include "wait_until.h"

namespace e2e {

namespace fs = std::filesystem;

ProgramDirectory::ProgramDirectory(const std::string& prefix) : directory_(prefix) {
  fs::copy_file(VARDENKOL_EXECUTABLE, path() / "vardenkol-audio-control");
  fs::copy_file(VARDENKOL_BASS_DLL, path() / "bass.dll");
}

ProgramDirectory::ProgramDirectory(double seconds, const std::string& prefix)
    : ProgramDirectory(prefix) {
  std::ofstream settings(path() / "settings.dat", std::ios::binary);
  for (int channel = 0; channel < kChannels; ++channel) {
    const fs::path sound = path() / ("kanaal" + std::to_string(channel + 1) + ".wav");
    WriteSound(sound.string(), channel, seconds);
    // One line per channel, in channel order: the quoted path, then CR LF, the form that
    // QuotedPathIn in start_script_test.cpp takes apart.
    settings << '"' << sound.string() << "\"\r\n";
  }
}

void ProgramDirectory::linkComOneToNothing() const {
  // Throws when com1 already exists, so it works once per directory.
  fs::create_symlink(path() / "no-such-port", path() / "com1");
}

std::unique_ptr<test_support::ChildProcess> StartedUntilFirstSound(
    const ProgramDirectory& directory, const test_support::Environment& environment,
    const std::string& errors) {
  auto program = std::make_unique<test_support::ChildProcess>(
      std::vector<std::string>{(directory.path() / "vardenkol-audio-control").string()},
      environment, test_support::StandardStreams{"/dev/null", "/dev/null", errors});
  const bool played = test_support::WaitUntil(
      [&] { return test_support::ReadBytes(errors).find("Kanaal 1 plays") != std::string::npos; },
      std::chrono::seconds(20), std::chrono::milliseconds(20));
  if (!played) return nullptr;
  return program;
}

RunningProgram::RunningProgram(const ProgramDirectory& directory,
                               const test_pulse::SoundServer& server, const std::string& platform)
    : output_(directory.path() / "program.out") {
  // Never /dev/ttyS0: every directory a test makes names its port.
  if (!fs::exists(fs::symlink_status(directory.path() / "com1")))
    throw std::logic_error("the program directory has no com1");
  test_support::Environment environment = server.environment();
  environment.emplace_back("QT_QPA_PLATFORM", platform);
  process_ = std::make_unique<test_support::ChildProcess>(
      std::vector<std::string>{(directory.path() / "vardenkol-audio-control").string()},
      environment, test_support::StandardStreams::loggedTo(output_.string()));
}

RunningProgram::~RunningProgram() {
  process_->stop(SIGTERM);
}

// Reads program.out.log, so it relies on loggedTo() putting standard error there. An absent or
// empty log gives an empty string.
std::string RunningProgram::errors() const {
  std::ostringstream text;
  text << std::ifstream(output_.string() + ".log").rdbuf();
  return text.str();
}

}  // namespace e2e
